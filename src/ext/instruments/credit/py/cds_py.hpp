// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "instruments/credit/cds.hpp"

namespace korb::instruments::credit::py {

/// The Python class CreditDefaultSwap: one swap, never changed after construction, with its
/// dates prepared for valuation.
struct PyCDS {
  PreparedCds prepared;
  const CreditDefaultSwap& cds() const { return prepared.swap(); }
};

/// Adds the class CreditDefaultSwap to the `instruments` submodule.
void register_cds(nanobind::handle module);

}  // namespace korb::instruments::credit::py
