// SPDX-License-Identifier: MIT
#include "solver/algorithm.hpp"

#include <string>

namespace korb::solver {

namespace {

// Builds the refusal of an option that a kind does not take, for example "ini_lambda is not valid
// for gauss_newton algorithm".
Error not_valid_for(const char* option, const char* algorithm) {
  return unexpected(std::string(option) + " is not valid for " + algorithm + " algorithm");
}

}  // namespace

const char* algorithm_name(const Algorithm& algorithm) {
  // The kinds follow the alternatives; the names are literals, so their data ends in a null.
  return to_string(static_cast<AlgorithmKind>(algorithm.index())).data();
}

Result<Algorithm> parse_algorithm(std::optional<std::string_view> name,
                                  std::optional<std::array<double, 3>> ini_lambda,
                                  std::optional<double> learning_rate) {
  // An absent name selects levenberg_marquardt; an unknown name passes the table's refusal through
  // unchanged.
  const Result<AlgorithmKind> kind = parse_algorithm_kind(name.value_or("levenberg_marquardt"));
  if (!kind) return unexpected(kind.error());
  switch (*kind) {
    case AlgorithmKind::GaussNewton:
      // Gauss-Newton takes neither option, so either one being present is refused.
      if (ini_lambda) return not_valid_for("ini_lambda", "gauss_newton");
      if (learning_rate) return not_valid_for("learning_rate", "gauss_newton");
      return Algorithm{GaussNewton{}};
    case AlgorithmKind::GradientDescent:
      if (ini_lambda) return not_valid_for("ini_lambda", "gradient_descent");
      // Gradient descent takes only learning_rate, which is 1.0 when absent.
      return Algorithm{GradientDescent{learning_rate.value_or(1.0)}};
    case AlgorithmKind::LevenbergMarquardt:
      break;
  }
  // Only levenberg_marquardt reaches this point, since every other case returns inside the switch.
  if (learning_rate) return not_valid_for("learning_rate", "levenberg_marquardt");
  // An absent ini_lambda gives (1.0, 0.5, 2.0), the same as the struct's own default.
  return Algorithm{LevenbergMarquardt{ini_lambda.value_or(std::array<double, 3>{1.0, 0.5, 2.0})}};
}

}  // namespace korb::solver
