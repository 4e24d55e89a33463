// SPDX-License-Identifier: MIT
#include "autodiff/linalg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/internal_error.hpp"
#include "test_support.hpp"

namespace korb::autodiff {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FloatCase {
  const char* label;
  Matrix a;
  std::vector<double> b;
  std::vector<double> x;
};

TEST(Dsolve, SmallSystems) {
  const FloatCase cases[] = {
      {"empty", {}, {}, {}},
      {"one by one", {{4.0}}, {2.0}, {0.5}},
      {"zero pivot swapped away", {{0.0, 1.0}, {1.0, 0.0}}, {1.0, 2.0}, {2.0, 1.0}},
      {"singular gives 0/0 without error", {{1.0, 2.0}, {2.0, 4.0}}, {1.0, 2.0}, {kNaN, kNaN}},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<double> x = dsolve_f64(c.a, c.b);
    ASSERT_EQ(x.size(), c.x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (std::isnan(c.x[i])) {
        EXPECT_TRUE(std::isnan(x[i])) << i;
      } else {
        EXPECT_EQ(x[i], c.x[i]) << i;
      }
    }
  }
}

// A 5 x 5 system that needs row exchanges (small leading entries).
const Matrix kA = {
    {0.1, 2.0, -1.0, 0.5, 3.0},  {4.0, -1.0, 0.25, 2.0, 1.0}, {-2.0, 0.5, 5.0, 1.0, -0.5},
    {1.0, 3.0, 0.5, -4.0, 0.75}, {0.5, -0.25, 1.0, 1.5, 6.0},
};

TEST(Dsolve, SolvesAWellConditionedSystem) {
  const std::vector<double> b = {1.0, -2.0, 0.5, 3.0, -1.5};
  const std::vector<double> x = dsolve_f64(kA, b);
  for (std::size_t i = 0; i < 5; ++i) {
    double r = 0.0;
    for (std::size_t j = 0; j < 5; ++j) r += kA[i][j] * x[j];
    EXPECT_NEAR(r, b[i], 1e-14) << i;
  }
}

// Derivatives pass through the solve as x' = A^-1 b': every gradient (and second-order) entry
// of the result is the float solve of the matching entries of b.
template <class D, class Part>
void expect_parts_solved(const std::vector<D>& b, const std::vector<D>& x, Part part) {
  const std::size_t m = part(b[0]).size();
  for (std::size_t k = 0; k < m; ++k) {
    std::vector<double> bk;
    for (const D& v : b) bk.push_back(part(v)[k]);
    const std::vector<double> xk = dsolve_f64(kA, bk);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(part(x[i])[k], xk[i], 1e-13) << i;
  }
}

TEST(Fdsolve, CarriesFirstAndSecondDerivativesOnTheSharedSet) {
  const VarsPtr vars = VarSet::from_names({"p", "q", "r"});
  std::vector<Dual> b;
  std::vector<Dual2> b2;
  std::vector<double> reals;
  for (std::size_t i = 0; i < 5; ++i) {
    const double s = static_cast<double>(i) + 1.0;
    std::vector<double> g = {s, -0.5 * s, 0.25 * s * s};
    std::vector<double> h(9);
    for (std::size_t k = 0; k < 9; ++k) h[k] = std::sin(s + static_cast<double>(k));
    b.push_back(Dual{vars, g, 1.0 / s});
    b2.push_back(Dual2{vars, g, h, 1.0 / s});
    reals.push_back(1.0 / s);
  }
  const std::vector<Dual> x = fdsolve(kA, b);
  const std::vector<Dual2> x2 = fdsolve2(kA, b2);
  const std::vector<double> xf = dsolve_f64(kA, reals);
  ASSERT_EQ(x.size(), 5u);
  ASSERT_EQ(x2.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(x[i].vars.get(), vars.get());
    EXPECT_EQ(x2[i].vars.get(), vars.get());
    // The real parts are the float solve's, to the last bit.
    EXPECT_EQ(x[i].real, xf[i]);
    EXPECT_EQ(x2[i].real, x[i].real);
  }
  expect_parts_solved(b, x, [](const Dual& d) -> const std::vector<double>& { return d.dual; });
  expect_parts_solved(b2, x2, [](const Dual2& d) -> const std::vector<double>& { return d.dual; });
  expect_parts_solved(b2, x2, [](const Dual2& d) -> const std::vector<double>& { return d.dual2; });
}

TEST(Fdsolve, OneByOneDividesByThePivotAsTheFloatSolve) {
  // 7 x (1 / 3) is not 7 / 3 in floats: the dual solve divides, as dsolve_f64 does.
  ASSERT_NE(7.0 * (1.0 / 3.0), 7.0 / 3.0);
  const Dual2 b = Dual2{VarSet::from_names({"x"}), {3.0}, {5.0}, 7.0};
  const std::vector<Dual2> x = fdsolve2({{3.0}}, {b});
  EXPECT_EQ(x[0].real, 7.0 / 3.0);
  EXPECT_EQ(x[0].real, dsolve_f64({{3.0}}, {7.0})[0]);
  EXPECT_EQ(x[0].dual, std::vector<double>{3.0 / 3.0});
  EXPECT_EQ(x[0].dual2, std::vector<double>{5.0 / 3.0});
}

TEST(Fdsolve, EntriesOnDifferentSetsEndOnTheMergedSet) {
  // Elimination subtracts b0 * 0 from b1 ({y} meets {x}: union [y, x]); back substitution
  // moves x0 onto that set (its {x} is a subset).
  const std::vector<Dual> x =
      fdsolve({{2.0, 0.0}, {0.0, 4.0}}, {Dual::variable("x", 1.0), Dual::variable("y", 2.0)});
  const std::vector<std::string> merged = {"y", "x"};
  EXPECT_EQ(x[0].vars->names(), merged);
  EXPECT_EQ(x[1].vars->names(), merged);
  EXPECT_EQ(x[0].real, 0.5);
  EXPECT_EQ(x[0].dual, (std::vector<double>{0.0, 0.5}));
  EXPECT_EQ(x[1].real, 0.5);
  EXPECT_EQ(x[1].dual, (std::vector<double>{0.25, 0.0}));
}

TEST(Dsolve, WrongShapesAreInternalErrors) {
  struct Case {
    const char* label;
    Matrix a;
    std::size_t n_b;
    const char* message;
  };
  const Case cases[] = {
      {"more rows than b", {{1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}, 2, "Matrix must be square"},
      {"short row", {{1.0, 0.0}, {1.0}}, 2, "Matrix row 1 has 1 entries, expected 2"},
      {"long row", {{1.0, 0.0, 3.0}, {0.0, 1.0}}, 2, "Matrix row 0 has 3 entries, expected 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto expect_message = [&](auto&& solve) { test::expect_internal_error(solve, c.message); };
    expect_message([&] { (void)dsolve_f64(c.a, std::vector<double>(c.n_b, 1.0)); });
    expect_message([&] { (void)fdsolve(c.a, std::vector<Dual>(c.n_b, Dual::variable("x", 1.0))); });
    expect_message(
        [&] { (void)fdsolve2(c.a, std::vector<Dual2>(c.n_b, Dual2::variable("x", 1.0))); });
  }
}

// The in-place solve against the copying one, bit for bit, on random systems with and without
// row exchanges; a matrix of the wrong size is refused as the copying solve refuses it.
TEST(Dsolve, InPlaceIsTheCopyingSolve) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = rng() % 40;
    Matrix a(n, std::vector<double>(n));
    std::vector<double> flat, b(n);
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t c = 0; c < n; ++c) a[r][c] = rng() % 7 == 0 ? 0.0 : u(rng);
      if (trial % 2 == 0) a[r][r] += 10.0;
      flat.insert(flat.end(), a[r].begin(), a[r].end());
      b[r] = u(rng);
    }
    const std::vector<double> expected = dsolve_f64(a, b);
    dsolve_f64_in_place(flat, b);
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " entry " << i);
      EXPECT_EQ(std::bit_cast<uint64_t>(b[i]), std::bit_cast<uint64_t>(expected[i]));
    }
  }
  std::vector<double> a(5, 1.0), b(2, 1.0);
  test::expect_internal_error([&] { dsolve_f64_in_place(a, b); }, "Matrix must be square");
}

// Band solves against the dense solve of the same matrix, bit for bit: random bands with and
// without row exchanges, zero entries inside the band, float and Dual right-hand sides; entries
// on different sets take the dense solve and end on the merged set as it does.
TEST(BandSolve, IsTheDenseSolve) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const VarsPtr vars = VarSet::from_distinct({"x", "y", "z"});
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t n = 1 + rng() % 30, lower = rng() % 4, upper = rng() % 4;
    const bool dominant = trial % 2 == 0;
    BandMatrix m(n, lower, upper);
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t c = r >= lower ? r - lower : 0; c <= std::min(n - 1, r + upper); ++c)
        m.at(r, c) = rng() % 5 == 0 ? 0.0 : u(rng);
      if (dominant) m.at(r, r) += 8.0;
    }
    std::vector<double> b(n);
    std::vector<Dual> bd(n);
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = u(rng);
      bd[i] = Dual{vars, {u(rng), u(rng), u(rng)}, b[i]};
    }
    const Matrix dense = m.dense();
    const std::vector<double> x = dsolve_band_f64(m, b), xd = dsolve_f64(dense, b);
    const std::vector<Dual> y = fdsolve_band(m, bd), yd = fdsolve(dense, bd);
    // A singular matrix spreads infinities and NaNs differently (the dense solve multiplies
    // them by the zeros outside the band).
    if (!std::all_of(xd.begin(), xd.end(), [](double v) { return std::isfinite(v); })) continue;
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " entry " << i);
      EXPECT_EQ(std::bit_cast<uint64_t>(x[i]), std::bit_cast<uint64_t>(xd[i]));
      EXPECT_EQ(std::bit_cast<uint64_t>(y[i].real), std::bit_cast<uint64_t>(yd[i].real));
      for (std::size_t v = 0; v < 3; ++v)
        EXPECT_EQ(std::bit_cast<uint64_t>(y[i].dual[v]), std::bit_cast<uint64_t>(yd[i].dual[v]));
    }
  }
  BandMatrix m(3, 1, 1);
  for (std::size_t i = 0; i < 3; ++i) m.at(i, i) = 2.0;
  m.at(0, 1) = m.at(1, 0) = m.at(1, 2) = m.at(2, 1) = 0.5;
  const std::vector<Dual> mixed{Dual::variable("a", 1.0), Dual::variable("b", 2.0),
                                Dual::variable("c", 3.0)};
  const std::vector<Dual> banded = fdsolve_band(m, mixed), dense = fdsolve(m.dense(), mixed);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(banded[i].real, dense[i].real);
    EXPECT_EQ(banded[i].vars->names(), dense[i].vars->names());
    EXPECT_EQ(banded[i].dual, dense[i].dual);
  }
  EXPECT_THROW(m.at(2, 0) = 1.0, InternalError);  // below the band
}

// The 1-norm condition number from the inverse, column by column through the dense solve.
double exact_condition(const Matrix& a) {
  const std::size_t n = a.size();
  double norm = 0.0, inverse_norm = 0.0;
  for (std::size_t c = 0; c < n; ++c) {
    double column = 0.0;
    for (std::size_t r = 0; r < n; ++r) column += std::abs(a[r][c]);
    norm = std::max(norm, column);
    std::vector<double> e(n, 0.0);
    e[c] = 1.0;
    double inverse_column = 0.0;
    for (const double v : dsolve_f64(a, e)) inverse_column += std::abs(v);
    inverse_norm = std::max(inverse_norm, inverse_column);
  }
  return norm * inverse_norm;
}

// The estimate is a lower bound of the condition number (to rounding) and, on these random
// bands from well to badly conditioned, within a factor of 3 of it; the transposed solve
// solves A^T x = b.
TEST(BandLU, ConditionEstimateAndTransposedSolve) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t n = 1 + rng() % 25, lower = rng() % 4, upper = rng() % 4;
    const double diagonal = trial % 3 == 0 ? 0.0 : trial % 3 == 1 ? 0.5 : 6.0;
    BandMatrix m(n, lower, upper);
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t c = r >= lower ? r - lower : 0; c <= std::min(n - 1, r + upper); ++c)
        m.at(r, c) = u(rng);
      m.at(r, r) += diagonal;
    }
    const Matrix dense = m.dense();
    const double exact = exact_condition(dense);
    if (!std::isfinite(exact) || exact > 1e12) continue;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n);
    const BandLU lu(m);
    const double estimate = lu.condition_estimate();
    EXPECT_LE(estimate, exact * (1.0 + 1e-9));
    EXPECT_GE(estimate, exact / 3.0);
    std::vector<double> b(n), x(n);
    for (double& v : b) v = u(rng);
    x = b;
    lu.solve_transposed_in_place(x);
    for (std::size_t c = 0; c < n; ++c) {
      double sum = 0.0;
      for (std::size_t r = 0; r < n; ++r) sum += dense[r][c] * x[r];
      EXPECT_NEAR(sum, b[c], 1e-9 * exact);
    }
  }
  // A singular matrix (a zero column) has an infinite condition number.
  BandMatrix singular(3, 1, 1);
  singular.at(0, 0) = singular.at(1, 1) = 1.0;
  singular.at(1, 0) = 2.0;
  EXPECT_EQ(BandLU(singular).condition_estimate(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(BandLU(BandMatrix(0, 0, 0)).condition_estimate(), 0.0);
}

}  // namespace
}  // namespace korb::autodiff
