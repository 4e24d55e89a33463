// SPDX-License-Identifier: MIT
#pragma once

// Dense linear solves A x = b with a float matrix and a float, Dual or Dual2 right-hand side:
// derivatives travel through b only.

#include <vector>

#include "autodiff/dual.hpp"

namespace korb::autodiff {

/// A dense matrix as a list of rows of floats.
using Matrix = std::vector<std::vector<double>>;

// Every solve runs Gaussian elimination with partial pivoting on its own copy of the inputs.
// A row count that differs from the length of b ("Matrix must be square") or a row whose length
// differs from n is an internal error; a singular matrix is not detected (the result holds
// infinite or NaN values).

/// Solves A x = b for a float right-hand side.
std::vector<double> dsolve_f64(const Matrix& a, const std::vector<double>& b);
/// Solves A x = b for a Dual right-hand side; entries may be on different variable sets.
std::vector<Dual> fdsolve(const Matrix& a, const std::vector<Dual>& b);
/// Solves A x = b for a Dual2 right-hand side; entries may be on different variable sets.
std::vector<Dual2> fdsolve2(const Matrix& a, const std::vector<Dual2>& b);

}  // namespace korb::autodiff
