// SPDX-License-Identifier: MIT
// The figures of a prepared swap: on float log-linear curves the sums run over the protection
// steps, year fractions and survival dates taken once, with the operations and in the order of
// the swap's own sums, so that the figures are the swap's; on any other curve they are the
// swap's own sums.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "calendar/day_count.hpp"
#include "cashflows/year_fraction.hpp"
#include "instruments/credit/cds.hpp"
#include "instruments/credit/cds_sums.hpp"

namespace korb::instruments::credit {

using namespace cds_sums;

namespace {

// A source of discount factors that remembers the last date asked: a premium period paid at
// its end asks for that date twice in a row.
template <class V, class Df>
class LastDiscount {
 public:
  explicit LastDiscount(const Df& df) : df_(df) {}
  V operator()(Date d) {
    if (d.ordinal() != day_) {
      day_ = d.ordinal();
      value_ = df_(d);
    }
    return value_;
  }

 private:
  const Df& df_;
  int32_t day_ = std::numeric_limits<int32_t>::min();
  V value_ = 0.0;
};

// The most survival dates that the float sums read into a table on the stack; a longer swap is
// valued as the swap itself.
constexpr std::size_t kSurvivalTable = 256;

// Writes to `out` the factors of a log-linear view of float nodes at ascending `dates`: the
// view's formula in the interval of each date, found by walking forward, and the view's own
// reading on and after the last node and on and before the first (the bits are the curve's).
void read_ascending(curves::LogLinearView view, std::span<const Date> dates, double* out) {
  const std::span<const double> x = view.day_numbers();
  const std::span<const double> ln = view.nodes().log_values();
  const std::size_t n = x.size();
  curves::LogLinearCursor cursor(view);
  std::size_t lo = 0;  // x[lo] < d for every date past the first node
  for (std::size_t j = 0; j < dates.size(); ++j) {
    const auto d = static_cast<double>(dates[j].ordinal());
    if (!(x[0] < d && d < x[n - 1])) {
      out[j] = cursor.value_at(d);
      continue;
    }
    while (!(d <= x[lo + 1])) ++lo;
    out[j] = curves::log_linear_from_logs(ln[lo], ln[lo + 1], (d - x[lo]) / (x[lo + 1] - x[lo]));
  }
}

// The sums of a prepared swap on float views, with the figures of `sums` on FloatFactors:
// every survival factor is read once, in ascending order, into a table, so that the sums only
// look them up.
Sums<double> float_sums(const PreparedCds& prepared, curves::LogLinearView disc,
                        curves::LogLinearView credit, unsigned want) {
  const CreditDefaultSwap& cds = prepared.swap();
  const std::span<const Date> dates = prepared.survival_dates();
  std::array<double, kSurvivalTable> q;
  read_ascending(credit, dates, q.data());
  PowerWalk discount(disc);
  const auto df = [&](Date d) { return discount(d); };
  Sums<double> out;
  const auto& premium = cds.premium_leg.periods;
  const auto& protection = cds.protection_leg.periods;
  const std::size_t n = std::max(premium.size(), protection.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < protection.size() && (want & kProtection)) {
      double s = 0.0;
      for (const PreparedCds::Step& step : prepared.steps(i))
        s = formulas::add_protection_step<double>(s, q[step.a_index], q[step.b_index],
                                                  df(step.mid));
      out.protection = out.protection + formulas::protection_of_steps<double>(
                                            s, protection[i], cds.protection_leg.recovery_rate);
    }
    if (i < premium.size() && (want & (kPremium | kAnnuity))) {
      const auto& p = premium[i];
      const double dcf = prepared.dcf(i);
      const PreparedCds::PremiumDates at = prepared.premium_dates(i);
      // The formulas ask for the survival at the period's end and at its start only.
      const auto q_at = [&](Date d) { return d == p.end ? q[at.end_index] : q[at.start_index]; };
      LastDiscount<double, decltype(df)> last(df);
      if (want & kPremium)
        out.premium =
            out.premium + formulas::premium<double>(p, last, q_at, cds.premium_leg.fixed_rate, dcf);
      if (want & kAnnuity)
        out.annuity = out.annuity + formulas::annuity<double>(p, last, q_at, dcf);
    }
  }
  return out;
}

// Returns f(sums) as a Number: from the prepared tables on float views of both curves when the
// swap has them, else as the swap itself makes them.
template <class F>
Number with_prepared_sums(const PreparedCds& cds, const CurveQuery& disc, const CurveQuery& credit,
                          unsigned want, F&& f) {
  if (cds.prepared() && cds.survival_dates().size() <= kSurvivalTable) {
    if (auto d = float_view(disc)) {
      if (auto c = float_view(credit)) return f(float_sums(cds, *d, *c, want));
    }
  }
  return with_sums(cds.swap(), disc, credit, want, f);
}

}  // namespace

PreparedCds::PreparedCds(CreditDefaultSwap cds) : cds_(std::move(cds)) {
  // Only dates whose steps stay in the calendar and actual-day year fractions are prepared;
  // any other swap is walked as it is valued, with its own errors then.
  const auto& protection = cds_.protection_leg.periods;
  const auto& premium = cds_.premium_leg.periods;
  for (const auto& p : protection) {
    const int64_t last = std::max(p.start.ordinal(), p.end.ordinal());
    if (!Date::is_valid_ordinal(last + 90)) return;
  }
  for (const auto& p : premium)
    if (calendar::actual_days_basis(p.convention) == 0.0) return;
  first_step_.reserve(protection.size() + 1);
  for (const auto& p : protection) {
    first_step_.push_back(steps_.size());
    formulas::protection_steps(p, [&](Date a, Date b, Date mid) { steps_.push_back({a, b, mid}); });
  }
  first_step_.push_back(steps_.size());
  dcf_.reserve(premium.size());
  for (const auto& p : premium)
    dcf_.push_back(cashflows::year_fraction(p.convention, p.start, p.end));

  for (const Step& s : steps_) {
    survival_dates_.push_back(s.a);
    survival_dates_.push_back(s.b);
  }
  for (const auto& p : premium) {
    survival_dates_.push_back(p.start);
    survival_dates_.push_back(p.end);
  }
  std::sort(survival_dates_.begin(), survival_dates_.end());
  survival_dates_.erase(std::unique(survival_dates_.begin(), survival_dates_.end()),
                        survival_dates_.end());
  const auto index = [&](Date d) {
    return static_cast<uint32_t>(
        std::lower_bound(survival_dates_.begin(), survival_dates_.end(), d) -
        survival_dates_.begin());
  };
  for (Step& s : steps_) {
    s.a_index = index(s.a);
    s.b_index = index(s.b);
  }
  premium_dates_.reserve(premium.size());
  for (const auto& p : premium) premium_dates_.push_back({index(p.start), index(p.end)});
}

Number PreparedCds::npv(const CurveQuery& disc, const CurveQuery& credit) const {
  return with_prepared_sums(*this, disc, credit, kPremium | kProtection, [](auto&& s) -> Number {
    return std::move(s.premium) + (-s.protection);
  });
}

Number PreparedCds::rate(const CurveQuery& disc, const CurveQuery& credit) const {
  return with_prepared_sums(*this, disc, credit, kAnnuity | kProtection, [&](auto&& s) -> Number {
    return par_spread(cds_, s.protection, std::move(s.annuity));
  });
}

Number PreparedCds::spread(const CurveQuery& disc, const CurveQuery& credit) const {
  return rate(disc, credit) - cds_.fixed_rate;
}

Number PreparedCds::upfront(const CurveQuery& disc, const CurveQuery& credit) const {
  return (npv(disc, credit) / cds_.notional) * 100.0;
}

Number PreparedCds::to_upfront_spread(const CurveQuery& disc, const CurveQuery& credit) const {
  return with_prepared_sums(*this, disc, credit, kAnnuity | kProtection, [&](auto&& s) -> Number {
    auto r = par_spread(cds_, s.protection, s.annuity) - cds_.fixed_rate;
    return std::move(r) * (std::move(s.annuity) * cds_.notional);
  });
}

Number PreparedCds::analytic_rec_risk(const CurveQuery& disc, const CurveQuery& credit) const {
  return with_prepared_sums(*this, disc, credit, kProtection, [&](auto&& s) -> Number {
    return std::move(s.protection) / (cds_.recovery_rate - 1.0);
  });
}

}  // namespace korb::instruments::credit
