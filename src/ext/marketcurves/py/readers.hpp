// SPDX-License-Identifier: MIT
#pragma once

// Readers of the curve classes' arguments.

#include <nanobind/nanobind.h>

#include <string>

#include "autodiff/number.hpp"
#include "marketcurves/nodes.hpp"
#include "marketcurves/spline_endpoint.hpp"

namespace korb::curves::py {

namespace nb = nanobind;

/// Reads a dict {date: value} or a pair (dates, values) into a node set in the caller's order.
Nodes parse_nodes(nb::handle nodes);
/// Reads a float, Dual or Dual2 parameter.
Number parse_number(nb::handle value);
/// Returns the canonical scheme name of an interpolation text.
std::string parse_interpolation(const std::string& text);
/// Returns the spline end condition named exactly `text`.
SplineEndpoint parse_endpoint(const std::string& text);

}  // namespace korb::curves::py
