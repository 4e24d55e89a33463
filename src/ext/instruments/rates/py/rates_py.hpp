// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "instruments/rates/cap_floor.hpp"
#include "instruments/rates/deposit.hpp"
#include "instruments/rates/fra.hpp"
#include "instruments/rates/future.hpp"
#include "instruments/rates/irs.hpp"
#include "instruments/rates/ois.hpp"
#include "instruments/rates/sbs.hpp"
#include "instruments/rates/zcs.hpp"

namespace korb::instruments::rates::py {

/// The Python class PyInterestRateSwap: one swap, never changed after construction.
struct PyInterestRateSwap {
  InterestRateSwap swap;
};

/// The Python class PyForwardRateAgreement.
struct PyForwardRateAgreement {
  ForwardRateAgreement fra;
};

/// The Python class PyZeroCouponSwap.
struct PyZeroCouponSwap {
  ZeroCouponSwap swap;
};

/// The Python class PySingleBasisSwap.
struct PySingleBasisSwap {
  SingleBasisSwap swap;
};

/// The Python class PyOvernightIndexedSwap.
struct PyOvernightIndexedSwap {
  OvernightIndexedSwap swap;
};

/// The Python class PyDeposit.
struct PyDeposit {
  DepositInstrument deposit;
};

/// The Python class PyIRFuture.
struct PyIRFuture {
  IRFutureInstrument future;
};

/// The Python class PyCapFloor: a cap or floor, which is not an `Instrument` kind.
struct PyCapFloor {
  ScheduledCapFloor cap;
};

/// Adds the rates classes to the `instruments` submodule, in order.
void register_classes(nanobind::handle module);

}  // namespace korb::instruments::rates::py
