// SPDX-License-Identifier: MIT
#pragma once

// Closed-form caplet and floorlet values on a forward rate. Each returns the undiscounted value
// per unit of notional and of year fraction; callers multiply by notional, year fraction and
// discount factor.

#include <span>
#include <string_view>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "core/option_table.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::models {

/// The caplet model: lognormal (Black-76) or normal (Bachelier) forward rates.
enum class VolModel { Black76, Bachelier };

/// The texts a caplet model may take, each with its message.
enum class VolModelNames {
  CapFloor,  ///< lower-cased "black76", "black", "lognormal", "bachelier" or "normal"; a miss is
             ///< "Unknown model: '{text}'. Use: 'black76', 'bachelier'"
  Bond,      ///< lower-cased without ' ', '-' and '_': "black76", "bachelier" or "normal"; a miss
             ///< is "Unknown vol_model: '{normalised text}'. Use: 'black76', 'bachelier'"
};

/// Parses a caplet model name.
Result<VolModel> parse_vol_model(std::string_view text, VolModelNames names);

/// Returns the canonical name of a caplet model ("black76", "bachelier").
std::string_view to_string(VolModel model);
/// Returns the JSON tags of the VolModel values, in document order.
std::span<const JsonTag<VolModel>> json_tags(EnumTags<VolModel>);

/// The clock of caplets valued on a discount curve, shared by every strip of caplets (a cap, a
/// capped or floored note's coupons). Today is the curve's first date, the date its discount
/// factors measure from (`fallback` for a curve without one); a caplet's time to fixing is the
/// Act/365F years from today to its period's start, zero or negative once the period has
/// started, where the caplet is worth its intrinsic value on the forward.
class CapletClock {
 public:
  CapletClock(const curves::CurveQuery& disc, Date fallback)
      : today_(disc.first_date().value_or(fallback)) {}

  Date today() const { return today_; }
  double time_to_fixing(Date period_start) const {
    return static_cast<double>(days_between(today_, period_start)) / 365.0;
  }

 private:
  Date today_;
};

/// Refuses a negative caplet volatility, naming `vol`; zero is allowed (the intrinsic value).
Result<void> check_vol(double vol);

/// Returns the Black-76 caplet (`is_cap`) or floorlet value of a forward `forward` struck at
/// `strike` (both decimals), with lognormal volatility `vol` and `time` years to fixing. At or
/// after expiry (time <= 0) it is the intrinsic value, the float 0.0 when out of the money.
Number black76_caplet(const Number& forward, bool is_cap, double strike, double vol, double time);

/// Returns the Bachelier caplet or floorlet value; `vol` is normal, in the rate's own unit.
Number bachelier_caplet(const Number& forward, bool is_cap, double strike, double vol, double time);

/// Returns the caplet or floorlet value under `model`.
Number caplet(VolModel model, const Number& forward, bool is_cap, double strike, double vol,
              double time);

}  // namespace korb::models
