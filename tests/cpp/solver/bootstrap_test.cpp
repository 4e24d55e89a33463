// Failure texts and node writes of the node-by-node bootstrap.

#include "solver/bootstrap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "marketcurves/curve_test_support.hpp"

namespace korb::solver::bootstrap {
namespace {

using curves::test::internal_message;
using curves::test::node_curve;
using curves::test::ymd;
using V = std::vector<double>;

const std::vector<Date> kDates = {ymd(2025, 1, 2), ymd(2025, 7, 2), ymd(2026, 1, 2)};

std::vector<CurveRef> discount_curves() {
  return {node_curve<curves::DiscountCurve>(curves::Nodes(kDates, V{1.0, 0.98, 0.96}))};
}

BootstrapInstrument deposit(Date end, double target, std::size_t disc = 0) {
  return {instruments::rates::DepositInstrument{kDates[0], end, 1e6, 0.0,
                                                calendar::DayCountConvention::Act360},
          target, disc, std::nullopt, "dep"};
}

TEST(Bootstrap, FailureTexts) {
  struct Case {
    BootstrapError error;
    const char* text;
  };
  const Case cases[] = {
      {CountMismatch{3, 2}, "Bootstrap instrument count mismatch: 3 instruments vs 2 nodes"},
      {NodeFailed{1, "6m", "No sign change"}, "Bootstrap node 1 (6m) failed: No sign change"},
      {OuterIterationFailed{1.234e-9, 4},
       "Bootstrap outer iteration failed: max residual 1.23e-9 at node 4"},
      {Interrupted{3}, "Bootstrap interrupted after 3 passes"},
      {CurveIndexOutOfRange{"dep", 9, 1},
       "Instrument 'dep': curve index 9 out of range (have 1 "
       "curves)"},
  };
  for (const Case& c : cases) EXPECT_EQ(message(c.error), c.text);
}

TEST(Bootstrap, CountsFreeNodesBeforePricing) {
  std::vector<CurveRef> curves = discount_curves();
  // Curve position 9 is refused, after the count and before any pricing.
  const std::vector<BootstrapInstrument> three(3, deposit(kDates[1], 0.03, 9));
  EXPECT_EQ(bootstrap(three, curves, 0, {}), BootstrapError(CountMismatch{3, 2}));
  const std::vector<BootstrapInstrument> two(2, deposit(kDates[1], 0.03, 9));
  EXPECT_EQ(bootstrap(two, curves, 0, {}),
            BootstrapError(CurveIndexOutOfRange{two[0].label, 9, curves.size()}));
  EXPECT_EQ(get_node_values(curves[0]), (V{1.0, 0.98, 0.96}));
  EXPECT_NE(internal_message([&] { static_cast<void>(bootstrap({}, curves, 1, {})); }), "");
}

TEST(Bootstrap, CalibratesFreeNodesAndKeepsTheFirst) {
  std::vector<CurveRef> curves = discount_curves();
  const BootstrapSettings settings{1e-13, 10, 100, 0.5, 1.2};
  const std::vector<BootstrapInstrument> deps = {deposit(kDates[1], 0.030),
                                                 deposit(kDates[2], 0.032)};
  EXPECT_EQ(bootstrap(deps, curves, 0, settings), std::nullopt);
  const V v = get_node_values(curves[0]);
  EXPECT_EQ(v[0], 1.0);
  // A deposit to a node date prices off that node's discount factor alone.
  EXPECT_NEAR(v[1], 1.0 / (1.0 + 0.030 * 181.0 / 360.0), 1e-13);
  EXPECT_NEAR(v[2], 1.0 / (1.0 + 0.032 * 365.0 / 360.0), 1e-13);
  EXPECT_EQ(curve_nodes(curves[0]).kind(), 0u);
  // With no pass allowed, the residuals of the calibrated curve are reported all the same.
  const auto error = bootstrap(deps, curves, 0, BootstrapSettings{1e-13, 0, 100, 0.5, 1.2});
  ASSERT_TRUE(error.has_value());
  EXPECT_LT(std::get<OuterIterationFailed>(*error).max_residual, 1e-13);
}

TEST(Bootstrap, AStopCheckIsAskedBeforeEachNodeAndEndsThePassThere) {
  // Two quotes of one deposit: each pass meets one and misses the other, so the passes run out.
  const std::vector<BootstrapInstrument> conflicting = {deposit(ymd(2025, 10, 2), 0.030),
                                                        deposit(ymd(2025, 10, 2), 0.031)};
  const BootstrapSettings three_passes{1e-13, 3, 100, 0.5, 1.2};
  int calls = 0;
  auto never = [&] { return ++calls < 0; };
  std::vector<CurveRef> curves = discount_curves();
  EXPECT_TRUE(std::holds_alternative<OuterIterationFailed>(
      *bootstrap(conflicting, curves, 0, three_passes, StopCheck(never))));
  // Once per node of each pass: a long pass waits no more than one node's search for a stop.
  EXPECT_EQ(calls, 6);
  // Stopped at a node, the bootstrap asks no more and names the passes it finished.
  for (int at = 1; at <= 6; ++at) {
    calls = 0;
    auto stop_at = [&] { return ++calls == at; };
    curves = discount_curves();
    EXPECT_EQ(bootstrap(conflicting, curves, 0, three_passes, StopCheck(stop_at)),
              BootstrapError(Interrupted{static_cast<std::size_t>((at - 1) / 2)}));
    EXPECT_EQ(calls, at);
  }
}

TEST(Bootstrap, SetNodeValueChecksPositionsAndRebuildsForwardIntegrals) {
  std::vector<CurveRef> curves = discount_curves();
  EXPECT_NE(internal_message([&] { set_node_value(curves, 1, 0, 0.5); }), "");
  EXPECT_NE(internal_message([&] { set_node_value(curves, 0, 3, 0.5); }), "");
  const V rates = {0.0001, 0.0002, 0.0003};
  curves.push_back(curves::test::node_curve<curves::ForwardCurve>(
      curves::Nodes(kDates, rates), calendar::DayCountConvention::Act365F, curves::LogLinear{},
      "fwd"));
  set_node_value(curves, 1, 1, 0.0005);
  const auto fresh = curves::test::node_curve<curves::ForwardCurve>(
      curves::Nodes(kDates, V{0.0001, 0.0005, 0.0003}), calendar::DayCountConvention::Act365F,
      curves::LogLinear{}, "fwd");
  for (Date d : {ymd(2025, 3, 1), ymd(2025, 10, 1), ymd(2027, 1, 1)}) {
    EXPECT_EQ(autodiff::real(as_query(curves[1]).discount_factor(d)),
              autodiff::real(fresh.discount_factor(d)));
  }
}

}  // namespace
}  // namespace korb::solver::bootstrap
