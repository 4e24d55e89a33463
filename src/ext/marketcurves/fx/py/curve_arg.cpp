// SPDX-License-Identifier: MIT
#include "marketcurves/fx/py/curve_arg.hpp"

#include "marketcurves/py/curve_copy.hpp"

namespace korb::fx::py {

// Delegates to the shared copier, so every fx class accepts the same curve kinds and gets an owned
// copy.
curves::CurveBox extract_curve_ref(nb::handle h) {
  return curves::py::copy_node_or_parametric_curve(h);
}

}  // namespace korb::fx::py
