// SPDX-License-Identifier: MIT
// Python class CreditImpliedCurve.

#include <algorithm>

#include "calendar/day_count.hpp"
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

// Raises the ValueError of a survival probability to `date` (query `who`) one of whose year
// fractions the curve's day count cannot give without a calendar or a termination date: one
// from each node date before `date` to the next node date or `date`, whichever comes first;
// none on or before the first node date.
void check_survival_year_fractions(const CreditImpliedCurve& c, Date date, const char* who) {
  value_or_raise(c.check_discount_factor(date, who));
}

Number survival_probability(const CreditImpliedCurve& c, const Arguments& a) {
  const Date date = a.as_date("date");
  check_survival_year_fractions(c, date, "survival_probability");
  return c.survival_probability(date);
}

Number credit_discount_factor(const CreditImpliedCurve& c, const Arguments& a) {
  const Date date = a.as_date("date");
  check_survival_year_fractions(c, date, "discount_factor");
  return c.discount_factor(date);
}

// The average hazard rate takes the year fraction from start to end, then the survival
// probabilities to both dates, and divides by the year fraction.
Number credit_rate(const CreditImpliedCurve& c, const Arguments& a, const char* who) {
  const Date start = a.as_date("start");
  const Date end = a.as_date("end");
  value_or_raise(c.check_rate(start, end, who));
  return c.zero_rate(start, end);
}

Number credit_zero_rate(const CreditImpliedCurve& c, const Arguments& a) {
  return credit_rate(c, a, "zero_rate");
}

Number credit_forward_rate(const CreditImpliedCurve& c, const Arguments& a) {
  return credit_rate(c, a, "forward_rate");
}

std::string credit_id(const CreditImpliedCurve& c) { return c.id(); }
double credit_recovery_rate(const CreditImpliedCurve& c) { return c.recovery_rate(); }

std::string credit_repr(const CreditImpliedCurve& c) {
  return "CreditImpliedCurve(id='" + c.id() + "', nodes=" + std::to_string(c.nodes().size()) +
         ", recovery_rate=" + format_positional(c.recovery_rate()) + ")";
}

}  // namespace

void register_credit_curve(nb::handle module) {
  using Curve = CreditImpliedCurve;
  ClassBuilder<Curve> cls(
      module, "CreditImpliedCurve",
      "A credit curve of piecewise-flat hazard rates.\n"
      "`nodes` {date: hazard rate}: the node values are hazard rates (decimals per year, finite\n"
      "and at least zero), not survival probabilities; rate i holds from date i to date i + 1,\n"
      "the last for ever after. Survival Q(d) = exp(-sum of rate x year fraction);\n"
      "`recovery_rate` (decimal) is stored only.");
  cls.final()
      .doc_style(DocStyle::Plain)
      .init<kCreditParams, make_credit_curve>()
      .method<kSurvivalParams, survival_probability>(
          "The probability of survival to `date`: exp(-sum of hazard rate x year fraction from\n"
          "the first node date); 1.0 on or before the first node date.")
      .method<kDiscountFactorParams, credit_discount_factor>(
          "The survival probability to `date`, as survival_probability(date).")
      .method<kZeroRateParams, credit_zero_rate>(
          "The average hazard rate from `start` to `end`, a decimal per year:\n"
          "-ln(Q(end) / Q(start)) / year fraction in the curve's day count.")
      .method<kForwardRateParams, credit_forward_rate>(
          "The same figure as zero_rate(start, end): the average hazard rate between the dates.")
      .method<kShiftParams, shift_method<Curve, transforms::shift_credit_curve>>(
          "A new curve with bp/10000 added to every hazard rate (`bp` in basis points, from\n"
          "-10000 to 10000); a hazard rate taken below zero raises ValueError.")
      .method<kTranslateParams, days_method<Curve, transforms::translate_credit_curve>>(
          kTranslateNodesDoc);
  add_json_members(cls)
      .getter<credit_id>("id", "The curve's id.")
      .getter<credit_recovery_rate>("recovery_rate", "The recovery rate given, a decimal.")
      .repr<credit_repr>()
      .finish();
}

}  // namespace korb::curves::py
