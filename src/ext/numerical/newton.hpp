// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "core/format.hpp"
#include "core/result.hpp"

namespace korb::numerical {

/// Finds a root of `f` by Newton's iteration from `x0`.
///
/// `f` maps a float to a pair (value, derivative); `tol` bounds |f| at a root (strict). After
/// `max_iter` steps `f` is evaluated once more at the last point. A step that leaves the point
/// where it is ends the iteration at once with the not-converged error, counting the steps run:
/// every later step would repeat it.
template <class F>
Result<double> newton_raphson(F&& f, double x0, double tol, std::size_t max_iter) {
  const auto not_converged = [](std::size_t steps, double fx) {
    return unexpected("Newton-Raphson did not converge after " + std::to_string(steps) +
                      " iterations (|f(x)|=" + format_exp(std::abs(fx), 2) + ")");
  };
  double x = x0;
  for (std::size_t iter = 0; iter < max_iter; ++iter) {
    const auto [fx, dfx] = f(x);
    if (std::abs(fx) < tol) return x;
    if (std::abs(dfx) < 1e-30) {
      return unexpected("Newton-Raphson: zero derivative at x=" + format_exp(x, 6) +
                        " (f=" + format_exp(fx, 6) + ", f'=" + format_exp(dfx, 6) + ")");
    }
    const double x_new = x - fx / dfx;
    if (std::abs(x_new) > 1e15) {
      return unexpected("Newton-Raphson: diverged at x=" + format_exp(x, 6) +
                        " (x_new=" + format_exp(x_new, 6) + ")");
    }
    if (x_new == x) return not_converged(iter + 1, fx);
    x = x_new;
  }
  const auto [fx, dfx] = f(x);
  if (std::abs(fx) < tol) return x;
  return not_converged(max_iter, fx);
}

}  // namespace korb::numerical
