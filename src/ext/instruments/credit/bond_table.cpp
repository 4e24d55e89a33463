// SPDX-License-Identifier: MIT
// The bond's cashflow table.

#include <algorithm>
#include <utility>
#include <variant>

#include "cashflows/year_fraction.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_kinds.hpp"
#include "instruments/credit/bond_rates.hpp"

namespace korb::instruments::credit {

namespace {

using cashflows::CashflowRow;

/// Appends the rows of every period, in period order.
class RowBuilder {
 public:
  // Keeps references to the bond and to `out`, so both must outlive the builder; rows are appended
  // through `out_` even though every visit operator is const.
  RowBuilder(const BondInstrument& bond, const CurveQuery* curve, std::vector<CashflowRow>& out)
      : bond_(bond), curve_(curve), face_(bond.face_value), out_(out) {}

  // The coupon is the annual rate split evenly over the frequency and ignores the period's own
  // dcf, which the row only records: a 5% coupon on 100 paid semi-annually gives 2.5 in every
  // period, short stubs included.
  void operator()(const FixedRateBondData& d) const {
    const double amount = (d.coupon * face_) / periods_per_year(d.frequency);
    for (const auto& p : d.periods) row("Fixed", p, face_, d.coupon, 0.0, p.dcf, amount);
  }
  void operator()(const BillData&) const { single_row(); }
  // The rate comes from the period's fixing when it has one, else from the curve's forecast plus
  // the spread, else from the spread alone.
  void operator()(const FloatRateNoteData& d) const {
    for (const auto& p : d.periods) {
      double r;
      Number amount;
      if (p.fixing_rate) {
        r = *p.fixing_rate;
        amount = (face_ * r) * p.dcf;
      } else if (curve_ != nullptr) {
        // The forecast keeps the curve's derivatives, so the amount built from it is a Number
        // carrying them.
        Number forecast = detail::forecast_rate_with_spread(*curve_, p.start, p.end, d.spread);
        r = autodiff::real(forecast);
        amount = coupon_amount(std::move(forecast), p.dcf);
      } else {
        r = d.spread;
        amount = p.dcf * (d.spread * face_);
      }
      CashflowRow& added = row("Float", p, face_, r, d.spread, p.dcf, std::move(amount));
      // Records the row's rate less the note's spread.
      added.fixing_rate = Number(r - d.spread);
    }
  }
  void operator()(const ZeroCouponBondData&) const { single_row(); }
  // Each period carries its own rate, again divided evenly by the frequency rather than scaled by
  // the period's dcf.
  void operator()(const StepUpBondData& d) const {
    const double ppy = periods_per_year(d.frequency);
    for (const auto& p : d.periods) {
      row("StepUp", p, face_, p.coupon_rate, 0.0, p.dcf, (p.coupon_rate * face_) / ppy);
    }
  }
  // The coupon accrues on the period's outstanding notional; a period with a positive repayment
  // adds a second row with zero rate and zero dcf, so one period can give two rows.
  void operator()(const AmortizingBondData& d) const {
    for (const auto& p : d.periods) {
      row("Amortizing", p, p.notional, p.coupon_rate, 0.0, p.dcf,
          (p.coupon_rate * p.notional) * p.dcf);
      if (p.principal_repayment > 0.0) {
        row("Principal", p, p.notional, 0.0, 0.0, 0.0, p.principal_repayment);
      }
    }
  }
  // The coupon splits by `pik_fraction`: a rate of 8% on 100 over a dcf of 0.5 gives 4, and a
  // fraction of 0.25 pays 3 and capitalises 1; each part gets a row only when it is positive.
  void operator()(const PIKBondData& d) const {
    for (const auto& p : d.periods) {
      const double coupon = (p.coupon_rate * p.notional) * p.dcf;
      const double paid = (1.0 - p.pik_fraction) * coupon;
      if (paid > 0.0) row("PIK", p, p.notional, p.coupon_rate, 0.0, p.dcf, paid);
      const double capitalised = coupon * p.pik_fraction;
      // The capitalised part is not paid, so it is never discounted.
      if (capitalised > 0.0) {
        row("PIKAccrual", p, p.notional, p.coupon_rate, 0.0, p.dcf, capitalised, false);
      }
    }
  }
  void operator()(const SubPeriodFRNData& d) const {
    for (const auto& p : d.periods) {
      // The row's year fraction comes from the period's accrual rather than a stored dcf.
      const double dcf = accrual_fraction(p);
      // Compounds the sub-period rates with the spread; the result carries curve derivatives only
      // where forecasts were used.
      Number r = detail::compounded_sub_period_number(p.sub_periods, curve_, d.spread);
      const double rate = autodiff::real(r);
      row("SubPeriodFloat", p, face_, rate, d.spread, dcf, coupon_amount(std::move(r), dcf));
    }
  }
  void operator()(const CappedFlooredData& d) const {
    for (const auto& p : d.periods) {
      // The bounds at their intrinsic level: a bound that binds leaves no derivatives.
      Number c = detail::limit_number_by_cap_and_floor(
          detail::underlying_number(d, p, curve_, nullptr), d.cap_rate, d.floor_rate);
      const double rate = autodiff::real(c);
      CashflowRow& added =
          row("CappedFloored", p, face_, rate, d.spread, p.dcf, coupon_amount(std::move(c), p.dcf));
      // Only a period fixed in advance records a fixing rate; the others keep the row's default.
      if (p.fixing_rate) added.fixing_rate = Number(*p.fixing_rate);
    }
  }

  /// Appends the final redemption row.
  void redemption(double amount) const {
    // Start, end and payment all fall on termination, with zero rate, spread and dcf, and the
    // notional shown as the redeemed amount.
    add("Cashflow", bond_.termination, bond_.termination, bond_.termination, amount, 0.0, 0.0, 0.0,
        amount, true);
  }

 private:
  template <class P>
  CashflowRow& row(const char* type, const P& p, double notional, double rate, double spread,
                   double dcf, Number amount, bool discounted = true) const {
    return add(type, p.start, p.end, p.payment, notional, rate, spread, dcf, std::move(amount),
               discounted);
  }

  // (face x rate) x dcf: a forecast rate brings the curve's derivatives into the amount.
  Number coupon_amount(Number&& rate, double dcf) const {
    // A plain rate keeps the amount a plain double; only a forecast rate goes through Number
    // arithmetic, so its derivatives scale with face and dcf.
    if (const double* r = std::get_if<double>(&rate)) return (face_ * *r) * dcf;
    return (std::move(rate) * face_) * dcf;
  }

  // A bill or a zero-coupon bond: the face value from effective to termination.
  void single_row() const {
    // The year fraction spans the whole life from effective date to termination, whatever the
    // settlement date.
    const double dcf =
        cashflows::year_fraction(bond_.convention, bond_.effective, bond_.termination);
    add("Cashflow", bond_.effective, bond_.termination, bond_.termination, face_, 0.0, 0.0, dcf,
        face_, true);
  }

  CashflowRow& add(const char* type, Date start, Date end, Date payment, double notional,
                   double rate, double spread, double dcf, Number amount, bool discounted) const {
    // `emplace_back` may reallocate, so a returned reference is good only until the next row is
    // added; callers use it at once.
    CashflowRow& r = out_.emplace_back();
    r.period_type = type;
    r.start = start;
    r.end = end;
    r.payment = payment;
    r.currency = bond_.currency;
    r.notional = notional;
    r.rate = rate;
    r.spread = spread;
    r.dcf = dcf;
    // Without a curve, or for a capitalised PIK part, `npv` and `df` keep their defaults.
    if (discounted && curve_ != nullptr) {
      Number df = curve_->discount_factor(payment);
      // A plain amount scales the discount factor; a forecast one multiplies with it.
      if (const double* a = std::get_if<double>(&amount)) {
        r.npv = df * *a;
      } else {
        r.npv = df * amount;
      }
      r.df = std::move(df);
    }
    r.cashflow = std::move(amount);
    return r;
  }

  const BondInstrument& bond_;
  const CurveQuery* curve_;
  double face_;
  std::vector<CashflowRow>& out_;
};

}  // namespace

std::vector<CashflowRow> cashflows(const BondInstrument& bond, const CurveQuery* curve) {
  std::vector<CashflowRow> out;
  // Two rows per period at most (coupon plus principal, or paid plus capitalised PIK) and one
  // redemption row.
  out.reserve(2 * detail::period_count(bond.variant) + 1);
  const RowBuilder builder(bond, curve, out);
  std::visit(builder, bond.variant);
  // A bill and a zero-coupon bond pay their face value in their one row; the kinds with coupon
  // periods redeem in a row of their own.
  if (has_periods(bond.variant)) {
    // The redemption row always comes after every period row.
    builder.redemption(detail::redemption_amount(bond.variant, bond.face_value));
  }
  return out;
}

namespace {

using SubPeriodSchedule = std::optional<std::vector<SubPeriodCouponPeriod>>;

// Deleting the generic overload makes any bond kind without its own overload fail to compile, so a
// new kind must be given one.
template <class Kind>
SubPeriodSchedule sub_periods_of(const Kind&) = delete;
SubPeriodSchedule sub_periods_of(const FixedRateBondData&) { return std::nullopt; }
SubPeriodSchedule sub_periods_of(const BillData&) { return std::nullopt; }
SubPeriodSchedule sub_periods_of(const FloatRateNoteData&) { return std::nullopt; }
SubPeriodSchedule sub_periods_of(const ZeroCouponBondData&) { return std::nullopt; }
SubPeriodSchedule sub_periods_of(const StepUpBondData&) { return std::nullopt; }
SubPeriodSchedule sub_periods_of(const AmortizingBondData&) { return std::nullopt; }
SubPeriodSchedule sub_periods_of(const PIKBondData&) { return std::nullopt; }

SubPeriodSchedule sub_periods_of(const SubPeriodFRNData& d) {
  std::vector<SubPeriodCouponPeriod> out;
  out.reserve(d.periods.size());
  // Copies each period's sub-periods, so the schedule holds its own data.
  for (const auto& p : d.periods) out.push_back({p.start, p.end, p.payment, p.sub_periods});
  return out;
}

SubPeriodSchedule sub_periods_of(const CappedFlooredData& d) {
  const bool any = std::any_of(d.periods.begin(), d.periods.end(),
                               [](const auto& p) { return p.sub_periods.has_value(); });
  // A capped/floored bond has a schedule only when at least one period compounds sub-periods.
  if (!any) return std::nullopt;
  std::vector<SubPeriodCouponPeriod> out;
  out.reserve(d.periods.size());
  for (const auto& p : d.periods) {
    // Periods that do not compound get an empty sub-period list so the schedule stays aligned with
    // the coupon periods.
    out.push_back({p.start, p.end, p.payment, p.sub_periods.value_or(std::vector<SubPeriod>{})});
  }
  return out;
}

}  // namespace

std::optional<std::vector<SubPeriodCouponPeriod>> sub_period_schedule(const BondInstrument& bond) {
  return std::visit([](const auto& kind) { return sub_periods_of(kind); }, bond.variant);
}

std::vector<CashflowRow> cashflows(const BondInstrument& bond, const CurveQuery* curve,
                                   bool future_only, std::optional<Date> eval_date) {
  std::vector<CashflowRow> rows = cashflows(bond, curve);
  if (future_only) {
    // The cut-off prefers the given date, then the curve's evaluation date, then the bond's own.
    const Date cut_off = eval_date          ? *eval_date
                         : curve != nullptr ? evaluation_date(bond, *curve)
                                            : bond.eval_date;
    // A row paid on the cut-off itself counts as past and is dropped, redemption included.
    std::erase_if(rows, [&](const CashflowRow& r) { return r.payment <= cut_off; });
  }
  return rows;
}

}  // namespace korb::instruments::credit
