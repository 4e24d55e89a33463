// Native discount-factor lookup beside a bare binary search plus one exp; the node update the
// solver makes in every pass (new values on the same dates) beside building the curve anew.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "autodiff/vars.hpp"
#include "bench_support.hpp"
#include "marketcurves/node_curves.hpp"

using namespace korb;
using Clock = std::chrono::steady_clock;

template <class T>
void keep(T&& x) {
  asm volatile("" : : "g"(&x) : "memory");
}

int main() {
  const Date d0 = Date::from_ymd(2025, 1, 2);
  std::vector<Date> dates;
  std::vector<double> dfs;
  for (int m = 0; m < 35; ++m) {
    dates.push_back(d0.add_days(static_cast<int64_t>(30.4 * m)));
    dfs.push_back(std::exp(-0.03 * (30.4 * m) / 365.0));
  }
  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(dates, dfs);
  f.interpolator = curves::LogLinear{};
  const curves::DiscountCurve curve = curves::DiscountCurve::from_fields(f).value();

  std::vector<Date> queries;
  for (int i = 0; i < 1024; ++i) queries.push_back(d0.add_days((i * 7919) % 1000));
  const int reps = 2000;

  auto t0 = Clock::now();
  double acc = 0.0;
  for (int r = 0; r < reps; ++r)
    for (Date q : queries) acc += std::get<double>(curve.discount_factor(q));
  const double korb_ns =
      std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / (reps * queries.size());
  keep(acc);

  std::vector<double> x, lny;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    x.push_back(dates[i].ordinal());
    lny.push_back(std::log(dfs[i]));
  }
  t0 = Clock::now();
  for (int r = 0; r < reps; ++r)
    for (Date q : queries) {
      const double d = q.ordinal();
      const std::size_t i =
          std::clamp<std::size_t>(std::upper_bound(x.begin(), x.end(), d) - x.begin(), 1,
                                  x.size() - 1) -
          1;
      const double w = (d - x[i]) / (x[i + 1] - x[i]);
      acc += std::exp((lny[i + 1] - lny[i]) * w + lny[i]);
    }
  const double ref_ns =
      std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / (reps * queries.size());
  keep(acc);
  std::printf(
      "DiscountCurve::discount_factor, 35 nodes: %6.1f ns   binary search + exp: %6.1f ns   ratio "
      "%.2f\n",
      korb_ns, ref_ns, korb_ns / ref_ns);

  // New node values on the same dates: floats (a trial step) and duals (the Jacobian pass).
  std::vector<std::string> names;
  for (std::size_t i = 0; i < dates.size(); ++i) names.push_back("n" + std::to_string(i));
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(names);
  std::vector<Dual> duals;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    std::vector<double> g(dates.size(), 0.0);
    g[i] = 1.0;
    duals.push_back(Dual{vars, g, dfs[i]});
  }
  for (curves::InterpolationScheme scheme :
       {curves::InterpolationScheme::LogLinear, curves::InterpolationScheme::NaturalCubic}) {
    curves::NodeCurveSetup setup;
    setup.interpolation = scheme;
    curves::DiscountCurve c = curves::DiscountCurve::build(f.nodes, setup).value();
    const double floats_ns = bench::ns_per_call([&] { c.set_values(dfs); }, 20000);
    // The duals are copied for each call, as the reference copies the floats.
    const double duals_ns =
        bench::ns_per_call([&] { c.set_values(curves::Nodes::Values(duals)); }, 20000);
    // The reference: a curve built anew on the same dates and the new values.
    curves::NodeCurveFields fresh = c.fields();
    const double fresh_ns = bench::ns_per_call(
        [&] {
          fresh.nodes = curves::Nodes(dates, dfs);
          bench::keep(curves::DiscountCurve::from_fields(fresh).value());
        },
        20000);
    std::printf(
        "node update, 35 nodes, %-13s floats %7.1f ns   duals %7.1f ns   new curve on new "
        "nodes %7.1f ns   floats / new %.2f\n",
        std::string(curves::to_string(scheme)).c_str(), floats_ns, duals_ns, fresh_ns,
        floats_ns / fresh_ns);
  }
  return 0;
}
