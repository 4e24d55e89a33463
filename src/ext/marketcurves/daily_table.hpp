// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "calendar/day_count.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// The discount factor of every calendar day of a log-linear discount curve's node span, with
/// the forward rate from each weekday to the next, computed by the curve's own operations.
/// Immutable once built; it records the nodes it came from, and a reader checks them with
/// `matches` before using it, so a table never answers for nodes that have changed since.
class DailyTable {
 public:
  /// Builds the table of a log-linear curve on `nodes`; null when there are fewer than two
  /// nodes, the dates are not strictly increasing or the values are second-order duals.
  static std::shared_ptr<const DailyTable> build(const Nodes& nodes,
                                                 calendar::DayCountConvention convention);

  /// Returns true when the table was built from these node dates, these value real parts (bit
  /// for bit) and this convention.
  bool matches(const Nodes& nodes, calendar::DayCountConvention convention) const;

  /// Returns the ordinal of the first day of the table (the first node date).
  int32_t first_ordinal() const { return first_; }
  /// Returns the number of days in the table (first to last node date, both included).
  std::size_t size() const { return df_.size(); }
  /// Returns the discount factor of day i (counted from the first node date).
  double df(std::size_t i) const { return df_[i]; }
  /// Returns the left node of the interval interpolating day i.
  std::size_t lo(std::size_t i) const { return lo_[i]; }
  /// Returns the interpolation weight of the right node for day i.
  double weight(std::size_t i) const { return w_[i]; }
  /// Returns the number of days from day i to the next weekday (1 Sunday to Thursday, 3 on a
  /// Friday, 2 on a Saturday), or 0 when that day is past the table.
  int32_t step(std::size_t i) const { return step_[i]; }
  /// Returns -ln(DF(i + step) / DF(i)) / dcf, the curve's forward rate over step(i) days.
  double rate(std::size_t i) const { return rate_[i]; }
  /// Returns the natural logarithms of the node values' real parts.
  const std::vector<double>& log_values() const { return ln_; }

 private:
  DailyTable() = default;

  // The nodes the table was built from.
  std::vector<double> x_;
  std::vector<double> reals_;
  std::vector<double> ln_;
  calendar::DayCountConvention convention_ = calendar::DayCountConvention::Act360;

  int32_t first_ = 0;
  std::vector<double> df_;
  std::vector<uint32_t> lo_;
  std::vector<double> w_;
  std::vector<uint8_t> step_;
  std::vector<double> rate_;
};

}  // namespace korb::curves
