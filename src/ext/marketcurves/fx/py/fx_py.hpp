// SPDX-License-Identifier: MIT
#pragma once

// The Python classes FXPair, FXRates and FXForwards, and readers of their objects for the
// binding code of other areas.

#include <nanobind/nanobind.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/forwards.hpp"
#include "marketcurves/fx/pair.hpp"
#include "marketcurves/fx/rates.hpp"

namespace korb::fx::py {

namespace nb = nanobind;

/// The object behind the Python class FXPair.
struct PyFXPair {
  FXPair value;
};

/// The object behind the Python class FXRates.
struct PyFXRates {
  FXRates value;
};

/// The object behind the Python class FXForwards.
struct PyFXForwards {
  FXForwards value;
};

/// Reads a str and parses it as pair text; a bad text raises its ValueError.
FXPair read_pair(nb::handle h, const char* name);
/// Returns the native set of an FXRates object; anything else, or an FXRates object made by
/// `__new__` alone, raises TypeError.
const FXRates& read_fx_rates(nb::handle h, const char* name);
/// A curve argument and its name, for check_dual_kinds; a null curve is one the figure does not
/// read.
struct NamedCurve {
  std::string_view name;
  const curves::CurveQuery* curve;
};
/// Raises TypeError "Cannot mix Dual and Dual2 types: {name} is Dual2 and {name} is Dual", naming
/// the first of each kind, when the curves (each of its CurveQuery::number_kind) and the FX rates
/// (null when the figure reads none) carry first- and second-order derivatives both: a figure
/// that reads them all combines them.
void check_dual_kinds(std::span<const NamedCurve> curves, const FXRates* fx_rates);
inline void check_dual_kinds(std::initializer_list<NamedCurve> curves, const FXRates* fx_rates) {
  check_dual_kinds(std::span<const NamedCurve>(curves.begin(), curves.size()), fx_rates);
}
/// Writes codes as a list form: ["eur", "usd"].
std::string currency_list_form(const std::vector<std::string>& codes);

/// Adds the classes FXPair and FXRates to the submodule, in this order.
void add_pair_and_rates(nb::handle module);
/// Adds the class FXForwards to the submodule.
void add_forwards(nb::handle module);

}  // namespace korb::fx::py
