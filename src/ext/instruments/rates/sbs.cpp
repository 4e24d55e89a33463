// SPDX-License-Identifier: MIT
#include "instruments/rates/sbs.hpp"

#include <algorithm>

#include "cashflows/amortization.hpp"
#include "core/internal_error.hpp"
#include "instruments/rates/swap_legs.hpp"

namespace korb::instruments::rates {

namespace {

Result<calendar::Schedule> schedule_of(const BasisSwapTerms& t, calendar::Frequency frequency) {
  Result<calendar::Schedule> s =
      calendar::Schedule::try_new(t.effective, t.termination, frequency, t.calendar, t.modifier,
                                  std::nullopt, std::nullopt, std::nullopt, t.stub);
  if (!s) return unexpected("Schedule error: " + s.error());
  return s;
}

}  // namespace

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
  return SingleBasisSwap{
      cashflows::build_float_leg(*first, 0.0, t.notional, t.convention, t.fixing_method,
                                 cashflows::SpreadMethod::NoneSimple, t.currency, t.payment_lag,
                                 cashflows::amortization::None{}),
      cashflows::build_float_leg(*second, t.spread, -t.notional, t.leg2_convention,
                                 t.leg2_fixing_method, cashflows::SpreadMethod::NoneSimple,
                                 t.currency, t.payment_lag, cashflows::amortization::None{})};
}

Number leg1_npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return cashflows::npv_dual_curve(swap.leg1, forecast, disc, nullptr);
}

Number leg2_npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return cashflows::npv_dual_curve(swap.leg2, forecast, disc, nullptr);
}

Number npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  Number first = leg1_npv(swap, disc, forecast);
  return std::move(first) + leg2_npv(swap, disc, forecast);
}

Number rate(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return par_spread(npv(swap, disc, forecast), swap.leg2, disc);
}

std::vector<cashflows::CashflowRow> cashflows(const SingleBasisSwap& swap, const CurveQuery* disc,
                                              const CurveQuery* forecast) {
  // A missing curve is served by the other, as one curve serves both roles in the value.
  const CurveQuery* rates = forecast != nullptr ? forecast : disc;
  return cashflows::merged_by_payment(
      cashflows::cashflows_dual_curve(swap.leg1, rates, disc, nullptr),
      cashflows::cashflows_dual_curve(swap.leg2, rates, disc, nullptr));
}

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
