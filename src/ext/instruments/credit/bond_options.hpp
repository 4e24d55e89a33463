// SPDX-License-Identifier: MIT
#pragma once

// The options of the bond analytics: the yield convention, the duration metric and the
// asset-swap spread method.

#include <optional>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "numerical/compounding.hpp"

namespace korb::instruments::credit {

/// How a yield discounts a bond's flows: periodically at the bond's frequency, or by one of the
/// compounding conventions.
enum class YieldConvention { Periodic, Continuous, Annual, SemiAnnual, Quarterly, Daily, Simple };

/// Parses a yield convention: "periodic" or one of the six compounding names, matched exactly;
/// any other text (a capitalised name too) fails with "Unknown yield convention: '...'. Use: ...".
Result<YieldConvention> parse_yield_convention(std::string_view text);

/// Returns the canonical name of a yield convention ("periodic" or a compounding name).
std::string_view to_string(YieldConvention convention);
/// Returns the names `parse_yield_convention` accepts, in the order a miss lists them.
std::vector<std::string_view> yield_convention_names();

/// Returns the compounding of a yield convention, or nothing for periodic compounding.
std::optional<numerical::Compounding> compounding_of(YieldConvention convention);

/// The duration a yield-based duration reports.
enum class DurationMetric { Modified, Macaulay };

/// Parses a duration metric, "modified" or "macaulay" matched exactly; any other text fails with
/// "Unknown duration metric: '...'. Use: 'modified', 'macaulay'".
Result<DurationMetric> parse_duration_metric(std::string_view text);

/// Returns the canonical name of a duration metric ("modified", "macaulay").
std::string_view to_string(DurationMetric metric);

/// The asset-swap spread of a bond: par/par or market value.
enum class AswSpreadMethod { ParPar, MarketValue };

/// Parses an asset-swap spread method, "par_par" or "market_value" matched exactly; any other
/// text fails with "Unknown asset-swap spread method: '...'. Use: 'par_par', 'market_value'".
Result<AswSpreadMethod> parse_asw_spread_method(std::string_view text);

/// Returns the canonical name of an asset-swap spread method.
std::string_view to_string(AswSpreadMethod method);

}  // namespace korb::instruments::credit
