// Variable names and the condition number of the curve solver.

#include "solver/solver.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "autodiff/linalg.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "marketcurves/curve_test_support.hpp"

namespace korb::solver {
namespace {

using curves::test::node_curve;
using curves::test::ymd;
using V = std::vector<double>;

CurveRef discount(const std::string& id, std::size_t n) {
  std::vector<Date> dates;
  for (std::size_t i = 0; i < n; ++i) dates.push_back(ymd(2025 + static_cast<int>(i), 1, 2));
  return node_curve<curves::DiscountCurve>(curves::Nodes(dates, V(n, 1.0)),
                                           calendar::DayCountConvention::Act365F,
                                           curves::LogLinear{}, id);
}

CurveRef line(const std::string& id, std::size_t n) {
  std::vector<Date> dates;
  for (std::size_t i = 0; i < n; ++i) dates.push_back(ymd(2025 + static_cast<int>(i), 1, 2));
  return node_curve<curves::LineCurve>(curves::Nodes(dates, V(n, 0.0)),
                                       calendar::DayCountConvention::Act365F, curves::Linear{}, id);
}

std::vector<std::string> names_of(const Solver& s) { return s.build_var_names()->names(); }

TEST(Solver, VariableNamesFollowCurvesThenFxPairs) {
  Solver s;
  s.curves = {discount("a", 3), discount("b", 2)};
  EXPECT_EQ(names_of(s), (std::vector<std::string>{"a0", "a1", "b0"}));
  EXPECT_EQ(variable_offsets(s.curves), (std::vector<std::size_t>{0, 2}));
  s.fx_rates = fx::FXRates::from_quotes(
      {{fx::FXPair::from_codes("eur", "usd"), 1.1}, {fx::FXPair::from_codes("usd", "jpy"), 150.0}},
      ymd(2025, 1, 2));
  EXPECT_EQ(names_of(s), (std::vector<std::string>{"a0", "a1", "b0", "fx_eurusd", "fx_usdjpy"}));
}

TEST(Solver, NamesFormedTwiceAreKeptOnce) {
  Solver s;
  // A one-node credit curve a1 and a line curve a with eleven nodes both name a variable a10.
  s.curves = {curves::CreditImpliedCurve::build({curves::Nodes({ymd(2025, 1, 2)}, V{0.0}),
                                                 calendar::DayCountConvention::Act360, 0.4, "a1"})
                  .value(),
              line("a", 11)};
  const auto names = names_of(s);
  EXPECT_EQ(names.size(), 11u);
  EXPECT_EQ(names.front(), "a10");
  EXPECT_EQ(names.back(), "a9");
  // Variables past the set's end get no unit gradient.
  std::vector<CurveRef> curves = s.curves;
  const autodiff::VarsPtr vars = s.build_var_names();
  write_dual_nodes(curves[1], vars, 1);
  const auto& last = std::get<std::vector<Dual>>(curve_nodes(curves[1]).values()).back();
  EXPECT_EQ(last.dual, V(11, 0.0));
}

TEST(Solver, ConditionNumber) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<V> rows;
    std::size_t n;
    double expected;
  };
  const Case cases[] = {
      {"no rows", {}, 3, 0.0},
      {"no columns", {{1.0, 2.0}}, 0, 0.0},
      {"column norms 4 and 1", {{2.0, 0.0}, {0.0, 1.0}}, 2, 2.0},
      {"columns beyond n are not read", {{2.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}, 2, 2.0},
      {"a zero column", {{1.0, 0.0}, {1.0, 0.0}}, 2, inf},
      {"a NaN column is passed over", {{4.0, nan, 1.0}}, 3, 4.0},
      {"all NaN", {{nan, nan}}, 2, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double got = compute_condition_number(c.rows, c.n);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

// A log-linear discount curve on 1.0 and 0.97^years, calibrated to two deposits and four
// annual par swaps, on weights `weights` (none for unit weights).
Solver calibration(const V& weights, std::uint64_t max_iter) {
  const Date base = ymd(2025, 1, 2);
  const std::vector<Date> ends = {ymd(2025, 4, 2), ymd(2025, 7, 2), ymd(2026, 1, 2),
                                  ymd(2027, 1, 4), ymd(2028, 1, 3), ymd(2030, 1, 2)};
  std::vector<Date> dates{base};
  V dfs{1.0};
  for (Date d : ends) {
    dates.push_back(d);
    dfs.push_back(std::pow(0.97, static_cast<double>(days_between(base, d)) / 365.0));
  }
  Solver s;
  s.curves = {node_curve<curves::DiscountCurve>(
      curves::Nodes(dates, dfs), calendar::DayCountConvention::Act360, curves::LogLinear{}, "usd")};
  const V targets = {0.031, 0.0315, 3.2, 3.25, 3.3, 3.4};
  for (std::size_t i = 0; i < ends.size(); ++i) {
    instruments::Instrument inst = instruments::rates::DepositInstrument{base, ends[i]};
    if (i >= 2) {
      instruments::rates::SwapTerms t;
      t.effective = base;
      t.termination = ends[i];
      instruments::rates::SwapLegs legs = instruments::rates::build_swap_legs(t).value();
      inst = instruments::rates::InterestRateSwap{
          std::move(legs.fixed_leg), std::move(legs.float_leg), {}, {}, {}};
    }
    s.instruments.push_back(InstrumentEntry{std::move(inst), targets[i], 0, {}, "", "USD"});
  }
  s.weights = weights;
  s.max_iter = max_iter;
  return s;
}

// The Levenberg-Marquardt passes written plainly: fresh dual nodes each pass, the normal
// equations as full sums over the instruments, a copying solve and float nodes after each step.
struct Plain {
  std::vector<CurveRef> curves;
  std::vector<V> jacobian;
  std::uint64_t iterations = 0;
};

Plain plain_levenberg_marquardt(Solver s) {
  const std::size_t n = s.instruments.size(), u = total_unknowns(s.curves);
  if (s.weights.empty()) s.weights.assign(n, 1.0);
  const autodiff::VarsPtr vars = s.build_var_names();
  double lambda = 1.0, previous = std::numeric_limits<double>::infinity();
  Plain out;
  for (std::uint64_t k = 0; k < s.max_iter; ++k) {
    write_dual_nodes(s.curves[0], vars, 0);
    V r(n);
    out.jacobian.assign(n, V(u, 0.0));
    for (std::size_t m = 0; m < n; ++m) {
      const Dual d = std::get<Dual>(entry_rate(s.instruments[m], s.curves, nullptr));
      r[m] = d.real - s.instruments[m].target;
      out.jacobian[m] = d.dual;
    }
    double f = 0.0;
    for (std::size_t m = 0; m < n; ++m) f += r[m] * r[m] * s.weights[m];
    out.iterations = k + 1;
    const V v = collect_var_values(s.curves);
    if (f < s.func_tol || (k > 0 && std::abs(previous - f) < s.grad_tol)) {
      restore_values(s.curves, v);
      break;
    }
    autodiff::Matrix a(u, V(u, 0.0));
    V g(u, 0.0);
    for (std::size_t m = 0; m < n; ++m) {
      for (std::size_t p = 0; p < u; ++p) {
        const double jw = out.jacobian[m][p] * s.weights[m];
        for (std::size_t q = 0; q < u; ++q) a[p][q] += jw * out.jacobian[m][q];
        g[p] += jw * r[m];
      }
    }
    for (double& x : g) x = -x;
    if (k > 0) lambda *= f >= previous ? 2.0 : 0.5;
    for (std::size_t i = 0; i < u; ++i) a[i][i] += lambda;
    apply_delta(s.curves, v, autodiff::dsolve_f64(a, g));
    previous = f;
  }
  out.curves = s.curves;
  return out;
}

// The solver's passes reuse their buffers, keep the dual nodes from pass to pass and sum the
// normal equations by their symmetry: the nodes, the Jacobian and the pass count are those of
// the plain passes bit for bit, converged or stopped at the pass limit, on unit and other weights.
TEST(Solver, PassesAreThePlainPassesBitForBit) {
  struct Case {
    const char* what;
    V weights;
    std::uint64_t max_iter;
  };
  const Case cases[] = {
      {"unit weights", {}, 100},
      {"unit weights, stopped", {}, 2},
      {"other weights", {1.0, 2.0, 0.5, 1.0, 3.0, 1.5}, 100},
  };
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Solver s = calibration(c.weights, c.max_iter);
    const Plain plain = plain_levenberg_marquardt(s);
    const SolverResult result = s.iterate();
    EXPECT_EQ(result.converged, c.max_iter == 100);
    EXPECT_EQ(result.iterations, plain.iterations);
    EXPECT_EQ(curve_nodes(s.curves[0]).kind(), 0u);
    const V nodes = get_node_values(s.curves[0]), expected = get_node_values(plain.curves[0]);
    ASSERT_EQ(nodes.size(), expected.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
      EXPECT_EQ(bits(nodes[i]), bits(expected[i])) << i;
    ASSERT_EQ(result.jacobian.size(), plain.jacobian.size());
    for (std::size_t m = 0; m < plain.jacobian.size(); ++m) {
      for (std::size_t p = 0; p < plain.jacobian[m].size(); ++p)
        EXPECT_EQ(bits(result.jacobian[m][p]), bits(plain.jacobian[m][p])) << m << " " << p;
    }
  }
}

// A stop check is asked before each pass and within it, before each instrument priced and each
// row and elimination step of the step's system (each trial of a gradient-descent step); once
// it answers true the solve ends with the nodes of the passes finished before, as plain floats
// (the nodes given when none finished), and the check is asked no more. A pre-solver that is
// stopped stops the solver that holds it before its own passes.
TEST(Solver, AStopCheckEndsTheSolveWithTheLastFinishedPass) {
  const Algorithm algorithms[] = {LevenbergMarquardt{}, GaussNewton{}, GradientDescent{}};
  for (const Algorithm& algorithm : algorithms) {
    SCOPED_TRACE(algorithm_name(algorithm));
    // Three passes that meet no tolerance, and the nodes after each number of them.
    const auto solver = [&](std::uint64_t max_iter) {
      Solver s = calibration({}, max_iter);
      s.algorithm = algorithm;
      s.func_tol = 0.0;
      s.grad_tol = 0.0;
      return s;
    };
    std::vector<V> after;
    for (std::uint64_t k = 0; k <= 3; ++k) {
      Solver s = solver(k);
      if (k > 0) static_cast<void>(s.iterate());
      after.push_back(get_node_values(s.curves[0]));
    }
    int calls = 0;
    auto count = [&] {
      ++calls;
      return false;
    };
    Solver whole = solver(3);
    EXPECT_FALSE(whole.iterate(StopCheck(count)).interrupted);
    const int total = calls;
    // Each pass asks at least once per instrument.
    EXPECT_GT(total, 3 * 6);
    std::uint64_t reached = 0;
    for (int stop_at = 1; stop_at <= total; ++stop_at) {
      SCOPED_TRACE(stop_at);
      calls = 0;
      auto stop = [&] { return ++calls >= stop_at; };
      Solver s = solver(3);
      const SolverResult result = s.iterate(StopCheck(stop));
      EXPECT_EQ(calls, stop_at);
      EXPECT_TRUE(result.interrupted);
      EXPECT_FALSE(result.converged);
      ASSERT_LT(result.iterations, 3u);
      EXPECT_GE(result.iterations, reached);
      reached = result.iterations;
      EXPECT_EQ(result.status.rfind(
                    "Interrupted after " + std::to_string(result.iterations) + " iterations", 0),
                0u)
          << result.status;
      EXPECT_EQ(curve_nodes(s.curves[0]).kind(), 0u);
      EXPECT_EQ(get_node_values(s.curves[0]), after[result.iterations]);
    }
    EXPECT_EQ(reached, 2u);
  }

  for (const int stop_at : {1, 3}) {
    int calls = 0;
    auto stop = [&] { return ++calls >= stop_at; };
    Solver outer = calibration({}, 100);
    const V untouched = get_node_values(outer.curves[0]);
    outer.pre_solvers = {calibration({}, 100)};
    const SolverResult nested = outer.iterate(StopCheck(stop));
    EXPECT_EQ(calls, stop_at);
    EXPECT_TRUE(nested.interrupted);
    EXPECT_EQ(get_node_values(outer.curves[0]), untouched);
  }
}

TEST(Solver, CountsItsSolversNoFurtherThanTheLimit) {
  Solver leaf;
  Solver pair;
  pair.pre_solvers = {leaf, leaf};
  Solver tree;
  tree.pre_solvers = {pair, pair, leaf};
  EXPECT_EQ(solver_count(tree, 100), 8u);
  EXPECT_EQ(solver_count(tree, 4), 5u);
  EXPECT_EQ(solver_count(tree, 0), 1u);
  EXPECT_TRUE(check_nesting(tree).has_value());
  Solver wide;
  wide.pre_solvers.assign(kMaxPreSolverCount, leaf);
  EXPECT_TRUE(check_nesting(wide).has_value());
  wide.pre_solvers.push_back(leaf);
  const Result<void> refused = check_nesting(wide);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "pre_solvers hold more than 1000 solvers at all depths together");
}

TEST(Solver, AlgorithmNamesFollowTheVariant) {
  EXPECT_STREQ(algorithm_name(LevenbergMarquardt{}), "levenberg_marquardt");
  EXPECT_STREQ(algorithm_name(GaussNewton{}), "gauss_newton");
  EXPECT_STREQ(algorithm_name(GradientDescent{}), "gradient_descent");
  const auto gd = parse_algorithm("gradient_descent", std::nullopt, std::nullopt);
  ASSERT_TRUE(gd.has_value());
  EXPECT_EQ(std::get<GradientDescent>(*gd).learning_rate, 1.0);
  const auto lm = parse_algorithm(std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(lm.has_value());
  EXPECT_EQ(std::get<LevenbergMarquardt>(*lm).ini_lambda, (std::array<double, 3>{1.0, 0.5, 2.0}));
}

}  // namespace
}  // namespace korb::solver
