// Variable names and the condition number of the curve solver.

#include "solver/solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
                                       calendar::DayCountConvention::Act365F, curves::LogLinear{},
                                       id);
}

std::vector<std::string> names_of(const Solver& s) { return s.build_var_names()->names(); }

TEST(Solver, VariableNamesFollowCurvesThenFxPairs) {
  Solver s;
  s.curves = {discount("a", 3), discount("single", 1), discount("b", 2)};
  EXPECT_EQ(names_of(s), (std::vector<std::string>{"a0", "a1", "b0"}));
  EXPECT_EQ(variable_offsets(s.curves), (std::vector<std::size_t>{0, 2, 2}));
  s.fx_rates = fx::FXRates::from_quotes(
      {{fx::FXPair::from_codes("eur", "usd"), 1.1}, {fx::FXPair::from_codes("usd", "jpy"), 150.0}},
      ymd(2025, 1, 2));
  EXPECT_EQ(names_of(s), (std::vector<std::string>{"a0", "a1", "b0", "fx_eurusd", "fx_usdjpy"}));
}

TEST(Solver, NamesFormedTwiceAreKeptOnce) {
  Solver s;
  // A line curve a1 and a line curve a with eleven nodes both name a variable a10.
  s.curves = {line("a1", 1), line("a", 11)};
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
