// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "marketcurves/node_curves.hpp"

namespace korb::curves {

/// A node curve of instantaneous forward rates per calendar day: the discount factor to a date
/// is exp(-integral of the interpolated forward from the first node date to that date).
///
/// The integral is exact for the linear and flat schemes (closed form) and otherwise takes
/// five-point Gauss-Legendre quadrature of the scheme on each of its polynomial pieces (node
/// interval, or knot interval of a spline) at the real quadrature points, which is exact for
/// the cubic schemes. Dual nodes integrate by the same operations, so their real part is the
/// float curve's and their derivatives those of that integral; the integrals at the nodes are
/// kept for both kinds.
///
/// Warning: the integral runs over day numbers, so no year fraction enters the discount factor;
/// a flat forward f gives exp(-f x days) whatever the convention, which serves `zero_rate` only.
class ForwardCurve final : public CurveQuery, public NodeCurve {
 public:
  /// Makes a curve without nodes and without integrals (its discount factors are 1).
  ForwardCurve() = default;

  /// Builds a curve from nodes in any order: sorted by date, the interpolator of `setup`
  /// without the log flag, then the integrals. Forwards `check_forward_values` refuses and a
  /// scheme that cannot be evaluated between the nodes (convex monotone on two nodes) are the
  /// error.
  static Result<ForwardCurve> build(Nodes nodes, NodeCurveSetup setup);
  /// Makes a curve of stored fields as they stand (node dates that do not strictly ascend,
  /// forwards `check_forward_values` refuses, and a scheme that cannot be evaluated between the
  /// nodes, are the error), its interpolator's tables and integrals built anew.
  static Result<ForwardCurve> from_fields(NodeCurveFields fields);

  /// Sets the node values (the dates kept) and rebuilds the interpolator's tables and the
  /// integrals.
  void set_values(const std::vector<double>& values);
  void set_values(Nodes::Values values);
  /// Sets the real parts of the node values, each dual keeping its derivatives, and rebuilds
  /// the interpolator's tables and the integrals.
  void set_real_parts(std::span<const double> reals);
  /// Returns a copy with the node values `values` on the same dates, its tables rebuilt.
  ForwardCurve with_values(Nodes::Values values) const;
  /// Returns the error of forwards that the queries cannot take (`check_forward_values`), as
  /// values set after the curve was made may be.
  Result<void> check_node_values() const;

  /// Returns the integral of the forward from the first node date to each node date (the real
  /// parts, for dual nodes).
  const std::vector<double>& cumulative_integrals() const { return integrals_; }
  /// Returns the integral of the forward over the day-number interval [a, b] within one node
  /// interval, computed on the real parts of the node values; `x` and `v` are the node day
  /// numbers and real values of this curve (others are the internal error).
  double integrate_interval_f64(std::span<const double> x, std::span<const double> v, double a,
                                double b) const;

  Number discount_factor(Date date) const override;
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  std::optional<Date> first_date() const override { return nodes().first_date(); }
  std::size_t number_kind() const override { return nodes().kind(); }
  /// A flat-forward curve has the view of its forwards and integrals (see
  /// LogLinearView::of_flat_forwards): its stretches of constant rate, when the convention
  /// counts actual days, are the node's forward (per day, times the convention's days per
  /// year) from each node date to the next, the last one for ever after, and 0 before the
  /// first node.
  std::optional<LogLinearView> log_linear_view() const override;
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<ForwardCurve>(*this);
  }

 private:
  explicit ForwardCurve(NodeCurveFields fields);
  // Recomputes the cumulative integrals from the current nodes and interpolator.
  void rebuild_integrals();

  std::vector<double> integrals_;
  // For dual nodes, the same integrals with their derivatives; empty for float nodes.
  std::vector<Number> number_integrals_;
  // For each node interval, whether one quadrature panel integrates any part of it within
  // rounding (so that a query need not cut it).
  std::vector<bool> one_panel_;
};

}  // namespace korb::curves
