// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "marketcurves/node_curves.hpp"

namespace korb::curves {

/// The members of a composite curve: discount-factor curves that multiply, or line curves
/// whose rates add.
using CompositeCurveType = std::variant<std::vector<DiscountCurve>, std::vector<LineCurve>>;

/// Several node curves of one kind combined into one curve.
class CompositeCurve final : public CurveQuery {
 public:
  CompositeCurve() = default;
  CompositeCurve(CompositeCurveType curves, std::string id)
      : curves(std::move(curves)), id(std::move(id)) {}

  Number discount_factor(Date date) const override;
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<CompositeCurve>(*this);
  }

  /// Returns the number of members.
  std::size_t size() const {
    return std::visit([](const auto& members) { return members.size(); }, curves);
  }

  CompositeCurveType curves;
  std::string id;
};

}  // namespace korb::curves
