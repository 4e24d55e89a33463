// SPDX-License-Identifier: MIT
#pragma once

// The log-linear view of a curve: node day numbers, the logarithms of the node values and the
// interval search, with the log-linear formula written once, for pricing code that asks a curve
// for many discount factors or stretches of constant rate in one call.

#include <array>
#include <cmath>
#include <cstddef>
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

/// A log-linear view with the interval of its previous query: a search starts there, since a
/// pricing call asks for dates in mostly ascending order and consecutive dates mostly fall in
/// one interval. It borrows the curve's nodes for one pricing call.
class LogLinearCursor {
 public:
  explicit LogLinearCursor(LogLinearView view) : view_(view) {}
  const LogLinearView& view() const { return view_; }

  /// Returns the interval holding day number `d` as `index_left` finds it: 0 on or before the
  /// first node, n - 2 on or after the last, else lo with x[lo] < d <= x[lo + 1].
  std::size_t interval(double d) {
    const std::span<const double> x = view_.day_numbers();
    if (lo_ + 1 < x.size() && x[lo_] < d && d <= x[lo_ + 1]) return lo_;
    lo_ = index_left(x, d);
    return lo_;
  }
  /// Returns the interpolated value at `date` (the float value, or the real part for dual
  /// nodes): exp((ln y_hi - ln y_lo) w + ln y_lo), w the position of the date in its interval;
  /// the last node's value from the last node on. Second-order nodes have no float value (the
  /// internal error).
  double value(Date date) { return value_at(static_cast<double>(date.ordinal())); }
  /// Returns the value at day number `d` (see value).
  double value_at(double d) { return view_.value(d, interval(d)); }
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
  LogLinearView view_;
  std::size_t lo_ = 0;
};

}  // namespace korb::curves
