// SPDX-License-Identifier: MIT
#pragma once

// Readers of the cashflow classes' object arguments: amortization, fixings and curves.

#include <nanobind/nanobind.h>

#include "cashflows/amortization.hpp"
#include "cashflows/fixing_method.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::cashflows::py {

/// Reads None, an amortization text or a sequence of notionals; anything else raises
/// ValueError.
Amortization parse_amortization(nanobind::handle h);

/// Reads a dict {date: fixing in percent}, a later date replacing an earlier one; a non-dict
/// raises ValueError and a key or value that does not convert TypeError.
Fixings parse_fixings(nanobind::handle h);

/// Returns an owned deep copy of the native curve of a DiscountCurve, LineCurve, NelsonSiegel,
/// NelsonSiegelSvensson or SmithWilson object; any other object raises ValueError.
curves::CurveBox extract_curve_ref(nanobind::handle h);

}  // namespace korb::cashflows::py
