// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

/// The members of a composite curve: discount-factor curves that multiply, or line curves
/// whose rates add.
using CompositeCurveType = std::variant<std::vector<DiscountCurve>, std::vector<LineCurve>>;

/// The stored fields of a composite curve, in document order.
struct CompositeCurveFields {
  CompositeCurveType curves;
  std::string id;
};

/// Several node curves of one kind combined into one curve.
class CompositeCurve final : public CurveQuery {
 public:
  CompositeCurve() = default;

  /// Makes a curve of its fields as they stand (no members: discount factor 1 and zero rate 0).
  static Result<CompositeCurve> from_fields(CompositeCurveFields fields);

  /// Returns the members.
  const CompositeCurveType& members() const { return fields_.curves; }
  const std::string& id() const { return fields_.id; }
  /// Returns all stored fields (for documents).
  const CompositeCurveFields& fields() const { return fields_; }

  Number discount_factor(Date date) const override;
  Number zero_rate(Date start, Date end) const override;
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the first member's first node date (the date a line composite measures its year
  /// fractions from); nothing without members.
  std::optional<Date> first_date() const override;
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<CompositeCurve>(*this);
  }

  /// Returns the number of members.
  std::size_t size() const {
    return std::visit([](const auto& members) { return members.size(); }, fields_.curves);
  }

  /// Made by the factories alone, in place in their result.
  CompositeCurve(FactoryKey<CompositeCurve>, CompositeCurveFields&& fields)
      : fields_(std::move(fields)) {}

 private:
  CompositeCurveFields fields_;
};

}  // namespace korb::curves
