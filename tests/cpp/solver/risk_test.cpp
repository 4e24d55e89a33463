// Gamma against the dense second-order computation, and second-order FX rates.

#include "solver/risk.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "autodiff/linalg.hpp"
#include "marketcurves/curve_test_support.hpp"

namespace korb::solver::risk {
namespace {

using curves::test::node_curve;
using curves::test::ymd;
using V = std::vector<double>;

// Every deposit here starts on 2025-01-02, the first node date of the calibrated curve, and counts
// days Act360.
instruments::Instrument deposit(Date end, double rate, double notional) {
  return instruments::rates::DepositInstrument{ymd(2025, 1, 2), end, notional, rate,
                                               calendar::DayCountConvention::Act360};
}

// A discount curve calibrated to four deposits ending on its nodes.
Solver calibrated(curves::Interpolator scheme) {
  // Five node dates against four deposits, each deposit ending on one of the last four dates, so
  // the unknowns and the instruments come out square, four each.
  const std::vector<Date> dates = {ymd(2025, 1, 2), ymd(2025, 4, 2), ymd(2025, 7, 2),
                                   ymd(2025, 10, 2), ymd(2026, 1, 2)};
  // Every node starts at 1.0, a flat starting guess for the solver.
  const curves::Nodes nodes(dates, V(dates.size(), 1.0));
  Solver s;
  s.curves = {node_curve<curves::DiscountCurve>(nodes, calendar::DayCountConvention::Act360,
                                                curves::rebuild_interpolator(scheme, nodes))};
  // The deposits carry a rate of 0.0 and a notional of 1e6; the calibration targets are these
  // rates, given in each entry beside the instrument.
  const V rates = {0.030, 0.031, 0.0325, 0.034};
  for (std::size_t i = 0; i < rates.size(); ++i)
    s.instruments.push_back({deposit(dates[i + 1], 0.0, 1e6), rates[i]});
  // A near-zero function tolerance and a zero gradient tolerance make the solve run until the
  // squared residuals are all but zero, so the Jacobian is taken at the calibrated point.
  s.func_tol = 1e-26;
  s.grad_tol = 0.0;
  return s;
}

// M (H - sum_i delta_i R_i) M^T with every unknown varying in every second-order valuation and
// the literal quadruple sum.
Matrix dense_gamma(const Solver& s, const instruments::Instrument& inst, const Matrix& jac) {
  // The dense check assumes a square Jacobian: n serves as both the instrument count and the
  // unknown count.
  const std::size_t n = s.instruments.size();
  const autodiff::VarsPtr vars = s.build_var_names();
  std::vector<CurveRef> curves = s.curves;
  const std::vector<std::size_t> offsets = variable_offsets(curves);
  // Second-order nodes on every curve over the whole variable set make every unknown vary in every
  // valuation below.
  for (std::size_t c = 0; c < curves.size(); ++c) write_dual2_nodes(curves[c], vars, offsets[c]);
  const curves::CurveQuery& q = as_query(curves[0]);
  // The same curve is passed as both queries; std::get throws if the value is not second order.
  const Dual2 v = std::get<Dual2>(instruments::npv(inst, {q, q}));
  Matrix t(n, V(n)), m(n, V(n)), h(n, V(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) t[j][i] = jac[i][j];
  // Solving t x = e_p for each unit vector gives column p of the inverse of t, so M is built
  // column by column.
  for (std::size_t p = 0; p < n; ++p) {
    V e(n, 0.0);
    e[p] = 1.0;
    const V column = autodiff::dsolve_f64(t, e);
    for (std::size_t r = 0; r < n; ++r) m[r][p] = column[r];
  }
  // delta is M times the value's gradient, the sensitivity to each instrument's rate.
  V delta(n, 0.0);
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t j = 0; j < n; ++j) delta[r] += m[r][j] * v.dual[j];
  // h(j, k) holds half of the second derivative (see the last test), hence the factor 2.
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t k = 0; k < n; ++k) h[j][k] = 2.0 * v.h(j, k);
  // Each calibrating instrument's rate Hessian, doubled for the same reason, is weighted by that
  // instrument's delta and subtracted.
  for (std::size_t i = 0; i < n; ++i) {
    const Dual2 r = std::get<Dual2>(entry_rate(s.instruments[i], curves, nullptr));
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k < n; ++k) h[j][k] -= delta[i] * 2.0 * r.h(j, k);
  }
  // The literal quadruple sum M H M^T costs n^4 steps, which is fine at n = 4.
  Matrix g(n, V(n, 0.0));
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c)
      for (std::size_t j = 0; j < n; ++j)
        for (std::size_t k = 0; k < n; ++k) g[r][c] += m[r][j] * h[j][k] * m[c][k];
  return g;
}

TEST(Risk, GammaOnTheSupportsMatchesTheDenseComputation) {
  // Under log-cubic interpolation the deposit also depends on nodes beyond the two around its end
  // date, so both kinds of support are covered.
  const curves::Interpolator schemes[] = {curves::LogLinear{}, curves::LogCubic{}};
  for (const curves::Interpolator& scheme : schemes) {
    SCOPED_TRACE(scheme.index());
    Solver s = calibrated(scheme);
    const SolverResult res = s.iterate();
    ASSERT_TRUE(res.converged) << res.status;
    // A deposit ending between two nodes, the only ones it depends on under log-linear.
    const instruments::Instrument inst = deposit(ymd(2025, 8, 15), 0.05, -3e6);
    const Matrix expected = dense_gamma(s, inst, res.jacobian);
    const Matrix gamma = compute_gamma(s, inst, res.jacobian).value();
    // The tolerance is relative to the largest expected entry; requiring a positive scale keeps
    // the comparison from passing on an all-zero matrix.
    double scale = 0.0;
    for (const V& row : expected)
      for (double x : row) scale = std::max(scale, std::abs(x));
    ASSERT_GT(scale, 0.0);
    // 4 is the number of calibrating deposits.
    for (std::size_t r = 0; r < 4; ++r)
      for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(gamma[r][c], expected[r][c], 1e-12 * scale);
  }
}

TEST(Risk, AStopCheckIsAskedWithinEachValuationAndEndsTheCallAtItsFirstTrue) {
  Solver s = calibrated(curves::LogCubic{});
  const SolverResult res = s.iterate();
  ASSERT_TRUE(res.converged) << res.status;
  const instruments::Instrument inst = deposit(ymd(2025, 8, 15), 0.05, -3e6);
  std::size_t asked = 0;
  std::size_t stop_at = 0;  // 0: never
  // The check answers true only on the stop_at-th ask, so stop_at 0 means a full run.
  auto stop = [&] { return ++asked == stop_at; };
  struct Case {
    const char* what;
    // ends reports whether the computation returned no value.
    bool (*ends)(const Solver&, const instruments::Instrument&, const Matrix&, StopCheck);
  };
  const Case cases[] = {
      {"delta", [](const Solver& s, const instruments::Instrument& i, const Matrix& j,
                   StopCheck c) { return !compute_delta(s, i, j, c); }},
      {"gamma", [](const Solver& s, const instruments::Instrument& i, const Matrix& j,
                   StopCheck c) { return !compute_gamma(s, i, j, c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked = 0;
    stop_at = 0;
    // With no stop, the run completes and `asked` ends up as the number of asks in a full
    // computation.
    ASSERT_FALSE(c.ends(s, inst, res.jacobian, StopCheck(stop)));
    // Asked before each curve query of each valuation, and in gamma before each column, each
    // calibrating instrument and each row of the products as well.
    const std::size_t total = asked;
    EXPECT_GE(total, std::string(c.what) == "gamma" ? 4 * s.instruments.size() : 1);
    // The first, middle and last asks; for total 9 these are 1, 5 and 9.
    for (const std::size_t k : {std::size_t{1}, (total + 1) / 2, total}) {
      SCOPED_TRACE(k);
      asked = 0;
      stop_at = k;
      EXPECT_TRUE(c.ends(s, inst, res.jacobian, StopCheck(stop)));
      // Once answered true the check is asked no more.
      EXPECT_EQ(asked, k);
    }
  }
  asked = 0;
  stop_at = 1;
  // An interrupted gamma reports this exact error.
  EXPECT_EQ(compute_gamma(s, inst, res.jacobian, StopCheck(stop)).error(), "gamma interrupted");
}

TEST(Risk, FxRatesLiftToSecondOrderWithTheirGradients) {
  const fx::FXRates rates = fx::FXRates::from_quotes(
      {{fx::FXPair::from_codes("eur", "usd"), 1.1}, {fx::FXPair::from_codes("usd", "jpy"), 150.0}},
      ymd(2025, 1, 2));
  // Lifting keeps the real parts, variables and gradients, and adds zero second-order parts.
  const fx::FXRates lifted = detail::lifted_to_dual2(rates);
  ASSERT_EQ(lifted.rates().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Dual& d = std::get<Dual>(rates.rates()[i]);
    const Dual2& x = std::get<Dual2>(lifted.rates()[i]);
    EXPECT_EQ(x.real, d.real);
    EXPECT_EQ(x.vars, d.vars);
    EXPECT_EQ(x.dual, d.dual);
    // Two variables give a 2 by 2 second-order block, four zero entries.
    EXPECT_EQ(x.dual2, std::vector<double>(4, 0.0));
  }
  EXPECT_EQ(lifted.pairs(), rates.pairs());
  // A cross rate of the lifted set combines with other second-order values.
  const Number cross = lifted.rate(fx::FXPair::from_codes("eur", "jpy"));
  // Multiplying by a constant 2 on the same variables gives a real part of 330.
  const Number scaled = cross * Number(Dual2::new_from(std::get<Dual2>(cross).vars, 2.0));
  EXPECT_DOUBLE_EQ(autodiff::real(scaled), 2.0 * 1.1 * 150.0);
  // The product of the two quoted rates has a cross second derivative (half of it stored).
  EXPECT_DOUBLE_EQ(std::get<Dual2>(cross).h(0, 1), 0.5);
}

}  // namespace
}  // namespace korb::solver::risk
