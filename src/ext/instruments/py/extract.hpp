// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include <optional>

#include "instruments/instrument.hpp"

namespace korb::instruments::py {

/// Returns a copy of the record of an instrument object, or nothing when `h` is none; an object
/// made by `__new__` alone raises TypeError.
std::optional<Instrument> try_extract_instrument(nanobind::handle h);

/// Returns a copy of the record of an instrument object; anything else raises ValueError.
Instrument extract_instrument(nanobind::handle h);

}  // namespace korb::instruments::py
