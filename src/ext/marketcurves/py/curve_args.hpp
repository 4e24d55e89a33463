// SPDX-License-Identifier: MIT
#pragma once

// The constructor arguments that the node-curve classes share.

#include <nanobind/nanobind.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calendar/business_calendar.hpp"
#include "core/date.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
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

/// The defaults that differ between the node-curve classes.
struct CurveDefaults {
  const char* interpolation;
  const char* id;
  const char* convention;
};

/// The parameters that close every node-curve constructor, after nodes, interpolation, id and
/// convention (whose defaults differ between the classes).
inline constexpr korb::py::Param kNodeCurveOptions[] = {
    korb::py::with_str("modifier", "modified_following"), korb::py::with_none("calendar"),
    korb::py::with_none("t"), korb::py::with_str("endpoints", "not_a_knot")};

/// Reads the arguments interpolation, id, convention, modifier, calendar, t and endpoints for
/// their types, in this order (`nodes` is left to the caller).
CurveArgs read_curve_args(const korb::py::Arguments& a);

/// Returns the text argument `o`, or `fallback` when it was not given.
std::string str_or(PyObject* o, const char* name, const char* fallback);

/// Reads the bound arguments nodes, interpolation, id, convention, modifier, calendar, t and
/// endpoints (in this order in `v`; `nodes` is left to the caller) for their types.
CurveArgs read_curve_args(std::span<PyObject* const> v, const CurveDefaults& defaults);

}  // namespace korb::curves::py
