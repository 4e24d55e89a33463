// SPDX-License-Identifier: MIT
#pragma once

// Readers of the curve classes' arguments.

#include <nanobind/nanobind.h>

#include <string>

#include "autodiff/number.hpp"
#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "marketcurves/curve_container.hpp"
#include "marketcurves/interpolation/scheme.hpp"
#include "marketcurves/nodes.hpp"
#include "marketcurves/spline_endpoint.hpp"

namespace korb::curves::py {

namespace nb = nanobind;

/// Reads a dict {date: value} or a pair (dates, values) into a node set in the caller's order.
Nodes parse_nodes(nb::handle nodes);
/// Reads a float, Dual or Dual2 parameter.
Number parse_number(nb::handle value);
/// Parses an interpolation text as the curve classes name the schemes.
InterpolationScheme parse_interpolation(const std::string& text);
/// Returns the spline end condition named exactly `text`.
SplineEndpoint parse_endpoint(const std::string& text);

/// Parses a day count as the curve classes name them.
calendar::DayCountConvention parse_day_count(const std::string& text);
/// Parses a business-day modifier as the curve classes name them.
calendar::Adjuster parse_adjuster(const std::string& text);
/// Reads a date, or a tenor text added to `base` (adjusted on the curve's calendar if any).
Date parse_date_or_tenor(nb::handle value, Date base, const calendar::BusinessCalendar* cal,
                         calendar::Adjuster modifier);

/// Reads a base curve from JSON text: a DiscountCurve document (also the untagged text of a
/// line or forward curve, whose values it then takes as discount factors), or a node curve
/// tagged {"Discount": …}, {"Line": …} or {"Forward": …}; its tables are rebuilt.
CurveContainer parse_curve_container_json(const std::string& text);

}  // namespace korb::curves::py
