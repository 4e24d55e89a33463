// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "core/date.hpp"
#include "core/option_table.hpp"
#include "core/result.hpp"

namespace korb::cashflows {

namespace fixing {
/// Compounds each accrual day's own rate.
struct RFRPaymentDelay {
  bool operator==(const RFRPaymentDelay&) const = default;
};
/// Compounds over the accrual dates shifted back `days` business days.
struct RFRObservationShift {
  int32_t days;
  bool operator==(const RFRObservationShift&) const = default;
};
/// Compounds each day's own rate, the last `days` days reusing one earlier day's rate.
struct RFRLockout {
  int32_t days;
  bool operator==(const RFRLockout&) const = default;
};
/// Compounds the rates observed `days` business days earlier, weighted by the accrual days.
struct RFRLookback {
  int32_t days;
  bool operator==(const RFRLookback&) const = default;
};
/// Averages each accrual day's own rate.
struct RFRPaymentDelayAverage {
  bool operator==(const RFRPaymentDelayAverage&) const = default;
};
/// Averages over the accrual dates shifted back `days` business days.
struct RFRObservationShiftAverage {
  int32_t days;
  bool operator==(const RFRObservationShiftAverage&) const = default;
};
/// Averages with the last `days` days locked out (the lockout average).
struct RFRLookoutAverage {
  int32_t days;
  bool operator==(const RFRLookoutAverage&) const = default;
};
/// Averages the rates observed `days` business days earlier.
struct RFRLookbackAverage {
  int32_t days;
  bool operator==(const RFRLookbackAverage&) const = default;
};
}  // namespace fixing

/// How the daily overnight rates of an accrual period are observed and combined.
using FixingMethod =
    std::variant<fixing::RFRPaymentDelay, fixing::RFRObservationShift, fixing::RFRLockout,
                 fixing::RFRLookback, fixing::RFRPaymentDelayAverage,
                 fixing::RFRObservationShiftAverage, fixing::RFRLookoutAverage,
                 fixing::RFRLookbackAverage>;

/// The counted forms a fixing-method text may take besides the eight method names (which observe
/// 2 business days where a method takes a count):
enum class FixingMethodCounts {
  Unsigned,  ///< a name that takes a count, then "_" and an unsigned count ("rfr_lockout_3")
  Signed,    ///< "rfr_observation_shift_", "rfr_lockout_" or "rfr_lookback_" and a signed count
};

/// Parses a fixing method after lower-casing, blanks and hyphens turned into "_"; a miss is
/// "Unknown fixing method: '{text}'. Use: " and the eight names, then which take a count.
Result<FixingMethod> parse_fixing_method(std::string_view text, FixingMethodCounts counts);

/// Where the spread of an overnight-rate coupon enters the compounding.
enum class SpreadMethod {
  NoneSimple,       ///< Added once to the period rate.
  ISDACompounding,  ///< Added to every daily rate inside the compounding.
};

/// Parses a spread method after lower-casing, blanks and hyphens turned into "_" ("none_simple",
/// "nonesimple", "simple", "isda_compounding", "isdacompounding", "isda").
Result<SpreadMethod> parse_spread_method(std::string_view text);
/// Returns the canonical name of a spread method ("none_simple", "isda_compounding").
std::string_view to_string(SpreadMethod method);
/// Returns the JSON tags of the SpreadMethod values, in document order.
std::span<const JsonTag<SpreadMethod>> json_tags(EnumTags<SpreadMethod>);

/// Hashes a date by its ordinal.
struct DateHash {
  std::size_t operator()(Date d) const noexcept { return std::hash<int32_t>{}(d.ordinal()); }
};

/// Published overnight fixings in percent (5.0 is 5 %), keyed by observation date.
using Fixings = std::unordered_map<Date, double, DateHash>;

}  // namespace korb::cashflows
