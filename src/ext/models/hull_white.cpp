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
// A flow or an exercise acts at the tree time of its own date: times of distinct dates lie at
// least a day apart, and dates merged into one time point lie within 1e-10 years of it.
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

  // The expected position of node j after the step.
  double expected(int64_t j) const {
    const double x = static_cast<double>(j) * dx;
    return x * drift;
  }

  // The middle successor of node j.
  int64_t successor(int64_t j) const { return middle_successor(expected(j), dx_next); }

  void node(int64_t j, int64_t& k, std::array<double, 3>& p) const {
    const double e = expected(j);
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

// The tree's time points: 0.0, then the year fraction of each event date after the base date,
// ascending, each once within 1e-10 years; and the curve's discount factor from the base date to
// each one's date, DF(date) / DF(base): the tree's values are values on the base date. On the
// curve's first date, where DF is one by definition, the factors are the curve's own.
struct TimePoints {
  std::vector<double> times;
  std::vector<double> discount_factors;
};

TimePoints time_points(const curves::CurveQuery& curve, Date base,
                       std::span<const Date> event_dates, calendar::DayCountConvention convention) {
  std::vector<std::pair<double, Date>> events;
  events.reserve(event_dates.size());
  for (Date d : event_dates) {
    const Result<double> t = calendar::dcf(convention, base, d, calendar::DcfOptions{});
    if (t && *t > 1e-10) events.emplace_back(*t, d);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  TimePoints out;
  out.times.reserve(events.size() + 1);
  out.discount_factors.reserve(events.size() + 1);
  out.times.push_back(0.0);
  const double df_base = autodiff::real(curve.discount_factor(base));
  const bool from_first_date = curve.first_date() == base;
  out.discount_factors.push_back(from_first_date ? df_base : 1.0);
  for (const auto& [t, d] : events) {
    if (out.times.size() > 1 && std::abs(t - out.times.back()) < 1e-10) continue;
    out.times.push_back(t);
    const double df = autodiff::real(curve.discount_factor(d));
    out.discount_factors.push_back(from_first_date ? df : df / df_base);
  }
  return out;
}

// The levels of a tree at `times`, each spanning the middle successors of the level before and
// one node beyond them on either side, at its offset in the per-node arrays. Middle successors
// never fall as the node index grows, so a level's end nodes (and node 0, which a NaN product
// sends to 0) bound them: the tree's size is known, and a tree too large refused, before any
// node is built.
Result<std::vector<TreeLevel>> tree_levels(const std::vector<double>& times, double a,
                                           double sigma) {
  std::vector<TreeLevel> levels;
  levels.reserve(times.size());
  levels.push_back(TreeLevel{1.0, 0, 0, 0});
  int64_t total = 1;
  for (std::size_t i = 0; i + 1 < times.size(); ++i) {
    const TreeLevel level = levels.back();
    const Branching b(level.dx, times[i + 1] - times[i], a, sigma);
    int64_t k_min = std::min(b.successor(level.j_min), b.successor(level.j_max));
    int64_t k_max = std::max(b.successor(level.j_min), b.successor(level.j_max));
    if (level.j_min <= 0 && level.j_max >= 0) {
      k_min = std::min(k_min, b.successor(0));
      k_max = std::max(k_max, b.successor(0));
    }
    const int64_t nodes = k_max - k_min + 3;
    total += nodes;
    if (nodes > kMaxLevelNodes) {
      return unexpected("Hull-White tree too large: level " + std::to_string(i + 1) + " needs " +
                        std::to_string(nodes) + " nodes, more than " +
                        std::to_string(kMaxLevelNodes));
    }
    if (total > kMaxTreeNodes) {
      return unexpected("Hull-White tree too large: " + std::to_string(total) + " nodes by level " +
                        std::to_string(i + 1) + " of " + std::to_string(times.size() - 1) +
                        ", more than " + std::to_string(kMaxTreeNodes));
    }
    levels.push_back(TreeLevel{b.dx_next, k_min - 1, k_max + 1, level.offset + level.size()});
  }
  return levels;
}

}  // namespace

Result<HullWhiteTree> HullWhiteTree::build(const curves::CurveQuery& curve, Date base,
                                           std::span<const Date> event_dates, double a,
                                           double sigma, calendar::DayCountConvention convention) {
  TimePoints points = time_points(curve, base, event_dates, convention);
  Result<std::vector<TreeLevel>> levels = tree_levels(points.times, a, sigma);
  if (!levels) return unexpected(levels.error());
  HullWhiteTree tree;
  tree.a_ = a;
  tree.sigma_ = sigma;
  tree.times_ = std::move(points.times);
  tree.discount_factors_ = std::move(points.discount_factors);
  tree.levels_ = std::move(*levels);
  // Every level has its state prices; the levels before the last their branching.
  const TreeLevel& last = tree.levels_.back();
  tree.state_prices_.assign(last.offset + last.size(), 0.0);
  tree.state_prices_[0] = 1.0;
  tree.successors_.resize(last.offset);
  tree.probabilities_.resize(last.offset);
  tree.node_discounts_.resize(last.offset);
  tree.shifts_.reserve(tree.n_steps());
  for (std::size_t i = 0; i < tree.n_steps(); ++i) tree.fit_step(i);
  return tree;
}

void HullWhiteTree::fit_step(std::size_t i) {
  const double dt = times_[i + 1] - times_[i];
  const TreeLevel& level = levels_[i];
  const TreeLevel& next = levels_[i + 1];
  const Branching b(level.dx, dt, a_, sigma_);
  const std::size_t width = level.size();
  const std::size_t off = level.offset;
  int64_t* succ = successors_.data() + off;
  std::array<double, 3>* prob = probabilities_.data() + off;
  const double* disc = node_discounts_.data() + off;
  b.discounts(level.j_min, level.j_max, node_discounts_.data() + off);
  for (std::size_t n = 0; n < width; ++n)
    b.node(level.j_min + static_cast<int64_t>(n), succ[n], prob[n]);

  // The drift that reprices the curve's discount factor at the next time point.
  const double* q = state_prices_.data() + off;
  double s = 0.0;
  for (std::size_t n = 0; n < width; ++n) s += q[n] * disc[n];
  const double p_next = discount_factors_[i + 1];
  const double alpha = dt > 1e-30 && s > 0.0 && p_next > 0.0 ? std::log(s / p_next) / dt : 0.0;
  const double shift_discount = std::exp(-alpha * dt);

  const std::size_t count = next.size();
  double* q_next = state_prices_.data() + next.offset;
  for (std::size_t n = 0; n < width; ++n) {
    const double w = q[n] * (disc[n] * shift_discount);
    const auto mid = static_cast<std::size_t>(succ[n] - next.j_min);
    const auto& p = prob[n];
    q_next[checked_index(mid - 1, count)] += p[0] * w;
    q_next[checked_index(mid, count)] += p[1] * w;
    q_next[checked_index(mid + 1, count)] += p[2] * w;
  }
  shifts_.push_back(alpha);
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

// The actions of every time point after 0: each flow and exercise at the point of its time,
// each point's actions by kind and then in the order given. Returns the start of each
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
  } groups[] = {{principal, ActionKind::Principal},
                {calls, ActionKind::Call},
                {puts, ActionKind::Put},
                {coupons, ActionKind::Coupon}};
  // The point of a flow: the first time within kPaymentMatch of its own (times ascend and lie
  // far further apart), never point 0; none when no time is that near.
  const auto point = [&](double t) -> std::size_t {
    const auto it = std::lower_bound(times.begin() + 1, times.end(), t - kPaymentMatch);
    if (it == times.end() || !near(t, *it, kPaymentMatch)) return 0;
    return static_cast<std::size_t>(it - times.begin());
  };
  std::vector<std::size_t> start(n + 1, 0);
  for (const auto& g : groups)
    for (const TimedAmount& f : g.flows)
      if (const std::size_t m = point(f.t); m != 0) ++start[m + 1];
  for (std::size_t m = 0; m < n; ++m) start[m + 1] += start[m];
  actions.resize(start[n]);
  std::vector<std::size_t> fill(start.begin(), start.end() - 1);
  for (const auto& g : groups)
    for (const TimedAmount& f : g.flows)
      if (const std::size_t m = point(f.t); m != 0) actions[fill[m]++] = {g.kind, f.amount};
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
