// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace korb::numerical {

/// A compounding convention relating an interest rate to a discount factor.
enum class Compounding { Continuous, Annual, SemiAnnual, Quarterly, Daily, Simple };

/// Parses a compounding name, matched byte for byte ("continuous", "annual", "semi_annual",
/// "quarterly", "daily", "simple").
Result<Compounding> parse_compounding(std::string_view name);
/// Returns the name of a compounding convention.
std::string_view to_string(Compounding compounding);
/// Returns the names `parse_compounding` accepts, in the order a miss lists them.
std::vector<std::string_view> compounding_names();

/// Returns the discount factor of a rate (decimal: 0.05 is five percent) over `time` years.
/// Warning: nothing is validated; out-of-domain inputs give infinite or NaN results.
double discount_factor(double rate, double time, Compounding c);
/// Returns (1 + x)^(-m), the discount factor of `m` periods at the rate `x` per period (decimal),
/// accurate where 1 + x is close to 1 and m is large. Outside the logarithm's domain (1 + x <= 0,
/// or anything infinite or NaN) it is the power with its own floating-point rules.
double periodic_discount_factor(double x, double m);
/// Returns the rate (decimal) that gives the discount factor `df` over `time` years.
double rate_from_df(double df, double time, Compounding c);
/// Returns the rate compounded as `to` with the discount factor over `time` years that `rate`
/// compounded as `from` gives, in closed form: `rate` itself when `to` is `from`; between the
/// continuous and periodic conventions the time does not enter; a simple rate over a time
/// whose growth is negligible (time 0 included) equals its continuous rate, the limit.
double convert_rate(double rate, double time, Compounding from, Compounding to);

}  // namespace korb::numerical
