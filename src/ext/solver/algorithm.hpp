// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.hpp"

namespace korb::solver {

/// Damped normal equations: `ini_lambda` holds the initial damping, the factor applied after a
/// pass whose objective fell, and the factor applied after a pass whose objective did not fall.
struct LevenbergMarquardt {
  std::array<double, 3> ini_lambda{1.0, 0.5, 2.0};
  bool operator==(const LevenbergMarquardt&) const = default;
};

/// Undamped normal equations, refused when the Jacobian is near-singular.
struct GaussNewton {
  bool operator==(const GaussNewton&) const = default;
};

/// Steepest descent with a backtracking line search that starts at `learning_rate` each pass.
struct GradientDescent {
  double learning_rate = 1.0;
  bool operator==(const GradientDescent&) const = default;
};

/// The step rule of a solve; the default is Levenberg-Marquardt with (1.0, 0.5, 2.0).
using Algorithm = std::variant<LevenbergMarquardt, GaussNewton, GradientDescent>;

/// The kinds of step rule, in the order of the algorithm's alternatives.
enum class AlgorithmKind { LevenbergMarquardt, GaussNewton, GradientDescent };

/// Parses an algorithm name, "levenberg_marquardt", "gauss_newton" or "gradient_descent"
/// matched exactly.
Result<AlgorithmKind> parse_algorithm_kind(std::string_view text);
/// Returns the name of an algorithm kind.
std::string_view to_string(AlgorithmKind kind);
/// Returns the names `parse_algorithm_kind` accepts, in the order a miss lists them.
std::vector<std::string_view> algorithm_names();

/// Returns the name a result reports: "levenberg_marquardt", "gauss_newton" or
/// "gradient_descent".
const char* algorithm_name(const Algorithm& algorithm);

/// Returns the algorithm named exactly `name` ("levenberg_marquardt" when absent) with its
/// options, or the refusal of an unknown name or of an option that does not belong to it.
Result<Algorithm> parse_algorithm(std::optional<std::string_view> name,
                                  std::optional<std::array<double, 3>> ini_lambda,
                                  std::optional<double> learning_rate);

}  // namespace korb::solver
