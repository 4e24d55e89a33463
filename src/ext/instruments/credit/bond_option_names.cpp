// SPDX-License-Identifier: MIT
// The names of the bond analytics' options: the yield conventions, the duration metrics and the
// asset-swap spread methods. Each maps the texts it does not name as the analytics need.

#include "core/option_table.hpp"
#include "instruments/credit/bond_options.hpp"

namespace korb::instruments::credit {
namespace {

using numerical::Compounding;

const OptionTable<YieldConvention> kYieldConventions{Normalise::Exact,
                                                     {{"periodic", YieldConvention::Periodic},
                                                      {"continuous", YieldConvention::Continuous},
                                                      {"annual", YieldConvention::Annual},
                                                      {"semi_annual", YieldConvention::SemiAnnual},
                                                      {"quarterly", YieldConvention::Quarterly},
                                                      {"daily", YieldConvention::Daily},
                                                      {"simple", YieldConvention::Simple}},
                                                     "",
                                                     ""};

const OptionTable<DurationMetric> kDurationMetrics{
    Normalise::Exact,
    {{"modified", DurationMetric::Modified}, {"macaulay", DurationMetric::Macaulay}},
    "",
    ""};

const OptionTable<AswSpreadMethod> kAswSpreadMethods{
    Normalise::Exact,
    {{"par_par", AswSpreadMethod::ParPar}, {"market_value", AswSpreadMethod::MarketValue}},
    "",
    ""};

}  // namespace

YieldConvention parse_yield_convention(std::string_view text) {
  const Result<YieldConvention> convention = parse_option(kYieldConventions, text);
  return convention ? *convention : YieldConvention::Periodic;
}

std::string_view to_string(YieldConvention convention) {
  return option_name(kYieldConventions, convention);
}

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
  return std::nullopt;
}

DurationMetric parse_duration_metric(std::string_view text) {
  const Result<DurationMetric> metric = parse_option(kDurationMetrics, text);
  return metric ? *metric : DurationMetric::Modified;
}

std::string_view to_string(DurationMetric metric) { return option_name(kDurationMetrics, metric); }

std::optional<AswSpreadMethod> parse_asw_spread_method(std::string_view text) {
  const Result<AswSpreadMethod> method = parse_option(kAswSpreadMethods, text);
  if (!method) return std::nullopt;
  return *method;
}

std::string_view to_string(AswSpreadMethod method) {
  return option_name(kAswSpreadMethods, method);
}

}  // namespace korb::instruments::credit
