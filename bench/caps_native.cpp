// Caps on a 35-node log-linear discount curve: the cost of one cap's npv per caplet, split into
// its parts (the curve queries and the caplet formula), and with the schedule built per call.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.hpp"
#include "calendar/schedule.hpp"
#include "instruments/rates/cap_floor.hpp"
#include "marketcurves/node_curves.hpp"
#include "models/black.hpp"

using namespace korb;
using korb::bench::Clock;

using korb::bench::keep;
using korb::bench::ns_per_call;

int main(int argc, char** argv) {
  // Repetitions per timing come from the first command-line argument, or 2000 without one.
  const int reps = argc > 1 ? std::atoi(argv[1]) : 2000;
  const Date d0 = Date::from_ymd(2025, 1, 2);
  std::vector<Date> dates{d0};
  // Three quarterly nodes at 30.44 days a month, truncated to whole days: for m = 3, 91.32 becomes
  // 91 days.
  for (int m : {3, 6, 9}) dates.push_back(d0.add_days(static_cast<int32_t>(30.44 * m)));
  // Then 31 annual nodes on 2 January, so the curve has 1 + 3 + 31 = 35 nodes.
  for (int y = 1; y <= 31; ++y) dates.push_back(Date::from_ymd(2025 + y, 1, 2));
  std::vector<double> dfs;
  // Node i gets exp(-r_i * days / 360) with r_i = 0.03 + 0.0004 i, so node 0 has factor 1 and the
  // rate rises with maturity; the one-year node (i = 4, 365 days) uses 3.16%.
  for (std::size_t i = 0; i < dates.size(); ++i)
    dfs.push_back(std::exp(-(0.03 + 0.0004 * static_cast<double>(i)) *
                           static_cast<double>(days_between(d0, dates[i])) / 360.0));
  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(dates, dfs);
  f.interpolator = curves::LogLinear{};
  f.convention = calendar::DayCountConvention::Act360;
  const curves::DiscountCurve curve = curves::DiscountCurve::from_fields(f).value();

  instruments::rates::CapFloor cap;
  cap.effective = d0;
  cap.termination = Date::from_ymd(2035, 1, 2);
  cap.strike = 3.5;
  cap.vol = 0.25;
  // Builds the cap's schedule from its own dates and frequency, on weekends only with modified
  // following and a short front stub; it is called once here for the period ends and again inside
  // the schedule timing.
  const auto schedule = [&] {
    return calendar::Schedule::try_new(
               cap.effective, cap.termination, cap.frequency,
               calendar::BusinessCalendar::weekends_only(), calendar::Adjuster::ModifiedFollowing,
               std::nullopt, std::nullopt, std::nullopt, calendar::StubInference::ShortFront)
        .value();
  };
  const std::vector<Date> ends = schedule().adjusted_dates();
  // The number of periods, one caplet each; every timing is divided by it to give a cost per
  // caplet.
  const double n = static_cast<double>(ends.size() - 1);

  for (models::VolModel model : {models::VolModel::Black76, models::VolModel::Bachelier}) {
    cap.model = model;
    // The vol is in the model's own units: 0.25 lognormal for Black76, 0.009 absolute for
    // Bachelier.
    cap.vol = model == models::VolModel::Black76 ? 0.25 : 0.009;
    const char* name = model == models::VolModel::Black76 ? "black76" : "bachelier";
    // Built once outside the timed call, so `whole` excludes the schedule, while `rebuilt` prices
    // the bare cap and builds it on every call.
    const instruments::rates::ScheduledCapFloor scheduled(cap);
    const double whole = ns_per_call([&] { keep(scheduled.npv(curve, curve)); }, reps) / n;
    const double rebuilt =
        ns_per_call([&] { keep(instruments::rates::npv(cap, curve, curve)); }, reps) / n;
    const double formula =
        ns_per_call(
            [&] {
              // Synthetic caplet inputs (forward 0.03 + 1e-4 i, expiry 0.25 i) with the same
              // caplet count, so only the formula is timed and no curve is touched.
              for (std::size_t i = 1; i < ends.size(); ++i)
                keep(models::caplet(model, 0.03 + 1e-4 * i, true, 0.035, cap.vol, 0.25 * i));
            },
            reps) /
        n;
    std::printf(
        "%s 10Y quarterly cap: %4.0f ns/caplet (caplet formula %3.0f ns); with the schedule "
        "built in the call %4.0f ns/caplet\n",
        name, whole, formula, rebuilt);
  }
  const double sched = ns_per_call([&] { keep(schedule()); }, reps) / n;
  const double queries = ns_per_call(
                             [&] {
                               // The curve queries one caplet makes: the forward over its period
                               // and the discount factor at its end.
                               for (std::size_t i = 1; i < ends.size(); ++i) {
                                 keep(curve.forward_rate(ends[i - 1], ends[i]));
                                 keep(curve.discount_factor(ends[i]));
                               }
                             },
                             reps) /
                         n;
  std::printf("  schedule %4.0f ns/caplet; forward rate and discount factor %4.0f ns/caplet\n",
              sched, queries);
}
