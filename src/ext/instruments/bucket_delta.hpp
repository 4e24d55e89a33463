// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/date.hpp"
#include "instruments/instrument.hpp"
#include "marketcurves/implied.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::instruments {

/// The sensitivity of a present value to one node of an IR-implied curve.
struct BucketDeltaRow {
  std::string tenor;
  Date date;
  double delta;  ///< d(npv) / d(discount factor of the node), unscaled.
  bool operator==(const BucketDeltaRow&) const = default;
};

/// Prices `inst` once with the curve's nodes as Dual variables named by the tenor labels (the
/// curve serving as discount and forecast curve) and returns one row per node. The curve itself
/// is never changed, so its nodes stay plain floats also when pricing fails.
std::vector<BucketDeltaRow> bucket_delta(const curves::IRImpliedCurve& curve,
                                         const Instrument& inst);

namespace detail {
/// Returns the log-linear discount curve on the implied curve's dates, convention and values:
/// it answers every query exactly as the implied curve does.
curves::DiscountCurve as_discount_curve(const curves::IRImpliedCurve& curve,
                                        curves::Nodes::Values values);
}  // namespace detail

}  // namespace korb::instruments
