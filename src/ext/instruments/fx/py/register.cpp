// SPDX-License-Identifier: MIT
#include "instruments/fx/py/fx_py.hpp"

namespace korb::instruments::fx::py {

// Declarations of the registrars that register_classes calls.
void register_xcs(nanobind::handle module);
void register_forward(nanobind::handle module);
void register_ndf(nanobind::handle module);
void register_ndirs(nanobind::handle module);
void register_ndxcs(nanobind::handle module);

// Calls the registrars in turn on one module; an exception from one stops those after it.
void register_classes(nanobind::handle module) {
  register_xcs(module);
  register_forward(module);
  register_ndf(module);
  register_ndirs(module);
  register_ndxcs(module);
}

}  // namespace korb::instruments::fx::py
