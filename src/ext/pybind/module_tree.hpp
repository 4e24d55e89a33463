// SPDX-License-Identifier: MIT
#pragma once

// Building the tree of submodules: plain module objects with short names, each with an
// `__all__` that lists what was added in order.

#include <nanobind/nanobind.h>

namespace korb::py {

namespace nb = nanobind;

/// Appends `name` to the module's `__all__`, creating the list when absent.
void append_all(nb::handle module, const char* name);

/// Sets the module attribute `name` to `value` and lists it in `__all__`.
void add_object(nb::handle module, const char* name, nb::handle value);

/// Gives a class created in `module` the dotted module name of its submodule and lists it.
void add_class(nb::handle module, nb::handle type);

/// Sets the docstring of the property `name` of a class (nanobind takes an empty one for none).
void set_property_doc(nb::handle type, const char* name, const char* doc);

/// Returns a new, empty module named `name` (not entered into sys.modules).
nb::object new_submodule(const char* name);

/// Attaches a submodule to the root under the last component of its `__name__`.
void attach_submodule(nb::handle root, nb::handle submodule);

/// The dotted name that classes of a submodule report as their module.
nb::str qualified_module_name(nb::handle module);

}  // namespace korb::py
