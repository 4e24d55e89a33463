// SPDX-License-Identifier: MIT
#include "core/search_status.hpp"

#include "core/format.hpp"

namespace korb::search_status {

// Both figures go through format_exp with two decimals, as every status in this namespace does.
std::string objective_below(double f, double tol) {
  return "Converged: objective " + format_exp(f, 2) + " < func_tol " + format_exp(tol, 2);
}

std::string improvement_below(double change, std::string_view tol_name, double tol) {
  return "Converged: improvement " + format_exp(change, 2) + " < " + std::string(tol_name) + " " +
         format_exp(tol, 2);
}

// The count is printed by std::to_string, in plain decimal.
std::string max_iterations(std::uint64_t max_iter, double f) {
  return "Max iterations (" + std::to_string(max_iter) +
         ") reached, objective = " + format_exp(f, 2);
}

// The status ends with "; " so the caller can append what the search kept; the overload below puts
// its reason before that ending.
std::string not_finite(double f, std::uint64_t iteration) {
  return "Objective not finite (" + format_exp(f, 2) + ") at iteration " +
         std::to_string(iteration) + "; ";
}

std::string not_finite(double f, std::uint64_t iteration, std::string_view reason) {
  return "Objective not finite (" + format_exp(f, 2) + ") at iteration " +
         std::to_string(iteration) + ", " + std::string(reason) + "; ";
}

// The reason comes before the iteration here, unlike in not_finite, yet the iteration is printed
// first.
std::string values_refused(std::string_view reason, std::uint64_t iteration) {
  return "Node values refused at iteration " + std::to_string(iteration) + ", " +
         std::string(reason) + "; ";
}

}  // namespace korb::search_status
