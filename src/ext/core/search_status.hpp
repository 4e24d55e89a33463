// SPDX-License-Identifier: MIT
#pragma once

// The words in which an iterative search (the curve solver, the bond curve fit) says how it
// ended, so that every search says the same thing the same way. Figures are written in exponent
// form with two decimals.

#include <cstdint>
#include <string>
#include <string_view>

namespace korb::search_status {

/// Returns "Converged: objective {f} < func_tol {tol}".
std::string objective_below(double f, double tol);

/// Returns "Converged: improvement {change} < {tol_name} {tol}".
std::string improvement_below(double change, std::string_view tol_name, double tol);

/// Returns "Max iterations ({max_iter}) reached, objective = {f}".
std::string max_iterations(std::uint64_t max_iter, double f);

/// Returns "Objective not finite ({f}) at iteration {iteration}; ", the start of the status of a
/// search that ended at a pass whose objective was not finite, to which the caller adds what it
/// kept.
std::string not_finite(double f, std::uint64_t iteration);
/// Returns "Objective not finite ({f}) at iteration {iteration}, {reason}; ": the same start
/// with why the objective is not finite (`reason`), as far as the search can tell.
std::string not_finite(double f, std::uint64_t iteration, std::string_view reason);

/// Returns "Node values refused at iteration {iteration}, {reason}; ", the start of the status
/// of a search that ended before a pass whose node values a curve refused (`reason`), to which
/// the caller adds what it kept.
std::string values_refused(std::string_view reason, std::uint64_t iteration);

}  // namespace korb::search_status
