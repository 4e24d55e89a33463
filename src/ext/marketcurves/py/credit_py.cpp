// SPDX-License-Identifier: MIT
// Python class CreditImpliedCurve.

#include "core/format.hpp"
#include "json/documents/implied_documents.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/implied.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/implied_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

constexpr Params kCreditParams{"CreditImpliedCurve",
                               {required("nodes"), with_str("convention", "act360"),
                                with_float("recovery_rate", 0.4), with_str("id", "credit_curve")}};
constexpr Params kSurvivalParams{"survival_probability", {required("date")}};

CreditImpliedCurve make_credit_curve(const Arguments& a) {
  const std::string dc_text = a.as_str("convention");
  const double recovery = a.as_float("recovery_rate");
  std::string name = a.as_str("id");
  // A braced list is evaluated from left to right: the nodes are read before the day count is
  // parsed, each field built in its place.
  return value_or_raise(CreditImpliedCurve::build(
      {parse_nodes(a.object("nodes")), parse_day_count(dc_text), recovery, std::move(name)}));
}

Number survival_probability(const CreditImpliedCurve& c, const Arguments& a) {
  return c.survival_probability(a.as_date("date"));
}

std::string credit_id(const CreditImpliedCurve& c) { return c.id(); }
double credit_recovery_rate(const CreditImpliedCurve& c) { return c.recovery_rate(); }

std::string credit_repr(const CreditImpliedCurve& c) {
  return "CreditImpliedCurve(id='" + c.id() + "', nodes=" + std::to_string(c.nodes().size()) +
         ", recovery_rate=" + format_plain(c.recovery_rate()) + ")";
}

}  // namespace

void register_credit_curve(nb::handle module) {
  using Curve = CreditImpliedCurve;
  ClassBuilder<Curve> cls(module, "CreditImpliedCurve");
  cls.final()
      .doc_style(DocStyle::Plain)
      .init<kCreditParams, make_credit_curve>()
      .method<kSurvivalParams, survival_probability>();
  add_date_queries(cls)
      .method<kShiftParams, shift_method<Curve, transforms::shift_credit_curve>>()
      .method<kTranslateParams, days_method<Curve, transforms::translate_credit_curve>>();
  add_json_members(cls)
      .getter<credit_id>("id", "")
      .getter<credit_recovery_rate>("recovery_rate", "")
      .repr<credit_repr>()
      .finish();
}

}  // namespace korb::curves::py
