// SPDX-License-Identifier: MIT
// The extension module korb._korb_ext: builds and attaches the eight submodules.

#include <nanobind/nanobind.h>

#include "autodiff/py/dual_py.hpp"
#include "calendar/py/register.hpp"
#include "cashflows/py/register.hpp"
#include "instruments/py/register.hpp"
#include "marketcurves/fx/py/register.hpp"
#include "marketcurves/py/register.hpp"
#include "numerical/py/register.hpp"
#include "pybind/errors.hpp"
#include "pybind/module_tree.hpp"
#include "solver/py/register.hpp"

namespace nb = nanobind;

namespace korb {

namespace {

using RegisterFn = void (*)(nb::handle);

struct Submodule {
  const char* name;
  RegisterFn fill;
};

// Creation order of the submodule tree.
constexpr Submodule kSubmodules[] = {
    {"autodiff", autodiff::py::register_module},
    {"calendar", calendar::py::register_module},
    {"curves", curves::py::register_module},
    {"cashflows", cashflows::py::register_module},
    {"instruments", instruments::py::register_module},
    {"solver", solver::py::register_module},
    {"fx", fx::py::register_module},
    {"numerical", numerical::py::register_module},
};

void build_tree(nb::handle root) {
  for (const Submodule& s : kSubmodules) {
    nb::object sub = py::new_submodule(s.name);
    s.fill(sub);
    py::attach_submodule(root, sub);
  }
}

}  // namespace

}  // namespace korb

NB_MODULE(_korb_ext, m) {
  nb::set_leak_warnings(false);
  korb::py::register_exception_translators();
  m.attr("__doc__") = "";
  korb::build_tree(m);
}
