// SPDX-License-Identifier: MIT
#pragma once

// Readers that convert Python arguments into native values, raising TypeError (wrong type)
// or OverflowError (integer out of range) with the argument's name.

#include <nanobind/nanobind.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "autodiff/number.hpp"

namespace korb::py {

namespace nb = nanobind;

/// Returns the Python type name of `h` for messages.
std::string py_type_name(nb::handle h);

/// Raises TypeError "argument '<name>': <what>".
[[noreturn]] void raise_argument_error(const char* name, const std::string& what);

/// Converts like Python's float(): float, int, bool, objects with __float__ or __index__.
double read_float(nb::handle h, const char* name);
/// Returns the float value of `h`, or nothing (no Python error pending) when it has none.
std::optional<double> try_float(nb::handle h);
/// Reads a str.
std::string read_str(nb::handle h, const char* name);
/// Reads a Python int into [lo, hi]; a non-int raises TypeError, out of range OverflowError.
int64_t read_int(nb::handle h, const char* name, int64_t lo, int64_t hi);
uint64_t read_uint(nb::handle h, const char* name, uint64_t hi);
/// Reads a bool (True or False only).
bool read_bool(nb::handle h, const char* name);

/// Returns a strong reference to the items of a sequence (a str is refused).
nb::object read_sequence(nb::handle h, const char* name);
std::vector<std::string> read_str_list(nb::handle h, const char* name);
std::vector<double> read_float_list(nb::handle h, const char* name);
/// Reads a sequence of ints, each in [lo, hi] (TypeError or OverflowError like `read_int`).
std::vector<int64_t> read_int_list(nb::handle h, const char* name, int64_t lo, int64_t hi);

/// Returns nothing for None, else the reader's result.
template <class F>
auto read_optional(nb::handle h, F reader) -> std::optional<decltype(reader(h))> {
  if (h.is_none()) return std::nullopt;
  return reader(h);
}

/// Wraps a Number as a Python float, a new Dual or a new Dual2.
nb::object number_to_py(Number&& x);
nb::object number_to_py(const Number& x);

}  // namespace korb::py
