// SPDX-License-Identifier: MIT
// The figures of a credit default swap: three sums over its periods, taken in one loop over the
// swap's plan from one of two sources of discount and survival factors, and the six figures as
// functions of those sums.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "calendar/day_count.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"
#include "instruments/credit/cds.hpp"
#include "marketcurves/log_linear_view.hpp"

namespace korb::instruments::credit {

namespace formulas = cashflows::credit_formulas;

CdsPlan::CdsPlan(const CreditDefaultSwap& cds) {
  const auto& protection = cds.protection_leg.periods;
  const auto& premium = cds.premium_leg.periods;
  first_step_.reserve(protection.size() + 1);
  first_outside_ = protection.size();
  for (std::size_t i = 0; i < protection.size(); ++i) {
    first_step_.push_back(static_cast<uint32_t>(steps_.size()));
    if (!formulas::protection_steps_in_calendar(protection[i])) {
      first_outside_ = std::min(first_outside_, i);
      continue;
    }
    formulas::protection_steps(protection[i], [&](Date a, Date b, Date mid) {
      survival_dates_.push_back(a);
      survival_dates_.push_back(b);
      steps_.push_back({0, 0, mid});
    });
  }
  first_step_.push_back(static_cast<uint32_t>(steps_.size()));
  for (const auto& p : premium) {
    survival_dates_.push_back(p.start);
    survival_dates_.push_back(p.end);
  }
  // The survival dates were pushed in the order of the steps and periods; the steps' indices
  // follow once the dates are sorted.
  const std::vector<Date> in_order = survival_dates_;
  std::sort(survival_dates_.begin(), survival_dates_.end());
  survival_dates_.erase(std::unique(survival_dates_.begin(), survival_dates_.end()),
                        survival_dates_.end());
  const auto index = [&](Date d) {
    return static_cast<uint32_t>(
        std::lower_bound(survival_dates_.begin(), survival_dates_.end(), d) -
        survival_dates_.begin());
  };
  for (std::size_t s = 0; s < steps_.size(); ++s) {
    steps_[s].a = index(in_order[2 * s]);
    steps_[s].b = index(in_order[2 * s + 1]);
  }
  premium_.reserve(premium.size());
  for (std::size_t i = 0; i < premium.size(); ++i) {
    const auto& p = premium[i];
    Premium out{index(p.start), index(p.end), std::nullopt};
    if (calendar::actual_days_basis(p.convention) != 0.0) {
      out.dcf = cashflows::year_fraction(p.convention, p.start, p.end);
    } else if (const Result<double> f =
                   calendar::dcf(p.convention, p.start, p.end, calendar::DcfOptions{})) {
      out.dcf = *f;
    }
    premium_.push_back(out);
  }
}

namespace {

// The sums of the swap: premiums at the premium leg's rate, the risky annuity and the
// protection, each over its periods in order from the float 0.0.
template <class V>
struct Sums {
  V premium = 0.0;
  V annuity = 0.0;
  V protection = 0.0;
};

enum Want : unsigned { kPremium = 1, kAnnuity = 2, kProtection = 4 };

// The sums of the swap, walking its periods in order: for each, the protection, then the
// premium, with the formulas of the periods over the plan's steps, year fractions and survival
// dates. `q(i)` is the survival factor at the plan's survival date i, `df(date)` the discount
// factor, both as V.
template <class V, class Q, class Df>
Sums<V> sums(const CreditDefaultSwap& cds, const CdsPlan& plan, Q q, Df& df, unsigned want) {
  Sums<V> out;
  // Locals, which the calls of the sources leave in registers.
  const std::span<const cashflows::CreditPremiumPeriod> premium = cds.premium_leg.periods;
  const std::span<const cashflows::CreditProtectionPeriod> protection = cds.protection_leg.periods;
  const std::span<const CdsPlan::Step> steps = plan.steps();
  const std::span<const uint32_t> first_step = plan.first_steps();
  const std::span<const CdsPlan::Premium> planned = plan.premiums();
  const std::size_t outside = plan.first_outside_calendar();
  const double recovery_rate = cds.protection_leg.recovery_rate;
  const double fixed_rate = cds.premium_leg.fixed_rate;
  const std::size_t n = std::max(premium.size(), protection.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < protection.size() && (want & kProtection)) {
      // Steps past the calendar's last date fail as they are walked, as the period's own do.
      if (i == outside) formulas::protection_steps(protection[i], [](Date, Date, Date) {});
      V s = 0.0;
      for (std::size_t k = first_step[i]; k < first_step[i + 1]; ++k) {
        // The discount factor first: a call of the source leaves no factor to keep across it.
        V df_mid = df(steps[k].mid);
        s = formulas::add_protection_step<V>(std::move(s), q(steps[k].a), q(steps[k].b), df_mid);
      }
      out.protection = std::move(out.protection) +
                       formulas::protection_of_steps<V>(std::move(s), protection[i], recovery_rate);
    }
    if (i < premium.size() && (want & (kPremium | kAnnuity))) {
      const auto& p = premium[i];
      const CdsPlan::Premium& at = planned[i];
      // A year fraction the plan could not take fails here with the day count's message.
      const double dcf = at.dcf ? *at.dcf : cashflows::year_fraction(p.convention, p.start, p.end);
      // The formulas ask for the survival at the period's end and at its start only.
      const auto q_at = [&](Date d) { return q(d == p.end ? at.end : at.start); };
      if (want & kPremium)
        out.premium = std::move(out.premium) + formulas::premium<V>(p, df, q_at, fixed_rate, dcf);
      if (want & kAnnuity)
        out.annuity = std::move(out.annuity) + formulas::annuity<V>(p, df, q_at, dcf);
    }
  }
  return out;
}

// The view of a curve whose discount factors are log-linear in float nodes.
std::optional<curves::LogLinearView> float_view(const CurveQuery& curve) {
  std::optional<curves::LogLinearView> view = curve.log_linear_view();
  if (!view || !view->float_values() || view->flat_forwards()) return std::nullopt;
  return view;
}

// The survival factors that fit on the stack; a longer plan reads them into the heap.
constexpr std::size_t kSurvivalOnStack = 256;

// The sums on log-linear views of float discount factors, at double speed. The protection is a
// sum of differences of survival factors, small beside the factors themselves, which would
// magnify any change in their last bits: the survival factors are the view's own (the curve's),
// read once each, in ascending order. The discount factors only multiply, and come from the
// view's approximation by products. Kept out of line, so that its table of survival factors
// stays out of the frames of the figures.
[[gnu::noinline]] Sums<double> float_sums(const CreditDefaultSwap& cds, const CdsPlan& plan,
                                          curves::LogLinearView disc, curves::LogLinearView credit,
                                          unsigned want) {
  const std::span<const Date> dates = plan.survival_dates();
  std::array<double, kSurvivalOnStack> on_stack;
  std::vector<double> on_heap;
  if (dates.size() > on_stack.size()) on_heap.resize(dates.size());
  const std::span<double> survival(on_heap.empty() ? on_stack.data() : on_heap.data(),
                                   dates.size());
  curves::LogLinearCursor(credit).values(dates, survival);
  const auto q = [survival](uint32_t i) { return survival[i]; };
  curves::ApproxLogLinearWalk df(disc);
  return sums<double>(cds, plan, q, df, want);
}

// Returns figure(sums) as a Number: from the float views of both curves when they have them
// (see float_sums), else with every factor the curve's own, as a Number.
template <class F>
Number with_sums(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
                 const CurveQuery& credit, unsigned want, F&& figure) {
  if (!plan.fits(cds)) internal_error("the plan is not that of the swap");
  if (std::optional<curves::LogLinearView> d = float_view(disc)) {
    if (std::optional<curves::LogLinearView> c = float_view(credit))
      return figure(float_sums(cds, plan, *d, *c, want));
  }
  const std::span<const Date> dates = plan.survival_dates();
  const auto q = [&credit, dates](uint32_t i) { return credit.discount_factor(dates[i]); };
  const auto df = [&disc](Date date) { return disc.discount_factor(date); };
  return figure(sums<Number>(cds, plan, q, df, want));
}

template <class V>
V par_spread(const CreditDefaultSwap& cds, const V& protection, V annuity) {
  return (-protection / (std::move(annuity) * cds.notional)) * 10000.0;
}

}  // namespace

Number npv(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
           const CurveQuery& credit) {
  return with_sums(cds, plan, disc, credit, kPremium | kProtection,
                   [](auto&& s) -> Number { return std::move(s.premium) + (-s.protection); });
}

Number rate(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
            const CurveQuery& credit) {
  return with_sums(cds, plan, disc, credit, kAnnuity | kProtection, [&](auto&& s) -> Number {
    return par_spread(cds, s.protection, std::move(s.annuity));
  });
}

Number spread(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
              const CurveQuery& credit) {
  return rate(cds, plan, disc, credit) - cds.fixed_rate;
}

Number upfront(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
               const CurveQuery& credit) {
  return (npv(cds, plan, disc, credit) / cds.notional) * 100.0;
}

Number to_upfront_spread(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
                         const CurveQuery& credit) {
  return with_sums(cds, plan, disc, credit, kAnnuity | kProtection, [&](auto&& s) -> Number {
    auto r = par_spread(cds, s.protection, s.annuity) - cds.fixed_rate;
    return std::move(r) * (std::move(s.annuity) * cds.notional);
  });
}

Number analytic_rec_risk(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
                         const CurveQuery& credit) {
  return with_sums(cds, plan, disc, credit, kProtection, [&](auto&& s) -> Number {
    return std::move(s.protection) / (cds.recovery_rate - 1.0);
  });
}

}  // namespace korb::instruments::credit
