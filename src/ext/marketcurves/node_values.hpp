// SPDX-License-Identifier: MIT
#pragma once

// Replacing the node values of a node curve: the one way for the solver and the risk code to
// change a curve's nodes, which also rebuilds what depends on them.

#include <span>
#include <utility>
#include <vector>

#include "marketcurves/credit.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

/// Sets the node values to the floats `values` (the dates kept) and rebuilds the tables.
template <class Curve>
void set_node_values(Curve& curve, const std::vector<double>& values) {
  curve.set_values(values);
}

/// Sets the node values to `values` of one dual kind (the dates kept) and rebuilds the tables.
template <class Curve, class V>
void set_node_values(Curve& curve, std::vector<V> values) {
  curve.set_values(Nodes::Values(std::move(values)));
}

/// Sets the real parts of the node values to `reals` (float values themselves), each dual
/// keeping its variable set and derivatives, and rebuilds the tables.
template <class Curve>
void set_node_real_parts(Curve& curve, std::span<const double> reals) {
  curve.set_real_parts(reals);
}

}  // namespace korb::curves
