// SPDX-License-Identifier: MIT
#include "instruments/rates/swap_legs.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "instruments/rates/irs.hpp"
#include "instruments/rates/ois.hpp"
#include "instruments/stored_rules.hpp"

namespace korb::instruments::rates {

namespace {

// The float leg carries -N, so its amortization amounts change sign with it: an amortization
// then steps both legs' notionals down alike.
cashflows::Amortization negated(cashflows::Amortization a) {
  if (auto* c = std::get_if<cashflows::amortization::Constant>(&a)) c->amount = -c->amount;
  if (auto* c = std::get_if<cashflows::amortization::Custom>(&a))
    for (double& n : c->notionals) n = -n;
  return a;
}

// The discount curve of a leg read through its log-linear view, when the view offers node
// terms: each figure of the leg is then summed as a float with its derivatives collected node by
// node; on any other curve, as Numbers. The choice is made once per leg.
std::optional<curves::LogLinearCursor> terms_cursor(const CurveQuery& curve) {
  const std::optional<curves::LogLinearView> view = curve.log_linear_view();
  if (!view || !view->has_terms()) return std::nullopt;
  return curves::LogLinearCursor(*view);
}

// The sums below run over the periods paid on or after `today` (the discount curve's first
// date): a coupon paid before it is gone and counts nothing.

// The sum of one figure over the periods from 0.0 in period order, as a float with its
// derivatives collected node by node: term(p, df, gradient) gives the period's value from the
// discount factor at its payment date, or nothing when the figure has no node terms there (the
// sum then gives nothing).
template <class Periods, class Term>
std::optional<Number> sum_by_nodes(const Periods& periods, curves::LogLinearCursor& disc,
                                   Date today, Term term) {
  curves::NodeGradient gradient;
  double sum = 0.0;
  for (const auto& p : periods) {
    if (p.payment < today) continue;
    const std::optional<double> v = term(p, disc.value_terms(p.payment), gradient);
    if (!v) return std::nullopt;
    sum = sum + *v;
  }
  return gradient.result(sum);
}

// The sum of one figure over the periods from 0.0 in period order, in Number arithmetic:
// figure(p, df) gives the period's value from the discount factor at its payment date.
template <class Periods, class Figure>
Number sum_of_numbers(const Periods& periods, const CurveQuery& disc, Date today, Figure figure) {
  Number sum = 0.0;
  for (const auto& p : periods) {
    if (p.payment < today) continue;
    sum = std::move(sum) + figure(p, disc.discount_factor(p.payment));
  }
  return sum;
}

// A fixed-leg figure: `term` with node terms from the discount curve's view, else `figure`.
template <class Periods, class Term, class Figure>
Number discounted_sum(const Periods& periods, const CurveQuery& disc, Date today, Term term,
                      Figure figure) {
  if (std::optional<curves::LogLinearCursor> cursor = terms_cursor(disc)) {
    return *sum_by_nodes(periods, *cursor, today,
                         [&](const auto& p, const auto& df, auto& gradient) {
                           return std::optional<double>(term(p, df, gradient));
                         });
  }
  return sum_of_numbers(periods, disc, today, figure);
}

// The fixed coupons' value.
Number fixed_npv(const cashflows::FixedLeg& leg, const CurveQuery& disc, Date today) {
  return discounted_sum(
      leg.periods, disc, today,
      [](const auto& p, const auto& df, auto& gradient) { return npv_terms(p, df, gradient); },
      [](const auto& p, Number df) { return npv_at(p, std::move(df)); });
}

// True when the overnight coupons take the node-by-node sum: the discount curve offers node
// terms, the forecast curve stretches with node terms, both of float nodes (the sums are plain
// floats) or both of duals (a float curve beside a dual one is summed as Numbers), and every
// period's rate has its closed form.
bool float_leg_by_nodes(const cashflows::FloatLeg& leg, const curves::LogLinearCursor& disc,
                        const cashflows::ForecastWalk& walk) {
  const curves::LogLinearView* rates = walk.view();
  if (rates == nullptr || !rates->has_terms() || rates->basis() == 0.0 ||
      rates->float_values() != disc.view().float_values())
    return false;
  return std::all_of(leg.periods.begin(), leg.periods.end(), [](const cashflows::FloatPeriod& p) {
    return cashflows::has_closed_form(p.fixing_method, p.convention);
  });
}

// The overnight coupons' value.
Number float_npv(const cashflows::FloatLeg& leg, const CurveQuery& disc, const CurveQuery& forecast,
                 Date today) {
  cashflows::ForecastWalk walk(forecast);
  std::optional<curves::LogLinearCursor> cursor = terms_cursor(disc);
  if (cursor && float_leg_by_nodes(leg, *cursor, walk)) {
    // Nothing only where a daily factor is not positive: the Number sum, which walks such a
    // period day by day, then runs.
    cashflows::RateTerms scratch;
    if (std::optional<Number> sum = sum_by_nodes(
            leg.periods, *cursor, today, [&](const auto& p, const auto& df, auto& gradient) {
              return npv_terms(p, walk, df, nullptr, gradient, scratch);
            }))
      return std::move(*sum);
  }
  return sum_of_numbers(leg.periods, disc, today, [&](const cashflows::FloatPeriod& p, Number df) {
    return cashflows::npv_at(p, walk, std::move(df), nullptr);
  });
}

// Both legs' coupons in Number arithmetic, on a discount curve without node terms: the legs are
// walked together, period by period, so that a payment date both legs have at one index is
// asked of the curve once (a factor of dual numbers is costly); each leg is summed in its own
// order from 0.0, as the legs' own figures sum it.
Number coupons_as_numbers(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating,
                          const CurveQuery& disc, const CurveQuery& forecast, Date today) {
  const std::vector<cashflows::FixedPeriod>& fp = fixed.periods;
  const std::vector<cashflows::FloatPeriod>& lp = floating.periods;
  cashflows::ForecastWalk walk(forecast);
  Number fixed_sum = 0.0, float_sum = 0.0;
  for (std::size_t i = 0; i < std::max(fp.size(), lp.size()); ++i) {
    const bool fixed_counts = i < fp.size() && !(fp[i].payment < today);
    const bool float_counts = i < lp.size() && !(lp[i].payment < today);
    std::optional<Number> df;
    if (fixed_counts) {
      df = disc.discount_factor(fp[i].payment);
      const bool shared = float_counts && lp[i].payment == fp[i].payment;
      fixed_sum = std::move(fixed_sum) + npv_at(fp[i], shared ? *df : std::move(*df));
      if (!shared) df.reset();
    }
    if (float_counts) {
      Number d = df ? std::move(*df) : disc.discount_factor(lp[i].payment);
      float_sum = std::move(float_sum) + cashflows::npv_at(lp[i], walk, std::move(d), nullptr);
    }
  }
  return std::move(fixed_sum) + std::move(float_sum);
}

// The sum of the coupons' analytic deltas (per basis point) on `disc`.
template <class Leg>
Number annuity(const Leg& leg, const CurveQuery& disc, Date today) {
  return discounted_sum(
      leg.periods, disc, today,
      [](const auto& p, const auto& df, auto& gradient) {
        return analytic_delta_terms(p, df, gradient);
      },
      [](const auto& p, Number df) { return analytic_delta_at(p, std::move(df)); });
}

}  // namespace

Result<SwapLegs> build_swap_legs(const SwapTerms& t) {
  Result<calendar::Schedule> schedule =
      calendar::Schedule::try_new(t.effective, t.termination, t.frequency, t.calendar, t.modifier,
                                  std::nullopt, std::nullopt, std::nullopt, t.stub);
  if (!schedule) return unexpected("Schedule error: " + schedule.error());
  const std::size_t n = schedule->n_periods();
  if (auto fits = cashflows::check_amortization_length(
          t.fixed_amortization, n, t.per_leg_amortization ? "fixed_amortization" : "amortization");
      !fits)
    return unexpected(fits.error());
  if (auto fits = cashflows::check_amortization_length(
          t.float_amortization, n, t.per_leg_amortization ? "float_amortization" : "amortization");
      !fits)
    return unexpected(fits.error());
  // The float leg's amortization is the mirror of its own on the negated notional: the same
  // check on the swap's notional.
  if (auto fits = cashflows::check_amortization_reach(
          t.fixed_amortization, n, t.notional,
          t.per_leg_amortization ? "fixed_amortization" : "amortization");
      !fits)
    return unexpected(fits.error());
  if (auto fits = cashflows::check_amortization_reach(
          t.float_amortization, n, t.notional,
          t.per_leg_amortization ? "float_amortization" : "amortization");
      !fits)
    return unexpected(fits.error());
  if (auto fits = cashflows::check_payment_lag(*schedule, t.payment_lag); !fits)
    return unexpected(fits.error());
  if (auto fits = cashflows::check_observation_lag(cashflows::view_of(*schedule), t.fixing_method);
      !fits)
    return unexpected(fits.error());
  SwapLegs legs{cashflows::build_fixed_leg(*schedule, t.fixed_rate, t.notional, t.fixed_convention,
                                           t.currency, t.payment_lag, t.fixed_amortization),
                cashflows::build_float_leg(*schedule, t.spread, -t.notional, t.float_convention,
                                           t.fixing_method, t.spread_method, t.currency,
                                           t.payment_lag, negated(t.float_amortization))};
  return legs;
}

Result<void> check_fixed_float_legs(const cashflows::FixedLeg& fixed,
                                    const cashflows::FloatLeg& floating, std::string_view kind,
                                    std::string_view who) {
  if (auto r = check_leg_periods(kind, "fixed_leg", fixed.periods.empty(), "float_leg",
                                 floating.periods.empty());
      !r)
    return r;
  if (auto r = cashflows::check_uniform_periods(fixed, "fixed_leg"); !r) return r;
  if (auto r = cashflows::check_uniform_periods(floating, "float_leg"); !r) return r;
  if (auto r = check_one_schedule(fixed.periods, "fixed_leg.periods", floating.periods,
                                  "float_leg.periods");
      !r)
    return r;
  if (auto r = check_same_currency(floating.currency, "float_leg.currency", fixed.currency,
                                   "fixed_leg.currency");
      !r)
    return r;
  if (auto r = check_year_fractions(fixed.periods, who); !r) return r;
  return check_year_fractions(floating.periods, who);
}

Result<void> check(const InterestRateSwap& swap) {
  // The non-deliverable swap stores its record with a settlement currency.
  if (auto r = check_fixed_float_legs(swap.fixed_leg, swap.float_leg, "an InterestRateSwap",
                                      swap.settlement_currency ? "NDIRS" : "PyInterestRateSwap");
      !r)
    return r;
  if (!swap.fx_fixings) return {};
  for (const auto& [date, rate] : *swap.fx_fixings) {
    if (auto r = check_number_item(rate, NumberRule::Invertible, "fx_fixings", date.to_string());
        !r)
      return r;
  }
  return {};
}

Result<void> check(const OvernightIndexedSwap& swap) {
  return check_fixed_float_legs(swap.fixed_leg, swap.float_leg, "an OvernightIndexedSwap",
                                "PyOvernightIndexedSwap");
}

Number fixed_coupons_npv(const cashflows::FixedLeg& leg, const CurveQuery& disc) {
  return fixed_npv(leg, disc, curves::valuation_date(disc));
}

Number float_coupons_npv(const cashflows::FloatLeg& leg, const CurveQuery& disc,
                         const CurveQuery& forecast) {
  return float_npv(leg, disc, forecast, curves::valuation_date(disc));
}

Number swap_coupons_npv(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating,
                        const CurveQuery& disc, const CurveQuery& forecast) {
  const Date today = curves::valuation_date(disc);
  // Without node terms from the discount curve neither leg takes the node-by-node sum.
  if (!terms_cursor(disc)) return coupons_as_numbers(fixed, floating, disc, forecast, today);
  Number f = fixed_npv(fixed, disc, today);
  return std::move(f) + float_npv(floating, disc, forecast, today);
}

Number fixed_annuity(const cashflows::FixedLeg& leg, const CurveQuery& disc) {
  return annuity(leg, disc, curves::valuation_date(disc));
}

Number float_annuity(const cashflows::FloatLeg& leg, const CurveQuery& disc) {
  return annuity(leg, disc, curves::valuation_date(disc));
}

Number par_rate(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating,
                const CurveQuery& disc, const CurveQuery& forecast) {
  const Date today = curves::valuation_date(disc);
  Number f = float_npv(floating, disc, forecast, today);
  Number a = annuity(fixed, disc, today);
  return std::move(f) / (std::move(a) * -100.0);
}

Number par_spread(Number value, const cashflows::FloatLeg& floating, const CurveQuery& disc) {
  Number b = float_annuity(floating, disc);
  return std::move(value) / (std::move(b) * -100.0);
}

Result<void> check_left_to_price(std::optional<Date> last_payment, bool notional_left, Date today,
                                 std::string_view what, std::string_view figure) {
  if (!last_payment) return {};
  if (*last_payment < today) {
    return unexpected("the last " + std::string(what) + " is paid on " + last_payment->to_string() +
                      ", before the discount curve's first date " + today.to_string() +
                      ": nothing is left to price, so the swap has no " + std::string(figure));
  }
  // A notional of 0 leaves a swap worth 0 whatever its rate: the par figure divides 0 by 0.
  if (notional_left) return {};
  return unexpected("every " + std::string(what) + " left to price has notional 0, so the swap " +
                    "has no " + std::string(figure));
}

std::vector<cashflows::CashflowRow> two_leg_cashflows(const cashflows::FixedLeg& fixed,
                                                      const cashflows::FloatLeg& floating,
                                                      const CurveQuery* disc,
                                                      const CurveQuery* forecast) {
  const bool both = disc != nullptr && forecast != nullptr;
  return cashflows::merged_by_payment(
      cashflows::cashflows(fixed, disc),
      cashflows::cashflows_dual_curve(floating, both ? forecast : nullptr, both ? disc : nullptr,
                                      nullptr));
}

Date swap_pillar_date(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating) {
  if (!floating.periods.empty()) return floating.periods.back().end;
  if (!fixed.periods.empty()) return fixed.periods.back().end;
  internal_error("swap has no periods");
}

Result<AmortizationStyle> amortization_style(bool both_legs, bool per_leg) {
  if (per_leg && both_legs) {
    return unexpected(
        "Cannot specify both 'amortization' and 'fixed_amortization'/'float_amortization'. Use "
        "one style.");
  }
  if (per_leg) return AmortizationStyle::PerLeg;
  return both_legs ? AmortizationStyle::BothLegs : AmortizationStyle::None;
}

}  // namespace korb::instruments::rates
