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
#include "round_trip.hpp"

using namespace korb::json;
using korb::json::fuzz::check_position;
using korb::json::fuzz::round_trip;

// The whole input is read as each type in turn; wherever it does not fit a type, that reader must
// still fail with a position inside the text, so every reader sees every input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // These calls keep the default comparison and so also require the re-read value to equal the
  // first; calls passing false check only that the written text is stable.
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
  // Skipping a value must either succeed or give a message whose line and column fall within the
  // text; a successful skip is not checked further.
  Reader skipper(text);
  if (auto s = skipper.skip_value(); !s) check_position(text, s.error());
  // Faults end the process through abort in the checks, so the target always returns 0.
  return 0;
}
