// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include <optional>
#include <string>

#include "instruments/instrument.hpp"
#include "instruments/py/readers.hpp"
#include "instruments/rates/cap_floor.hpp"
#include "instruments/rates/deposit.hpp"
#include "instruments/rates/fra.hpp"
#include "instruments/rates/future.hpp"
#include "instruments/rates/irs.hpp"
#include "instruments/rates/ois.hpp"
#include "instruments/rates/sbs.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "instruments/rates/zcs.hpp"

namespace korb::py {
class Arguments;
}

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

/// The arguments of a fixed-for-floating swap, converted for their types, with the option texts
/// still to parse; each class reads them in its own signature order.
struct SwapArgs {
  SwapTerms terms;
  std::string frequency, convention, float_convention, fixing_method;
  instruments::py::CalendarArgument calendar;
  std::string modifier, stub;
};

/// Reads the parameters that lead the signature of every fixed-for-floating swap class, in
/// order: effective, termination, frequency, fixed_rate, notional, convention,
/// float_convention, fixing_method, spread.
SwapArgs read_leading_swap_args(const korb::py::Arguments& a);

/// Parses the option texts in their order (the fixing method only where `with_fixing`), then
/// the per-leg amortizations of `a` ("amortization", "fixed_amortization",
/// "float_amortization") and the calendar.
SwapTerms parse_swap_terms(const korb::py::Arguments& a, SwapArgs&& s, bool with_fixing);

/// Adds the rates classes to the `instruments` submodule, in order.
void register_classes(nanobind::handle module);

}  // namespace korb::instruments::rates::py
