// SPDX-License-Identifier: MIT
// Python class PyDeposit.

#include <nanobind/stl/string.h>

#include <string>

#include "cashflows/py/rows_py.hpp"
#include "instruments/py/readers.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/module_tree.hpp"

namespace korb::instruments::rates::py {

namespace nb = nanobind;
using namespace korb::py;
using instruments::py::CurvePair;
using instruments::py::parse_curves;
using nb::arg;

namespace {

constexpr const char* kDepositArgs[] = {"effective", "termination", "rate", "notional",
                                        "convention"};

DepositInstrument read_deposit(nb::args args, nb::kwargs kwargs) {
  PyObject* v[std::size(kDepositArgs)];
  bind_arguments("PyDeposit", kDepositArgs, 2, args, kwargs, v);
  DepositInstrument d;
  d.start = read_date(nb::handle(v[0]), "effective");
  d.end = read_date(nb::handle(v[1]), "termination");
  d.rate = v[2] == nullptr ? 0.0 : read_float(nb::handle(v[2]), "rate");
  d.notional = v[3] == nullptr ? 1000000.0 : read_float(nb::handle(v[3]), "notional");
  const std::string convention =
      v[4] == nullptr ? std::string("act360") : read_str(nb::handle(v[4]), "convention");
  d.convention = instruments::py::parse_day_count(convention);
  return d;
}

}  // namespace

void register_deposit(nb::handle module) {
  auto cls = nb::class_<PyDeposit>(
      module, "PyDeposit",
      "PyDeposit(effective, termination, rate=0.0, notional=1000000.0, convention=\"act360\")"
      "\n--\n\n"
      "A simple-interest deposit; its rate is a decimal.");
  cls.def("__init__",
          [](PyDeposit* self, nb::args args, nb::kwargs kwargs) {
            new (self) PyDeposit{read_deposit(std::move(args), std::move(kwargs))};
          })
      .def(
          "npv",
          [](const PyDeposit& p, nb::handle curves) {
            const CurvePair c = parse_curves(curves);
            return number_to_py(npv(p.deposit, *c.disc));
          },
          arg("curves").none(), nb::sig("def npv($self, curves)"))
      .def(
          "rate",
          [](const PyDeposit& p, nb::handle curves) {
            const CurvePair c = parse_curves(curves);
            return number_to_py(rate_from_curve(p.deposit, *c.disc));
          },
          arg("curves").none(), nb::sig("def rate($self, curves)"))
      .def(
          "spread",
          [](const PyDeposit&, nb::handle curves) {
            // The curves are still read, so that a bad argument raises as elsewhere.
            const CurvePair c = parse_curves(curves);
            return 0.0;
          },
          arg("curves").none(), nb::sig("def spread($self, curves)"))
      .def(
          "cashflows",
          [](const PyDeposit& p, nb::handle curves) {
            const CurvePair c = parse_curves(curves);
            std::vector<cashflows::CashflowRow> rows;
            rows.push_back(to_cashflow_row(p.deposit, c.disc.get()));
            return cashflows::py::rows_into_py_list(std::move(rows));
          },
          arg("curves").none(), nb::sig("def cashflows($self, curves)"))
      .def("__repr__", [](const PyDeposit&) { return std::string("Deposit(...)"); });
  add_class(module, cls);
}

}  // namespace korb::instruments::rates::py
