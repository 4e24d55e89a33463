// SPDX-License-Identifier: MIT
#include "instruments/rates/py/rates_py.hpp"

namespace korb::instruments::rates::py {

// Each rates class's registration function is declared here so that register_classes can call it.
void register_swaps(nanobind::handle module);
void register_fra(nanobind::handle module);
void register_zcs(nanobind::handle module);
void register_sbs(nanobind::handle module);
void register_ois(nanobind::handle module);
void register_deposit(nanobind::handle module);
void register_future(nanobind::handle module);
void register_cap_floor(nanobind::handle module);

void register_classes(nanobind::handle module) {
  // Classes are added to the module in this fixed order, swaps first and the cap/floor last.
  register_swaps(module);
  register_fra(module);
  register_zcs(module);
  register_sbs(module);
  register_ois(module);
  register_deposit(module);
  register_future(module);
  register_cap_floor(module);
}

}  // namespace korb::instruments::rates::py
