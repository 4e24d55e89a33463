// SPDX-License-Identifier: MIT
#pragma once

// Questions asked of a bond's kind. Each is one overload per kind, dispatched by one visit; the
// catch-all template is deleted, so a kind without its own answer fails to compile rather than
// falling into a default.

#include <variant>

#include "instruments/credit/bond.hpp"

namespace korb::instruments::credit {

/// Returns true for the kinds whose coupons follow a floating rate: their flows read a curve and
/// their yield price is constant.
template <class Kind>
bool floats(const Kind&) = delete;
constexpr bool floats(const FixedRateBondData&) { return false; }
constexpr bool floats(const BillData&) { return false; }
constexpr bool floats(const FloatRateNoteData&) { return true; }
constexpr bool floats(const ZeroCouponBondData&) { return false; }
constexpr bool floats(const StepUpBondData&) { return false; }
constexpr bool floats(const AmortizingBondData&) { return false; }
constexpr bool floats(const PIKBondData&) { return false; }
constexpr bool floats(const SubPeriodFRNData&) { return true; }
constexpr bool floats(const CappedFlooredData&) { return true; }

/// Returns true for the floating kinds (FloatRateNote, SubPeriodFRN, CappedFloored).
inline bool is_floating(const BondVariant& variant) {
  return std::visit([](const auto& kind) { return floats(kind); }, variant);
}

}  // namespace korb::instruments::credit
