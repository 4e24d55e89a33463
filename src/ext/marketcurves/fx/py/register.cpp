// SPDX-License-Identifier: MIT
#include "marketcurves/fx/py/register.hpp"

#include "marketcurves/fx/py/fx_py.hpp"

namespace korb::fx::py {

void register_module(nanobind::handle module) {
  // FXPair and FXRates are added before FXForwards.
  add_pair_and_rates(module);
  add_forwards(module);
}

}  // namespace korb::fx::py
