// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "core/format.hpp"
#include "core/result.hpp"

namespace korb::numerical {

inline constexpr const char* kNoSignChange =
    "No sign change in bracket: f(a) and f(b) have the same sign";

/// Returns the message of a Brent search that ran `iterations` iterations without converging.
inline std::string brent_not_converged(std::size_t iterations, double abs_fb) {
  return "Brent's method did not converge after " + std::to_string(iterations) +
         " iterations (|f(b)|=" + format_exp(abs_fb, 2) + ")";
}

/// Finds a root of `f` (float to float, never failing) in the bracket [a, b] by Brent's method.
///
/// `a` and `b` may come in either order; `tol` bounds both |f| at a root and the point
/// distances of the bisection test (all comparisons strict); `f` is called twice and then once
/// per iteration; a bracket of two neighbouring floats ends the search early with the
/// not-converged error, which no further iteration could change, counting the iterations run.
/// Warning: tol = 0 can never be met and always ends in the not-converged error.
template <class F>
Result<double> brent(F&& f, double a, double b, double tol, std::size_t max_iter) {
  double fa = f(a);
  double fb = f(b);
  // A product of zero (a root at an end) or NaN passes.
  if (fa * fb > 0.0) return unexpected(kNoSignChange);
  if (std::abs(fb) > std::abs(fa)) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  double c = a;
  double fc = fa;
  double d = 0.0;  // Read only after a step that was not a bisection, which sets it first.
  bool bisected = true;

  std::size_t iter = 0;
  for (; iter < max_iter; ++iter) {
    if (std::abs(fb) < tol) return b;
    if (std::abs(fa) < tol) return a;

    double s;
    if (std::abs(fa - fc) > 1e-30 && std::abs(fb - fc) > 1e-30) {
      s = c * fa * fb / ((fc - fb) * (fc - fa)) +
          (b * fa * fc / ((fb - fa) * (fb - fc)) + a * fb * fc / ((fa - fb) * (fa - fc)));
    } else {
      s = b - (b - a) * fb / (fb - fa);
    }

    // The candidate must lie between q and b. Written as "not inside" so that a NaN candidate
    // counts as outside and is replaced by a bisection: a NaN point would end the search.
    const double q = (3.0 * a + b) / 4.0;
    const bool inside = b > a ? (s >= q && s <= b) : (s <= q && s >= b);
    const bool bisect =
        !inside || (bisected ? (std::abs(s - b) >= std::abs(b - c) / 2.0 || std::abs(b - c) < tol)
                             : (std::abs(s - b) >= std::abs(c - d) / 2.0 || std::abs(c - d) < tol));
    const double x = bisect ? (a + b) * 0.5 : s;
    // A midpoint that rounds to an end means the ends are neighbouring floats: no iteration can
    // move them again, and every later one would repeat this one, to the same error, until
    // max_iter (which may be huge).
    if (bisect && (x == a || x == b)) break;
    bisected = bisect;

    const double fx = f(x);
    d = c;
    c = b;
    fc = fb;
    if (fa * fx < 0.0) {
      b = x;
      fb = fx;
    } else {
      a = x;
      fa = fx;
    }
    if (std::abs(fb) > std::abs(fa)) {
      std::swap(a, b);
      std::swap(fa, fb);
    }
  }
  if (std::abs(fb) < tol) return b;
  return unexpected(brent_not_converged(iter, std::abs(fb)));
}

}  // namespace korb::numerical
