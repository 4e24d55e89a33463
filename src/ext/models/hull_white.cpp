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

// The branching of the nodes of one level over one step: middle successors, probabilities and
// exp(-x_j dt).
struct Branching {
  double dx;  // spacing of the level left
  double dt;  // length of the step
  double dx_next;
  double drift;
  double variance;
  double g_scale;
  double h_scale;
  double ratio_up;    // exp(-dx dt)
  double ratio_down;  // exp(dx dt)

  Branching(double dx_, double dt_, double a, double sigma) : dx(dx_), dt(dt_) {
    variance = std::abs(a) < 1e-10 ? sigma * sigma * dt
                                   : sigma * sigma * (1.0 - std::exp(-2.0 * a * dt)) / (2.0 * a);
    dx_next = variance > 1e-30 ? std::sqrt(3.0 * variance) : 1.0;
    drift = std::exp(-a * dt);
    // Divisions are slow and every node would repeat them: the probabilities multiply by
    // reciprocals taken once per step (within an ulp or two of dividing).
    g_scale = kSqrt3 / std::sqrt(variance);
    h_scale = 1.0 / variance;
    ratio_up = std::exp(-dx * dt);
    ratio_down = 1.0 / ratio_up;
  }

  void node(int64_t j, int64_t& k, std::array<double, 3>& p) const {
    const double x = static_cast<double>(j) * dx;
    const double e = x * drift;
    k = middle_successor(e, dx_next);
    if (variance < 1e-30) {
      p = {0.0, 1.0, 0.0};
      return;
    }
    const double eta = e - static_cast<double>(k) * dx_next;
    const double g = eta * g_scale;
    const double h = eta * eta * h_scale;
    p = {std::clamp((1.0 + h - g) * kSixth, 0.0, 1.0), std::clamp((2.0 - h) * kThird, 0.0, 1.0),
         std::clamp((1.0 + g + h) * kSixth, 0.0, 1.0)};
  }

  // exp(-x_j dt) for j = lo..hi into out[0..]: an exponential at every multiple of kAnchor and
  // products by exp(-+dx dt) walking away from zero between them, some 1e-14 from each node's
  // own exponential.
  void discounts(int64_t lo, int64_t hi, double* out) const {
    const auto at = [&](int64_t j) { return std::exp(-(static_cast<double>(j) * dx) * dt); };
    if (hi >= 0) {
      const int64_t start = std::max<int64_t>(lo, 0);
      double v = 1.0;
      for (int64_t j = start - start % kAnchor; j <= hi; ++j) {
        v = j % kAnchor == 0 ? at(j) : v * ratio_up;
        if (j >= start) out[j - lo] = v;
      }
    }
    if (lo < 0) {
      const int64_t end = std::min<int64_t>(hi, -1);
      double v = 1.0;
      for (int64_t j = end - end % kAnchor; j >= lo; --j) {
        v = j % kAnchor == 0 ? at(j) : v * ratio_down;
        if (j <= end) out[j - lo] = v;
      }
    }
  }

  static constexpr int64_t kAnchor = 16;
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
    const Branching b(level.dx, dt, a, sigma);
    const double dx_next = b.dx_next;
    const std::size_t width = level.size();
    const std::size_t off = level.offset;

    tree.successors_.resize(off + width);
    tree.probabilities_.resize(off + width);
    tree.node_discounts_.resize(off + width);
    int64_t* succ = tree.successors_.data() + off;
    std::array<double, 3>* prob = tree.probabilities_.data() + off;
    b.discounts(level.j_min, level.j_max, tree.node_discounts_.data() + off);
    int64_t k_min = std::numeric_limits<int64_t>::max();
    int64_t k_max = std::numeric_limits<int64_t>::min();
    for (std::size_t n = 0; n < width; ++n) {
      b.node(level.j_min + static_cast<int64_t>(n), succ[n], prob[n]);
      k_min = std::min(k_min, succ[n]);
      k_max = std::max(k_max, succ[n]);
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

namespace {

// What happens to the node values at one time point, in this order within it.
enum class ActionKind : uint8_t { Principal, Call, Put, Coupon };

struct Action {
  ActionKind kind;
  double amount;
};

// The actions of every time point after 0: each flow at the points within its window of its
// time, each point's actions by kind and then in the order given. Returns the start of each
// point's actions in `actions` (one entry more than the points).
std::vector<std::size_t> actions_by_point(const std::vector<double>& times,
                                          std::span<const TimedAmount> coupons,
                                          std::span<const TimedAmount> principal,
                                          std::span<const TimedAmount> calls,
                                          std::span<const TimedAmount> puts,
                                          std::vector<Action>& actions) {
  const std::size_t n = times.size();
  const struct {
    std::span<const TimedAmount> flows;
    ActionKind kind;
    double window;
  } groups[] = {{principal, ActionKind::Principal, kPaymentMatch},
                {calls, ActionKind::Call, kExerciseWindow},
                {puts, ActionKind::Put, kExerciseWindow},
                {coupons, ActionKind::Coupon, kPaymentMatch}};
  // The points of a flow: those of times within the window (times ascend), never point 0.
  const auto points = [&](double t, double window, auto&& f) {
    auto it = std::lower_bound(times.begin() + 1, times.end(), t - window);
    for (; it != times.end() && *it <= t + window; ++it)
      if (near(t, *it, window)) f(static_cast<std::size_t>(it - times.begin()));
  };
  std::vector<std::size_t> start(n + 1, 0);
  for (const auto& g : groups)
    for (const TimedAmount& f : g.flows)
      points(f.t, g.window, [&](std::size_t m) { ++start[m + 1]; });
  for (std::size_t m = 0; m < n; ++m) start[m + 1] += start[m];
  actions.resize(start[n]);
  std::vector<std::size_t> fill(start.begin(), start.end() - 1);
  for (const auto& g : groups)
    for (const TimedAmount& f : g.flows)
      points(f.t, g.window, [&](std::size_t m) { actions[fill[m]++] = {g.kind, f.amount}; });
  return start;
}

}  // namespace

double HullWhiteTree::price_callable(std::span<const TimedAmount> coupons,
                                     std::span<const TimedAmount> principal,
                                     std::span<const TimedAmount> calls,
                                     std::span<const TimedAmount> puts, double spread) const {
  const std::size_t n_steps = this->n_steps();
  if (n_steps == 0) return 0.0;
  std::vector<Action> actions;
  const std::vector<std::size_t> start =
      actions_by_point(times_, coupons, principal, calls, puts, actions);
  std::size_t widest = 0;
  for (const TreeLevel& l : levels_) widest = std::max(widest, l.size());
  std::vector<double> buffer(2 * widest, 0.0);
  double* values = buffer.data();
  double* earlier = buffer.data() + widest;
  for (std::size_t m = n_steps; m >= 1; --m) {
    const TreeLevel& to = levels_[m];
    const std::span<double> v(values, to.size());
    for (std::size_t i = start[m]; i < start[m + 1]; ++i) {
      const double c = actions[i].amount;
      switch (actions[i].kind) {
        case ActionKind::Principal:
        case ActionKind::Coupon:
          for (double& x : v) x += c;
          break;
        case ActionKind::Call:
          for (double& x : v) x = std::isnan(x) || c < x ? c : x;
          break;
        case ActionKind::Put:
          for (double& x : v) x = std::isnan(x) || c > x ? c : x;
          break;
      }
    }

    // Each level spans the successors of the one before, one node beyond them on either side.
    const TreeLevel& from = levels_[m - 1];
    const double dt = times_[m] - times_[m - 1];
    const double shift_discount = std::exp(-(shifts_[m - 1] + spread) * dt);
    const int64_t* succ = successors_.data() + from.offset;
    const std::array<double, 3>* prob = probabilities_.data() + from.offset;
    const double* disc = node_discounts_.data() + from.offset;
    const std::size_t size = to.size();
    for (std::size_t n = 0; n < from.size(); ++n) {
      const auto k = static_cast<std::size_t>(succ[n] - to.j_min);
      const auto& p = prob[n];
      const double expected = p[0] * values[checked_index(k - 1, size)] + p[1] * values[k] +
                              p[2] * values[checked_index(k + 1, size)];
      earlier[n] = (disc[n] * shift_discount) * expected;
    }
    std::swap(values, earlier);
  }
  return values[0];
}

}  // namespace korb::models
