// SPDX-License-Identifier: MIT
#pragma once

// Questions asked of a bond's kind. Each is one overload per kind, dispatched by one visit; the
// catch-all template is deleted, so a kind without its own answer fails to compile rather than
// falling into a default.

#include <type_traits>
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

/// Returns the amount a kind redeems at termination out of `face_value`: the final redemption of
/// an amortizing bond, the final notional of a PIK bond, the face value for the others.
template <class Kind>
double redeemed(const Kind&, double face_value) = delete;
inline double redeemed(const FixedRateBondData&, double face_value) { return face_value; }
inline double redeemed(const BillData&, double face_value) { return face_value; }
inline double redeemed(const FloatRateNoteData&, double face_value) { return face_value; }
inline double redeemed(const ZeroCouponBondData&, double face_value) { return face_value; }
inline double redeemed(const StepUpBondData&, double face_value) { return face_value; }
inline double redeemed(const AmortizingBondData& d, double) { return d.final_redemption; }
inline double redeemed(const PIKBondData& d, double) { return d.final_notional; }
inline double redeemed(const SubPeriodFRNData&, double face_value) { return face_value; }
inline double redeemed(const CappedFlooredData&, double face_value) { return face_value; }

/// Returns true for the kinds that pay coupons of known amount on a schedule (FixedRate, StepUp,
/// Amortizing, PIK): those with a yield cash table and an ex-dividend window.
template <class Kind>
bool pays_fixed_coupons(const Kind*) = delete;
constexpr bool pays_fixed_coupons(const FixedRateBondData*) { return true; }
constexpr bool pays_fixed_coupons(const BillData*) { return false; }
constexpr bool pays_fixed_coupons(const FloatRateNoteData*) { return false; }
constexpr bool pays_fixed_coupons(const ZeroCouponBondData*) { return false; }
constexpr bool pays_fixed_coupons(const StepUpBondData*) { return true; }
constexpr bool pays_fixed_coupons(const AmortizingBondData*) { return true; }
constexpr bool pays_fixed_coupons(const PIKBondData*) { return true; }
constexpr bool pays_fixed_coupons(const SubPeriodFRNData*) { return false; }
constexpr bool pays_fixed_coupons(const CappedFlooredData*) { return false; }

/// Returns `on_coupons(kind)` for a kind that pays fixed coupons, else `otherwise`.
template <class R, class F>
R with_fixed_coupons(const BondVariant& variant, R otherwise, F&& on_coupons) {
  return std::visit(
      [&](const auto& kind) -> R {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (pays_fixed_coupons(static_cast<const Kind*>(nullptr))) {
          return on_coupons(kind);
        } else {
          return otherwise;
        }
      },
      variant);
}

/// Returns true for the floating kinds (FloatRateNote, SubPeriodFRN, CappedFloored).
inline bool is_floating(const BondVariant& variant) {
  return std::visit([](const auto& kind) { return floats(kind); }, variant);
}

}  // namespace korb::instruments::credit
