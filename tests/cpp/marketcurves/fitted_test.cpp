#include "marketcurves/fitted.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "curve_test_support.hpp"

namespace korb::curves {
namespace {

using namespace test;
using calendar::Adjuster;
using calendar::BusinessCalendar;
using calendar::Frequency;
using instruments::credit::BondInstrument;
using Bonds = std::vector<BondInstrument>;

const Date kSettle = ymd(2024, 1, 15);
const DayCountConvention kDc = DayCountConvention::Act365F;

BondInstrument fixed(Date termination, double coupon, double face = 100.0) {
  return value_or_internal(instruments::credit::build_bond(
      {ymd(2023, 7, 15), termination, Frequency::SemiAnnual, 1, 0, face,
       BusinessCalendar::weekends_only(), "USD", kDc, kDc, Adjuster::Actual},
      instruments::credit::FixedRateBondTerms{coupon}));
}

BondInstrument frn(Date termination) {
  return value_or_internal(instruments::credit::build_bond(
      {ymd(2023, 10, 15), termination, Frequency::Quarterly, 1, 0, 100.0,
       BusinessCalendar::weekends_only(), "EUR", kDc, kDc, Adjuster::Actual},
      instruments::credit::FloatRateNoteTerms{0.002}));
}

// Ten fixed bonds maturing every year from 2025 to 2034.
Bonds ladder() {
  Bonds out;
  for (int k = 1; k <= 10; ++k) out.push_back(fixed(ymd(2024 + k, 7, 15), 0.02 + 0.002 * k));
  return out;
}

const V kTrue{0.045, -0.015, 0.01, std::log(2.5)};

V prices_on(const Bonds& bonds, const CurveQuery& curve) {
  V out;
  for (const auto& b : bonds)
    out.push_back(autodiff::real(instruments::credit::price(b, curve, kSettle)));
  return out;
}

NelsonSiegel true_curve() {
  return NelsonSiegel::build(
             {kTrue[0], kTrue[1], kTrue[2], std::exp(kTrue[3]), kDc, kSettle, "true"})
      .value();
}

FittedBondCurve fit(const Bonds& bonds, const V& prices, FittedModel model = {},
                    std::optional<V> weights = {}, std::optional<V> x0 = {},
                    std::optional<std::size_t> max_iter = {}) {
  return value_or_internal(FittedBondCurve::fit(
      bonds, prices, {kSettle, model, kDc, kSettle, weights, x0, max_iter, {}, "fit"}));
}

TEST(FittedBondCurve, PerfectStartConvergesAtFirstIteration) {
  const Bonds bonds = ladder();
  const FittedBondCurve c = fit(bonds, prices_on(bonds, true_curve()), {}, {}, kTrue);
  EXPECT_TRUE(c.converged());
  EXPECT_EQ(c.iterations(), 1u);
  EXPECT_LT(c.objective(), 1e-10);
  const auto& ns = std::get<NelsonSiegel>(c.curve());
  EXPECT_EQ(ns.id(), "fitted");
  EXPECT_NEAR(autodiff::real(ns.tau()), 2.5, 1e-15);
}

TEST(FittedBondCurve, EveryModelRepricesItsBonds) {
  const Bonds bonds = ladder();
  const V market = prices_on(bonds, true_curve());
  const FittedModel models[] = {fitted::NelsonSiegelModel{}, fitted::NelsonSiegelSvenssonModel{},
                                fitted::SmithWilsonModel{0.042, 0.1}};
  for (const FittedModel& m : models) {
    const FittedBondCurve c = fit(bonds, market, m);
    EXPECT_TRUE(c.converged()) << m.index();
    EXPECT_LT(c.rmse(), 1e-4) << m.index();
    // The statistics describe the returned curve: its prices minus the market's.
    const V model = prices_on(bonds, c);
    double squares = 0.0;
    for (std::size_t i = 0; i < bonds.size(); ++i) {
      EXPECT_EQ(c.pricing_errors()[i], model[i] - market[i]);
      squares += c.pricing_errors()[i] * c.pricing_errors()[i];
    }
    EXPECT_DOUBLE_EQ(c.rmse(), std::sqrt(squares / bonds.size()));
  }
  // The Nelson-Siegel fit finds the curve the prices came from.
  const FittedBondCurve c = fit(bonds, market);
  for (int years : {1, 5, 10}) {
    const Date d = kSettle.add_days(365 * years);
    EXPECT_NEAR(autodiff::real(c.zero_rate(kSettle, d)),
                autodiff::real(true_curve().zero_rate(kSettle, d)), 2e-6);
  }
}

TEST(FittedBondCurve, FloatingBondsPriceOnTheCandidate) {
  // A floating note forecasts its coupons on the fitted curve itself.
  Bonds bonds = ladder();
  bonds.push_back(frn(ymd(2027, 10, 15)));
  const V market = prices_on(bonds, true_curve());
  const FittedBondCurve c = fit(bonds, market);
  const V model = prices_on(bonds, c);
  for (std::size_t i = 0; i < bonds.size(); ++i)
    EXPECT_EQ(c.pricing_errors()[i], model[i] - market[i]);
  EXPECT_LT(c.rmse(), 1e-3);
}

TEST(FittedBondCurve, NoIterationKeepsTheStart) {
  // One bond: coupon 5 %, price 98, four years (1461 days) to maturity.
  const Bonds bonds{fixed(kSettle.add_days(1461), 0.05)};
  const FittedBondCurve c = fit(bonds, {98.0}, {}, {}, {}, 0);
  EXPECT_EQ(c.iterations(), 0u);
  EXPECT_FALSE(c.converged());
  EXPECT_EQ(c.objective(), std::numeric_limits<double>::max());
  const auto& ns = std::get<NelsonSiegel>(c.curve());
  EXPECT_NEAR(autodiff::real(ns.beta0()), (2.0 / 4.0 + 5.0) / 99.0, 1e-15);
  EXPECT_EQ(autodiff::real(ns.beta1()), 0.0);
  EXPECT_EQ(autodiff::real(ns.beta2()), 0.0);
  EXPECT_NEAR(autodiff::real(ns.tau()), 1.5, 1e-15);
  EXPECT_NEAR(c.pricing_errors()[0], prices_on(bonds, c)[0] - 98.0, 1e-12);
}

// The stop check is asked before each pass and before each parameter's price differences
// within a pass, so between two asks at most one parameter's pair of candidate curves is
// priced; once it answers true the fit asks no more and ends unconverged.
TEST(FittedBondCurve, AStopCheckIsAskedPerParameterAndEndsTheFit) {
  const Bonds bonds = ladder();
  const V market = prices_on(bonds, true_curve());
  struct Case {
    const char* what;
    FittedModel model;
    std::size_t parameters;
  };
  const Case cases[] = {{"Nelson-Siegel", fitted::NelsonSiegelModel{}, 4},
                        {"Svensson", fitted::NelsonSiegelSvenssonModel{}, 6},
                        {"Smith-Wilson", fitted::SmithWilsonModel{0.042, 0.1}, bonds.size()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Unstopped: at least one ask per pass and one per parameter of each pass.
    std::size_t asks = 0;
    auto never = [&] {
      ++asks;
      return false;
    };
    const std::size_t passes = 3;
    const FittedBondCurve full = value_or_internal(FittedBondCurve::fit(
        bonds, market, {kSettle, c.model, kDc, kSettle, {}, {}, passes, 0.0, "fit"},
        StopCheck(never)));
    EXPECT_EQ(full.iterations(), passes);
    EXPECT_GE(asks, passes * (1 + c.parameters));
    // Stopped at each ask of the first pass: no ask follows, and the fit is not converged.
    for (std::size_t stop_at = 1; stop_at <= 1 + c.parameters; ++stop_at) {
      std::size_t calls = 0;
      auto stop = [&] { return ++calls == stop_at; };
      const FittedBondCurve stopped = value_or_internal(FittedBondCurve::fit(
          bonds, market, {kSettle, c.model, kDc, kSettle, {}, {}, passes, 0.0, "fit"},
          StopCheck(stop)));
      EXPECT_EQ(calls, stop_at);
      EXPECT_FALSE(stopped.converged());
      EXPECT_LE(stopped.iterations(), 1u);
    }
  }
}

TEST(FittedBondCurve, DefaultWeightsFavourShortBonds) {
  // T = 4 and 8 years: weights 4/3 and 2/3. One iteration that cannot converge reports the
  // objective at the start.
  const Bonds bonds{fixed(kSettle.add_days(1461), 0.05), fixed(kSettle.add_days(2922), 0.05)};
  const V market{90.0, 120.0};
  const FittedBondCurve c = fit(bonds, market, {}, {}, {}, 1);
  EXPECT_EQ(c.iterations(), 1u);
  EXPECT_FALSE(c.converged());
  const double e0 = c.pricing_errors()[0], e1 = c.pricing_errors()[1];
  EXPECT_NEAR(c.objective(), 4.0 / 3.0 * e0 * e0 + 2.0 / 3.0 * e1 * e1, 1e-9 * c.objective());
  const FittedBondCurve even = fit(bonds, market, {}, V{1.0, 1.0}, {}, 1);
  EXPECT_NEAR(even.objective(), e0 * e0 + e1 * e1, 1e-9 * even.objective());
}

TEST(FittedBondCurve, Errors) {
  const Bonds two{fixed(ymd(2026, 1, 15), 0.03), fixed(ymd(2028, 1, 15), 0.03)};
  EXPECT_EQ(internal_message([&] {
              fit(two, {99.0});
            }).rfind("bonds and market_prices must have same length", 0),
            0u);
  // The count of prices is tested before the empty list.
  EXPECT_EQ(internal_message([&] {
              fit({}, {99.0});
            }).rfind("bonds and market_prices must have same length", 0),
            0u);
  EXPECT_EQ(internal_message([&] { fit({}, {}); }), "Must provide at least one bond");
  EXPECT_EQ(internal_message([&] {
              fit(two, {99.0, 98.0}, {}, V{1.0});
            }).rfind("weights must match number of bonds", 0),
            0u);
  EXPECT_EQ(internal_message([&] {
              fit(two, {99.0, 98.0}, fitted::SmithWilsonModel{0.04, 0.0});
            }),
            "alpha must be positive");
  EXPECT_EQ(internal_message([&] {
              fit(two, {99.0, 98.0}, fitted::SmithWilsonModel{0.04, 0.1}, {}, V{0.03});
            }).rfind("dates and rates must have same length", 0),
            0u);
  EXPECT_NE(internal_message([&] { fit(two, {99.0, 98.0}, {}, {}, V{0.03, 0.0, 0.0}); }), "");
  EXPECT_NE(internal_message([&] { fit(two, {99.0, 98.0}, {}, {}, V{}); }), "");
  EXPECT_EQ(internal_message([&] {
              fit(two, {99.0, 98.0}, {}, {}, V{0.03, 0.0, 0.0, -1000.0});
            }),
            "initial_params give no curve: the decay time exp(ln tau) must be positive, got ln "
            "tau -1000");
  EXPECT_EQ(internal_message([&] {
              fit(two, {99.0, 98.0}, fitted::NelsonSiegelSvenssonModel{}, {},
                  V{0.03, 0.0, 0.0, 0.0, 0.0, std::nan("")});
            }),
            "initial_params give no curve: the decay time exp(ln tau) must be positive, got ln "
            "tau NaN");
}

TEST(FittedBondCurve, SameMaturitySmithWilsonIsRefused) {
  // One Wilson point a maturity: two bonds of one maturity leave the system singular.
  const Bonds bonds{fixed(ymd(2027, 1, 15), 0.03), fixed(ymd(2027, 1, 15), 0.04)};
  const fitted::SmithWilsonModel sw{0.042, 0.1};
  EXPECT_EQ(
      FittedBondCurve::fit(bonds, {99.0, 101.0}, {kSettle, sw, kDc, kSettle, {}, {}, 5, {}, "fit"})
          .error(),
      "maturities: bonds[0] 2027-01-15 and bonds[1] 2027-01-15 are at one time from "
      "base_date " +
          kSettle.to_string() + ": market points need distinct times");
}

TEST(FittedBondCurve, QueriesFollowTheModel) {
  const Bonds bonds = ladder();
  const FittedBondCurve c = fit(bonds, prices_on(bonds, true_curve()));
  const Date a = ymd(2026, 3, 1), b = ymd(2031, 3, 1);
  EXPECT_EQ(autodiff::real(c.discount_factor(kSettle)), 1.0);
  EXPECT_EQ(autodiff::real(c.forward_rate(a, b)), autodiff::real(c.zero_rate(a, b)));
  EXPECT_EQ(autodiff::real(c.zero_rate(a, b)), autodiff::real(c.model_curve().zero_rate(a, b)));
  const auto copy = c.clone();
  EXPECT_EQ(autodiff::real(copy->discount_factor(b)), autodiff::real(c.discount_factor(b)));
}

TEST(FittedBondCurve, BaseDateDefaultsToSettlement) {
  const Bonds bonds = ladder();
  const V market = prices_on(bonds, true_curve());
  auto fit_from = [&](std::optional<Date> base) {
    return value_or_internal(
        FittedBondCurve::fit(bonds, market, {kSettle, {}, kDc, base, {}, kTrue, 0, {}, "fit"}));
  };
  const FittedBondCurve unset = fit_from(std::nullopt);
  const FittedBondCurve earlier = fit_from(ymd(2023, 1, 16));
  EXPECT_EQ(unset.base_date(), kSettle);
  EXPECT_EQ(earlier.base_date(), ymd(2023, 1, 16));
  // The model's discount factor is one at its base date.
  EXPECT_EQ(autodiff::real(unset.discount_factor(kSettle)), 1.0);
  EXPECT_NE(autodiff::real(earlier.discount_factor(kSettle)), 1.0);
}

TEST(FittedBondCurve, ModelArgumentsAndStartLength) {
  EXPECT_EQ(fitted::model_of(FittedModelKind::SmithWilson, {}, 0.1).error(),
            "ufr is required for SmithWilson model");
  EXPECT_EQ(fitted::model_of(FittedModelKind::SmithWilson, {}, {}).error(),
            "ufr is required for SmithWilson model");
  EXPECT_EQ(fitted::model_of(FittedModelKind::SmithWilson, 0.04, {}).error(),
            "alpha is required for SmithWilson model");
  const auto sw = fitted::model_of(FittedModelKind::SmithWilson, 0.04, 0.2).value();
  EXPECT_EQ(std::get<fitted::SmithWilsonModel>(sw).ufr, 0.04);
  EXPECT_EQ(std::get<fitted::SmithWilsonModel>(sw).alpha, 0.2);
  EXPECT_EQ(fitted::model_of(FittedModelKind::NelsonSiegelSvensson, {}, {}).value().index(), 1u);

  const FittedModel ns = fitted::NelsonSiegelModel{};
  EXPECT_TRUE(fitted::check_initial_params(ns, 2, std::nullopt).has_value());
  EXPECT_TRUE(fitted::check_initial_params(ns, 2, V(4, 0.0)).has_value());
  EXPECT_EQ(fitted::check_initial_params(ns, 2, V(5, 0.0)).error(),
            "initial_params has 5 entries, more than the 4 parameters of model 'NS'");
  EXPECT_EQ(fitted::check_initial_params(sw, 2, V(3, 0.0)).error(),
            "initial_params has 3 entries, more than the 2 parameters of model 'SW'");
}

TEST(FittedBondCurve, JacobianAndStep) {
  const Bonds bonds = ladder();
  std::vector<Date> dates;
  for (const auto& b : bonds) dates.push_back(b.termination);
  const autodiff::Matrix j = FittedBondCurve::compute_jacobian(kTrue, fitted::NelsonSiegelModel{},
                                                               kDc, kSettle, dates, bonds, kSettle);
  ASSERT_EQ(j.size(), bonds.size());
  for (std::size_t k = 0; k < kTrue.size(); ++k) {
    V up = kTrue, down = kTrue;
    up[k] += 1e-4;
    down[k] -= 1e-4;
    auto price = [&](const V& x) {
      const NelsonSiegel c = std::get<NelsonSiegel>(
          fitted::build_candidate(x, fitted::NelsonSiegelModel{}, kDc, kSettle, dates));
      return prices_on(bonds, c);
    };
    const V pu = price(up), pd = price(down);
    for (std::size_t i = 0; i < bonds.size(); ++i)
      EXPECT_NEAR(j[i][k], (pu[i] - pd[i]) / 2e-4, 1e-5 * (1.0 + std::abs(j[i][k])));
  }
  // (J'WJ + lambda) step = -J'W r: (1 + 4 + 1) step = -(1 + 2).
  const V step = fitted::lm_step({{1.0}, {2.0}}, {1.0, 1.0}, {1.0, 1.0}, 1.0, 1);
  ASSERT_EQ(step.size(), 1u);
  EXPECT_DOUBLE_EQ(step[0], -0.5);
  EXPECT_EQ(fitted::extract_f64(Number(Dual::variable("x", 1.5))), 1.5);
}

// Smith-Wilson bonds maturing every quarter from 2025: one parameter, one row of the Wilson
// system and one price per bond.
Bonds quarterly(int n) {
  Bonds out;
  for (int k = 0; k < n; ++k) out.push_back(fixed(ymd(2025 + k / 4, 1 + 3 * (k % 4), 15), 0.03));
  return out;
}

// A fit of n bonds asks its stop check within every part whose work grows with n: each row and
// elimination step of a Smith-Wilson system, each bond priced, each parameter of a Jacobian,
// each row added to the step's system. Counting the checks bounds the work between two of them,
// whatever the machine's speed.
TEST(FittedBondCurve, AStopIsAskedWithinEveryPartThatGrowsWithTheBonds) {
  const int n = 24;
  const Bonds bonds = quarterly(n);
  const V market(n, 100.0);
  const FittedModel sw = fitted::SmithWilsonModel{0.042, 0.1};
  const auto checks = [&](std::optional<std::size_t> max_iter) {
    int calls = 0;
    auto never = [&] { return ++calls < 0; };
    const FitTerms terms{kSettle, sw, kDc, kSettle, {}, {}, max_iter, 0.0, "fit"};
    EXPECT_TRUE(FittedBondCurve::fit(bonds, market, terms, StopCheck(never)).has_value());
    return calls;
  };
  // No iteration: the final curve's n rows and n - 1 elimination steps, then n prices.
  EXPECT_GE(checks(0), 3 * n - 1);
  // One iteration adds its objective (a curve and n prices) and a Jacobian of 2n curves and
  // prices, each asking as the final one does, and the step's n rows and n - 1 steps.
  EXPECT_GE(checks(1), (3 * n - 1) * (2 * n + 2) + 2 * n - 1);
}

TEST(FittedBondCurve, AStoppedFitReturnsAtOnceAndAsksNoMore) {
  const int n = 12;
  const Bonds bonds = quarterly(n);
  const V market(n, 100.0);
  const FittedModel models[] = {fitted::NelsonSiegelModel{}, fitted::SmithWilsonModel{0.042, 0.1}};
  for (const FittedModel& model : models) {
    for (int at : {1, 2, n, 2 * n + 1, 5 * n}) {
      int calls = 0;
      auto stop_at = [&] { return ++calls == at; };
      const FitTerms terms{kSettle, model, kDc, kSettle, {}, {}, 3, 0.0, "fit"};
      const Result<FittedBondCurve> c =
          FittedBondCurve::fit(bonds, market, terms, StopCheck(stop_at));
      ASSERT_TRUE(c.has_value());
      EXPECT_FALSE(c->converged());
      EXPECT_EQ(calls, at);
    }
  }
}

}  // namespace
}  // namespace korb::curves
