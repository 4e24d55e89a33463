// SPDX-License-Identifier: MIT
#include "calendar/py/register.hpp"

namespace korb::calendar::py {

void register_module(nanobind::handle) {}

}  // namespace korb::calendar::py
