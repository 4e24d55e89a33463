// SPDX-License-Identifier: MIT
#include "marketcurves/py/register.hpp"

#include "marketcurves/py/composite_py.hpp"
#include "marketcurves/py/node_curves_py.hpp"

namespace korb::curves::py {

void register_module(nanobind::handle module) {
  register_node_curves(module);
  register_composite(module);
}

}  // namespace korb::curves::py
