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
  ClassBuilder<PyDeposit>(
      module, "PyDeposit",
      "A simple-interest deposit; its rate is a decimal.\n"
      "A positive notional receives the principal at `effective` and repays it with interest at\n"
      "`termination`. Warning: `rate` is a decimal (0.05 is 5%), unlike the percent of swaps.")
      .init<kDepositParams, make_deposit>()
      .repr<deposit_repr>()
      .doc_style(DocStyle::Plain)
      .method<kNpvParams, deposit_npv>(with_curves_doc(
          "(1 - D x (rate x dcf + 1)) x notional, D the discount curve's factor at termination."))
      .method<kRateParams, deposit_rate>(with_curves_doc(
          "The simple rate the discount curve implies, a decimal: (1 / D - 1) / dcf."))
      .method<kSpreadParams, deposit_spread>(
          with_curves_doc("0.0: a deposit pays its own rate alone."))
      .method<kCashflowsParams, deposit_cashflows>(with_curves_doc(
          "The one \"Deposit\" row: the interest, paid at termination, on the discount curve."))
      .finish();
}

}  // namespace korb::instruments::rates::py
