// SPDX-License-Identifier: MIT
// Python class PyForwardRateAgreement.

#include <optional>
#include <string>

#include "calendar/day_count.hpp"
#include "cashflows/py/rows_py.hpp"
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

// Parameter order and defaults of the Python constructor. The calendar defaults to None, which
// read_calendar_argument turns into the calendar argument that build_calendar receives.
constexpr Params kFraParams{
    "PyForwardRateAgreement",
    {required("effective"), required("termination"), with_float("notional", 1000000.0),
     with_float("fixed_rate", 0.0), with_str("convention", "act360"),
     with_str("fixing_method", "rfr_payment_delay"), with_none("calendar")}};

// Each argument is read in signature order, then the option texts are parsed and the calendar is
// built. The agreement itself comes from build_fra, whose failure, such as a period over no days,
// raises before check(fra) runs.
PyForwardRateAgreement make_fra(const Arguments& a) {
  FraTerms t;
  t.effective = a.as_date("effective");
  t.termination = a.as_date("termination");
  t.notional = a.as_float("notional", NumberRule::Finite);
  t.fixed_rate = a.as_float("fixed_rate", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  const std::string fixing_method = a.as_str("fixing_method");
  const CalendarArgument calendar = read_calendar_argument(a.object("calendar"), "calendar");
  t.convention = parse_day_count(convention);
  t.fixing_method = parse_fixing_method(fixing_method);
  t.calendar = build_calendar(calendar);
  // build_fra returns a Result, so an agreement that cannot be built never reaches the Python
  // object.
  ForwardRateAgreement fra = value_or_raise(build_fra(t));
  value_or_raise(check(fra));
  return {std::move(fra)};
}

// The fixed amount of npv and cashflows takes its year fraction without a calendar or a
// termination date; rate and spread take none.
void check_year_fraction(const PyForwardRateAgreement& f) {
  // Only the fixed period's convention and end are checked, because only the fixed amount takes a
  // year fraction here.
  const cashflows::FixedPeriod& p = f.fra.fixed_period;
  value_or_raise(
      calendar::check_dcf_without_options(p.convention, p.end, "PyForwardRateAgreement"));
}

Number fra_npv(const PyForwardRateAgreement& f, const Arguments& a) {
  // The order is: curves read, fixed year fraction, curve-kind check, then accrual time for
  // Pricing::Npv. Any of these raises before npv reads either curve.
  const CurvePair c = curves_of(a);
  check_year_fraction(f);
  check_one_kind(c);
  value_or_raise(check_accrual_time(f.fra, Pricing::Npv, "PyForwardRateAgreement"));
  return npv(f.fra, *c.disc, *c.forecast);
}

// No year-fraction check is made because the fixed amount is not computed. Only the forecast curve
// gives the rate; the discount curve is still read from the arguments.
Number fra_rate(const PyForwardRateAgreement& f, const Arguments& a) {
  const CurvePair c = curves_of(a);
  value_or_raise(check_accrual_time(f.fra, Pricing::Rate, "PyForwardRateAgreement"));
  return rate(f.fra, *c.forecast);
}

double fra_spread(const PyForwardRateAgreement& f, const Arguments& a) {
  // The curves are still read, so that a bad argument raises as elsewhere.
  const CurvePair c = curves_of(a);
  return spread(f.fra);
}

nb::object fra_cashflows(const PyForwardRateAgreement& f, const Arguments& a) {
  // The same checks run in the same order as fra_npv, so a set of curves refused by one is refused
  // by the other.
  const CurvePair c = curves_of(a);
  check_year_fraction(f);
  check_one_kind(c);
  value_or_raise(check_accrual_time(f.fra, Pricing::Npv, "PyForwardRateAgreement"));
  // Both curves are passed as pointers to the row builder, which yields the fixed row, then the
  // float row.
  return cashflows::py::rows_into_py_list(cashflows(f.fra, c.disc.get(), c.forecast.get()));
}

std::string fra_repr(const PyForwardRateAgreement&) { return "ForwardRateAgreement(...)"; }

}  // namespace

// The class text is followed by the shared calendar text, because the constructor takes a calendar
// argument.
void register_fra(nb::handle module) {
  const std::string doc =
      std::string(
          "A forward rate agreement: a fixed period against an overnight period over the same "
          "dates; the fixed rate in percent, the rate a decimal.\n"
          "Both are paid at termination; a positive notional pays fixed. An agreement over no\n"
          "days (effective == termination) has no rate and raises ValueError when built.\n\n") +
      kCalendarDoc;
  ClassBuilder<PyForwardRateAgreement>(module, "PyForwardRateAgreement", doc.c_str())
      .init<kFraParams, make_fra>()
      .repr<fra_repr>()
      .doc_style(DocStyle::Plain)
      .method<kNpvParams, fra_npv>(with_curves_doc(
          "The fixed period's value plus the overnight period's (rate on the forecast curve),\n"
          "both discounted on the discount curve; ValueError where the agreement's day count\n"
          "counts no time over the period (a 30/360 night to the 31st)."))
      .method<kRateParams, fra_rate>(with_curves_doc(
          "The forecast curve's forward rate over the period, a decimal; the fixed rate plays no\n"
          "part."))
      .method<kSpreadParams, fra_spread>(
          with_curves_doc("0.0: the overnight period carries no spread."))
      .method<kCashflowsParams, fra_cashflows>(
          with_curves_doc("The \"Fixed\" row, then the \"Float\" row."))
      .finish();
}

}  // namespace korb::instruments::rates::py
