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

constexpr auto json_unit_enum(Tag<curves::SplineEndpoint>) {
  using curves::SplineEndpoint;
  return unit_enum<SplineEndpoint>("SplineEndpoint", {{SplineEndpoint::NotAKnot, "NotAKnot"},
                                                      {SplineEndpoint::Natural, "Natural"}});
}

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
/// fallback scheme and log flag. It reads back without tables; `rebuild_spline` builds them.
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
/// and id; `name` names the curve type in messages. The curve read has its tables rebuilt.
void write_node_curve(Writer& w, const curves::NodeCurveFields& v);
Status read_node_curve(Reader& r, curves::NodeCurveFields& v, std::string_view name);

template <>
struct Codec<curves::DiscountCurve> {
  static void write(Writer& w, const curves::DiscountCurve& v) { write_node_curve(w, v); }
  static Status read(Reader& r, curves::DiscountCurve& v) {
    return read_node_curve(r, v, "DiscountCurve");
  }
};

template <>
struct Codec<curves::LineCurve> {
  static void write(Writer& w, const curves::LineCurve& v) { write_node_curve(w, v); }
  static Status read(Reader& r, curves::LineCurve& v) { return read_node_curve(r, v, "LineCurve"); }
};

}  // namespace korb::json
