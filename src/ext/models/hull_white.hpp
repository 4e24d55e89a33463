// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::models {

/// The node spacing and node index range of one tree level; node j sits at x = j x dx.
struct TreeLevel {
  double dx;
  int64_t j_min;
  int64_t j_max;
  std::size_t offset;  ///< Position of node j_min in the tree's per-node arrays.
  /// Returns the number of nodes of the level.
  std::size_t size() const { return static_cast<std::size_t>(j_max - j_min + 1); }
  bool operator==(const TreeLevel&) const = default;
};

/// A payment on the tree: a time in years from the tree's base date and an amount.
struct TimedAmount {
  double t;
  double amount;
};

/// The largest level and the largest tree (in nodes) that a build accepts: some 48 bytes a node,
/// so at most about 480 MB for a tree.
inline constexpr int64_t kMaxLevelNodes = 1'000'000;
inline constexpr int64_t kMaxTreeNodes = 10'000'000;

/// A one-factor Hull-White short-rate model r = x + alpha(t) on a recombining trinomial tree
/// whose time points are the event dates, fitted so that it reprices the curve's discount
/// factors from its base date, DF(date) / DF(base): its prices are values on the base date.
/// Built once, then only read; works in plain floats. Per-node data of all levels is
/// held in flat arrays, each level's nodes from j_min to j_max at the level's offset.
class HullWhiteTree {
 public:
  /// Builds the tree of `a` (mean reversion) and `sigma` (short-rate volatility), decimals per
  /// year, at the year fractions of `event_dates` from `base`. Dates on or before `base` or
  /// whose year fraction fails drop out, as do dates within 1e-10 years of an earlier kept one.
  /// A level above kMaxLevelNodes nodes or a tree above kMaxTreeNodes nodes is the error, found
  /// from the time points before any node is built.
  static Result<HullWhiteTree> build(const curves::CurveQuery& curve, Date base,
                                     std::span<const Date> event_dates, double a, double sigma,
                                     calendar::DayCountConvention convention);

  /// Returns the time points in years, 0.0 first, strictly increasing.
  const std::vector<double>& times() const { return times_; }
  /// Returns the levels, one per time point.
  const std::vector<TreeLevel>& levels() const { return levels_; }
  /// Returns the number of steps: one fewer than the time points.
  std::size_t n_steps() const { return times_.size() - 1; }
  /// Returns the fitted drift alpha of each step.
  const std::vector<double>& shifts() const { return shifts_; }
  /// Returns the curve's discount factor (real value) from the base date to each time point's
  /// date: DF(date) / DF(base), or DF(date) itself when the base is the curve's first date.
  const std::vector<double>& discount_factors() const { return discount_factors_; }
  double a() const { return a_; }
  double sigma() const { return sigma_; }

  /// Returns the Arrow-Debreu prices of the nodes of `level`; level 0 is [1.0].
  std::span<const double> state_prices(std::size_t level) const;
  /// Returns the middle successors k (on the next level) of the nodes of a level before the last.
  std::span<const int64_t> successors(std::size_t level) const;
  /// Returns the probabilities of moving to k - 1, k and k + 1 from the nodes of a level before
  /// the last, each in [0, 1].
  std::span<const std::array<double, 3>> probabilities(std::size_t level) const;

  /// Returns the value at time 0 of the flows by backward induction, every short rate raised
  /// by `spread` (decimal). At each time point the principal paid there is added to the value
  /// of the later flows, calls cap it and puts floor it, and then the coupons paid there are
  /// added: a holder called on a coupon date receives the call price and the coupon. Flows,
  /// calls and puts act at the one time point within 1e-8 years of their time (the time of
  /// their date, or the kept time where dates merged); those at no time point after 0 are
  /// ignored. A tree without steps prices at 0.0.
  double price_callable(std::span<const TimedAmount> coupons,
                        std::span<const TimedAmount> principal, std::span<const TimedAmount> calls,
                        std::span<const TimedAmount> puts, double spread) const;

 private:
  // Fills the branching of level i, the drift of step i and the state prices of level i + 1.
  void fit_step(std::size_t i);

  std::vector<double> times_;
  std::vector<TreeLevel> levels_;
  std::vector<double> shifts_;
  std::vector<double> discount_factors_;
  // Per node of every level (successors, probabilities and drift discounts: of the levels
  // before the last).
  std::vector<double> state_prices_;
  std::vector<int64_t> successors_;
  std::vector<std::array<double, 3>> probabilities_;
  // exp(-x_j dt) of each node over the step that leaves it, so that discounting over a step is
  // this factor times one exponential of the level's shift.
  std::vector<double> node_discounts_;
  double a_ = 0.0;
  double sigma_ = 0.0;
};

}  // namespace korb::models
