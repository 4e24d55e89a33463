// SPDX-License-Identifier: MIT
#include "marketcurves/credit.hpp"

#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

// Checks run in order (dates ascending, hazard rates at least zero, finite recovery rate), and the
// first failure is returned.
Result<void> check(const CreditCurveFields& fields) {
  if (Result<void> ascending = fields.nodes.check_ascending(); !ascending) return ascending;
  if (Result<void> hazards =
          fields.nodes.check_values("nodes (hazard rates)", Nodes::Rule::AtLeastZero);
      !hazards)
    return hazards;
  return check_number(fields.recovery_rate, NumberRule::Finite, "recovery_rate");
}

Result<CreditImpliedCurve> CreditImpliedCurve::build(CreditCurveFields fields) {
  // Sorting first lets build take nodes in any order, whereas from_fields refuses nodes that are
  // not ascending.
  fields.nodes.sort_keys();
  return from_fields(std::move(fields));
}

Result<CreditImpliedCurve> CreditImpliedCurve::from_fields(CreditCurveFields fields) {
  if (Result<void> checked = check(fields); !checked) return unexpected(checked.error());
  return Result<CreditImpliedCurve>(std::in_place, FactoryKey<CreditImpliedCurve>(),
                                    std::move(fields));
}

// The hazard rate is flat over each span between node dates: S = exp(-sum of hazard times year
// fraction). With two nodes d0 < d1 and a date after d1, the sum is h0*dcf(d0,d1) +
// h1*dcf(d1,date). A date between them stops after h0*dcf(d0,date).
Number CreditImpliedCurve::survival_probability(Date date) const {
  const Nodes& nodes = fields_.nodes;
  const calendar::DayCountConvention convention = fields_.convention;
  const std::size_t n = nodes.size();
  if (n == 0 || nodes.date(0) >= date) return 1.0;
  Number sum = 0.0;
  for (std::size_t i = 0; i < n && nodes.date(i) < date; ++i) {
    const Date end = i + 1 < n ? nodes.date(i + 1) : date;
    const double f = curve_dcf(convention, nodes.date(i), std::min(date, end));
    sum = std::move(sum) + nodes.get_value_at_index(i) * f;
    // The span that reached `date` ends the sum; any later nodes add nothing.
    if (!(end < date)) break;
  }
  return exp(-std::move(sum));
}

Number CreditImpliedCurve::zero_rate(Date start, Date end) const {
  const double f = curve_dcf(fields_.convention, start, end);
  const Number a = survival_probability(start);
  const Number b = survival_probability(end);
  // The rate comes from the ratio of survival probabilities, -ln(S(end)/S(start)) divided by the
  // year fraction from start to end.
  return -log(b / a) / f;
}

bool CreditImpliedCurve::may_refuse_queries() const {
  return calendar::dcf_may_need_options(fields_.convention) ||
         calendar::dcf_may_be_zero(fields_.convention);
}

// The survival probability takes a year fraction from each node date before `date` to the next
// node date or `date`, whichever comes first; none on or before the first node date.
Result<void> CreditImpliedCurve::check_discount_factor(Date date, std::string_view who) const {
  const Nodes& nodes = fields_.nodes;
  const std::size_t n = nodes.size();
  // This follows the loop of survival_probability, checking each span's end date the way the sum
  // would take it.
  if (n == 0 || nodes.date(0) >= date) return {};
  for (std::size_t i = 0; i < n && nodes.date(i) < date; ++i) {
    const Date end = i + 1 < n ? nodes.date(i + 1) : date;
    if (Result<void> f =
            calendar::check_dcf_without_options(fields_.convention, std::min(date, end), who);
        !f)
      return f;
    if (!(end < date)) break;
  }
  return {};
}

Result<void> CreditImpliedCurve::check_rate(Date start, Date end, std::string_view who) const {
  // The rate's own year fraction is checked at `end`, then each survival probability, then the
  // fraction from start to end.
  if (Result<void> f = calendar::check_dcf_without_options(fields_.convention, end, who); !f)
    return f;
  if (Result<void> a = check_discount_factor(start, who); !a) return a;
  if (Result<void> b = check_discount_factor(end, who); !b) return b;
  return calendar::check_rate_fraction(fields_.convention, start, end, who);
}

}  // namespace korb::curves
