// Native discount-factor lookup beside a bare binary search plus one exp.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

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
  return 0;
}
