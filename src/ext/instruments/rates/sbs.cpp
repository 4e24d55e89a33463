// SPDX-License-Identifier: MIT
#include "instruments/rates/sbs.hpp"

#include <algorithm>
#include <string>

#include "cashflows/amortization.hpp"
#include "core/internal_error.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "instruments/stored_rules.hpp"

namespace korb::instruments::rates {

namespace {

// Builds one leg's schedule from the shared dates, calendar, modifier and stub, at the frequency
// given. The three optional arguments are left empty. A failure gets a "Schedule error: " prefix,
// so both legs report the same way.
Result<calendar::Schedule> schedule_of(const BasisSwapTerms& t, calendar::Frequency frequency) {
  Result<calendar::Schedule> s =
      calendar::Schedule::try_new(t.effective, t.termination, frequency, t.calendar, t.modifier,
                                  std::nullopt, std::nullopt, std::nullopt, t.stub);
  if (!s) return unexpected("Schedule error: " + s.error());
  return s;
}

}  // namespace

// The emptiness check runs first, so the `front()` and `back()` calls below never touch an empty
// leg. The remaining checks stop at the first failure.
Result<void> check(const SingleBasisSwap& swap) {
  const auto& p1 = swap.leg1.periods;
  const auto& p2 = swap.leg2.periods;
  if (auto r = check_leg_periods("a SingleBasisSwap", "leg1", p1.empty(), "leg2", p2.empty()); !r)
    return r;
  if (auto r = cashflows::check_uniform_periods(swap.leg1, "leg1"); !r) return r;
  if (auto r = cashflows::check_uniform_periods(swap.leg2, "leg2"); !r) return r;
  // Both schedules run from the swap's effective date to its termination.
  if (auto r = check_same_date(p2.front().start, "leg2.periods[0]", p1.front().start,
                               "leg1.periods[0]", "start");
      !r)
    return r;
  // Together with the start check, this makes both legs span the same dates, although their
  // frequencies may differ.
  if (auto r = check_same_date(p2.back().end, "leg2.periods[-1]", p1.back().end, "leg1.periods[-1]",
                               "end");
      !r)
    return r;
  // Leg 1's first notional fixes the whole swap. With 1e6, every `leg1` period must hold 1e6 and
  // every `leg2` period -1e6, so no amortization passes. The first mismatch names its index in the
  // message.
  const double notional = p1.front().notional;
  for (std::size_t i = 0; i < p1.size(); ++i) {
    if (auto r =
            check_same_number(p1[i].notional, "leg1.periods[" + std::to_string(i) + "].notional",
                              notional, "leg1.periods[0].notional");
        !r)
      return r;
  }
  for (std::size_t i = 0; i < p2.size(); ++i) {
    if (auto r =
            check_same_number(p2[i].notional, "leg2.periods[" + std::to_string(i) + "].notional",
                              -notional, "-leg1.periods[0].notional");
        !r)
      return r;
  }
  if (auto r = check_same_currency(swap.leg2.currency, "leg2.currency", swap.leg1.currency,
                                   "leg1.currency");
      !r)
    return r;
  // Year fractions are checked last, on each leg's periods, under the Python class name.
  if (auto r = check_year_fractions(p1, "PySingleBasisSwap"); !r) return r;
  return check_year_fractions(p2, "PySingleBasisSwap");
}

// The first schedule is built before the second, so a failure of the first is the one reported.
// Payment lag is checked on both schedules; observation lag on each schedule with its own leg's
// fixing method.
Result<SingleBasisSwap> build_single_basis_swap(const BasisSwapTerms& t) {
  Result<calendar::Schedule> first = schedule_of(t, t.frequency);
  if (!first) return unexpected(first.error());
  Result<calendar::Schedule> second = schedule_of(t, t.leg2_frequency);
  if (!second) return unexpected(second.error());
  for (const calendar::Schedule* schedule : {&*first, &*second})
    if (auto fits = cashflows::check_payment_lag(*schedule, t.payment_lag); !fits)
      return unexpected(fits.error());
  for (const auto& [schedule, method] :
       {std::pair{&*first, &t.fixing_method}, std::pair{&*second, &t.leg2_fixing_method}})
    if (auto fits = cashflows::check_observation_lag(cashflows::view_of(*schedule), *method); !fits)
      return unexpected(fits.error());
  // Only `leg2` carries the spread and the negated notional. Both legs use `NoneSimple` and no
  // amortization, which matches the rules in `check`.
  return SingleBasisSwap{
      cashflows::build_float_leg(*first, 0.0, t.notional, t.convention, t.fixing_method,
                                 cashflows::SpreadMethod::NoneSimple, t.currency, t.payment_lag,
                                 cashflows::amortization::None{}),
      cashflows::build_float_leg(*second, t.spread, -t.notional, t.leg2_convention,
                                 t.leg2_fixing_method, cashflows::SpreadMethod::NoneSimple,
                                 t.currency, t.payment_lag, cashflows::amortization::None{})};
}

// `npv_dual_curve` takes the forecast curve before the discount curve.
Number leg1_npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return cashflows::npv_dual_curve(swap.leg1, forecast, disc, nullptr);
}

Number leg2_npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return cashflows::npv_dual_curve(swap.leg2, forecast, disc, nullptr);
}

// The sum of both legs' values, each computed separately on the same curves.
Number npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  Number first = leg1_npv(swap, disc, forecast);
  return std::move(first) + leg2_npv(swap, disc, forecast);
}

// The par spread from the whole swap's value, measured on `leg2` against `disc`. `spread` returns
// the same figure.
Number rate(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return par_spread(npv(swap, disc, forecast), swap.leg2, disc);
}

std::vector<cashflows::CashflowRow> cashflows(const SingleBasisSwap& swap, const CurveQuery* disc,
                                              const CurveQuery* forecast) {
  // A missing curve is served by the other, as one curve serves both roles in the value.
  const CurveQuery* rates = forecast != nullptr ? forecast : disc;
  // The rows of both legs, merged into one list by payment date.
  return cashflows::merged_by_payment(
      cashflows::cashflows_dual_curve(swap.leg1, rates, disc, nullptr),
      cashflows::cashflows_dual_curve(swap.leg2, rates, disc, nullptr));
}

// For a swap that passed `check`, both ends are equal. The later end is taken so that a swap with
// one empty leg still has a date.
Date pillar_date(const SingleBasisSwap& swap) {
  const bool has1 = !swap.leg1.periods.empty();
  const bool has2 = !swap.leg2.periods.empty();
  if (has1 && has2) return std::max(swap.leg1.periods.back().end, swap.leg2.periods.back().end);
  if (has1) return swap.leg1.periods.back().end;
  if (has2) return swap.leg2.periods.back().end;
  internal_error("SBS has no periods");
}

Number spread(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return rate(swap, disc, forecast);
}

}  // namespace korb::instruments::rates
