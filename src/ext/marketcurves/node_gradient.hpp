// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "autodiff/number.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::curves {

/// The first derivatives of a sum of curve figures, collected node by node: each figure adds its
/// node terms times a factor, and the sum's gradient is formed once, as the weighted sum of the
/// nodes' gradients, instead of one full-width gradient per figure.
class NodeGradient {
 public:
  /// Adds `k` times the terms' weights to their nodes; terms without nodes add nothing.
  void add(const NodeTerms& terms, double k) {
    if (terms.nodes == nullptr) return;
    if (last_ >= slots_.size() || slots_[last_].nodes != terms.nodes) last_ = slot_of(terms.nodes);
    std::vector<double>& weights = slots_[last_].weights;
    if (terms.count > terms.index.size()) index_out_of_bounds(terms.count, terms.index.size());
    for (std::size_t i = 0; i < terms.count; ++i)
      weights[checked_index(terms.index[i], weights.size())] += k * terms.weight[i];
  }
  /// Returns `value` as a float when no terms named nodes, else as a Dual whose gradient is the
  /// collected weights times the nodes' gradients (nodes of other variable sets are aligned by
  /// name, as Dual addition aligns them).
  Number result(double value) const;

 private:
  struct Slot {
    const Nodes* nodes;
    std::vector<double> weights;  ///< one per node
  };
  // Returns the position of the slot of `nodes`, added when missing.
  std::size_t slot_of(const Nodes* nodes);
  // Adds the slot's weights times its nodes' gradients to `out`, a gradient of their set.
  static void add_weighted(const Slot& s, const std::vector<Dual>& duals, std::vector<double>& out);

  std::vector<Slot> slots_;
  std::size_t last_ = 0;  // the slot used last
};

}  // namespace korb::curves
