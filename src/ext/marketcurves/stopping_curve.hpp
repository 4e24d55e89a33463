// SPDX-License-Identifier: MIT
#pragma once

#include "core/stop_check.hpp"
#include "marketcurves/curve_view.hpp"

namespace korb::curves {

/// A curve that asks a stop check before each query, so that a long pricing on it (a swap of
/// hundreds of periods on second-order dual nodes) can be ended within one query: once the
/// check has answered true, every discount factor is 1.0 and every rate 0.0, plain floats that
/// cost nothing, and the pricing runs to its end at once; its figure is then to be discarded.
/// Until then every answer is the curve's own, bit for bit.
/// Warning: refers to the curve and to the latch, which must outlive it.
class StoppingCurve final : public CurveView {
 public:
  StoppingCurve(const CurveQuery& curve, StopLatch& stop) : CurveView(curve), stop_(stop) {}

  Number discount_factor(Date date) const override {
    if (stop_()) return 1.0;
    return curve().discount_factor(date);
  }
  Number zero_rate(Date start, Date end) const override {
    if (stop_()) return 0.0;
    return curve().zero_rate(start, end);
  }
  Number forward_rate(Date start, Date end) const override {
    if (stop_()) return 0.0;
    return curve().forward_rate(start, end);
  }

 private:
  StopLatch& stop_;
};

}  // namespace korb::curves
