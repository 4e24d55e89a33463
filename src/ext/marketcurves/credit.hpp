// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "calendar/day_count.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// A credit curve of piecewise-flat hazard rates (decimals per year); its discount factor is
/// the survival probability.
class CreditImpliedCurve final : public CurveQuery {
 public:
  CreditImpliedCurve() = default;
  /// Stores the fields as given; `nodes` must be sorted by date.
  CreditImpliedCurve(Nodes nodes, calendar::DayCountConvention convention, double recovery_rate,
                     std::string id)
      : nodes(std::move(nodes)),
        convention(convention),
        recovery_rate(recovery_rate),
        id(std::move(id)) {}

  /// Returns exp(-sum of h_i x dcf(t_i, min(date, t_(i+1)))) over the nodes before `date`, the
  /// last hazard extending without end; the plain float 1.0 on or before the first node date.
  Number survival_probability(Date date) const;

  Number discount_factor(Date date) const override { return survival_probability(date); }
  /// Returns -ln(Q(end) / Q(start)) / dcf(start, end), the year fraction taken first; equal
  /// dates give NaN.
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<CreditImpliedCurve>(*this);
  }

  Nodes nodes;  ///< hazard rates by date; hazard i applies from date i to date i + 1
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  double recovery_rate = 0.4;  ///< kept for the users of the curve; no query reads it
  std::string id = "credit_curve";
};

}  // namespace korb::curves
