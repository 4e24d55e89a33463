// SPDX-License-Identifier: MIT
#pragma once

// The constructor arguments that the node-curve classes share.

#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <vector>

#include "calendar/business_calendar.hpp"
#include "core/date.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/nodes.hpp"
#include "marketcurves/spline_endpoint.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

/// The texts, calendar and knots of a node curve's constructor, read for their types.
struct CurveArgs {
  std::string interpolation, id, convention, modifier;
  std::optional<calendar::BusinessCalendar> calendar;
  std::optional<std::vector<Date>> knots;
  std::string endpoints;
};

/// The parameters that close every node-curve constructor, after nodes, interpolation, id and
/// convention (whose defaults differ between the classes).
inline constexpr korb::py::Param kNodeCurveOptions[] = {
    korb::py::with_str("modifier", "modified_following"), korb::py::with_none("calendar"),
    korb::py::with_none("t"), korb::py::with_str("endpoints", "not_a_knot")};

/// Reads the arguments interpolation, id, convention, modifier, calendar, t and endpoints for
/// their types, in this order (`nodes` is left to the caller).
CurveArgs read_curve_args(const korb::py::Arguments& a);

/// The parsed arguments of a node curve's constructor.
struct ParsedCurve {
  Nodes nodes;
  NodeCurveSetup setup;
};

/// Parses, in this order, the nodes, the interpolation, the day count, the modifier and the end
/// condition of a node curve's constructor; the knots, calendar and id are taken over.
ParsedCurve parse_node_curve(const korb::py::Arguments& a, CurveArgs c);

}  // namespace korb::curves::py
