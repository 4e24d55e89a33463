// SPDX-License-Identifier: MIT
#pragma once

// Readers shared by the FX instrument classes.

#include <nanobind/nanobind.h>

#include <initializer_list>
#include <map>

#include "core/date.hpp"
#include "instruments/py/readers.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/rates.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::fx::py {

/// Returns the FX rates of argument `fx_rates` (TypeError for anything but an FXRates object).
const korb::fx::FXRates& fx_rates_of(const korb::py::Arguments& a);

/// Returns the curve of argument `name`, lent for the call and checked as the instrument curve
/// reader checks it (its ValueError for an object of no accepted class).
instruments::py::BorrowedCurve curve_of(const korb::py::Arguments& a, const char* name);

/// A curve argument and its name, for check_dual_kinds; a null curve is one the figure does not
/// read.
struct NamedCurve {
  const char* name;
  const curves::CurveQuery* curve;
};
/// Raises TypeError "Cannot mix Dual and Dual2 types: {name} is Dual2 and {name} is Dual" when
/// the curves (each of the kind of its discount factor a year after its first date) and the FX
/// rates (null when the figure reads none) carry first- and second-order derivatives both: a
/// figure that reads them all combines them.
void check_dual_kinds(std::initializer_list<NamedCurve> curves, const korb::fx::FXRates* fx_rates);

/// Returns `fx_rates` when `check` (which refuses FX rates lacking what a figure reads) refuses
/// a set of no rates, so the figure reads some; else null.
template <class Check>
const korb::fx::FXRates* rates_read(const korb::fx::FXRates& fx_rates, Check check) {
  const korb::fx::FXRates none = korb::fx::FXRates::from_parts({}, {}, fx_rates.settlement());
  return check(none) ? nullptr : &fx_rates;
}

/// Reads a dict from date to float (TypeError naming the argument otherwise); a date given twice
/// keeps its last value.
std::map<Date, double> read_fixings(nanobind::handle h, const char* name);

}  // namespace korb::instruments::fx::py
