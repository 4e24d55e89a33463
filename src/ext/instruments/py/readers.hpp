// SPDX-License-Identifier: MIT
#pragma once

// Readers of the instrument classes' arguments: option texts, the schedule calendar and the
// curves of the pricing methods.

#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <utility>

#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/schedule.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::py {

namespace nb = nanobind;

calendar::Adjuster parse_adjuster(const std::string& text);
calendar::DayCountConvention parse_day_count(const std::string& text);
calendar::Frequency parse_frequency(const std::string& text);
/// Never fails: unknown texts give the short front stub.
calendar::StubInference parse_stub(const std::string& text);

/// Returns the calendar of instrument schedules: weekends only, whatever the text.
calendar::BusinessCalendar build_calendar(const std::optional<std::string>& text);

/// Returns a deep copy of an accepted curve object; any other object raises ValueError.
curves::CurveBox extract_curve_ref(nb::handle h);

/// The discount and forecast curves of a pricing call.
struct CurvePair {
  curves::CurveBox disc;
  curves::CurveBox forecast;
};

/// Reads a curve, a [forecast, discount] pair or a {"disc", "forecast"} dict.
CurvePair parse_curves(nb::handle curves);

}  // namespace korb::instruments::py
