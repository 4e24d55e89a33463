// SPDX-License-Identifier: MIT
#pragma once

// The bond: common terms plus one of nine kinds, each kind carrying its own terms and its dated
// coupon periods. Units: coupons, spreads, cap and floor rates, fixings and the PIK fraction are
// decimals (0.05 is five percent); face values, notionals and cash flows are currency amounts;
// day lags are business days of the bond's calendar.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/instrument_calendar.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/fixing_method.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"
#include "models/black.hpp"
#include "numerical/compounding.hpp"

namespace korb::instruments::credit {

using calendar::Adjuster;
using calendar::BusinessCalendar;
using calendar::DayCountConvention;
using calendar::Frequency;
using curves::CurveQuery;
using models::VolModel;

/// A fixed coupon period; `dcf` is the year fraction under the bond's `convention`.
struct BondCouponPeriod {
  Date start;
  Date end;
  Date payment;
  double dcf = 0.0;
  bool operator==(const BondCouponPeriod&) const = default;
};

/// A floating coupon period; `fixing_rate` (decimal) holds fixing plus spread once fixed.
struct BondFloatPeriod {
  Date start;
  Date end;
  Date payment;
  double dcf = 0.0;
  std::optional<double> fixing_rate;  ///< The whole coupon rate, spread included.
  bool operator==(const BondFloatPeriod&) const = default;
};

/// A coupon period of a step-up bond with the rate (decimal) that applies to it.
struct StepUpCouponPeriod {
  Date start;
  Date end;
  Date payment;
  double dcf = 0.0;
  double coupon_rate = 0.0;
  bool operator==(const StepUpCouponPeriod&) const = default;
};

/// A coupon period of an amortizing bond: the notional outstanding during the period and the
/// principal repaid on its payment date.
struct AmortizingCouponPeriod {
  Date start;
  Date end;
  Date payment;
  double dcf = 0.0;
  double notional = 0.0;
  double principal_repayment = 0.0;
  double coupon_rate = 0.0;
  bool operator==(const AmortizingCouponPeriod&) const = default;
};

/// A coupon period of a PIK bond: the notional on which its coupon accrues and the share of the
/// coupon that is capitalised.
struct PIKCouponPeriod {
  Date start;
  Date end;
  Date payment;
  double dcf = 0.0;
  double notional = 0.0;
  double coupon_rate = 0.0;
  double pik_fraction = 0.0;
  bool operator==(const PIKCouponPeriod&) const = default;
};

/// One compounding fixing inside a coupon period; `fixing_rate` is the bare fixing (decimal).
struct SubPeriod {
  Date start;
  Date end;
  double dcf = 0.0;
  std::optional<double> fixing_rate;
  bool operator==(const SubPeriod&) const = default;
};

/// A coupon period whose rate compounds its sub-periods' fixings.
struct SubPeriodCouponPeriod {
  Date start;
  Date end;
  Date payment;
  std::vector<SubPeriod> sub_periods;
  bool operator==(const SubPeriodCouponPeriod&) const = default;
};

/// A coupon period of a capped/floored note; without sub-periods `fixing_rate` holds fixing plus
/// spread once fixed.
struct CappedFlooredCouponPeriod {
  Date start;
  Date end;
  Date payment;
  double dcf = 0.0;
  std::optional<std::vector<SubPeriod>> sub_periods;
  std::optional<double> fixing_rate;
  bool operator==(const CappedFlooredCouponPeriod&) const = default;
};

/// A fixed-rate bond: annual `coupon` paid in equal parts per period.
struct FixedRateBondData {
  double coupon = 0.0;
  Frequency frequency = Frequency::SemiAnnual;
  std::vector<BondCouponPeriod> periods;
  bool operator==(const FixedRateBondData&) const = default;
};

/// A discount bill; its cash flows read the bond's own `termination` and `face_value`.
struct BillData {
  Date maturity;
  double face_value = 0.0;
  bool operator==(const BillData&) const = default;
};

/// A floating-rate note fixed `fixing_lag` business days before each period start.
struct FloatRateNoteData {
  double spread = 0.0;
  Frequency frequency = Frequency::SemiAnnual;
  std::vector<BondFloatPeriod> periods;
  int32_t fixing_lag = 2;
  bool operator==(const FloatRateNoteData&) const = default;
};

/// A zero-coupon bond issued at `issue_price`; `frequency` is the compounding of its yield.
struct ZeroCouponBondData {
  double issue_price = 0.0;
  Frequency frequency = Frequency::SemiAnnual;
  bool operator==(const ZeroCouponBondData&) const = default;
};

/// A bond whose coupon rate changes on given dates.
struct StepUpBondData {
  Frequency frequency = Frequency::SemiAnnual;
  std::vector<StepUpCouponPeriod> periods;
  bool operator==(const StepUpBondData&) const = default;
};

/// A bond that repays principal on scheduled dates; `final_redemption` is what remains at
/// `termination`.
struct AmortizingBondData {
  double coupon = 0.0;
  Frequency frequency = Frequency::SemiAnnual;
  std::vector<AmortizingCouponPeriod> periods;
  double final_redemption = 0.0;
  bool operator==(const AmortizingBondData&) const = default;
};

/// A payment-in-kind bond: `pik_fraction` of each coupon is added to the notional.
struct PIKBondData {
  double coupon = 0.0;
  Frequency frequency = Frequency::SemiAnnual;
  double pik_fraction = 0.0;
  std::vector<PIKCouponPeriod> periods;
  double final_notional = 0.0;
  bool operator==(const PIKBondData&) const = default;
};

/// A floating-rate note whose coupon compounds fixings at `fixing_frequency`.
struct SubPeriodFRNData {
  double spread = 0.0;
  Frequency frequency = Frequency::SemiAnnual;
  Frequency fixing_frequency = Frequency::Quarterly;
  std::vector<SubPeriodCouponPeriod> periods;
  bool operator==(const SubPeriodFRNData&) const = default;
};

/// A floating-rate note with a cap and/or a floor on its coupon rate, valued with `vol_model`.
struct CappedFlooredData {
  double spread = 0.0;
  Frequency frequency = Frequency::SemiAnnual;
  std::optional<Frequency> fixing_frequency;
  std::optional<double> cap_rate;
  std::optional<double> floor_rate;
  double vol =
      0.0;  ///< In the unit the model expects: relative for Black-76, absolute for Bachelier.
  VolModel vol_model = VolModel::Black76;
  std::vector<CappedFlooredCouponPeriod> periods;
  bool operator==(const CappedFlooredData&) const = default;
};

/// The kind of a bond with its terms, in tag order: FixedRate, Bill, FloatRateNote, ZeroCoupon,
/// StepUp, Amortizing, PIK, SubPeriodFRN, CappedFloored.
using BondVariant =
    std::variant<FixedRateBondData, BillData, FloatRateNoteData, ZeroCouponBondData, StepUpBondData,
                 AmortizingBondData, PIKBondData, SubPeriodFRNData, CappedFlooredData>;

/// A bond of any kind: the common terms and the kind's own. Only `set_fixings` (fixing rates) and
/// `eval_date` change after construction.
struct BondInstrument {
  BondVariant variant;
  Date effective;               ///< Start of the first coupon period.
  Date termination;             ///< Maturity, unadjusted: the final redemption is dated here.
  int32_t settlement_days = 1;  ///< Also the fixing lag of sub-period and capped/floored coupons.
  int32_t ex_div_days = 0;
  BusinessCalendar calendar{};
  std::string currency{};
  DayCountConvention convention = DayCountConvention::ActActISDA;  ///< Of every period's dcf.
  DayCountConvention accrued_convention = DayCountConvention::ActActISDA;
  double face_value = 100.0;
  Adjuster modifier = Adjuster::Actual;
  /// The valuation date: the settlement of every figure given none. Construction sets it to
  /// `effective`; `set_eval_date` values a seasoned bond today.
  Date eval_date{};
  bool operator==(const BondInstrument&) const = default;
};

/// The kind of a dated bond flow.
enum class BondCashflowKind { Coupon, Redemption, Principal };

/// One dated amount a bond pays: a plain float, but for a floating coupon forecast on a curve,
/// which carries the curve's derivatives.
struct BondCashflow {
  Date date;
  Number amount;
  BondCashflowKind kind;
};

// ---- construction --------------------------------------------------------------------------

/// The terms every bond kind shares. The bill and the zero-coupon bond have no schedule: they
/// take no ex-dividend days, accrue under `convention` and fix their own modifier, and the bill
/// ignores `frequency`.
struct BondTerms {
  Date effective;
  Date termination;
  Frequency frequency = Frequency::SemiAnnual;
  int32_t settlement_days = 1;
  int32_t ex_div_days = 0;
  double face_value = 100.0;
  BusinessCalendar calendar = calendar::default_instrument_calendar();
  std::string currency;
  DayCountConvention convention = DayCountConvention::ActActISDA;  ///< Of every period's dcf.
  /// Of accrued interest on a scheduled bond; absent, `convention`.
  std::optional<DayCountConvention> accrued_convention{};
  Adjuster modifier = Adjuster::Actual;  ///< Rolls the schedule's dates.
};

/// A fixed-rate bond's own terms.
struct FixedRateBondTerms {
  double coupon = 0.0;  ///< Annual coupon, decimal.
};
/// A discount bill's own terms: none; it redeems the face value at termination, business days
/// rolled Following.
struct BillTerms {};
/// A floating-rate note's own terms.
struct FloatRateNoteTerms {
  double spread = 0.0;                  ///< Decimal.
  std::optional<int32_t> fixing_lag{};  ///< Business days before each period start; 2 if none.
};
/// A zero-coupon bond's own terms; its yield compounds at the common `frequency`, its dates are
/// left unadjusted.
struct ZeroCouponBondTerms {
  double issue_price = 0.0;
};
/// A step-up bond's own terms.
struct StepUpBondTerms {
  /// (date, decimal rate) pairs in any order; each period takes the rate of the last pair dated
  /// on or before its start, 0.0 when none is.
  std::vector<std::pair<Date, double>> coupon_schedule;
};
/// An amortizing bond's own terms.
struct AmortizingBondTerms {
  /// (date, amount) pairs in any order; each is repaid at the period ending on its date, and
  /// amounts dated on no period end stay in the final redemption.
  std::vector<std::pair<Date, double>> amortization_schedule;
  double coupon = 0.0;  ///< Annual coupon, decimal.
};
/// A PIK bond's own terms.
struct PIKBondTerms {
  double coupon = 0.0;        ///< Annual coupon, decimal.
  double pik_fraction = 1.0;  ///< The part of each coupon capitalised.
};
/// A sub-period floating-rate note's own terms.
struct SubPeriodFRNTerms {
  Frequency fixing_frequency = Frequency::Quarterly;  ///< Of the compounded sub-periods.
  double spread = 0.0;                                ///< Decimal.
};
/// A capped and/or floored note's own terms; at least one of the cap and the floor is given.
struct CappedFlooredTerms {
  /// Sub-periods exist when given and different from the common `frequency`.
  std::optional<Frequency> fixing_frequency;
  std::optional<double> cap_rate;    ///< Decimal.
  std::optional<double> floor_rate;  ///< Decimal.
  double spread = 0.0;               ///< Decimal.
  double vol = 0.0;
  VolModel vol_model = VolModel::Black76;
};

/// Refuses an amortization schedule with an amount that is NaN, infinite or below 0:
/// "amortization_schedule amounts must be finite and at least 0: item {index} is {amount}".
Result<void> check_amortization_schedule(const std::vector<std::pair<Date, double>>& schedule);

/// Refuses the issue price of a zero-coupon bond that its accretion cannot use: the accrued
/// interest accretes the issue price towards the face value at the yield (face_value /
/// issue_price)^(1 / term) - 1, so that ratio must be finite and above 0 (the two of one sign,
/// neither 0), or both must be 0 (a bond that pays nothing, issued for nothing, accretes
/// nothing): "issue_price is {P} and face_value is {F}: a zero-coupon bond accretes from its
/// issue price to its face value at a constant yield, so face_value / issue_price must be finite
/// and above 0, or both must be 0".
Result<void> check_issue_price(double issue_price, double face_value);

/// Refuses a capped/floored note without a cap and without a floor ("CappedFloored requires at
/// least one of cap_rate or floor_rate") or with a volatility below 0 (`models::check_vol`); a
/// volatility of 0 values the options at their intrinsic value.
Result<void> check_cap_floor_terms(const std::optional<double>& cap_rate,
                                   const std::optional<double>& floor_rate, double vol);

/// The one check of a stored bond (the Python constructor, the document reader, `set_eval_date`
/// and `set_fixings` call it): refuses a bond that construction would refuse or could not have
/// made: the kind checks of `build_bond` (no cap or floor, a negative volatility, a bill or
/// zero-coupon bond that ends before it starts, an issue price that check_issue_price refuses,
/// repayments past the face value) and
/// `check_date_lags`; a period that ends before it starts; a period year fraction that the
/// convention cannot give ("convention: " and the day-count message) or that differs from the
/// one it gives for the period's dates ("periods[{i}].dcf is {value} but the convention gives
/// {value} from {start} to {end}", sub-periods named "periods[{i}].sub_periods[{j}]"), since some
/// kinds read the stored copy and others work it out anew; a copy that differs from what
/// construction gives it ("{copy} is {value} but {what it copies} is {value}"): a PIK or
/// amortizing bond's `coupon_rate`, a PIK period's `pik_fraction`, the notionals and final
/// amount of both (worked out from the face value, the coupons capitalised or the repayments), a
/// bill's maturity and face value; a repayment below 0; and coupon periods (and sub-periods)
/// other than those the schedule of `effective`, `termination`, the frequency, `calendar` and
/// `modifier` gives, each paid on its end ("periods holds {n} coupon periods but ... gives {m}",
/// "periods[{i}] runs from {start} to {end} but ... gives {start} to {end}").
Result<void> check(const BondInstrument& bond);

/// Refuses a bond of face value 0 for a figure it has none of: such a bond pays nothing, so its
/// price is 0 at every yield, spread and curve, no yield or spread reprices a price, and no ratio
/// to its price (a duration, a convexity) exists. The error is "the bond's face_value is 0: "
/// followed by `consequence`, what the figure lacks. Its value, prices and risk are 0, and
/// refused by nothing.
Result<void> check_face_value(const BondInstrument& bond, std::string_view consequence);
/// What a bond of face value 0 lacks as a calibration target: its price moves with no curve.
inline constexpr std::string_view kFitsNoCurve =
    "it pays nothing, so its price is 0 on every curve and no curve can be fitted to it";

/// Builds a bond of one kind from the common terms and the kind's own. A bad kind term is the
/// error; a schedule that cannot be generated is the internal error.
Result<BondInstrument> build_bond(const BondTerms& terms, const FixedRateBondTerms& kind);
Result<BondInstrument> build_bond(const BondTerms& terms, const BillTerms& kind);
Result<BondInstrument> build_bond(const BondTerms& terms, const FloatRateNoteTerms& kind);
Result<BondInstrument> build_bond(const BondTerms& terms, const ZeroCouponBondTerms& kind);
Result<BondInstrument> build_bond(const BondTerms& terms, const StepUpBondTerms& kind);
Result<BondInstrument> build_bond(const BondTerms& terms, const AmortizingBondTerms& kind);
Result<BondInstrument> build_bond(const BondTerms& terms, const PIKBondTerms& kind);
Result<BondInstrument> build_bond(const BondTerms& terms, const SubPeriodFRNTerms& kind);
Result<BondInstrument> build_bond(const BondTerms& terms, const CappedFlooredTerms& kind);

// ---- cash flows, fixings, periods ----------------------------------------------------------

/// Returns the coupon periods per year of a frequency for fixed and step-up coupons
/// (Daily 252, Monthly 12, Quarterly 4, SemiAnnual 2, Annual 1, ZeroCoupon 1).
double periods_per_year(Frequency frequency);

/// Returns the flows paid strictly after `as_of`: coupons and principal in period order, then
/// the redemption at `termination`. Unfixed floating coupons read `curve` (null: the internal
/// error) and carry the derivatives of its forward rates; every other amount is a plain float.
std::vector<BondCashflow> bond_cashflows(const BondVariant& variant, Date as_of, Date termination,
                                         const CurveQuery* curve, double face_value);
/// Refuses a bond whose flows paid after `as_of` `bond_cashflows` cannot give without a curve:
/// a floating coupon period, or a sub-period of one, without a fixing.
Result<void> check_flows_without_curve(const BondVariant& variant, Date as_of);

/// Returns the flows that a buyer settling on `settlement` receives: those paid strictly after
/// it, as `bond_cashflows`, less the coupon of the period whose ex-dividend window holds the
/// settlement (its principal repayment and the redemption stay). Every settled price and spread
/// discounts these; the cashflow table and `npv` keep every flow.
std::vector<BondCashflow> settled_cashflows(const BondInstrument& bond, Date settlement,
                                            const CurveQuery* curve);

/// Returns the index of the coupon period with start <= date < end, or none.
std::optional<std::size_t> find_period_index(const BondVariant& variant, Date date);

/// Returns the outstanding notional over time: per period (start, notional) then (termination,
/// final amount) for amortizing and PIK bonds, else the single (effective, face_value).
std::vector<std::pair<Date, double>> notional_schedule(const BondInstrument& bond);

/// Records the fixings (decimal rates keyed by fixing date) of the floating periods and
/// sub-periods whose fixing date is in the map; others keep their fixing.
void set_fixings(BondInstrument& bond, const cashflows::Fixings& fixings);
/// Returns the error "{name} moves {date} by {n} business days, outside the dates 0001-01-01 to
/// 9999-12-31" when a date the bond moves by business days would leave the date range: a
/// sub-period's fixing `settlement_days` before its start, an ex-dividend date `ex_div_days`
/// before a coupon's end, a floating coupon's fixing `fixing_lag` before its start.
Result<void> check_date_lags(const BondInstrument& bond);

/// Returns spread + (prod(1 + r x dcf) - 1) / sum(dcf) over the sub-periods, r the fixing or else
/// the curve's forward rate (real part); an unfixed sub-period without a curve is the internal
/// error. Sub-periods of no length in all give the spread.
double compounded_sub_period_rate(std::span<const SubPeriod> sub_periods, const CurveQuery* curve,
                                  double spread);

/// Returns the cashflow table: every period's rows from the first, then the redemption row; caps
/// and floors at their intrinsic level. `curve` (may be null) gives forward rates and discount
/// factors. A floating row's `cashflow` and `npv` carry the derivatives of its forecast rate (none
/// where a cap or floor binds), its `rate` and `fixing_rate` are plain floats.
std::vector<cashflows::CashflowRow> cashflows(const BondInstrument& bond, const CurveQuery* curve);
/// Returns the cashflow table; with `future_only`, without the rows paid on or before the cut-off
/// date (`eval_date`, else `evaluation_date` on `curve`, else the bond's own without one).
/// Warning: a row paid on the cut-off date is dropped here while `npv` counts its flow.
std::vector<cashflows::CashflowRow> cashflows(const BondInstrument& bond, const CurveQuery* curve,
                                              bool future_only, std::optional<Date> eval_date);

/// Returns every coupon period with its sub-periods: for a sub-period note, and for a
/// capped/floored note with sub-periods in any period (a period without them listing none);
/// none for the other kinds.
std::optional<std::vector<SubPeriodCouponPeriod>> sub_period_schedule(const BondInstrument& bond);

// ---- accrual ---------------------------------------------------------------------------------

/// Returns the day-count numerator under `accrued_convention` from the current period's start to
/// `settlement` (0 outside every period).
int64_t accrued_days(const BondInstrument& bond, Date settlement);
/// Returns the period whose coupon goes to the seller of a bond settled on `settlement`: the first
/// period ending after it, when the settlement is on or after that period's ex-dividend date
/// (its end moved back `ex_div_days` business days); none outside that window and for the kinds
/// without fixed coupons.
std::optional<std::size_t> ex_dividend_period(const BondInstrument& bond, Date settlement);
/// Returns true when `settlement` is on or after the ex-dividend date of the coupon in progress.
bool is_ex_dividend(const BondInstrument& bond, Date settlement);
/// Returns the accrued interest in currency units for the whole face value; negative inside the
/// ex-dividend window, where the settled flows leave out the coupon in progress. A floating
/// coupon whose rate is not known at the settlement (see check_accrual_fixings) is the
/// internal error.
double accrued_interest(const BondInstrument& bond, Date settlement);
/// Refuses a settlement inside a floating coupon period (not on its start) whose rate is not
/// known: `accrued_interest` runs at the coupon's fixing plus the spread, compounding every
/// sub-period of the period where it has them, and reads no curve. The error names the period,
/// or the first sub-period without a fixing.
Result<void> check_accrual_fixings(const BondInstrument& bond, Date settlement);

// ---- curve pricing ---------------------------------------------------------------------------

/// Returns the date a bond is valued on with the discount curve `curve`: its `eval_date`, or
/// today (the curve's first date, `curves::valuation_date`) when that is later, since the curve
/// gives no value before it. Every figure given no settlement settles on this date, and `npv`
/// and the cashflow table cut their flows there.
Date evaluation_date(const BondInstrument& bond, const CurveQuery& curve);

/// Returns the sum of DF(date) x amount over the flows paid after `after`, skipping flows dated
/// before `earliest` when given; `curve` also forecasts unfixed coupons.
Number raw_pv(const BondInstrument& bond, const CurveQuery& curve, Date after,
              std::optional<Date> earliest);
/// Returns the value of the flows paid after `effective`; with `future_only`, the flows dated
/// before the cut-off date (`eval_date`, else `evaluation_date`) are left out, one dated on it
/// counting.
Number npv(const BondInstrument& bond, const CurveQuery& curve, bool future_only = false,
           std::optional<Date> eval_date = std::nullopt);
/// Returns the dirty price: the value of the settled flows of `settlement` (or else
/// `evaluation_date`),
/// those paid after it less a coupon it is ex-dividend of, brought forward to it (divided by
/// DF(settlement)); flows dated before `earliest` are skipped.
Number dirty_price(const BondInstrument& bond, const CurveQuery& curve,
                   std::optional<Date> settlement, std::optional<Date> earliest = std::nullopt);
/// Returns the clean price in currency units for the whole face value, settling on
/// `settlement` or else on `evaluation_date`: the dirty price less the accrued interest.
Number price(const BondInstrument& bond, const CurveQuery& curve, std::optional<Date> settlement);

/// A bond's clean price at one settlement date, asked of many curves (a fit's candidates): the
/// flows and the accrued interest are taken once where they read no curve, which is every kind
/// but the floating ones. Values are those of `price`.
/// Warning: refers to the bond it is made from, which must outlive it.
class SettledBond {
 public:
  SettledBond(const BondInstrument& bond, Date settlement);
  /// Returns the clean price on `curve`.
  Number price(const CurveQuery& curve) const;
  /// Returns the real part of the clean price on `curve`, computed in plain floats.
  double real_price(const CurveQuery& curve) const;
  /// Returns the real part of the dirty price on `curve`: the flows' value brought forward to
  /// the settlement.
  double real_dirty_price(const CurveQuery& curve) const;

  /// The flows of a bond after a date: payment dates and plain float amounts, in flow order.
  struct Flows {
    std::vector<Date> dates;
    std::vector<double> amounts;
  };

 private:
  friend class SpreadedBond;

  template <class T>
  T dirty(const CurveQuery& curve) const;
  template <class T>
  T clean_price(const CurveQuery& curve) const;

  const BondInstrument* bond_;
  Date settlement_;
  std::optional<Flows> flows_;  ///< none for a floating kind: its coupons read each curve
  double accrued_ = 0.0;        ///< set with `flows_`
};

/// A settled bond's flows on one curve, valued under trial z-spreads: the curve's discount
/// factors and the year fractions from the settlement are read once.
/// Warning: refers to the settled bond it is made from, which must outlive it.
class SpreadedBond {
 public:
  /// Reads the flows of `settled` on `curve`; a floating kind has none here. Year fractions are
  /// in the bond's `convention` without calendar (a failing day count is the internal error).
  SpreadedBond(const SettledBond& settled, const CurveQuery& curve);
  /// Returns true when the bond pays fixed flows after the settlement.
  bool has_flows() const { return !dfs_.empty(); }
  /// Returns the real dirty price at the z-spread `z` (decimal per year, compounded as
  /// `compounding`): each flow discounted by DF(date) / DF(settlement) times the spread's
  /// discount factor over its year fraction from the settlement. At z = 0 it is the dirty price
  /// on the curve. A spread that has no discount factor for some flow (a simple one with
  /// 1 + z t at or below 0) gives +infinity: past the pole where that factor, and the price,
  /// grow without bound.
  double dirty_price(double z, numerical::Compounding compounding) const;

 private:
  const SettledBond::Flows* flows_ = nullptr;
  std::vector<double> dfs_;  ///< the curve's real discount factor at each flow date
  std::vector<double> taus_;
  double df_settlement_ = 1.0;
};

}  // namespace korb::instruments::credit
