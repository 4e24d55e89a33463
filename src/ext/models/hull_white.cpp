// SPDX-License-Identifier: MIT
#include "models/hull_white.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/internal_error.hpp"

namespace korb::models {

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kSixth = 1.0 / 6.0;
constexpr double kThird = 1.0 / 3.0;
// Exercise dates act on every tree time within a week of them.
constexpr double kExerciseWindow = 7.0 / 365.25;
constexpr double kPaymentMatch = 1e-8;
// Middle successors are clamped here before conversion; integers of this size are exact in a
// double, so node counts computed from them cannot overflow.
constexpr double kIndexLimit = 4503599627370496.0;  // 2^52

// Returns e / dx_next rounded to the nearest integer, halves away from zero (std::round without
// the library call), clamped to +-2^52; NaN gives 0.
int64_t middle_successor(double e, double dx_next) {
  const double q = e / dx_next;
  if (std::isnan(q)) return 0;
  const double c = std::clamp(q, -kIndexLimit, kIndexLimit);
  const auto t = static_cast<int64_t>(c);
  const double r = c - static_cast<double>(t);
  return t + (r >= 0.5) - (r <= -0.5);
}

[[noreturn]] void too_large(std::size_t level, int64_t nodes) {
  internal_error("Hull-White tree too large: level " + std::to_string(level) + " needs " +
                 std::to_string(nodes) + " nodes");
}

// exp(-x_j dt) along the nodes of a level: one exponential every kAnchor nodes and a product
// by exp(-dx dt) between them, within some 1e-14 of the exponential of each node.
class NodeDiscounts {
 public:
  explicit NodeDiscounts(double dx_dt) : ratio_(std::exp(-dx_dt)) {}
  double next(double x, int64_t j, double dt) {
    value_ = started_ && j % kAnchor != 0 ? value_ * ratio_ : std::exp(-x * dt);
    started_ = true;
    return value_;
  }

 private:
  static constexpr int64_t kAnchor = 16;
  double ratio_;
  double value_ = 1.0;
  bool started_ = false;
};

bool near(double a, double b, double window) { return std::abs(a - b) < window; }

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
  // Levels usually widen by two nodes a step until mean reversion holds them.
  const std::size_t expected_nodes = std::min<std::size_t>((n_steps + 1) * (n_steps + 1), 1 << 16);
  tree.levels_.reserve(n_steps + 1);
  tree.shifts_.reserve(n_steps);
  tree.state_prices_.reserve(expected_nodes);
  tree.successors_.reserve(expected_nodes);
  tree.probabilities_.reserve(expected_nodes);
  tree.node_discounts_.reserve(expected_nodes);
  tree.levels_.push_back(TreeLevel{1.0, 0, 0, 0});
  tree.state_prices_.push_back(1.0);
  int64_t total_nodes = 1;

  for (std::size_t i = 0; i < n_steps; ++i) {
    const double dt = tree.times_[i + 1] - tree.times_[i];
    const TreeLevel level = tree.levels_[i];
    const double variance = std::abs(a) < 1e-10
                                ? sigma * sigma * dt
                                : sigma * sigma * (1.0 - std::exp(-2.0 * a * dt)) / (2.0 * a);
    const double dx_next = variance > 1e-30 ? std::sqrt(3.0 * variance) : 1.0;
    // Divisions are slow and every node would repeat them: the probabilities multiply by
    // reciprocals taken once per level (within an ulp or two of dividing).
    const double g_scale = kSqrt3 / std::sqrt(variance);
    const double h_scale = 1.0 / variance;
    const double drift = std::exp(-a * dt);
    const std::size_t width = level.size();
    const std::size_t off = level.offset;

    tree.successors_.resize(off + width);
    tree.probabilities_.resize(off + width);
    tree.node_discounts_.resize(off + width);
    int64_t* succ = tree.successors_.data() + off;
    std::array<double, 3>* prob = tree.probabilities_.data() + off;
    double* disc = tree.node_discounts_.data() + off;
    NodeDiscounts node_discount(level.dx * dt);
    int64_t k_min = std::numeric_limits<int64_t>::max();
    int64_t k_max = std::numeric_limits<int64_t>::min();
    const bool branching = !(variance < 1e-30);
    for (std::size_t n = 0; n < width; ++n) {
      const int64_t j = level.j_min + static_cast<int64_t>(n);
      const double x = static_cast<double>(j) * level.dx;
      const double e = x * drift;
      const int64_t k = middle_successor(e, dx_next);
      succ[n] = k;
      k_min = std::min(k_min, k);
      k_max = std::max(k_max, k);
      if (branching) {
        const double eta = e - static_cast<double>(k) * dx_next;
        const double g = eta * g_scale;
        const double h = eta * eta * h_scale;
        prob[n] = {std::clamp((1.0 + h - g) * kSixth, 0.0, 1.0),
                   std::clamp((2.0 - h) * kThird, 0.0, 1.0),
                   std::clamp((1.0 + g + h) * kSixth, 0.0, 1.0)};
      } else {
        prob[n] = {0.0, 1.0, 0.0};
      }
      disc[n] = node_discount.next(x, j, dt);
    }
    const int64_t j_min_next = k_min - 1, j_max_next = k_max + 1;
    const int64_t nodes_next = j_max_next - j_min_next + 1;
    total_nodes += nodes_next;
    if (nodes_next > kMaxLevelNodes || total_nodes > kMaxTreeNodes) too_large(i + 1, nodes_next);

    double s = 0.0;
    for (std::size_t n = 0; n < width; ++n)
      s += tree.state_prices_[off + n] * tree.node_discounts_[off + n];
    const double p_next = tree.discount_factors_[i + 1];
    const double alpha = dt > 1e-30 && s > 0.0 && p_next > 0.0 ? std::log(s / p_next) / dt : 0.0;
    const double shift_discount = std::exp(-alpha * dt);

    const std::size_t off_next = tree.state_prices_.size();
    const auto count = static_cast<std::size_t>(nodes_next);
    tree.state_prices_.resize(off_next + count, 0.0);
    const double* q = tree.state_prices_.data() + off;
    double* q_next = tree.state_prices_.data() + off_next;
    for (std::size_t n = 0; n < width; ++n) {
      const double w = q[n] * (tree.node_discounts_[off + n] * shift_discount);
      const auto mid = static_cast<std::size_t>(tree.successors_[off + n] - j_min_next);
      const auto& p = tree.probabilities_[off + n];
      q_next[checked_index(mid - 1, count)] += p[0] * w;
      q_next[checked_index(mid, count)] += p[1] * w;
      q_next[checked_index(mid + 1, count)] += p[2] * w;
    }
    tree.levels_.push_back(TreeLevel{dx_next, j_min_next, j_max_next, off_next});
    tree.shifts_.push_back(alpha);
  }
  return tree;
}

std::span<const double> HullWhiteTree::state_prices(std::size_t level) const {
  const TreeLevel& l = levels_[checked_index(level, levels_.size())];
  return {state_prices_.data() + l.offset, l.size()};
}

std::span<const int64_t> HullWhiteTree::successors(std::size_t level) const {
  const TreeLevel& l = levels_[checked_index(level, n_steps())];
  return {successors_.data() + l.offset, l.size()};
}

std::span<const std::array<double, 3>> HullWhiteTree::probabilities(std::size_t level) const {
  const TreeLevel& l = levels_[checked_index(level, n_steps())];
  return {probabilities_.data() + l.offset, l.size()};
}

double HullWhiteTree::price_callable(std::span<const TimedAmount> coupons,
                                     std::span<const TimedAmount> principal,
                                     std::span<const TimedAmount> calls,
                                     std::span<const TimedAmount> puts, double spread) const {
  const std::size_t n_steps = this->n_steps();
  if (n_steps == 0) return 0.0;
  std::size_t widest = 0;
  for (const TreeLevel& l : levels_) widest = std::max(widest, l.size());
  std::vector<double> buffer(2 * widest, 0.0);
  double* values = buffer.data();
  double* earlier = buffer.data() + widest;
  for (std::size_t m = n_steps; m >= 1; --m) {
    const double t = times_[m];
    const TreeLevel& to = levels_[m];
    const std::span<double> v(values, to.size());
    for (const TimedAmount& f : principal)
      if (near(f.t, t, kPaymentMatch))
        for (double& x : v) x += f.amount;
    for (const TimedAmount& c : calls)
      if (near(c.t, t, kExerciseWindow))
        for (double& x : v) x = std::isnan(x) || c.amount < x ? c.amount : x;
    for (const TimedAmount& p : puts)
      if (near(p.t, t, kExerciseWindow))
        for (double& x : v) x = std::isnan(x) || p.amount > x ? p.amount : x;
    for (const TimedAmount& f : coupons)
      if (near(f.t, t, kPaymentMatch))
        for (double& x : v) x += f.amount;

    const TreeLevel& from = levels_[m - 1];
    const double dt = times_[m] - times_[m - 1];
    const double shift_discount = std::exp(-(shifts_[m - 1] + spread) * dt);
    for (std::size_t n = 0; n < from.size(); ++n) {
      const int64_t k = successors_[from.offset + n];
      const auto& p = probabilities_[from.offset + n];
      double expected = 0.0;
      for (int64_t d = -1; d <= 1; ++d) {
        const int64_t node = k + d;
        if (node < to.j_min || node > to.j_max) continue;
        expected +=
            p[static_cast<std::size_t>(d + 1)] * values[static_cast<std::size_t>(node - to.j_min)];
      }
      earlier[n] = (node_discounts_[from.offset + n] * shift_discount) * expected;
    }
    std::swap(values, earlier);
  }
  return values[0];
}

}  // namespace korb::models
