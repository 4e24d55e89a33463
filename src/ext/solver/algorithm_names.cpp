// SPDX-License-Identifier: MIT
// The names of the solver's algorithms and the message of any other name.

#include "core/option_table.hpp"
#include "solver/algorithm.hpp"

namespace korb::solver {
namespace {

// In the order of the algorithm's alternatives.
const OptionTable<AlgorithmKind> kNames{Normalise::Exact,
                                        {{"levenberg_marquardt", AlgorithmKind::LevenbergMarquardt},
                                         {"gauss_newton", AlgorithmKind::GaussNewton},
                                         {"gradient_descent", AlgorithmKind::GradientDescent}},
                                        "Unknown algorithm: '",
                                        "'"};

}  // namespace

Result<AlgorithmKind> parse_algorithm_kind(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(AlgorithmKind kind) { return option_name(kNames, kind); }

std::vector<std::string_view> algorithm_names() { return listed_names(kNames); }

}  // namespace korb::solver
