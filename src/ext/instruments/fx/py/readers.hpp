// SPDX-License-Identifier: MIT
#pragma once

// Readers shared by the FX instrument classes.

#include <nanobind/nanobind.h>

#include <map>

#include "core/date.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/rates.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::fx::py {

/// Returns the FX rates of argument `fx_rates` (TypeError for anything but an FXRates object).
const korb::fx::FXRates& fx_rates_of(const korb::py::Arguments& a);

/// Returns the curve of argument `name`, lent for the call (the instrument curve reader's
/// ValueError for an object of no accepted class).
const curves::CurveQuery& curve_of(const korb::py::Arguments& a, const char* name);

/// Reads a dict from date to float (TypeError naming the argument otherwise); a date given twice
/// keeps its last value.
std::map<Date, double> read_fixings(nanobind::handle h, const char* name);

}  // namespace korb::instruments::fx::py
