// SPDX-License-Identifier: MIT
// Every option enum walked through its parsers and back: each alias parses to its value, each
// canonical name parses back to its value, and each JSON tag reads back as its value.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/adjuster.hpp"
#include "calendar/date_arithmetic.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/amortization.hpp"
#include "cashflows/compounding_style.hpp"
#include "cashflows/fixing_method.hpp"
#include "core/option_table.hpp"
#include "instruments/credit/asset_swap.hpp"
#include "instruments/credit/bond_kind.hpp"
#include "instruments/credit/bond_options.hpp"
#include "instruments/fx/xcs.hpp"
#include "instruments/rates/cap_floor.hpp"
#include "instruments/rates/quote_convention.hpp"
#include "json/documents/bond_documents.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/documents/credit_documents.hpp"
#include "json/documents/curve_documents.hpp"
#include "json/documents/layered_documents.hpp"
#include "json/documents/period_documents.hpp"
#include "json/documents/rates_documents.hpp"
#include "marketcurves/fitted.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/spread_curve.hpp"
#include "models/black.hpp"
#include "numerical/compounding.hpp"
#include "solver/algorithm.hpp"

namespace korb {
namespace {

// Each pair is an input text and the value it must parse to; a vector rather than a map keeps the
// pairs in the order written and lets several texts name the same value.
template <class E>
using Aliases = std::vector<std::pair<std::string_view, E>>;

// These overloads turn the three return shapes used by the parsers into one std::optional, so a
// single EXPECT_EQ can compare them with the expected value; a failed Result becomes nullopt, so a
// refused text shows up as a mismatch rather than a bad dereference.
template <class E>
std::optional<E> parsed(const Result<E>& r) {
  return r ? std::optional<E>(*r) : std::nullopt;
}
template <class E>
std::optional<E> parsed(const std::optional<E>& r) {
  return r;
}
// The requires clause keeps this overload to enums, so a parser that returns the value itself,
// with no failure channel, still fits the same checks.
template <class E>
requires std::is_enum_v<E> std::optional<E> parsed(E e) { return e; }

// Every alias parses to its value.
template <class E, class Parse>
void expect_aliases(const Aliases<E>& aliases, Parse parse) {
  // The vector is walked in order, and each pair is checked on its own, so one bad alias does not
  // hide the ones after it.
  for (const auto& [text, value] : aliases) {
    // The trace adds the alias text to any failure message, which is the only way to tell which
    // entry of a long table failed.
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(parsed(parse(text)), std::optional<E>(value));
  }
}

// Every value has its own canonical name, which parses back to it.
template <class E, class Parse>
void expect_canonical(const std::vector<E>& values, Parse parse) {
  // Gathers the names seen so far; a second value with the same name makes insert return false and
  // fails the uniqueness check below.
  std::set<std::string_view> names;
  for (const E value : values) {
    // The call is unqualified, so the to_string declared beside each enum is found through its
    // namespace.
    const std::string_view name = to_string(value);
    SCOPED_TRACE(std::string(name));
    // An empty name fails here even if the parser would read it back.
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(names.insert(name).second);
    // The name is fed in just as to_string wrote it, so every alias set passed in must accept the
    // canonical spelling unchanged.
    EXPECT_EQ(parsed(parse(name)), std::optional<E>(value));
  }
}

// Every value has its own JSON tag, which reads back as it.
template <class E>
void expect_json_tags(const std::vector<E>& values) {
  // Tags are compared as the whole JSON text, so two values whose tags differ only in quoting
  // would still count as distinct.
  std::set<std::string> tags;
  for (const E value : values) {
    const std::string tag = json::to_json(value);
    SCOPED_TRACE(tag);
    EXPECT_TRUE(tags.insert(tag).second);
    const Result<E> back = json::from_json<E>(tag);
    // A fatal assertion here returns only from this helper, so the dereference below never runs on
    // an error; the error text is printed, and the calling test still goes on to its next check.
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, value);
  }
}

TEST(EnumNames, Calendar) {
  using namespace calendar;
  using A = Adjuster;
  // The canonical and JSON checks cover only the values listed here, so a new adjuster has no name
  // or tag check until it is added to this list.
  const std::vector<A> adjusters{A::Actual, A::Following, A::ModifiedFollowing, A::Preceding,
                                 A::ModifiedPreceding};
  // The mixed-case entries such as "ACTUAL" and "Following" expect the adjuster lookup to ignore
  // case.
  const Aliases<A> adjuster_aliases{{"none", A::Actual},
                                    {"ACTUAL", A::Actual},
                                    {"fol", A::Following},
                                    {"Following", A::Following},
                                    {"mf", A::ModifiedFollowing},
                                    {"modfollowing", A::ModifiedFollowing},
                                    {"mod_following", A::ModifiedFollowing},
                                    {"modified_following", A::ModifiedFollowing},
                                    {"pre", A::Preceding},
                                    {"preceding", A::Preceding},
                                    {"mp", A::ModifiedPreceding},
                                    {"modpreceding", A::ModifiedPreceding},
                                    {"mod_preceding", A::ModifiedPreceding},
                                    {"modified_preceding", A::ModifiedPreceding}};
  // Both alias sets must accept these shared aliases and every canonical name.
  for (const AdjusterAliases set : {AdjusterAliases::Calendar, AdjusterAliases::Instruments}) {
    // The lambda captures the loop variable by reference, and each pass of the loop builds a fresh
    // one, so it always parses with the current set.
    const auto parse = [&](std::string_view t) { return parse_adjuster(t, set); };
    expect_aliases(adjuster_aliases, parse);
    expect_canonical(adjusters, parse);
  }
  // The one-letter forms are checked only under the Instruments set; nothing here says whether the
  // Calendar set accepts or refuses them.
  expect_aliases<A>({{"F", A::Following}, {"p", A::Preceding}}, [](std::string_view t) {
    return parse_adjuster(t, AdjusterAliases::Instruments);
  });
  expect_json_tags(adjusters);

  using D = DayCountConvention;
  const std::vector<D> day_counts{D::Act360,     D::Act365F,   D::Act365_25,  D::Act364,
                                  D::ActActISDA, D::Thirty360, D::ThirtyE360, D::ThirtyE360ISDA,
                                  D::Bus252,     D::One};
  // Spaces, underscores, hyphens, dots and slashes all appear in the aliases, so the day-count
  // lookup must treat these separators as the table expects; "act365.25" and "act36525" must both
  // give Act365_25.
  const Aliases<D> day_count_aliases{{"Actual 360", D::Act360},
                                     {"act_365_f", D::Act365F},
                                     {"ACT365FIXED", D::Act365F},
                                     {"actual365fixed", D::Act365F},
                                     {"act365.25", D::Act365_25},
                                     {"act36525", D::Act365_25},
                                     {"actual364", D::Act364},
                                     {"act-act", D::ActActISDA},
                                     {"actualactual", D::ActActISDA},
                                     {"30360", D::Thirty360},
                                     {"thirty360", D::Thirty360},
                                     {"30e360", D::ThirtyE360},
                                     {"thirtye360", D::ThirtyE360},
                                     {"30e360isda", D::ThirtyE360ISDA},
                                     {"bus/252", D::Bus252},
                                     {"1", D::One},
                                     {"1/1", D::One}};
  // Every shared alias and canonical name must parse under both the All set and the Arguments set.
  for (const DayCountAliases set : {DayCountAliases::All, DayCountAliases::Arguments}) {
    const auto parse = [&](std::string_view t) { return parse_day_count(t, set); };
    expect_aliases(day_count_aliases, parse);
    expect_canonical(day_counts, parse);
  }
  // These longer spellings are checked only through the one-argument call, which uses the parser's
  // default alias set.
  expect_aliases<D>({{"actual_actual_actual", D::ActActISDA},
                     {"thirtye360isda", D::ThirtyE360ISDA},
                     {"business252", D::Bus252}},
                    [](std::string_view t) { return parse_day_count(t); });
  expect_json_tags(day_counts);

  using F = Frequency;
  const std::vector<F> frequencies{F::Daily,      F::Monthly, F::Quarterly,
                                   F::SemiAnnual, F::Annual,  F::ZeroCoupon};
  // Only the canonical names are checked under both sets; the aliases are split between the
  // default set and the Instruments set below.
  for (const FrequencyAliases set : {FrequencyAliases::Calendar, FrequencyAliases::Instruments})
    expect_canonical(frequencies, [&](std::string_view t) { return parse_frequency(t, set); });
  expect_aliases<F>({{"daily", F::Daily},
                     {"Semi-Annual", F::SemiAnnual},
                     {"annually", F::Annual},
                     {"zero_coupon", F::ZeroCoupon}},
                    [](std::string_view t) { return parse_frequency(t); });
  // These tenor-style texts are checked only under Instruments; both "12m" and "1y" must give
  // Annual.
  expect_aliases<F>(
      {{"1m", F::Monthly},
       {"3M", F::Quarterly},
       {"6m", F::SemiAnnual},
       {"12m", F::Annual},
       {"1y", F::Annual},
       {"zero", F::ZeroCoupon}},
      [](std::string_view t) { return parse_frequency(t, FrequencyAliases::Instruments); });
  expect_json_tags(frequencies);

  // The same stub can be written with an underscore, a hyphen, a space or no separator at all, and
  // in any case.
  expect_aliases<StubInference>({{"short_front", StubInference::ShortFront},
                                 {"Long-Front", StubInference::LongFront},
                                 {"SHORTBACK", StubInference::ShortBack},
                                 {"long back", StubInference::LongBack}},
                                [](std::string_view t) { return parse_stub_inference(t); });
  // The schedule rule has only its two canonical names checked; it has neither alias nor JSON tag
  // checks.
  expect_canonical<ScheduleRule>({ScheduleRule::Standard, ScheduleRule::Cds},
                                 [](std::string_view t) { return parse_schedule_rule(t); });
  // RollDay values are built from roll:: types rather than enumerators, so these checks compare
  // through optional<RollDay> equality; "+31" must read as the day 31 despite its sign.
  expect_aliases<RollDay>({{"EOM", roll::EOM{}},
                           {"end_of_month", roll::EOM{}},
                           {"imm", roll::IMM{}},
                           {"+31", roll::Day{31}}},
                          [](std::string_view t) { return parse_roll_day(t); });
}

TEST(EnumNames, CurvesAndNumerics) {
  using curves::InterpolationScheme;
  using S = InterpolationScheme;
  const std::vector<S> schemes{S::LogLinear,    S::Linear,        S::LinearZeroRate, S::FlatForward,
                               S::FlatBackward, S::Spline,        S::NaturalCubic,   S::LogCubic,
                               S::Hermite,      S::MonotoneCubic, S::ConvexMonotone};
  // The Listed message style is passed in every call, but no failure text is checked in this test.
  for (const curves::SchemeAliases set :
       {curves::SchemeAliases::Canonical, curves::SchemeAliases::Arguments}) {
    expect_canonical(schemes, [&](std::string_view t) {
      return curves::parse_interpolation_scheme(t, set, curves::SchemeMessage::Listed);
    });
  }
  // These aliases are checked only under Arguments; "Hagan West" and "haganwest" must both give
  // ConvexMonotone.
  expect_aliases<S>({{"LogLinear", S::LogLinear},
                     {"linear zero rate", S::LinearZeroRate},
                     {"flat-forward", S::FlatForward},
                     {"flatbackward", S::FlatBackward},
                     {"NaturalCubic", S::NaturalCubic},
                     {"logcubic", S::LogCubic},
                     {"monotonecubic", S::MonotoneCubic},
                     {"convexmonotone", S::ConvexMonotone},
                     {"Hagan West", S::ConvexMonotone},
                     {"haganwest", S::ConvexMonotone}},
                    [](std::string_view t) {
                      return curves::parse_interpolation_scheme(t, curves::SchemeAliases::Arguments,
                                                                curves::SchemeMessage::Listed);
                    });
  // A document names every scheme but the spline, which it writes as an object.
  for (const S scheme : schemes) {
    if (scheme == S::Spline) continue;
    // A bare scheme is wrapped into an Interpolator, and its tag must be the canonical name in
    // double quotes: a name n is written as "n" with the quote marks.
    const curves::Interpolator plain = curves::plain_interpolator(scheme);
    const std::string tag = json::to_json(plain);
    EXPECT_EQ(tag, "\"" + std::string(curves::to_string(scheme)) + "\"");
    const Result<curves::Interpolator> back = json::from_json<curves::Interpolator>(tag);
    ASSERT_TRUE(back.has_value()) << back.error();
    // The round trip is judged by the scheme recovered from the result, not by comparing whole
    // interpolators.
    EXPECT_EQ(curves::scheme_of(*back), scheme);
  }

  using curves::SplineEndpoint;
  const std::vector<SplineEndpoint> endpoints{SplineEndpoint::NotAKnot, SplineEndpoint::Natural};
  expect_canonical(endpoints, [](std::string_view t) { return curves::parse_spline_endpoint(t); });
  expect_json_tags(endpoints);

  using curves::DiscountNodeType;
  const std::vector<DiscountNodeType> node_types{DiscountNodeType::DiscountFactors,
                                                 DiscountNodeType::ZeroRates};
  // Naming the lambda lets the canonical check and the alias check go through the very same call.
  const auto parse_node_type = [](std::string_view t) {
    return curves::parse_discount_node_type(t);
  };
  expect_canonical(node_types, parse_node_type);
  // Singular and plural forms, in any case, must give the same node type.
  expect_aliases<DiscountNodeType>({{"Discount_Factor", DiscountNodeType::DiscountFactors},
                                    {"discount_factors", DiscountNodeType::DiscountFactors},
                                    {"zero_rate", DiscountNodeType::ZeroRates},
                                    {"ZERO_RATES", DiscountNodeType::ZeroRates}},
                                   parse_node_type);

  using curves::SpreadMode;
  const std::vector<SpreadMode> modes{SpreadMode::Additive, SpreadMode::Multiplicative};
  const auto parse_mode = [](std::string_view t) { return curves::parse_spread_mode(t); };
  expect_canonical(modes, parse_mode);
  // Short forms must work in any case; "mult" and "Mul" both give Multiplicative.
  expect_aliases<SpreadMode>({{"ADD", SpreadMode::Additive},
                              {"mult", SpreadMode::Multiplicative},
                              {"Mul", SpreadMode::Multiplicative}},
                             parse_mode);
  expect_json_tags(modes);

  using curves::FittedModelKind;
  const auto parse_model = [](std::string_view t) { return curves::parse_fitted_model_kind(t); };
  // Fitted model kinds have canonical names and one alias, but no JSON tag check.
  expect_canonical<FittedModelKind>(
      {FittedModelKind::NelsonSiegel, FittedModelKind::NelsonSiegelSvensson,
       FittedModelKind::SmithWilson},
      parse_model);
  expect_aliases<FittedModelKind>({{"nss", FittedModelKind::NelsonSiegelSvensson}}, parse_model);

  using numerical::Compounding;
  // Compounding is checked for its canonical names only.
  expect_canonical<Compounding>(
      {Compounding::Continuous, Compounding::Annual, Compounding::SemiAnnual,
       Compounding::Quarterly, Compounding::Daily, Compounding::Simple},
      [](std::string_view t) { return numerical::parse_compounding(t); });

  using solver::AlgorithmKind;
  // Solver algorithms are checked for their canonical names only.
  expect_canonical<AlgorithmKind>(
      {AlgorithmKind::LevenbergMarquardt, AlgorithmKind::GaussNewton,
       AlgorithmKind::GradientDescent},
      [](std::string_view t) { return solver::parse_algorithm_kind(t); });
}

TEST(EnumNames, CashflowsAndInstruments) {
  using cashflows::SpreadMethod;
  const std::vector<SpreadMethod> spread_methods{SpreadMethod::NoneSimple,
                                                 SpreadMethod::ISDACompounding};
  const auto parse_spread = [](std::string_view t) { return cashflows::parse_spread_method(t); };
  expect_canonical(spread_methods, parse_spread);
  // "simple" and "isda" are the shortest forms accepted; hyphen, space and run-together spellings
  // must also work.
  expect_aliases<SpreadMethod>({{"None Simple", SpreadMethod::NoneSimple},
                                {"nonesimple", SpreadMethod::NoneSimple},
                                {"simple", SpreadMethod::NoneSimple},
                                {"ISDA-Compounding", SpreadMethod::ISDACompounding},
                                {"isdacompounding", SpreadMethod::ISDACompounding},
                                {"isda", SpreadMethod::ISDACompounding}},
                               parse_spread);
  expect_json_tags(spread_methods);

  using cashflows::CompoundingStyle;
  const auto parse_style = [](std::string_view t) { return cashflows::parse_compounding_style(t); };
  expect_canonical<CompoundingStyle>({CompoundingStyle::Standard, CompoundingStyle::SpreadExclusive,
                                      CompoundingStyle::SimpleAverage},
                                     parse_style);
  expect_aliases<CompoundingStyle>({{"Spread Exclusive", CompoundingStyle::SpreadExclusive},
                                    {"simple-average", CompoundingStyle::SimpleAverage}},
                                   parse_style);

  // The same texts must parse whichever message style is passed.
  for (const cashflows::AmortizationMessage m :
       {cashflows::AmortizationMessage::Cashflows, cashflows::AmortizationMessage::Instruments}) {
    // The number follows the kind after an underscore: "Constant_1e3" must give Constant{1000.0},
    // and "percentage_+2.5" must give Percentage{2.5} despite the sign.
    expect_aliases<cashflows::Amortization>(
        {{"None", cashflows::amortization::None{}},
         {"Constant_1e3", cashflows::amortization::Constant{1000.0}},
         {"percentage_+2.5", cashflows::amortization::Percentage{2.5}}},
        [&](std::string_view t) { return cashflows::parse_amortization(t, m); });
  }

  using models::VolModel;
  const std::vector<VolModel> models{VolModel::Black76, VolModel::Bachelier};
  // Both name sets accept the canonical names, but each has its own aliases: CapFloor takes
  // "Black", "lognormal" and "NORMAL", Bond takes "Black_76" and "normal".
  for (const models::VolModelNames set :
       {models::VolModelNames::CapFloor, models::VolModelNames::Bond})
    expect_canonical(models, [&](std::string_view t) { return models::parse_vol_model(t, set); });
  expect_aliases<VolModel>({{"Black", VolModel::Black76},
                            {"lognormal", VolModel::Black76},
                            {"NORMAL", VolModel::Bachelier}},
                           [](std::string_view t) {
                             return models::parse_vol_model(t, models::VolModelNames::CapFloor);
                           });
  expect_aliases<VolModel>(
      {{"Black_76", VolModel::Black76}, {"normal", VolModel::Bachelier}},
      [](std::string_view t) { return models::parse_vol_model(t, models::VolModelNames::Bond); });
  expect_json_tags(models);

  using instruments::rates::QuoteConvention;
  const std::vector<QuoteConvention> quotes{QuoteConvention::Price, QuoteConvention::Rate};
  // The quote convention is checked for names and JSON tags; the cap/floor type below is checked
  // for names only.
  expect_canonical(
      quotes, [](std::string_view t) { return instruments::rates::parse_quote_convention(t); });
  expect_json_tags(quotes);
  using instruments::rates::CapFloorType;
  expect_canonical<CapFloorType>({CapFloorType::Cap, CapFloorType::Floor}, [](std::string_view t) {
    return instruments::rates::parse_cap_floor_type(t);
  });

  namespace credit = instruments::credit;
  using credit::BondKind;
  const auto parse_kind = [](std::string_view t) { return credit::parse_bond_kind(t); };
  // All nine bond kinds are checked for their canonical names; the aliases below cover only some
  // of them.
  expect_canonical<BondKind>({BondKind::FixedRate, BondKind::Bill, BondKind::FloatRateNote,
                              BondKind::ZeroCoupon, BondKind::StepUp, BondKind::Amortizing,
                              BondKind::PIK, BondKind::SubPeriodFRN, BondKind::CappedFloored},
                             parse_kind);
  // Short and long forms such as "sub_period" and "sub_period_float_rate_note" must give the same
  // kind.
  expect_aliases<BondKind>({{"fixed", BondKind::FixedRate},
                            {"zero_coupon", BondKind::Bill},
                            {"frn", BondKind::FloatRateNote},
                            {"float", BondKind::FloatRateNote},
                            {"step_up", BondKind::StepUp},
                            {"amortizing", BondKind::Amortizing},
                            {"pik", BondKind::PIK},
                            {"sub_period", BondKind::SubPeriodFRN},
                            {"sub_period_float_rate_note", BondKind::SubPeriodFRN},
                            {"capped_frn", BondKind::CappedFloored},
                            {"capped_float_rate_note", BondKind::CappedFloored}},
                           parse_kind);

  using credit::AssetSwapType;
  const std::vector<AssetSwapType> asw_types{AssetSwapType::Par, AssetSwapType::MarketValue};
  const auto parse_asw = [](std::string_view t) { return credit::parse_asset_swap_type(t); };
  expect_canonical(asw_types, parse_asw);
  // "market_value" is the one alias here; the JSON tags are checked as well.
  expect_aliases<AssetSwapType>({{"market_value", AssetSwapType::MarketValue}}, parse_asw);
  expect_json_tags(asw_types);

  using credit::YieldConvention;
  // Yield conventions, duration metrics, asset swap spread methods and cross-currency swap metrics
  // are checked for their canonical names only.
  expect_canonical<YieldConvention>(
      {YieldConvention::Periodic, YieldConvention::Continuous, YieldConvention::Annual,
       YieldConvention::SemiAnnual, YieldConvention::Quarterly, YieldConvention::Daily,
       YieldConvention::Simple},
      [](std::string_view t) { return credit::parse_yield_convention(t); });
  expect_canonical<credit::DurationMetric>(
      {credit::DurationMetric::Modified, credit::DurationMetric::Macaulay},
      [](std::string_view t) { return credit::parse_duration_metric(t); });
  expect_canonical<credit::AswSpreadMethod>(
      {credit::AswSpreadMethod::ParPar, credit::AswSpreadMethod::MarketValue},
      [](std::string_view t) { return credit::parse_asw_spread_method(t); });

  using instruments::fx::XCSMetric;
  expect_canonical<XCSMetric>({XCSMetric::Leg1, XCSMetric::Leg2}, [](std::string_view t) {
    return instruments::fx::parse_xcs_metric(t);
  });
}

// Text the lookup takes as it is must be text the rule would not change: every ASCII text of up
// to two characters, longer mixed ones and non-ASCII letters whose case mapping is ASCII.
TEST(OptionTable, TextTakenAsItIsIsItsNormalForm) {
  std::vector<std::string> texts;
  // Builds every text of one or two ASCII bytes, NUL and control characters included: 128 single
  // bytes plus 128 × 128 pairs, 16512 texts in all.
  for (int a = 0; a < 128; ++a) {
    // The (count, char) form makes a one-character string; the brace list below makes the
    // two-character ones.
    texts.emplace_back(1, static_cast<char>(a));
    for (int b = 0; b < 128; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  // These add longer texts with mixed case and separators, the empty string, and non-ASCII letters
  // written as escapes.
  for (const char* t : {"act365f", "Act365F", "ACT365F", "act_365-f", "act 365f", "30e/360", "",
                        "\u00DF", "stra\u00DFe", "\u212A", "\u0130", "\uFB01x", "ACT\u0131"})
    texts.emplace_back(t);
  const Normalise rules[] = {Normalise::Exact,
                             Normalise::Lower,
                             Normalise::Upper,
                             Normalise::UpperAscii,
                             Normalise::LowerBlanksToUnderscore,
                             Normalise::LowerDropSeparators};
  for (const Normalise rule : rules) {
    for (const std::string& t : texts) {
      // The property is checked in one direction only: a text the check accepts must come out of
      // normalise_option unchanged, while texts it refuses are not looked at.
      if (is_normalised(t, rule)) {
        EXPECT_EQ(normalise_option(t, rule), t) << t;
      }
    }
  }
  // The usual texts are taken as they are; non-ASCII text always goes through the case mapping.
  EXPECT_TRUE(is_normalised("act365f", Normalise::Lower));
  EXPECT_TRUE(is_normalised("log_linear", Normalise::LowerBlanksToUnderscore));
  EXPECT_TRUE(is_normalised("NS", Normalise::Upper));
  EXPECT_FALSE(is_normalised("Act365F", Normalise::Lower));
  EXPECT_FALSE(is_normalised("log-linear", Normalise::LowerBlanksToUnderscore));
  EXPECT_FALSE(is_normalised("\u212A", Normalise::Lower));
  EXPECT_FALSE(is_normalised("\u00DF", Normalise::Upper));
}

// A miss lists the first form of each value in table order (or the table's own names), then the
// note; a message that states the names itself is left as it is.
TEST(OptionTable, MissListsTheAcceptedNames) {
  enum class E { A, B };
  // "alpha" is the second form of A, so it must not appear in the list of names on a miss.
  const OptionTable<E> derived{
      Normalise::Lower, {{"a", E::A}, {"alpha", E::A}, {"b", E::B}}, "Unknown e: '", "'"};
  // The message is the prefix, the text as given and not lowered, the suffix, then ". Use: " and
  // the first form of each value: "Unknown e: '" + "C" + "'" + ". Use: 'a', 'b'".
  EXPECT_EQ(parse_option(derived, "C").error(), "Unknown e: 'C'. Use: 'a', 'b'");
  // The third argument replaces the table's prefix, suffix and note; with an empty suffix the text
  // "C" appears unquoted, and the note ends the list.
  EXPECT_EQ(parse_option(derived, "C", {"Unknown thing: ", "", ", or a number"}).error(),
            "Unknown thing: C. Use: 'a', 'b', or a number");
  // The keys are stored already without separators, and the separate name list gives the spelling
  // shown to the user.
  const OptionTable<E> named{Normalise::LowerDropSeparators,
                             {{"firstone", E::A}, {"secondone", E::B}},
                             "Unknown e: '",
                             "'",
                             {"first_one", "second_one"},
                             "; or none"};
  EXPECT_EQ(parse_option(named, "x").error(),
            "Unknown e: 'x'. Use: 'first_one', 'second_one'; or none");
  // Lowering "Second_One" and dropping its underscore gives "secondone", which is B's key.
  EXPECT_EQ(*parse_option(named, "Second_One"), E::B);
  const OptionTable<E> stated{
      Normalise::Exact, {{"a", E::A}}, "e must be 'a', got '", "'", {}, {}, NameList::InMessage};
  EXPECT_EQ(parse_option(stated, "b").error(), "e must be 'a', got 'b'");
}

}  // namespace
}  // namespace korb
