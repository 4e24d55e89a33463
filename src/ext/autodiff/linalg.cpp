// SPDX-License-Identifier: MIT
#include "autodiff/linalg.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "core/internal_error.hpp"

namespace korb::autodiff {

namespace {

constexpr const char* kNotSquare = "Matrix must be square";

// y = y - x * k for floats.
void sub_scaled(double& y, double x, double k) { y = y - x * k; }

void check_same_length(const std::vector<double>& y, const std::vector<double>& x) {
  if (y.size() != x.size()) internal_error("dual gradient does not match its variable set");
}

// y = y - (x * k): x * k scales every part of x on x's set, then the dual subtraction with y on
// the left. On a common set the result is formed in y's buffers, bit for bit the same values.
template <class D>
void sub_scaled(D& y, const D& x, double k) {
  const VarsRelation rel = vars_cmp(y.vars, x.vars);
  if (rel != VarsRelation::SameObject && rel != VarsRelation::Equal) {
    y = y - D(x) * k;
    return;
  }
  check_same_length(y.dual, x.dual);
  y.real = y.real - x.real * k;
  for (std::size_t i = 0; i < y.dual.size(); ++i) y.dual[i] = y.dual[i] - x.dual[i] * k;
  if constexpr (std::is_same_v<D, Dual2>) {
    check_same_length(y.dual2, x.dual2);
    for (std::size_t i = 0; i < y.dual2.size(); ++i) y.dual2[i] = y.dual2[i] - x.dual2[i] * k;
  }
}

// Divides every part of y by the pivot p, as the float solve divides its value: the real part
// of a dual solution is the float solution of the real parts to the last bit.
template <class D>
void divide(D& y, double p) {
  y.real = y.real / p;
  for (double& g : y.dual) g = g / p;
  if constexpr (std::is_same_v<D, Dual2>) {
    for (double& h : y.dual2) h = h / p;
  }
}

// Gaussian elimination with partial pivoting of the row-major n x n matrix `m` in place; the
// right-hand side `x` is eliminated alongside and then solved in place by back substitution.
// `stop`, when given, is asked before each elimination step; stopped, the elimination ends there
// and returns false, `m` and `x` left part eliminated.
template <class T>
bool eliminate(double* m, std::size_t n, T* x, const StopCheck* stop = nullptr) {
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (stop != nullptr && (*stop)()) return false;
    // A NaN never wins and ties keep the earlier row.
    std::size_t p = i;
    double best = std::abs(m[i * n + i]);
    for (std::size_t r = i + 1; r < n; ++r) {
      const double v = std::abs(m[r * n + i]);
      if (v > best) {
        p = r;
        best = v;
      }
    }
    if (p != i) {
      // Columns left of i are never read again.
      std::swap_ranges(m + i * n + i, m + i * n + n, m + p * n + i);
      std::swap(x[i], x[p]);
    }
    const double* pivot_row = m + i * n;
    const double pivot = pivot_row[i];
    for (std::size_t r = i + 1; r < n; ++r) {
      double* row = m + r * n;
      const double factor = row[i] / pivot;
      for (std::size_t c = i; c < n; ++c) row[c] = row[c] - pivot_row[c] * factor;
      sub_scaled(x[r], x[i], factor);
    }
  }

  for (std::size_t k = n; k-- > 0;) {
    const double* row = m + k * n;
    for (std::size_t j = k + 1; j < n; ++j) sub_scaled(x[k], x[j], row[j]);
    if constexpr (std::is_same_v<T, double>) {
      x[k] = x[k] / row[k];
    } else {
      divide(x[k], row[k]);
    }
  }
  return true;
}

// The elimination on a row-major copy of `a` and a copy of `b`.
template <class T>
std::vector<T> solve(const Matrix& a, const std::vector<T>& b, const StopCheck* stop = nullptr) {
  const std::size_t n = a.size();
  if (n != b.size()) internal_error(kNotSquare);
  std::vector<double> m(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i].size() != n) {
      internal_error("Matrix row " + std::to_string(i) + " has " + std::to_string(a[i].size()) +
                     " entries, expected " + std::to_string(n));
    }
    std::copy(a[i].begin(), a[i].end(), m.begin() + static_cast<std::ptrdiff_t>(i * n));
  }
  std::vector<T> x(b);
  if (!eliminate(m.data(), n, x.data(), stop)) return {};
  return x;
}

// Whether every entry is on the first entry's variable set.
template <class D>
bool on_one_set(const std::vector<D>& b) {
  if (b.empty()) return true;
  for (const D& v : b) {
    const VarsRelation rel = vars_cmp(v.vars, b.front().vars);
    if (rel != VarsRelation::SameObject && rel != VarsRelation::Equal) return false;
  }
  return true;
}

}  // namespace

double& BandMatrix::at(std::size_t r, std::size_t c) {
  if (!holds(r, c)) internal_error("band matrix entry outside its band");
  return data_[r * width_ + (c + lower_ - r)];
}

Matrix BandMatrix::dense() const {
  Matrix out(n_, std::vector<double>(n_, 0.0));
  for (std::size_t r = 0; r < n_; ++r) {
    const std::size_t first = r >= lower_ ? r - lower_ : 0;
    const std::size_t last = std::min(n_ - 1, r + lower_ + upper_);
    for (std::size_t c = first; c <= last; ++c) out[r][c] = at(r, c);
  }
  return out;
}

// The dense elimination restricted to the band: rows below the band hold zeros in the pivot
// column (nothing fills them), so the pivot search, the row updates and the back substitution
// skip only terms that subtract a zero product. Each multiplier is kept in the place of the
// entry it eliminates, which no later step reads.
BandLU::BandLU(BandMatrix a) : matrix_(a), factors_(std::move(a)) {
  BandMatrix& m = factors_;
  const std::size_t n = m.size();
  pivots_.resize(n);
  const std::size_t lower = m.lower();
  const std::size_t reach = m.lower() + m.upper();  // the last column of a row after exchanges
  for (std::size_t i = 0; i < n; ++i) {
    pivots_[i] = i;
    if (i + 1 == n) break;
    const std::size_t last_row = std::min(n - 1, i + lower);
    const std::size_t last_col = std::min(n - 1, i + reach);
    std::size_t p = i;
    double best = std::abs(m.entry(i, i));
    // A NaN never wins and ties keep the earlier row.
    for (std::size_t r = i + 1; r <= last_row; ++r) {
      const double v = std::abs(m.entry(r, i));
      if (v > best) {
        p = r;
        best = v;
      }
    }
    pivots_[i] = p;
    if (p != i) {
      for (std::size_t c = i; c <= last_col; ++c) std::swap(m.entry(i, c), m.entry(p, c));
    }
    const double pivot = m.entry(i, i);
    for (std::size_t r = i + 1; r <= last_row; ++r) {
      const double factor = m.entry(r, i) / pivot;
      for (std::size_t c = i + 1; c <= last_col; ++c)
        m.entry(r, c) = m.entry(r, c) - m.entry(i, c) * factor;
      m.entry(r, i) = factor;
    }
  }
}

template <class T>
void BandLU::apply(std::span<T> x) const {
  const BandMatrix& m = factors_;
  const std::size_t n = m.size();
  if (x.size() != n) internal_error(kNotSquare);
  const std::size_t lower = m.lower();
  const std::size_t reach = m.lower() + m.upper();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (pivots_[i] != i) std::swap(x[i], x[pivots_[i]]);
    const std::size_t last_row = std::min(n - 1, i + lower);
    for (std::size_t r = i + 1; r <= last_row; ++r) sub_scaled(x[r], x[i], m.entry(r, i));
  }
  for (std::size_t k = n; k-- > 0;) {
    const std::size_t last_col = std::min(n - 1, k + reach);
    for (std::size_t j = k + 1; j <= last_col; ++j) sub_scaled(x[k], x[j], m.entry(k, j));
    if constexpr (std::is_same_v<T, double>) {
      x[k] = x[k] / m.entry(k, k);
    } else {
      divide(x[k], m.entry(k, k));
    }
  }
}

template void BandLU::apply<double>(std::span<double>) const;
template void BandLU::apply<Dual>(std::span<Dual>) const;
template void BandLU::apply<Dual2>(std::span<Dual2>) const;

void BandLU::solve_in_place(std::span<double> x) const { apply(x); }

// With P_i the exchange and M_i the elimination of step i, M_{n-2} P_{n-2} ... M_0 P_0 A = U,
// so A^T x = b is solved by U^T z = b, then z = P_i M_i^T z for i from n - 2 down to 0.
void BandLU::solve_transposed_in_place(std::span<double> x) const {
  const BandMatrix& m = factors_;
  const std::size_t n = m.size();
  if (x.size() != n) internal_error(kNotSquare);
  if (n == 0) return;
  const std::size_t lower = m.lower();
  const std::size_t reach = m.lower() + m.upper();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t first = k >= reach ? k - reach : 0;
    for (std::size_t j = first; j < k; ++j) x[k] = x[k] - m.entry(j, k) * x[j];
    x[k] = x[k] / m.entry(k, k);
  }
  for (std::size_t i = n - 1; i-- > 0;) {
    const std::size_t last_row = std::min(n - 1, i + lower);
    for (std::size_t r = i + 1; r <= last_row; ++r) x[i] = x[i] - m.entry(r, i) * x[r];
    if (pivots_[i] != i) std::swap(x[i], x[pivots_[i]]);
  }
}

double BandLU::condition_estimate() const {
  const std::size_t n = matrix_.size();
  if (n == 0) return 0.0;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // |A|_1: the largest column sum of magnitudes.
  std::vector<double> column_sums(n, 0.0);
  for (std::size_t r = 0; r < n; ++r) {
    const std::size_t first = r >= matrix_.lower() ? r - matrix_.lower() : 0;
    const std::size_t last = std::min(n - 1, r + matrix_.upper());
    for (std::size_t c = first; c <= last; ++c) column_sums[c] += std::abs(matrix_.entry(r, c));
  }
  const double norm = *std::max_element(column_sums.begin(), column_sums.end());
  if (!std::isfinite(norm)) return kInf;
  for (std::size_t k = 0; k < n; ++k) {
    const double d = factors_.entry(k, k);
    if (d == 0.0 || !std::isfinite(d)) return kInf;
  }
  auto norm1 = [](const std::vector<double>& v) {
    double sum = 0.0;
    for (const double e : v) sum += std::abs(e);
    return sum;
  };
  // Hager's ascent: from x = (1/n, ..., 1/n) to the unit vector e_j that the gradient of
  // |A^-1 x|_1 points to, while |A^-1 e_j|_1 grows (at most five steps).
  std::vector<double> y(n, 1.0 / static_cast<double>(n));
  solve_in_place(y);
  double estimate = norm1(y);
  std::size_t current = n;  // the index of the current unit vector, n for the start vector
  std::vector<double> z(n);
  for (int step = 0; step < 5 && std::isfinite(estimate); ++step) {
    for (std::size_t i = 0; i < n; ++i) z[i] = y[i] >= 0.0 ? 1.0 : -1.0;
    solve_transposed_in_place(z);
    std::size_t j = 0;
    for (std::size_t i = 1; i < n; ++i) {
      if (std::abs(z[i]) > std::abs(z[j])) j = i;
    }
    // The gradient points nowhere higher than where it stands: a local maximum.
    if (current != n && std::abs(z[j]) <= z[current]) break;
    y.assign(n, 0.0);
    y[j] = 1.0;
    solve_in_place(y);
    const double next = norm1(y);
    if (!(next > estimate)) break;
    estimate = next;
    current = j;
  }
  // Higham's second test vector, of alternating signs and growing entries, catches matrices
  // on which the ascent stops early.
  std::vector<double> alternating(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double size = n == 1 ? 1.0 : 1.0 + static_cast<double>(i) / static_cast<double>(n - 1);
    alternating[i] = i % 2 == 0 ? size : -size;
  }
  solve_in_place(alternating);
  estimate = std::max(estimate, 2.0 * norm1(alternating) / (3.0 * static_cast<double>(n)));
  return std::isfinite(estimate) ? norm * estimate : kInf;
}

namespace {

template <class T>
std::vector<T> solve_with(const BandLU& a, const std::vector<T>& b) {
  if (a.matrix().size() != b.size()) internal_error(kNotSquare);
  std::vector<T> x(b);
  a.apply(std::span<T>(x));
  return x;
}

}  // namespace

std::vector<double> dsolve_band_f64(const BandLU& a, const std::vector<double>& b) {
  return solve_with(a, b);
}

std::vector<Dual> fdsolve_band(const BandLU& a, const std::vector<Dual>& b) {
  if (!on_one_set(b)) return solve(a.matrix().dense(), b);
  return solve_with(a, b);
}

std::vector<Dual2> fdsolve2_band(const BandLU& a, const std::vector<Dual2>& b) {
  if (!on_one_set(b)) return solve(a.matrix().dense(), b);
  return solve_with(a, b);
}

std::vector<double> dsolve_band_f64(BandMatrix a, const std::vector<double>& b) {
  return solve_with(BandLU(std::move(a)), b);
}

std::vector<Dual> fdsolve_band(BandMatrix a, const std::vector<Dual>& b) {
  if (!on_one_set(b)) return solve(a.dense(), b);
  return solve_with(BandLU(std::move(a)), b);
}

std::vector<Dual2> fdsolve2_band(BandMatrix a, const std::vector<Dual2>& b) {
  if (!on_one_set(b)) return solve(a.dense(), b);
  return solve_with(BandLU(std::move(a)), b);
}

std::vector<double> dsolve_f64(const Matrix& a, const std::vector<double>& b) {
  return solve(a, b);
}

std::optional<std::vector<double>> dsolve_f64(const Matrix& a, const std::vector<double>& b,
                                              StopCheck stop) {
  std::vector<double> x = solve(a, b, &stop);
  if (x.size() != b.size()) return std::nullopt;
  return x;
}

void dsolve_f64_in_place(std::span<double> a, std::span<double> b) {
  const std::size_t n = b.size();
  if (a.size() != n * n) internal_error(kNotSquare);
  eliminate(a.data(), n, b.data());
}

bool dsolve_f64_in_place(std::span<double> a, std::span<double> b, StopCheck stop) {
  const std::size_t n = b.size();
  if (a.size() != n * n) internal_error(kNotSquare);
  return eliminate(a.data(), n, b.data(), &stop);
}

std::vector<Dual> fdsolve(const Matrix& a, const std::vector<Dual>& b) { return solve(a, b); }

std::vector<Dual2> fdsolve2(const Matrix& a, const std::vector<Dual2>& b) { return solve(a, b); }

}  // namespace korb::autodiff
