// SPDX-License-Identifier: MIT
#pragma once

// The Python classes of the curves implied by other market data: CreditImpliedCurve,
// FXImpliedCurve and IRImpliedCurve.

#include <nanobind/nanobind.h>

#include "marketcurves/credit.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/implied.hpp"

namespace korb::curves::py {

/// The object behind the Python class CreditImpliedCurve.
struct PyCreditImpliedCurve {
  CreditImpliedCurve curve;
  const CreditImpliedCurve& native() const { return curve; }
};

/// The object behind the Python class FXImpliedCurve.
struct PyFXImpliedCurve {
  FXImpliedCurve curve;
  const FXImpliedCurve& native() const { return curve; }
};

/// The object behind the Python class IRImpliedCurve.
struct PyIRImpliedCurve {
  IRImpliedCurve curve;
  const IRImpliedCurve& native() const { return curve; }
};

/// Adds the class CreditImpliedCurve to the submodule.
void register_credit_curve(nanobind::handle module);
/// Adds the class FXImpliedCurve to the submodule.
void register_fx_implied_curve(nanobind::handle module);
/// Adds the class IRImpliedCurve to the submodule.
void register_ir_implied_curve(nanobind::handle module);

}  // namespace korb::curves::py
