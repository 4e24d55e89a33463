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

/// Raises TypeError when the discount and forecast curves of `c` answer with Dual and Dual2
/// numbers, which a figure combining both cannot mix (`check_curve_kinds`).
inline void check_one_kind(const CurvePair& c) {
  check_curve_kinds(*c.disc, "the discount curve", *c.forecast, "the forecast curve");
}

/// Reads the `curves` argument of a pricing method whose only argument it is, without copying
/// the curves: they are read for the length of the call, which runs no Python code.
inline CurveRefs borrowed_curves_of(const korb::py::Arguments& a) {
  return borrow_curves(a.object("curves"));
}

/// `borrowed_curves_of`, for a figure that combines the numbers of both curves: curves of Dual
/// and of Dual2 numbers raise TypeError (`check_curve_kinds`).
inline CurveRefs borrow_curves_of_one_kind(const korb::py::Arguments& a) {
  return borrow_curves_of_one_kind(a.object("curves"));
}

}  // namespace korb::instruments::py
