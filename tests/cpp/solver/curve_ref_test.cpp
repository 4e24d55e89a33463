// Free-node bookkeeping of the solver's curves: unknowns, offsets, dual nodes and writes.

#include "solver/curve_ref.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "marketcurves/curve_test_support.hpp"

namespace korb::solver {
namespace {

using curves::test::d_of;
using curves::test::node_curve;
using curves::test::ymd;
using V = std::vector<double>;

// Six node dates, so nodes_of can take at most six values; the later tests check dates that fall
// before, between and past them (2040 lies beyond the last node).
const std::vector<Date> kDates = {ymd(2025, 1, 2), ymd(2026, 1, 2), ymd(2027, 1, 4),
                                  ymd(2029, 1, 2), ymd(2032, 1, 2), ymd(2035, 1, 2)};

// Pairs the first values.size() dates with the values: three values get the first three dates.
curves::Nodes nodes_of(const V& values) {
  return curves::Nodes(std::vector<Date>(kDates.begin(), kDates.begin() + values.size()), values);
}

// The leading 1.0 is the discount curve's fixed first node, which collect_var_values leaves out.
const V kDfs = {1.0, 0.97, 0.94, 0.88, 0.80, 0.72};
const V kRates = {0.030, 0.031, 0.033, 0.034, 0.036, 0.037};

// The one flag picks both the interpolator passed with the spline (LogLinear or FlatForward) and
// the spline's final argument, so the discount sample and the line sample differ in both.
curves::Interpolator spline_of(const curves::Nodes& nodes, bool log) {
  return curves::build_spline(
      nodes, std::nullopt, curves::SplineEndpoint::NotAKnot,
      log ? curves::Interpolator{curves::LogLinear{}} : curves::Interpolator{curves::FlatForward{}},
      log);
}

// Every curve kind under every scheme family whose derived state a write must rebuild.
std::vector<CurveRef> sample_curves() {
  // Each call builds new curves, so a test that has changed its copies can call it again for
  // untouched ones, as the delta test does for its expected values.
  const curves::Nodes df = nodes_of(kDfs);
  const curves::Nodes rates = nodes_of(kRates);
  return {
      node_curve<curves::DiscountCurve>(df),
      node_curve<curves::DiscountCurve>(df, calendar::DayCountConvention::Act365F,
                                        spline_of(df, true)),
      node_curve<curves::DiscountCurve>(df, calendar::DayCountConvention::Act365F,
                                        curves::rebuild_interpolator(curves::LogCubic{}, df)),
      node_curve<curves::LineCurve>(rates, calendar::DayCountConvention::Act365F,
                                    spline_of(rates, false)),
      curves::CreditImpliedCurve::build({rates, calendar::DayCountConvention::Act365F, 0.4, "cds"})
          .value(),
      node_curve<curves::ForwardCurve>(rates, calendar::DayCountConvention::Act365F,
                                       curves::LogLinear{}, "fwd"),
      node_curve<curves::ForwardCurve>(rates, calendar::DayCountConvention::Act365F,
                                       curves::NaturalCubic{}, "fwd_cubic"),
  };
}

// A curve of the same kind and scheme built from scratch on `values`.
CurveRef rebuilt_from(const CurveRef& curve, const V& values) {
  // Copying first keeps the variant alternative of the input, so the visitor only swaps the nodes
  // inside it.
  CurveRef fresh = curve;
  std::visit(
      [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        // A credit curve is rebuilt through build from its convention, recovery rate and id;
        // value() is taken unchecked, so a failed build ends the test.
        if constexpr (std::is_same_v<C, curves::CreditImpliedCurve>) {
          c = C::build({nodes_of(values), c.convention(), c.recovery_rate(), c.id()}).value();
        } else {
          // Other kinds keep every field but the nodes, so scheme, convention and id match the
          // curve under test.
          curves::NodeCurveFields f = c.fields();
          f.nodes = nodes_of(values);
          c = C::from_fields(std::move(f)).value();
        }
      },
      fresh);
  return fresh;
}

TEST(CurveRef, UnknownsAndOffsetsFollowTheCurveKinds) {
  // A discount curve's first node is fixed; every node of the others is free (a credit curve
  // may have one).
  std::vector<CurveRef> curves = {
      node_curve<curves::DiscountCurve>(nodes_of({1.0, 0.9, 0.8})),
      node_curve<curves::LineCurve>(nodes_of({0.01, 0.02})),
      curves::CreditImpliedCurve::build(
          {nodes_of({0.01}), calendar::DayCountConvention::Act360, 0.4, "c"})
          .value(),
  };
  // Three discount nodes less the fixed first give 2 unknowns; the one-node credit curve gives 1.
  EXPECT_EQ(unknown_count(curves[0]), 2u);
  EXPECT_EQ(unknown_count(curves[2]), 1u);
  // Offsets are running sums of unknown counts: 0, then 0+2, then 2+2, for 5 unknowns in all.
  EXPECT_EQ(variable_offsets(curves), (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(total_unknowns(curves), 5u);
  EXPECT_EQ(collect_var_values(curves), (V{0.9, 0.8, 0.01, 0.02, 0.01}));
}

TEST(CurveRef, DualNodesKeepRealPartsAndRestoreWritesFloats) {
  std::vector<CurveRef> curves = sample_curves();
  const std::vector<std::size_t> offsets = variable_offsets(curves);
  const std::size_t u = total_unknowns(curves);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < u; ++i) names.push_back("x" + std::to_string(i));
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(names);
  const V before = collect_var_values(curves);
  // Each curve writes its duals at its own offset into one shared set of u variables.
  for (std::size_t c = 0; c < curves.size(); ++c) write_dual_nodes(curves[c], vars, offsets[c]);
  for (const CurveRef& c : curves) {
    SCOPED_TRACE(curve_id(c));
    // Kind 1 is the dual node storage after the write; kind 0, checked after restore, is floats.
    ASSERT_EQ(curve_nodes(c).kind(), 1u);
    const auto& duals = std::get<std::vector<Dual>>(curve_nodes(c).values());
    for (const Dual& d : duals) EXPECT_EQ(d.vars, vars);  // one set object for every node
  }
  // The fixed first discount factor is a constant; free node j is variable offset + j.
  const auto& first = std::get<std::vector<Dual>>(curve_nodes(curves[1]).values());
  // Curve 0 has five unknowns, so curve 1 starts at offset 5; its node 2 is free node 1 and so
  // variable 6.
  EXPECT_EQ(first[0].dual, V(u, 0.0));
  EXPECT_EQ(first[2].dual[offsets[1] + 1], 1.0);
  // Writing duals leaves the real parts, and so the collected values, unchanged.
  EXPECT_EQ(collect_var_values(curves), before);

  restore_values(curves, before);
  for (std::size_t c = 0; c < curves.size(); ++c) {
    SCOPED_TRACE(curve_id(curves[c]));
    EXPECT_EQ(curve_nodes(curves[c]).kind(), 0u);
  }
  EXPECT_EQ(collect_var_values(curves), before);
}

TEST(CurveRef, ApplyDeltaAgreesWithCurvesBuiltFromTheNewValues) {
  std::vector<CurveRef> curves = sample_curves();
  const V values = collect_var_values(curves);
  V delta(values.size());
  // i % 4 cycles the steps through -0.0015, -0.0005, 0.0005 and 0.0015.
  for (std::size_t i = 0; i < delta.size(); ++i)
    delta[i] = 0.001 * static_cast<double>(i % 4) - 0.0015;
  apply_delta(curves, values, delta);
  const std::vector<std::size_t> offsets = variable_offsets(curves);
  for (std::size_t c = 0; c < curves.size(); ++c) {
    SCOPED_TRACE(std::to_string(c) + " " + curve_id(curves[c]));
    // A fresh sample supplies the fixed first nodes; free nodes take their shifted values below.
    V expected = get_node_values(sample_curves()[c]);
    for (std::size_t i = first_free_node(curves[c]); i < expected.size(); ++i) {
      // Maps node i to its global unknown: for a discount curve at offset 0, node 1 is unknown 0.
      const std::size_t k = offsets[c] + i - first_free_node(curves[c]);
      expected[i] = values[k] + delta[k];
    }
    EXPECT_EQ(get_node_values(curves[c]), expected);
    const CurveRef fresh = rebuilt_from(curves[c], expected);
    // Exact equality with a curve built from scratch means apply_delta must rebuild any derived
    // state as a fresh build does.
    for (Date d : {ymd(2025, 7, 1), ymd(2027, 11, 30), ymd(2033, 6, 15), ymd(2040, 1, 1)}) {
      EXPECT_EQ(autodiff::real(as_query(curves[c]).discount_factor(d)),
                autodiff::real(as_query(fresh).discount_factor(d)))
          << d.to_string();
    }
  }
}

// Moving the real parts under dual nodes leaves the curve that writing fresh duals on the moved
// values builds: the same values and derivatives at every date, and a second write of the same
// duals changes nothing. Float nodes stay floats.
TEST(CurveRef, RealPartsMovedUnderDualNodesAreFreshDualsOnTheNewValues) {
  const std::vector<CurveRef> base = sample_curves();
  const std::size_t u = total_unknowns(base);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < u; ++i) names.push_back("x" + std::to_string(i));
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(names);
  const std::vector<std::size_t> offsets = variable_offsets(base);
  const V values = collect_var_values(base);
  V delta(u);
  // i % 5 cycles the steps through -0.0012, -0.0005, 0.0002, 0.0009 and 0.0016.
  for (std::size_t i = 0; i < u; ++i) delta[i] = 0.0007 * static_cast<double>(i % 5) - 0.0012;

  // moved gets duals then real shifts, fresh gets float shifts then duals, floats gets real shifts
  // with no duals at all.
  std::vector<CurveRef> moved = base, fresh = base, floats = base;
  for (std::size_t c = 0; c < base.size(); ++c) write_dual_nodes(moved[c], vars, offsets[c]);
  apply_delta_to_reals(moved, values, delta);
  apply_delta(fresh, values, delta);
  apply_delta_to_reals(floats, values, delta);
  for (std::size_t c = 0; c < base.size(); ++c) {
    SCOPED_TRACE(std::to_string(c) + " " + curve_id(base[c]));
    // The buffer address before the second write; equality after it shows the same set and offsets
    // reuse the dual vector instead of replacing it.
    const Dual* kept = std::get<std::vector<Dual>>(curve_nodes(moved[c]).values()).data();
    write_dual_nodes(moved[c], vars, offsets[c]);
    EXPECT_EQ(std::get<std::vector<Dual>>(curve_nodes(moved[c]).values()).data(), kept);
    write_dual_nodes(fresh[c], vars, offsets[c]);
    EXPECT_EQ(curve_nodes(floats[c]).kind(), 0u);
    EXPECT_EQ(get_node_values(floats[c]), get_node_values(moved[c]));
    // The stored log values must match too, not only the answers at the test dates.
    EXPECT_EQ(curve_nodes(moved[c]).log_values(), curve_nodes(fresh[c]).log_values());
    for (Date d : {ymd(2025, 7, 1), ymd(2027, 11, 30), ymd(2033, 6, 15), ymd(2040, 1, 1)}) {
      const Number a = as_query(moved[c]).discount_factor(d);
      const Number b = as_query(fresh[c]).discount_factor(d);
      EXPECT_EQ(autodiff::real(a), autodiff::real(b)) << d.to_string();
      // Gradients are compared only where the fresh curve answers with a Dual.
      if (std::holds_alternative<Dual>(b)) {
        EXPECT_EQ(std::get<Dual>(a).dual, std::get<Dual>(b).dual);
      }
    }
  }
  // Duals on another set object, or at other positions, are written anew.
  CurveRef other = moved[0];
  // A new set object with the same names still counts as different, so the nodes are rewritten
  // onto it.
  write_dual_nodes(other, autodiff::VarSet::from_distinct(names), offsets[0]);
  EXPECT_NE(std::get<std::vector<Dual>>(curve_nodes(other).values()).front().vars, vars);
  other = moved[0];
  // At offset 1, curve 0's node 1 (its free node 0) becomes variable 1, leaving variable 0 with a
  // zero derivative.
  write_dual_nodes(other, vars, 1);
  EXPECT_EQ(std::get<std::vector<Dual>>(curve_nodes(other).values())[1].dual[1], 1.0);
  EXPECT_EQ(std::get<std::vector<Dual>>(curve_nodes(other).values())[1].dual[0], 0.0);
}

// Between nodes, a spline answers with the derivatives of every node its piece depends on, equal
// to finite differences of rebuilt float curves.
TEST(CurveRef, SplineTablesFromDualNodesCarryDerivativesBetweenNodes) {
  for (const CurveRef& base : sample_curves()) {
    SCOPED_TRACE(curve_id(base));
    CurveRef curve = base;
    const std::size_t u = unknown_count(curve);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < u; ++i) names.push_back("v" + std::to_string(i));
    // Offset 0 and names v0.. cover only this curve's unknowns, so d_of can look each one up by
    // name.
    write_dual_nodes(curve, autodiff::VarSet::from_distinct(names), 0);
    // Lies between the 2029 and 2032 nodes, inside one spline piece.
    const Date d = ymd(2030, 4, 17);
    const Number df = as_query(curve).discount_factor(d);
    // Collects the float values of this one curve, the base that the steps shift.
    const V values = collect_var_values(std::span<const CurveRef>(&base, 1));
    const double h = 1e-6;
    for (std::size_t j = 0; j < u; ++j) {
      std::vector<CurveRef> up = {base};
      std::vector<CurveRef> down = {base};
      V step(u, 0.0);
      step[j] = h;
      apply_delta(up, values, step);
      step[j] = -h;
      apply_delta(down, values, step);
      // Central difference: the up and down curves each move one unknown by h = 1e-6, and the gap
      // is divided by 2h.
      const double fd = (autodiff::real(as_query(up[0]).discount_factor(d)) -
                         autodiff::real(as_query(down[0]).discount_factor(d))) /
                        (2 * h);
      // The tolerance is 1e-7, relative to the finite difference once that exceeds 1 in size.
      EXPECT_NEAR(d_of(df, names[j]), fd, 1e-7 * std::max(1.0, std::abs(fd))) << names[j];
    }
  }
}

}  // namespace
}  // namespace korb::solver
