// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include <optional>
#include <string>

#include "instruments/credit/cds.hpp"

namespace korb::instruments::credit::py {

/// The Python class CreditDefaultSwap: one swap, never changed after construction, with its
/// dates prepared for valuation.
struct PyCDS {
  PreparedCds prepared;
  /// The ValueError of the figures that take the premium periods' year fractions, when the day
  /// count cannot give them without a calendar or a termination date; found once when built.
  std::optional<std::string> premium_refusal;
  const CreditDefaultSwap& cds() const { return prepared.swap(); }
};

/// Adds the class CreditDefaultSwap to the `instruments` submodule.
void register_cds(nanobind::handle module);

}  // namespace korb::instruments::credit::py
