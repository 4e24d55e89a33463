// SPDX-License-Identifier: MIT
// dsolve_f64 against a straightforward Gaussian elimination on row vectors, n = 35.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "autodiff/linalg.hpp"

namespace {

using Matrix = std::vector<std::vector<double>>;

// The reference: augmented row copies, partial pivoting, textbook loops.
std::vector<double> reference_solve(const Matrix& a, const std::vector<double>& b) {
  const std::size_t n = a.size();
  // Copies each row and appends its entry of b, giving an n by n+1 augmented matrix; the inputs
  // are left untouched.
  Matrix m(n);
  for (std::size_t i = 0; i < n; ++i) {
    m[i] = a[i];
    m[i].push_back(b[i]);
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Partial pivoting: picks the row with the largest absolute entry in column i from row i down,
    // then swaps it up.
    std::size_t p = i;
    for (std::size_t r = i + 1; r < n; ++r)
      if (std::abs(m[r][i]) > std::abs(m[p][i])) p = r;
    std::swap(m[i], m[p]);
    for (std::size_t r = i + 1; r < n; ++r) {
      const double f = m[r][i] / m[i][i];
      // Elimination runs from column i to n inclusive, so the appended right-hand side is updated
      // too.
      for (std::size_t c = i; c <= n; ++c) m[r][c] -= m[i][c] * f;
    }
  }
  std::vector<double> x(n);
  // Back substitution from the last row up; `k-- > 0` counts an unsigned index down to 0 without
  // wrapping.
  for (std::size_t k = n; k-- > 0;) {
    double s = m[k][n];
    for (std::size_t j = k + 1; j < n; ++j) s -= m[k][j] * x[j];
    x[k] = s / m[k][k];
  }
  return x;
}

template <class F>
double best_ns(F f, int reps) {
  // Seven rounds of `reps` calls each; the smallest mean is kept, and the first round serves as
  // the warm-up.
  double best = 1e300;
  for (int round = 0; round < 7; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / reps);
  }
  return best;
}

}  // namespace

int main() {
  const std::size_t n = 35;
  Matrix a(n, std::vector<double>(n));
  std::vector<double> b(n);
  for (std::size_t i = 0; i < n; ++i) {
    b[i] = std::cos(static_cast<double>(i));
    for (std::size_t j = 0; j < n; ++j)
      a[i][j] = std::sin(static_cast<double>(i * n + j)) + (i == j ? 4.0 : 0.0);
  }
  // A volatile sink that adds each solution's first entry, so neither solve can be optimised away.
  volatile double sink = 0.0;
  const double ours = best_ns([&] { sink = sink + korb::autodiff::dsolve_f64(a, b)[0]; }, 2000);
  const double ref = best_ns([&] { sink = sink + reference_solve(a, b)[0]; }, 2000);
  std::printf("dsolve_f64 n=35: %.0f ns, reference elimination: %.0f ns, ratio %.2f\n", ours, ref,
              ours / ref);
  return 0;
}
