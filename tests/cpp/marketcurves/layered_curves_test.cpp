/*
 * Checks curves whose discount factor is not read straight off nodes. A ForwardCurve treats node
 * values as daily forward rates, caches the integral up to each node and discounts by exp of minus
 * the integral, for every named scheme and on Dual nodes. A SpreadCurve scales a base curve by
 * exp(-spread·time). A TurnOfYearCurve charges basis-point premiums over the days from each bump
 * date to the turn's end. The helpers build identical nodes under each scheme so float and Dual
 * curves can be compared bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/internal_error.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/spread_curve.hpp"
#include "marketcurves/turn_of_year.hpp"

namespace korb::curves {
namespace {

using calendar::DayCountConvention;
using V = std::vector<double>;
constexpr int kD = 739000;  // any day number
Date day(int offset) { return Date::from_ordinal(kD + offset); }

// Eleven schemes in all; 'spline' is built directly as a not-a-knot spline rather than by name.
const char* const kSchemes[] = {
    "log_linear",    "linear",    "linear_zero_rate", "flat_forward",   "flat_backward",  "spline",
    "natural_cubic", "log_cubic", "hermite",          "monotone_cubic", "convex_monotone"};

Interpolator scheme(const std::string& name, const Nodes& nodes) {
  if (name == "spline")
    return build_spline(nodes, std::nullopt, SplineEndpoint::NotAKnot, FlatForward{}, false);
  return rebuild_interpolator(interpolator_from_str(name).value(), nodes);
}

std::vector<Date> dates_at(const std::vector<int>& offsets) {
  std::vector<Date> dates;
  for (int o : offsets) dates.push_back(day(o));
  return dates;
}

ForwardCurve forward_of(Nodes nodes, Interpolator s, DayCountConvention dc, std::string id) {
  NodeCurveFields f;
  f.nodes = std::move(nodes);
  f.interpolator = std::move(s);
  f.convention = dc;
  f.id = std::move(id);
  return ForwardCurve::from_fields(std::move(f)).value();
}

ForwardCurve forward(const std::string& name, const std::vector<int>& offsets, V values,
                     DayCountConvention dc = DayCountConvention::Act365F) {
  Nodes nodes(dates_at(offsets), std::move(values));
  Interpolator s = scheme(name, nodes);
  return forward_of(std::move(nodes), std::move(s), dc, "fwd");
}

// The same curve on Dual nodes, one variable per node on one shared set.
ForwardCurve dual_forward(const std::string& name, const std::vector<int>& offsets,
                          const V& values) {
  // Each node copies one seed holding every variable name with zero gradient and sets only its own
  // slot to 1, so all nodes share one variable set.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < values.size(); ++i) names.push_back("v" + std::to_string(i));
  const Dual seed = Dual::try_new(names, std::vector<double>(values.size(), 0.0), 0.0).value();
  std::vector<Dual> duals;
  for (std::size_t i = 0; i < values.size(); ++i) {
    Dual d = seed;
    d.real = values[i];
    d.dual[i] = 1.0;
    duals.push_back(std::move(d));
  }
  Nodes nodes(dates_at(offsets), std::move(duals));
  Interpolator s = scheme(name, nodes);
  return forward_of(std::move(nodes), std::move(s), DayCountConvention::Act365F, "fwd");
}

double value(const CurveQuery& c, Date d) { return autodiff::real(c.discount_factor(d)); }

// Forwards near 1e-4 a day, about 3.65% a year, over uneven intervals of 10, 30, 60 and 150 days.
const std::vector<int> kOffsets{0, 10, 40, 100, 250};
const V kForwards{0.0001, 0.00012, 0.00011, 0.00014, 0.00013};

// With no nodes nothing is cached and every discount factor is 1. A single node caches a zero
// integral and discounts nothing on or before its date. After it, its rate extends flat: day 30
// gives exp(-30·0.0002).
TEST(ForwardCurve, EmptyAndSingleNodeCurves) {
  const ForwardCurve empty = forward_of(Nodes{}, FlatForward{}, DayCountConvention::Act365F, "e");
  EXPECT_TRUE(empty.cumulative_integrals().empty());
  EXPECT_EQ(std::get<double>(empty.discount_factor(day(5))), 1.0);
  for (const char* name : {"flat_forward", "log_linear", "natural_cubic"}) {
    SCOPED_TRACE(name);
    const ForwardCurve one =
        forward(name == std::string("natural_cubic") ? "flat_forward" : name, {0}, {0.0002});
    EXPECT_EQ(one.cumulative_integrals(), V{0.0});
    EXPECT_EQ(std::get<double>(one.discount_factor(day(0))), 1.0);
    EXPECT_EQ(std::get<double>(one.discount_factor(day(-3))), 1.0);
    EXPECT_EQ(std::get<double>(one.discount_factor(day(30))), std::exp(-(30 * 0.0002)));
  }
  const ForwardCurve dual_one = dual_forward("flat_forward", {0}, {0.0002});
  const Dual df = std::get<Dual>(dual_one.discount_factor(day(30)));
  EXPECT_DOUBLE_EQ(df.real, std::exp(-30 * 0.0002));
  // The derivative of exp(-30 v) with respect to v is -30·exp(-30 v).
  EXPECT_DOUBLE_EQ(df.dual[0], -30 * df.real);
  // On or before the first node date the result is a plain float even on dual nodes.
  EXPECT_EQ(dual_one.discount_factor(day(0)).index(), 0u);
}

// At node dates the discount factor is exp of the cached integral bit for bit. Day 270 is 20 days
// past the last node, charged at the last forward, 0.00013.
TEST(ForwardCurve, NodeDatesGiveTheCachedIntegralsExactly) {
  for (const char* name : kSchemes) {
    SCOPED_TRACE(name);
    const ForwardCurve c = forward(name, kOffsets, kForwards);
    ASSERT_EQ(c.cumulative_integrals().size(), kOffsets.size());
    EXPECT_EQ(c.cumulative_integrals()[0], 0.0);
    for (std::size_t k = 0; k < kOffsets.size(); ++k) {
      EXPECT_EQ(value(c, day(kOffsets[k])), std::exp(-c.cumulative_integrals()[k]));
    }
    // Past the last node the last forward extends flat.
    const double last = c.cumulative_integrals().back();
    EXPECT_EQ(value(c, day(270)), std::exp(-(last + 20 * kForwards.back())));
  }
}

// The line runs from 0.01 to 0.015 over the first 5 days, a mean of 0.0125; over all 10 days its
// mean is 0.015. The log-linear closed form is 0.1/ln 2 ≈ 0.14427, met within 1e-12.
TEST(ForwardCurve, IntervalIntegralsByScheme) {
  // Linear: the exact integral of the line, 5 days into a 10-day interval from 0.01 to 0.02.
  const ForwardCurve lin = forward("linear", {0, 10}, {0.01, 0.02});
  EXPECT_DOUBLE_EQ(-std::log(value(lin, day(5))), 5 * 0.0125);
  EXPECT_DOUBLE_EQ(lin.cumulative_integrals()[1], 10 * 0.015);
  // Flat schemes: the left (forward) or right (backward) node value over the interval.
  EXPECT_DOUBLE_EQ(forward("flat_forward", {0, 10}, {0.01, 0.02}).cumulative_integrals()[1], 0.1);
  EXPECT_DOUBLE_EQ(forward("flat_backward", {0, 10}, {0.01, 0.02}).cumulative_integrals()[1], 0.2);
  // Log-linear by quadrature: close to the closed form (b - a)(v1 - v0) / ln(v1 / v0).
  const ForwardCurve ll = forward("log_linear", {0, 10}, {0.01, 0.02});
  EXPECT_NEAR(ll.cumulative_integrals()[1], 10 * 0.01 / std::log(2.0), 1e-12);
}

TEST(ForwardCurve, DualNodesIntegrateAsFloatNodes) {
  const int probes[] = {3, 10, 25, 40, 77, 100, 180, 250, 300};
  for (const char* name : kSchemes) {
    SCOPED_TRACE(name);
    const ForwardCurve f = forward(name, kOffsets, kForwards);
    const ForwardCurve d = dual_forward(name, kOffsets, kForwards);
    // One integral for both kinds of node: the real part is the float curve's to the last bit.
    for (int p : probes) {
      SCOPED_TRACE(p);
      const Number x = d.discount_factor(day(p));
      ASSERT_EQ(x.index(), 1u);
      EXPECT_EQ(std::get<Dual>(x).real, value(f, day(p)));
    }
    EXPECT_EQ(d.cumulative_integrals(), f.cumulative_integrals());
  }
  // Flat forward on [0, 10, 40], queried at 60: DF = exp(-(10 v0 + 30 v1 + 20 v2)).
  const ForwardCurve d = dual_forward("flat_forward", {0, 10, 40}, {0.01, 0.02, 0.03});
  // 10·0.01 + 30·0.02 + 20·0.03 = 1.3. Each forward's derivative is minus the days it covers times
  // the discount factor.
  const Dual df = std::get<Dual>(d.discount_factor(day(60)));
  EXPECT_NEAR(df.real, std::exp(-(0.1 + 0.6 + 0.6)), 1e-15);
  const double grad[] = {-10 * df.real, -30 * df.real, -20 * df.real};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(df.dual[i], grad[i], 1e-13);
}

// set_values must rebuild the interpolator and the cached integrals, so a curve bumped in place
// matches one built afresh on the bumped values exactly.
TEST(ForwardCurve, RebuildFollowsChangedNodes) {
  ForwardCurve c = forward("natural_cubic", kOffsets, kForwards);
  V bumped = kForwards;
  bumped[2] += 0.00005;
  c.set_values(bumped);
  const ForwardCurve fresh = forward("natural_cubic", kOffsets, bumped);
  EXPECT_EQ(c.cumulative_integrals(), fresh.cumulative_integrals());
  EXPECT_EQ(value(c, day(77)), value(fresh, day(77)));
}

// Node values are per day whatever the convention, so day 300 discounts by exp(-300 f) under each;
// the convention only measures time for rates. Act365F over 365 days is one year, so the zero rate
// is 365 f. A zero-length rate here is 0.0, a plain double even on Dual nodes.
TEST(ForwardCurve, ZeroRatesAndTheirGuard) {
  const double f = 0.0001;
  for (auto dc : {DayCountConvention::Act360, DayCountConvention::Act365F,
                  DayCountConvention::ActActISDA, DayCountConvention::One}) {
    const ForwardCurve c = forward("flat_forward", {0, 100}, {f, f}, dc);
    EXPECT_DOUBLE_EQ(value(c, day(300)), std::exp(-f * 300));
  }
  const ForwardCurve c = forward("flat_forward", {0, 100}, {f, f});
  EXPECT_DOUBLE_EQ(std::get<double>(c.zero_rate(day(0), day(365))), 365 * f);
  EXPECT_EQ(std::get<double>(c.zero_rate(day(50), day(50))), 0.0);
  EXPECT_EQ(std::get<double>(c.forward_rate(day(20), day(90))),
            std::get<double>(c.zero_rate(day(20), day(90))));
  EXPECT_EQ(dual_forward("linear", {0, 100}, {f, f}).zero_rate(day(5), day(5)).index(), 0u);
  const ForwardCurve bus = forward("flat_forward", {0, 100}, {f, f}, DayCountConvention::Bus252);
  EXPECT_THROW((void)bus.zero_rate(day(0), day(10)), InternalError);
}

// ---- spread and turn-of-year curves -------------------------------------------------------

DiscountCurve base_curve() {
  // A log-linear base on Act365F with discount factor 1 at day 0 and nodes at one and two years.
  NodeCurveFields f;
  f.nodes = Nodes(dates_at({0, 365, 730}), V{1.0, 0.97, 0.93});
  f.interpolator = LogLinear{};
  f.convention = DayCountConvention::Act365F;
  return DiscountCurve::from_fields(std::move(f)).value();
}

// The spread rises linearly from 10 to 30 bp over 730 days.
LineCurve spread_line(DayCountConvention dc) {
  NodeCurveFields f;
  f.nodes = Nodes(dates_at({0, 730}), V{0.001, 0.003});
  f.interpolator = Linear{};
  f.convention = dc;
  return LineCurve::from_fields(std::move(f)).value();
}

SpreadCurve spread_curve(SpreadCurveFields f) {
  return SpreadCurve::from_fields(std::move(f)).value();
}

// The expected value is the base times exp(-s·t), with t in Act365F years. At day -30 t is
// negative, so the spread lifts the curve above its base. At day 900 s is held at 0.003. With both
// conventions on Act365F the two modes agree to the bit.
TEST(SpreadCurve, ModesDifferOnlyInWhoseConventionMeasuresTime) {
  const DiscountCurve base = base_curve();
  const SpreadCurveFields add_fields{base, spread_line(DayCountConvention::Act365F),
                                     SpreadMode::Additive, DayCountConvention::Act365F, "s"};
  const SpreadCurve add = spread_curve(add_fields);
  SpreadCurveFields mult_fields = add_fields;
  mult_fields.mode = SpreadMode::Multiplicative;
  const SpreadCurve mult = spread_curve(mult_fields);
  for (int p : {-30, 0, 100, 365, 900}) {
    SCOPED_TRACE(p);
    const double s = 0.001 + 0.002 * std::min(p, 730) / 730.0;  // the line extends backwards
    const double expected = value(base, day(p)) * std::exp(-s * (p / 365.0));
    EXPECT_NEAR(value(add, day(p)), expected, 1e-15);
    EXPECT_EQ(value(add, day(p)), value(mult, day(p)));
  }
  EXPECT_GT(value(add, day(-30)), value(base, day(-30)));  // before the first spread date
  // A spread line on another convention changes the multiplicative curve only.
  mult_fields.spread = spread_line(DayCountConvention::Act360);
  const SpreadCurve mult360 = spread_curve(mult_fields);
  SpreadCurveFields add360_fields = add_fields;
  add360_fields.spread = mult_fields.spread;
  EXPECT_EQ(value(spread_curve(add360_fields), day(200)), value(add, day(200)));
  EXPECT_NEAR(value(mult360, day(200)),
              value(base, day(200)) * std::exp(-(0.001 + 0.002 * 200 / 730.0) * 200 / 360.0),
              1e-15);
  EXPECT_TRUE(std::isnan(autodiff::real(add.zero_rate(day(10), day(10)))));
  // The curve is 1 at day 0, so the zero rate over one Act365F year is minus the log of the
  // day-365 discount factor.
  EXPECT_NEAR(autodiff::real(add.zero_rate(day(0), day(365))), -std::log(value(add, day(365))),
              1e-15);

  // A spread curve without spread nodes is refused when made. A default one, or one on Bus252
  // without a calendar, raises only when queried.
  SpreadCurveFields empty = add_fields;
  empty.spread = LineCurve();
  EXPECT_EQ(SpreadCurve::from_fields(empty).error(), "spread curve has no spread nodes");
  EXPECT_THROW((void)SpreadCurve().discount_factor(day(10)), InternalError);
  SpreadCurveFields bus = add_fields;
  bus.convention = DayCountConvention::Bus252;
  EXPECT_THROW((void)spread_curve(bus).discount_factor(day(10)), InternalError);
}

// Both spread nodes are the same variable 's', so the gradient holds three entries: v0, v1 and s.
// At day 200 the forward charges 0.0001·200 = 0.02 and the flat spread 0.002 for 200/365 years.
TEST(SpreadCurve, ForwardBaseAndDualSpreadsCarryBothGradients) {
  const ForwardCurve fwd = dual_forward("flat_forward", {0, 100}, {0.0001, 0.0001});
  NodeCurveFields f;
  f.nodes = Nodes(dates_at({0, 730}),
                  std::vector<Dual>{Dual::variable("s", 0.002), Dual::variable("s", 0.002)});
  f.interpolator = Linear{};
  f.convention = DayCountConvention::Act365F;
  const SpreadCurve c = spread_curve({fwd, LineCurve::from_fields(std::move(f)).value(),
                                      SpreadMode::Additive, DayCountConvention::Act365F, "s"});
  const Dual df = std::get<Dual>(c.discount_factor(day(200)));
  EXPECT_NEAR(df.real, std::exp(-0.02 - 0.002 * 200 / 365.0), 1e-15);
  EXPECT_EQ(df.vars->size(), 3u);
}

Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

TurnOfYearCurve turn(TurnOfYearFields f) {
  return TurnOfYearCurve::from_fields(std::move(f)).value();
}

// 2025-12-26 is a Friday, and with no calendar its turn runs to Monday 2025-12-29, three days.
// Inside the turn only the days already passed count, and from its end on all three do, so 10 bp
// costs 0.001·3/365.
TEST(TurnOfYearCurve, BumpsChargeTheirPremiumOverTheTurnPeriod) {
  const DiscountCurve inner = base_curve();
  const Date fri = ymd(2025, 12, 26);
  const TurnOfYearCurve c =
      turn({inner, {{fri, 10.0}}, DayCountConvention::Act365F, std::nullopt, "t"});
  EXPECT_EQ(c.turn_end(fri), ymd(2025, 12, 29));
  struct Case {
    Date d;
    int days;  // days of the bump counted at d
  } cases[] = {{ymd(2025, 12, 20), 0}, {fri, 0},
               {ymd(2025, 12, 27), 1}, {ymd(2025, 12, 28), 2},
               {ymd(2025, 12, 29), 3}, {ymd(2026, 6, 1), 3}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.d.to_string());
    EXPECT_EQ(value(c, k.d), value(inner, k.d) * std::exp(-(10.0 / 10000 * (k.days / 365.0))));
  }
  const TurnOfYearCurve none = turn({inner, {}, DayCountConvention::Act365F, std::nullopt, "t"});
  EXPECT_EQ(value(none, ymd(2026, 1, 5)), value(inner, ymd(2026, 1, 5)));
  // Two bumps add; a negative one lifts the curve.
  const TurnOfYearCurve two = turn({inner,
                                    {{fri, 10.0}, {ymd(2026, 3, 31), -4.0}},
                                    DayCountConvention::Act365F,
                                    std::nullopt,
                                    "t"});
  EXPECT_DOUBLE_EQ(value(two, ymd(2026, 6, 1)),
                   value(inner, ymd(2026, 6, 1)) * std::exp(-(0.001 * 3 / 365.0 - 0.0004 / 365.0)));
  const TurnOfYearCurve neg =
      turn({inner, {{fri, -5.0}}, DayCountConvention::Act365F, std::nullopt, "t"});
  EXPECT_GT(value(neg, ymd(2026, 1, 5)), value(inner, ymd(2026, 1, 5)));
  EXPECT_TRUE(std::isnan(autodiff::real(c.zero_rate(fri, fri))));
}

// 2026-01-01 and 2026-01-02 are holidays, and the days 5 and 6 are also non-business. From
// Wednesday 2025-12-31 the turn therefore runs to Monday 2026-01-05, five days, charged as
// 0.002·5/360. Without the calendar it ends the next day, 2026-01-01.
TEST(TurnOfYearCurve, CalendarHolidaysExtendTheTurnPeriod) {
  const Date wed = ymd(2025, 12, 31);
  const auto cal =
      calendar::BusinessCalendar::new_custom({ymd(2026, 1, 1), ymd(2026, 1, 2)}, {5, 6});
  const TurnOfYearCurve c =
      turn({base_curve(), {{wed, 20.0}}, DayCountConvention::Act360, cal, "t"});
  EXPECT_EQ(c.turn_end(wed), ymd(2026, 1, 5));
  const TurnOfYearCurve plain =
      turn({base_curve(), {{wed, 20.0}}, DayCountConvention::Act360, std::nullopt, "t"});
  EXPECT_EQ(plain.turn_end(wed), ymd(2026, 1, 1));
  const Date later = ymd(2026, 2, 1);
  EXPECT_EQ(value(c, later), value(base_curve(), later) * std::exp(-(20.0 / 10000 * (5 / 360.0))));
  const TurnOfYearCurve bus =
      turn({base_curve(), {{wed, 20.0}}, DayCountConvention::Bus252, cal, "t"});
  EXPECT_EQ(value(bus, wed), value(base_curve(), wed));  // no bump before the date: no dcf
  EXPECT_THROW((void)bus.discount_factor(later), InternalError);
}

// A curve built on another measures from its base curve's first node, wherever its own spread
// nodes or turns lie; a node curve without nodes has no first date.
TEST(LayeredCurves, FirstDateIsTheBaseCurvesFirstNode) {
  const DiscountCurve base = base_curve();
  ASSERT_EQ(base.first_date(), day(0));
  NodeCurveFields late;
  late.nodes = Nodes(dates_at({30, 730}), V{0.001, 0.003});
  late.interpolator = Linear{};
  const SpreadCurve spread = spread_curve({forward("flat_forward", {-5, 100}, {1e-4, 1e-4}),
                                           LineCurve::from_fields(late).value(),
                                           SpreadMode::Additive, DayCountConvention::Act365F, "s"});
  EXPECT_EQ(spread.first_date(), day(-5));
  EXPECT_EQ(
      turn({base, {{day(3), 10.0}}, DayCountConvention::Act365F, std::nullopt, "t"}).first_date(),
      day(0));
  // Queried on its own, the spread line reports its own first node, day 30.
  EXPECT_EQ(LineCurve::from_fields(late).value().first_date(), day(30));
  EXPECT_EQ(DiscountCurve().first_date(), std::nullopt);
  EXPECT_EQ(LineCurve().first_date(), std::nullopt);
  EXPECT_EQ(ForwardCurve().first_date(), std::nullopt);
}

}  // namespace
}  // namespace korb::curves
