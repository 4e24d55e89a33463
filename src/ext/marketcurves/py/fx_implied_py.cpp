// SPDX-License-Identifier: MIT
// Python class FXImpliedCurve.

#include <map>
#include <optional>
#include <string>

#include "calendar/day_count.hpp"
#include "json/documents/implied_documents.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/implied.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/implied_py.hpp"
#include "marketcurves/py/node_curves_py.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Every argument may be passed by position or keyword. Only `id` has a default, None.
constexpr Params kFXImpliedParams{
    "FXImpliedCurve",
    {required("cashflow_ccy"), required("collateral_ccy"), required("fx_rates"),
     required("fx_settlements"), required("collateral_curve"), required("cashflow_curve"),
     with_none("id")}};

// Anything that is not a DiscountCurve raises an error naming the argument and the type it got,
// e.g. "expected DiscountCurve, not LineCurve".
const DiscountCurve& read_discount_curve(nb::handle h, const char* name) {
  const DiscountCurve* c = as_discount_curve(h);
  if (c == nullptr) raise_argument_error(name, "expected DiscountCurve, not " + py_type_name(h));
  return *c;
}

std::map<std::string, Date> read_settlements(const Arguments& a) {
  std::map<std::string, Date> out;
  auto settlements = read_dict(a.object("fx_settlements"), "fx_settlements", read_str, read_date);
  // `insert_or_assign` means that if the read pairs repeat a currency code, its last date wins.
  for (auto& [code, date] : settlements) out.insert_or_assign(std::move(code), date);
  return out;
}

// Between two currencies every discount factor combines the spot rate with both curves: they
// must not mix dual kinds (the rates carry first-order derivatives). In one currency only the
// cash-flow curve is read.
void check_dual_kinds(const FXImpliedCurve& c) {
  // In one currency no spot rate enters the discount factors, so the dual kinds need no check.
  if (c.cashflow_ccy() == c.collateral_ccy()) return;
  // Each curve is passed with its argument name, so a mismatch can name the curve at fault. The FX
  // rates are checked along with them.
  fx::py::check_dual_kinds(
      {{"collateral_curve", &c.collateral_curve()}, {"cashflow_curve", &c.cashflow_curve()}},
      &c.fx_rates());
}

FXImpliedCurve make_fx_implied(const Arguments& a) {
  const std::string cashflow_ccy = a.as_str("cashflow_ccy");
  const std::string collateral_ccy = a.as_str("collateral_ccy");
  // A braced list is evaluated from left to right: the arguments are read in signature order,
  // each field built in its place; the id, read last, is set by `build`.
  FXImpliedCurveFields fields{cashflow_ccy,
                              collateral_ccy,
                              a.read("fx_rates", fx::py::read_fx_rates),
                              read_settlements(a),
                              a.read("collateral_curve", read_discount_curve),
                              a.read("cashflow_curve", read_discount_curve),
                              {}};
  // `id` is read last, after the curves, so errors still come in signature order. When it is None,
  // `build` names the curve "proxy_<cashflow>_<collateral>".
  std::optional<std::string> id = a.optional_str("id");
  FXImpliedCurve curve = value_or_raise(FXImpliedCurve::build(std::move(fields), std::move(id)));
  // The check runs on the built curve, so the errors from `build` are raised before a dual-kind
  // mismatch.
  check_dual_kinds(curve);
  return curve;
}

// For example, EUR flows collateralised in USD with the default id read
// "FXImpliedCurve(cashflow='EUR', collateral='USD', id='proxy_EUR_USD')".
std::string fx_implied_repr(const FXImpliedCurve& c) {
  return "FXImpliedCurve(cashflow='" + c.cashflow_ccy() + "', collateral='" + c.collateral_ccy() +
         "', id='" + c.id() + "')";
}

}  // namespace

void register_fx_implied_curve(nb::handle module) {
  using Curve = FXImpliedCurve;
  ClassBuilder<Curve> cls(
      module, "FXImpliedCurve",
      "The discount curve of `cashflow_ccy` flows collateralised in `collateral_ccy`, from the "
      "two\n"
      "DiscountCurves and the FX spot rates (`fx_rates`, an FXRates); its discount factors equal\n"
      "the cash-flow curve's and carry the FX variables. `fx_settlements` is stored only; `id`\n"
      "None gives \"proxy_<cashflow>_<collateral>\".");
  cls.final().doc_style(DocStyle::Plain).init<kFXImpliedParams, make_fx_implied>();
  // `shift` reads `bp` under the ShiftBp rule, and `translate` reads `days` as an int64. A Result
  // error from either transform is raised as a ValueError by `transform_value`.
  add_date_queries(cls)
      .method<kShiftParams, shift_method<Curve, transforms::shift_fx_implied_curve>>(
          "A new curve whose cash-flow curve is shifted by `bp` basis points (from -10000 to\n"
          "10000).")
      .method<kTranslateParams, days_method<Curve, transforms::translate_fx_implied_curve>>(
          "A new curve with both discount curves translated by `days` (whole days).");
  // The JSON members are added in a second statement, because the chain above ends at its
  // semicolon.
  add_json_members(cls).repr<fx_implied_repr>().finish();
}

}  // namespace korb::curves::py
