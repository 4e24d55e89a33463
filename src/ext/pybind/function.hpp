// SPDX-License-Identifier: MIT
#pragma once

// Module-level functions as CPython built-in functions: the docstring is taken as written (a
// signature line and "--" give __text_signature__) and arguments arrive by vectorcall.

#include <nanobind/nanobind.h>

#include <cstddef>
#include <span>

namespace korb::py {

namespace nb = nanobind;

/// Every parameter may be given by position.
inline constexpr std::size_t kAllPositional = static_cast<std::size_t>(-1);

/// Binds vectorcall arguments to the parameters `names`, by position or keyword, into `out`;
/// parameters from `n_required` on are optional and stay null when not given. Raises TypeError
/// for missing, repeated, surplus or unknown arguments, in CPython's words.
/// The first `n_positional_only` parameters cannot be given by keyword; the parameters from
/// `n_positional` on can be given by keyword only.
void bind_arguments(const char* func, std::span<const char* const> names, std::size_t n_required,
                    PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    std::span<PyObject*> out, std::size_t n_positional_only = 0,
                    std::size_t n_positional = kAllPositional);

/// The same for arguments collected as *args and **kwargs (the values stay borrowed from them).
void bind_arguments(const char* func, std::span<const char* const> names, std::size_t n_required,
                    nb::args args, nb::kwargs kwargs, std::span<PyObject*> out,
                    std::size_t n_positional_only = 0);

/// Binds the tuple and dict arguments of a Py_tp_init slot like `bind_arguments`; `kwargs` may
/// be null.
void bind_tuple_arguments(const char* func, std::span<const char* const> names,
                          std::size_t n_required, PyObject* args, PyObject* kwargs,
                          std::span<PyObject*> out, std::size_t n_positional_only = 0,
                          std::size_t n_positional = kAllPositional);

/// Creates the built-in function described by `def` (METH_FASTCALL | METH_KEYWORDS) as a
/// function of `module`, and lists it in the module's `__all__`.
void add_function(nb::handle module, const PyMethodDef& def);

}  // namespace korb::py
