// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/instrument_calendar.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/fixing_method.hpp"
#include "cashflows/legs.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/rates.hpp"

namespace korb::instruments::fx {

using curves::CurveQuery;
using korb::fx::FXPair;
using korb::fx::FXRates;

/// One leg of a cross-currency swap, in tag order: a fixed leg or an overnight-rate leg, each
/// with the notional exchanges its builder made.
using XCSLeg = std::variant<cashflows::FixedLeg, cashflows::FloatLeg>;

/// A cross-currency swap: `leg1` in `leg1_currency` (built on +leg1_notional) against `leg2` in
/// `leg2_currency` (an overnight leg on -leg2_notional), valued in the leg-1 currency. The last
/// three fields make it non-deliverable and stay empty for a deliverable swap.
///
/// FX rates are in units of the leg-2 currency per unit of the leg-1 currency.
struct CrossCurrencySwap {
  XCSLeg leg1;
  XCSLeg leg2;
  std::string leg1_currency;  ///< As given, letter case kept.
  std::string leg2_currency;
  /// Whether the non-deliverable valuation adds the principal flows of its non-deliverable leg;
  /// the deliverable operations never read it (the legs carry their own exchanges).
  bool notional_exchange = true;
  double leg1_notional = 0.0;      ///< As given, unsigned.
  double leg2_notional = 0.0;      ///< As given, unsigned.
  double initial_fx_rate = 0.0;    ///< Stored only.
  std::optional<uint8_t> mtm_leg;  ///< Stored only: no operation resets notionals.
  std::vector<double> fx_fixings;  ///< Stored only.
  std::optional<std::string> settlement_currency;
  std::optional<uint8_t> nd_leg;  ///< 2: leg 2 is non-deliverable; any other value: leg 1.
  std::optional<std::map<Date, double>> nd_fx_fixings;  ///< FX fixings by payment date.
  bool operator==(const CrossCurrencySwap&) const = default;
};

/// The NDXCS kind of the instrument family: the same record, valued by its non-deliverable rules.
struct NDXCSKind {
  CrossCurrencySwap record;
  bool operator==(const NDXCSKind&) const = default;
};

/// The terms of a cross-currency swap; rates and spreads in percent.
struct XCSTerms {
  Date effective;
  Date termination;
  calendar::Frequency frequency = calendar::Frequency::Quarterly;
  std::string leg1_currency = "EUR";
  std::string leg2_currency = "USD";
  double leg1_notional = 1'000'000.0;
  double leg2_notional = 1'100'000.0;
  double initial_fx_rate = 1.1;
  std::optional<double> fixed_rate;  ///< Given: leg 1 is fixed at this rate; else overnight.
  bool notional_exchange = true;
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  /// Leg 2's day count; absent, leg 1's `convention`.
  std::optional<calendar::DayCountConvention> leg2_convention;
  cashflows::FixingMethod fixing_method = cashflows::fixing::RFRPaymentDelay{};
  double spread = 0.0;  ///< Leg 1's spread when it is an overnight leg.
  calendar::Adjuster modifier = calendar::Adjuster::ModifiedFollowing;
  calendar::StubInference stub = calendar::StubInference::ShortFront;
  std::optional<uint8_t> mtm_leg;
  calendar::BusinessCalendar calendar = calendar::default_instrument_calendar();
};

/// Builds a deliverable swap on one schedule: leg 1 fixed or overnight on +leg1_notional, leg 2
/// overnight on -leg2_notional without spread, both with their notional exchanges; a schedule
/// failure is "Schedule error: " and its message.
Result<CrossCurrencySwap> build_xcs(const XCSTerms& terms);
/// Builds a non-deliverable swap: the swap of `build_xcs` whose leg `nd_leg` (2: leg 2, any other
/// value: leg 1) settles in `settlement_currency`, stored with its ASCII letters upper-cased, at
/// the FX fixings given by payment date.
Result<CrossCurrencySwap> build_ndxcs(const XCSTerms& terms, std::string settlement_currency,
                                      uint8_t nd_leg,
                                      std::optional<std::map<Date, double>> nd_fx_fixings);

/// Refuses a swap whose copies disagree, as a stored document may hold them: a leg whose periods
/// differ in rate, spread or day count (`cashflows::check_uniform_periods`), a leg-1 period whose
/// notional is not `leg1_notional` or a leg-2 period whose notional is not `-leg2_notional`
/// ("{leg}.periods[{i}].notional is {value} but {field} is {value}").
Result<void> check_copies(const CrossCurrencySwap& s);

/// The rules of a stored swap (also the NDXCS's record, named "NDXCS" when it has a
/// non-deliverable leg): each leg holds periods (the message names "a CrossCurrencySwap"), the
/// copies agree (`check_copies`), both legs run on one schedule and pay at each period's end,
/// each leg in its own currency, every coupon's year fraction can be taken without a calendar
/// or a termination date, and each non-deliverable FX fixing, which converts a flow, is finite
/// and above 0 with a finite inverse ("nd_fx_fixings must be finite and above 0 with a finite
/// inverse: {date} is {x}").
Result<void> check(const CrossCurrencySwap& s);

// Values, rates and spreads are as of today, the first date of the discount curve that discounts
// each amount (curves::valuation_date): a leg's own discount curve, the settlement curve for
// the non-deliverable leg. An amount paid before it counts nothing; its row keeps its amounts
// with no discount factor and an npv of 0.

/// The curves and FX rates of a cross-currency pricing.
struct XCSCurves {
  const CurveQuery& leg1_disc;
  const CurveQuery& leg1_forecast;
  const CurveQuery& leg2_disc;
  const CurveQuery& leg2_forecast;
  const FXRates& fx_rates;
};

/// Refuses FX rates that cannot convert between the two leg currencies as the operations do:
/// `npv` and `rate` of a deliverable swap (byte-equal codes need no rate), every operation of
/// the non-deliverable form (which always reads the spot of the leg-1/leg-2 pair).
Result<void> check_fx_rates(const CrossCurrencySwap& s, const FXRates& fx_rates);

/// Returns the swap's value in the leg-1 currency: PV1 + PV2 x rate(leg 2 to leg 1), each leg
/// with its notional exchanges.
Number npv(const CrossCurrencySwap& s, const XCSCurves& c);
/// The leg whose spread a cross-currency swap's par rate solves for.
enum class XCSMetric { Leg1, Leg2 };

/// Parses a metric, "leg1" or "leg2" matched exactly; any other text fails with "metric must be
/// 'leg1' or 'leg2', got '{text}'".
Result<XCSMetric> parse_xcs_metric(std::string_view text);

/// Returns the canonical name of a metric ("leg1", "leg2").
std::string_view to_string(XCSMetric metric);
/// Returns the names `parse_xcs_metric` accepts.
std::vector<std::string_view> xcs_metric_names();

/// Returns the par spread in basis points on the leg of `metric`.
Number rate(const CrossCurrencySwap& s, const XCSCurves& c, XCSMetric metric);
/// Refuses `rate` on the leg of `metric` when all its coupons are paid before the first date of
/// its discount curve: nothing is left to price (the message of rates::check_left_to_price).
Result<void> check_left_to_price(const CrossCurrencySwap& s, const XCSCurves& c, XCSMetric metric);
/// Refuses `ndxcs_rate` when all the non-deliverable leg's coupons are paid before the first
/// date of the settlement curve. A swap without `nd_leg` passes (the figure refuses it).
Result<void> check_nd_left_to_price(const CrossCurrencySwap& s, const XCSCurves& c);
/// Returns both legs' rows as `npv` values them, each leg's amounts discounted on its discount
/// curve and a float leg's rates on its forecast curve, stably sorted by payment date; any curve
/// may be null (a float leg without its discount curve is discounted on its forecast curve).
std::vector<cashflows::CashflowRow> cashflows(const CrossCurrencySwap& s,
                                              const CurveQuery* leg1_disc,
                                              const CurveQuery* leg1_forecast,
                                              const CurveQuery* leg2_disc,
                                              const CurveQuery* leg2_forecast);
/// Returns the FX rate for `date`: the fixing stored for it, else (spot x P_settle) / P_nd.
Number fx_for_date(const CrossCurrencySwap& s, Date date, const Number& spot,
                   const CurveQuery& settle_disc, const CurveQuery& nd_disc);

/// Returns the non-deliverable value in the leg-1 currency: the deliverable leg's value and the
/// non-deliverable leg's coupons and, with `notional_exchange`, its stored notional exchanges,
/// converted at the FX rate of each payment date. A swap without `nd_leg` is the internal error.
/// Warning: year fractions of the non-deliverable leg are taken without a calendar, so a Bus252
/// leg is the internal error.
Number ndxcs_npv(const CrossCurrencySwap& s, const XCSCurves& c);
/// Returns the change of the non-deliverable leg's coupon rate, in percent, that brings
/// `ndxcs_npv` to zero.
Number ndxcs_rate(const CrossCurrencySwap& s, const XCSCurves& c);
/// Returns the spread of a non-deliverable cross-currency swap: its par rate, as `ndxcs_rate`.
Number ndxcs_spread(const CrossCurrencySwap& s, const XCSCurves& c);
/// Returns both legs' rows with every amount discounted on the settlement curve, as
/// `ndxcs_npv` values them; when both discount curves and the FX rates are given, the
/// non-deliverable leg's rows carry their amount converted into the settlement currency, the
/// FX rate and the settlement label ("???" without a settlement currency), and their `npv`
/// becomes `settlement_amount` times `df`, their value in the settlement currency.
std::vector<cashflows::CashflowRow> ndxcs_cashflows(
    const CrossCurrencySwap& s, const CurveQuery* leg1_disc, const CurveQuery* leg1_forecast,
    const CurveQuery* leg2_disc, const CurveQuery* leg2_forecast, const FXRates* fx_rates);

/// Returns the later of the two legs' last period ends; a leg without periods counts as the
/// earliest date.
Date pillar_date(const CrossCurrencySwap& s);

}  // namespace korb::instruments::fx
