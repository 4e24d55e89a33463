// Building node curves: the checks of the factories and the rebuild on new node values.

#include "marketcurves/node_curves.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "marketcurves/credit.hpp"
#include "marketcurves/curve_test_support.hpp"
#include "marketcurves/forward_curve.hpp"

namespace korb::curves {
namespace {

using calendar::DayCountConvention;
using test::internal_message;
using test::V;
using test::ymd;

const Date D0 = ymd(2025, 1, 2), D1 = ymd(2026, 1, 2), D2 = ymd(2027, 1, 4);

// Drops any derivatives, so float and Dual node lists compare as plain vectors of doubles.
V reals(const Nodes& n) {
  V out;
  for (std::size_t i = 0; i < n.size(); ++i) out.push_back(autodiff::real(n.get_value_at_index(i)));
  return out;
}

// Only the convention differs from the default setup; the year fractions `t1` and `t2` below
// assume Act365F.
NodeCurveSetup act365f() {
  NodeCurveSetup s;
  s.convention = DayCountConvention::Act365F;
  return s;
}

TEST(DiscountCurveBuild, SortsThenSetsTheFirstFactorOrConvertsZeroRates) {
  // D0 to D1 is 365 days and D0 to D2 is 732 days, which give t1 = 1.0 and t2 of about 2.0055
  // years.
  const double t1 = 365.0 / 365.0, t2 = 732.0 / 365.0;
  struct Case {
    const char* what;
    DiscountNodeType type;
    numerical::Compounding compounding;
    V expected;
  };
  // The same node numbers serve as discount factors in the first case and as zero rates of 97 %
  // and 93 % in the others. The first node sits at t = 0, so exp(0) and 1.99^0 both give 1.0.
  const Case cases[] = {
      {"discount factors", DiscountNodeType::DiscountFactors, numerical::Compounding::Simple,
       V{1.0, 0.97, 0.93}},
      {"continuous zeros", DiscountNodeType::ZeroRates, numerical::Compounding::Continuous,
       V{1.0, std::exp(t1 * -0.97), std::exp(t2 * -0.93)}},
      {"annual zeros", DiscountNodeType::ZeroRates, numerical::Compounding::Annual,
       V{1.0, std::pow(0.97 + 1.0, -t1), std::pow(0.93 + 1.0, -t2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Entered out of order, the first (earliest) value not 1.
    const Nodes nodes({D2, D0, D1}, V{0.93, 0.99, 0.97});
    const DiscountCurve curve =
        DiscountCurve::build(nodes, act365f(), c.type, c.compounding).value();
    EXPECT_EQ(curve.nodes().dates(), (std::vector<Date>{D0, D1, D2}));
    EXPECT_EQ(reals(curve.nodes()), c.expected);
  }
}

// Both refusals pass ZeroRates without a compounding argument. Dual nodes fail on the type, and an
// empty list fails before any type check.
TEST(DiscountCurveBuild, RefusesWhatCannotBeConvertedAndTooFewSplineNodes) {
  const Nodes duals({D0, D1},
                    std::vector<Dual>{Dual::variable("a", 0.01), Dual::variable("b", 0.02)});
  const Nodes floats({D0, D1}, V{0.01, 0.02});
  struct Case {
    Nodes nodes;
    std::string message;
  };
  const Case cases[] = {
      {duals, "node_type='zero' is only supported for float nodes, not Dual/Dual2"},
      {Nodes(), "nodes must not be empty"},
  };
  for (const Case& c : cases) {
    const auto r = DiscountCurve::build(c.nodes, act365f(), DiscountNodeType::ZeroRates);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.message);
  }
  // The parser's error names every accepted convention, so a caller can show it as it stands.
  EXPECT_EQ(numerical::parse_compounding("weekly").error(),
            "Unknown compounding convention: 'weekly'. Use: 'continuous', 'annual', "
            "'semi_annual', 'quarterly', 'daily', 'simple'");
  NodeCurveSetup spline = act365f();
  spline.interpolation = InterpolationScheme::Spline;
  // Two nodes make a spline (the line through them); one does not.
  EXPECT_TRUE(DiscountCurve::build(floats, spline).has_value());
  EXPECT_TRUE(LineCurve::build(floats, spline).has_value());
  const Nodes one({D0}, V{1.0});
  const std::string too_few = "nodes: 'spline' interpolation needs at least 2 nodes, got 1";
  EXPECT_EQ(DiscountCurve::build(one, spline).error(), too_few);
  EXPECT_EQ(LineCurve::build(one, spline).error(), too_few);
}

// With DiscountFactors, a valid name such as annual still yields Continuous. A name that fails to
// parse is reported whatever the node type.
TEST(DiscountCurveBuild, OnlyZeroRatesReadTheirCompoundingButEveryNameIsChecked) {
  const Result<numerical::Compounding> unknown = numerical::parse_compounding("weekly");
  const Result<numerical::Compounding> annual = numerical::Compounding::Annual;
  EXPECT_EQ(node_compounding(DiscountNodeType::DiscountFactors, unknown).error(), unknown.error());
  EXPECT_EQ(node_compounding(DiscountNodeType::DiscountFactors, annual).value(),
            numerical::Compounding::Continuous);
  EXPECT_EQ(node_compounding(DiscountNodeType::ZeroRates, annual).value(),
            numerical::Compounding::Annual);
  EXPECT_EQ(node_compounding(DiscountNodeType::ZeroRates, unknown).error(), unknown.error());
}

TEST(NodeCurveFromFields, RefusesNodeDatesOutOfOrderAndBuildsTheTables) {
  NodeCurveFields f;
  f.nodes = Nodes({D1, D0}, V{0.97, 1.0});
  // The message names the later-indexed date first, the date that breaks the ascent.
  const std::string message = "node dates must ascend: 2025-01-02 after 2026-01-02";
  EXPECT_EQ(DiscountCurve::from_fields(f).error(), message);
  EXPECT_EQ(LineCurve::from_fields(f).error(), message);
  EXPECT_EQ(ForwardCurve::from_fields(f).error(), message);
  // The credit curve's field reader applies the same ascent check as the other three curves.
  EXPECT_EQ(CreditImpliedCurve::from_fields({f.nodes}).error(), message);
  // The credit curve's builder sorts instead.
  EXPECT_EQ(CreditImpliedCurve::build({f.nodes, DayCountConvention::Act360, 0.4, "c"})
                .value()
                .nodes()
                .dates(),
            (std::vector<Date>{D0, D1}));

  // Fields read with a scheme but no tables answer as the curve built from the scheme's name.
  f.nodes = Nodes({D0, D1, D2, ymd(2028, 1, 3)}, V{1.0, 0.97, 0.93, 0.9});
  // Only the scheme is set, without its tables. Reading must rebuild them to match a curve built
  // from the scheme's name.
  f.interpolator = NaturalCubic{};
  NodeCurveSetup setup;
  setup.interpolation = InterpolationScheme::NaturalCubic;
  const DiscountCurve built = DiscountCurve::build(f.nodes, setup).value();
  const DiscountCurve read = DiscountCurve::from_fields(f).value();
  const Date between = ymd(2026, 7, 1);
  EXPECT_EQ(autodiff::real(read.discount_factor(between)),
            autodiff::real(built.discount_factor(between)));
}

// The forwards are per day, about 0.0001 to 0.0002, or roughly 3.65 % to 7.3 % a year. The changed
// nodes are interior, so the cubic shape and the cumulative integrals both move.
TEST(NodeCurveValues, NewValuesRebuildTablesAndIntegralsAndCopiesLeaveTheSourceAlone) {
  const std::vector<Date> dates{D0, ymd(2025, 3, 3), ymd(2025, 9, 1), D1, D2};
  const V before{0.0001, 0.00012, 0.00011, 0.00014, 0.00013};
  const V after{0.0001, 0.00015, 0.00009, 0.00014, 0.0002};
  NodeCurveSetup setup;
  setup.interpolation = InterpolationScheme::NaturalCubic;
  const ForwardCurve source = ForwardCurve::build(Nodes(dates, before), setup).value();
  const ForwardCurve fresh = ForwardCurve::build(Nodes(dates, after), setup).value();
  ForwardCurve moved = source;
  // `set_values` on a copy must rebuild the integrals, so they equal a fresh build's exactly.
  moved.set_values(after);
  EXPECT_EQ(moved.cumulative_integrals(), fresh.cumulative_integrals());
  std::vector<Dual> duals;
  for (double v : after) duals.push_back(Dual::variable("f", v));
  const ForwardCurve dual = source.with_values(duals);
  for (Date d : {ymd(2025, 2, 1), ymd(2025, 7, 15), ymd(2026, 6, 1), ymd(2028, 1, 1)}) {
    EXPECT_EQ(autodiff::real(moved.discount_factor(d)), autodiff::real(fresh.discount_factor(d)));
    // The Dual copy is compared with a tolerance rather than exactly, since its arithmetic may
    // round differently from the float path.
    EXPECT_NEAR(autodiff::real(dual.discount_factor(d)), autodiff::real(fresh.discount_factor(d)),
                1e-14);
  }
  EXPECT_EQ(reals(source.nodes()), before);
  // `kind()` is 1 for Dual nodes and 0 for floats, and `with_values` switched the copy to Duals.
  EXPECT_EQ(dual.nodes().kind(), 1u);

  CreditImpliedCurve credit = CreditImpliedCurve::build({Nodes({D0, D1}, V{0.01, 0.02}),
                                                         DayCountConvention::Act360, 0.4, "c"})
                                  .value();
  credit.set_values(V{0.03, 0.04});
  EXPECT_EQ(reals(credit.nodes()), (V{0.03, 0.04}));
  // A length mismatch is an internal error rather than a returned error.
  EXPECT_EQ(internal_message([&] { credit.set_values(V{0.03}); }),
            "values length must match nodes length");
}

}  // namespace
}  // namespace korb::curves
