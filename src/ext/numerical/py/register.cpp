// SPDX-License-Identifier: MIT
#include "numerical/py/register.hpp"

namespace korb::numerical::py {

void register_module(nanobind::handle) {}

}  // namespace korb::numerical::py
