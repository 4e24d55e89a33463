// SPDX-License-Identifier: MIT
#include "cashflows/compounding_style.hpp"

#include "core/internal_error.hpp"

namespace korb::cashflows {

namespace {

// Shared by the two compounded styles, which differ only in the spread method passed in. The
// lockout is tested first, so when both a lockout and a lookback are given, the lookback is
// ignored.
OvernightMethods compounded(std::optional<int32_t> lockout, std::optional<int32_t> lookback,
                            SpreadMethod spread_method) {
  if (lockout) return {fixing::RFRLockout{*lockout}, spread_method};
  if (lookback) return {fixing::RFRLookback{*lookback}, spread_method};
  // With neither a lockout nor a lookback, the period is compounded with the payment-delay method.
  return {fixing::RFRPaymentDelay{}, spread_method};
}

}  // namespace

OvernightMethods overnight_methods(CompoundingStyle style, std::optional<int32_t> lockout,
                                   std::optional<int32_t> lookback) {
  switch (style) {
    case CompoundingStyle::Standard:
      return compounded(lockout, lookback, SpreadMethod::ISDACompounding);
    case CompoundingStyle::SpreadExclusive:
      return compounded(lockout, lookback, SpreadMethod::NoneSimple);
    case CompoundingStyle::SimpleAverage:
      // This follows the same order as the compounded styles (lockout, then lookback, then payment
      // delay), but it picks the averaging variants and always adds the spread once.
      if (lockout) return {fixing::RFRLookoutAverage{*lockout}, SpreadMethod::NoneSimple};
      if (lookback) return {fixing::RFRLookbackAverage{*lookback}, SpreadMethod::NoneSimple};
      return {fixing::RFRPaymentDelayAverage{}, SpreadMethod::NoneSimple};
  }
  // This is reached only for a value outside the three enumerators, since every case returns.
  internal_error("unhandled compounding style");
}

Result<OvernightMethods> overnight_swap_methods(std::optional<CompoundingStyle> style,
                                                const Result<FixingMethod>& named,
                                                std::optional<int32_t> lockout,
                                                std::optional<int32_t> lookback) {
  // A given style wins, so `named` is never inspected here, even when it holds an error.
  if (style) return overnight_methods(*style, lockout, lookback);
  // The error of the named fixing method is passed on unchanged.
  if (!named) return unexpected(named.error());
  return OvernightMethods{*named, SpreadMethod::NoneSimple};
}

}  // namespace korb::cashflows
