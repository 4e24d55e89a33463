// SPDX-License-Identifier: MIT
// The sums of a credit default swap over its discount and survival factors, and the walks that
// read those factors quickly from log-linear curves; shared by the swap's figures and those of a
// prepared swap. Everything here has internal linkage: each source that includes it compiles
// the walks and the sums as if they were its own, inlined as it alone needs them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "cashflows/year_fraction.hpp"
#include "instruments/credit/cds.hpp"

namespace korb::instruments::credit::cds_sums {
namespace {

namespace formulas = cashflows::credit_formulas;

// The sums of the swap: premiums at the premium leg's rate, the risky annuity and the
// protection, each over its periods in order from the float 0.0.
template <class V>
struct Sums {
  V premium = 0.0;
  V annuity = 0.0;
  V protection = 0.0;
};

enum Want : unsigned { kPremium = 1, kAnnuity = 2, kProtection = 4 };

// Discount and survival factors read from the curves, as Numbers; every factor is the curve's
// own.
struct CurveFactors {
  using Value = Number;
  const CurveQuery& disc;
  const CurveQuery& credit;
  Number df(Date d) const { return disc.discount_factor(d); }
  Number q(Date d) const { return credit.discount_factor(d); }
  void period_start(Date) const {}
};

// The factors of a curve with a log-linear view of float nodes, as plain floats from the view's
// formula (so the bits are the curve's), in the interval of the previous date or the next one,
// else read through the view. The sums ask for most dates twice in a row, and come back to the
// start of a period after its protection: the last date and one marked date are remembered.
class FactorWalk {
 public:
  /// Takes the view of float nodes.
  explicit FactorWalk(curves::LogLinearView view)
      : cursor_(view), x_(view.day_numbers()), ln_(view.nodes().log_values()) {}

  double operator()(Date date) {
    const int32_t day = date.ordinal();
    if (day == last_day_) return last_value_;
    if (day == mark_day_) return mark_value_;
    last_day_ = day;
    last_value_ = value(static_cast<double>(day));
    return last_value_;
  }

  /// Remembers the factor at `date` beside the last one, for a caller that comes back to it.
  void mark(Date date) {
    mark_value_ = (*this)(date);
    mark_day_ = date.ordinal();
  }

 private:
  static constexpr int32_t kNoDay = std::numeric_limits<int32_t>::min();

  // The view's formula in the interval found last, or the next one; the view itself after the
  // last node, before the first and further away. Kept out of line, so that the call above
  // inlines into the sums.
  [[gnu::noinline]] double value(double d) {
    const std::size_t n = x_.size();
    if (!(d < x_[n - 1])) return read(d);
    if (!(x_[lo_] < d && d <= x_[lo_ + 1])) {
      if (!(lo_ + 2 < n && x_[lo_ + 1] < d && d <= x_[lo_ + 2])) return read(d);
      ++lo_;
    }
    return curves::log_linear_from_logs(ln_[lo_], ln_[lo_ + 1],
                                        (d - x_[lo_]) / (x_[lo_ + 1] - x_[lo_]));
  }

  // Reads the factor through the view; a date strictly inside the nodes makes its interval the
  // walk's.
  double read(double d) {
    const double v = cursor_.value_at(d);
    if (x_[0] < d && d < x_[x_.size() - 1]) lo_ = cursor_.interval(d);
    return v;
  }

  curves::LogLinearCursor cursor_;
  std::span<const double> x_;
  std::span<const double> ln_;
  // An interval of the nodes, lo_ < n - 1, in which the formula applies.
  std::size_t lo_ = 0;
  int32_t last_day_ = kNoDay;
  double last_value_ = 0.0;
  int32_t mark_day_ = kNoDay;
  double mark_value_ = 0.0;
};

// The factors of a curve with a log-linear view of float nodes, as plain floats, for dates asked
// in mostly ascending order. Within one interval of the curve the factor is g^k times the
// factor at an anchor date, k days later, g = exp(log slope per day); the powers of g come from
// two tables, g^j and g^(32 j) for j < 32 and j < 16, built with products. The anchor is the
// interval's first node (its value needs no exponential) when the date is within 512 days of
// it; otherwise the date itself, read through the view's formula, with the tables built when a
// second date falls in the interval. A factor from the tables differs from the curve's by
// about 1e-13 relative at most.
class PowerWalk {
 public:
  /// Takes the view of float nodes.
  explicit PowerWalk(curves::LogLinearView view)
      : cursor_(view),
        x_(view.day_numbers()),
        ln_(view.nodes().log_values()),
        y_(std::get<std::vector<double>>(view.nodes().values())) {}

  double operator()(Date date) {
    const int32_t day = date.ordinal();
    const auto k = static_cast<uint32_t>(day - anchor_);
    if (k < reach_) return anchor_value_ * (high_[k >> 5] * low_[k & 31]);
    return restart(day);
  }

 private:
  static constexpr uint32_t kTableReach = 512;  // 32 x 16 days
  static constexpr int32_t kNoDay = std::numeric_limits<int32_t>::min();

  // Reads the factor at `day` through the view and anchors there; the tables are built at the
  // second date of an interval, so that an interval asked once costs one exponential. Kept out
  // of line, so that the call above inlines into the sums.
  [[gnu::noinline]] double restart(int32_t day) {
    const double d = static_cast<double>(day);
    const std::size_t n = x_.size();
    const bool same = interval_ != kNone && low_day_ < day && day <= high_day_;
    if (!same) {
      // The next interval after the last one, as the dates mostly rise; else a search.
      const std::size_t next = interval_ + 1;
      interval_ = kNone;
      tables_ = false;
      if (!(d < x_[n - 1])) {
        // Flat after the last node: the last node's value, whatever the day.
        anchor_ = day;
        anchor_value_ = cursor_.value_at(d);
        low_.fill(1.0);
        high_.fill(1.0);
        reach_ = kTableReach;
        return anchor_value_;
      }
      interval_ = next != 0 && next + 1 < n && x_[next] < d && d <= x_[next + 1]
                      ? next
                      : cursor_.interval(d);
      const auto node_day = static_cast<int32_t>(x_[interval_]);
      low_day_ = interval_ == 0 ? kNoDay : node_day;
      // The last node itself reads flat.
      high_day_ = static_cast<int32_t>(x_[interval_ + 1]) - (interval_ + 2 == n ? 1 : 0);
      if (node_day < day && static_cast<uint32_t>(day - node_day) < kTableReach) {
        // Anchored at the interval's first node, whose value needs no exponential.
        build_tables();
        anchor_ = node_day;
        anchor_value_ = y_[interval_];
        reach_ = std::min(kTableReach, static_cast<uint32_t>(high_day_ - node_day) + 1);
        const auto k = static_cast<uint32_t>(day - node_day);
        return anchor_value_ * (high_[k >> 5] * low_[k & 31]);
      }
    } else if (!tables_) {
      build_tables();
    }
    const std::size_t lo = interval_;
    const double w = (d - x_[lo]) / (x_[lo + 1] - x_[lo]);
    anchor_ = day;
    anchor_value_ = curves::log_linear_from_logs(ln_[lo], ln_[lo + 1], w);
    reach_ = tables_ ? std::min(kTableReach, static_cast<uint32_t>(high_day_ - day) + 1) : 1;
    return anchor_value_;
  }

  [[gnu::noinline]] void build_tables() {
    const std::size_t lo = interval_;
    const double g = std::exp((ln_[lo + 1] - ln_[lo]) / (x_[lo + 1] - x_[lo]));
    low_[0] = 1.0;
    low_[1] = g;
    for (std::size_t j = 2; j < low_.size(); j += 2) {
      low_[j] = low_[j / 2] * low_[j / 2];
      low_[j + 1] = low_[j] * g;
    }
    high_[0] = 1.0;
    high_[1] = low_[31] * g;
    for (std::size_t j = 2; j < high_.size(); j += 2) {
      high_[j] = high_[j / 2] * high_[j / 2];
      high_[j + 1] = high_[j] * high_[1];
    }
    tables_ = true;
  }

  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  curves::LogLinearCursor cursor_;
  std::span<const double> x_;
  std::span<const double> ln_;
  std::span<const double> y_;
  // The anchor and the days after it that the tables reach (0 before the first date).
  int32_t anchor_ = 0;
  uint32_t reach_ = 0;
  double anchor_value_ = 0.0;
  std::array<double, 32> low_{1.0};  // g^0 = 1 before any table
  std::array<double, 16> high_{1.0};
  // The interval of the anchor: low_day_ < day <= high_day_, and whether its tables are built.
  std::size_t interval_ = kNone;
  int32_t low_day_ = 0;
  int32_t high_day_ = 0;
  bool tables_ = false;
};

// Discount and survival factors walked along the curves' log-linear views, as floats. The
// protection is a sum of differences of survival factors, small beside the factors themselves,
// which would magnify any change in their last bits: the survival factors are the curve's own.
// The discount factors only multiply, and come from the tables of a PowerWalk.
struct FloatFactors {
  using Value = double;
  mutable PowerWalk disc;
  mutable FactorWalk credit;
  double df(Date d) const { return disc(d); }
  double q(Date d) const { return credit(d); }
  // The protection walks past the start of its period; the premium comes back to it.
  void period_start(Date d) const { credit.mark(d); }
};

// The sums of the swap, walking the periods in order: for each, the protection (whose dates
// rise through the period), then the premium.
template <class S>
Sums<typename S::Value> sums(const CreditDefaultSwap& cds, const S& f, unsigned want) {
  using V = typename S::Value;
  const auto df = [&](Date d) { return f.df(d); };
  const auto q = [&](Date d) { return f.q(d); };
  Sums<V> out;
  const auto& premium = cds.premium_leg.periods;
  const auto& protection = cds.protection_leg.periods;
  const std::size_t n = std::max(premium.size(), protection.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < protection.size() && (want & kProtection)) {
      f.period_start(protection[i].start);
      out.protection =
          std::move(out.protection) +
          formulas::protection<V>(protection[i], df, q, cds.protection_leg.recovery_rate);
    }
    if (i < premium.size() && (want & (kPremium | kAnnuity))) {
      const auto& p = premium[i];
      const double dcf = cashflows::year_fraction(p.convention, p.start, p.end);
      if (want & kPremium)
        out.premium = std::move(out.premium) +
                      formulas::premium<V>(p, df, q, cds.premium_leg.fixed_rate, dcf);
      if (want & kAnnuity)
        out.annuity = std::move(out.annuity) + formulas::annuity<V>(p, df, q, dcf);
    }
  }
  return out;
}

// The float view of a curve: its log-linear view when it interpolates float discount factors.
std::optional<curves::LogLinearView> float_view(const CurveQuery& curve) {
  std::optional<curves::LogLinearView> view = curve.log_linear_view();
  if (!view || !view->float_values() || view->flat_forwards()) return std::nullopt;
  return view;
}

// Returns f(sums) with the fastest factors the curves allow, as a Number.
template <class F>
Number with_sums(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit,
                 unsigned want, F&& f) {
  if (auto d = float_view(disc)) {
    if (auto c = float_view(credit))
      return f(sums(cds, FloatFactors{PowerWalk(*d), FactorWalk(*c)}, want));
  }
  return f(sums(cds, CurveFactors{disc, credit}, want));
}

template <class V>
V par_spread(const CreditDefaultSwap& cds, const V& protection, V annuity) {
  return (-protection / (std::move(annuity) * cds.notional)) * 10000.0;
}

}  // namespace
}  // namespace korb::instruments::credit::cds_sums
