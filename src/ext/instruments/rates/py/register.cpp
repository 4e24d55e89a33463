// SPDX-License-Identifier: MIT
#include "instruments/rates/py/rates_py.hpp"

namespace korb::instruments::rates::py {

void register_swaps(nanobind::handle module);
void register_ois(nanobind::handle module);
void register_deposit(nanobind::handle module);

void register_classes(nanobind::handle module) {
  register_swaps(module);
  register_ois(module);
  register_deposit(module);
}

}  // namespace korb::instruments::rates::py
