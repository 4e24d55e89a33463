// SPDX-License-Identifier: MIT
#pragma once

// Replacing the node values of a node curve: the one way for the solver and the risk code to
// change a curve's nodes, which also rebuilds what depends on them.

#include <utility>
#include <vector>

#include "marketcurves/credit.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

/// Rebuilds what depends on the node values: the interpolator's tables (a credit curve has
/// none).
inline void rebuild_node_tables(NodeCurveFields& c) { rebuild_spline(c); }
inline void rebuild_node_tables(ForwardCurve& c) { c.rebuild_spline(); }
inline void rebuild_node_tables(CreditImpliedCurve&) {}

/// Sets the node values to the floats `values` (the dates kept) and rebuilds the tables.
template <class Curve>
void set_node_values(Curve& curve, const std::vector<double>& values) {
  curve.nodes.set_values_as_f64(values);
  rebuild_node_tables(curve);
}

/// Sets the node values to `values` of one dual kind (the dates kept) and rebuilds the tables.
template <class Curve, class V>
void set_node_values(Curve& curve, std::vector<V> values) {
  curve.nodes = Nodes(curve.nodes.dates(), std::move(values));
  rebuild_node_tables(curve);
}

}  // namespace korb::curves
