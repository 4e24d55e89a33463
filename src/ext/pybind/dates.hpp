// SPDX-License-Identifier: MIT
#pragma once

// Conversion between datetime.date and the native Date.

#include <nanobind/nanobind.h>

#include <optional>
#include <utility>
#include <vector>

#include "core/date.hpp"
#include "core/input_rules.hpp"

namespace korb::py {

namespace nb = nanobind;

/// Returns the native date of a datetime.date (a datetime.datetime counts as its date), or
/// nothing when `h` is not a date.
std::optional<Date> try_date(nb::handle h);
/// Reads a datetime.date; anything else raises TypeError naming the argument.
Date read_date(nb::handle h, const char* name);
/// Reads a sequence of dates (a str is refused); TypeError naming the argument otherwise.
std::vector<Date> read_date_list(nb::handle h, const char* name);
/// Reads a dict {date: float} in its order, each float meeting `rule`: TypeError naming the
/// argument for a key or value of another type, ValueError "{name} must be finite: 2025-01-06
/// is NaN" (the rule's words) for a value that breaks the rule.
std::vector<std::pair<Date, double>> read_dated_floats(nb::handle h, const char* name,
                                                       NumberRule rule);
/// Returns a new datetime.date.
nb::object date_to_py(Date d);

}  // namespace korb::py
