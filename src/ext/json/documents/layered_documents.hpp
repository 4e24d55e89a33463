// SPDX-License-Identifier: MIT
// Documents of the forward curve and of the curves built on node curves: the spread,
// turn-of-year and composite curves, with the tagged node curve that they hold.
#pragma once

#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/documents/curve_documents.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"
#include "marketcurves/composite.hpp"
#include "marketcurves/curve_container.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/spread_curve.hpp"
#include "marketcurves/turn_of_year.hpp"

namespace korb::json {

/// A forward curve: the node curve document (no integrals are written); the curve read has its
/// interpolator tables and integrals rebuilt.
template <>
struct Codec<curves::ForwardCurve> : NodeCurveCodec<curves::ForwardCurve, kForwardCurveName> {};

/// A node curve tagged with its kind: {"Discount": …}, {"Line": …} or {"Forward": …}. The tag
/// alone decides the kind, since the three documents have the same keys.
constexpr auto json_tagged_enum(Tag<curves::CurveContainer>) {
  using curves::CurveContainer;
  return tagged_enum<CurveContainer>(
      "CurveContainer", {newtype_variant<CurveContainer, curves::DiscountCurve>("Discount"),
                         newtype_variant<CurveContainer, curves::LineCurve>("Line"),
                         newtype_variant<CurveContainer, curves::ForwardCurve>("Forward")});
}

/// The members of a composite curve under one tag: {"Discount": […]} or {"Line": […]}.
constexpr auto json_tagged_enum(Tag<curves::CompositeCurveType>) {
  using curves::CompositeCurveType;
  return tagged_enum<CompositeCurveType>(
      "CompositeCurveType",
      {newtype_variant<CompositeCurveType, std::vector<curves::DiscountCurve>>("Discount"),
       newtype_variant<CompositeCurveType, std::vector<curves::LineCurve>>("Line")});
}

constexpr auto json_record(Tag<curves::SpreadCurveFields>) {
  using F = curves::SpreadCurveFields;
  return record("SpreadCurve", required("base", &F::base), required("spread", &F::spread),
                required("mode", &F::mode), required("convention", &F::convention),
                required("id", &F::id));
}

/// A spread curve of the record above; a spread curve read has at least one node.
template <>
struct Codec<curves::SpreadCurve> : FieldsCodec<curves::SpreadCurve, curves::SpreadCurveFields> {};

constexpr auto json_record(Tag<curves::TurnOfYearFields>) {
  using F = curves::TurnOfYearFields;
  return record("TurnOfYearCurve", required("inner", &F::inner), required("bumps", &F::bumps),
                required("convention", &F::convention), optional("calendar", &F::calendar),
                required("id", &F::id));
}

template <>
struct Codec<curves::TurnOfYearCurve>
    : FieldsCodec<curves::TurnOfYearCurve, curves::TurnOfYearFields> {};

constexpr auto json_record(Tag<curves::CompositeCurveFields>) {
  using F = curves::CompositeCurveFields;
  return record("CompositeCurve", required("curves", &F::curves), required("id", &F::id));
}

template <>
struct Codec<curves::CompositeCurve>
    : FieldsCodec<curves::CompositeCurve, curves::CompositeCurveFields> {};

}  // namespace korb::json
