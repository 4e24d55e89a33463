// SPDX-License-Identifier: MIT
// Python class PyDeposit.

#include <string>
#include <utility>
#include <vector>

#include "cashflows/py/rows_py.hpp"
#include "instruments/py/curve_methods.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "pybind/classes.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::rates::py {

namespace nb = nanobind;
using namespace korb::py;
using namespace instruments::py;

namespace {

constexpr Params kDepositParams{
    "PyDeposit",
    {required("effective"), required("termination"), with_float("rate", 0.0),
     with_float("notional", 1000000.0), with_str("convention", "act360")}};

PyDeposit make_deposit(const Arguments& a) {
  DepositInstrument d;
  d.start = a.as_date("effective");
  d.end = a.as_date("termination");
  d.rate = a.as_float("rate");
  d.notional = a.as_float("notional");
  d.convention = parse_day_count(a.as_str("convention"));
  return {d};
}

Number deposit_npv(const PyDeposit& p, const Arguments& a) {
  return npv(p.deposit, *curves_of(a).disc);
}

Number deposit_rate(const PyDeposit& p, const Arguments& a) {
  return rate_from_curve(p.deposit, *curves_of(a).disc);
}

double deposit_spread(const PyDeposit& p, const Arguments& a) {
  // The curves are still read, so that a bad argument raises as elsewhere.
  const CurvePair c = curves_of(a);
  return spread(p.deposit);
}

nb::object deposit_cashflows(const PyDeposit& p, const Arguments& a) {
  const CurvePair c = curves_of(a);
  std::vector<cashflows::CashflowRow> rows;
  rows.push_back(to_cashflow_row(p.deposit, c.disc.get()));
  return cashflows::py::rows_into_py_list(std::move(rows));
}

std::string deposit_repr(const PyDeposit&) { return "Deposit(...)"; }

}  // namespace

void register_deposit(nb::handle module) {
  ClassBuilder<PyDeposit>(module, "PyDeposit", "A simple-interest deposit; its rate is a decimal.")
      .init<kDepositParams, make_deposit>()
      .repr<deposit_repr>()
      .doc_style(DocStyle::Plain)
      .method<kNpvParams, deposit_npv>()
      .method<kRateParams, deposit_rate>()
      .method<kSpreadParams, deposit_spread>()
      .method<kCashflowsParams, deposit_cashflows>()
      .finish();
}

}  // namespace korb::instruments::rates::py
