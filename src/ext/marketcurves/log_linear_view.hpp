// SPDX-License-Identifier: MIT
#pragma once

// The log-linear view of a curve: node day numbers, the logarithms of the node values and the
// interval search, with the log-linear formula written once, for pricing code that asks a curve
// for many discount factors or stretches of constant rate in one call.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "marketcurves/interpolation/simple.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// The first derivatives of a curve figure as a short combination of node values: the figure
/// moves by `weight[i]` per unit of the value of node `index[i]` of `nodes`, for i < `count`.
/// `nodes` is null for a figure without derivatives.
struct NodeTerms {
  const Nodes* nodes = nullptr;
  std::array<std::size_t, 2> index{};
  std::array<double, 2> weight{};
  std::size_t count = 0;
};

/// A curve figure as a float with its node terms.
struct TermsValue {
  double value = 0.0;
  NodeTerms terms;
};

/// A stretch of dates on which a curve's forward rate is one constant: `forward_rate(a, b)` is
/// `rate` (up to rounding) for every a < b from the queried date up to `end`.
struct ConstantRate {
  Date end;     ///< the last date of the stretch (Date::max() when it never ends)
  Number rate;  ///< of the kind of the curve's numbers
};

/// A stretch of constant forward rate (see ConstantRate) with the rate as a float and its node
/// terms.
struct ConstantRateTerms {
  Date end;
  double rate = 0.0;
  NodeTerms terms;
};

/// A curve's discount factor whose logarithm is linear in the day number between nodes on
/// strictly increasing dates, in one of two forms:
/// - the log-linear interpolation of node values (discount factors): linear also before the
///   first node, flat after the last;
/// - the integral of flat forwards per calendar day (see of_flat_forwards): 1 on and before the
///   first node, the last forward running on after the last.
/// It borrows the nodes of the curve that gave it; figures are asked of it through a
/// LogLinearCursor, which finds the interval of each date.
class LogLinearView {
 public:
  /// Returns the view of at least two nodes on strictly increasing dates; nothing otherwise.
  /// `basis` is the days per year of the curve's rates when its convention counts actual days,
  /// else 0 (the view then has no stretches of constant rate).
  static std::optional<LogLinearView> of(const Nodes& nodes, double basis) {
    const std::size_t n = nodes.size();
    if (n < 2 || !nodes.strictly_increasing()) return std::nullopt;
    // Second-order nodes keep no logarithms.
    if (nodes.day_numbers().size() != n || (nodes.kind() != 2 && nodes.log_values().size() != n))
      tables_differ();
    return LogLinearView(nodes, basis, {}, nodes.kind() == 0 || nodes.duals_on_one_set());
  }
  /// Returns the view of a curve of forwards per calendar day on at least two nodes on strictly
  /// increasing dates, each forward flat from its node to the next (the last for ever after):
  /// the discount factor at day number d is exp(-(I_i + (d - x_i) f_i)), i the node at or
  /// before d and `integrals` the integrals I of the forward at the nodes, one per node, as the
  /// curve computes them; 1 on and before the first node. Nothing otherwise. Float values and
  /// node terms come with float forwards only (a curve of dual forwards integrates them
  /// otherwise); the stretches of constant rate with any forwards.
  static std::optional<LogLinearView> of_flat_forwards(const Nodes& forwards,
                                                       std::span<const double> integrals,
                                                       double basis) {
    const std::size_t n = forwards.size();
    if (n < 2 || !forwards.strictly_increasing() || integrals.size() != n) return std::nullopt;
    if (forwards.day_numbers().size() != n) tables_differ();
    return LogLinearView(forwards, basis, integrals, forwards.kind() == 0);
  }
  /// Returns this view without node terms: its users then take every figure as a Number.
  LogLinearView without_node_terms() const {
    LogLinearView out = *this;
    out.terms_ = false;
    return out;
  }

  const Nodes& nodes() const { return *nodes_; }
  std::span<const double> day_numbers() const { return x_; }
  double basis() const { return basis_; }
  /// Returns true when the node values are floats.
  bool float_values() const { return nodes_->kind() == 0; }
  /// Returns true for the view of flat forwards (see of_flat_forwards), whose nodes are
  /// forwards rather than the discount factors that are interpolated.
  bool flat_forwards() const { return !integrals_.empty(); }
  /// Returns true when the figures with node terms are offered: for float nodes (whose terms
  /// are empty) and for first-order dual discount factors on one variable set.
  bool has_terms() const { return terms_; }

 private:
  friend class LogLinearCursor;

  // The figures of LogLinearCursor at day number `d` in interval `lo`, as the cursor finds it.
  double value(double d, std::size_t lo) const {
    const std::size_t n = x_.size();
    if (flat_forwards()) return flat_forward_value(d, lo);
    if (!(d < x_[n - 1])) return last_;
    if (ln_.size() != n) no_float_value();
    const double w = (d - x_[lo]) / (x_[lo + 1] - x_[lo]);
    return log_linear_from_logs(ln_[lo], ln_[lo + 1], w);
  }
  std::optional<Number> number_value(double d, std::size_t lo) const;
  TermsValue value_terms(double d, std::size_t lo) const;
  std::optional<ConstantRate> constant_rate(double d, std::size_t lo) const;
  std::optional<ConstantRateTerms> constant_rate_terms(double d, std::size_t lo) const;
  double flat_forward_value(double d, std::size_t lo) const;
  std::optional<ConstantRate> flat_forward_rate(double d, std::size_t lo) const;

  LogLinearView(const Nodes& nodes, double basis, std::span<const double> integrals, bool terms)
      : nodes_(&nodes),
        x_(nodes.day_numbers()),
        ln_(nodes.log_values()),
        integrals_(integrals),
        last_(last_real(nodes.values())),
        basis_(basis),
        terms_(terms) {}
  static double last_real(const Nodes::Values& values) {
    if (const auto* y = std::get_if<std::vector<double>>(&values)) return y->back();
    if (const auto* y = std::get_if<std::vector<Dual>>(&values)) return y->back().real;
    return std::nan("");
  }
  [[noreturn]] static void no_float_value();
  [[noreturn]] static void tables_differ();
  // The rate of interval lo, -(ln y_hi - ln y_lo) k, k = basis / interval length in days.
  double rate_at(std::size_t lo, double k) const { return (ln_[lo] - ln_[lo + 1]) * k; }

  const Nodes* nodes_;
  std::span<const double> x_;
  std::span<const double> ln_;
  std::span<const double> integrals_;  // the integrals at the nodes of flat forwards, else empty
  double last_;  // the last node's value or real part (NaN for second-order nodes)
  double basis_;
  bool terms_;
};

/// A log-linear view with the interval of its previous query: a pricing call asks for dates in
/// mostly ascending order, so consecutive dates mostly fall in that interval or the next, which
/// are tried before a search. It borrows the curve's nodes for one pricing call.
class LogLinearCursor {
 public:
  explicit LogLinearCursor(LogLinearView view) : view_(view) {}
  const LogLinearView& view() const { return view_; }

  /// Returns the interval holding day number `d` as `index_left` finds it: 0 on or before the
  /// first node, n - 2 on or after the last, else lo with x[lo] < d <= x[lo + 1].
  std::size_t interval(double d) {
    lo_ = interval_from(view_.day_numbers(), lo_, d);
    return lo_;
  }
  /// Returns the interpolated value at `date` (the float value, or the real part for dual
  /// nodes): exp((ln y_hi - ln y_lo) w + ln y_lo), w the position of the date in its interval;
  /// the last node's value from the last node on. Second-order nodes have no float value (the
  /// internal error).
  double value(Date date) { return value_at(static_cast<double>(date.ordinal())); }
  /// Returns the value at day number `d` (see value).
  double value_at(double d) { return view_.value(d, interval(d)); }
  /// Writes the value at each of `dates` (see value) to `out`, of the same length: inside the
  /// nodes of a view of interpolated values the exponents first, then their exponentials, which
  /// then overlap.
  void values(std::span<const Date> dates, std::span<double> out) {
    const std::span<const double> x = view_.day_numbers();
    const std::size_t n = x.size();
    if (view_.flat_forwards() || view_.ln_.size() != n) {
      for (std::size_t j = 0; j < dates.size(); ++j) out[j] = value(dates[j]);
      return;
    }
    const std::span<const double> ln = view_.ln_;
    for (std::size_t j = 0; j < dates.size(); ++j) {
      const auto d = static_cast<double>(dates[j].ordinal());
      const std::size_t lo = interval(d);
      out[j] = log_linear_exponent(ln[lo], ln[lo + 1], (d - x[lo]) / (x[lo + 1] - x[lo]));
    }
    for (std::size_t j = 0; j < dates.size(); ++j) {
      const auto d = static_cast<double>(dates[j].ordinal());
      out[j] = x[n - 1] <= d ? view_.last_ : std::exp(out[j]);
    }
  }
  /// Returns the value at day number `d` of the nodes' kind when the nodes of its interval are
  /// floats or first-order duals on one set object; nothing otherwise.
  std::optional<Number> number_value(double d) { return view_.number_value(d, interval(d)); }
  /// Returns the value at `date` with its node terms; the internal error unless the view has
  /// terms.
  TermsValue value_terms(Date date);
  /// Returns the stretch of constant forward rate that starts at `date`: -d ln y / d day in the
  /// basis's years over the days from `date` to the next node date, as a Number of the nodes'
  /// kind; nothing without a basis.
  std::optional<ConstantRate> constant_rate(Date date);
  /// Returns the stretch with node terms; nothing unless the view has terms.
  std::optional<ConstantRateTerms> constant_rate_terms(Date date);

 private:
  // The interval of `d` (see interval), tried first at `lo`, then at the next one.
  static std::size_t interval_from(std::span<const double> x, std::size_t lo, double d) {
    if (lo + 1 < x.size() && x[lo] < d && d <= x[lo + 1]) return lo;
    if (lo + 2 < x.size() && x[lo + 1] < d && d <= x[lo + 2]) return lo + 1;
    return index_left(x, d);
  }

  LogLinearView view_;
  std::size_t lo_ = 0;
};

/// An approximation of the values of a log-linear view of float discount factors, for dates
/// asked in mostly ascending order, by products instead of exponentials: inside one interval
/// the value k days after an anchor is the anchor's value times g^k, g = exp(log slope per
/// day), with g^k from two tables (g^j and g^(32 j) for j < 32 and j < 16). The anchor is the
/// interval's first node (a node value, no exponential) when the date lies less than 512 days
/// after it; otherwise the date itself, read from the view, with the tables built when a second
/// date falls in the interval. On and after the last node the value is the view's. Values differ
/// from the view's by less than 1e-13 relative: for figures that only multiply discount factors,
/// never for a difference of two of them.
class ApproxLogLinearWalk {
 public:
  /// Takes a view of float discount factors (not of flat forwards); the internal error
  /// otherwise.
  explicit ApproxLogLinearWalk(LogLinearView view)
      : cursor_(view), x_(view.day_numbers()), ln_(view.nodes().log_values()) {
    const auto* y = std::get_if<std::vector<double>>(&view.nodes().values());
    if (y == nullptr || view.flat_forwards()) no_float_discount_factors();
    y_ = *y;
    low_[0] = 1.0;
    high_[0] = 1.0;
  }

  /// Returns the approximate value at `date`; always inlined, as the loops that call it for
  /// every period grow past the compiler's own choice.
  [[gnu::always_inline]] double operator()(Date date) {
    const auto k = static_cast<uint32_t>(date.ordinal() - anchor_);
    if (k < reach_) return anchor_value_ * (high_[k >> 5] * low_[k & 31]);
    return restart(date.ordinal());
  }

 private:
  static constexpr uint32_t kTableReach = 32 * 16;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Anchors at `day` or at the first node of its interval and returns the value there. Kept
  // out of line, so that the call above inlines into loops, but defined here, so that the
  // compiler sees that it changes nothing of its callers'.
  [[gnu::noinline]] double restart(int32_t day) {
    constexpr int32_t kNoDay = std::numeric_limits<int32_t>::min();
    const double d = static_cast<double>(day);
    const std::size_t n = x_.size();
    const bool same = interval_ != kNone && low_day_ < day && day <= high_day_;
    if (!same) {
      interval_ = kNone;
      tables_ = false;
      if (!(d < x_[n - 1])) {
        // Flat from the last node on: the last value for every later day.
        anchor_ = day;
        anchor_value_ = cursor_.value_at(d);
        low_.fill(1.0);
        high_.fill(1.0);
        reach_ = kTableReach;
        return anchor_value_;
      }
      interval_ = cursor_.interval(d);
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
    // Anchored at the date itself; an interval asked once costs one exponential.
    anchor_ = day;
    anchor_value_ = cursor_.value_at(d);
    reach_ = tables_ ? std::min(kTableReach, static_cast<uint32_t>(high_day_ - day) + 1) : 1;
    return anchor_value_;
  }

  // Builds the tables of the powers of the daily factor of the anchor's interval.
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

  [[noreturn]] static void no_float_discount_factors();

  LogLinearCursor cursor_;
  std::span<const double> x_;
  std::span<const double> ln_;
  std::span<const double> y_;
  // The anchor, its value and the number of days from it that the tables reach (0 before the
  // first date).
  int32_t anchor_ = 0;
  uint32_t reach_ = 0;
  double anchor_value_ = 0.0;
  // The tables; only g^0 = 1 is read before the first is built.
  std::array<double, 32> low_;
  std::array<double, 16> high_;
  // The interval of the anchor, low_day_ < day <= high_day_ in it, and whether its tables are
  // built.
  std::size_t interval_ = kNone;
  int32_t low_day_ = 0;
  int32_t high_day_ = 0;
  bool tables_ = false;
};

}  // namespace korb::curves
