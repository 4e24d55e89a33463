// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "instruments/rates/deposit.hpp"
#include "instruments/rates/irs.hpp"
#include "instruments/rates/ois.hpp"

namespace korb::instruments::rates::py {

/// The Python class PyInterestRateSwap: one swap, never changed after construction.
struct PyInterestRateSwap {
  InterestRateSwap swap;
};

/// The Python class PyOvernightIndexedSwap.
struct PyOvernightIndexedSwap {
  OvernightIndexedSwap swap;
};

/// The Python class PyDeposit.
struct PyDeposit {
  DepositInstrument deposit;
};

/// Adds the rates classes to the `instruments` submodule, in order.
void register_classes(nanobind::handle module);

}  // namespace korb::instruments::rates::py
