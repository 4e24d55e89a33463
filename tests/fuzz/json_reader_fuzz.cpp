// SPDX-License-Identifier: MIT
// libFuzzer target of the JSON reader: any input either reads as a document, whose written text
// reads back to an equal value and the same text, or fails with a positioned message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/documents/curve_documents.hpp"
#include "json/documents/fx_documents.hpp"
#include "json/documents/implied_documents.hpp"
#include "json/documents/parametric_documents.hpp"
#include "json/documents/period_documents.hpp"
#include "json/documents/rates_documents.hpp"
#include "json/sample_documents.hpp"

namespace {

using namespace korb::json;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

/// Checks that a message ends in " at line L column C" naming a place within `text`.
void check_position(std::string_view text, const std::string& message) {
  unsigned long line = 0;
  unsigned long column = 0;
  const std::size_t at = message.rfind(" at line ");
  if (at == std::string::npos ||
      std::sscanf(message.c_str() + at, " at line %lu column %lu", &line, &column) != 2) {
    fail("message without a position", message);
  }
  std::size_t line_start = 0;
  for (unsigned long l = 1; l < line; ++l) {
    line_start = text.find('\n', line_start);
    if (line_start == std::string_view::npos) fail("line past the end", message);
    ++line_start;
  }
  if (line_start + column > text.size()) fail("column past the end", message);
}

/// Reads `text` as a `T`; what was read must write a text that reads back to the same text
/// (and, when `kCompare`, to an equal value).
template <class T, bool kCompare = true>
void round_trip(std::string_view text) {
  const auto read = from_json<T>(text);
  if (!read) return check_position(text, read.error());
  const std::string written = to_json(*read);
  const auto again = from_json<T>(written);
  if (!again) fail("written text does not read back", again.error() + " in " + written);
  if constexpr (kCompare) {
    if (!(*again == *read)) fail("value changed on the round trip", written);
  }
  if (to_json(*again) != written) fail("text changed on the round trip", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip<samples::Curve>(text);
  round_trip<samples::Settings>(text);
  round_trip<samples::Algorithm>(text);
  round_trip<std::vector<double>>(text);
  round_trip<std::string>(text);
  round_trip<CivilDate>(text);
  round_trip<korb::curves::DiscountCurve, false>(text);
  round_trip<korb::curves::LineCurve, false>(text);
  round_trip<korb::curves::Interpolator, false>(text);
  round_trip<korb::calendar::BusinessCalendar>(text);
  round_trip<korb::fx::FXRates, false>(text);
  round_trip<korb::curves::NelsonSiegel, false>(text);
  round_trip<korb::curves::NelsonSiegelSvensson, false>(text);
  round_trip<korb::curves::SmithWilson, false>(text);
  round_trip<korb::curves::CreditImpliedCurve, false>(text);
  round_trip<korb::curves::FXImpliedCurve, false>(text);
  round_trip<korb::cashflows::FixingMethod>(text);
  round_trip<korb::cashflows::FloatLeg>(text);
  round_trip<korb::cashflows::CreditPremiumLeg>(text);
  round_trip<korb::cashflows::CreditProtectionLeg>(text);
  round_trip<korb::instruments::rates::InterestRateSwap>(text);
  round_trip<korb::instruments::rates::ZeroCouponSwap>(text);
  round_trip<korb::instruments::rates::SingleBasisSwap>(text);
  round_trip<korb::instruments::rates::ForwardRateAgreement>(text);
  round_trip<korb::instruments::rates::DepositInstrument>(text);
  round_trip<korb::instruments::rates::IRFutureInstrument>(text);
  Reader skipper(text);
  if (auto s = skipper.skip_value(); !s) check_position(text, s.error());
  return 0;
}
