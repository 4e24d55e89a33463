// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "core/internal_error.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
#include "marketcurves/nodes.hpp"
#include "marketcurves/spline_endpoint.hpp"
#include "numerical/compounding.hpp"

namespace korb::curves {

/// The stored fields of a node curve (discount, line and forward curve), in document order: the
/// plain record that documents read and write. A curve is made from it by `from_fields`, which
/// checks it and builds the interpolator's tables.
struct NodeCurveFields {
  Nodes nodes;
  Interpolator interpolator{};
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  calendar::Adjuster modifier = calendar::Adjuster::ModifiedFollowing;
  std::optional<calendar::BusinessCalendar> calendar{};
  std::string id = "curve";
};

/// The choices of a new node curve besides its nodes: the scheme with the spline's knot dates
/// and end condition, the day count, the modifier, the calendar and the id.
struct NodeCurveSetup {
  InterpolationScheme interpolation = InterpolationScheme::LogLinear;
  std::optional<std::vector<Date>> knots;  ///< spline knot dates; other schemes ignore them
  SplineEndpoint endpoint = SplineEndpoint::NotAKnot;
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  calendar::Adjuster modifier = calendar::Adjuster::ModifiedFollowing;
  std::optional<calendar::BusinessCalendar> calendar;
  std::string id = "curve";
};

/// What the node values given to a new discount curve are.
enum class DiscountNodeType { DiscountFactors, ZeroRates };

/// Parses a node type after lower-casing ("df", "discount_factor", "discount_factors", "zero",
/// "zero_rate", "zero_rates").
Result<DiscountNodeType> parse_discount_node_type(std::string_view text);
/// Returns the canonical name of a node type ("df", "zero").
std::string_view to_string(DiscountNodeType type);
/// Returns the compounding the nodes of `type` are read under: `given` for zero rates;
/// continuous for discount factors, which never read it; the failure of `given` (a name that
/// is no compounding) for either.
Result<numerical::Compounding> node_compounding(DiscountNodeType type,
                                                const Result<numerical::Compounding>& given);

/// Returns the curve year fraction (no calendar, no termination date); a failure is the
/// internal error carrying the day-count message.
double curve_dcf(calendar::DayCountConvention convention, Date start, Date end);

/// Returns what `scheme` asks of the values it interpolates besides being finite: above zero
/// where it takes their logarithms (log_linear, linear_zero_rate, log_cubic), not zero and of
/// one sign where it takes the logarithms of their ratios (convex_monotone), nothing more of the
/// others (Finite).
Nodes::Rule logarithm_rule(InterpolationScheme scheme);

/// Refuses node values that are not finite and values that `logarithm_rule` of `scheme` refuses,
/// which would leave the curve's answers NaN: "{what} ('{scheme}' interpolation takes their
/// logarithms) must be finite and above zero: ...", or "... takes the logarithms of their
/// ratios) must be finite, not zero and all of one sign: ..."; `what` names the values
/// ("nodes", "spread_nodes").
Result<void> check_line_values(InterpolationScheme scheme, const Nodes& nodes,
                               std::string_view what);

/// The same for the values of a curve's interpolator: a spline on logarithms (its document's
/// `log_transform`) takes the logarithm of each value, which must be above zero.
Result<void> check_line_values(const Interpolator& interpolator, const Nodes& nodes,
                               std::string_view what);

/// Refuses the forwards of a forward curve as `check_line_values` refuses "nodes", but under
/// linear_zero_rate, which the forward curve integrates linearly in its forwards.
Result<void> check_forward_values(InterpolationScheme scheme, const Nodes& nodes);
Result<void> check_forward_values(const Interpolator& interpolator, const Nodes& nodes);

/// Refuses a discount curve's spline that does not run through the logarithms of the discount
/// factors (a document's `log_transform` false): only that keeps them above 0 between the
/// nodes, and the constructor builds no other.
Result<void> check_discount_spline(const Interpolator& interpolator);

/// Builds the interpolator of a scheme for sorted nodes, with its tables. The knot dates, end
/// condition and log flag serve the spline only; its fallback before the first node is
/// log-linear on logarithms (discount factors), else flat forward. A table that cannot be built
/// (too few nodes) is the internal error.
Interpolator build_interpolator(InterpolationScheme scheme, const Nodes& nodes,
                                const std::optional<std::vector<Date>>& knots,
                                SplineEndpoint endpoint, bool log_flag);

/// Converts sorted float zero-rate nodes into discount factors from the first node date, each
/// rate compounded by `compounding`; the first date (and any equal to it) gets exactly 1.0.
Result<Nodes> zero_rates_to_discount_factors(Nodes nodes, calendar::DayCountConvention convention,
                                             numerical::Compounding compounding);

/// The fields and invariants shared by the node curves: nodes in strictly ascending date order
/// and an interpolator whose tables belong to exactly these nodes. The fields are read through
/// accessors; node values change only through `set_values` of the concrete curve, which
/// rebuilds whatever depends on them.
class NodeCurve {
 public:
  const Nodes& nodes() const { return fields_.nodes; }
  const Interpolator& interpolator() const { return fields_.interpolator; }
  calendar::DayCountConvention convention() const { return fields_.convention; }
  calendar::Adjuster modifier() const { return fields_.modifier; }
  const std::optional<calendar::BusinessCalendar>& calendar() const { return fields_.calendar; }
  const std::string& id() const { return fields_.id; }
  /// Returns the error of a spline too ill-conditioned for its nodes once its tables are built
  /// anew, as every change of the node values builds them (on the same knots); nothing for any
  /// other scheme.
  Result<void> check_rebuilt_spline() const;
  /// Returns all stored fields (for documents and transforms).
  const NodeCurveFields& fields() const { return fields_; }

 protected:
  NodeCurve() = default;
  explicit NodeCurve(NodeCurveFields fields) : fields_(std::move(fields)) {}

  /// The fields of a curve built from sorted nodes and a setup, the interpolator's tables built
  /// (`log_values`: the scheme interpolates the logarithms of the values where it can); a
  /// spline too ill-conditioned for its nodes is the error.
  static Result<NodeCurveFields> fields_of(Nodes nodes, NodeCurveSetup setup, bool log_values);
  /// Checks the node dates and builds the interpolator's tables from the nodes; a spline too
  /// ill-conditioned for its nodes is the error.
  static Result<NodeCurveFields> checked(NodeCurveFields fields);
  /// Refuses fewer nodes than a query of a discount or line curve interpolates between: two
  /// for every scheme, three for convex monotone.
  static Result<void> check_node_count(const NodeCurveFields& fields);
  /// Sets the node values on the same dates (the internal error on a length mismatch) and
  /// rebuilds the interpolator's tables; nothing is sorted or checked again.
  void set_values(const std::vector<double>& values);
  void set_values(Nodes::Values values);
  /// Sets the real parts of the node values, each dual keeping its derivatives, and rebuilds
  /// the interpolator's tables.
  void set_real_parts(std::span<const double> reals);

  NodeCurveFields fields_;
};

/// A curve of discount factors on dates, interpolated by its scheme.
class DiscountCurve final : public CurveQuery, public NodeCurve {
 public:
  /// Makes a curve without nodes (its queries fail with the internal error).
  DiscountCurve() = default;

  /// Builds a curve from nodes in any order: sorted by date, then either the first discount
  /// factor set to 1 (when it differs from 1 by more than 2^-52) or the zero rates converted to
  /// discount factors under `compounding`; then the interpolator of `setup` with the log flag.
  /// A failed conversion, a zero rate that is not finite and a discount factor that is not
  /// finite or not above zero (`Nodes::check_values`) are the error; a scheme's table that
  /// cannot be built is the internal error.
  static Result<DiscountCurve> build(
      Nodes nodes, NodeCurveSetup setup, DiscountNodeType type = DiscountNodeType::DiscountFactors,
      numerical::Compounding compounding = numerical::Compounding::Continuous);
  /// Makes a curve of stored fields as they stand (no sorting, no first-node rule): node dates
  /// that do not strictly ascend, spline knot dates that the constructor would refuse, and
  /// discount factors that are not finite or not above zero are the error; the interpolator's
  /// tables are built anew (a spline on its knot dates, else on the node dates).
  static Result<DiscountCurve> from_fields(NodeCurveFields fields);

  /// Sets the node values (the dates kept) or their real parts (each dual keeping its
  /// derivatives) and rebuilds the interpolator's tables.
  using NodeCurve::set_real_parts;
  using NodeCurve::set_values;
  /// Returns a copy with the node values `values` on the same dates, its tables rebuilt.
  DiscountCurve with_values(Nodes::Values values) const;

  Number discount_factor(Date date) const override;
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  std::optional<Date> first_date() const override { return nodes().first_date(); }
  std::size_t number_kind() const override { return nodes().kind(); }
  /// Returns the view of the nodes when the scheme is log-linear; nothing otherwise.
  std::optional<LogLinearView> log_linear_view() const override;
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<DiscountCurve>(*this);
  }

 private:
  explicit DiscountCurve(NodeCurveFields fields) : NodeCurve(std::move(fields)) {}
};

/// A curve of continuously compounded zero rates measured from its first node date.
class LineCurve final : public CurveQuery, public NodeCurve {
 public:
  /// Makes a curve without nodes (its queries fail with the internal error).
  LineCurve() = default;

  /// Builds a curve from nodes in any order: sorted by date, the values unchanged, then the
  /// interpolator of `setup` without the log flag; values `check_line_values` refuses are the
  /// error.
  static Result<LineCurve> build(Nodes nodes, NodeCurveSetup setup);
  /// Makes a curve of stored fields as they stand; see `DiscountCurve::from_fields`, with the
  /// values checked by `check_line_values`.
  static Result<LineCurve> from_fields(NodeCurveFields fields);

  /// Sets the node values (the dates kept) or their real parts (each dual keeping its
  /// derivatives) and rebuilds the interpolator's tables.
  using NodeCurve::set_real_parts;
  using NodeCurve::set_values;
  /// Returns a copy with the node values `values` on the same dates, its tables rebuilt.
  LineCurve with_values(Nodes::Values values) const;
  /// Returns the error of node values that the queries cannot take (`check_line_values`), as
  /// values set after the curve was made may be.
  Result<void> check_node_values() const;

  Number discount_factor(Date date) const override;
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  std::optional<Date> first_date() const override { return nodes().first_date(); }
  std::size_t number_kind() const override { return nodes().kind(); }
  std::unique_ptr<CurveQuery> clone() const override { return std::make_unique<LineCurve>(*this); }

 private:
  explicit LineCurve(NodeCurveFields fields) : NodeCurve(std::move(fields)) {}
};

}  // namespace korb::curves
