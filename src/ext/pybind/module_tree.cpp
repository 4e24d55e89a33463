// SPDX-License-Identifier: MIT
#include "pybind/module_tree.hpp"

#include <nanobind/stl/string.h>

#include <string>

#include "core/internal_error.hpp"
#include "pybind/errors.hpp"

namespace korb::py {

namespace {
// Prefixed to a submodule's `__name__` by qualified_module_name: a submodule named "dates" gives
// "korb._korb_ext.dates".
constexpr const char* kRootName = "korb._korb_ext";
}

// An existing `__all__` is reused only if it is a list, so a tuple raises TypeError. Otherwise a
// new list is stored on the module before the append, so later calls extend that same list. Names
// are not checked for duplicates: adding one twice lists it twice.
void append_all(nb::handle module, const char* name) {
  nb::object all;
  if (nb::hasattr(module, "__all__")) {
    all = module.attr("__all__");
    if (!PyList_Check(all.ptr())) raise_type_error("`__all__` must be a list");
  } else {
    all = nb::list();
    module.attr("__all__") = all;
  }
  nb::str text(name);
  if (PyList_Append(all.ptr(), text.ptr()) != 0) {
    // Clears the pending Python exception before the internal error is raised, so the two errors
    // are not both outstanding.
    PyErr_Clear();
    internal_error("could not append to `__all__`");
  }
}

void add_object(nb::handle module, const char* name, nb::handle value) {
  // The name is listed first; if listing fails, the attribute is never set.
  append_all(module, name);
  module.attr(name) = value;
}

nb::str qualified_module_name(nb::handle module) {
  const std::string short_name = nb::cast<std::string>(module.attr("__name__"));
  return nb::str((std::string(kRootName) + "." + short_name).c_str());
}

void add_class(nb::handle module, nb::handle type) {
  // Set before listing, so the class's repr shows the dotted submodule name rather than the one it
  // was created with.
  type.attr("__module__") = qualified_module_name(module);
  const std::string name = nb::cast<std::string>(type.attr("__name__"));
  add_object(module, name.c_str(), type);
}

void set_property_doc(nb::handle type, const char* name, const char* doc) {
  type.attr(name).attr("__doc__") = nb::str(doc);
}

nb::object new_submodule(const char* name) {
  PyObject* m = PyModule_New(name);
  if (m == nullptr) throw nb::python_error();
  return nb::steal(m);
}

void attach_submodule(nb::handle root, nb::handle submodule) {
  std::string name = nb::cast<std::string>(submodule.attr("__name__"));
  // "korb._korb_ext.dates" is attached as "dates"; a name without a dot is used whole.
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(dot + 1);
  add_object(root, name.c_str(), submodule);
}

}  // namespace korb::py
