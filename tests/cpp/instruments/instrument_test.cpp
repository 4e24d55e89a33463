// SPDX-License-Identifier: MIT
#include "instruments/instrument.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/business_calendar.hpp"
#include "cashflows/fixtures.hpp"
#include "core/internal_error.hpp"
#include "instruments/bucket_delta.hpp"
#include "instruments/rates/fra.hpp"
#include "instruments/rates/future.hpp"
#include "instruments/rates/sbs.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "instruments/rates/zcs.hpp"
#include "marketcurves/forward_curve.hpp"
#include "test_support.hpp"

namespace korb::instruments {
namespace {

using cashflows::testing::make_curve;
using cashflows::testing::ymd;

// Five node dates spanning 2025-01-02 to 2035-01-02, shared by every curve built below so that
// node gradients line up node for node across curves.
std::vector<Date> node_dates() {
  return {ymd(2025, 1, 2), ymd(2026, 1, 2), ymd(2027, 1, 4), ymd(2030, 1, 2), ymd(2035, 1, 2)};
}

// Discount factors are exp(-r * days / 360) counted from the first node; with r = 0.03 the
// 2026-01-02 node (365 days) gets exp(-0.030417) ≈ 0.97004. `kind` goes to make_curve unchanged,
// and the swap-sum test relies on kind 1 giving results that hold a Dual.
curves::DiscountCurve curve(double r, int kind = 0) {
  std::vector<double> dfs;
  for (Date d : node_dates())
    dfs.push_back(std::exp(-r * (d.ordinal() - ymd(2025, 1, 2).ordinal()) / 360.0));
  return make_curve(node_dates(), dfs, kind);
}

// Quarterly legs with every other term left at its default; the build result is unwrapped, so the
// helper assumes the terms are valid.
rates::SwapLegs legs(Date effective, Date termination, double fixed_rate) {
  rates::SwapTerms t;
  t.effective = effective;
  t.termination = termination;
  t.frequency = calendar::Frequency::Quarterly;
  t.fixed_rate = fixed_rate;
  return rates::build_swap_legs(t).value();
}

// std::get throws std::bad_variant_access when the Number holds a Dual, so only prices taken on
// float-node curves may pass through here.
double f64(const Number& x) { return std::get<double>(x); }

// Each Instrument alternative must give exactly what its own rates function gives with the
// matching curves; exact equality holds only if dispatch adds no arithmetic of its own.
TEST(Instrument, DispatchForwardsToEachKind) {
  const auto disc = curve(0.03), forecast = curve(0.04);
  auto l = legs(ymd(2025, 2, 3), ymd(2029, 2, 5), 3.5);
  const rates::InterestRateSwap irs{l.fixed_leg, l.float_leg, {}, {}, {}};
  const rates::OvernightIndexedSwap ois{l.fixed_leg, l.float_leg};
  const rates::DepositInstrument dep{ymd(2025, 1, 2), ymd(2025, 7, 2), 1e6, 0.03,
                                     calendar::DayCountConvention::Act360};
  // The first slot is the discount curve and the second the forecast curve, as the comparisons
  // below pair them.
  const PricingCurves c{disc, forecast};
  EXPECT_EQ(f64(npv(Instrument(irs), c)), f64(rates::npv(irs, disc, forecast)));
  EXPECT_EQ(f64(rate(Instrument(irs), c)), f64(rates::rate(irs, disc, forecast)));
  EXPECT_EQ(f64(npv(Instrument(ois), c)), f64(rates::npv(ois, disc, forecast)));
  EXPECT_EQ(f64(rate(Instrument(ois), c)), f64(rates::rate(ois, disc, forecast)));
  // A deposit reads the discount curve alone.
  EXPECT_EQ(f64(npv(Instrument(dep), c)), f64(rates::npv(dep, disc)));
  // Both slots hold the discount curve, so this comparison holds whichever slot the deposit's rate
  // reads.
  EXPECT_EQ(f64(rate(Instrument(dep), PricingCurves{disc, disc})),
            f64(rates::rate_from_curve(dep, disc)));
  // A deposit's pillar is its end date, while a swap's is the end of its float leg's last period.
  EXPECT_EQ(pillar_date(Instrument(dep)), ymd(2025, 7, 2));
  EXPECT_EQ(pillar_date(Instrument(irs)), l.float_leg.periods.back().end);
}

// A swap's value is its fixed leg's plus its float leg's to the last bit, also where the legs
// differ in length or a payment date (no discount factor is shared there), on float and Dual
// nodes.
TEST(Instrument, SwapValueIsTheSumOfItsLegs) {
  // Each case cuts or shifts the legs so that fixed and float cash flows stop sharing dates.
  struct Case {
    const char* name;
    int drop_fixed, drop_float;  // periods removed from the end of each leg
    bool move_payment;           // the second fixed payment a day later
  };
  // The names feed SCOPED_TRACE, so a failure reports which cut was applied.
  const Case cases[] = {{"aligned", 0, 0, false},
                        {"shorter fixed leg", 2, 0, false},
                        {"shorter float leg", 0, 3, false},
                        {"one payment apart", 0, 0, true}};
  // Kind 0 prices on float nodes; kind 1 prices on Dual nodes, whose gradients are checked as
  // well.
  for (const int kind : {0, 1}) {
    const auto disc = curve(0.03, kind), forecast = curve(0.04, kind);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", kind " << kind);
      auto l = legs(ymd(2025, 2, 3), ymd(2029, 2, 5), 3.5);
      // resize keeps the leading periods and drops the rest, so the two legs end on different
      // dates.
      l.fixed_leg.periods.resize(l.fixed_leg.periods.size() - c.drop_fixed);
      l.float_leg.periods.resize(l.float_leg.periods.size() - c.drop_float);
      // Moving the second fixed payment by one day needs at least two fixed periods; after the
      // move, that payment has its own discount factor.
      if (c.move_payment) l.fixed_leg.periods[1].payment = l.fixed_leg.periods[1].payment.next();
      const rates::InterestRateSwap irs{l.fixed_leg, l.float_leg, {}, {}, {}};
      const Number whole = rates::npv(irs, disc, forecast);
      const Number sum =
          rates::fixed_leg_npv(irs, disc) + rates::float_leg_npv(irs, disc, forecast);
      // Exact equality on the real parts demands the same summation order in the whole-swap price
      // as in the two leg prices added together.
      EXPECT_EQ(autodiff::real(whole), autodiff::real(sum));
      if (kind == 1) {
        // Vector equality compares every gradient component exactly, not within a tolerance.
        EXPECT_EQ(std::get<Dual>(whole).dual, std::get<Dual>(sum).dual);
      }
    }
  }
}

// The FRA, zero-coupon swap, single basis swap and future must each dispatch to their own rates
// functions and curve slots.
TEST(Instrument, DispatchOfTheSecondRatesKinds) {
  const auto disc = curve(0.03), forecast = curve(0.04);
  const PricingCurves c{disc, forecast};
  // Start, end, notional 1e6, fixed rate 3.9, Act360, payment-delay fixing and a weekends-only
  // calendar, in the order build_fra takes them.
  const auto fra =
      rates::build_fra({ymd(2025, 4, 2), ymd(2025, 7, 2), 1e6, 3.9,
                        calendar::DayCountConvention::Act360, cashflows::fixing::RFRPaymentDelay{},
                        calendar::BusinessCalendar::weekends_only()})
          .value();
  EXPECT_EQ(f64(npv(Instrument(fra), c)), f64(rates::npv(fra, disc, forecast)));
  // The FRA's rate is the forecast forward rate, a decimal.
  EXPECT_EQ(f64(rate(Instrument(fra), c)),
            f64(forecast.forward_rate(ymd(2025, 4, 2), ymd(2025, 7, 2))));
  EXPECT_EQ(pillar_date(Instrument(fra)), ymd(2025, 7, 2));

  // Only the dates are set; 2030-01-05 is a Saturday, and the pillar expected below is that date
  // as given.
  rates::ZeroCouponTerms zt;
  zt.effective = ymd(2025, 1, 2);
  zt.termination = ymd(2030, 1, 5);
  const auto zcs = rates::build_zero_coupon_swap(zt).value();
  EXPECT_EQ(f64(npv(Instrument(zcs), c)), f64(rates::npv(zcs, disc, forecast)));
  EXPECT_EQ(f64(rate(Instrument(zcs), c)), f64(rates::rate(zcs, disc, forecast)));
  EXPECT_EQ(pillar_date(Instrument(zcs)), ymd(2030, 1, 5));

  rates::BasisSwapTerms bt;
  bt.effective = ymd(2025, 1, 2);
  bt.termination = ymd(2027, 1, 4);
  // A spread of 0.1 makes the basis swap's value depend on something besides the curve difference.
  bt.spread = 0.1;
  const auto sbs = rates::build_single_basis_swap(bt).value();
  EXPECT_EQ(f64(npv(Instrument(sbs), c)), f64(rates::npv(sbs, disc, forecast)));
  EXPECT_EQ(f64(rate(Instrument(sbs), c)), f64(rates::rate(sbs, disc, forecast)));

  // The future is filled in field by field rather than built, so no builder checks its dates.
  rates::IRFutureInstrument fut;
  fut.start = ymd(2025, 3, 19);
  fut.end = ymd(2025, 6, 18);
  fut.price = 95.5;
  fut.convexity_adjustment = 0.001;
  // The future reads the forecast curve alone, and its rate ignores the quote.
  EXPECT_EQ(f64(npv(Instrument(fut), PricingCurves{curve(0.01), forecast})),
            f64(rates::npv(fut, forecast)));
  // The rate is the plain forward over the future's period; neither the price 95.5 nor the 0.001
  // convexity adjustment enters it.
  EXPECT_EQ(f64(rate(Instrument(fut), c)), f64(forecast.forward_rate(fut.start, fut.end)));
  EXPECT_EQ(pillar_date(Instrument(fut)), ymd(2025, 6, 18));
}

// A basis swap's pillar is the later of its two legs' last period ends, an empty leg is passed
// over, and with both legs empty it raises an internal error.
TEST(Instrument, BasisSwapPillarIsTheLaterLegEnd) {
  rates::BasisSwapTerms bt;
  bt.effective = ymd(2025, 1, 2);
  bt.termination = ymd(2026, 1, 2);
  auto sbs = rates::build_single_basis_swap(bt).value();
  // Moving leg 1's end a week later makes leg 1 the later leg.
  sbs.leg1.periods.back().end = ymd(2026, 1, 9);
  EXPECT_EQ(pillar_date(Instrument(sbs)), ymd(2026, 1, 9));
  // Leg 2 ending a month later than leg 1 takes the pillar back.
  sbs.leg2.periods.back().end = ymd(2026, 2, 9);
  EXPECT_EQ(pillar_date(Instrument(sbs)), ymd(2026, 2, 9));
  // With leg 2 empty, the pillar falls back to leg 1's end rather than failing.
  sbs.leg2.periods.clear();
  EXPECT_EQ(pillar_date(Instrument(sbs)), ymd(2026, 1, 9));
  sbs.leg1.periods.clear();
  // The message text is checked as well as the error type.
  korb::test::expect_internal_error([&] { (void)pillar_date(Instrument(sbs)); },
                                    "SBS has no periods");
}

// An OIS with an empty float leg takes its pillar from the fixed leg's last end and throws
// InternalError once that leg is empty too.
TEST(Instrument, PillarDateFallsBackToTheFixedLegThenFails) {
  auto l = legs(ymd(2025, 2, 3), ymd(2026, 2, 3), 3.0);
  rates::OvernightIndexedSwap ois{l.fixed_leg, {}};
  ois.fixed_leg.periods.back().end = ymd(2026, 2, 4);
  EXPECT_EQ(pillar_date(Instrument(ois)), ymd(2026, 2, 4));
  ois.fixed_leg.periods.clear();
  EXPECT_THROW(pillar_date(Instrument(ois)), InternalError);
}

// A curve that answers through the Number forms of `inner` alone: its view without node terms.
class NumberForms final : public curves::CurveQuery {
 public:
  // Only a reference is stored, so `inner` must outlive this object. clone copies the reference,
  // so every clone reads the same inner curve.
  explicit NumberForms(const curves::CurveQuery& inner) : inner_(inner) {}
  Number discount_factor(Date d) const override { return inner_.discount_factor(d); }
  Number zero_rate(Date a, Date b) const override { return inner_.zero_rate(a, b); }
  Number forward_rate(Date a, Date b) const override { return inner_.forward_rate(a, b); }
  std::optional<Date> first_date() const override { return inner_.first_date(); }
  // Interpolation is unchanged, but the view is returned without node terms. Results priced
  // through this wrapper are therefore the Number sums that the comparisons below use as
  // reference.
  std::optional<curves::LogLinearView> log_linear_view() const override {
    const std::optional<curves::LogLinearView> view = inner_.log_linear_view();
    // When the inner curve has no log-linear view, neither does the wrapper.
    if (!view) return std::nullopt;
    return view->without_node_terms();
  }
  std::unique_ptr<curves::CurveQuery> clone() const override {
    return std::make_unique<NumberForms>(inner_);
  }

 private:
  const curves::CurveQuery& inner_;
};

// Dual nodes on the set `prefix`0.. of `width` variables: unit gradients when `width` is the
// node count, else dense pseudo-random ones.
curves::DiscountCurve dual_curve(double r, const std::string& prefix, std::size_t width) {
  // Variable names are the prefix followed by 0, 1, …, width − 1; from_distinct builds the
  // variable set from these names.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < width; ++i) names.push_back(prefix + std::to_string(i));
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(names);
  std::vector<Dual> values;
  const std::vector<Date> dates = node_dates();
  for (std::size_t i = 0; i < dates.size(); ++i) {
    std::vector<double> g(width, 0.0);
    // With width equal to the five nodes, row i is the unit vector e_i. Otherwise each entry is
    // sin(1 + 7i + 3j); for example, node 0 and variable 0 get sin(1) ≈ 0.841. This makes every
    // node depend on every variable.
    for (std::size_t j = 0; j < width; ++j)
      g[j] = width == dates.size() ? (i == j ? 1.0 : 0.0) : std::sin(1.0 + 7.0 * i + 3.0 * j);
    // The same discount factor formula as curve(), so only the gradients distinguish these nodes.
    const double df = std::exp(-r * (dates[i].ordinal() - dates[0].ordinal()) / 360.0);
    values.push_back(Dual{vars, g, df});
  }
  curves::NodeCurveFields f;
  // Log-linear interpolation on Dual node values.
  f.nodes = curves::Nodes(dates, values);
  f.interpolator = curves::LogLinear{};
  return curves::DiscountCurve::from_fields(std::move(f)).value();
}

// A curve of float nodes on the dates of dual_curve whose zero rate rises from `r` by 0.4 % a
// node, so its forward rates differ from period to period.
curves::DiscountCurve float_curve(double r) {
  // The zero rate at node i is r + 0.004·i; with r = 0.032, the node at 365 days gets exp(-0.036 ·
  // 365 / 360) ≈ 0.96416.
  const std::vector<Date> dates = node_dates();
  std::vector<double> values;
  for (std::size_t i = 0; i < dates.size(); ++i)
    values.push_back(std::exp(-(r + 0.004 * static_cast<double>(i)) *
                              (dates[i].ordinal() - dates[0].ordinal()) / 360.0));
  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(dates, values);
  f.interpolator = curves::LogLinear{};
  return curves::DiscountCurve::from_fields(std::move(f)).value();
}

// A flat-forward curve on the dates of dual_curve whose forwards per day rise from `r` / 360 by
// 0.2 % a year a node; of float forwards, or of duals on the set `prefix`0.. with unit gradients.
curves::ForwardCurve flat_forward_curve(double r, const std::string& prefix = "") {
  // Names and Dual values are built even when the prefix is empty, but only a non-empty prefix
  // puts them on the nodes.
  const std::vector<Date> dates = node_dates();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < dates.size(); ++i) names.push_back(prefix + std::to_string(i));
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(names);
  std::vector<double> values;
  std::vector<Dual> duals;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    // The per-day forward at node i is (r + 0.002·i) / 360; with r = 0.031, node 2 gets 0.035 /
    // 360 ≈ 9.72e-5.
    values.push_back((r + 0.002 * static_cast<double>(i)) / 360.0);
    std::vector<double> g(dates.size(), 0.0);
    g[i] = 1.0;
    duals.push_back(Dual{vars, g, values.back()});
  }
  curves::NodeCurveFields f;
  // An empty prefix selects float nodes; any other prefix selects Dual nodes with a unit gradient
  // per node.
  f.nodes = prefix.empty() ? curves::Nodes(dates, values) : curves::Nodes(dates, duals);
  f.interpolator = curves::FlatForward{};
  return curves::ForwardCurve::from_fields(std::move(f)).value();
}

// The leg sums whose derivatives are collected node by node give the values of the Number
// sums bit for bit and their gradients to 1e-12 of the largest element: unit and dense node
// gradients, discounting and forecasting on different variable sets, every fixing method
// (those without a closed form take the Number sums), spreads, payment lags, fixed and float
// coupons on different dates, periods beyond the last node, and curves of float nodes, alone
// (summed as floats) or beside curves of dual nodes, and flat-forward curves.
TEST(SwapLegs, DerivativesCollectedByNodeMatchTheNumberSums) {
  // unit has five variables, one per node, so its gradients are unit vectors. dense has three, so
  // its gradients are the sine values. other uses its own set "o", so discounting and forecasting
  // can differ in variables. flat has float nodes only.
  const curves::DiscountCurve unit = dual_curve(0.03, "u", 5), dense = dual_curve(0.035, "d", 3),
                              other = dual_curve(0.04, "o", 5), flat = float_curve(0.032);
  // forwards holds float flat-forward nodes; dual_forwards holds Dual ones on the set "f".
  const curves::ForwardCurve forwards = flat_forward_curve(0.031),
                             dual_forwards = flat_forward_curve(0.029, "f");
  struct Case {
    const curves::CurveQuery* disc;
    const curves::CurveQuery* forecast;
    cashflows::FixingMethod method;
    cashflows::SpreadMethod spread_method;
    double spread;
    std::optional<int32_t> lag;
    Date termination;
  };
  // Terminations in 2036 and 2040 run past the last node in 2035. Cases with a lag also get
  // quarterly fixed coupons below. Pairs mix Dual, float and flat-forward curves in both slots.
  const std::vector<Case> cases{
      {&unit, &unit, cashflows::fixing::RFRPaymentDelay{}, cashflows::SpreadMethod::NoneSimple, 0.0,
       std::nullopt, ymd(2034, 7, 5)},
      {&dense, &dense, cashflows::fixing::RFRObservationShift{2},
       cashflows::SpreadMethod::ISDACompounding, 0.25, 2, ymd(2040, 3, 5)},
      {&unit, &other, cashflows::fixing::RFRPaymentDelayAverage{},
       cashflows::SpreadMethod::NoneSimple, -0.1, std::nullopt, ymd(2031, 2, 5)},
      {&unit, &dense, cashflows::fixing::RFRLookback{2}, cashflows::SpreadMethod::NoneSimple, 0.1,
       std::nullopt, ymd(2028, 2, 5)},
      {&flat, &flat, cashflows::fixing::RFRObservationShift{2},
       cashflows::SpreadMethod::ISDACompounding, 0.25, 2, ymd(2036, 8, 5)},
      {&flat, &unit, cashflows::fixing::RFRPaymentDelay{}, cashflows::SpreadMethod::NoneSimple, 0.0,
       std::nullopt, ymd(2031, 2, 5)},
      {&dense, &flat, cashflows::fixing::RFRPaymentDelayAverage{},
       cashflows::SpreadMethod::NoneSimple, 0.1, std::nullopt, ymd(2029, 5, 5)},
      {&forwards, &forwards, cashflows::fixing::RFRPaymentDelay{},
       cashflows::SpreadMethod::NoneSimple, 0.1, std::nullopt, ymd(2033, 2, 5)},
      {&flat, &forwards, cashflows::fixing::RFRObservationShift{2},
       cashflows::SpreadMethod::ISDACompounding, 0.25, 2, ymd(2036, 8, 5)},
      {&unit, &dual_forwards, cashflows::fixing::RFRPaymentDelayAverage{},
       cashflows::SpreadMethod::NoneSimple, 0.0, std::nullopt, ymd(2030, 2, 5)},
  };
  // The fast result must hold the same Number alternative as the reference, and its real part must
  // match bit for bit. For Duals, the fast gradient is first mapped onto the reference's
  // variables, then each component must lie within 1e-12 of the reference's largest absolute
  // component. An all-zero reference gradient gives a scale of 0 and so demands exact equality.
  auto expect_same = [](const char* figure, const Number& fast, const Number& reference) {
    SCOPED_TRACE(figure);
    // ASSERT returns from the lambda on a mismatch, so the std::get below only runs when the
    // alternatives agree.
    ASSERT_EQ(fast.index(), reference.index());
    EXPECT_EQ(autodiff::real(fast), autodiff::real(reference));
    const Dual* ref = std::get_if<Dual>(&reference);
    if (ref == nullptr) return;
    const Dual f = autodiff::to_new_vars(std::get<Dual>(fast), ref->vars);
    double scale = 0.0;
    for (double x : ref->dual) scale = std::max(scale, std::abs(x));
    for (std::size_t i = 0; i < ref->dual.size(); ++i)
      EXPECT_LE(std::abs(f.dual[i] - ref->dual[i]), 1e-12 * scale) << "variable " << i;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fixing method " << c.method.index());
    rates::SwapTerms t;
    t.effective = ymd(2024, 11, 5);  // the first period starts before the first node
    t.termination = c.termination;
    t.frequency = calendar::Frequency::SemiAnnual;
    t.fixed_rate = 3.2;
    t.fixing_method = c.method;
    t.spread_method = c.spread_method;
    t.spread = c.spread;
    t.payment_lag = c.lag;
    rates::SwapLegs l = rates::build_swap_legs(t).value();
    // Rebuilding with quarterly frequency replaces only the fixed leg and keeps the semi-annual
    // float leg from the first build.
    if (c.lag) {
      // Quarterly fixed coupons against semi-annual float coupons: every other fixed payment
      // date is a float one.
      t.frequency = calendar::Frequency::Quarterly;
      l.fixed_leg = rates::build_swap_legs(t).value().fixed_leg;
    }
    const rates::InterestRateSwap irs{l.fixed_leg, l.float_leg, {}, {}, {}};
    // The unwrapped curves go down the node-by-node path; the wrappers give the reference Number
    // sums.
    const NumberForms disc(*c.disc), forecast(*c.forecast);
    // In each call below the fast result comes first and the reference second, matching
    // expect_same's parameters.
    expect_same("fixed coupons", rates::fixed_coupons_npv(l.fixed_leg, *c.disc),
                rates::fixed_coupons_npv(l.fixed_leg, disc));
    expect_same("fixed annuity", rates::fixed_annuity(l.fixed_leg, *c.disc),
                rates::fixed_annuity(l.fixed_leg, disc));
    expect_same("float annuity", rates::float_annuity(l.float_leg, *c.disc),
                rates::float_annuity(l.float_leg, disc));
    expect_same("float coupons", rates::float_coupons_npv(l.float_leg, *c.disc, *c.forecast),
                rates::float_coupons_npv(l.float_leg, disc, forecast));
    expect_same("npv", rates::npv(irs, *c.disc, *c.forecast), rates::npv(irs, disc, forecast));
    expect_same("rate", rates::rate(irs, *c.disc, *c.forecast), rates::rate(irs, disc, forecast));
  }
}

// Amortization given for both legs together or per leg picks a style; giving both kinds is
// rejected with the exact message below.
TEST(SwapLegs, AmortizationForBothLegsOrPerLegNeverBoth) {
  using rates::AmortizationStyle;
  EXPECT_EQ(rates::amortization_style(false, false).value(), AmortizationStyle::None);
  EXPECT_EQ(rates::amortization_style(true, false).value(), AmortizationStyle::BothLegs);
  EXPECT_EQ(rates::amortization_style(false, true).value(), AmortizationStyle::PerLeg);
  EXPECT_EQ(rates::amortization_style(true, true).error(),
            "Cannot specify both 'amortization' and 'fixed_amortization'/'float_amortization'. "
            "Use one style.");
}

// A discount curve rebuilt from the implied curve's node values must give the same discount
// factors and zero rates bit for bit.
TEST(BucketDelta, DiscountCurveStandInAnswersLikeTheImpliedCurve) {
  const auto source = curve(0.035);
  const auto ic =
      curves::IRImpliedCurve::from_curve(source, ymd(2025, 1, 2), {"1M", "6M", "1Y", "3Y", "10Y"},
                                         calendar::BusinessCalendar::weekends_only(),
                                         calendar::DayCountConvention::Act365F)
          .value();
  const auto stand_in = detail::as_discount_curve(ic, ic.nodes().values());
  // k runs from -30 to 3995 in steps of 7, so the dates run from before the curve's start to past
  // its 10Y tenor.
  for (int k = -30; k < 4000; k += 7) {
    const Date d = ymd(2025, 1, 2).add_days(k);
    SCOPED_TRACE(d.to_string());
    EXPECT_EQ(f64(stand_in.discount_factor(d)), f64(ic.discount_factor(d)));
    EXPECT_EQ(f64(stand_in.zero_rate(ymd(2025, 3, 3), d.add_days(5))),
              f64(ic.zero_rate(ymd(2025, 3, 3), d.add_days(5))));
  }
}

// Three tenors give four rows: row 0 is the start node with tenor "0D", and row i sits on node i.
TEST(BucketDelta, GradientOfOnePricingOnTheNodes) {
  const auto ic =
      curves::IRImpliedCurve::from_curve(curve(0.035), ymd(2025, 1, 2), {"1Y", "2Y", "5Y"},
                                         calendar::BusinessCalendar::weekends_only(),
                                         calendar::DayCountConvention::Act360)
          .value();
  auto l = legs(ymd(2025, 3, 3), ymd(2028, 3, 3), 3.0);
  const Instrument irs = rates::InterestRateSwap{l.fixed_leg, l.float_leg, {}, {}, {}};
  const std::vector<BucketDeltaRow> rows = bucket_delta(ic, irs);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].tenor, "0D");
  EXPECT_EQ(rows[3].date, ic.nodes().date(3));
  // Central differences of the float price on the same stand-in curve.
  const auto& values = std::get<std::vector<double>>(ic.nodes().values());
  // Row 0 is not bumped. Each other row's delta must match a central difference of the float NPV
  // with step 1e-6, within a relative 1e-6 plus an absolute 1e-3.
  for (std::size_t i = 1; i < values.size(); ++i) {
    SCOPED_TRACE(rows[i].tenor);
    auto bumped = [&](double h) {
      std::vector<double> v = values;
      v[i] += h;
      const auto c = detail::as_discount_curve(ic, v);
      return std::get<double>(npv(irs, PricingCurves{c, c}));
    };
    const double h = 1e-6;
    EXPECT_NEAR(rows[i].delta, (bumped(h) - bumped(-h)) / (2 * h),
                1e-6 * std::abs(rows[i].delta) + 1e-3);
  }
  // A deposit before the first tenor depends on the first two nodes only.
  const Instrument dep = rates::DepositInstrument{ymd(2025, 1, 2), ymd(2025, 6, 2), 1e6, 0.03,
                                                  calendar::DayCountConvention::Act360};
  // The deposit ends on 2025-06-02, before the 1Y node, so the deltas on the 2Y and 5Y nodes must
  // be exactly zero.
  const auto dep_rows = bucket_delta(ic, dep);
  EXPECT_NE(dep_rows[1].delta, 0.0);
  EXPECT_EQ(dep_rows[2].delta, 0.0);
  EXPECT_EQ(dep_rows[3].delta, 0.0);
}

}  // namespace
}  // namespace korb::instruments
