// SPDX-License-Identifier: MIT
// Python class FittedBondCurve.

#include <nanobind/stl/string.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "instruments/credit/py/credit_py.hpp"
#include "marketcurves/fitted.hpp"
#include "marketcurves/py/curve_queries.hpp"
#include "marketcurves/py/parametric_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/module_tree.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using instruments::credit::BondInstrument;
using instruments::credit::py::PyBondInstrument;
using nb::arg;

namespace {

constexpr const char* kNotABond =
    "Each bond must be a FixedRateBond, ZeroCouponBond, Bill, FloatRateNote, StepUpBond, "
    "AmortizingBond, PIKBond, SubPeriodFRN, CappedFloatRateNote, or PyBondInstrument";

// A bond object of the module, or nullptr (no error pending) for anything else.
const PyBondInstrument* bond_object(nb::handle h) {
  if (!nb::isinstance<PyBondInstrument>(h) || !nb::inst_ready(h)) return nullptr;
  return nb::inst_ptr<PyBondInstrument>(h);
}

// Returns a copy of the bond held in the object's `_inner` attribute, tried first, or of the
// object itself when it is a bond object.
BondInstrument extract_bond_instrument(nb::handle h) {
  PyObject* inner = PyObject_GetAttrString(h.ptr(), "_inner");
  if (inner == nullptr) {
    PyErr_Clear();
  } else {
    const nb::object owned = nb::steal(inner);
    if (const PyBondInstrument* b = bond_object(owned)) return b->bond;
  }
  if (const PyBondInstrument* b = bond_object(h)) return b->bond;
  raise_value_error(kNotABond);
}

std::optional<std::vector<double>> optional_floats(nb::handle h, const char* name) {
  if (h.is_none()) return std::nullopt;
  return read_float_list(h, name);
}

std::optional<double> optional_float(nb::handle h, const char* name) {
  if (h.is_none()) return std::nullopt;
  return read_float(h, name);
}

const char* model_name(const FittedCurveInner& c) {
  switch (c.index()) {
    case 0:
      return "NS";
    case 1:
      return "NSS";
    default:
      return "SW";
  }
}

FittedBondCurve make_fitted(nb::handle bonds, nb::handle clean_prices, nb::handle settlement,
                            nb::handle model, nb::handle convention, nb::handle base_date,
                            nb::handle weights, nb::handle initial_params, nb::handle max_iter,
                            nb::handle func_tol, nb::handle ufr, nb::handle alpha, nb::handle id) {
  // Arguments are converted in signature order; the bond objects are read after the model.
  const nb::object bond_items = read_sequence(bonds, "bonds");
  const std::vector<double> prices = read_float_list(clean_prices, "clean_prices");
  const Date settle = read_date(settlement, "settlement");
  const std::string model_text = read_str(model, "model");
  const std::string dc_text = read_str(convention, "convention");
  const std::optional<Date> base =
      base_date.is_none() ? std::nullopt : std::optional<Date>(read_date(base_date, "base_date"));
  const auto w = optional_floats(weights, "weights");
  const auto x0 = optional_floats(initial_params, "initial_params");
  std::optional<std::size_t> iterations;
  if (!max_iter.is_none())
    iterations = read_uint(max_iter, "max_iter", std::numeric_limits<uint32_t>::max());
  const auto tol = optional_float(func_tol, "func_tol");
  const auto u = optional_float(ufr, "ufr");
  const auto a = optional_float(alpha, "alpha");
  std::string name = read_str(id, "id");

  std::string upper = model_text;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  FittedModel fitted_model;
  if (upper == "NS") {
    fitted_model = fitted::NelsonSiegelModel{};
  } else if (upper == "NSS") {
    fitted_model = fitted::NelsonSiegelSvenssonModel{};
  } else if (upper == "SW") {
    if (!u) raise_value_error("ufr is required for SmithWilson model");
    if (!a) raise_value_error("alpha is required for SmithWilson model");
    fitted_model = fitted::SmithWilsonModel{*u, *a};
  } else {
    raise_value_error("model must be 'NS', 'NSS', or 'SW', got '" + model_text + "'");
  }

  const Py_ssize_t n = PySequence_Size(bond_items.ptr());
  if (n < 0) throw nb::python_error();
  std::vector<BondInstrument> native;
  native.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    const nb::object item = nb::steal(PySequence_GetItem(bond_items.ptr(), i));
    if (!item.is_valid()) throw nb::python_error();
    native.push_back(extract_bond_instrument(item));
  }
  const auto dc = parse_day_count(dc_text);
  return FittedBondCurve::fit(native, prices, settle, fitted_model, dc, base.value_or(settle), w,
                              x0, iterations, tol, std::move(name));
}

std::string fitted_repr(const FittedBondCurve& c) {
  char rmse[512];
  std::snprintf(rmse, sizeof rmse, "%.6f", c.rmse);
  return std::string("FittedBondCurve(model='") + model_name(c.curve) + "', rmse=" + rmse +
         ", converged=" + (c.converged ? "true" : "false") + ")";
}

}  // namespace

void register_fitted_bond_curve(nb::handle module) {
  using Curve = FittedBondCurve;
  auto cls = nb::class_<Curve>(
      module, "FittedBondCurve", nb::is_final(),
      "FittedBondCurve(bonds, clean_prices, settlement, model=\"NS\", *, convention=\"act365f\", "
      "base_date=None, weights=None, initial_params=None, max_iter=None, func_tol=None, "
      "ufr=None, alpha=None, id=\"\")\n--\n\n");
  cls.def(
      "__init__",
      [](Curve* self, nb::handle bonds, nb::handle clean_prices, nb::handle settlement,
         nb::handle model, nb::handle convention, nb::handle base_date, nb::handle weights,
         nb::handle initial_params, nb::handle max_iter, nb::handle func_tol, nb::handle ufr,
         nb::handle alpha, nb::handle id) {
        new (self) Curve(make_fitted(bonds, clean_prices, settlement, model, convention, base_date,
                                     weights, initial_params, max_iter, func_tol, ufr, alpha, id));
      },
      arg("bonds"), arg("clean_prices"), arg("settlement"), arg("model") = "NS", nb::kw_only(),
      arg("convention") = "act365f", arg("base_date").none() = nb::none(),
      arg("weights").none() = nb::none(), arg("initial_params").none() = nb::none(),
      arg("max_iter").none() = nb::none(), arg("func_tol").none() = nb::none(),
      arg("ufr").none() = nb::none(), arg("alpha").none() = nb::none(), arg("id") = "");
  add_date_queries<Curve>(cls);
  cls.def_prop_ro("rmse", [](const Curve& c) { return c.rmse; })
      .def_prop_ro("converged", [](const Curve& c) { return c.converged; })
      .def_prop_ro("iterations", [](const Curve& c) { return c.iterations; })
      .def_prop_ro("objective", [](const Curve& c) { return c.objective; })
      .def(
          "pricing_errors",
          [](const Curve& c) {
            nb::list out;
            for (double e : c.pricing_errors) out.append(nb::float_(e));
            return out;
          },
          nb::sig("def pricing_errors($self)"))
      .def(
          "curve",
          [](const Curve& c) -> nb::object {
            return std::visit(
                [](const auto& inner) { return nb::cast(inner, nb::rv_policy::copy); }, c.curve);
          },
          nb::sig("def curve($self)"),
          "Return the inner fitted curve as a Python object (NelsonSiegel, NelsonSiegelSvensson, "
          "or SmithWilson).")
      .def("__repr__", fitted_repr);
  add_class(module, cls);
}

}  // namespace korb::curves::py
