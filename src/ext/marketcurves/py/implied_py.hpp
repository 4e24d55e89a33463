// SPDX-License-Identifier: MIT
#pragma once

// The Python classes of the curves implied by other market data: CreditImpliedCurve,
// FXImpliedCurve and IRImpliedCurve.

#include <nanobind/nanobind.h>

namespace korb::curves::py {

/// Adds the class CreditImpliedCurve to the submodule.
void register_credit_curve(nanobind::handle module);
/// Adds the class FXImpliedCurve to the submodule.
void register_fx_implied_curve(nanobind::handle module);
/// Adds the class IRImpliedCurve to the submodule.
void register_ir_implied_curve(nanobind::handle module);

}  // namespace korb::curves::py
