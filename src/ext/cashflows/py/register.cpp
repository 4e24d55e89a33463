// SPDX-License-Identifier: MIT
#include "cashflows/py/register.hpp"

#include "cashflows/py/legs_py.hpp"
#include "cashflows/py/periods_py.hpp"
#include "cashflows/py/rows_py.hpp"

namespace korb::cashflows::py {

// Adds the period classes first, then the leg classes, then CashflowRow, each onto the same
// submodule.
void register_module(nanobind::handle module) {
  add_period_classes(module);
  add_leg_classes(module);
  add_cashflow_row_class(module);
}

}  // namespace korb::cashflows::py
