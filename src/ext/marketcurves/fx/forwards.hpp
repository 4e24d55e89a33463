// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <string>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/pair.hpp"
#include "marketcurves/fx/rates.hpp"

namespace korb::fx {

/// Discount curves by currency code, matched byte for byte (pair codes are lower case).
using CurveMap = std::map<std::string, curves::CurveBox, std::less<>>;

/// Forward FX rates and forward points by covered interest parity, from a spot-rate set and
/// one discount curve per currency passed with each call.
class FXForwards {
 public:
  FXForwards(FXRates fx_rates, std::map<std::string, Date> settlements)
      : fx_rates_(std::move(fx_rates)), settlements_(std::move(settlements)) {}

  const FXRates& fx_rates() const { return fx_rates_; }
  /// Returns the settlement dates by currency as given; no computation reads them.
  const std::map<std::string, Date>& settlements() const { return settlements_; }

  /// Returns spot x DF_lhs(delivery) / DF_rhs(delivery), each discount factor from its curve's
  /// own start; the spot is priced first, then a missing curve (`lhs` tested first) is the
  /// internal error.
  ///
  /// Warning: the spot is not discounted back from a spot date; neither settlement enters.
  Number rate(const FXPair& pair, Date delivery, const CurveMap& curves) const;
  /// Refuses what `rate` and `points` cannot price: a pair the spot set cannot link, then a
  /// currency of the pair without a curve in `curves` (the first currency tested first).
  Result<void> check(const FXPair& pair, const CurveMap& curves) const;
  /// Returns the forward rate minus the spot rate, in rate units (not pips).
  Number points(const FXPair& pair, Date delivery, const CurveMap& curves) const;

 private:
  FXRates fx_rates_;
  std::map<std::string, Date> settlements_;
};

}  // namespace korb::fx
