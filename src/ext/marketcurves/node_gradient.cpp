// SPDX-License-Identifier: MIT
#include "marketcurves/node_gradient.hpp"

#include <utility>

#include "core/internal_error.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

std::size_t NodeGradient::slot_of(const Nodes* nodes) {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].nodes == nodes) return i;
  const auto* duals = std::get_if<std::vector<Dual>>(&nodes->values());
  if (duals == nullptr || duals->empty()) internal_error("node terms name nodes without duals");
  slots_.push_back(Slot{nodes, std::vector<double>(duals->size(), 0.0)});
  return slots_.size() - 1;
}

void NodeGradient::add_weighted(const Slot& s, const std::vector<Dual>& duals,
                                std::vector<double>& out) {
  const std::vector<std::size_t>& unit = s.nodes->unit_positions();
  for (std::size_t i = 0; i < s.weights.size(); ++i) {
    const double w = s.weights[i];
    if (w == 0.0) continue;
    // A node whose gradient is a unit vector adds its weight at one place (w x 0 elsewhere
    // changes nothing).
    if (i < unit.size() && unit[i] != Nodes::npos) {
      out[checked_index(unit[i], out.size())] += w;
      continue;
    }
    const std::vector<double>& g = duals[checked_index(i, duals.size())].dual;
    if (g.size() != out.size()) internal_error("node gradients differ in length");
    for (std::size_t j = 0; j < g.size(); ++j) out[j] += w * g[j];
  }
}

Number NodeGradient::result(double value) const {
  if (slots_.empty()) return value;
  Number out = 0.0;
  Dual* dense = nullptr;  // the gradient of the first slot's set, summed in place
  bool first = true;
  for (const Slot& s : slots_) {
    const auto& duals = std::get<std::vector<Dual>>(s.nodes->values());
    const autodiff::VarsPtr& vars = duals.front().vars;
    if (dense != nullptr && dense->vars == vars) {
      add_weighted(s, duals, dense->dual);
      continue;
    }
    Dual d{vars, std::vector<double>(vars->size(), 0.0), 0.0};
    add_weighted(s, duals, d.dual);
    if (first) {
      out = std::move(d);
      dense = std::get_if<Dual>(&out);
      first = false;
    } else {
      // Another variable set: the sum is aligned by name once, and later slots of the first
      // set can no longer be summed in place.
      out = std::move(out) + Number(std::move(d));
      dense = nullptr;
    }
  }
  if (Dual* d = std::get_if<Dual>(&out)) d->real = value;
  return out;
}

}  // namespace korb::curves
