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
  steps_.reserve(2 * protection.size());
  premium_.reserve(premium.size());
  survival_dates_.reserve(2 * (protection.size() + premium.size()));
  // Period by period the survival dates mostly come in ascending order: each is the last date,
  // one found among the earlier ones, or a new last one. A date that would go before a later
  // one sends them all through a sort instead (see index_by_sorting).
  bool ascending = true;
  const auto index = [&](Date d) -> uint32_t {
    auto& dates = survival_dates_;
    if (dates.empty() || dates.back() < d) {
      dates.push_back(d);
    } else if (dates.back() != d) {
      const auto at = std::lower_bound(dates.begin(), dates.end(), d);
      if (*at != d) ascending = false;
      return static_cast<uint32_t>(at - dates.begin());
    }
    return static_cast<uint32_t>(dates.size() - 1);
  };
  const std::size_t n = std::max(protection.size(), premium.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < protection.size()) {
      first_step_.push_back(static_cast<uint32_t>(steps_.size()));
      formulas::protection_steps(protection[i], [&](Date a, Date b, Date mid) {
        const uint32_t ia = index(a);
        steps_.push_back({ia, index(b), mid});
      });
    }
    if (i < premium.size()) {
      const auto& p = premium[i];
      const uint32_t start = index(p.start);
      Premium out{start, index(p.end), std::nullopt};
      if (const Result<double> f =
              calendar::dcf(p.convention, p.start, p.end, calendar::DcfOptions{}))
        out.dcf = *f;
      premium_.push_back(out);
    }
  }
  first_step_.push_back(static_cast<uint32_t>(steps_.size()));
  if (!ascending) index_by_sorting(cds);
}

void CdsPlan::index_by_sorting(const CreditDefaultSwap& cds) {
  // Each survival date with the index that names it, in the order the steps and the premium
  // periods were planned; sorted, each date once, they are the survival dates.
  struct Slot {
    Date date;
    uint32_t* index;
  };
  std::vector<Slot> slots;
  slots.reserve(2 * (steps_.size() + premium_.size()));
  const auto& protection = cds.protection_leg.periods;
  std::size_t k = 0;
  for (std::size_t i = 0; i < protection.size(); ++i) {
    if (first_step_[i] == first_step_[i + 1]) continue;
    formulas::protection_steps(protection[i], [&](Date a, Date b, Date) {
      slots.push_back({a, &steps_[k].a});
      slots.push_back({b, &steps_[k].b});
      ++k;
    });
  }
  for (std::size_t i = 0; i < premium_.size(); ++i) {
    slots.push_back({cds.premium_leg.periods[i].start, &premium_[i].start});
    slots.push_back({cds.premium_leg.periods[i].end, &premium_[i].end});
  }
  std::sort(slots.begin(), slots.end(),
            [](const Slot& x, const Slot& y) { return x.date < y.date; });
  survival_dates_.clear();
  for (const Slot& s : slots) {
    if (survival_dates_.empty() || survival_dates_.back() != s.date)
      survival_dates_.push_back(s.date);
    *s.index = static_cast<uint32_t>(survival_dates_.size() - 1);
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

// The sums of the swap on `today`, walking its periods in order: for each, the protection, then
// the premium, with the formulas of the periods over the plan's steps, year fractions and
// survival dates. `q(i)` is the survival factor at the plan's survival date i, `q_at(date)` the
// one at any date, `df(date)` the discount factor, all as V. When `Seasoned`, a period that ends
// on or before `today` counts nothing, and one that runs on it (starts before it) counts its
// protection from `today` and its premium net of the rebate of the premium accrued to `today`
// (see credit_formulas::running_premium); otherwise `today` is on or before every period's
// dates, and every period counts whole.
template <class V, bool Seasoned, class Q, class QAt, class Df>
Sums<V> sums(const CreditDefaultSwap& cds, const CdsPlan& plan, Date today, Q q, QAt& q_at, Df& df,
             unsigned want) {
  Sums<V> out;
  // Locals, which the calls of the sources leave in registers.
  const std::span<const cashflows::CreditPremiumPeriod> premium = cds.premium_leg.periods;
  const std::span<const cashflows::CreditProtectionPeriod> protection = cds.protection_leg.periods;
  const std::span<const CdsPlan::Step> steps = plan.steps();
  const std::span<const uint32_t> first_step = plan.first_steps();
  const std::span<const CdsPlan::Premium> planned = plan.premiums();
  const double recovery_rate = cds.protection_leg.recovery_rate;
  const double fixed_rate = cds.premium_leg.fixed_rate;

  // Protection period i over the plan's steps.
  const auto add_protection = [&](std::size_t i) {
    V s = 0.0;
    for (std::size_t k = first_step[i]; k < first_step[i + 1]; ++k) {
      // The discount factor first: a call of the source leaves no factor to keep across it.
      V df_mid = df(steps[k].mid);
      s = formulas::add_protection_step<V>(std::move(s), q(steps[k].a), q(steps[k].b), df_mid);
    }
    out.protection = std::move(out.protection) +
                     formulas::protection_of_steps<V>(std::move(s), protection[i], recovery_rate);
  };
  // A year fraction the plan could not take fails here with the day count's message.
  const auto year_fraction = [&](std::size_t i) {
    const auto& p = premium[i];
    return planned[i].dcf ? *planned[i].dcf
                          : cashflows::year_fraction(p.convention, p.start, p.end);
  };
  // Premium period i in whole.
  const auto add_premium = [&](std::size_t i) {
    const auto& p = premium[i];
    const CdsPlan::Premium& at = planned[i];
    const double dcf = year_fraction(i);
    // The formulas ask for the survival at the period's end and at its start only.
    const auto q_end_or_start = [&](Date d) { return q(d == p.end ? at.end : at.start); };
    if (want & kPremium)
      out.premium =
          std::move(out.premium) + formulas::premium<V>(p, df, q_end_or_start, fixed_rate, dcf);
    if (want & kAnnuity)
      out.annuity = std::move(out.annuity) + formulas::annuity<V>(p, df, q_end_or_start, dcf);
  };
  // Protection period i from `today`, on steps from `today`.
  const auto add_running_protection = [&](std::size_t i) {
    V s = 0.0;
    formulas::protection_steps(today, protection[i].end, [&](Date a, Date b, Date mid) {
      V df_mid = df(mid);
      s = formulas::add_protection_step<V>(std::move(s), q_at(a), q_at(b), df_mid);
    });
    out.protection = std::move(out.protection) +
                     formulas::protection_of_steps<V>(std::move(s), protection[i], recovery_rate);
  };
  // Premium period i, running on `today`.
  const auto add_running_premium = [&](std::size_t i) {
    const auto& p = premium[i];
    const CdsPlan::Premium& at = planned[i];
    const double dcf = year_fraction(i);
    // The accrual to `today` ends before the period does (see step_year_fraction).
    const double accrued_dcf = cashflows::step_year_fraction(p.convention, p.start, today, p.end);
    const auto q_end_or_today = [&](Date d) -> V { return d == p.end ? V(q(at.end)) : V(q_at(d)); };
    if (want & kPremium)
      out.premium =
          std::move(out.premium) +
          formulas::running_premium<V>(p, df, q_end_or_today, fixed_rate, dcf, today, accrued_dcf);
    if (want & kAnnuity)
      out.annuity = std::move(out.annuity) +
                    formulas::running_annuity<V>(p, df, q_end_or_today, dcf, today, accrued_dcf);
  };

  const std::size_t n = std::max(premium.size(), protection.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < protection.size() && (want & kProtection)) {
      if constexpr (Seasoned) {
        if (today < protection[i].end) {
          if (protection[i].start < today)
            add_running_protection(i);
          else
            add_protection(i);
        }
      } else {
        add_protection(i);
      }
    }
    if (i < premium.size() && (want & (kPremium | kAnnuity))) {
      if constexpr (Seasoned) {
        if (today < premium[i].end) {
          if (premium[i].start < today)
            add_running_premium(i);
          else
            add_premium(i);
        }
      } else {
        add_premium(i);
      }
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

// The sums of a swap seasoned on `today` (see sums) from the plan's survival factors
// `survival` and the views of the two curves. Kept out of line, so that the loop
// of a swap that is not seasoned keeps its code as it is.
[[gnu::noinline]] Sums<double> seasoned_float_sums(const CreditDefaultSwap& cds,
                                                   const CdsPlan& plan, Date today,
                                                   std::span<const double> survival,
                                                   curves::LogLinearView disc,
                                                   curves::LogLinearView credit, unsigned want) {
  const auto q = [survival](uint32_t i) { return survival[i]; };
  curves::LogLinearCursor credit_cursor(credit);
  const auto q_at = [&credit_cursor](Date d) { return credit_cursor.value(d); };
  curves::ApproxLogLinearWalk df(disc);
  return sums<double, true>(cds, plan, today, q, q_at, df, want);
}

// The sums on log-linear views of float discount factors, at double speed. The protection is a
// sum of differences of survival factors, small beside the factors themselves, which would
// magnify any change in their last bits: the survival factors are the view's own (the curve's),
// those of the plan read once each, in ascending order. The discount factors only multiply, and
// come from the view's approximation by products. Kept out of line, so that its table of
// survival factors stays out of the frames of the figures.
[[gnu::noinline]] Sums<double> float_sums(const CreditDefaultSwap& cds, const CdsPlan& plan,
                                          Date today, curves::LogLinearView disc,
                                          curves::LogLinearView credit, unsigned want) {
  const std::span<const Date> dates = plan.survival_dates();
  std::array<double, kSurvivalOnStack> on_stack;
  std::vector<double> on_heap;
  if (dates.size() > on_stack.size()) on_heap.resize(dates.size());
  const std::span<double> survival(on_heap.empty() ? on_stack.data() : on_heap.data(),
                                   dates.size());
  curves::LogLinearCursor(credit).values(dates, survival);
  if (today <= plan.first_date()) {
    const auto q = [survival](uint32_t i) { return survival[i]; };
    const auto no_date = [](Date) { return 0.0; };
    curves::ApproxLogLinearWalk df(disc);
    return sums<double, false>(cds, plan, today, q, no_date, df, want);
  }
  return seasoned_float_sums(cds, plan, today, survival, disc, credit, want);
}

// Returns figure(sums) as a Number: from the float views of both curves when they have them
// (see float_sums), else with every factor the curve's own, as a Number.
template <class F>
Number with_sums(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
                 const CurveQuery& credit, unsigned want, F&& figure) {
  if (!plan.fits(cds)) internal_error("the plan is not that of the swap");
  const Date today = valuation_date(disc);
  if (std::optional<curves::LogLinearView> d = float_view(disc)) {
    if (std::optional<curves::LogLinearView> c = float_view(credit))
      return figure(float_sums(cds, plan, today, *d, *c, want));
  }
  const std::span<const Date> dates = plan.survival_dates();
  const auto q = [&credit, dates](uint32_t i) { return credit.discount_factor(dates[i]); };
  const auto q_at = [&credit](Date date) { return credit.discount_factor(date); };
  const auto df = [&disc](Date date) { return disc.discount_factor(date); };
  if (today <= plan.first_date())
    return figure(sums<Number, false>(cds, plan, today, q, q_at, df, want));
  return figure(sums<Number, true>(cds, plan, today, q, q_at, df, want));
}

template <class V>
V par_spread(const CreditDefaultSwap& cds, const V& protection, V annuity) {
  return (-protection / (std::move(annuity) * cds.notional)) * 10000.0;
}

}  // namespace

Result<void> check_par_spread(const CreditDefaultSwap& cds, Date today) {
  const auto& periods = cds.premium_leg.periods;
  if (periods.empty()) return {};
  if (!(today < periods.back().end)) {
    return unexpected("the last premium period ends on " + periods.back().end.to_string() +
                      ", on or before the discount curve's first date " + today.to_string() +
                      ": nothing is left to price, so the swap has no par spread");
  }
  return check_notional(cds, "par spread");
}

Result<void> check_notional(const CreditDefaultSwap& cds, std::string_view figure) {
  // A notional of 0 leaves premium and protection 0: a figure per unit of notional is 0 / 0.
  if (cds.notional != 0.0) return {};
  return unexpected("notional is 0, so the swap has no " + std::string(figure));
}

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
