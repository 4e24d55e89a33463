#include "marketcurves/transforms.hpp"

#include <cmath>

#include "curve_test_support.hpp"

namespace korb::curves {
namespace {

using namespace test;
using namespace transforms;
const Date D0 = ymd(2025, 1, 1), D1 = ymd(2025, 7, 1), D2 = ymd(2026, 1, 1);

DiscountCurve three_node_discount() {
  return node_curve<DiscountCurve>(Nodes({D0, D1, D2}, V{1.0, 0.98, 0.95}));
}

// The curve of a transform that must succeed (a failure is the internal error). Read by
// reference: moving the curve out of the result trips GCC 12's -Wmaybe-uninitialized.
template <class Curve>
Curve ok(const Result<Curve>& curve) {
  if (!curve) internal_error(curve.error());
  return curve.value();
}

V float_values(const Nodes& n) {
  const auto* v = std::get_if<V>(&n.values());
  if (v == nullptr) ADD_FAILURE() << "not float nodes";
  return v ? *v : V{};
}

TEST(Transforms, ResultsHaveFloatNodesModifiedFollowingAndNoCalendar) {
  const Dual a = Dual::variable("a", 1.0);
  Dual b = a;
  b.real = 0.95;
  NodeCurveFields f;
  f.nodes = Nodes({D0, D2}, std::vector<Dual>{a, b});
  f.interpolator = Linear{};
  f.convention = DayCountConvention::Act365F;
  f.modifier = calendar::Adjuster::Preceding;
  f.calendar = calendar::BusinessCalendar::weekends_only();
  f.id = "src";
  const DiscountCurve disc = DiscountCurve::from_fields(f).value();
  const LineCurve line = LineCurve::from_fields(f).value();
  const auto check = [](const auto& curve, const V& values) {
    const NodeCurveFields& r = curve.fields();
    EXPECT_EQ(float_values(r.nodes), values);
    EXPECT_EQ(r.modifier, calendar::Adjuster::ModifiedFollowing);
    EXPECT_FALSE(r.calendar.has_value());
    EXPECT_EQ(r.id, "src");
    EXPECT_EQ(r.convention, DayCountConvention::Act365F);
    EXPECT_TRUE(std::holds_alternative<Linear>(r.interpolator));
  };
  check(ok(shift_discount_curve(disc, 0.0)), V{1.0, 0.95});
  check(ok(translate_discount_curve(disc, 3)), V{1.0, 0.95});
  check(ok(roll_discount_curve(disc, 0)), V{1.0, 0.95});
  check(ok(shift_line_curve(line, 25.0)), V{1.0 + 25.0 / 10000, 0.95 + 25.0 / 10000});
  check(ok(translate_line_curve(line, -3)), V{1.0, 0.95});
  const Date anchor = D0.add_days(10);
  check(ok(roll_line_curve(line, 10)),
        V{autodiff::real(line.zero_rate(D0, anchor)), autodiff::real(line.zero_rate(anchor, D2))});
}

TEST(Transforms, ShiftDiscountCurve) {
  const DiscountCurve c = node_curve<DiscountCurve>(Nodes({D0, D2}, V{1.0, 0.95}));
  EXPECT_EQ(float_values(ok(shift_discount_curve(c, 100.0)).nodes()),
            (V{1.0, 0.95 * std::exp(-0.01)}));
  // Between the nodes the shifted log-linear curve moves by the same continuous rate.
  const Date mid = ymd(2025, 5, 5);
  const double t = days_between(D0, mid) / 365.0;
  EXPECT_NEAR(real(ok(shift_discount_curve(c, 100.0)).discount_factor(mid)),
              real(c.discount_factor(mid)) * std::exp(-0.01 * t), 1e-15);
  // A year fraction the day count gives only with a calendar is refused, rather than leave the
  // node unshifted.
  const DiscountCurve bus =
      node_curve<DiscountCurve>(Nodes({D0, D2}, V{1.0, 0.95}), DayCountConvention::Bus252);
  EXPECT_EQ(shift_discount_curve(bus, 100.0).error(),
            "convention 'bus252' needs a calendar, which shift does not pass to its year "
            "fractions");
  // A first value other than 1 keeps tau = 0 and is then set to exactly 1.
  const DiscountCurve off = node_curve<DiscountCurve>(Nodes({D0, D2}, V{0.99, 0.95}));
  EXPECT_EQ(float_values(ok(shift_discount_curve(off, 0.0)).nodes()), (V{1.0, 0.95}));
}

TEST(Transforms, TranslateMovesDatesOnly) {
  const DiscountCurve moved = ok(translate_discount_curve(three_node_discount(), -30));
  EXPECT_EQ(moved.nodes().dates(),
            (std::vector<Date>{D0.add_days(-30), D1.add_days(-30), D2.add_days(-30)}));
  EXPECT_EQ(float_values(moved.nodes()), (V{1.0, 0.98, 0.95}));
  // A move out of the date range is the error naming the caller's `days`, for the first date
  // moved out.
  EXPECT_EQ(translate_discount_curve(three_node_discount(), INT64_MAX).error(),
            "days moves " + D0.to_string() +
                " by 9223372036854775807 days, outside the dates "
                "0001-01-01 to 9999-12-31");
  EXPECT_EQ(translate_discount_curve(three_node_discount(), -740000).error(),
            "days moves " + D0.to_string() +
                " by -740000 days, outside the dates 0001-01-01 to "
                "9999-12-31");
  // A curve without nodes answers no query, and none is made.
  EXPECT_EQ(translate_line_curve(LineCurve(), 5).error(),
            "nodes: 'log_linear' interpolation needs at least 2 nodes, got 0");
}

TEST(Transforms, RollDiscountCurve) {
  const DiscountCurve c = three_node_discount();
  // Landing on a node date: that node becomes the anchor with 1.0.
  const int64_t to_d1 = days_between(D0, D1);
  const DiscountCurve on_node = ok(roll_discount_curve(c, to_d1));
  EXPECT_EQ(on_node.nodes().dates(), (std::vector<Date>{D1, D2}));
  EXPECT_EQ(float_values(on_node.nodes()), (V{1.0, 0.95 / 0.98}));
  // Between nodes: later nodes are forward discount factors from the anchor.
  const DiscountCurve mid = ok(roll_discount_curve(c, 30));
  const double df_a = real(c.discount_factor(D0.add_days(30)));
  EXPECT_EQ(mid.nodes().dates(), (std::vector<Date>{D0.add_days(30), D1, D2}));
  EXPECT_EQ(float_values(mid.nodes()), (V{1.0, 0.98 / df_a, 0.95 / df_a}));
  // Beyond the span only the anchor would be left, which answers no query.
  EXPECT_EQ(roll_discount_curve(c, 1000).error(),
            "nodes: 'log_linear' interpolation needs at least 2 nodes, got 1");
  EXPECT_EQ(internal_message([] { ok(roll_discount_curve(DiscountCurve(), 1)); }),
            "cannot transform a curve without nodes");
  EXPECT_EQ(internal_message([] { ok(shift_discount_curve(DiscountCurve(), 1.0)); }),
            "cannot transform a curve without nodes");
  EXPECT_EQ(internal_message([] { ok(roll_line_curve(LineCurve(), 1)); }),
            "cannot transform a curve without nodes");
}

TEST(Transforms, RollLineCurveKeepsForwardDiscountFactors) {
  const LineCurve c = node_curve<LineCurve>(Nodes({D0, D1, D2}, V{0.02, 0.03, 0.035}),
                                            DayCountConvention::Act365F, Linear{});
  const Date a = D0.add_days(45);
  const LineCurve rolled = ok(roll_line_curve(c, 45));
  EXPECT_EQ(rolled.nodes().dates(), (std::vector<Date>{a, D1, D2}));
  EXPECT_NEAR(float_values(rolled.nodes())[0], real(c.zero_rate(D0, a)), 0.0);
  for (Date t : {D1, D2}) {
    SCOPED_TRACE(t.to_string());
    const double forward = real(c.discount_factor(t)) / real(c.discount_factor(a));
    EXPECT_NEAR(real(rolled.discount_factor(t)), forward, 1e-15);
  }
  // By 0 days the anchor takes the first line value (the limit of the zero rate), not 0/0.
  EXPECT_EQ(float_values(ok(roll_line_curve(c, 0)).nodes()),
            (V{0.02, real(c.zero_rate(D0, D1)), real(c.zero_rate(D0, D2))}));
}

TEST(Transforms, CreditFxAndCompositeCurves) {
  const CreditImpliedCurve credit =
      CreditImpliedCurve::build({Nodes({D0, D2}, std::vector<Dual>{Dual::variable("h0", 0.02),
                                                                   Dual::variable("h1", 0.03)}),
                                 DayCountConvention::Act360, 0.25, "cr"})
          .value();
  const CreditImpliedCurve shifted = shift_credit_curve(credit, 10.0).value();
  EXPECT_EQ(float_values(shifted.nodes()), (V{0.021, 0.031}));
  EXPECT_EQ(shifted.recovery_rate(), 0.25);
  EXPECT_EQ(shifted.id(), "cr");
  const CreditImpliedCurve moved = translate_credit_curve(credit, -7).value();
  EXPECT_EQ(moved.nodes().dates(), (std::vector<Date>{D0.add_days(-7), D2.add_days(-7)}));
  EXPECT_EQ(float_values(moved.nodes()), (V{0.02, 0.03}));

  FXImpliedCurveFields fxf;
  fxf.cashflow_ccy = fxf.collateral_ccy = "usd";
  fxf.cashflow_curve = three_node_discount();
  fxf.collateral_curve = node_curve<DiscountCurve>(Nodes({D0, D2}, V{1.0, 0.97}));
  fxf.fx_settlements = {{"usd", D1}};
  fxf.id = "fxi";
  const FXImpliedCurve fxc = FXImpliedCurve::from_fields(fxf).value();
  const FXImpliedCurve fs = ok(shift_fx_implied_curve(fxc, 50.0));
  EXPECT_EQ(float_values(fs.cashflow_curve().nodes()),
            float_values(ok(shift_discount_curve(fxc.cashflow_curve(), 50.0)).nodes()));
  EXPECT_EQ(float_values(fs.collateral_curve().nodes()), (V{1.0, 0.97}));
  const FXImpliedCurve ft = ok(translate_fx_implied_curve(fxc, -30));
  EXPECT_EQ(ft.cashflow_curve().nodes().date(0), D0.add_days(-30));
  EXPECT_EQ(ft.collateral_curve().nodes().date(1), D2.add_days(-30));
  EXPECT_EQ(ft.fx_settlements(), fxc.fx_settlements());
  EXPECT_EQ(ft.id(), "fxi");

  const CompositeCurve comp =
      CompositeCurve::from_fields(
          {std::vector<DiscountCurve>{three_node_discount(), fxc.collateral_curve()}, "comp"})
          .value();
  const CompositeCurve cs = ok(shift_composite_curve(comp, 100.0));
  const auto& members = std::get<std::vector<DiscountCurve>>(cs.members());
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(float_values(members[1].nodes()), (V{1.0, 0.97 * std::exp(-0.01)}));
  EXPECT_EQ(cs.id(), "comp");
  const CompositeCurve ct = ok(translate_composite_curve(comp, 1));
  EXPECT_EQ(std::get<std::vector<DiscountCurve>>(ct.members())[0].nodes().date(0), D0.add_days(1));
}

TEST(Transforms, NelsonSiegelAndSvensson) {
  const Date base = ymd(2024, 1, 1);
  const NelsonSiegel c = NelsonSiegel::build({Dual::variable("b0", 0.04), -0.02, 0.02, 2.0,
                                              DayCountConvention::Act365F, base, "ns"})
                             .value();
  const NelsonSiegel s = shift_nelson_siegel(c, 25.0);
  EXPECT_EQ(std::get<Dual>(s.beta0()).real, 0.04 + 0.0025);
  EXPECT_EQ(std::get<Dual>(s.beta0()).dual, std::get<Dual>(c.beta0()).dual);
  EXPECT_EQ(std::get<Dual>(s.beta0()).vars.get(), std::get<Dual>(c.beta0()).vars.get());
  EXPECT_EQ(std::get<double>(s.tau()), 2.0);
  const NelsonSiegel t = translate_nelson_siegel(c, 10).value();
  EXPECT_EQ(t.base_date(), base.add_days(10));
  const Date d = ymd(2026, 6, 1);
  EXPECT_EQ(real(t.discount_factor(d.add_days(10))), real(c.discount_factor(d)));
  // Stored fields that break the invariant (as a document may hold them) make no curve.
  NelsonSiegelFields broken_fields = c.fields();
  broken_fields.tau = 0.0;
  EXPECT_EQ(NelsonSiegel::from_fields(broken_fields).error(), "tau must be positive, got 0");
  const NelsonSiegelSvensson sv =
      NelsonSiegelSvensson::build(
          {0.04, -0.02, 0.02, 0.01, 2.0, 5.0, DayCountConvention::Act365F, base, ""})
          .value();
  EXPECT_EQ(real(shift_nelson_siegel_svensson(sv, -10.0).beta0()), 0.04 - 0.001);
  EXPECT_EQ(translate_nelson_siegel_svensson(sv, -30).value().base_date(), base.add_days(-30));
  EXPECT_EQ(translate_nelson_siegel_svensson(sv, INT64_MIN).error(),
            "days moves " + base.to_string() +
                " by -9223372036854775808 days, outside the dates 0001-01-01 to 9999-12-31");
}

TEST(Transforms, SmithWilsonRegeneratesMarketDates) {
  const Date base = ymd(2024, 1, 1);
  const auto fit = [&](Date d) {
    return SmithWilson::build({d}, {0.03}, {0.042, 0.1, DayCountConvention::Act365F, base, "sw"})
        .value();
  };
  // 366 days: 366/365 x 365.25 truncates to 366, the same date; the refit is the same curve.
  const SmithWilson near = fit(ymd(2025, 1, 1));
  const SmithWilson same = shift_smith_wilson(near, 0.0).value();
  EXPECT_NEAR(same.maturities()[0], near.maturities()[0], 0.0);
  const Date probe = ymd(2024, 9, 9);
  EXPECT_NEAR(real(same.discount_factor(probe)), real(near.discount_factor(probe)), 1e-15);
  // 3653 days regenerate as 3655 days, fitted to -ln(DF) / (3653/365) at that date.
  const SmithWilson far = fit(ymd(2034, 1, 1));
  const SmithWilson refit = shift_smith_wilson(far, 25.0).value();
  const Date regen = ymd(2034, 1, 3);
  EXPECT_EQ(refit.maturities()[0], 3655.0 / 365.0);
  const double rate = -std::log(real(far.discount_factor(regen))) / (3653.0 / 365.0) + 0.0025;
  EXPECT_NEAR(real(refit.discount_factor(regen)), std::exp(-rate * 3655.0 / 365.0), 1e-15);
  EXPECT_EQ(refit.ufr(), 0.042);
  EXPECT_EQ(refit.alpha(), 0.1);
  EXPECT_EQ(refit.id(), "sw");
  // Translate moves the base and the regenerated dates; the rates are the unshifted ones.
  const SmithWilson moved = translate_smith_wilson(far, 10).value();
  EXPECT_EQ(moved.base_date(), base.add_days(10));
  EXPECT_EQ(moved.maturities(), shift_smith_wilson(far, 0.0).value().maturities());
  EXPECT_NEAR(real(moved.discount_factor(regen.add_days(10))),
              real(shift_smith_wilson(far, 0.0).value().discount_factor(regen)), 1e-15);
  // Stored fields without maturities (or with a bad alpha), as a document may hold them, make
  // no curve, as the builder refuses them.
  const auto with_maturities = [&](V maturities) {
    SmithWilsonFields f = far.fields();
    f.zeta.resize(maturities.size());
    f.maturities = std::move(maturities);
    return SmithWilson::from_fields(std::move(f));
  };
  EXPECT_EQ(with_maturities({}).error(), "Must provide at least one market point");
  SmithWilsonFields flat = far.fields();
  flat.alpha = 0.0;
  EXPECT_EQ(SmithWilson::from_fields(flat).error(), "alpha must be positive");
  // Stored maturities regenerated out of the range, or onto the base date or one date, give no
  // curve to refit.
  const SmithWilson huge = with_maturities({1e4}).value();
  const std::string past =
      "maturity moves 2024-01-01 by 3652500 days, outside the dates 0001-01-01 to 9999-12-31";
  EXPECT_EQ(translate_smith_wilson(huge, 0).error(), past);
  EXPECT_EQ(shift_smith_wilson(huge, 1.0).error(), past);
  // A NaN maturity makes no curve.
  EXPECT_EQ(with_maturities({std::nan("")}).error(), "maturities must be finite: item 0 is NaN");
  const SmithWilson twice = with_maturities({1.0, 1.0001}).value();
  EXPECT_EQ(translate_smith_wilson(twice, 0).error(),
            "dates[0] 2024-12-31 and dates[1] 2024-12-31 are at one time from base_date "
            "2024-01-01: market points need distinct times");
}

}  // namespace
}  // namespace korb::curves
