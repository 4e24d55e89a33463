// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calendar/day_count.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// The stored fields of a credit curve, in document order.
struct CreditCurveFields {
  Nodes nodes;  ///< hazard rates by date; hazard i applies from date i to date i + 1
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  double recovery_rate = 0.4;  ///< kept for the users of the curve; no query reads it
  std::string id = "credit_curve";
};

/// Refuses the fields of a credit curve whose node dates do not strictly ascend, whose hazard
/// rates are not finite or below zero (a survival probability would rise), or whose recovery
/// rate is not finite. The constructor (after sorting), the document reader and the transforms
/// check through it.
Result<void> check(const CreditCurveFields& fields);

/// A credit curve of piecewise-flat hazard rates (decimals per year); its discount factor is
/// the survival probability.
class CreditImpliedCurve final : public CurveQuery {
 public:
  CreditImpliedCurve() = default;

  /// Builds a curve of fields whose nodes come in any order: sorted by date, the other fields
  /// as given; what `check` refuses is the error.
  static Result<CreditImpliedCurve> build(CreditCurveFields fields);
  /// Makes a curve of stored fields as they stand; what `check` refuses is the error.
  static Result<CreditImpliedCurve> from_fields(CreditCurveFields fields);

  const Nodes& nodes() const { return fields_.nodes; }
  calendar::DayCountConvention convention() const { return fields_.convention; }
  double recovery_rate() const { return fields_.recovery_rate; }
  const std::string& id() const { return fields_.id; }
  const CreditCurveFields& fields() const { return fields_; }

  /// Sets the node values (the dates kept; the internal error on a length mismatch).
  void set_values(const std::vector<double>& values) { fields_.nodes.set_values_as_f64(values); }
  void set_values(Nodes::Values values) { fields_.nodes.set_values(std::move(values)); }
  /// Sets the real parts of the node values, each dual keeping its derivatives.
  void set_real_parts(std::span<const double> reals) { fields_.nodes.set_real_parts(reals); }

  /// Returns exp(-sum of h_i x dcf(t_i, min(date, t_(i+1)))) over the nodes before `date`, the
  /// last hazard extending without end; the plain float 1.0 on or before the first node date.
  Number survival_probability(Date date) const;

  Number discount_factor(Date date) const override { return survival_probability(date); }
  /// Returns -ln(Q(end) / Q(start)) / dcf(start, end), the year fraction taken first; equal
  /// dates give NaN.
  Number zero_rate(Date start, Date end) const override;
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the first node date; nothing without nodes.
  std::optional<Date> first_date() const override { return fields_.nodes.first_date(); }
  std::size_t number_kind() const override { return fields_.nodes.kind(); }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<CreditImpliedCurve>(*this);
  }

  /// Made by the factories alone, in place in their result.
  CreditImpliedCurve(FactoryKey<CreditImpliedCurve>, CreditCurveFields&& fields)
      : fields_(std::move(fields)) {}

 private:
  CreditCurveFields fields_;
};

}  // namespace korb::curves
