// A 5Y quarterly credit default swap on 13-node log-linear discount and credit curves (npv and
// par spread), and a callable 10Y semi-annual
// cash-flow stream on the Hull-White tree (tree build and backward induction), per call.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.hpp"
#include "calendar/date_arithmetic.hpp"
#include "calendar/schedule.hpp"
#include "instruments/credit/cds.hpp"
#include "marketcurves/log_linear_view.hpp"
#include "marketcurves/node_curves.hpp"
#include "models/hull_white.hpp"

using namespace korb;
using korb::bench::Clock;

using korb::bench::keep;
using korb::bench::ns_per_call;

// Thirteen annual nodes from 0 to 12 years, each exp(-r days / 365), so log-linear interpolation
// gives the constant rate r throughout; used at 3% for discounting and 2% for the credit curve.
curves::DiscountCurve flat(Date d0, double r) {
  std::vector<Date> dates;
  std::vector<double> values;
  for (int y = 0; y <= 12; ++y) {
    dates.push_back(calendar::add_months(d0, 12 * y));
    values.push_back(std::exp(-r * static_cast<double>(days_between(d0, dates.back())) / 365.0));
  }
  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(dates, values);
  f.interpolator = curves::LogLinear{};
  return curves::DiscountCurve::from_fields(f).value();
}

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 20000;
  const Date d0 = Date::from_ymd(2025, 1, 2);
  const auto disc = flat(d0, 0.03), credit = flat(d0, 0.02);
  // CDS dates: quarterly from 20 December 2024 to 20 March 2030, rolled on the 20th under the Cds
  // rule.
  const auto schedule =
      calendar::Schedule::try_new_with_rule(
          Date::from_ymd(2024, 12, 20), Date::from_ymd(2030, 3, 20), calendar::Frequency::Quarterly,
          calendar::BusinessCalendar::weekends_only(), calendar::Adjuster::ModifiedFollowing,
          calendar::roll::Day{20}, std::nullopt, std::nullopt, calendar::StubInference::ShortFront,
          calendar::ScheduleRule::Cds)
          .value();
  const auto cds = instruments::credit::build_cds(schedule, {}).value();
  namespace cds_fn = instruments::credit;
  // The plan is rebuilt inside every timed call here; the prepared timings below reuse one, so
  // their gap is the plan's construction.
  std::printf(
      "5Y CDS npv, plan per call  %8.1f ns\n",
      ns_per_call([&] { keep(cds_fn::npv(cds, cds_fn::CdsPlan(cds), disc, credit)); }, reps));
  const cds_fn::PreparedCds prepared(cds);
  std::printf(
      "5Y CDS npv prepared        %8.1f ns\n",
      ns_per_call([&] { keep(cds_fn::npv(prepared.swap(), prepared.plan(), disc, credit)); },
                  reps));
  std::printf(
      "5Y CDS par spread prepared %8.1f ns\n",
      ns_per_call([&] { keep(cds_fn::rate(prepared.swap(), prepared.plan(), disc, credit)); },
                  reps));

  // The discount factors the swap asks for (each step's midpoint, each period's payment and
  // end), from the curve's log-linear view and from its approximation by products.
  std::vector<Date> dates;
  // Each protection period reports its steps through the callback, and only the step midpoint is
  // kept.
  for (const auto& p : cds.protection_leg.periods)
    cashflows::credit_formulas::protection_steps(
        p, [&](Date, Date, Date mid) { dates.push_back(mid); });
  for (const auto& p : cds.premium_leg.periods) dates.push_back(p.payment);
  // Sorted ascending, so the cursor and the walk receive the dates in increasing order.
  std::sort(dates.begin(), dates.end());
  // The flat curves are log-linear, so the view is present before it is dereferenced.
  const curves::LogLinearView view = *disc.log_linear_view();
  std::printf("  %zu discount factors, view   %8.1f ns\n", dates.size(),
              ns_per_call(
                  [&] {
                    // Created inside the timed call, so each timing includes its setup and
                    // restarts at the first node.
                    curves::LogLinearCursor cursor(view);
                    double s = 0.0;
                    for (const Date d : dates) s += cursor.value(d);
                    keep(s);
                  },
                  reps));
  std::printf("  %zu discount factors, approx %8.1f ns\n", dates.size(),
              ns_per_call(
                  [&] {
                    curves::ApproxLogLinearWalk walk(view);
                    double s = 0.0;
                    for (const Date d : dates) s += walk(d);
                    keep(s);
                  },
                  reps));

  std::vector<Date> events;
  std::vector<models::TimedAmount> coupons, principal, calls;
  // Twenty half-yearly events from 6 to 120 months, each paying a 2.5 coupon; calls at 100 start
  // at month 24, giving 17 call dates.
  for (int m = 6; m <= 120; m += 6) {
    events.push_back(calendar::add_months(d0, m));
    // Event times are Act/365 years, matching the Act365F convention passed to the tree.
    const double t = static_cast<double>(days_between(d0, events.back())) / 365.0;
    coupons.push_back({t, 2.5});
    if (m >= 24) calls.push_back({t, 100.0});
  }
  // The principal of 100 is paid at the final coupon time.
  principal.push_back({coupons.back().t, 100.0});
  // Tree work is heavier, so it runs a tenth of the repetitions plus one (2001 by default).
  const int tree_reps = reps / 10 + 1;
  std::printf("10Y tree build      %8.1f ns\n",
              ns_per_call(
                  [&] {
                    keep(models::HullWhiteTree::build(disc, d0, events, 0.03, 0.01,
                                                      calendar::DayCountConvention::Act365F));
                  },
                  tree_reps));
  // Built once outside the timing, so the induction timing excludes construction.
  const auto tree = models::HullWhiteTree::build(disc, d0, events, 0.03, 0.01,
                                                 calendar::DayCountConvention::Act365F)
                        .value();
  std::printf("10Y tree induction  %8.1f ns\n",
              ns_per_call([&] { keep(tree.price_callable(coupons, principal, calls, {}, 0.0)); },
                          tree_reps));
  // Sums the nodes across every level to report the tree's size.
  std::size_t nodes = 0;
  for (const auto& l : tree.levels()) nodes += l.size();
  std::printf("  (%zu levels, %zu nodes)\n", tree.levels().size(), nodes);
}
