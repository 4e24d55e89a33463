// SPDX-License-Identifier: MIT
// Python class PyDeposit.

#include <string>
#include <utility>
#include <vector>

#include "calendar/day_count.hpp"
#include "cashflows/py/rows_py.hpp"
#include "core/input_rules.hpp"
#include "instruments/py/curve_methods.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::rates::py {

namespace nb = nanobind;
using namespace korb::py;
using namespace instruments::py;

namespace {

// Parameter order and defaults of the Python constructor: a deposit with only dates given has rate
// 0.0 on 1,000,000, act360.
constexpr Params kDepositParams{
    "PyDeposit",
    {required("effective"), required("termination"), with_float("rate", 0.0),
     with_float("notional", 1000000.0), with_str("convention", "act360")}};

// The date order is checked here under the Python names effective and termination, before the
// stored record's own rules in check(d). A reversed pair therefore reports the names the caller
// used.
PyDeposit make_deposit(const Arguments& a) {
  DepositInstrument d;
  d.start = a.as_date("effective");
  d.end = a.as_date("termination");
  d.rate = a.as_float("rate", NumberRule::Finite);
  d.notional = a.as_float("notional", NumberRule::Finite);
  d.convention = parse_day_count(a.as_str("convention"));
  value_or_raise(check_date_order(d.start, d.end, "effective", "termination"));
  value_or_raise(check(d));
  // The deposit is returned by value inside the Python object; it is not changed after
  // construction.
  return {d};
}

// npv, rate and cashflows take the deposit's year fraction without a calendar or a termination
// date; spread takes none.
void check_year_fraction(const DepositInstrument& d) {
  // No calendar or termination option is passed when the deposit's year fraction is taken. A
  // convention that cannot be computed without them is refused here, and "PyDeposit" names the
  // class in the error.
  value_or_raise(calendar::check_dcf_without_options(d.convention, d.end, "PyDeposit"));
}

Number deposit_npv(const PyDeposit& p, const Arguments& a) {
  // The curves are read before the year fraction is checked, so a bad curve argument raises first.
  // Only the discount curve enters the value.
  const CurvePair c = curves_of(a);
  check_year_fraction(p.deposit);
  return npv(p.deposit, *c.disc);
}

Number deposit_rate(const PyDeposit& p, const Arguments& a) {
  const CurvePair c = curves_of(a);
  check_year_fraction(p.deposit);
  // The rate divides by dcf, so the accrual check for Pricing::Rate refuses a period that counts
  // no time before the division is reached.
  value_or_raise(check_accrual_time(p.deposit, Pricing::Rate, "PyDeposit"));
  return rate_from_curve(p.deposit, *c.disc);
}

double deposit_spread(const PyDeposit& p, const Arguments& a) {
  // The curves are still read, so that a bad argument raises as elsewhere.
  const CurvePair c = curves_of(a);
  // The deposit's spread is fixed and reads no curve.
  return spread(p.deposit);
}

nb::object deposit_cashflows(const PyDeposit& p, const Arguments& a) {
  const CurvePair c = curves_of(a);
  check_year_fraction(p.deposit);
  std::vector<cashflows::CashflowRow> rows;
  // The row builder takes a possibly null pointer; here it gets the discount curve returned by
  // curves_of, never the forecast curve.
  rows.push_back(to_cashflow_row(p.deposit, c.disc.get()));
  return cashflows::py::rows_into_py_list(std::move(rows));
}

std::string deposit_repr(const PyDeposit&) { return "Deposit(...)"; }

}  // namespace

// The deposit's rate is a decimal, while the swaps in this module take percent. The class
// docstring warns of this, so a caller passing 5 for 5% is told to pass 0.05.
void register_deposit(nb::handle module) {
  ClassBuilder<PyDeposit>(
      module, "PyDeposit",
      "A simple-interest deposit; its rate is a decimal.\n"
      "A positive notional receives the principal at `effective` and repays it with interest at\n"
      "`termination`. Every figure reads the discount factors of both dates from the curve's\n"
      "first date (today), so a deposit that starts later (spot, forward) is priced on the\n"
      "curve's forward over its own period; one that started before the curve's first date\n"
      "reads the curve extrapolated back to `effective`.\n"
      "Warning: `rate` is a decimal (0.05 is 5%), unlike the percent of swaps.")
      .init<kDepositParams, make_deposit>()
      .repr<deposit_repr>()
      .doc_style(DocStyle::Plain)
      .method<kNpvParams, deposit_npv>(with_curves_doc(
          "The present value today: (DF(effective) - DF(termination) x (rate x dcf + 1)) x\n"
          "notional, DF the discount curve's factors from its first date."))
      .method<kRateParams, deposit_rate>(with_curves_doc(
          "The simple forward rate the discount curve implies over the deposit's period, a\n"
          "decimal: (DF(effective) / DF(termination) - 1) / dcf. ValueError where dcf counts no\n"
          "time (no days, or a 30/360 night from the 30th to the 31st)."))
      .method<kSpreadParams, deposit_spread>(
          with_curves_doc("0.0: a deposit pays its own rate alone."))
      .method<kCashflowsParams, deposit_cashflows>(with_curves_doc(
          "The one \"Deposit\" row: the interest, paid at termination; its df is\n"
          "DF(termination) from the curve's first date, so its npv is the interest's value today."))
      .finish();
}

}  // namespace korb::instruments::rates::py
