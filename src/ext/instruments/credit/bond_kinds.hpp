// SPDX-License-Identifier: MIT
#pragma once

// Questions asked of a bond's kind. Each is one overload per kind, dispatched by one visit; the
// catch-all template is deleted, so a kind without its own answer fails to compile rather than
// falling into a default.

#include <type_traits>
#include <utility>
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

/// Returns true for the kinds with dated coupon periods (all but Bill and ZeroCoupon): those whose
/// flows, accrual and cashflow table walk a list of periods.
template <class Kind>
bool has_periods(const Kind*) = delete;
constexpr bool has_periods(const FixedRateBondData*) { return true; }
constexpr bool has_periods(const BillData*) { return false; }
constexpr bool has_periods(const FloatRateNoteData*) { return true; }
constexpr bool has_periods(const ZeroCouponBondData*) { return false; }
constexpr bool has_periods(const StepUpBondData*) { return true; }
constexpr bool has_periods(const AmortizingBondData*) { return true; }
constexpr bool has_periods(const PIKBondData*) { return true; }
constexpr bool has_periods(const SubPeriodFRNData*) { return true; }
constexpr bool has_periods(const CappedFlooredData*) { return true; }

/// Returns true for the kinds whose notional changes from period to period (Amortizing, PIK):
/// each of their periods carries its own `notional`; the others accrue on the face value.
template <class Kind>
bool varies_notional(const Kind*) = delete;
constexpr bool varies_notional(const FixedRateBondData*) { return false; }
constexpr bool varies_notional(const BillData*) { return false; }
constexpr bool varies_notional(const FloatRateNoteData*) { return false; }
constexpr bool varies_notional(const ZeroCouponBondData*) { return false; }
constexpr bool varies_notional(const StepUpBondData*) { return false; }
constexpr bool varies_notional(const AmortizingBondData*) { return true; }
constexpr bool varies_notional(const PIKBondData*) { return true; }
constexpr bool varies_notional(const SubPeriodFRNData*) { return false; }
constexpr bool varies_notional(const CappedFlooredData*) { return false; }

/// Returns the periods per year in which a kind's yield compounds: its coupon frequency, once a
/// year for a bill.
template <class Kind>
double yield_periods_per_year(const Kind&) = delete;
inline double yield_periods_per_year(const FixedRateBondData& d) {
  return periods_per_year(d.frequency);
}
inline double yield_periods_per_year(const BillData&) { return 1.0; }
inline double yield_periods_per_year(const FloatRateNoteData& d) {
  return periods_per_year(d.frequency);
}
inline double yield_periods_per_year(const ZeroCouponBondData& d) {
  return periods_per_year(d.frequency);
}
inline double yield_periods_per_year(const StepUpBondData& d) {
  return periods_per_year(d.frequency);
}
inline double yield_periods_per_year(const AmortizingBondData& d) {
  return periods_per_year(d.frequency);
}
inline double yield_periods_per_year(const PIKBondData& d) { return periods_per_year(d.frequency); }
inline double yield_periods_per_year(const SubPeriodFRNData& d) {
  return periods_per_year(d.frequency);
}
inline double yield_periods_per_year(const CappedFlooredData& d) {
  return periods_per_year(d.frequency);
}

/// Returns the coupon rate (decimal) a yield guess starts from: the coupon of a fixed-rate bond,
/// the first rate of a step-up bond (0 without periods), 0 for the other kinds.
template <class Kind>
double start_coupon(const Kind&) = delete;
inline double start_coupon(const FixedRateBondData& d) { return d.coupon; }
inline double start_coupon(const BillData&) { return 0.0; }
inline double start_coupon(const FloatRateNoteData&) { return 0.0; }
inline double start_coupon(const ZeroCouponBondData&) { return 0.0; }
inline double start_coupon(const StepUpBondData& d) {
  return d.periods.empty() ? 0.0 : d.periods.front().coupon_rate;
}
inline double start_coupon(const AmortizingBondData&) { return 0.0; }
inline double start_coupon(const PIKBondData&) { return 0.0; }
inline double start_coupon(const SubPeriodFRNData&) { return 0.0; }
inline double start_coupon(const CappedFlooredData&) { return 0.0; }

/// Returns a coupon period's year fraction: its own `dcf`, or for a compounding note the sum of
/// its sub-periods' in order.
template <class Period>
double accrual_fraction(const Period& p) {
  return p.dcf;
}
inline double accrual_fraction(const SubPeriodCouponPeriod& p) {
  double dcf = 0.0;
  for (const SubPeriod& s : p.sub_periods) dcf += s.dcf;
  return dcf;
}

namespace detail {

/// Returns `on_kind(kind)` when `Select{}` answers yes for the kind that `variant` holds, else
/// `otherwise`; `Select` asks one of the per-kind questions above of a null kind pointer.
template <class Select, class R, class F>
R when_kind(const BondVariant& variant, R otherwise, F&& on_kind) {
  return std::visit(
      [&](const auto& kind) -> R {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (Select{}(static_cast<const Kind*>(nullptr))) {
          return on_kind(kind);
        } else {
          return otherwise;
        }
      },
      variant);
}

struct PaysFixedCoupons {
  template <class Kind>
  constexpr bool operator()(const Kind* k) const {
    return pays_fixed_coupons(k);
  }
};
struct HasPeriods {
  template <class Kind>
  constexpr bool operator()(const Kind* k) const {
    return has_periods(k);
  }
};
struct VariesNotional {
  template <class Kind>
  constexpr bool operator()(const Kind* k) const {
    return varies_notional(k);
  }
};

}  // namespace detail

/// Returns `on_coupons(kind)` for a kind that pays fixed coupons, else `otherwise`.
template <class R, class F>
R with_fixed_coupons(const BondVariant& variant, R otherwise, F&& on_coupons) {
  return detail::when_kind<detail::PaysFixedCoupons>(variant, std::move(otherwise), on_coupons);
}

/// Returns `on_periods(kind)` for a kind with dated coupon periods, else `otherwise`.
template <class R, class F>
R with_periods(const BondVariant& variant, R otherwise, F&& on_periods) {
  return detail::when_kind<detail::HasPeriods>(variant, std::move(otherwise), on_periods);
}

/// Returns `on_notionals(kind)` for a kind whose periods carry their own notional, else
/// `otherwise`.
template <class R, class F>
R with_period_notionals(const BondVariant& variant, R otherwise, F&& on_notionals) {
  return detail::when_kind<detail::VariesNotional>(variant, std::move(otherwise), on_notionals);
}

/// Calls `period(payment, dcf, notional)` for every coupon period in order: the payment date, the
/// accrual fraction and the period's own notional where it varies, else `face_value`. Returns
/// false for a kind without periods.
template <class F>
bool for_each_accrual_period(const BondVariant& variant, double face_value, F&& period) {
  return with_periods(variant, false, [&](const auto& kind) {
    using Kind = std::decay_t<decltype(kind)>;
    for (const auto& p : kind.periods) {
      if constexpr (varies_notional(static_cast<const Kind*>(nullptr))) {
        period(p.payment, accrual_fraction(p), p.notional);
      } else {
        period(p.payment, accrual_fraction(p), face_value);
      }
    }
    return true;
  });
}

/// Returns true for the kinds with dated coupon periods.
inline bool has_periods(const BondVariant& variant) {
  return with_periods(variant, false, [](const auto&) { return true; });
}

/// Returns true for the floating kinds (FloatRateNote, SubPeriodFRN, CappedFloored).
inline bool is_floating(const BondVariant& variant) {
  return std::visit([](const auto& kind) { return floats(kind); }, variant);
}

}  // namespace korb::instruments::credit
