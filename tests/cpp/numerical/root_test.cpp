// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "numerical/brent.hpp"
#include "numerical/newton.hpp"

namespace korb::numerical {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wraps an objective and counts its calls.
template <class F>
struct Counted {
  F f;
  int* calls;
  auto operator()(double x) const {
    ++*calls;
    return f(x);
  }
};

template <class F>
Counted<F> counted(F f, int* calls) {
  return Counted<F>{f, calls};
}

TEST(Brent, FindsTheSquareRootOfTwo) {
  const Result<double> r = brent([](double x) { return x * x - 2.0; }, 0.0, 2.0, 1e-12, 200);
  ASSERT_TRUE(r) << r.error();
  EXPECT_LT(std::abs(*r * *r - 2.0), 1e-12);
}

TEST(Brent, OutcomesAndCallCounts) {
  struct Case {
    const char* label;
    double (*f)(double);
    double a, b, tol;
    std::size_t max_iter;
    double root;          // NaN when an error is expected
    const char* message;  // the error, or its start for a not-converged search
    int calls;
  };
  auto linear = [](double x) { return x; };
  auto square_minus_two = [](double x) { return x * x - 2.0; };
  const Case cases[] = {
      {"root at the lower end", linear, 0.0, 1.0, 1e-12, 200, 0.0, "", 2},
      {"root at an end, no iterations", linear, 0.0, 2.0, 1e-12, 0, 0.0, "", 2},
      {"same sign at both ends", [](double x) { return x * x + 1.0; }, -1.0, 1.0, 1e-12, 200, kNaN,
       "No sign change in bracket: f(a) and f(b) have the same sign", 2},
      {"no iterations", linear, -1.0, 2.0, 1e-12, 0, kNaN,
       "Brent's method did not converge after 0 iterations (|f(b)|=1.00e0)", 2},
      // The bracket closes on two neighbouring floats around the square root of 2 after 9 of
      // the 60 iterations.
      {"zero tolerance is never met", square_minus_two, 0.0, 2.0, 0.0, 60, kNaN,
       "Brent's method did not converge after 9 iterations (|f(b)|=", 11},
      {"only NaN", [](double) { return kNaN; }, 0.0, 2.0, 1e-12, 200, kNaN,
       "Brent's method did not converge after 53 iterations (|f(b)|=NaN)", 55},
      // A sign change without a root: the bracket closes on the jump long before the budget,
      // which ends the search with the error counting the iterations run (one call each).
      {"a jump, a huge budget", [](double x) { return x > 0.3 ? 1.0 : -1.0; }, 0.0, 1.0, 1e-12,
       std::size_t{1} << 40, kNaN,
       "Brent's method did not converge after 54 iterations (|f(b)|=1.00e0)", 56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int calls = 0;
    const Result<double> r = brent(counted(c.f, &calls), c.a, c.b, c.tol, c.max_iter);
    EXPECT_EQ(calls, c.calls);
    if (std::isnan(c.root)) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().rfind(c.message, 0), 0u) << r.error();
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, c.root);
    }
  }
}

TEST(Brent, BisectsInsteadOfTakingANaNCandidate) {
  // f fails (NaN) near the upper end, so the first secant candidate is NaN; the search must
  // bisect and go on inside the bracket rather than evaluate f at NaN.
  int nan_inputs = 0;
  auto f = [&](double x) {
    if (std::isnan(x)) ++nan_inputs;
    return x > 0.9 ? kNaN : x - 0.3;
  };
  const Result<double> r = brent(f, 0.0, 1.0, 1e-12, 200);
  ASSERT_TRUE(r) << r.error();
  EXPECT_NEAR(*r, 0.3, 1e-12);
  EXPECT_EQ(nan_inputs, 0);
}

TEST(Brent, BracketEndsInEitherOrder) {
  auto f = [](double x) { return std::exp(x) - 3.0; };
  const Result<double> up = brent(f, 0.0, 2.0, 1e-13, 200);
  const Result<double> down = brent(f, 2.0, 0.0, 1e-13, 200);
  ASSERT_TRUE(up && down);
  EXPECT_NEAR(*up, std::log(3.0), 1e-12);
  EXPECT_NEAR(*down, std::log(3.0), 1e-12);
}

TEST(Newton, FindsTheSquareRootOfTwo) {
  int calls = 0;
  auto f = counted([](double x) { return std::pair{x * x - 2.0, 2.0 * x}; }, &calls);
  const Result<double> r = newton_raphson(f, 1.0, 1e-12, 200);
  ASSERT_TRUE(r) << r.error();
  EXPECT_NEAR(*r, std::sqrt(2.0), 1e-12);
  EXPECT_LT(calls, 10);
}

TEST(Newton, Errors) {
  struct Case {
    const char* label;
    std::pair<double, double> (*f)(double);
    std::size_t max_iter;
    const char* message;
    int calls;
  };
  const Case cases[] = {
      {"zero derivative",
       [](double) {
         return std::pair{1.0, 0.0};
       },
       200, "Newton-Raphson: zero derivative at x=1.000000e0 (f=1.000000e0, f'=0.000000e0)", 1},
      {"diverged",
       [](double) {
         return std::pair{1.0, 1e-20};
       },
       200, "Newton-Raphson: diverged at x=1.000000e0 (x_new=-1.000000e20)", 1},
      {"no iterations",
       [](double x) {
         return std::pair{x, 1.0};
       },
       0, "Newton-Raphson did not converge after 0 iterations (|f(x)|=1.00e0)", 1},
      {"used up",
       [](double x) {
         return std::pair{std::exp(x), std::exp(x)};
       },
       3, "Newton-Raphson did not converge after 3 iterations (|f(x)|=", 4},
      {"NaN never passes",
       [](double) {
         return std::pair{kNaN, kNaN};
       },
       5, "Newton-Raphson did not converge after 5 iterations (|f(x)|=NaN)", 6},
      // A step too small to move the point: every later step would repeat it.
      {"a step that leaves the point, a huge budget",
       [](double) {
         return std::pair{1e-3, 1e300};
       },
       std::size_t{1} << 40, "Newton-Raphson did not converge after 1 iterations (|f(x)|=1.00e-3)",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int calls = 0;
    const Result<double> r = newton_raphson(counted(c.f, &calls), 1.0, 1e-12, c.max_iter);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind(c.message, 0), 0u) << r.error();
    EXPECT_EQ(calls, c.calls);
  }
}

TEST(Newton, NoIterationsReturnsARootStart) {
  const Result<double> r = newton_raphson(
      [](double x) {
        return std::pair{x - 1.0, 1.0};
      },
      1.0, 1e-12, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 1.0);
}

}  // namespace
}  // namespace korb::numerical
