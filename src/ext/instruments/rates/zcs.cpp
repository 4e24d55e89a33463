// SPDX-License-Identifier: MIT
#include "instruments/rates/zcs.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "cashflows/year_fraction.hpp"
#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "instruments/stored_rules.hpp"

namespace korb::instruments::rates {

namespace {

// Adds the exchanges paid on or after `today` to `sum`, discounted on `disc`.
Number add_exchanges(Number sum, const std::vector<cashflows::CashflowPeriod>& exchanges,
                     const CurveQuery& disc, Date today) {
  for (const cashflows::CashflowPeriod& x : exchanges) {
    if (x.payment < today) continue;
    sum = std::move(sum) + cashflows::npv_at(x, disc.discount_factor(x.payment));
  }
  return sum;
}

// The float side as of `today`: a flow paid before it counts nothing.
Number float_side(const ZeroCouponSwap& swap, const CurveQuery& disc, const CurveQuery& forecast,
                  Date today) {
  const cashflows::ZeroFloatPeriod& p = swap.float_leg.period;
  Number period = 0.0;
  if (!(p.payment < today)) {
    const double dcf = cashflows::year_fraction(p.convention, p.start, p.end);
    Number r = cashflows::rate(p, forecast, nullptr);
    Number df = disc.discount_factor(p.payment);
    period = (std::move(r) * (dcf * -p.notional)) * std::move(df);
  }
  return add_exchanges(std::move(period), swap.float_leg.cashflow_periods, disc, today);
}

// Everything of the swap's value but the discounted fixed amount.
Number value_beside_fixed_amount(const ZeroCouponSwap& swap, const CurveQuery& disc,
                                 const CurveQuery& forecast, Date today) {
  Number fixed_exchanges = add_exchanges(0.0, swap.fixed_leg.cashflow_periods, disc, today);
  return std::move(fixed_exchanges) + float_side(swap, disc, forecast, today);
}

}  // namespace

Result<void> check(const ZeroCouponSwap& swap) {
  const cashflows::ZeroFixedPeriod& fixed = swap.fixed_leg.period;
  const cashflows::ZeroFloatPeriod& floating = swap.float_leg.period;
  if (auto r = check_paid_at_end(fixed, "fixed_leg.period"); !r) return r;
  if (auto r = check_same_period_dates(floating, "float_leg.period", fixed, "fixed_leg.period"); !r)
    return r;
  if (auto r = check_same_number(floating.notional, "float_leg.period.notional", -fixed.notional,
                                 "-fixed_leg.period.notional");
      !r)
    return r;
  if (auto r = check_same_currency(swap.float_leg.currency, "float_leg.currency",
                                   swap.fixed_leg.currency, "fixed_leg.currency");
      !r)
    return r;
  if (auto r = calendar::check_dcf_without_options(fixed.convention, fixed.end, "PyZeroCouponSwap");
      !r)
    return r;
  if (auto r = calendar::check_dcf_without_options(floating.convention, floating.end,
                                                   "PyZeroCouponSwap");
      !r)
    return r;
  return cashflows::check(floating, "PyZeroCouponSwap");
}

Result<ZeroCouponSwap> build_zero_coupon_swap(const ZeroCouponTerms& t) {
  if (auto ordered = check_date_order(t.effective, t.termination, "effective", "termination");
      !ordered)
    return unexpected(ordered.error());
  return ZeroCouponSwap{
      cashflows::build_zero_fixed_leg(t.effective, t.termination, t.termination, t.fixed_rate,
                                      t.notional, t.fixed_convention, t.currency),
      cashflows::build_zero_float_leg(t.effective, t.termination, t.termination, -t.notional,
                                      t.spread, t.float_convention, t.fixing_method,
                                      cashflows::SpreadMethod::NoneSimple, t.calendar, t.currency)};
}

Number fixed_leg_npv(const ZeroCouponSwap& swap, const CurveQuery& disc) {
  return add_exchanges(cashflows::npv(swap.fixed_leg.period, disc), swap.fixed_leg.cashflow_periods,
                       disc, curves::valuation_date(disc));
}

Number float_leg_npv(const ZeroCouponSwap& swap, const CurveQuery& disc,
                     const CurveQuery& forecast) {
  return float_side(swap, disc, forecast, curves::valuation_date(disc));
}

Number npv(const ZeroCouponSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  Number fixed = fixed_leg_npv(swap, disc);
  return std::move(fixed) + float_leg_npv(swap, disc, forecast);
}

namespace {

// What the par fixed rate solves for: npv = -N x (g - 1) x D + V, with g = (1 + k / 100)^dcf the
// fixed growth, D the discount factor of the fixed payment and V the rest of the value; npv = 0
// gives g = 1 + V / (N x D).
struct ParGrowth {
  Number growth;
  double dcf;
  double rest;  // V, the real part
};

ParGrowth par_growth(const ZeroCouponSwap& swap, const CurveQuery& disc,
                     const CurveQuery& forecast) {
  // A fixed amount paid before today counts nothing (D is 0): nothing is left to price, and the
  // quotient is 0/0.
  const Date today = curves::valuation_date(disc);
  const cashflows::ZeroFixedPeriod& p = swap.fixed_leg.period;
  const double dcf = cashflows::year_fraction(p.convention, p.start, p.end);
  Number v = value_beside_fixed_amount(swap, disc, forecast, today);
  const double rest = real(v);
  Number nd = p.payment < today ? Number(0.0) : disc.discount_factor(p.payment) * p.notional;
  return {std::move(v) / std::move(nd) + 1.0, dcf, rest};
}

Number rate_of_growth(Number growth, double dcf) {
  return (exp(log(std::move(growth)) / dcf) - 1.0) * 100.0;
}

}  // namespace

Number rate(const ZeroCouponSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  ParGrowth p = par_growth(swap, disc, forecast);
  return rate_of_growth(std::move(p.growth), p.dcf);
}

Result<Number> checked_rate(const ZeroCouponSwap& swap, const CurveQuery& disc,
                            const CurveQuery& forecast) {
  ParGrowth p = par_growth(swap, disc, forecast);
  const double g = real(p.growth);
  const auto refusal = [&](std::string_view why) {
    return unexpected("no fixed rate gives the swap a value of 0: the rest of it is worth " +
                      format_plain(p.rest) + ", which the fixed amount offsets at a growth (1 + " +
                      "rate / 100)^" + format_plain(p.dcf) + " of " + format_plain(g) + ", and " +
                      std::string(why));
  };
  // (1 + k / 100)^dcf is above 0 for every rate above -100 percent, and 0 nowhere but at -100,
  // where its logarithm has no derivative. A NaN growth comes of curves that give NaN, not of
  // the swap.
  if (g <= 0.0) return refusal("a growth must be above 0");
  Number k = rate_of_growth(std::move(p.growth), p.dcf);
  if (std::isinf(real(k))) return refusal("no finite rate gives it");
  return k;
}

std::vector<cashflows::CashflowRow> cashflows(const ZeroCouponSwap& swap, const CurveQuery* disc,
                                              const CurveQuery* forecast) {
  // Without `forecast` the float rows take no curve; without `disc` they are discounted on it.
  const CurveQuery* float_disc = forecast != nullptr ? disc : nullptr;
  return cashflows::merged_by_payment(
      cashflows::cashflows(swap.fixed_leg, disc),
      cashflows::cashflows_dual_curve(swap.float_leg, forecast, float_disc, nullptr));
}

Number spread(const ZeroCouponSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return rate(swap, disc, forecast);
}

}  // namespace korb::instruments::rates
