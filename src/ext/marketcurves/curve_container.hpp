// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "marketcurves/forward_curve.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

/// One owned node curve, tagged with its kind: the base of a spread curve or the inner curve of
/// a turn-of-year curve.
using CurveContainer = std::variant<DiscountCurve, LineCurve, ForwardCurve>;

/// Returns the discount factor of the held curve.
inline Number discount_factor(const CurveContainer& curve, Date date) {
  return std::visit([&](const auto& c) { return c.discount_factor(date); }, curve);
}

/// Whether a query of the held curve may take a year fraction its day count cannot give.
inline bool may_refuse_queries(const CurveContainer& curve) {
  return std::visit([](const auto& c) { return c.may_refuse_queries(); }, curve);
}

/// The held curve's CurveQuery::check_discount_factor.
inline Result<void> check_discount_factor(const CurveContainer& curve, Date date,
                                          std::string_view who) {
  return std::visit([&](const auto& c) { return c.check_discount_factor(date, who); }, curve);
}

/// Returns the first node date of the held curve; nothing without nodes.
inline std::optional<Date> first_date(const CurveContainer& curve) {
  return std::visit([](const auto& c) { return c.first_date(); }, curve);
}

}  // namespace korb::curves
