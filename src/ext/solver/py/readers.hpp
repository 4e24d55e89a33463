// SPDX-License-Identifier: MIT
#pragma once

// Readers that turn the Python arguments of the solver into its native parts.

#include <nanobind/nanobind.h>

#include <cstddef>
#include <vector>

#include "solver/bootstrap.hpp"
#include "solver/curve_ref.hpp"
#include "solver/solver.hpp"

namespace korb::solver::py {

namespace nb = nanobind;

/// Returns a deep copy of the curve of a DiscountCurve, LineCurve, CreditImpliedCurve or
/// ForwardCurve object (tried in this order); any other object, or a spline curve too
/// ill-conditioned once rebuilt from its node dates, raises ValueError.
CurveRef extract_curve_ref(nb::handle h);

/// Returns the calibrating entry of a tuple (instrument, target, disc_curve_idx, label,
/// currency) or a dict with those keys and the forecast and second-leg indices, at position
/// `position`. Optional values that do not convert take their defaults.
InstrumentEntry read_instrument_entry(nb::handle h, std::size_t position);

/// Returns the bootstrap instrument of a dict with the keys "instrument" and "target" and the
/// optional "disc_curve_idx", "forecast_curve_idx" and "label", at position `position`;
/// optional values that do not convert take their defaults. `curves` are the bootstrap's curves,
/// on whose discount curve the instrument's market is checked.
bootstrap::BootstrapInstrument read_bootstrap_instrument(nb::handle h, std::size_t position,
                                                         const std::vector<CurveRef>& curves);

/// Returns `h` when it is a list (or list subclass); anything else raises TypeError naming the
/// argument.
nb::handle read_list(nb::handle h, const char* name);

/// Calls f(item, position) for each item of a list; the length is read again on every step,
/// since a reader may run Python code that changes the list.
template <class F>
void for_each_list_item(nb::handle list, F f) {
  for (Py_ssize_t i = 0; i < PyList_Size(list.ptr()); ++i) {
    nb::object item = nb::borrow(PyList_GET_ITEM(list.ptr(), i));
    f(item, static_cast<std::size_t>(i));
  }
}

/// Returns the Python object of the curve's own class holding a copy of it.
nb::object curve_to_py(const CurveRef& curve);

}  // namespace korb::solver::py
