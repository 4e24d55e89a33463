// SPDX-License-Identifier: MIT
#pragma once

// Dense linear solves A x = b with a float matrix and a float, Dual or Dual2 right-hand side:
// derivatives travel through b only.

#include <optional>
#include <span>
#include <vector>

#include "autodiff/dual.hpp"
#include "core/stop_check.hpp"

namespace korb::autodiff {

/// A dense matrix as a list of rows of floats.
using Matrix = std::vector<std::vector<double>>;

// Every solve runs Gaussian elimination with partial pivoting, on its own copy of the inputs
// unless it works in place. A row count that differs from the length of b ("Matrix must be
// square") or a row whose length differs from n is an internal error; a singular matrix is not
// detected (the result holds infinite or NaN values).

/// Solves A x = b for a float right-hand side.
std::vector<double> dsolve_f64(const Matrix& a, const std::vector<double>& b);
/// Solves A x = b as `dsolve_f64` does, asking `stop` before each elimination step (n - 1 of
/// them); stopped, returns nothing.
std::optional<std::vector<double>> dsolve_f64(const Matrix& a, const std::vector<double>& b,
                                              StopCheck stop);
/// Solves A x = b for a float `b` of n entries and `a` its n x n matrix in row-major order, with
/// the operations of dsolve_f64 and no copies: `a` is left eliminated and `b` holds x (a size of
/// `a` other than n x n is the "Matrix must be square" internal error).
void dsolve_f64_in_place(std::span<double> a, std::span<double> b);
/// As above, asking `stop` before each elimination step; stopped, returns false with `a` and `b`
/// part eliminated.
bool dsolve_f64_in_place(std::span<double> a, std::span<double> b, StopCheck stop);
/// Solves A x = b for a Dual right-hand side; entries may be on different variable sets.
std::vector<Dual> fdsolve(const Matrix& a, const std::vector<Dual>& b);
/// Solves A x = b for a Dual2 right-hand side; entries may be on different variable sets.
std::vector<Dual2> fdsolve2(const Matrix& a, const std::vector<Dual2>& b);

/// A square matrix of which only a band around the diagonal may be non-zero: entry (r, c) with
/// r - lower <= c <= r + upper. Each row keeps room for `lower` more columns on the right, which
/// row exchanges of the elimination fill.
class BandMatrix {
 public:
  BandMatrix(std::size_t n, std::size_t lower, std::size_t upper)
      : n_(n), lower_(lower), upper_(upper), width_(2 * lower + upper + 1), data_(n * width_) {}

  std::size_t size() const { return n_; }
  std::size_t lower() const { return lower_; }
  std::size_t upper() const { return upper_; }
  /// Returns entry (r, c), which must lie in the stored band (else the internal error).
  double& at(std::size_t r, std::size_t c);
  double at(std::size_t r, std::size_t c) const { return const_cast<BandMatrix&>(*this).at(r, c); }
  /// Returns true when (r, c) lies in the stored band (fill-in room included).
  bool holds(std::size_t r, std::size_t c) const {
    return r < n_ && c < n_ && c + lower_ >= r && c <= r + lower_ + upper_;
  }
  /// Returns the matrix as a dense one.
  Matrix dense() const;

 private:
  friend class BandLU;
  // Entry (r, c) unchecked, for the loops of the factorization whose indices stay in the band.
  double& entry(std::size_t r, std::size_t c) { return data_[r * width_ + (c + lower_ - r)]; }
  double entry(std::size_t r, std::size_t c) const { return data_[r * width_ + (c + lower_ - r)]; }

  std::size_t n_, lower_, upper_, width_;
  std::vector<double> data_;
};

// The banded solves run the very operations of the dense solve on the entries that can be
// non-zero, with the same pivot choices: the results are those of the dense solve of the same
// matrix, in time linear in n for a fixed band. A dual right-hand side whose entries are not
// all on one variable set is solved densely, so that its sets combine as in the dense solve.

/// A band matrix factored by the elimination of the solves (partial pivoting), kept with the
/// matrix itself, so that several right-hand sides and a condition estimate share one
/// elimination.
class BandLU {
 public:
  /// Factors `a`.
  explicit BandLU(BandMatrix a);

  /// Returns the matrix that was factored.
  const BandMatrix& matrix() const { return matrix_; }

  /// Returns an estimate of the 1-norm condition number |A|_1 |A^-1|_1 by Hager's method as
  /// Higham refined it: |A^-1|_1 is bounded from below by the largest of a few solves, so the
  /// estimate never exceeds the true figure and in practice is within a factor of 3 of it; an
  /// infinity for a matrix the elimination finds singular (a zero or non-finite pivot or
  /// entry).
  double condition_estimate() const;

  /// Solves A x = b in place for a float `x` of n entries.
  void solve_in_place(std::span<double> x) const;
  /// Solves A^T x = b in place for a float `x` of n entries.
  void solve_transposed_in_place(std::span<double> x) const;

  /// Applies the elimination to `x` and solves in place (x must have n entries on one
  /// variable set when dual).
  template <class T>
  void apply(std::span<T> x) const;

 private:
  BandMatrix matrix_;
  BandMatrix factors_;  ///< U on and above the diagonal, the multipliers below it
  std::vector<std::size_t> pivots_;
};

/// Solves A x = b for a band matrix and a float right-hand side.
std::vector<double> dsolve_band_f64(BandMatrix a, const std::vector<double>& b);
/// Solves A x = b for a band matrix and a Dual right-hand side.
std::vector<Dual> fdsolve_band(BandMatrix a, const std::vector<Dual>& b);
/// Solves A x = b for a band matrix and a Dual2 right-hand side.
std::vector<Dual2> fdsolve2_band(BandMatrix a, const std::vector<Dual2>& b);

/// Solves A x = b for a factored band matrix and a float right-hand side.
std::vector<double> dsolve_band_f64(const BandLU& a, const std::vector<double>& b);
/// Solves A x = b for a factored band matrix and a Dual right-hand side.
std::vector<Dual> fdsolve_band(const BandLU& a, const std::vector<Dual>& b);
/// Solves A x = b for a factored band matrix and a Dual2 right-hand side.
std::vector<Dual2> fdsolve2_band(const BandLU& a, const std::vector<Dual2>& b);

}  // namespace korb::autodiff
