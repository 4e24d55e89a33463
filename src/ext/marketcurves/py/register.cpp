// SPDX-License-Identifier: MIT
#include "marketcurves/py/register.hpp"

namespace korb::curves::py {

void register_module(nanobind::handle) {}

}  // namespace korb::curves::py
