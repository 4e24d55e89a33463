// The overnight walk of a one-year period beside bare loops of its daily cost: 252
// discount-factor lookups on a float curve, and 252 Dual multiplications at 35 variables; each
// rate through the closed form over stretches of constant rate and through the literal walk.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "calendar/date_arithmetic.hpp"
#include "cashflows/rfr_rate.hpp"
#include "marketcurves/node_curves.hpp"

using namespace korb;
using korb::bench::Clock;

using korb::bench::keep;
using korb::bench::ns_per_call;

int main() {
  // Nodes roughly one month apart, the first on the curve's base date.
  constexpr int kNodes = 35;
  const Date d0 = Date::from_ymd(2025, 1, 2);
  std::vector<Date> dates;
  std::vector<double> dfs;
  for (int m = 0; m < kNodes; ++m) {
    // 30.4 m is truncated to whole days (m = 2 gives 60, not 60.8), while the factor on the next
    // line uses the untruncated count.
    dates.push_back(d0.add_days(static_cast<int64_t>(30.4 * m)));
    dfs.push_back(std::exp(-0.03 * (30.4 * m) / 365.0));
  }
  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(dates, dfs);
  f.interpolator = curves::LogLinear{};
  const curves::DiscountCurve float_curve = curves::DiscountCurve::from_fields(f).value();

  std::vector<std::string> names;
  for (int i = 0; i < kNodes; ++i) names.push_back("n" + std::to_string(i));
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(names);
  std::vector<Dual> duals;
  // Each node's real part is its float discount factor, with a unit gradient on its own variable,
  // so the Dual curve equals the float curve in value and carries 35 partial derivatives.
  for (int i = 0; i < kNodes; ++i) {
    std::vector<double> g(kNodes, 0.0);
    g[i] = 1.0;
    duals.push_back(Dual{vars, g, dfs[i]});
  }
  // Only the nodes change; the interpolator set on `f` above carries over to the Dual curve.
  f.nodes = curves::Nodes(dates, duals);
  const curves::DiscountCurve dual_curve = curves::DiscountCurve::from_fields(f).value();

  const auto cal = calendar::BusinessCalendar::weekends_only();
  const Date start = Date::from_ymd(2025, 3, 3), end = Date::from_ymd(2026, 2, 18);  // 252 days
  std::vector<Date> days;
  // Collects each business day from start up to, but not including, end, skipping weekends; the
  // bare loops below run over exactly these days.
  for (Date d = start; d < end; d = calendar::add_business_days(d, 1, cal)) days.push_back(d);
  const cashflows::FixingMethod method = cashflows::fixing::RFRPaymentDelay{};
  // `rate` and `reference` take identical arguments (no fixings, zero spread), so the two timings
  // differ only in the closed form against the literal walk.
  auto rate = [&](const curves::CurveQuery& c) {
    return cashflows::rfr_rate(method, start, end, calendar::DayCountConvention::Act360, c, nullptr,
                               0.0, cashflows::SpreadMethod::NoneSimple, cal);
  };
  auto reference = [&](const curves::CurveQuery& c) {
    return cashflows::detail::rfr_rate_reference(method, start, end,
                                                 calendar::DayCountConvention::Act360, c, nullptr,
                                                 0.0, cashflows::SpreadMethod::NoneSimple, cal);
  };
  const int reps = 20000;

  const double walk_f = ns_per_call(
      [&] {
        Number r = rate(float_curve);
        keep(r);
      },
      reps);
  const double ref_walk_f = ns_per_call(
      [&] {
        Number r = reference(float_curve);
        keep(r);
      },
      reps);
  const double lookups = ns_per_call(
      [&] {
        double acc = 0.0;
        // On the float curve each discount factor holds a double, which std::get reads directly.
        for (Date d : days) acc += std::get<double>(float_curve.discount_factor(d));
        keep(acc);
      },
      reps);
  std::printf("business days in the period: %zu\n", days.size());
  std::printf(
      "rfr_rate, float curve:       %8.0f ns   %zu discount factors: %8.0f ns   ratio %.2f   "
      "(literal walk %8.0f ns, %.2f)\n",
      walk_f, days.size(), lookups, walk_f / lookups, ref_walk_f, ref_walk_f / lookups);
  // Dual timings use ten times fewer repetitions, and the Dual literal walk ten times fewer again
  // (200).
  const int dreps = 2000;
  const double walk_d = ns_per_call(
      [&] {
        Number r = rate(dual_curve);
        keep(r);
      },
      dreps);
  const double ref_walk_d = ns_per_call(
      [&] {
        Number r = reference(dual_curve);
        keep(r);
      },
      dreps / 10);
  // A multiplier just above 1 keeps the repeated product bounded: 1.0001 to the 252nd power is
  // about 1.0255.
  Dual x = duals[3];
  x.real = 1.0001;
  const double muls = ns_per_call(
      [&] {
        Dual p = duals[2];
        for (std::size_t i = 0; i < days.size(); ++i) p = std::move(p) * x;
        keep(p);
      },
      dreps);
  std::printf(
      "rfr_rate, 35-var Dual curve: %8.0f ns   %zu Dual products:     %8.0f ns   ratio %.2f   "
      "(literal walk %8.0f ns, %.2f)\n",
      walk_d, days.size(), muls, walk_d / muls, ref_walk_d, ref_walk_d / muls);
  return 0;
}
