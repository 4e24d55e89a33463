// SPDX-License-Identifier: MIT
#include "instruments/rates/swap_legs.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/internal_error.hpp"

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

// The sum of one figure over the periods with its derivatives collected node by node, when the
// curves offer node terms for every period; nothing otherwise, and the Number sum runs. The
// value is summed in the Number sum's order from 0.0.
template <class Periods, class Term>
std::optional<Number> sum_by_nodes(const Periods& periods, Term term) {
  if (periods.empty()) return std::nullopt;
  curves::NodeGradient gradient;
  double sum = 0.0;
  for (const auto& p : periods) {
    const std::optional<double> v = term(p, gradient);
    if (!v) return std::nullopt;
    sum = sum + *v;
  }
  return gradient.result(sum);
}

// A sum of Numbers from 0.0 in order, kept as a float while every term is one (the Number sum
// gives the same float).
class LegSum {
 public:
  void add(double x) {
    if (sum_) {
      *sum_ = std::move(*sum_) + Number(x);
    } else {
      value_ = value_ + x;
    }
  }
  void add(Number&& x) {
    if (const double* v = std::get_if<double>(&x)) return add(*v);
    if (!sum_) sum_ = Number(value_);
    *sum_ = std::move(*sum_) + std::move(x);
  }
  Number result() && { return sum_ ? std::move(*sum_) : Number(value_); }

 private:
  double value_ = 0.0;
  std::optional<Number> sum_;
};

}  // namespace

Result<SwapLegs> build_swap_legs(const SwapTerms& t) {
  Result<calendar::Schedule> schedule =
      calendar::Schedule::try_new(t.effective, t.termination, t.frequency, t.calendar, t.modifier,
                                  std::nullopt, std::nullopt, std::nullopt, t.stub);
  if (!schedule) return unexpected("Schedule error: " + schedule.error());
  SwapLegs legs{cashflows::build_fixed_leg(*schedule, t.fixed_rate, t.notional, t.fixed_convention,
                                           t.currency, t.payment_lag, t.fixed_amortization),
                cashflows::build_float_leg(*schedule, t.spread, -t.notional, t.float_convention,
                                           t.fixing_method, t.spread_method, t.currency,
                                           t.payment_lag, negated(t.float_amortization))};
  return legs;
}

namespace {

std::optional<Number> fixed_coupons_by_nodes(const cashflows::FixedLeg& leg,
                                             const CurveQuery& disc) {
  return sum_by_nodes(leg.periods,
                      [&](const auto& p, auto& gradient) { return npv_terms(p, disc, gradient); });
}

}  // namespace

Number fixed_coupons_npv(const cashflows::FixedLeg& leg, const CurveQuery& disc) {
  if (std::optional<Number> sum = fixed_coupons_by_nodes(leg, disc)) return std::move(*sum);
  Number sum = 0.0;
  for (const cashflows::FixedPeriod& p : leg.periods) sum = std::move(sum) + npv(p, disc);
  return sum;
}

Number float_coupons_npv(const cashflows::FloatLeg& leg, const CurveQuery& disc,
                         const CurveQuery& forecast) {
  cashflows::RateTerms scratch;
  cashflows::ForecastWalk walk(forecast);
  if (std::optional<Number> sum = sum_by_nodes(leg.periods, [&](const auto& p, auto& gradient) {
        return npv_dual_curve_terms(p, walk, disc, nullptr, gradient, scratch);
      }))
    return std::move(*sum);
  Number sum = 0.0;
  for (const cashflows::FloatPeriod& p : leg.periods)
    sum = std::move(sum) + cashflows::npv_at(p, walk, disc.discount_factor(p.payment), nullptr);
  return sum;
}

Number swap_coupons_npv(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating,
                        const CurveQuery& disc, const CurveQuery& forecast) {
  // A discount curve that offers node terms takes each leg's node-by-node sum; on any other,
  // neither leg's runs, and the Number sums below are the legs' own.
  if (std::optional<Number> sum = fixed_coupons_by_nodes(fixed, disc))
    return std::move(*sum) + float_coupons_npv(floating, disc, forecast);
  const std::vector<cashflows::FixedPeriod>& fp = fixed.periods;
  const std::vector<cashflows::FloatPeriod>& lp = floating.periods;
  LegSum fixed_sum;
  LegSum float_sum;
  cashflows::ForecastWalk walk(forecast);
  for (std::size_t i = 0; i < std::max(fp.size(), lp.size()); ++i) {
    std::optional<Number> df;
    if (i < fp.size()) {
      df = disc.discount_factor(fp[i].payment);
      const bool shared = i < lp.size() && lp[i].payment == fp[i].payment;
      if (const double* x = std::get_if<double>(&*df)) {
        fixed_sum.add(*x * cashflows::cashflow(fp[i]));
      } else {
        fixed_sum.add(cashflows::npv_at(fp[i], shared ? *df : std::move(*df)));
      }
      if (!shared) df.reset();
    }
    if (i < lp.size()) {
      Number d = df ? std::move(*df) : disc.discount_factor(lp[i].payment);
      float_sum.add(cashflows::npv_at(lp[i], walk, std::move(d), nullptr));
    }
  }
  return std::move(fixed_sum).result() + std::move(float_sum).result();
}

Number fixed_annuity(const cashflows::FixedLeg& leg, const CurveQuery& disc) {
  if (std::optional<Number> sum = sum_by_nodes(leg.periods, [&](const auto& p, auto& gradient) {
        return analytic_delta_terms(p, disc, gradient);
      }))
    return std::move(*sum);
  Number sum = 0.0;
  for (const cashflows::FixedPeriod& p : leg.periods)
    sum = std::move(sum) + analytic_delta(p, disc);
  return sum;
}

Number float_annuity(const cashflows::FloatLeg& leg, const CurveQuery& disc) {
  if (std::optional<Number> sum = sum_by_nodes(leg.periods, [&](const auto& p, auto& gradient) {
        return analytic_delta_terms(p, disc, gradient);
      }))
    return std::move(*sum);
  Number sum = 0.0;
  for (const cashflows::FloatPeriod& p : leg.periods)
    sum = std::move(sum) + analytic_delta(p, disc);
  return sum;
}

namespace {

// The float coupons' value and the fixed annuity of par_rate, each summed as the node-by-node
// sums do, with one discount factor query for a payment date of both legs; nothing when a curve
// offers no node terms.
std::optional<std::pair<Number, Number>> par_rate_sums_by_nodes(const cashflows::FixedLeg& fixed,
                                                                const cashflows::FloatLeg& floating,
                                                                const CurveQuery& disc,
                                                                const CurveQuery& forecast) {
  if (fixed.periods.empty() || floating.periods.empty()) return std::nullopt;
  curves::NodeGradient float_gradient, fixed_gradient;
  cashflows::RateTerms scratch;
  cashflows::ForecastWalk walk(forecast);
  std::vector<std::pair<Date, curves::TermsValue>> dfs;
  dfs.reserve(floating.periods.size());
  double f = 0.0;
  for (const cashflows::FloatPeriod& p : floating.periods) {
    if (dfs.empty() || dfs.back().first != p.payment) {
      std::optional<curves::TermsValue> df = disc.discount_factor_terms(p.payment);
      if (!df) return std::nullopt;
      dfs.emplace_back(p.payment, *df);
    }
    const std::optional<double> v =
        npv_dual_curve_terms(p, walk, dfs.back().second, nullptr, float_gradient, scratch);
    if (!v) return std::nullopt;
    f = f + *v;
  }
  // The payment dates of both legs ascend as a rule; a date not met is asked of the curve.
  std::size_t at = 0;
  double a = 0.0;
  for (const cashflows::FixedPeriod& p : fixed.periods) {
    while (at < dfs.size() && dfs[at].first < p.payment) ++at;
    std::optional<curves::TermsValue> df;
    if (at < dfs.size() && dfs[at].first == p.payment) {
      df = dfs[at].second;
    } else {
      df = disc.discount_factor_terms(p.payment);
      if (!df) return std::nullopt;
    }
    a = a + analytic_delta_terms(p, *df, fixed_gradient);
  }
  return std::pair{float_gradient.result(f), fixed_gradient.result(a)};
}

}  // namespace

Number par_rate(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating,
                const CurveQuery& disc, const CurveQuery& forecast) {
  if (auto sums = par_rate_sums_by_nodes(fixed, floating, disc, forecast))
    return std::move(sums->first) / (std::move(sums->second) * -100.0);
  Number f = float_coupons_npv(floating, disc, forecast);
  Number a = fixed_annuity(fixed, disc);
  return std::move(f) / (std::move(a) * -100.0);
}

Number par_spread(Number value, const cashflows::FloatLeg& floating, const CurveQuery& disc) {
  Number b = float_annuity(floating, disc);
  return std::move(value) / (std::move(b) * -100.0);
}

std::vector<cashflows::CashflowRow> two_leg_cashflows(const cashflows::FixedLeg& fixed,
                                                      const cashflows::FloatLeg& floating,
                                                      const CurveQuery* disc,
                                                      const CurveQuery* forecast) {
  std::vector<cashflows::CashflowRow> rows = cashflows::cashflows(fixed, disc);
  const CurveQuery* float_curve = disc != nullptr && forecast != nullptr ? forecast : nullptr;
  std::vector<cashflows::CashflowRow> float_rows =
      cashflows::cashflows(floating, float_curve, nullptr);
  rows.insert(rows.end(), std::make_move_iterator(float_rows.begin()),
              std::make_move_iterator(float_rows.end()));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const cashflows::CashflowRow& a, const cashflows::CashflowRow& b) {
                     return a.payment < b.payment;
                   });
  return rows;
}

Date swap_pillar_date(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating) {
  if (!floating.periods.empty()) return floating.periods.back().end;
  if (!fixed.periods.empty()) return fixed.periods.back().end;
  internal_error("swap has no periods");
}

}  // namespace korb::instruments::rates
