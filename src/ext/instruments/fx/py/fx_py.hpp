// SPDX-License-Identifier: MIT
#pragma once

// The Python classes of the FX instruments, each holding one record built by its constructor and
// never changed afterwards.

#include <nanobind/nanobind.h>

#include "instruments/fx/fx_forward.hpp"
#include "instruments/fx/ndirs.hpp"
#include "instruments/fx/xcs.hpp"

namespace korb::instruments::fx::py {

/// The Python class FXForward.
struct PyFXForwardInst {
  FXForwardInstrument forward;
};

/// The Python class NDF.
struct PyNDFInstrument {
  FXForwardInstrument forward;
};

/// The Python class CrossCurrencySwap.
struct PyXCS {
  CrossCurrencySwap swap;
};

/// The Python class NDXCS.
struct PyNDXCSInstrument {
  CrossCurrencySwap swap;
};

/// The Python class NDIRS.
struct PyNDIRSInstrument {
  InterestRateSwap swap;
};

/// Adds the FX classes to the `instruments` submodule in this order: CrossCurrencySwap,
/// FXForward, NDF, NDIRS, NDXCS.
void register_classes(nanobind::handle module);

}  // namespace korb::instruments::fx::py
