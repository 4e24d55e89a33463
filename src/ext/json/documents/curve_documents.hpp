// SPDX-License-Identifier: MIT
// Documents of node sets, interpolation schemes and the node curves.
#pragma once

#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/nodes.hpp"
#include "marketcurves/spline_endpoint.hpp"

namespace korb::json {

/// A node set: an object from date text to the real part of each value, in node order. It
/// reads back as float nodes in the document's order; a repeated date keeps its first place and
/// takes the later value.
template <>
struct Codec<curves::Nodes> {
  static void write(Writer& w, const curves::Nodes& v);
  static Status read(Reader& r, curves::Nodes& v);
};

/// The nodes of a curve: a node set whose dates ascend, with at least one node, since every
/// query of a curve searches its node dates.
struct CurveNodesOf {
  static void write(Writer& w, const curves::Nodes& v) { Codec<curves::Nodes>::write(w, v); }
  static Status read(Reader& r, curves::Nodes& v);
};

/// An interpolation scheme: its name, or for the spline an object with its end condition,
/// fallback scheme, log flag and the knot dates it was given (`t`, left out when it has none).
/// It reads back without tables; the curve made of it checks the knot dates as the constructor
/// does and builds them.
template <>
struct Codec<curves::Interpolator> {
  static void write(Writer& w, const curves::Interpolator& v);
  static Status read(Reader& r, curves::Interpolator& v);
};

/// The fields of a node curve's document, in order.
constexpr auto json_record(Tag<curves::NodeCurveFields>) {
  using curves::NodeCurveFields;
  return record("NodeCurve", required<CurveNodesOf>("nodes", &NodeCurveFields::nodes),
                required("interpolator", &NodeCurveFields::interpolator),
                required("convention", &NodeCurveFields::convention),
                required("modifier", &NodeCurveFields::modifier),
                optional("calendar", &NodeCurveFields::calendar),
                required("id", &NodeCurveFields::id));
}

/// The document shared by the node curves: nodes, interpolator, convention, modifier, calendar
/// and id; `name` names the curve type in messages. Reading checks that the nodes are enough
/// for the scheme; the fields read carry no tables.
void write_node_curve(Writer& w, const curves::NodeCurveFields& v);
Status read_node_curve(Reader& r, curves::NodeCurveFields& v, std::string_view name);

/// Makes the curve of the fields just read through its `from_fields`, which builds its tables;
/// a refusal is the reader's error at the current place.
template <class Curve, class Fields>
Status curve_of_fields(Reader& r, Fields fields, Curve& v) {
  Result<Curve> curve = Curve::from_fields(std::move(fields));
  if (!curve) return r.error(curve.error());
  v = std::move(*curve);
  return {};
}

/// Reads a curve stored as the record of its `Fields`.
template <class Fields, class Curve>
Status read_curve_of(Reader& r, Curve& v) {
  Fields fields;
  if (auto s = Codec<Fields>::read(r, fields); !s) return s;
  return curve_of_fields(r, std::move(fields), v);
}

/// The codec of a curve stored as the record of its `Fields` (read from `fields()`, made by
/// `from_fields`).
template <class Curve, class Fields>
struct FieldsCodec {
  static void write(Writer& w, const Curve& v) { Codec<Fields>::write(w, v.fields()); }
  static Status read(Reader& r, Curve& v) { return read_curve_of<Fields>(r, v); }
};

/// The codec of a node curve type named `Name` in messages.
template <class Curve, const char* Name>
struct NodeCurveCodec {
  static void write(Writer& w, const Curve& v) { write_node_curve(w, v.fields()); }
  static Status read(Reader& r, Curve& v) {
    curves::NodeCurveFields fields;
    if (auto s = read_node_curve(r, fields, Name); !s) return s;
    return curve_of_fields(r, std::move(fields), v);
  }
};

inline constexpr char kDiscountCurveName[] = "DiscountCurve";
inline constexpr char kLineCurveName[] = "LineCurve";
inline constexpr char kForwardCurveName[] = "ForwardCurve";

template <>
struct Codec<curves::DiscountCurve> : NodeCurveCodec<curves::DiscountCurve, kDiscountCurveName> {};

template <>
struct Codec<curves::LineCurve> : NodeCurveCodec<curves::LineCurve, kLineCurveName> {};

}  // namespace korb::json
