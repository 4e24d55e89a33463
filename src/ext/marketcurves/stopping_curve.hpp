// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/stop_check.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::curves {

/// A curve that asks a stop check before each query, so that a long pricing on it (a swap of
/// hundreds of periods on second-order dual nodes) can be ended within one query: once the
/// check has answered true, every discount factor is 1.0 and every rate 0.0, plain floats that
/// cost nothing, and the pricing runs to its end at once; its figure is then to be discarded.
/// Until then every answer is the curve's own, bit for bit.
/// Warning: refers to the curve and to the latch, which must outlive it.
class StoppingCurve final : public CurveQuery {
 public:
  StoppingCurve(const CurveQuery& curve, StopLatch& stop) : curve_(curve), stop_(stop) {}

  Number discount_factor(Date date) const override {
    if (stop_()) return 1.0;
    return curve_.discount_factor(date);
  }
  Number zero_rate(Date start, Date end) const override {
    if (stop_()) return 0.0;
    return curve_.zero_rate(start, end);
  }
  Number forward_rate(Date start, Date end) const override {
    if (stop_()) return 0.0;
    return curve_.forward_rate(start, end);
  }
  std::optional<Date> first_date() const override { return curve_.first_date(); }
  std::size_t number_kind() const override { return curve_.number_kind(); }
  std::optional<LogLinearView> log_linear_view() const override { return curve_.log_linear_view(); }
  bool may_refuse_queries() const override { return curve_.may_refuse_queries(); }
  Result<void> check_discount_factor(Date date, std::string_view who) const override {
    return curve_.check_discount_factor(date, who);
  }
  Result<void> check_rate(Date start, Date end, std::string_view who) const override {
    return curve_.check_rate(start, end, who);
  }
  /// A copy of the curve itself, which no longer asks the check.
  std::unique_ptr<CurveQuery> clone() const override { return curve_.clone(); }

 private:
  const CurveQuery& curve_;
  StopLatch& stop_;
};

}  // namespace korb::curves
