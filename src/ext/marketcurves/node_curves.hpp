// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// The fields shared by the discount-factor and the line curve.
struct NodeCurveFields {
  Nodes nodes;
  Interpolator interpolator;
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  calendar::Adjuster modifier = calendar::Adjuster::ModifiedFollowing;
  std::optional<calendar::BusinessCalendar> calendar;
  std::string id = "curve";
};

/// Returns the curve year fraction (no calendar, no termination date); a failure is the
/// internal error carrying the day-count message.
double curve_dcf(calendar::DayCountConvention convention, Date start, Date end);

/// Rebuilds the interpolator's tables from the current nodes: the one step for whoever changes a
/// curve's nodes, before its next query (a spline takes its knots from the node dates).
void rebuild_spline(NodeCurveFields& curve);

/// Returns the stretch of constant forward rate from `date` of a log-linear interpolation of
/// discount factors on `nodes` whose forward rates count actual days on `convention`: the
/// logarithm of the discount factor is linear in the day number between two nodes (and before
/// the first), and flat after the last node. Nothing when the convention does not count actual
/// days, the nodes are fewer than two or not strictly increasing, or the values are Dual2.
std::optional<ConstantRate> log_linear_constant_rate(const Nodes& nodes,
                                                     calendar::DayCountConvention convention,
                                                     Date date);

/// The same stretch with the rate as a float and its node terms, for nodes that are first-order
/// duals on one variable set; nothing otherwise.
std::optional<ConstantRateTerms> log_linear_constant_rate_terms(
    const Nodes& nodes, calendar::DayCountConvention convention, Date date);

/// Returns the log-linear interpolation of discount factors on `nodes` at `date` as a float with
/// its node terms, for at least two nodes that are first-order duals on one variable set in
/// strictly increasing date order; nothing otherwise.
std::optional<TermsValue> log_linear_discount_factor_terms(const Nodes& nodes, Date date);

/// A curve of discount factors on dates, interpolated by its scheme.
class DiscountCurve final : public CurveQuery, public NodeCurveFields {
 public:
  DiscountCurve() = default;
  explicit DiscountCurve(NodeCurveFields fields) : NodeCurveFields(std::move(fields)) {}

  Number discount_factor(Date date) const override;
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  std::optional<ConstantRate> constant_rate_from(Date date) const override;
  std::optional<TermsValue> discount_factor_terms(Date date) const override;
  std::optional<ConstantRateTerms> constant_rate_terms(Date date) const override;
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<DiscountCurve>(*this);
  }
};

/// A curve of continuously compounded zero rates measured from its first node date.
class LineCurve final : public CurveQuery, public NodeCurveFields {
 public:
  LineCurve() = default;
  explicit LineCurve(NodeCurveFields fields) : NodeCurveFields(std::move(fields)) {}

  Number discount_factor(Date date) const override;
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  std::unique_ptr<CurveQuery> clone() const override { return std::make_unique<LineCurve>(*this); }
};

}  // namespace korb::curves
