// SPDX-License-Identifier: MIT
// Documents of the parametric curves: Nelson-Siegel, Nelson-Siegel-Svensson and Smith-Wilson.
#pragma once

#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/documents/curve_documents.hpp"
#include "json/record.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/smith_wilson.hpp"

namespace korb::json {

/// The model parameters as their real parts, the day count, the base date and the id. It reads
/// back with float parameters; a `tau` not greater than 0 is refused as the builder refuses it.
constexpr auto json_record(Tag<curves::NelsonSiegelFields>) {
  using F = curves::NelsonSiegelFields;
  return record("NelsonSiegel", required("beta0", &F::beta0), required("beta1", &F::beta1),
                required("beta2", &F::beta2), required("tau", &F::tau),
                required("convention", &F::convention), required("base_date", &F::base_date),
                required("id", &F::id));
}

/// The Svensson parameters as their real parts, the day count, the base date and the id. It
/// reads back with float parameters; `tau1` and `tau2` are tested as the builder tests them.
constexpr auto json_record(Tag<curves::NelsonSiegelSvenssonFields>) {
  using F = curves::NelsonSiegelSvenssonFields;
  return record("NelsonSiegelSvensson", required("beta0", &F::beta0), required("beta1", &F::beta1),
                required("beta2", &F::beta2), required("beta3", &F::beta3),
                required("tau1", &F::tau1), required("tau2", &F::tau2),
                required("convention", &F::convention), required("base_date", &F::base_date),
                required("id", &F::id));
}

/// The fitted state of a Smith-Wilson curve: ufr, alpha, the maturities and their Wilson
/// weights, the day count, the base date and the id. It reads back without refitting; fields
/// that `check` refuses (a weight count that differs from the maturity count, no maturities, an
/// alpha not greater than 0, a maturity at 0 or two alike) fail at the record's end.
constexpr auto json_record(Tag<curves::SmithWilsonFields>) {
  using F = curves::SmithWilsonFields;
  return record("SmithWilson", required("ufr", &F::ufr), required("alpha", &F::alpha),
                required("maturities", &F::maturities), required("zeta", &F::zeta),
                required("convention", &F::convention), required("base_date", &F::base_date),
                required("id", &F::id));
}

template <>
struct Codec<curves::NelsonSiegel> : FieldsCodec<curves::NelsonSiegel, curves::NelsonSiegelFields> {
};
template <>
struct Codec<curves::NelsonSiegelSvensson>
    : FieldsCodec<curves::NelsonSiegelSvensson, curves::NelsonSiegelSvenssonFields> {};
template <>
struct Codec<curves::SmithWilson> : FieldsCodec<curves::SmithWilson, curves::SmithWilsonFields> {};

}  // namespace korb::json
