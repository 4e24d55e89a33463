// SPDX-License-Identifier: MIT
#include "solver/curve_ref.hpp"

#include <type_traits>

#include "core/internal_error.hpp"
#include "marketcurves/node_values.hpp"

namespace korb::solver {

const std::string& curve_id(const CurveRef& curve) {
  return std::visit([](const auto& c) -> const std::string& { return c.id(); }, curve);
}

const curves::Nodes& curve_nodes(const CurveRef& curve) {
  return std::visit([](const auto& c) -> const curves::Nodes& { return c.nodes(); }, curve);
}

// A discount curve's first node is its fixed factor at the reference date, so its free nodes start
// at position 1; every other kind starts at 0.
std::size_t first_free_node(const CurveRef& curve) {
  return std::holds_alternative<curves::DiscountCurve>(curve) ? 1 : 0;
}

std::size_t unknown_count(const CurveRef& curve) {
  const std::size_t n = curve_nodes(curve).size();
  const std::size_t first = first_free_node(curve);
  // Guards the unsigned subtraction: a discount curve with no nodes gives 0 rather than wrapping,
  // and one with 5 nodes gives 4 unknowns.
  return n > first ? n - first : 0;
}

Result<void> check_rebuilt_spline(const CurveRef& curve) {
  return std::visit(
      [](const auto& c) -> Result<void> {
        // Only alternatives derived from curves::NodeCurve have a spline to check; any other kind
        // passes.
        if constexpr (std::is_base_of_v<curves::NodeCurve, std::decay_t<decltype(c)>>) {
          return c.check_rebuilt_spline();
        } else {
          return {};
        }
      },
      curve);
}

Result<void> check_node_values(const CurveRef& curve) {
  const Result<void> values = std::visit(
      [](const auto& c) -> Result<void> {
        using Curve = std::decay_t<decltype(c)>;
        // Only line and forward curves check their values; discount and credit-implied curves pass
        // here.
        if constexpr (std::is_same_v<Curve, curves::LineCurve> ||
                      std::is_same_v<Curve, curves::ForwardCurve>) {
          return c.check_node_values();
        } else {
          return {};
        }
      },
      curve);
  if (values) return {};
  // The curve's own error is prefixed with its id, so a failure in a solve over several curves
  // names the curve.
  return unexpected("curve '" + curve_id(curve) + "': " + values.error());
}

const curves::CurveQuery& as_query(const CurveRef& curve) {
  return std::visit([](const auto& c) -> const curves::CurveQuery& { return c; }, curve);
}

std::vector<double> get_node_values(const CurveRef& curve) {
  return std::visit(
      [](const auto& values) {
        std::vector<double> out;
        out.reserve(values.size());
        // Nodes hold either plain doubles or duals; for a dual only its real part is kept, so
        // derivatives are dropped.
        for (const auto& v : values) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>) {
            out.push_back(v);
          } else {
            out.push_back(v.real);
          }
        }
        return out;
      },
      curve_nodes(curve).values());
}

void write_node_values(CurveRef& curve, const std::vector<double>& values) {
  std::visit([&](auto& c) { curves::set_node_values(c, values); }, curve);
}

namespace {

// Whether the nodes already are the first-order duals write_dual_nodes forms: on the set
// object `vars`, free node j with the unit gradient at offset + j (inside the set), every other
// gradient zero.
bool holds_unit_duals(const curves::Nodes& nodes, const autodiff::VarsPtr& vars, std::size_t first,
                      std::size_t offset) {
  // The set check compares pointers, not contents: an equal but distinct set object counts as
  // different and forces a rewrite.
  const auto* duals = std::get_if<std::vector<Dual>>(&nodes.values());
  if (duals == nullptr || !nodes.duals_on_one_set() || duals->front().vars != vars) return false;
  const std::vector<std::size_t>& unit = nodes.unit_positions();
  if (unit.size() != duals->size()) return false;
  const std::size_t width = vars->size();
  for (std::size_t i = 0; i < duals->size(); ++i) {
    // A fixed node maps to npos, which is never below the width, so it must have an all-zero
    // gradient; a free node inside the set must have its unit position recorded as exactly offset
    // plus its index past the first free node.
    const std::size_t position = i >= first ? offset + (i - first) : autodiff::VarSet::npos;
    if (position < width) {
      if (unit[i] != position) return false;
      continue;
    }
    for (const double g : (*duals)[i].dual)
      if (g != 0.0) return false;
  }
  return true;
}

// Node values as duals of kind D on `vars`: free node j gets a unit gradient at slot(offset + j)
// (a constant where that is npos or past the set's end); see write_dual_nodes.
template <class D, class Slot>
void write_nodes_of_kind(CurveRef& curve, const autodiff::VarsPtr& vars, std::size_t offset,
                         Slot slot) {
  // Real parts are read first, so nodes of any earlier kind are rebuilt from their values alone
  // and old derivatives are dropped.
  const std::vector<double> reals = get_node_values(curve);
  const std::size_t first = first_free_node(curve);
  const std::size_t width = vars->size();
  std::vector<D> duals;
  duals.reserve(reals.size());
  for (std::size_t i = 0; i < reals.size(); ++i) {
    D d;
    if constexpr (std::is_same_v<D, Dual2>) {
      d = Dual2::new_from(vars, reals[i]);
    } else {
      // A Dual is built with a zero gradient as wide as the set; a Dual2 comes from new_from on
      // the set.
      d = Dual{vars, std::vector<double>(width, 0.0), reals[i]};
    }
    if (i >= first) {
      // Example: a discount curve of 3 nodes at offset 4 on a set of width 10 gives node 0 no
      // gradient, node 1 a 1 at slot(4) and node 2 a 1 at slot(5); a slot at or past 10 leaves the
      // node constant.
      const std::size_t position = slot(offset + (i - first));
      if (position < width) d.dual[position] = 1.0;
    }
    duals.push_back(std::move(d));
  }
  std::visit([&](auto& c) { curves::set_node_values(c, std::move(duals)); }, curve);
}

// Identity slot map: free variable p sits at position p of the set.
std::size_t same_position(std::size_t p) { return p; }

}  // namespace

void write_dual_nodes(CurveRef& curve, const autodiff::VarsPtr& vars, std::size_t offset) {
  // Nodes left as these duals by an earlier pass (their real parts moved since) are kept.
  if (holds_unit_duals(curve_nodes(curve), vars, first_free_node(curve), offset)) return;
  write_nodes_of_kind<Dual>(curve, vars, offset, same_position);
}

void write_dual2_nodes(CurveRef& curve, const autodiff::VarsPtr& vars, std::size_t offset) {
  write_nodes_of_kind<Dual2>(curve, vars, offset, same_position);
}

void write_dual2_nodes(CurveRef& curve, const autodiff::VarsPtr& vars, std::size_t offset,
                       std::span<const std::size_t> slots) {
  // Variables past the end of slots map to npos, which write_nodes_of_kind leaves constant.
  write_nodes_of_kind<Dual2>(curve, vars, offset, [&](std::size_t p) {
    return p < slots.size() ? slots[p] : autodiff::VarSet::npos;
  });
}

std::vector<std::size_t> variable_offsets(std::span<const CurveRef> curves) {
  std::vector<std::size_t> offsets;
  offsets.reserve(curves.size());
  std::size_t offset = 0;
  // Example: a discount curve of 4 nodes followed by a line curve of 2 nodes gives offsets {0, 3},
  // and total_unknowns gives 5.
  for (const CurveRef& c : curves) {
    offsets.push_back(offset);
    offset += unknown_count(c);
  }
  return offsets;
}

std::size_t total_unknowns(std::span<const CurveRef> curves) {
  std::size_t total = 0;
  for (const CurveRef& c : curves) total += unknown_count(c);
  return total;
}

std::vector<double> collect_var_values(std::span<const CurveRef> curves) {
  std::vector<double> out;
  for (const CurveRef& c : curves) {
    const std::vector<double> values = get_node_values(c);
    const std::size_t first = first_free_node(c);
    // Skipping each curve's fixed node puts the free values in the same order that
    // variable_offsets numbers them.
    for (std::size_t i = first; i < values.size(); ++i) out.push_back(values[i]);
  }
  return out;
}

namespace {

// Writes free node j of curve c as f(offset(c) + j), as float nodes or, with `keep_kind`, as
// the real parts of nodes that keep their kind and derivatives; fixed nodes keep their real
// values.
template <class F>
void write_free_values(std::span<CurveRef> curves, F f, bool keep_kind = false) {
  std::size_t offset = 0;
  for (CurveRef& c : curves) {
    std::vector<double> values = get_node_values(c);
    const std::size_t first = first_free_node(c);
    // Position offset + (i - first) is the same variable index that variable_offsets and
    // collect_var_values use, so a vector from collect_var_values round-trips.
    for (std::size_t i = first; i < values.size(); ++i) values[i] = f(offset + (i - first));
    offset += unknown_count(c);
    if (keep_kind) {
      // set_node_real_parts keeps each node's kind and derivatives and changes only the real
      // parts; write_node_values instead turns every node into a plain float.
      std::visit([&](auto& curve) { curves::set_node_real_parts(curve, values); }, c);
    } else {
      write_node_values(c, values);
    }
  }
}

}  // namespace

void restore_values(std::span<CurveRef> curves, std::span<const double> values) {
  // The length is checked before any curve is touched; trailing values beyond the unknowns are
  // ignored.
  if (values.size() < total_unknowns(curves)) index_out_of_bounds(values.size(), values.size());
  write_free_values(curves, [&](std::size_t k) { return values[k]; });
}

void apply_delta(std::span<CurveRef> curves, std::span<const double> values,
                 std::span<const double> delta) {
  const std::size_t u = total_unknowns(curves);
  // Both spans must cover every unknown; entries past the total are not read.
  if (values.size() < u) index_out_of_bounds(values.size(), values.size());
  if (delta.size() < u) index_out_of_bounds(delta.size(), delta.size());
  write_free_values(curves, [&](std::size_t k) { return values[k] + delta[k]; });
}

void apply_delta_to_reals(std::span<CurveRef> curves, std::span<const double> values,
                          std::span<const double> delta) {
  const std::size_t u = total_unknowns(curves);
  if (values.size() < u) index_out_of_bounds(values.size(), values.size());
  if (delta.size() < u) index_out_of_bounds(delta.size(), delta.size());
  // The same sum as apply_delta, but passed with keep_kind so that duals keep their gradients.
  write_free_values(
      curves, [&](std::size_t k) { return values[k] + delta[k]; }, true);
}

}  // namespace korb::solver
