// SPDX-License-Identifier: MIT
// Python class PyIRFuture.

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

// Parameter order and defaults of the Python constructor. The quote is a price of 100.0 under
// "price", and sigma, tick_size, notional_multiplier and contract_size default to None.
constexpr Params kFutureParams{
    "PyIRFuture",
    {required("effective"), required("termination"), with_float("price", 100.0),
     with_float("notional", 1000000.0), with_float("convexity_adjustment", 0.0),
     with_str("convention", "act360"), with_str("quote_convention", "price"), with_none("sigma"),
     with_none("tick_size"), with_none("notional_multiplier"), with_none("contract_size")}};

// All arguments are read in signature order before the two option texts are parsed. The date order
// and the record's rules are checked last.
PyIRFuture make_future(const Arguments& a) {
  IRFutureInstrument f;
  f.start = a.as_date("effective");
  f.end = a.as_date("termination");
  f.price = a.as_float("price", NumberRule::Finite);
  f.notional = a.as_float("notional", NumberRule::Finite);
  f.convexity_adjustment = a.as_float("convexity_adjustment", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  const std::string quote_convention = a.as_str("quote_convention");
  // A volatility, stored with the contract: check() refuses one that is not finite or below 0.
  f.sigma = a.optional_float("sigma");
  f.tick_size = a.optional_float("tick_size", NumberRule::Finite);
  f.notional_multiplier = a.optional_float("notional_multiplier", NumberRule::Finite);
  f.contract_size = a.optional_float("contract_size", NumberRule::Finite);
  f.convention = parse_day_count(convention);
  // The quote-convention parser returns a Result and raises on an unknown text.
  f.quote_convention = value_or_raise(parse_quote_convention(quote_convention));
  // check(f) also checks the date order, but under the names start and end. Running this check
  // first makes a reversed pair report effective and termination, the names the caller used.
  value_or_raise(check_date_order(f.start, f.end, "effective", "termination"));
  value_or_raise(check(f));
  return {f};
}

// npv and cashflows take the contract's year fraction without a calendar or a termination date;
// rate and spread take none.
void check_year_fraction(const IRFutureInstrument& f) {
  // npv computes the contract's year fraction without a calendar or termination option. A
  // convention that needs either is refused here, with "PyIRFuture" in the error.
  value_or_raise(calendar::check_dcf_without_options(f.convention, f.end, "PyIRFuture"));
}

Number future_npv(const PyIRFuture& f, const Arguments& a) {
  // The discount curve is read from the arguments but enters no figure, because the value is
  // undiscounted and uses only the forecast curve.
  const CurvePair c = curves_of(a);
  check_year_fraction(f.future);
  value_or_raise(check_accrual_time(f.future, Pricing::Npv, "PyIRFuture"));
  return npv(f.future, *c.forecast);
}

Number future_rate(const PyIRFuture& f, const Arguments& a) {
  const CurvePair c = curves_of(a);
  // The accrual check for Pricing::Rate runs without a year-fraction check, since the rate is the
  // forecast forward alone and computes no dcf here.
  value_or_raise(check_accrual_time(f.future, Pricing::Rate, "PyIRFuture"));
  return rate(f.future, *c.forecast);
}

double future_spread(const PyIRFuture& f, const Arguments& a) {
  // The curves are still read, so that a bad argument raises as elsewhere.
  const CurvePair c = curves_of(a);
  return spread(f.future);
}

nb::object future_cashflows(const PyIRFuture& f, const Arguments& a) {
  const CurvePair c = curves_of(a);
  check_year_fraction(f.future);
  value_or_raise(check_accrual_time(f.future, Pricing::Npv, "PyIRFuture"));
  std::vector<cashflows::CashflowRow> rows;
  // The forecast curve is passed as the row's curve after the same checks as future_npv, so the
  // row's cashflow equals that npv for the same curves.
  rows.push_back(to_cashflow_row(f.future, c.forecast.get()));
  return cashflows::py::rows_into_py_list(std::move(rows));
}

std::string future_repr(const PyIRFuture&) { return "IRFuture(...)"; }

}  // namespace

// The docstring warns that `price` changes meaning with quote_convention, and that the optional
// fields enter no figure.
void register_future(nb::handle module) {
  ClassBuilder<PyIRFuture>(module, "PyIRFuture",
                           "An interest-rate future on the forward rate of its period; quoted "
                           "as a price or a decimal rate.\n"
                           "A positive notional gains when the forecast forward rises above the "
                           "quoted rate.\nWarning: `price` is a price (95.25) with "
                           "quote_convention \"price\" but a decimal\nrate (0.0475) with "
                           "\"rate\"; `convexity_adjustment` is a decimal added to that rate.\n"
                           "`sigma` (a volatility, finite and at least 0), `tick_size`, "
                           "`notional_multiplier` and\n`contract_size` are stored with the "
                           "contract and enter no figure.")
      .init<kFutureParams, make_future>()
      .repr<future_repr>()
      .doc_style(DocStyle::Plain)
      .method<kNpvParams, future_npv>(with_curves_doc(
          "(F - R) x notional x dcf, undiscounted: F the forecast curve's forward rate, R the\n"
          "quoted rate plus the convexity adjustment."))
      .method<kRateParams, future_rate>(with_curves_doc(
          "The forecast curve's forward rate over the period, a decimal (no quote, no convexity\n"
          "adjustment)."))
      .method<kSpreadParams, future_spread>(with_curves_doc("0.0: the quote sets the rate."))
      .method<kCashflowsParams, future_cashflows>(
          with_curves_doc("The one \"IRFuture\" row, undiscounted (df 1.0), its cashflow the npv."))
      .finish();
}

}  // namespace korb::instruments::rates::py
