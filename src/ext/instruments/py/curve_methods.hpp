// SPDX-License-Identifier: MIT
#pragma once

// The parameter tables of the instrument pricing methods that take one `curves` argument, and
// its reader.

#include <string>

#include "instruments/py/readers.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::py {

using korb::py::Params;
using korb::py::required;

inline constexpr Params kNpvParams{"npv", {required("curves")}};
inline constexpr Params kRateParams{"rate", {required("curves")}};
inline constexpr Params kSpreadParams{"spread", {required("curves")}};
inline constexpr Params kCashflowsParams{"cashflows", {required("curves")}};
inline constexpr Params kFixedLegNpvParams{"fixed_leg_npv", {required("curves")}};
inline constexpr Params kFloatLegNpvParams{"float_leg_npv", {required("curves")}};

/// Returns the docstring text of a pricing method that takes `curves`: `text`, then a line on
/// the forms of that argument.
inline std::string with_curves_doc(const char* text) {
  return std::string(text) +
         "\n`curves`: one curve for both roles, a [forecast, discount] pair or\n"
         "{\"disc\": ..., \"forecast\": ...}.";
}

/// Reads the `curves` argument of a pricing method with `parse_curves`.
inline CurvePair curves_of(const korb::py::Arguments& a) {
  return parse_curves(a.object("curves"));
}

/// Reads the `curves` argument of a pricing method whose only argument it is, without copying
/// the curves: they are read for the length of the call, which runs no Python code.
inline CurveRefs borrowed_curves_of(const korb::py::Arguments& a) {
  return borrow_curves(a.object("curves"));
}

}  // namespace korb::instruments::py
