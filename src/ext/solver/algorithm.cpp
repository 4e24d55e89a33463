// SPDX-License-Identifier: MIT
#include "solver/algorithm.hpp"

#include <string>

namespace korb::solver {

namespace {

// Indexed by the variant's alternatives, in declared order.
constexpr const char* kAlgorithmNames[] = {"levenberg_marquardt", "gauss_newton",
                                           "gradient_descent"};
static_assert(std::size(kAlgorithmNames) == std::variant_size_v<Algorithm>);

Error not_valid_for(const char* option, const char* algorithm) {
  return unexpected(std::string(option) + " is not valid for " + algorithm + " algorithm");
}

}  // namespace

const char* algorithm_name(const Algorithm& algorithm) {
  return kAlgorithmNames[algorithm.index()];
}

Result<Algorithm> parse_algorithm(std::optional<std::string_view> name,
                                  std::optional<std::array<double, 3>> ini_lambda,
                                  std::optional<double> learning_rate) {
  const std::string_view text = name.value_or("levenberg_marquardt");
  if (text == "gauss_newton") {
    if (ini_lambda) return not_valid_for("ini_lambda", "gauss_newton");
    if (learning_rate) return not_valid_for("learning_rate", "gauss_newton");
    return Algorithm{GaussNewton{}};
  }
  if (text == "gradient_descent") {
    if (ini_lambda) return not_valid_for("ini_lambda", "gradient_descent");
    return Algorithm{GradientDescent{learning_rate.value_or(1.0)}};
  }
  if (text == "levenberg_marquardt") {
    if (learning_rate) return not_valid_for("learning_rate", "levenberg_marquardt");
    return Algorithm{LevenbergMarquardt{ini_lambda.value_or(std::array<double, 3>{1.0, 0.5, 2.0})}};
  }
  return unexpected("Unknown algorithm: '" + std::string(text) +
                    "'. Use 'levenberg_marquardt', 'gauss_newton', or 'gradient_descent'");
}

}  // namespace korb::solver
