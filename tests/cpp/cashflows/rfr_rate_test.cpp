// SPDX-License-Identifier: MIT
#include "cashflows/rfr_rate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <tuple>
#include <vector>

#include "autodiff/dual.hpp"
#include "calendar/date_arithmetic.hpp"
#include "cashflows/fixtures.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/node_gradient.hpp"
#include "test_support.hpp"

namespace korb::cashflows {
namespace {

using namespace testing;
namespace fx = fixing;
#include "cashflows/quantlib_cashflow_cases.inc"

constexpr auto kAct360 = DayCountConvention::Act360;

// A distinct fixing for every day of the month, in percent.
double fixing_pct(Date d) { return 3.0 + 0.1 * d.day(); }

Fixings fixings_between(Date from, Date to) {
  Fixings f;
  for (Date d = from; d <= to; d = d.next()) f[d] = fixing_pct(d);
  return f;
}

// One sub-period of an expected walk: the date whose fixing serves it and its length in days.
struct Day {
  Date obs;
  int days;
};

// The compounded (or averaged) rate of Act360 sub-periods, D in days, spread in percent.
double expected_rate(const std::vector<Day>& days, int d_days, bool averaged, double spread,
                     bool isda) {
  const double s = spread / 100.0, D = d_days / 360.0;
  double p = averaged ? 0.0 : 1.0;
  for (const Day& x : days) {
    const double r = fixing_pct(x.obs) / 100.0, w = x.days / 360.0;
    if (averaged)
      p += r * w;
    else
      p *= 1.0 + (isda ? r + s : r) * w;
  }
  if (averaged) return p / D + s;
  return isda ? (p - 1.0) / D : (p - 1.0) / D + s;
}

Number rate_of(const FixingMethod& m, Date start, Date end, const curves::CurveQuery& curve,
               const Fixings* fixings, double spread = 0.0,
               SpreadMethod sm = SpreadMethod::NoneSimple, DayCountConvention conv = kAct360) {
  return rfr_rate(m, start, end, conv, curve, fixings, spread, sm, weekends());
}

TEST(RfrRate, WorkedWeekOfFixings) {
  const Date mon = ymd(2025, 3, 3);
  Fixings f;
  for (Date d = mon; d < mon.add_days(7); d = d.next()) f[d] = 5.0;
  const Number r = rate_of(fx::RFRPaymentDelay{}, mon, mon.add_days(7), test_curve(1), &f);
  ASSERT_EQ(r.index(), 0u) << "every day fixed: a plain float even on a dual curve";
  const double expected = (std::pow(1 + 0.05 / 360, 4) * (1 + 0.15 / 360) - 1) / (7.0 / 360);
  // P - 1 cancels three digits: the formula's rounding shows at about 1e-14.
  EXPECT_NEAR(std::get<double>(r), expected, 1e-13);
}

TEST(RfrRate, WhichFixingServesWhichDay) {
  const Date mon = ymd(2025, 3, 3), next_mon = ymd(2025, 3, 17), sat = ymd(2025, 3, 15);
  auto d = [](int day) { return ymd(2025, 3, day); };
  const Fixings f = fixings_between(ymd(2025, 2, 20), ymd(2025, 3, 20));
  // Two weeks of accrual days: 3..7 and 10..14 March.
  const std::vector<Day> own{{d(3), 1},  {d(4), 1},  {d(5), 1},  {d(6), 1},  {d(7), 3},
                             {d(10), 1}, {d(11), 1}, {d(12), 1}, {d(13), 1}, {d(14), 3}};
  std::vector<Day> locked2 = own;  // the last two days reuse the eighth day's fixing
  locked2[8].obs = locked2[9].obs = d(12);
  std::vector<Day> all_first = own;
  for (Day& x : all_first) x.obs = d(3);
  const std::vector<Day> shifted{{ymd(2025, 2, 27), 1},
                                 {ymd(2025, 2, 28), 3},
                                 {d(3), 1},
                                 {d(4), 1},
                                 {d(5), 1},
                                 {d(6), 1},
                                 {d(7), 3},
                                 {d(10), 1},
                                 {d(11), 1},
                                 {d(12), 1}};
  const std::vector<Day> lookback{{ymd(2025, 2, 27), 1},
                                  {ymd(2025, 2, 28), 1},
                                  {d(3), 1},
                                  {d(4), 1},
                                  {d(5), 3},
                                  {d(6), 1},
                                  {d(7), 1},
                                  {d(10), 1},
                                  {d(11), 1},
                                  {d(12), 3}};
  std::vector<Day> short_last = own;  // lockout ends the last sub-period at a Saturday end
  short_last[9].days = 1;

  struct Case {
    const char* name;
    FixingMethod method;
    Date start, end;
    std::vector<Day> days;
    int d_days;
  } cases[] = {
      {"payment delay", fx::RFRPaymentDelay{}, mon, next_mon, own, 14},
      {"lockout 2", fx::RFRLockout{2}, mon, next_mon, locked2, 14},
      {"lockout 0", fx::RFRLockout{0}, mon, next_mon, own, 14},
      {"lockout 10", fx::RFRLockout{10}, mon, next_mon, all_first, 14},
      {"lockout 25", fx::RFRLockout{25}, mon, next_mon, all_first, 14},
      {"lockout -1", fx::RFRLockout{-1}, mon, next_mon, all_first, 14},
      {"observation shift 2", fx::RFRObservationShift{2}, mon, next_mon, shifted, 14},
      {"lookback 2", fx::RFRLookback{2}, mon, next_mon, lookback, 14},
      // A Saturday start: the shifted walk starts on Monday, D still counts from Saturday.
      {"observation shift 0", fx::RFRObservationShift{0}, ymd(2025, 3, 1), next_mon, own, 16},
      // A Saturday end: the last sub-period runs to Monday, beyond the end.
      {"payment delay to Saturday", fx::RFRPaymentDelay{}, mon, sat, own, 12},
      {"lookback 0 to Saturday", fx::RFRLookback{0}, mon, sat, own, 12},
      {"lockout 0 to Saturday", fx::RFRLockout{0}, mon, sat, short_last, 12},
      {"average", fx::RFRPaymentDelayAverage{}, mon, next_mon, own, 14},
      {"average lockout 2", fx::RFRLookoutAverage{2}, mon, next_mon, locked2, 14},
      {"average shift 2", fx::RFRObservationShiftAverage{2}, mon, next_mon, shifted, 14},
      {"average lookback 2", fx::RFRLookbackAverage{2}, mon, next_mon, lookback, 14},
  };
  const auto curve = test_curve();
  for (const Case& c : cases) {
    for (SpreadMethod sm : {SpreadMethod::NoneSimple, SpreadMethod::ISDACompounding}) {
      SCOPED_TRACE(std::string(c.name) + (sm == SpreadMethod::ISDACompounding ? " isda" : ""));
      const bool averaged = c.method.index() >= 4;
      const Number r = rate_of(c.method, c.start, c.end, curve, &f, 0.5, sm);
      ASSERT_EQ(r.index(), 0u);
      EXPECT_NEAR(
          std::get<double>(r),
          expected_rate(c.days, c.d_days, averaged, 0.5, sm == SpreadMethod::ISDACompounding),
          1e-14);
    }
  }
}

// A lookback period that starts on a Saturday: the Saturday and the Monday after it look back to
// the same business day, and both take that day's overnight rate, as a fixing would give it.
TEST(RfrRate, LookbackFromAWeekendStartObservesWholeNights) {
  const Date sat = ymd(2025, 3, 1), end = ymd(2025, 3, 17);
  const auto curve = test_curve();
  for (int n : {0, 2}) {
    for (const FixingMethod& m :
         {FixingMethod{fx::RFRLookback{n}}, FixingMethod{fx::RFRLookbackAverage{n}}}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " method " << m.index());
      Fixings from_curve;
      for (Date d = ymd(2025, 2, 20); d < end; d = weekends().next_business_day(d)) {
        if (!weekends().is_business_day(d)) continue;
        from_curve[d] =
            100.0 * autodiff::real(curve.forward_rate(d, weekends().next_business_day(d)));
      }
      const double r = autodiff::real(rate_of(m, sat, end, curve, nullptr, 0.5));
      ASSERT_TRUE(std::isfinite(r));
      EXPECT_NEAR(r, autodiff::real(rate_of(m, sat, end, curve, &from_curve, 0.5)), 1e-15);
    }
  }
}

TEST(RfrRate, SpreadMethods) {
  const Date start = ymd(2025, 3, 3), end = ymd(2025, 6, 3);
  const auto curve = test_curve();
  auto rate = [&](const FixingMethod& m, double spread, SpreadMethod sm) {
    return std::get<double>(rate_of(m, start, end, curve, nullptr, spread, sm));
  };
  const auto none = SpreadMethod::NoneSimple, isda = SpreadMethod::ISDACompounding;
  EXPECT_EQ(rate(fx::RFRPaymentDelay{}, 0.0, none), rate(fx::RFRPaymentDelay{}, 0.0, isda));
  EXPECT_GT(rate(fx::RFRPaymentDelay{}, 1.0, isda), rate(fx::RFRPaymentDelay{}, 1.0, none));
  EXPECT_EQ(rate(fx::RFRPaymentDelayAverage{}, 1.0, none),
            rate(fx::RFRPaymentDelayAverage{}, 1.0, isda));
}

TEST(RfrRate, FixingsAndCurveFillGaps) {
  const Date mon = ymd(2025, 3, 3), fri = ymd(2025, 3, 7), end = ymd(2025, 3, 10);
  const auto curve = test_curve();
  const Fixings empty;
  const double none = std::get<double>(rate_of(fx::RFRPaymentDelay{}, mon, end, curve, nullptr));
  EXPECT_EQ(std::get<double>(rate_of(fx::RFRPaymentDelay{}, mon, end, curve, &empty)), none);
  // Fixings on days the walk never observes are ignored.
  const Fixings unobserved{{ymd(2025, 3, 8), 9.0}, {end, 9.0}, {ymd(2025, 2, 28), 9.0}};
  EXPECT_EQ(std::get<double>(rate_of(fx::RFRPaymentDelay{}, mon, end, curve, &unobserved)), none);
  // Monday and Friday fixed; the other days from the curve.
  const Fixings some{{mon, 4.0}, {fri, 6.0}};
  double p = 1.0;
  for (Date d = mon; d < end;) {
    const Date n = d == fri ? end : d.next();
    const double w = static_cast<double>(days_between(d, n)) / 360.0;
    const double r = d == mon ? 0.04 : d == fri ? 0.06 : std::get<double>(curve.forward_rate(d, n));
    p *= 1.0 + r * w;
    d = n;
  }
  // The daily forwards from discount-factor ratios carry rounding of about 1e-12 of a day's
  // rate, which the closed form's constant rate has not.
  EXPECT_NEAR(std::get<double>(rate_of(fx::RFRPaymentDelay{}, mon, end, curve, &some)),
              (p - 1.0) / (7.0 / 360.0), 2e-14);
}

TEST(RfrRate, EmptyAndReversedPeriods) {
  const Date d = ymd(2025, 3, 5), before = ymd(2025, 3, 3);
  const auto curve = test_curve();
  const double s = 0.5 / 100.0, D_reversed = -2.0 / 360.0;
  auto rate = [&](const FixingMethod& m, Date a, Date b, SpreadMethod sm) {
    return std::get<double>(rate_of(m, a, b, curve, nullptr, 0.5, sm));
  };
  EXPECT_TRUE(std::isnan(rate(fx::RFRPaymentDelay{}, d, d, SpreadMethod::NoneSimple)));
  EXPECT_TRUE(std::isnan(rate(fx::RFRLookback{2}, d, d, SpreadMethod::ISDACompounding)));
  EXPECT_EQ(rate(fx::RFRPaymentDelay{}, d, before, SpreadMethod::NoneSimple), 0.0 / D_reversed + s);
  EXPECT_EQ(rate(fx::RFRPaymentDelay{}, d, before, SpreadMethod::ISDACompounding), 0.0);
  EXPECT_EQ(rate(fx::RFRPaymentDelayAverage{}, d, before, SpreadMethod::ISDACompounding),
            0.0 / D_reversed + s);

  for (const FixingMethod& m :
       {FixingMethod{fx::RFRLockout{2}}, FixingMethod{fx::RFRLookoutAverage{0}}}) {
    for (Date end : {d, before}) {
      // A lockout on an empty period fails.
      korb::test::expect_internal_error([&] { (void)rate_of(m, d, end, curve, nullptr); },
                                        "index out of bounds: the len is 0 but the index is 0");
    }
  }
}

TEST(RfrRate, DayCountFailuresAreInternalErrors) {
  const auto curve = test_curve();
  struct Case {
    DayCountConvention conv;
    Date start, end;
    const char* message;
  } cases[] = {
      {DayCountConvention::Bus252, ymd(2025, 3, 3), ymd(2025, 4, 3),
       "convention 'bus252' needs a calendar"},
      // D ends on 28 February, which may be the termination date.
      {DayCountConvention::ThirtyE360ISDA, ymd(2025, 1, 28), ymd(2025, 2, 28),
       "convention '30e/360isda' needs a termination date for a year fraction ending on the last "
       "day of February (2025-02-28)"},
  };
  // A night ending on 28 February before the period's end is no termination date: it counts
  // as ending on the 30th, and the period prices.
  const double across = autodiff::real(
      rate_of(fx::RFRPaymentDelay{}, ymd(2025, 2, 20), ymd(2025, 3, 20), curve, nullptr, 0.0,
              SpreadMethod::NoneSimple, DayCountConvention::ThirtyE360ISDA));
  EXPECT_TRUE(std::isfinite(across));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    korb::test::expect_internal_error(
        [&] {
          (void)rate_of(fx::RFRPaymentDelay{}, c.start, c.end, curve, nullptr, 0.0,
                        SpreadMethod::NoneSimple, c.conv);
        },
        c.message);
  }
}

// Gradients agree when every element is within 1e-12 of the literal gradient's largest one.
void expect_close_gradient(const Number& fast, const Number& literal) {
  ASSERT_EQ(fast.index(), literal.index());
  const Dual* g = std::get_if<Dual>(&literal);
  if (g == nullptr) return;
  const Dual f = autodiff::to_new_vars(std::get<Dual>(fast), g->vars);
  double scale = 0.0;
  for (double x : g->dual) scale = std::max(scale, std::abs(x));
  for (std::size_t i = 0; i < g->dual.size(); ++i) {
    if (std::isnan(g->dual[i]) && std::isnan(f.dual[i])) continue;
    EXPECT_LE(std::abs(f.dual[i] - g->dual[i]), 1e-12 * scale) << "variable " << i;
  }
}

// A curve that answers every query of `inner`, its log-linear view too, and counts its
// forward-rate queries.
class CountingCurve final : public curves::CurveQuery {
 public:
  explicit CountingCurve(const curves::CurveQuery& inner) : inner_(inner) {}
  Number discount_factor(Date d) const override { return inner_.discount_factor(d); }
  Number zero_rate(Date a, Date b) const override { return inner_.zero_rate(a, b); }
  Number forward_rate(Date a, Date b) const override {
    ++queries;
    return inner_.forward_rate(a, b);
  }
  std::optional<Date> first_date() const override { return inner_.first_date(); }
  std::optional<curves::LogLinearView> log_linear_view() const override {
    return inner_.log_linear_view();
  }
  std::unique_ptr<curves::CurveQuery> clone() const override {
    return std::make_unique<CountingCurve>(inner_);
  }
  mutable int queries = 0;

 private:
  const curves::CurveQuery& inner_;
};

curves::ForwardCurve flat_forward_curve(int kind, DayCountConvention conv) {
  const curves::DiscountCurve dc = test_curve(kind);
  // Forwards per calendar day of about 3 %, one per node.
  std::vector<double> fwd{0.028, 0.031, 0.0295, 0.033, 0.027, 0.035, 0.030, 0.032, 0.029};
  for (double& f : fwd) f /= 365.0;
  curves::Nodes nodes = kind == 0 ? curves::Nodes(dc.nodes().dates(), fwd) : [&] {
    std::vector<Dual> v = std::get<std::vector<Dual>>(dc.nodes().values());
    for (std::size_t i = 0; i < v.size(); ++i) v[i].real = fwd[i];
    return curves::Nodes(dc.nodes().dates(), v);
  }();
  curves::NodeCurveFields f;
  f.nodes = std::move(nodes);
  f.interpolator = curves::FlatForward{};
  f.convention = conv;
  f.id = "fwd";
  return curves::ForwardCurve::from_fields(std::move(f)).value();
}

// The stretch of constant rate of `curve` from `d`, which the curve must have.
curves::ConstantRate stretch_at(const curves::CurveQuery& curve, Date d) {
  return *curves::LogLinearCursor(*curve.log_linear_view()).constant_rate(d);
}

// The forward rate over [a, b] in long double: the day-weighted mean of the curve's stretch
// rates, which is what -ln(DF(b) / DF(a)) / t is without rounding.
long double exact_curve_rate(const curves::CurveQuery& curve, Date a, Date b) {
  long double sum = 0.0L;
  for (Date d = a; d < b;) {
    const curves::ConstantRate st = stretch_at(curve, d);
    const Date e = std::min(st.end, b);
    sum += static_cast<long double>(autodiff::real(st.rate)) * days_between(d, e);
    d = e;
  }
  return sum / days_between(a, b);
}

// The payment-delay and observation-shift walks in long double, every rate exact.
double exact_rate(const FixingMethod& m, Date start, Date end, DayCountConvention conv,
                  const curves::CurveQuery& curve, const Fixings* fixings, double spread,
                  SpreadMethod sm, const calendar::BusinessCalendar& cal) {
  const bool averaged = m.index() >= 4;
  const int32_t n = m.index() == 1   ? std::get<fx::RFRObservationShift>(m).days
                    : m.index() == 5 ? std::get<fx::RFRObservationShiftAverage>(m).days
                                     : 0;
  const long double B = calendar::actual_days_basis(conv);
  const long double s = spread / 100.0L;
  const bool isda = !averaged && sm == SpreadMethod::ISDACompounding;
  const bool shifted = m.index() == 1 || m.index() == 5;
  const Date from = shifted ? calendar::add_business_days(start, -n, cal) : start;
  const Date to = shifted ? calendar::add_business_days(end, -n, cal) : end;
  long double acc = averaged ? 0.0L : 1.0L;
  for (Date d = from; d < to;) {
    const Date nx = cal.next_business_day(d);
    const long double w = days_between(d, nx) / B;
    long double r;
    if (fixings != nullptr && fixings->count(d) != 0) {
      r = static_cast<long double>(fixings->at(d) / 100.0);
    } else {
      r = exact_curve_rate(curve, d, nx);
    }
    acc = averaged ? acc + r * w : acc * (1.0L + (isda ? r + s : r) * w);
    d = nx;
  }
  const long double D = days_between(start, end) / B;
  if (averaged) return static_cast<double>(acc / D + s);
  return static_cast<double>((acc - 1.0L) / D + (isda ? 0.0L : s));
}

// Every fixing kind, with shifts of a few days (and a zero shift).
std::vector<FixingMethod> every_fixing_kind() {
  return {fx::RFRPaymentDelay{},    fx::RFRObservationShift{2},   fx::RFRLockout{3},
          fx::RFRLookback{2},       fx::RFRPaymentDelayAverage{}, fx::RFRObservationShiftAverage{5},
          fx::RFRLookoutAverage{2}, fx::RFRLookbackAverage{1},    fx::RFRObservationShift{0}};
}

// Sixty holidays drawn from four years starting November 2024.
std::vector<Date> random_holidays(std::mt19937_64& rng) {
  std::vector<Date> holidays;
  for (int i = 0; i < 60; ++i)
    holidays.push_back(ymd(2024, 11, 1).add_days(static_cast<int64_t>(rng() % 1500)));
  return holidays;
}

// One randomized rate question of the closed-form tests: a period starting from mid-November
// 2024 (weekends included), a fixing method, a calendar, a curve (its position among
// `n_curves`), a day count, a spread method, a spread and, in a third of the draws, fixings on
// some days.
struct RandomRateCase {
  Date start, end;
  const FixingMethod* method = nullptr;
  const calendar::BusinessCalendar* calendar = nullptr;
  std::size_t curve = 0;
  DayCountConvention conv = kAct360;
  SpreadMethod spread_method = SpreadMethod::NoneSimple;
  double spread = 0.0;
  Fixings fixings;

  const Fixings* fixings_or_null() const { return fixings.empty() ? nullptr : &fixings; }
};

RandomRateCase random_rate_case(std::mt19937_64& rng, const std::vector<FixingMethod>& methods,
                                std::span<const calendar::BusinessCalendar> calendars,
                                std::size_t n_curves) {
  auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  };
  RandomRateCase c;
  c.start = ymd(2024, 11, 15).add_days(static_cast<int64_t>(rng() % 1300));
  c.end = c.start.add_days(7 + static_cast<int64_t>(rng() % 500));
  c.method = &methods[rng() % methods.size()];
  c.calendar = &calendars[rng() % calendars.size()];
  c.curve = rng() % n_curves;
  c.conv = rng() % 2 ? kAct360 : DayCountConvention::Act365F;
  c.spread_method = rng() % 2 ? SpreadMethod::NoneSimple : SpreadMethod::ISDACompounding;
  c.spread = rng() % 3 == 0 ? 0.0 : uniform(-50.0, 150.0) / 100.0;
  if (rng() % 3 == 0) {
    for (Date d = c.start.add_days(-10); d < c.end; d = d.next())
      if (rng() % 5 == 0) c.fixings[d] = uniform(1.0, 6.0);
  }
  return c;
}

// Randomized periods against the literal walk: starts and ends anywhere from before the first
// node to after the last (weekends included), calendars with holidays, every fixing method,
// fixings on some days, spreads, both spread methods, float and Dual curves, log-linear
// discount curves and flat forward curves on two actual-days conventions. The rates agree with
// the literal walk to 1e-12 relative, except where the literal walk itself is further than
// that from the exact value (small rates over a few weeks: each 1 + r t rounds r t to about
// 1e-12 of itself, the same way every day), and there the closed form is the nearer one; the
// closed form is within 1e-13 of the exact value throughout. Gradients agree to 1e-12 of the
// largest element.
TEST(RfrRate, ClosedFormAgreesWithTheLiteralWalk) {
  const std::vector<FixingMethod> methods = every_fixing_kind();
  std::mt19937_64 rng(1919);
  const std::vector<Date> holidays = random_holidays(rng);
  const calendar::BusinessCalendar calendars[] = {
      weekends(), calendar::BusinessCalendar::new_custom(holidays, {5, 6}),
      *calendar::BusinessCalendar::new_named("NYC")};
  // Float and Dual versions of each curve.
  std::vector<std::pair<std::unique_ptr<curves::CurveQuery>, std::unique_ptr<curves::CurveQuery>>>
      curves;
  for (DayCountConvention conv : {kAct360, DayCountConvention::Act365F}) {
    const curves::DiscountCurve f = with_convention(test_curve(0), conv);
    const curves::DiscountCurve d = with_convention(test_curve(1), conv);
    curves.emplace_back(std::make_unique<curves::DiscountCurve>(f),
                        std::make_unique<curves::DiscountCurve>(d));
    curves.emplace_back(std::make_unique<curves::ForwardCurve>(flat_forward_curve(0, conv)),
                        std::make_unique<curves::ForwardCurve>(flat_forward_curve(1, conv)));
  }
  int closed = 0, literal_further = 0, with_terms = 0;
  double worst_fast = 0.0, worst_literal = 0.0;
  for (int trial = 0; trial < 1500; ++trial) {
    const RandomRateCase c = random_rate_case(rng, methods, calendars, curves.size());
    const auto [start, end, conv, sm, spread] =
        std::tuple(c.start, c.end, c.conv, c.spread_method, c.spread);
    const FixingMethod& m = *c.method;
    const calendar::BusinessCalendar& cal = *c.calendar;
    const auto& [float_curve, dual_curve] = curves[c.curve];
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " " << start.to_string() << " "
                                      << end.to_string() << " method " << m.index());
    const Fixings* f = c.fixings_or_null();
    ForecastWalk walk(*float_curve);
    const Number fast = rfr_rate(m, start, end, conv, walk, f, spread, sm, cal);
    const Number literal =
        detail::rfr_rate_reference(m, start, end, conv, *float_curve, f, spread, sm, cal);
    ASSERT_EQ(fast.index(), literal.index());
    const double a = autodiff::real(fast), b = autodiff::real(literal);
    if (walk.stretches_found() == 0) {
      EXPECT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b));
    } else {
      ++closed;
      const double x = exact_rate(m, start, end, conv, *float_curve, f, spread, sm, cal);
      const double ef = std::abs(a - x), el = std::abs(b - x);
      worst_fast = std::max(worst_fast, ef / std::abs(x));
      worst_literal = std::max(worst_literal, el / std::abs(x));
      EXPECT_LE(ef, 1e-13 * std::abs(x)) << a << " vs exact " << x << ", literal " << b;
      if (std::abs(a - b) > 1e-12 * std::abs(b)) {
        ++literal_further;
        EXPECT_LT(ef, el) << a << " vs " << b << " exact " << x;
      }
    }
    const Number fast_d = rfr_rate(m, start, end, conv, *dual_curve, f, spread, sm, cal);
    const Number literal_d =
        detail::rfr_rate_reference(m, start, end, conv, *dual_curve, f, spread, sm, cal);
    if (walk.stretches_found() != 0) {
      EXPECT_NEAR(autodiff::real(fast_d), a, 1e-14 * std::abs(a));
    }
    expect_close_gradient(fast_d, literal_d);
    // With node terms: the Number form's value, its gradient collected node by node.
    RateTerms terms;
    if (const std::optional<double> v =
            rfr_rate_terms(m, start, end, conv, *dual_curve, f, spread, sm, cal, terms)) {
      ++with_terms;
      EXPECT_EQ(std::bit_cast<uint64_t>(*v), std::bit_cast<uint64_t>(autodiff::real(fast_d)));
      curves::NodeGradient collected;
      for (const auto& [t, k] : terms.parts) collected.add(t, k * terms.scale);
      expect_close_gradient(collected.result(*v), literal_d);
    }
  }
  std::printf(
      "%d closed forms; worst relative error to the exact value: closed form %.2e, literal walk "
      "%.2e; %d cases where the literal walk is off by more than 1e-12\n",
      closed, worst_fast, worst_literal, literal_further);
  EXPECT_GT(closed, 500);
  EXPECT_GT(with_terms, 200);
}

// A rate with its gradient and second-order terms (half of each second derivative, as Dual2
// keeps them) in long double.
struct ExactDual2 {
  long double value = 0.0L;
  std::vector<long double> g, h;
};

// The payment-delay and observation-shift walks of a curve of Dual2 nodes in long double, day
// by day, each day's rate the day-weighted mean of the curve's stretch rates (as in exact_rate),
// the derivatives on the variable set `vars` (which holds every variable of the curve).
ExactDual2 exact_second_order(const FixingMethod& m, Date start, Date end, DayCountConvention conv,
                              const curves::CurveQuery& curve, const Fixings* fixings,
                              double spread, SpreadMethod sm, const calendar::BusinessCalendar& cal,
                              const autodiff::VarsPtr& vars) {
  const std::size_t n = vars->size();
  const bool averaged = m.index() >= 4;
  const int32_t shift = m.index() == 1   ? std::get<fx::RFRObservationShift>(m).days
                        : m.index() == 5 ? std::get<fx::RFRObservationShiftAverage>(m).days
                                         : 0;
  const long double B = calendar::actual_days_basis(conv);
  const long double s = spread / 100.0L;
  const bool isda = !averaged && sm == SpreadMethod::ISDACompounding;
  const bool shifted = m.index() == 1 || m.index() == 5;
  const Date from = shifted ? calendar::add_business_days(start, -shift, cal) : start;
  const Date to = shifted ? calendar::add_business_days(end, -shift, cal) : end;
  ExactDual2 sum{0.0L, std::vector<long double>(n), std::vector<long double>(n * n)};
  for (Date d = from; d < to;) {
    const Date nx = cal.next_business_day(d);
    const long double w = days_between(d, nx) / B;
    ExactDual2 r{0.0L, std::vector<long double>(n), std::vector<long double>(n * n)};
    if (fixings != nullptr && fixings->count(d) != 0) {
      r.value = static_cast<long double>(fixings->at(d) / 100.0);
    } else {
      for (Date a = d; a < nx;) {
        const curves::ConstantRate st = stretch_at(curve, a);
        const Date b = std::min(st.end, nx);
        const long double share =
            static_cast<long double>(days_between(a, b)) / days_between(d, nx);
        r.value += share * autodiff::real(st.rate);
        if (const Dual2* c = std::get_if<Dual2>(&st.rate)) {
          const Dual2 x = autodiff::to_new_vars(*c, vars);
          for (std::size_t i = 0; i < n; ++i) r.g[i] += share * x.dual[i];
          for (std::size_t i = 0; i < n * n; ++i) r.h[i] += share * x.dual2[i];
        }
        a = b;
      }
    }
    // d sum / d r and d2 sum / d r2
    long double k = w, k2 = 0.0L;
    if (averaged) {
      sum.value += r.value * w;
    } else {
      const long double x = (r.value + (isda ? s : 0.0L)) * w;
      sum.value += std::log1p(x);
      k = w / (1.0L + x);
      k2 = -k * k;
    }
    for (std::size_t i = 0; i < n; ++i) {
      sum.g[i] += k * r.g[i];
      for (std::size_t j = 0; j < n; ++j)
        sum.h[i * n + j] += k * r.h[i * n + j] + 0.5L * k2 * r.g[i] * r.g[j];
    }
    d = nx;
  }
  const long double D = days_between(start, end) / B;
  ExactDual2 out = sum;
  long double scale = 1.0L / D;
  if (averaged) {
    out.value = sum.value / D + s;
  } else {
    scale = std::exp(sum.value) / D;
    out.value = std::expm1(sum.value) / D + (isda ? 0.0L : s);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) out.h[i * n + j] += 0.5L * sum.g[i] * sum.g[j];
  }
  for (long double& x : out.g) x *= scale;
  for (long double& x : out.h) x *= scale;
  return out;
}

// The largest difference between the elements of `a` and `b`, and the largest element of `b`.
template <class A, class B>
std::pair<double, double> largest_difference(const std::vector<A>& a, const std::vector<B>& b) {
  double diff = 0.0, scale = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    diff = std::max(diff, static_cast<double>(std::abs(static_cast<long double>(a[i]) - b[i])));
    scale = std::max(scale, static_cast<double>(std::abs(b[i])));
  }
  return {diff, scale};
}

// Dual2 node values of the given reals: each a function of three quotes on one shared set, with
// gradients and second derivatives of every sign (as a calibrated curve's nodes are), or, with
// `own_sets`, each a function of a variable of its own.
std::vector<Dual2> dual2_values(const std::vector<double>& reals, bool own_sets,
                                std::mt19937_64& rng) {
  auto uniform = [&] { return std::uniform_real_distribution<double>(-1.0, 1.0)(rng); };
  const autodiff::VarsPtr quotes = autodiff::VarSet::from_distinct({"q0", "q1", "q2"});
  std::vector<Dual2> out;
  for (std::size_t i = 0; i < reals.size(); ++i) {
    const double y = reals[i];
    if (own_sets) {
      out.push_back(Dual2{autodiff::VarSet::from_distinct({"m" + std::to_string(i)}),
                          {0.1 * y * uniform()},
                          {0.05 * y * uniform()},
                          y});
      continue;
    }
    std::vector<double> g(3), h(9);
    for (double& x : g) x = 0.1 * y * uniform();
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = a; b < 3; ++b) h[a * 3 + b] = h[b * 3 + a] = 0.05 * y * uniform();
    out.push_back(Dual2{quotes, g, h, y});
  }
  return out;
}

// Randomized periods on curves of Dual2 nodes: log-linear discount curves and flat forward
// curves, nodes on one set or each on its own, every fixing method, calendars with holidays,
// fixings on some days, spreads and both spread methods. The closed form gives the literal
// walk's value to 1e-12 relative, and its gradient and second derivatives to 1e-12 of their
// largest element, except where the literal walk is itself further than that from the exact
// figures (its daily rates are logarithms of ratios of Dual2 discount factors, whose division
// rule rounds: after the last node it leaves about 1e-15 where every derivative is 0), and
// there the closed form is the nearer one; the closed form is within 1e-13 of the exact figures
// throughout.
TEST(RfrRate, SecondOrderClosedFormAgreesWithTheLiteralWalk) {
  const std::vector<FixingMethod> methods = every_fixing_kind();
  std::mt19937_64 rng(2002);
  const std::vector<Date> holidays = random_holidays(rng);
  const calendar::BusinessCalendar calendars[] = {
      weekends(), calendar::BusinessCalendar::new_custom(holidays, {5, 6})};
  const curves::DiscountCurve base = test_curve(0);
  const std::vector<Date>& dates = base.nodes().dates();
  const auto& dfs = std::get<std::vector<double>>(base.nodes().values());
  std::vector<double> fwd{0.028, 0.031, 0.0295, 0.033, 0.027, 0.035, 0.030, 0.032, 0.029};
  for (double& f : fwd) f /= 365.0;
  std::vector<std::unique_ptr<curves::CurveQuery>> curves;
  for (DayCountConvention conv : {kAct360, DayCountConvention::Act365F}) {
    for (bool own_sets : {false, true}) {
      curves::NodeCurveFields f = base.fields();
      f.convention = conv;
      f.nodes = curves::Nodes(dates, dual2_values(dfs, own_sets, rng));
      curves.push_back(
          std::make_unique<curves::DiscountCurve>(curves::DiscountCurve::from_fields(f).value()));
      f.nodes = curves::Nodes(dates, dual2_values(fwd, own_sets, rng));
      f.interpolator = curves::FlatForward{};
      f.id = "fwd";
      curves.push_back(
          std::make_unique<curves::ForwardCurve>(curves::ForwardCurve::from_fields(f).value()));
    }
  }
  curves.push_back(std::make_unique<curves::DiscountCurve>(test_curve(2)));
  int closed = 0, literal_further = 0;
  double worst[3] = {0.0, 0.0, 0.0};  // the closed form's value, gradient, second-order terms
  for (int trial = 0; trial < 600; ++trial) {
    const RandomRateCase c = random_rate_case(rng, methods, calendars, curves.size());
    const auto [start, end, conv, sm, spread] =
        std::tuple(c.start, c.end, c.conv, c.spread_method, c.spread);
    const FixingMethod& m = *c.method;
    const calendar::BusinessCalendar& cal = *c.calendar;
    const curves::CurveQuery& curve = *curves[c.curve];
    SCOPED_TRACE(::testing::Message()
                 << "trial " << trial << " " << start.to_string() << " " << end.to_string()
                 << " method " << m.index() << " curve " << c.curve);
    const Fixings* f = c.fixings_or_null();
    const CountingCurve counted(curve);
    ForecastWalk walk(counted);
    const Number fast = rfr_rate(m, start, end, conv, walk, f, spread, sm, cal);
    const Number literal =
        detail::rfr_rate_reference(m, start, end, conv, curve, f, spread, sm, cal);
    ASSERT_EQ(fast.index(), literal.index());
    if (walk.stretches_found() == 0) {
      // The literal walk itself.
      const double a = autodiff::real(fast), b = autodiff::real(literal);
      EXPECT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b));
      continue;
    }
    ++closed;
    // The closed form took the whole period: no daily rate was asked.
    EXPECT_EQ(counted.queries, 0);
    const Dual2* l = std::get_if<Dual2>(&literal);
    if (l == nullptr) continue;  // every day fixed
    const Dual2 v = autodiff::to_new_vars(std::get<Dual2>(fast), l->vars);
    const ExactDual2 x =
        exact_second_order(m, start, end, conv, curve, f, spread, sm, cal, l->vars);
    const std::pair<double, double> to_exact[3] = {
        largest_difference(std::vector<double>{v.real}, std::vector<long double>{x.value}),
        largest_difference(v.dual, x.g), largest_difference(v.dual2, x.h)};
    const std::pair<double, double> to_literal[3] = {
        largest_difference(std::vector<double>{v.real}, std::vector<double>{l->real}),
        largest_difference(v.dual, l->dual), largest_difference(v.dual2, l->dual2)};
    const std::pair<double, double> literal_to_exact[3] = {
        largest_difference(std::vector<double>{l->real}, std::vector<long double>{x.value}),
        largest_difference(l->dual, x.g), largest_difference(l->dual2, x.h)};
    bool further = false;
    for (int part = 0; part < 3; ++part) {
      SCOPED_TRACE(part == 0 ? "value" : part == 1 ? "gradient" : "second-order terms");
      const auto [err, scale] = to_exact[part];
      worst[part] = std::max(worst[part], scale > 0.0 ? err / scale : err);
      EXPECT_LE(err, 1e-13 * scale);
      if (to_literal[part].first > 1e-12 * to_literal[part].second) {
        further = true;
        EXPECT_LT(err, literal_to_exact[part].first);
      }
    }
    literal_further += further ? 1 : 0;
  }
  std::printf(
      "%d closed forms; worst error relative to the exact figures' largest element: value "
      "%.2e, gradient %.2e, second-order terms %.2e; %d cases where the literal walk is off by "
      "more than 1e-12\n",
      closed, worst[0], worst[1], worst[2], literal_further);
  EXPECT_GT(closed, 250);
}

// Long walks through every node interval, from before the first node to after the last, with
// a gradient on every node; and a walk costs a query per stretch and per step across a node.
TEST(RfrRate, ClosedFormCostsAHandfulOfQueriesPerNodeInterval) {
  const curves::DiscountCurve dual_curve = test_curve(1);
  for (const FixingMethod& m :
       {FixingMethod{fx::RFRPaymentDelay{}}, FixingMethod{fx::RFRObservationShift{3}},
        FixingMethod{fx::RFRPaymentDelayAverage{}}}) {
    for (SpreadMethod sm : {SpreadMethod::NoneSimple, SpreadMethod::ISDACompounding}) {
      const CountingCurve counted(dual_curve);
      ForecastWalk walk(counted);
      const Date start = ymd(2024, 12, 2), end = ymd(2028, 3, 1);
      const Number fast = rfr_rate(m, start, end, kAct360, walk, nullptr, 0.3, sm, weekends());
      const Number literal = detail::rfr_rate_reference(m, start, end, kAct360, dual_curve, nullptr,
                                                        0.3, sm, weekends());
      EXPECT_NEAR(autodiff::real(fast), autodiff::real(literal),
                  1e-12 * std::abs(autodiff::real(literal)));
      expect_close_gradient(fast, literal);
      // Nine nodes: ten stretches, and at most one step across each node.
      EXPECT_LE(walk.stretches_found(), 10u);
      EXPECT_LE(counted.queries, 9);
    }
  }
}

// The periods of a leg share one walk of the curve: each rate is bit for bit the rate of a walk
// of its own, whatever order the periods come in (a jump back asks the curve again), and the
// stretches shared by consecutive periods are asked once.
TEST(RfrRate, PeriodsShareOneWalk) {
  const curves::DiscountCurve float_curve = test_curve(0);
  const curves::DiscountCurve dual_curve = test_curve(1);
  std::mt19937_64 rng(77);
  const calendar::BusinessCalendar calendars[] = {weekends(),
                                                  *calendar::BusinessCalendar::new_named("NYC")};
  for (const FixingMethod& m :
       {FixingMethod{fx::RFRPaymentDelay{}}, FixingMethod{fx::RFRObservationShift{2}},
        FixingMethod{fx::RFRLockout{2}}, FixingMethod{fx::RFRPaymentDelayAverage{}}}) {
    for (const calendar::BusinessCalendar& cal : calendars) {
      // Consecutive quarters from a weekend date, then the same periods shuffled.
      std::vector<std::pair<Date, Date>> periods;
      Date d = ymd(2024, 12, 7);
      for (int i = 0; i < 16; ++i) {
        const Date e = d.add_days(80 + static_cast<int64_t>(rng() % 20));
        periods.emplace_back(d, e);
        d = e;
      }
      std::vector<std::pair<Date, Date>> shuffled = periods;
      std::shuffle(shuffled.begin(), shuffled.end(), rng);
      Fixings fixings{{ymd(2025, 3, 3), 4.1}, {ymd(2025, 6, 2), 3.9}};
      for (const auto* order : {&periods, &shuffled}) {
        ForecastWalk walk(float_curve), dual_walk(dual_curve), terms_walk(dual_curve);
        std::size_t alone = 0;
        for (const auto& [start, end] : *order) {
          SCOPED_TRACE(::testing::Message()
                       << start.to_string() << " " << end.to_string() << " method " << m.index());
          const Number shared =
              rfr_rate(m, start, end, kAct360, walk, &fixings, 0.2, SpreadMethod::NoneSimple, cal);
          ForecastWalk own_walk(float_curve);
          const Number own = rfr_rate(m, start, end, kAct360, own_walk, &fixings, 0.2,
                                      SpreadMethod::NoneSimple, cal);
          alone += own_walk.stretches_found();
          EXPECT_EQ(std::bit_cast<uint64_t>(autodiff::real(shared)),
                    std::bit_cast<uint64_t>(autodiff::real(own)));
          const Number shared_d = rfr_rate(m, start, end, kAct360, dual_walk, nullptr, 0.2,
                                           SpreadMethod::ISDACompounding, cal);
          const Number own_d = rfr_rate(m, start, end, kAct360, dual_curve, nullptr, 0.2,
                                        SpreadMethod::ISDACompounding, cal);
          const Dual& x = std::get<Dual>(shared_d);
          const Dual& y = std::get<Dual>(own_d);
          EXPECT_EQ(std::bit_cast<uint64_t>(x.real), std::bit_cast<uint64_t>(y.real));
          EXPECT_EQ(x.dual, y.dual);
          RateTerms shared_terms, own_terms;
          const std::optional<double> a =
              rfr_rate_terms(m, start, end, kAct360, terms_walk, nullptr, 0.0,
                             SpreadMethod::NoneSimple, cal, shared_terms);
          const std::optional<double> b =
              rfr_rate_terms(m, start, end, kAct360, dual_curve, nullptr, 0.0,
                             SpreadMethod::NoneSimple, cal, own_terms);
          ASSERT_EQ(a.has_value(), b.has_value());
          if (!a) continue;
          EXPECT_EQ(std::bit_cast<uint64_t>(*a), std::bit_cast<uint64_t>(*b));
          EXPECT_EQ(shared_terms.scale, own_terms.scale);
          ASSERT_EQ(shared_terms.parts.size(), own_terms.parts.size());
          for (std::size_t i = 0; i < own_terms.parts.size(); ++i) {
            EXPECT_EQ(shared_terms.parts[i].first.index, own_terms.parts[i].first.index);
            EXPECT_EQ(shared_terms.parts[i].first.weight, own_terms.parts[i].first.weight);
            EXPECT_EQ(shared_terms.parts[i].second, own_terms.parts[i].second);
          }
        }
        // In date order the closed-form walks share their stretches.
        if (order == &periods && m.index() != 2) {
          EXPECT_LT(walk.stretches_found(), alone);
        }
      }
    }
  }
}

// Exact arithmetic on a few periods: the daily rate of a log-linear curve is the constant
// c = ln(DF_lo / DF_hi) / (days between the nodes) x 360 of the float nodes; the product of the
// daily factors taken in long double is close to exact (about 1e-19 relative), and the closed
// form is nearer to it than the literal walk, whose daily rates come from differences of
// discount factors.
TEST(RfrRate, ClosedFormIsNearerTheExactValue) {
  const curves::DiscountCurve curve = test_curve(0);
  const std::vector<Date>& dates = curve.nodes().dates();
  const auto& dfs = std::get<std::vector<double>>(curve.nodes().values());
  auto exact = [&](Date start, Date end, double spread) {
    long double p = 1.0L;
    for (Date d = start; d < end;) {
      const Date nx = weekends().next_business_day(d);
      std::size_t lo = 0;
      while (lo + 2 < dates.size() && dates[lo + 1] <= d) ++lo;
      const long double c = (std::log(static_cast<long double>(dfs[lo])) -
                             std::log(static_cast<long double>(dfs[lo + 1]))) /
                            static_cast<long double>(days_between(dates[lo], dates[lo + 1])) *
                            360.0L;
      p *= 1.0L + (c + spread / 100.0L) * static_cast<long double>(days_between(d, nx)) / 360.0L;
      d = nx;
    }
    return static_cast<double>((p - 1.0L) /
                               (static_cast<long double>(days_between(start, end)) / 360.0L));
  };
  struct Case {
    Date start, end;
    double spread;
  } cases[] = {
      {ymd(2025, 1, 6), ymd(2025, 1, 13), 0.0}, {ymd(2025, 2, 3), ymd(2025, 3, 3), 0.1},
      {ymd(2025, 4, 2), ymd(2025, 7, 2), 0.0},  {ymd(2025, 7, 7), ymd(2025, 7, 21), 0.5},
      {ymd(2026, 1, 5), ymd(2026, 2, 2), 0.0},  {ymd(2026, 7, 6), ymd(2026, 7, 13), 0.2},
  };
  double err_fast = 0.0, err_literal = 0.0;
  for (const Case& c : cases) {
    const double x = exact(c.start, c.end, c.spread);
    const double fast =
        std::get<double>(rfr_rate(fx::RFRPaymentDelay{}, c.start, c.end, kAct360, curve, nullptr,
                                  c.spread, SpreadMethod::ISDACompounding, weekends()));
    const double literal = std::get<double>(
        detail::rfr_rate_reference(fx::RFRPaymentDelay{}, c.start, c.end, kAct360, curve, nullptr,
                                   c.spread, SpreadMethod::ISDACompounding, weekends()));
    err_fast += std::abs(fast - x) / x;
    err_literal += std::abs(literal - x) / x;
  }
  std::printf("mean relative error: closed form %.2e, literal walk %.2e\n", err_fast / 6,
              err_literal / 6);
  EXPECT_LT(err_fast, err_literal);
  EXPECT_LT(err_fast / 6, 1e-14);
}

TEST(RfrRate, OtherCurvesTakeTheLiteralWalk) {
  const Date start = ymd(2025, 3, 3), end = ymd(2025, 9, 17);
  const double expected =
      std::get<double>(rate_of(fx::RFRPaymentDelay{}, start, end, test_curve(), nullptr));
  const Number r2 = rate_of(fx::RFRPaymentDelay{}, start, end, test_curve(2), nullptr);
  ASSERT_EQ(r2.index(), 2u);
  EXPECT_NEAR(std::get<Dual2>(r2).real, expected, 1e-12 * expected);
  for (const curves::DiscountCurve& c :
       {test_curve(0, curves::Linear{}),
        [] { return with_convention(test_curve(0), DayCountConvention::Thirty360); }()}) {
    const CountingCurve counted(c);
    EXPECT_EQ(std::get<double>(rate_of(fx::RFRPaymentDelay{}, start, end, counted, nullptr)),
              std::get<double>(detail::rfr_rate_reference(fx::RFRPaymentDelay{}, start, end,
                                                          kAct360, c, nullptr, 0.0,
                                                          SpreadMethod::NoneSimple, weekends())));
    EXPECT_EQ(counted.queries, weekends().bus_day_count(start, end));
  }
  // A period convention that does not count actual days walks literally.
  const curves::DiscountCurve base = test_curve(0);
  ForecastWalk walk(base);
  (void)rfr_rate(fx::RFRPaymentDelay{}, start, end, DayCountConvention::Thirty360, walk, nullptr,
                 0.0, SpreadMethod::NoneSimple, weekends());
  EXPECT_EQ(walk.stretches_found(), 0u);
}

// Cross-checks with QuantLib 1.44 on the same curve (tools/gen_cashflow_cases.py).
TEST(RfrRate, AgreesWithQuantLib) {
  const auto curve = curve_of_nodes(kQlNodes);
  const Date start = ymd(kQlStart[0], kQlStart[1], kQlStart[2]);
  const Date end = ymd(kQlEnd[0], kQlEnd[1], kQlEnd[2]);
  const double r = std::get<double>(rate_of(fx::RFRPaymentDelay{}, start, end, curve, nullptr));
  // The same daily continuous forwards on QuantLib's curve, compounded day by day: only the
  // rounding differs, which is QuantLib's (about 1e-13) more than korb's: the value in exact
  // decimal arithmetic (60 digits, every day's rate from the exact logarithms) is below.
  EXPECT_NEAR(r, kQlOisRateContinuousForwards, 2e-13 * kQlOisRateContinuousForwards);
  EXPECT_NEAR(r, 0.04560916770957883034, 1e-15 * r);
  // QuantLib forecasts each day by the simple forward DF(a) / DF(b) - 1 where korb takes the
  // continuously compounded one; 1 + r t then differs by about (r t)^2 / 2 a day, some 5e-6 in
  // the rate of a year at 4.5 %.
  EXPECT_NEAR(r, kQlOisRate, 1e-5);

  Fixings f;
  std::size_t k = 0;
  for (Date d = start; d < end; d = calendar::add_business_days(d, 1, weekends()))
    f[d] = ql_fixing_percent(k++);
  ASSERT_EQ(k, kQlBusinessDays);
  const double fixed = std::get<double>(rate_of(fx::RFRPaymentDelay{}, start, end, curve, &f));
  EXPECT_NEAR(fixed, kQlOisRateAllFixed, 1e-14 * kQlOisRateAllFixed);
}

}  // namespace
}  // namespace korb::cashflows
