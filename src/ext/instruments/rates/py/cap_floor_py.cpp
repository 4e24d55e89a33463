// SPDX-License-Identifier: MIT
// Python class PyCapFloor.

#include <string>

#include "cashflows/py/rows_py.hpp"
#include "instruments/py/readers.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "models/black.hpp"
#include "pybind/classes.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::rates::py {

namespace nb = nanobind;
using namespace korb::py;
using namespace instruments::py;

namespace {

// The order of this table is the Python signature, and each default fills in an argument that is
// left out. A cap with no strike, vol or type given is an at-zero cap with zero vol on 1,000,000,
// paid quarterly ("q").
constexpr Params kCapFloorParams{
    "PyCapFloor",
    {required("effective"), required("termination"), with_float("strike", 0.0),
     with_float("vol", 0.0), with_float("notional", 1000000.0), with_str("frequency", "q"),
     with_str("cap_floor_type", "cap"), with_str("model", "black76"),
     with_str("convention", "act360"), with_str("currency", "USD")}};
constexpr Params kCapNpvParams{"npv", {required("disc_curve"), required("forecast_curve")}};
constexpr Params kCapCashflowsParams{"cashflows",
                                     {required("disc_curve"), required("forecast_curve")}};

// Every argument is read and converted before any option text is parsed. So within one call, the
// numeric reads with the Finite rule are applied before an unknown frequency, type, model or day
// count is met.
PyCapFloor make_cap_floor(const Arguments& a) {
  CapFloor c;
  c.effective = a.as_date("effective");
  c.termination = a.as_date("termination");
  c.strike = a.as_float("strike", NumberRule::Finite);
  c.vol = a.as_float("vol", NumberRule::Finite);
  c.notional = a.as_float("notional", NumberRule::Finite);
  const std::string frequency = a.as_str("frequency");
  const std::string type = a.as_str("cap_floor_type");
  const std::string model = a.as_str("model");
  const std::string convention = a.as_str("convention");
  c.currency = a.as_str("currency");
  c.frequency = parse_frequency(frequency);
  c.convention = parse_day_count(convention);
  // The cap/floor type parser returns a Result, which value_or_raise turns into a Python error.
  c.cap_floor_type = value_or_raise(parse_cap_floor_type(type));
  c.model = parse_vol_model(model);
  // The vol is checked on its own, once the model has been parsed into the terms.
  value_or_raise(models::check_vol(c.vol));
  // The terms are moved into the scheduled form, and c is not read after this. A schedule that
  // could not be built is reported through schedule_status and raised here, so no PyCapFloor
  // exists with a failed schedule.
  ScheduledCapFloor scheduled(std::move(c));
  value_or_raise(scheduled.schedule_status());
  return {std::move(scheduled)};
}

// The discount curve is read first, then the forecast curve.
struct CapCurves {
  curves::CurveBox disc;
  curves::CurveBox forecast;
};

CapCurves cap_curves_of(const Arguments& a) {
  // The discount curve is extracted in its own statement before the forecast curve. A bad
  // disc_curve argument therefore raises before forecast_curve is looked at.
  curves::CurveBox disc = extract_curve_ref(a.object("disc_curve"));
  return {std::move(disc), extract_curve_ref(a.object("forecast_curve"))};
}

Number cap_npv(const PyCapFloor& c, const Arguments& a) {
  const CapCurves curves = cap_curves_of(a);
  // Year fractions are checked against the discount curve, whose first date is today for option
  // times. This check runs before the curve-kind check and before any pricing.
  value_or_raise(c.cap.check_year_fractions(*curves.disc));
  check_curve_kinds(*curves.disc, "disc_curve", *curves.forecast, "forecast_curve");
  return c.cap.npv(*curves.disc, *curves.forecast);
}

nb::object cap_cashflows(const PyCapFloor& c, const Arguments& a) {
  const CapCurves curves = cap_curves_of(a);
  value_or_raise(c.cap.check_year_fractions(*curves.disc));
  check_curve_kinds(*curves.disc, "disc_curve", *curves.forecast, "forecast_curve");
  // The rows come from the same scheduled cap and curves as cap_npv, after the same checks in the
  // same order, so they sum to its value.
  return cashflows::py::rows_into_py_list(c.cap.cashflows(*curves.disc, *curves.forecast));
}

// The repr shows no terms.
std::string cap_repr(const PyCapFloor&) { return "CapFloor(...)"; }

}  // namespace

// The model names in the docstring come from models::to_string, so the text names the same
// spellings that the model parser is given.
void register_cap_floor(nb::handle module) {
  const std::string doc =
      "A cap or floor priced caplet by caplet with Black-76 or Bachelier; the strike in "
      "percent.\n" +
      fill("`vol` is lognormal for \"" + std::string(models::to_string(models::VolModel::Black76)) +
           "\", normal in decimal rate units for \"" +
           std::string(models::to_string(models::VolModel::Bachelier)) +
           "\"; a positive notional buys the options. Today is the first date of the discount "
           "curve (its first node date, a parametric curve's base date): each caplet's time to "
           "fixing is the act/365F years from today to its period start, and a period that starts "
           "on or before today is worth its intrinsic value on the forward rate. A caplet paid "
           "(at its period end) before today takes no part in the value or the table; one paid on "
           "today counts, as a bond's flow on its evaluation date does in "
           "`PyBondInstrument.npv`.");
  ClassBuilder<PyCapFloor>(module, "PyCapFloor", doc.c_str())
      .init<kCapFloorParams, make_cap_floor>()
      .repr<cap_repr>()
      .doc_style(DocStyle::Plain)
      .method<kCapNpvParams, cap_npv>(
          "The sum of the discounted caplets (floorlets): forward rates on `forecast_curve`,\n"
          "discount factors on `disc_curve`, option times from the first date of `disc_curve`,\n"
          "today; caplets paid before today are left out, one paid on today counts.")
      .method<kCapCashflowsParams, cap_cashflows>(
          "One \"Caplet\" or \"Floorlet\" row per period paid on or after the first date of\n"
          "`disc_curve`, in period order: the rows add up to npv.")
      .finish();
}

}  // namespace korb::instruments::rates::py
