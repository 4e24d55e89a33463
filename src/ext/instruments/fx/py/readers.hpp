// SPDX-License-Identifier: MIT
#pragma once

// Readers shared by the FX instrument classes.

#include <nanobind/nanobind.h>

#include <algorithm>
#include <map>

#include "core/date.hpp"
#include "instruments/py/readers.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "marketcurves/fx/rates.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::fx::py {

/// Returns the FX rates of argument `fx_rates` (TypeError for anything but an FXRates object).
const korb::fx::FXRates& fx_rates_of(const korb::py::Arguments& a);

/// Returns the curve of argument `name`, lent for the call and checked as the instrument curve
/// reader checks it (its ValueError for an object of no accepted class).
instruments::py::BorrowedCurve curve_of(const korb::py::Arguments& a, const char* name);

using korb::fx::py::check_dual_kinds;
using korb::fx::py::NamedCurve;

/// Returns `fx_rates` when `check` (which refuses FX rates lacking what a figure reads) refuses
/// a set of no rates, so the figure reads some; else null.
template <class Check>
const korb::fx::FXRates* rates_read(const korb::fx::FXRates& fx_rates, Check check) {
  const korb::fx::FXRates none = korb::fx::FXRates::from_parts({}, {}, fx_rates.settlement());
  return check(none) ? nullptr : &fx_rates;
}

/// Returns whether `pred` holds for the payment date of a coupon period of `leg`.
template <class Leg, class Pred>
bool any_coupon_paid(const Leg& leg, Pred pred) {
  return std::ranges::any_of(leg.periods, [&](const auto& p) { return pred(p.payment); });
}

/// Returns whether `pred` holds for the payment date of an exchange of `leg`.
template <class Leg, class Pred>
bool any_exchange_paid(const Leg& leg, Pred pred) {
  return std::ranges::any_of(leg.cashflow_periods, [&](const auto& x) { return pred(x.payment); });
}

/// Reads a dict from date to float (TypeError naming the argument otherwise); a date given twice
/// keeps its last value.
std::map<Date, double> read_fixings(nanobind::handle h, const char* name);

}  // namespace korb::instruments::fx::py
