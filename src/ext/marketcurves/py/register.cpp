// SPDX-License-Identifier: MIT
#include "marketcurves/py/register.hpp"

#include "marketcurves/py/composite_py.hpp"
#include "marketcurves/py/implied_py.hpp"
#include "marketcurves/py/layered_py.hpp"
#include "marketcurves/py/node_curves_py.hpp"
#include "marketcurves/py/parametric_py.hpp"

namespace korb::curves::py {

// Adds each group of classes to the one submodule by a single call, in this sequence; the node
// curves come first, and the fitted bond curve is added last.
void register_module(nanobind::handle module) {
  register_node_curves(module);
  register_credit_curve(module);
  register_composite(module);
  register_fx_implied_curve(module);
  register_nelson_siegel(module);
  register_smith_wilson(module);
  register_forward_curve(module);
  register_layered_curves(module);
  register_ir_implied_curve(module);
  register_fitted_bond_curve(module);
}

}  // namespace korb::curves::py
