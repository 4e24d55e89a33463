/*
 * Tests the parametric yield curves: Nelson-Siegel, its Svensson extension, and Smith-Wilson
 * fitted to market zero rates, plus the saturating float-to-integer truncation. Small helpers
 * build each curve on one shared base date. Each `build` call returns a result that a test reads
 * either with `value()` or with `error()`. The tests check closed-form values, Dual derivatives
 * against analytic and finite-difference slopes, and the checks done at build time. They also
 * check that some failures only appear at the first query, as internal errors.
 */
#include <cmath>

#include "curve_test_support.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/smith_wilson.hpp"

namespace korb::curves {
namespace {

using namespace test;
// Every curve starts here; under Act365F an offset of 730 days is t = 2.
const Date kBase = ymd(2024, 1, 1);

// beta1 = -0.02 and beta2 = 0.02 are fixed. b0 and tau are Numbers, so a test can pass Dual
// variables. `value()` assumes the build succeeds.
NelsonSiegel ns(Number b0 = 0.04, Number tau = 2.0,
                DayCountConvention dc = DayCountConvention::Act365F) {
  return NelsonSiegel::build({std::move(b0), -0.02, 0.02, std::move(tau), dc, kBase, "ns"}).value();
}

// Uses the same first four parameters as `ns`, with tau1 = 2 and tau2 = 5. With beta3 = 0 the tau2
// term adds nothing.
NelsonSiegelSvensson nss(double beta3) {
  return NelsonSiegelSvensson::build(
             {0.04, -0.02, 0.02, beta3, 2.0, 5.0, DayCountConvention::Act365F, kBase, "nss"})
      .value();
}

TEST(NelsonSiegel, ValuesAtTwoYears) {
  // t = 2, x = 1: y = 0.04 - 0.02 (1 - e^-1) + 0.02 (1 - 2 e^-1).
  const double e = std::exp(-1.0);
  // At t = 2 with tau = 2, x = t / tau = 1, so each e^-x is e^-1.
  const double y = 0.04 - 0.02 * (1 - e) + 0.02 * (1 - 2 * e);
  const Date d = kBase.add_days(730);
  // The discount factor is exp(-t * y).
  EXPECT_NEAR(std::get<double>(ns().discount_factor(d)), std::exp(-2 * y), 1e-15);
  EXPECT_NEAR(std::get<double>(ns().discount_factor(d)), 0.9368006, 5e-8);
  EXPECT_NEAR(std::get<double>(ns().zero_rate(kBase, d)), y, 1e-15);
  // The extra curvature term with beta3 = 0.01 lowers the two-year discount factor below the
  // Nelson-Siegel value of 0.9368006.
  EXPECT_NEAR(std::get<double>(nss(0.01).discount_factor(d)), 0.9339219, 5e-8);
  // Without the second curvature term the Svensson curve is the Nelson-Siegel curve.
  for (int days : {-200, 1, 400, 3650, 36500}) {
    SCOPED_TRACE(days);
    // The comparison is exact, not near, and covers negative offsets and a hundred-year one.
    EXPECT_EQ(std::get<double>(nss(0.0).discount_factor(kBase.add_days(days))),
              std::get<double>(ns().discount_factor(kBase.add_days(days))));
  }
  // Long times approach beta0, short ones beta0 + beta1.
  EXPECT_NEAR(std::get<double>(ns().zero_rate(kBase, kBase.add_days(365 * 2000))), 0.04, 1e-4);
  // After one day, t / tau is tiny, so the beta1 loading is near 1 and the beta2 loading is near
  // 0: 0.04 - 0.02 = 0.02.
  EXPECT_NEAR(std::get<double>(ns().zero_rate(kBase, kBase.add_days(1))), 0.02, 1e-4);
}

TEST(NelsonSiegel, GuardsGiveExactFloats) {
  // Both b0 and tau are Dual variables, so only the guarded cases below can come back as plain
  // doubles.
  const NelsonSiegel c = ns(Dual::variable("b0", 0.04), Dual::variable("tau", 2.0));
  const Number at_base = c.discount_factor(kBase);
  ASSERT_TRUE(std::holds_alternative<double>(at_base));
  EXPECT_EQ(std::get<double>(at_base), 1.0);
  // One day past the base date, the result carries gradients.
  EXPECT_TRUE(std::holds_alternative<Dual>(c.discount_factor(kBase.add_days(1))));
  const Date d = ymd(2025, 3, 3);
  // A zero-length interval takes the guard and returns exactly 0.0, with no gradient.
  const Number same = c.zero_rate(d, d);
  ASSERT_TRUE(std::holds_alternative<double>(same));
  EXPECT_EQ(std::get<double>(same), 0.0);
  // Before the base date the same formula gives a discount factor above 1.
  EXPECT_GT(std::get<double>(ns().discount_factor(kBase.add_days(-365))), 1.0);
}

TEST(NelsonSiegel, DerivativeToBeta0IsMinusTTimesDf) {
  const Date d = kBase.add_days(1000);
  const double t = 1000.0 / 365.0;
  const Number df = ns(Dual::variable("b0", 0.04)).discount_factor(d);
  // dy/db0 = 1 at every t, so d exp(-t y)/db0 = -t * df.
  EXPECT_NEAR(d_of(df, "b0"), -t * std::get<Dual>(df).real, 1e-15);
  // Through tau: central difference of the float curve.
  const double h = 1e-6;
  // Evaluates the float curve with a shifted tau. The central difference has O(h^2) error, well
  // inside 1e-9.
  const auto at = [&](double tau) { return std::get<double>(ns(0.04, tau).discount_factor(d)); };
  const Number dt = ns(0.04, Dual::variable("tau", 2.0)).discount_factor(d);
  EXPECT_NEAR(d_of(dt, "tau"), (at(2.0 + h) - at(2.0 - h)) / (2 * h), 1e-9);
}

TEST(NelsonSiegel, DecayTimesMustBePositive) {
  struct Case {
    // A Number, so the same check is run on double, Dual and Dual2 decay times.
    Number tau;
    const char* message;
  } cases[] = {{0.0, "tau must be positive, got 0"},
               {-1.5, "tau must be positive, got -1.5"},
               {std::nan(""), "tau must be positive, got NaN"},
               {Dual::variable("tau", 0.0), "tau must be positive"},
               {Dual2::variable("tau", -1.0), "tau must be positive"}};
  // For double values the message includes the offending value (NaN prints as "NaN"). For dual
  // values it does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(
        NelsonSiegel::build({0.04, -0.02, 0.02, c.tau, DayCountConvention::Act365F, kBase, "ns"})
            .error(),
        c.message);
  }
  const auto svensson = [](double tau1, double tau2) {
    return NelsonSiegelSvensson::build(
               {0.04, 0.0, 0.0, 0.0, tau1, tau2, DayCountConvention::Act365F, kBase, ""})
        .error();
  };
  // tau1 is checked before tau2, so both zero reports only tau1.
  EXPECT_EQ(svensson(0.0, 0.0), "tau1 must be positive");
  EXPECT_EQ(svensson(1.0, -1.0), "tau2 must be positive");
  EXPECT_EQ(svensson(1.0, std::nan("")), "tau2 must be positive");
}

TEST(NelsonSiegel, QueriesFailWhereTheDayCountNeedsOptions) {
  // The build accepts Bus252 here. The missing calendar only surfaces when a year fraction is
  // needed.
  const NelsonSiegel c = ns(0.04, 2.0, DayCountConvention::Bus252);
  EXPECT_EQ(internal_message([&] { c.discount_factor(kBase.add_days(10)); }),
            "convention 'bus252' needs a calendar");
  // b0 is a Dual and beta1 is a Dual2.
  const NelsonSiegelFields both{Dual::variable("a", 0.04),
                                Dual2::variable("b", -0.02),
                                0.02,
                                2.0,
                                DayCountConvention::Act365F,
                                kBase,
                                ""};
  EXPECT_EQ(NelsonSiegel::build(both).error(), "parameters cannot mix Dual and Dual2 values");
  // Built from its fields, which checks nothing, the first query meets the mix.
  const NelsonSiegel mixed = NelsonSiegel::from_fields(both).value();
  // The error text only has to contain the substring.
  EXPECT_NE(internal_message([&] {
              mixed.discount_factor(kBase.add_days(10));
            }).find("Cannot mix dual types"),
            std::string::npos);
}

// A single market point: a rate of 0.03 at two years, with 0.042 as the first field and alpha as
// the second.
SmithWilson one_point(double alpha = 0.1) {
  return SmithWilson::build({kBase.add_days(730)}, {0.03},
                            {0.042, alpha, DayCountConvention::Act365F, kBase, "sw"})
      .value();
}

double sw_df(const SmithWilson& c, int days) {
  return std::get<double>(c.discount_factor(kBase.add_days(days)));
}

TEST(SmithWilson, OnePointValues) {
  const SmithWilson c = one_point();
  // The kernel at (2, 2) is the one-by-one system matrix, so zeta is the single weight that fits
  // the point.
  EXPECT_NEAR(c.wilson(2.0, 2.0), 0.02972266, 5e-9);
  ASSERT_EQ(c.zeta().size(), 1u);
  EXPECT_NEAR(c.zeta()[0], 0.75138892, 5e-9);
  // The fitted curve reproduces the market discount factor exp(-0.03 * 2) at its date.
  EXPECT_NEAR(sw_df(c, 730), std::exp(-0.06), 1e-15);
  EXPECT_NEAR(sw_df(c, 365), 0.97078726, 5e-9);
  const auto zr = [&](int days) {
    return std::get<double>(c.zero_rate(kBase, kBase.add_days(days)));
  };
  // Beyond the market point the zero rate drifts from 0.03 towards 0.042.
  EXPECT_NEAR(zr(3650), 0.0336578, 5e-8);
  EXPECT_NEAR(zr(18250), 0.0394280, 5e-8);
  EXPECT_NEAR(zr(730), 0.03, 1e-14);
  // Unlike Nelson-Siegel, any date at or before the base date gives exactly 1.0.
  for (int days : {0, -1, -4000}) EXPECT_EQ(sw_df(c, days), 1.0);
  EXPECT_EQ(std::get<double>(c.zero_rate(kBase.add_days(9), kBase.add_days(9))), 0.0);
}

TEST(SmithWilson, InputOrderDoesNotMatter) {
  const std::vector<Date> dates{kBase.add_days(365), kBase.add_days(1826), kBase.add_days(3652)};
  const V rates{0.02, 0.025, 0.03};
  const auto fit = [](std::vector<Date> ds, V rs) {
    return SmithWilson::build(ds, rs, {0.042, 0.1, DayCountConvention::Act365F, kBase, ""}).value();
  };
  // The same three points, fitted in ascending and in reversed order, must give the same curve.
  const SmithWilson up = fit(dates, rates);
  const SmithWilson down = fit({dates[2], dates[1], dates[0]}, {rates[2], rates[1], rates[0]});
  for (int days : {100, 365, 1000, 1826, 3652, 9000}) {
    SCOPED_TRACE(days);
    EXPECT_NEAR(sw_df(up, days), sw_df(down, days), 1e-14);
  }
  // The fitted curve returns each input rate at its own date.
  for (std::size_t i = 0; i < dates.size(); ++i)
    EXPECT_NEAR(std::get<double>(up.zero_rate(kBase, dates[i])), rates[i], 1e-13);
  // Two equal dates, or one at the base date, make the system singular.
  const auto refused = [](std::vector<Date> ds) {
    return SmithWilson::build(ds, V(ds.size(), 0.02),
                              {0.042, 0.1, DayCountConvention::Act365F, kBase, ""})
        .error();
  };
  // Both indices refer to the order in which the dates were given.
  EXPECT_EQ(refused({dates[1], dates[0], dates[0]}),
            "dates[1] " + dates[0].to_string() + " and dates[2] " + dates[0].to_string() +
                " are at one time from base_date " + kBase.to_string() +
                ": market points need distinct times");
  // The base date sits at index 1 of the input.
  EXPECT_EQ(refused({dates[0], kBase}), "dates[1] " + kBase.to_string() +
                                            " is at time 0 from base_date " + kBase.to_string() +
                                            ": a market point needs a time other than 0");
}

TEST(SmithWilson, ConstructionErrors) {
  const auto make = [](std::vector<Date> ds, V rs, double alpha) {
    return SmithWilson::build(ds, rs, {0.042, alpha, DayCountConvention::Act365F, kBase, ""})
        .error();
  };
  // The length check comes before the empty check, so zero dates with one rate reports the length
  // mismatch.
  EXPECT_EQ(make({}, {0.01}, 0.1), "dates and rates must have same length (0 dates, 1 rates)");
  EXPECT_EQ(make({}, {}, 0.1), "Must provide at least one market point");
  // NaN fails the positivity check along with zero and negative values.
  for (double alpha : {0.0, -0.1, std::nan("")})
    EXPECT_EQ(make({kBase.add_days(30)}, {0.01}, alpha), "alpha must be positive");
  // Unlike Nelson-Siegel, Smith-Wilson rejects Bus252 at build time.
  EXPECT_EQ(SmithWilson::build({kBase.add_days(30)}, {0.01},
                               {-0.01, 0.1, DayCountConvention::Bus252, kBase, ""})
                .error(),
            "convention 'bus252' needs a calendar, which SmithWilson does not pass to its year "
            "fractions");
}

// Truncation toward zero that maps NaN to 0 and clamps out-of-range values to the int64 limits.
// 2^63 is just out of range and clamps to the maximum. 9223372036854774784 = 2^63 - 1024 is the
// largest double below 2^63 and converts exactly.
TEST(SmithWilson, SaturatingTruncation) {
  struct Case {
    double x;
    int64_t expected;
  } cases[] = {{2.9, 2},
               {-2.9, -2},
               {std::nan(""), 0},
               {1e300, INT64_MAX},
               {-1e300, INT64_MIN},
               {INFINITY, INT64_MAX},
               {9223372036854775808.0, INT64_MAX},
               {-9223372036854775808.0, INT64_MIN},
               {9223372036854774784.0, 9223372036854774784}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(saturating_trunc(c.x), c.expected);
  }
}

}  // namespace
}  // namespace korb::curves
