// SPDX-License-Identifier: MIT
#include "cashflows/py/register.hpp"

namespace korb::cashflows::py {

void register_module(nanobind::handle) {}

}  // namespace korb::cashflows::py
