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
/// Warning: nothing is validated; out-of-domain inputs give infinite or NaN results (see
/// `check_rate` and `checked_discount_factor`).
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

// ---- the rates that have a discount factor ---------------------------------------------------

/// Returns the error "{name} is {rate}: under "{convention}" compounding 1 + {name} must be
/// above 0" ("1 + {name} / {m}" for m other than 1) when 1 + rate / m is not above 0: a rate
/// compounded m times a year has no discount factor at or below -m (nor a NaN one).
Result<void> check_periodic_rate(std::string_view name, double rate, std::string_view convention,
                                 double m);
/// Returns the error "{name} is {rate}: under "{convention}" compounding 1 + {name} x t must be
/// above 0{scope}, and the flow {t} years away has {1 + rate t}" when 1 + rate x t is not above
/// 0: a simple rate has no discount factor over such a time t. `scope` is "" or, where several
/// flows are discounted, " for each flow".
Result<void> check_simple_rate(std::string_view name, double rate, std::string_view convention,
                               double t, std::string_view scope);
/// Returns whether a rate (decimal) compounded as `c` has a discount factor over `time` years:
/// a periodic one above minus its periods a year, a simple one with 1 + rate x time above 0.
bool has_discount_factor(double rate, double time, Compounding c);
/// Refuses a rate (decimal) compounded as `c` that has no discount factor over `time` years: a
/// periodic one at or below minus its periods a year, a simple one with 1 + rate x time not
/// above 0, in the words of check_periodic_rate and check_simple_rate (the rate named "rate").
Result<void> check_rate(double rate, double time, Compounding c);
/// Returns `discount_factor` of a rate that `check_rate` passes, or its error; a discount factor
/// that is not finite and above 0 (below the smallest float, or above the largest) is refused:
/// "rate is {rate}: the discount factor it gives over {time} years is {df}; it must be finite
/// and above 0".
Result<double> checked_discount_factor(double rate, double time, Compounding c);
/// Returns `rate_from_df` of a discount factor that is finite and above 0 ("df must be finite and
/// above 0, got {df}" otherwise), or the error "df is {df}: the rate it gives over {time} years
/// is {rate}; it must be finite" where it has none (over a time of 0, or one that overflows).
Result<double> checked_rate_from_df(double df, double time, Compounding c);
/// Returns `convert_rate` of a rate that `check_rate` passes under `from`, or its error; a result
/// that is not finite (one that overflows) gives the error "rate is {rate}: as "{to}" over
/// {time} years it is {result}; it must be finite".
Result<double> checked_convert_rate(double rate, double time, Compounding from, Compounding to);

}  // namespace korb::numerical
