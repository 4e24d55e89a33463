// SPDX-License-Identifier: MIT
// Documents of the solver: its curves by kind, its instrument entries, its algorithm and the
// solver itself with its pre-solvers nested up to solver::kMaxPreSolverDepth deep.
#pragma once

#include "json/codec.hpp"
#include "json/documents/curve_documents.hpp"
#include "json/documents/fx_documents.hpp"
#include "json/documents/implied_documents.hpp"
#include "json/documents/instrument_documents.hpp"
#include "json/documents/layered_documents.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"
#include "solver/solver.hpp"

namespace korb::json {

/// A curve of a solver: {"Discount": …}, {"Line": …}, {"CreditImplied": …} or {"Forward": …}.
/// The node curves read back with their interpolator tables (and a forward curve's integrals)
/// rebuilt, so a curve read here answers as the same curve read on its own.
constexpr auto json_tagged_enum(Tag<solver::CurveRef>) {
  using solver::CurveRef;
  return tagged_enum<CurveRef>(
      "CurveRef", {newtype_variant<CurveRef, curves::DiscountCurve>("Discount"),
                   newtype_variant<CurveRef, curves::LineCurve>("Line"),
                   newtype_variant<CurveRef, curves::CreditImpliedCurve>("CreditImplied"),
                   newtype_variant<CurveRef, curves::ForwardCurve>("Forward")});
}

constexpr auto json_record(Tag<solver::LevenbergMarquardt>) {
  return record("LevenbergMarquardt",
                required("ini_lambda", &solver::LevenbergMarquardt::ini_lambda));
}

constexpr auto json_record(Tag<solver::GradientDescent>) {
  return record("GradientDescent",
                required("learning_rate", &solver::GradientDescent::learning_rate));
}

template <>
struct Codec<std::array<double, 3>> {
  static void write(Writer& w, const std::array<double, 3>& v) {
    TupleOf::write(w, std::tuple(v[0], v[1], v[2]));
  }
  static Status read(Reader& r, std::array<double, 3>& v) {
    std::tuple<double, double, double> t;
    if (auto s = TupleOf::read(r, t); !s) return s;
    v = {std::get<0>(t), std::get<1>(t), std::get<2>(t)};
    return {};
  }
};

/// The step rule: {"LevenbergMarquardt": {"ini_lambda": [a, b, c]}}, "GaussNewton" or
/// {"GradientDescent": {"learning_rate": x}}.
constexpr auto json_tagged_enum(Tag<solver::Algorithm>) {
  using solver::Algorithm;
  return tagged_enum<Algorithm>(
      "Algorithm", {struct_variant<Algorithm, solver::LevenbergMarquardt>("LevenbergMarquardt"),
                    unit_variant<Algorithm, solver::GaussNewton>("GaussNewton"),
                    struct_variant<Algorithm, solver::GradientDescent>("GradientDescent")});
}

/// An instrument entry; the three optional curve positions may be left out of the object form.
/// Positions are not checked against the solver's curves here: calibration refuses them.
constexpr auto json_record(Tag<solver::InstrumentEntry>) {
  using solver::InstrumentEntry;
  return record("InstrumentEntry", required("instrument", &InstrumentEntry::instrument),
                required("target", &InstrumentEntry::target),
                required("disc_curve_idx", &InstrumentEntry::disc_curve_idx),
                optional("forecast_curve_idx", &InstrumentEntry::forecast_curve_idx),
                required("label", &InstrumentEntry::label),
                required("currency", &InstrumentEntry::currency),
                optional("leg2_disc_curve_idx", &InstrumentEntry::leg2_disc_curve_idx),
                optional("leg2_forecast_curve_idx", &InstrumentEntry::leg2_forecast_curve_idx));
}

/// A solver; "algorithm" left out means Levenberg-Marquardt with (1.0, 0.5, 2.0), at every
/// depth of the pre-solvers, and "fx_rates" may be left out or null. Pre-solvers nested deeper
/// than solver::kMaxPreSolverDepth or holding more than solver::kMaxPreSolverCount solvers are
/// refused, and so are weights other than none or one per instrument, each at least 0.
template <>
struct Codec<solver::Solver> {
  static void write(Writer& w, const solver::Solver& v);
  static Status read(Reader& r, solver::Solver& v);
};

}  // namespace korb::json
