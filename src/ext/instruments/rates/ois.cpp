// SPDX-License-Identifier: MIT
#include "instruments/rates/ois.hpp"

#include "instruments/rates/swap_legs.hpp"

namespace korb::instruments::rates {

// The signed value is the fixed leg plus the float leg. Both are discounted on disc, and only the
// float coupons read forecast. Any sign comes from the legs' own notionals, not from this sum.
Number npv(const OvernightIndexedSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  Number fixed = fixed_coupons_npv(swap.fixed_leg, disc);
  return std::move(fixed) + float_coupons_npv(swap.float_leg, disc, forecast);
}

Number rate(const OvernightIndexedSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return par_rate(swap.fixed_leg, swap.float_leg, disc, forecast);
}

Number spread(const OvernightIndexedSwap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  // The par spread is derived from the whole swap's value and from the float leg discounted on
  // disc; it does not reprice the legs separately.
  return par_spread(npv(swap, disc, forecast), swap.float_leg, disc);
}

Number fixed_leg_npv(const OvernightIndexedSwap& swap, const CurveQuery& disc) {
  return fixed_coupons_npv(swap.fixed_leg, disc);
}

Number float_leg_npv(const OvernightIndexedSwap& swap, const CurveQuery& disc,
                     const CurveQuery& forecast) {
  return float_coupons_npv(swap.float_leg, disc, forecast);
}

std::vector<cashflows::CashflowRow> cashflows(const OvernightIndexedSwap& swap, const CurveQuery* disc,
                                              const CurveQuery* forecast) {
  // Either curve may be null; both pointers are passed unchanged to the shared two-leg row
  // builder.
  return two_leg_cashflows(swap.fixed_leg, swap.float_leg, disc, forecast);
}

}  // namespace korb::instruments::rates
