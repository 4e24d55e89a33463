// SPDX-License-Identifier: MIT
// Documents of the parametric curves: Nelson-Siegel, Nelson-Siegel-Svensson and Smith-Wilson.
#pragma once

#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/record.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/smith_wilson.hpp"

namespace korb::json {

/// The model parameters as their real parts, the day count, the base date and the id. It reads
/// back with float parameters and without the constructor's test of `tau`.
constexpr auto json_record(Tag<curves::NelsonSiegel>) {
  using curves::NelsonSiegel;
  return record("NelsonSiegel", required("beta0", &NelsonSiegel::beta0),
                required("beta1", &NelsonSiegel::beta1), required("beta2", &NelsonSiegel::beta2),
                required("tau", &NelsonSiegel::tau),
                required("convention", &NelsonSiegel::convention),
                required("base_date", &NelsonSiegel::base_date), required("id", &NelsonSiegel::id));
}

/// The Svensson parameters as their real parts, the day count, the base date and the id. It
/// reads back with float parameters and without the constructor's tests of `tau1` and `tau2`.
constexpr auto json_record(Tag<curves::NelsonSiegelSvensson>) {
  using curves::NelsonSiegelSvensson;
  return record("NelsonSiegelSvensson", required("beta0", &NelsonSiegelSvensson::beta0),
                required("beta1", &NelsonSiegelSvensson::beta1),
                required("beta2", &NelsonSiegelSvensson::beta2),
                required("beta3", &NelsonSiegelSvensson::beta3),
                required("tau1", &NelsonSiegelSvensson::tau1),
                required("tau2", &NelsonSiegelSvensson::tau2),
                required("convention", &NelsonSiegelSvensson::convention),
                required("base_date", &NelsonSiegelSvensson::base_date),
                required("id", &NelsonSiegelSvensson::id));
}

/// The fitted state of a Smith-Wilson curve: ufr, alpha, the maturities and their Wilson
/// weights, the day count, the base date and the id. It reads back without refitting; a weight
/// count that differs from the maturity count fails at the record's end.
template <>
struct Codec<curves::SmithWilson> {
  static void write(Writer& w, const curves::SmithWilson& v);
  static Status read(Reader& r, curves::SmithWilson& v);
};

}  // namespace korb::json
