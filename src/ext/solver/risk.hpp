// SPDX-License-Identifier: MIT
#pragma once

// Risk of an instrument against a solver's calibrating instruments: how its value moves per
// unit move of each calibrating quote, from one valuation on dual curve nodes.

#include <vector>

#include "core/result.hpp"
#include "core/stop_check.hpp"
#include "instruments/instrument.hpp"
#include "solver/solver.hpp"

namespace korb::solver::risk {

/// A dense matrix as a list of rows.
using Matrix = std::vector<std::vector<double>>;

/// Refuses an instrument that `what` ("delta", "gamma") cannot value with the solver's curve 0
/// discounting, curve 1 (curve 0 when there is one curve) forecasting and its FX rates, with no
/// second leg's curves (instruments::check_market): a kind that needs a second leg's curves is
/// told that its risk is not available this way, one that needs FX rates the solver does not
/// hold that the solver must hold them, both naming the instrument's class; any other refusal
/// of check_market is returned as it is.
Result<void> check_valued(const char* what, const Solver& solver,
                          const instruments::Instrument& instrument);

/// Returns d(value)/d(quote i) for each calibrating instrument i, in the value's currency per
/// unit of the quote as the solver's targets are written (percent for swaps, no bp scaling).
///
/// The instrument is valued once with the solver's curve 0 discounting and curve 1 (curve 0
/// when there is one curve) forecasting, with the solver's FX rates, and its node gradient is
/// mapped to the quotes through `jacobian` (row i: d rate_i / d unknowns, as in SolverResult).
/// Fails when the solver's unknowns (curve nodes plus FX pairs) and calibrating instruments
/// differ in number, when it has no curve or curves that name one variable twice, when the
/// Jacobian has fewer than n rows or columns, when a calibrating instrument has no quote on
/// its curves (check_entry_figures), when the Jacobian's first n rows and columns have no
/// inverse ("delta cannot invert the Jacobian: ...": an entry that is not finite, an unknown
/// that no calibrating rate moves or a rate that moves with none, named, or a condition number
/// of one over the machine epsilon or more), and when the value's derivatives are not finite.
/// The curves ask `stop` before each query; once it answered true the call fails with "delta
/// interrupted".
Result<std::vector<double>> compute_delta(const Solver& solver,
                                          const instruments::Instrument& instrument,
                                          const Matrix& jacobian, StopCheck stop = {});

/// Returns d2(value)/d(quote r)d(quote c) for every pair of calibrating instruments, on the
/// curves and under the conditions of `compute_delta`.
///
/// With K the inverse Jacobian (d nodes / d quotes), g and H the value's node gradient and
/// Hessian, R_i the Hessian of calibrating rate i and delta = K^T g, the result is
/// K^T (H - sum_i delta_i R_i) K: the second term is the curvature of the quotes in the nodes,
/// which a re-calibration at bumped quotes sees as well. A figure that is not finite is refused.
/// `stop` is asked by the curves before each query, and before each column of K, each
/// calibrating instrument and each row of the products; once it answered true the call fails
/// with "gamma interrupted".
Result<Matrix> compute_gamma(const Solver& solver, const instruments::Instrument& instrument,
                             const Matrix& jacobian, StopCheck stop = {});

namespace detail {
/// Returns the FX rates with every Dual rate a Dual2 of the same value and gradient and no
/// curvature, so that FX-sensitive values combine with second-order curve nodes.
fx::FXRates lifted_to_dual2(const fx::FXRates& fx);
}  // namespace detail

}  // namespace korb::solver::risk
