// SPDX-License-Identifier: MIT
#include "models/hull_white.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/internal_error.hpp"

namespace korb::models {

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
// Exercise dates act on every tree time within a week of them.
constexpr double kExerciseWindow = 7.0 / 365.25;
constexpr double kPaymentMatch = 1e-8;
// Middle successors are clamped here before conversion; integers of this size are exact in a
// double, so node counts computed from them cannot overflow.
constexpr double kIndexLimit = 4503599627370496.0;  // 2^52

int64_t middle_successor(double e, double dx_next) {
  const double q = std::round(e / dx_next);
  if (std::isnan(q)) return 0;
  return static_cast<int64_t>(std::clamp(q, -kIndexLimit, kIndexLimit));
}

[[noreturn]] void too_large(std::size_t level, int64_t nodes) {
  internal_error("Hull-White tree too large: level " + std::to_string(level) + " needs " +
                 std::to_string(nodes) + " nodes");
}

bool at(double a, double b, double window) { return std::abs(a - b) < window; }

}  // namespace

HullWhiteTree HullWhiteTree::build(const curves::CurveQuery& curve, Date base,
                                   std::span<const Date> event_dates, double a, double sigma,
                                   calendar::DayCountConvention convention) {
  std::vector<std::pair<double, Date>> events;
  events.reserve(event_dates.size());
  for (Date d : event_dates) {
    const Result<double> t = calendar::dcf(convention, base, d, calendar::DcfOptions{});
    if (t && *t > 1e-10) events.emplace_back(*t, d);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });

  HullWhiteTree tree;
  tree.a_ = a;
  tree.sigma_ = sigma;
  tree.times_.reserve(events.size() + 1);
  tree.discount_factors_.reserve(events.size() + 1);
  tree.times_.push_back(0.0);
  tree.discount_factors_.push_back(autodiff::real(curve.discount_factor(base)));
  for (const auto& [t, d] : events) {
    if (tree.times_.size() > 1 && std::abs(t - tree.times_.back()) < 1e-10) continue;
    tree.times_.push_back(t);
    tree.discount_factors_.push_back(autodiff::real(curve.discount_factor(d)));
  }

  const std::size_t n_steps = tree.times_.size() - 1;
  tree.levels_.reserve(n_steps + 1);
  tree.steps_.reserve(n_steps);
  tree.shifts_.reserve(n_steps);
  tree.state_prices_.reserve(n_steps + 1);
  tree.levels_.push_back(TreeLevel{1.0, 0, 0});
  tree.state_prices_.push_back({1.0});
  int64_t total_nodes = 1;

  for (std::size_t i = 0; i < n_steps; ++i) {
    const double dt = tree.times_[i + 1] - tree.times_[i];
    const TreeLevel level = tree.levels_[i];
    const double variance = std::abs(a) < 1e-10
                                ? sigma * sigma * dt
                                : sigma * sigma * (1.0 - std::exp(-2.0 * a * dt)) / (2.0 * a);
    const double dx_next = variance > 1e-30 ? std::sqrt(3.0 * variance) : 1.0;
    const double drift = std::exp(-a * dt);
    const std::size_t width = level.size();

    TreeStep step;
    step.dt = dt;
    step.successors.resize(width);
    step.probabilities.resize(width);
    int64_t j_min_next = 0, j_max_next = 0;
    for (std::size_t n = 0; n < width; ++n) {
      const int64_t j = level.j_min + static_cast<int64_t>(n);
      const double x = i == 0 ? 0.0 : static_cast<double>(j) * level.dx;
      const double e = x * drift;
      const int64_t k = middle_successor(e, dx_next);
      step.successors[n] = k;
      if (variance < 1e-30) {
        step.probabilities[n] = {0.0, 1.0, 0.0};
      } else {
        const double eta = e - static_cast<double>(k) * dx_next;
        const double g = kSqrt3 * eta / std::sqrt(variance);
        const double h = eta * eta / variance;
        step.probabilities[n] = {std::clamp((1.0 + h - g) / 6.0, 0.0, 1.0),
                                 std::clamp((2.0 - h) / 3.0, 0.0, 1.0),
                                 std::clamp((1.0 + g + h) / 6.0, 0.0, 1.0)};
      }
      if (n == 0 || k - 1 < j_min_next) j_min_next = k - 1;
      if (n == 0 || k + 1 > j_max_next) j_max_next = k + 1;
    }
    const int64_t nodes_next = j_max_next - j_min_next + 1;
    total_nodes += nodes_next;
    if (nodes_next > kMaxLevelNodes || total_nodes > kMaxTreeNodes) too_large(i + 1, nodes_next);

    const std::vector<double>& q = tree.state_prices_[i];
    double s = 0.0;
    for (std::size_t n = 0; n < width; ++n) {
      const double x = i == 0 ? 0.0 : static_cast<double>(level.j_min + int64_t(n)) * level.dx;
      s += q[n] * std::exp(-x * dt);
    }
    const double p_next = tree.discount_factors_[i + 1];
    const double alpha = dt > 1e-30 && s > 0.0 && p_next > 0.0 ? std::log(s / p_next) / dt : 0.0;

    std::vector<double> q_next(static_cast<std::size_t>(nodes_next), 0.0);
    for (std::size_t n = 0; n < width; ++n) {
      const double x = i == 0 ? 0.0 : static_cast<double>(level.j_min + int64_t(n)) * level.dx;
      const double w = q[n] * std::exp(-(x + alpha) * dt);
      const auto mid = static_cast<std::size_t>(step.successors[n] - j_min_next);
      const auto& p = step.probabilities[n];
      q_next[checked_index(mid - 1, q_next.size())] += p[0] * w;
      q_next[checked_index(mid, q_next.size())] += p[1] * w;
      q_next[checked_index(mid + 1, q_next.size())] += p[2] * w;
    }

    tree.levels_.push_back(TreeLevel{dx_next, j_min_next, j_max_next});
    tree.state_prices_.push_back(std::move(q_next));
    tree.steps_.push_back(std::move(step));
    tree.shifts_.push_back(alpha);
  }
  return tree;
}

double HullWhiteTree::price_callable(std::span<const TimedAmount> coupons,
                                     std::span<const TimedAmount> principal,
                                     std::span<const TimedAmount> calls,
                                     std::span<const TimedAmount> puts, double spread) const {
  const std::size_t n_steps = steps_.size();
  if (n_steps == 0) return 0.0;
  std::vector<double> values(levels_[n_steps].size(), 0.0);
  std::vector<double> earlier;
  for (std::size_t m = n_steps; m >= 1; --m) {
    const double t = times_[m];
    for (const TimedAmount& f : principal)
      if (at(f.t, t, kPaymentMatch))
        for (double& v : values) v += f.amount;
    for (const TimedAmount& c : calls)
      if (at(c.t, t, kExerciseWindow))
        for (double& v : values) v = std::isnan(v) || c.amount < v ? c.amount : v;
    for (const TimedAmount& p : puts)
      if (at(p.t, t, kExerciseWindow))
        for (double& v : values) v = std::isnan(v) || p.amount > v ? p.amount : v;
    for (const TimedAmount& f : coupons)
      if (at(f.t, t, kPaymentMatch))
        for (double& v : values) v += f.amount;

    const TreeLevel& from = levels_[m - 1];
    const TreeLevel& to = levels_[m];
    const TreeStep& step = steps_[m - 1];
    const double alpha = shifts_[m - 1];
    earlier.assign(from.size(), 0.0);
    for (std::size_t n = 0; n < earlier.size(); ++n) {
      const double x = m == 1 ? 0.0 : static_cast<double>(from.j_min + int64_t(n)) * from.dx;
      const int64_t k = step.successors[n];
      const auto& p = step.probabilities[n];
      double expected = 0.0;
      for (int64_t d = -1; d <= 1; ++d) {
        const int64_t node = k + d;
        if (node < to.j_min || node > to.j_max) continue;
        expected += p[static_cast<std::size_t>(d + 1)] * values[static_cast<std::size_t>(node - to.j_min)];
      }
      earlier[n] = std::exp(-(x + alpha + spread) * step.dt) * expected;
    }
    std::swap(values, earlier);
  }
  return values[0];
}

}  // namespace korb::models
