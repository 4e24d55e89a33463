// SPDX-License-Identifier: MIT
// libFuzzer targets of the top-level document readers, one per build: the curve documents
// (KORB_FUZZ_CURVES), the instrument document (KORB_FUZZ_INSTRUMENT) and the solver document
// (KORB_FUZZ_SOLVER). No input may crash a reader; what reads must write a text that reads back
// to the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/documents/curve_documents.hpp"
#include "json/documents/implied_documents.hpp"
#include "json/documents/instrument_documents.hpp"
#include "json/documents/layered_documents.hpp"
#include "json/documents/parametric_documents.hpp"
#include "json/documents/solver_documents.hpp"
#include "round_trip.hpp"

using korb::json::fuzz::round_trip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
#if defined(KORB_FUZZ_CURVES)
  round_trip<korb::curves::DiscountCurve, false>(text);
  round_trip<korb::curves::LineCurve, false>(text);
  round_trip<korb::curves::ForwardCurve, false>(text);
  round_trip<korb::curves::CreditImpliedCurve, false>(text);
  round_trip<korb::curves::CurveContainer, false>(text);
  round_trip<korb::curves::NelsonSiegel, false>(text);
  round_trip<korb::curves::NelsonSiegelSvensson, false>(text);
  round_trip<korb::curves::SmithWilson, false>(text);
  round_trip<korb::curves::FXImpliedCurve, false>(text);
#elif defined(KORB_FUZZ_INSTRUMENT)
  round_trip<korb::instruments::Instrument, false>(text);
#elif defined(KORB_FUZZ_SOLVER)
  round_trip<korb::solver::Solver, false>(text);
#endif
  return 0;
}
