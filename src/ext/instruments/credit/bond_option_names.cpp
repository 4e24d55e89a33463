// SPDX-License-Identifier: MIT
// The names of the bond analytics' options: the yield conventions, the duration metrics and the
// asset-swap spread methods, each matched exactly: a capitalised name is refused rather than read
// as another option.

#include "core/option_table.hpp"
#include "instruments/credit/bond_options.hpp"

namespace korb::instruments::credit {
namespace {

using numerical::Compounding;

// Matched exactly, so "Periodic" or "semi-annual" misses. The same seven entries serve parsing,
// naming and listing, with "periodic" first.
const OptionTable<YieldConvention> kYieldConventions{Normalise::Exact,
                                                     {{"periodic", YieldConvention::Periodic},
                                                      {"continuous", YieldConvention::Continuous},
                                                      {"annual", YieldConvention::Annual},
                                                      {"semi_annual", YieldConvention::SemiAnnual},
                                                      {"quarterly", YieldConvention::Quarterly},
                                                      {"daily", YieldConvention::Daily},
                                                      {"simple", YieldConvention::Simple}},
                                                     "Unknown yield convention: '",
                                                     "'"};

// Only these two exact names parse; "Modified" is refused rather than read as modified.
const OptionTable<DurationMetric> kDurationMetrics{
    Normalise::Exact,
    {{"modified", DurationMetric::Modified}, {"macaulay", DurationMetric::Macaulay}},
    "Unknown duration metric: '",
    "'"};

// Only the underscore forms parse, so "par-par" and "market value" miss.
const OptionTable<AswSpreadMethod> kAswSpreadMethods{
    Normalise::Exact,
    {{"par_par", AswSpreadMethod::ParPar}, {"market_value", AswSpreadMethod::MarketValue}},
    "Unknown asset-swap spread method: '",
    "'"};

}  // namespace

// Delegates to parse_option on the exact table, so no lower-casing happens here, unlike in
// parse_bond_kind.
Result<YieldConvention> parse_yield_convention(std::string_view text) {
  return parse_option(kYieldConventions, text);
}

// Gives back a name that parse_yield_convention accepts, so a convention survives a round trip
// through text.
std::string_view to_string(YieldConvention convention) {
  return option_name(kYieldConventions, convention);
}

// Lists the seven names in table order, "periodic" first, which is the order a miss of
// parse_yield_convention shows.
std::vector<std::string_view> yield_convention_names() { return listed_names(kYieldConventions); }

// Maps each named compounding onto its numerical::Compounding counterpart. Periodic has none,
// since it discounts at the bond's own frequency, which this function is not given.
std::optional<Compounding> compounding_of(YieldConvention convention) {
  switch (convention) {
    case YieldConvention::Periodic:
      return std::nullopt;
    case YieldConvention::Continuous:
      return Compounding::Continuous;
    case YieldConvention::Annual:
      return Compounding::Annual;
    case YieldConvention::SemiAnnual:
      return Compounding::SemiAnnual;
    case YieldConvention::Quarterly:
      return Compounding::Quarterly;
    case YieldConvention::Daily:
      return Compounding::Daily;
    case YieldConvention::Simple:
      return Compounding::Simple;
  }
  // Each case returns, so only a value outside the seven enumerators gets here, and it is then
  // read as periodic.
  return std::nullopt;
}

Result<DurationMetric> parse_duration_metric(std::string_view text) {
  return parse_option(kDurationMetrics, text);
}

std::string_view to_string(DurationMetric metric) { return option_name(kDurationMetrics, metric); }

Result<AswSpreadMethod> parse_asw_spread_method(std::string_view text) {
  return parse_option(kAswSpreadMethods, text);
}

std::string_view to_string(AswSpreadMethod method) {
  return option_name(kAswSpreadMethods, method);
}

}  // namespace korb::instruments::credit
