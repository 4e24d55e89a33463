// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "autodiff/vars.hpp"
#include "core/result.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::solver {

/// One curve owned by a solver, in the declared order Discount, Line, CreditImplied, Forward.
///
/// Warning: a discount curve's first node (its discount factor at the reference date) is fixed,
/// so it has one unknown fewer than nodes; every other kind solves for all of its nodes.
using CurveRef = std::variant<curves::DiscountCurve, curves::LineCurve, curves::CreditImpliedCurve,
                              curves::ForwardCurve>;

/// Returns the curve's id.
const std::string& curve_id(const CurveRef& curve);
/// Returns the curve's node set.
const curves::Nodes& curve_nodes(const CurveRef& curve);
/// Returns the position of the curve's first free node: 1 for a discount curve, else 0.
std::size_t first_free_node(const CurveRef& curve);
/// Returns the number of free nodes (never below zero).
std::size_t unknown_count(const CurveRef& curve);
/// Returns the curve as the query interface that instruments are priced against.
const curves::CurveQuery& as_query(const CurveRef& curve);

/// Returns the error of a curve whose interpolator, rebuilt from the node dates at each update
/// of the solve, would be a spline too ill-conditioned for its nodes.
Result<void> check_rebuilt_spline(const CurveRef& curve);

/// Returns the error of a line or forward curve's node values that its scheme cannot take the
/// logarithms of (values a step wrote), from the curve's own `check_node_values`, after
/// "curve '{id}': ". Discount factors at or below zero are left to the objective they price
/// to (not finite), and a credit curve's hazard rates give figures at any finite value.
Result<void> check_node_values(const CurveRef& curve);

/// Returns the real parts of all node values in node order, a fixed first node included.
std::vector<double> get_node_values(const CurveRef& curve);

/// Replaces the node values by plain floats (one per node) and rebuilds the curve's derived
/// state: interpolator tables, and a forward curve's integrals.
void write_node_values(CurveRef& curve, const std::vector<double>& values);

/// Replaces the node values by duals on `vars`: free node j becomes variable `offset + j` (a
/// unit gradient when that position lies inside the set), a fixed first node a constant.
/// Interpolator tables are rebuilt from the duals so that queries between nodes carry the
/// derivatives; a forward curve's integrals are rebuilt from the real parts (they serve float
/// nodes only). Nodes that already are these duals, on that very set object, are left as they
/// stand.
void write_dual_nodes(CurveRef& curve, const autodiff::VarsPtr& vars, std::size_t offset);
/// The same with second-order duals whose second-order parts are all zero.
void write_dual2_nodes(CurveRef& curve, const autodiff::VarsPtr& vars, std::size_t offset);
/// The same with only some variables varying: free node j becomes element `slots[offset + j]`
/// of `vars`, or a constant where that is VarSet::npos or lies past the end of `slots`.
void write_dual2_nodes(CurveRef& curve, const autodiff::VarsPtr& vars, std::size_t offset,
                       std::span<const std::size_t> slots);

/// Returns the position of each curve's first variable: the sum of the unknowns before it.
std::vector<std::size_t> variable_offsets(std::span<const CurveRef> curves);
/// Returns the total number of curve unknowns.
std::size_t total_unknowns(std::span<const CurveRef> curves);

/// Returns the free node values (real parts) of all curves, concatenated in variable order.
std::vector<double> collect_var_values(std::span<const CurveRef> curves);
/// Writes `values` (at least as many as unknowns) as the curves' free node values.
void restore_values(std::span<CurveRef> curves, std::span<const double> values);
/// Writes `values + delta` entry by entry as the curves' free node values.
void apply_delta(std::span<CurveRef> curves, std::span<const double> values,
                 std::span<const double> delta);
/// Writes `values + delta` entry by entry as the real parts of the curves' free nodes, every
/// node keeping its kind and derivatives (float nodes stay floats), and rebuilds the tables.
void apply_delta_to_reals(std::span<CurveRef> curves, std::span<const double> values,
                          std::span<const double> delta);

}  // namespace korb::solver
