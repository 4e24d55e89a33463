// SPDX-License-Identifier: MIT
// The names of the fixing methods: the method names, the counted forms of each reader and the
// messages.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "cashflows/fixing_method.hpp"
#include "core/number_text.hpp"
#include "core/option_table.hpp"

namespace korb::cashflows {
namespace {

// The names without a count, after lower-casing with blanks and hyphens turned into "_"; the
// methods that take a count observe 2 business days.
const OptionTable<FixingMethod> kNames{
    Normalise::LowerBlanksToUnderscore,
    {{"rfr_payment_delay", fixing::RFRPaymentDelay{}},
     {"rfr_observation_shift", fixing::RFRObservationShift{2}},
     {"rfr_lockout", fixing::RFRLockout{2}},
     {"rfr_lookback", fixing::RFRLookback{2}},
     {"rfr_payment_delay_average", fixing::RFRPaymentDelayAverage{}},
     {"rfr_observation_shift_average", fixing::RFRObservationShiftAverage{2}},
     {"rfr_lockout_average", fixing::RFRLookoutAverage{2}},
     {"rfr_lookback_average", fixing::RFRLookbackAverage{2}}},
    "Unknown fixing method: '",
    "'"};

// What a miss adds after the names: which of them take a count of business days.
constexpr std::string_view kUnsignedCounts =
    "; the shift, lockout and lookback names may end in _N, N business days";
constexpr std::string_view kSignedCounts =
    "; 'rfr_observation_shift', 'rfr_lockout' and 'rfr_lookback' may end in _N, N business days";

// A name followed by a count N of business days; tried in this order, the first prefix whose
// remainder is a count wins ("rfr_lockout_average_3" fails as a count after "rfr_lockout_").
struct CountedMethod {
  std::string_view prefix;
  FixingMethod (*make)(int32_t);
  bool signed_count;  ///< also a form of the instrument classes (a signed count)
};

const CountedMethod kCountedMethods[] = {
    {"rfr_observation_shift_",
     [](int32_t n) -> FixingMethod { return fixing::RFRObservationShift{n}; }, true},
    {"rfr_lockout_", [](int32_t n) -> FixingMethod { return fixing::RFRLockout{n}; }, true},
    {"rfr_lookback_", [](int32_t n) -> FixingMethod { return fixing::RFRLookback{n}; }, true},
    {"rfr_observation_shift_average_",
     [](int32_t n) -> FixingMethod { return fixing::RFRObservationShiftAverage{n}; }, false},
    {"rfr_lockout_average_", [](int32_t n) -> FixingMethod { return fixing::RFRLookoutAverage{n}; },
     false},
    {"rfr_lookback_average_",
     [](int32_t n) -> FixingMethod { return fixing::RFRLookbackAverage{n}; }, false},
};

// A count N of business days: an optional "+" and ASCII digits, or (`signed`) an optional "+"
// then an optional "-" and ASCII digits; a 32-bit integer.
std::optional<int32_t> read_count(std::string_view text, bool is_signed) {
  const std::optional<int64_t> n =
      is_signed
          ? parse_integer(text, IntegerSigns::PlusThenMinus, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max())
          : parse_integer(text, IntegerSigns::Plus, 0, std::numeric_limits<int32_t>::max());
  if (!n) return std::nullopt;
  return static_cast<int32_t>(*n);
}

std::optional<FixingMethod> counted(std::string_view text, FixingMethodCounts counts) {
  const std::string key = normalise_option(text, kNames.normalise);
  if (counts == FixingMethodCounts::Unsigned) {
    for (const CountedMethod& m : kCountedMethods) {
      if (!key.starts_with(m.prefix)) continue;
      if (const auto n = read_count(std::string_view(key).substr(m.prefix.size()), false))
        return m.make(*n);
    }
    return std::nullopt;
  }
  // The prefix is matched on the normalised text and the count read from the same place of the
  // lower-cased text, whose hyphens are still signs.
  const std::string lower = normalise_option(text, Normalise::Lower);
  if (lower.size() != key.size()) return std::nullopt;
  for (const CountedMethod& m : kCountedMethods) {
    if (!m.signed_count || !key.starts_with(m.prefix)) continue;
    if (const auto n = read_count(std::string_view(lower).substr(m.prefix.size()), true))
      return m.make(*n);
  }
  return std::nullopt;
}

}  // namespace

Result<FixingMethod> parse_fixing_method(std::string_view text, FixingMethodCounts counts) {
  Result<FixingMethod> named =
      parse_option(kNames, text,
                   {kNames.message_prefix, kNames.message_suffix,
                    counts == FixingMethodCounts::Unsigned ? kUnsignedCounts : kSignedCounts});
  if (named) return named;
  if (std::optional<FixingMethod> c = counted(text, counts)) return *c;
  return named;
}

}  // namespace korb::cashflows
