// SPDX-License-Identifier: MIT
// The function `bootstrap` of the submodule `solver`.

#include "solver/py/bootstrap_py.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "solver/bootstrap.hpp"
#include "solver/py/readers.hpp"

namespace korb::solver::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

bool given(PyObject* o) { return o != nullptr && o != Py_None; }

std::size_t read_count(PyObject* o, const char* name) {
  return static_cast<std::size_t>(read_uint(o, name, std::numeric_limits<std::size_t>::max()));
}

template <class F>
void for_each_list_item(nb::handle list, F f) {
  // The length is read on every step: a reader may run Python code that changes the list.
  for (Py_ssize_t i = 0; i < PyList_Size(list.ptr()); ++i) {
    nb::object item = nb::borrow(PyList_GET_ITEM(list.ptr(), i));
    f(item, static_cast<std::size_t>(i));
  }
}

PyObject* py_bootstrap(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"curves",      "instruments", "target_curve_idx",
                                             "tol",         "max_outer",   "max_brent",
                                             "bracket_low", "bracket_high"};
    PyObject* v[std::size(kNames)];
    bind_arguments("bootstrap", kNames, 3, args, nargs, kwnames, v);
    const nb::handle curve_list = read_list(v[0], "curves");
    const nb::handle instrument_list = read_list(v[1], "instruments");
    const std::size_t target = read_count(v[2], "target_curve_idx");
    bootstrap::BootstrapSettings settings;
    if (given(v[3])) settings.tol = read_float(v[3], "tol");
    if (given(v[4])) settings.max_outer = read_count(v[4], "max_outer");
    if (given(v[5])) settings.max_brent = read_count(v[5], "max_brent");
    if (given(v[6])) settings.bracket_low = read_float(v[6], "bracket_low");
    if (given(v[7])) settings.bracket_high = read_float(v[7], "bracket_high");

    std::vector<CurveRef> curves;
    for_each_list_item(curve_list, [&](nb::handle item, std::size_t) {
      curves.push_back(extract_curve_ref(item));
    });
    if (target >= curves.size())
      raise_value_error("target_curve_idx " + std::to_string(target) + " out of range (have " +
                        std::to_string(curves.size()) + " curves)");
    std::vector<bootstrap::BootstrapInstrument> instruments;
    for_each_list_item(instrument_list, [&](nb::handle item, std::size_t i) {
      instruments.push_back(read_bootstrap_instrument(item, i));
    });

    if (auto error = bootstrap::bootstrap(instruments, curves, target, settings))
      raise_value_error(bootstrap::message(*error));
    return curve_to_py(curves[target]).release().ptr();
  });
}

const PyMethodDef kBootstrap = {
    "bootstrap", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(py_bootstrap)),
    METH_FASTCALL | METH_KEYWORDS,
    "bootstrap(curves, instruments, target_curve_idx, tol=None, max_outer=None, "
    "max_brent=None, bracket_low=None, bracket_high=None)\n--\n\n"
    "Calibrate one curve node by node with Brent's method.\n\n"
    "Instrument i (counted from 0) fixes free node i of the target curve: node i + 1 of a\n"
    "DiscountCurve (its first discount factor stays), node i of the other kinds. Passes over\n"
    "all instruments repeat until every one reprices to its target.\n\n"
    "Args:\n"
    "    curves: list of DiscountCurve, LineCurve, CreditImpliedCurve or ForwardCurve objects\n"
    "        (copied; the objects passed in never change)\n"
    "    instruments: list of dicts with keys \"instrument\", \"target\" (the quote in the\n"
    "        instrument's rate units), and optionally \"disc_curve_idx\" (default 0),\n"
    "        \"forecast_curve_idx\" (default: the discount curve) and \"label\"\n"
    "    target_curve_idx: index in curves of the curve to calibrate\n"
    "    tol: tolerance of each search and of the final residuals (default 1e-12)\n"
    "    max_outer: maximum number of passes over the instruments (default 10)\n"
    "    max_brent: maximum iterations of each search (default 100)\n"
    "    bracket_low: lower end of each search, in node units (default -0.05)\n"
    "    bracket_high: upper end of each search, in node units (default 0.30); the defaults\n"
    "        suit rate nodes: give a bracket of discount factors (such as 0.2 and 1.5) for a\n"
    "        DiscountCurve\n\n"
    "Returns:\n"
    "    The calibrated target curve, a new object of the same type as the input curve"};

}  // namespace

void register_bootstrap(nb::handle module) { add_function(module, kBootstrap); }

}  // namespace korb::solver::py
