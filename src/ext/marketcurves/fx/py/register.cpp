// SPDX-License-Identifier: MIT
#include "marketcurves/fx/py/register.hpp"

namespace korb::fx::py {

void register_module(nanobind::handle) {}

}  // namespace korb::fx::py
