// SPDX-License-Identifier: MIT
#include "instruments/py/register.hpp"

namespace korb::instruments::py {

void register_module(nanobind::handle) {}

}  // namespace korb::instruments::py
