/*
 * Tests of `Nodes`, the dated value list under every curve, and of the interpolator entry points
 * that read it. `ensure_first_df_one` is checked on floats, on Duals and on an empty list. The
 * constructor is checked to rebind Dual values to one shared variable set. `sort_keys` and
 * `set_values_as_f64` are checked to keep dates, values and day numbers aligned. The log-linear
 * fast path is compared bit for bit with the generic kernel, and the names the interpolator parser
 * accepts are listed.
 */
#include "marketcurves/nodes.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "core/internal_error.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
#include "marketcurves/interpolation/simple.hpp"

namespace korb::curves {
namespace {

using V = std::vector<double>;
Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

// 1 + 1 ulp is kept as already one, while 1 + 2 ulp, like 0.98, is reset to exactly 1.0. Only the
// first value changes.
TEST(Nodes, EnsureFirstDfOneUsesAStrictTolerance) {
  struct Case {
    double first, expected;
  } cases[] = {{0.98, 1.0}, {1.0000000000000002, 1.0000000000000002}, {1.0000000000000004, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Nodes n({ymd(2025, 1, 2), ymd(2026, 1, 2)}, V{c.first, 0.95});
    n.ensure_first_df_one();
    EXPECT_EQ(std::get<V>(n.values()), (V{c.expected, 0.95}));
  }
  Nodes empty;
  // On an empty list the call does nothing and does not throw.
  empty.ensure_first_df_one();
  EXPECT_TRUE(empty.empty());
}

// The first value becomes the constant 1.0, with zero derivatives, on its original variable set.
// The second node keeps its gradient {1, 0}.
TEST(Nodes, DualFirstValueBecomesAConstantOnItsSet) {
  const Dual a = Dual::try_new({"a", "b"}, {1.0, 0.0}, 0.99).value();
  Dual b = a;
  b.real = 0.95;
  Nodes n({ymd(2025, 1, 2), ymd(2026, 1, 2)}, std::vector<Dual>{a, b});
  n.ensure_first_df_one();
  const Dual first = std::get<Dual>(n.get_value_at_index(0));
  EXPECT_EQ(first.real, 1.0);
  EXPECT_EQ(first.vars.get(), a.vars.get());
  EXPECT_EQ(first.dual, (V{0.0, 0.0}));
  EXPECT_EQ(std::get<Dual>(n.get_value_at_index(1)).dual, (V{1.0, 0.0}));
  // Index 2 is past the two nodes and raises an internal error.
  EXPECT_THROW(n.get_value_at_index(2), InternalError);
}

// Sets naming the first value's variables in its order come to share its object; any other set
// is kept.
TEST(Nodes, DualsOnEqualSetsShareTheFirstSet) {
  const Dual a = Dual::try_new({"a", "b"}, {1.0, 0.0}, 0.99).value();
  const Dual b = Dual::try_new({"a", "b"}, {0.0, 1.0}, 0.97).value();
  const Dual c = Dual::try_new({"b", "a"}, {1.0, 0.0}, 0.95).value();
  // `a` and `b` name the same variables in the same order but hold distinct set objects, so any
  // sharing below comes from the `Nodes` constructor.
  ASSERT_NE(a.vars.get(), b.vars.get());
  Nodes n({ymd(2025, 1, 2), ymd(2026, 1, 2), ymd(2027, 1, 2)}, std::vector<Dual>{a, b, c});
  const auto& v = std::get<std::vector<Dual>>(n.values());
  EXPECT_EQ(v[0].vars.get(), a.vars.get());
  EXPECT_EQ(v[1].vars.get(), a.vars.get());
  EXPECT_EQ(v[2].vars.get(), c.vars.get());
  // Rebinding `b` to `a`'s set keeps its own derivatives and value.
  EXPECT_EQ(v[1].dual, (V{0.0, 1.0}));
  EXPECT_EQ(v[1].real, 0.97);
}

// The log-linear discount factor of Dual nodes on one set against the Dual arithmetic of the
// generic kernel, bit for bit in the value and every derivative: before, on, between and after
// the nodes.
TEST(Interpolator, LogLinearDualNodesMatchTheDualArithmetic) {
  std::vector<Date> dates{ymd(2025, 1, 2), ymd(2025, 4, 2), ymd(2026, 1, 2), ymd(2030, 1, 2)};
  // Several gradients carry more than one nonzero entry, and variable e appears only on the last
  // node. This makes the check cover mixed derivative columns, not just unit gradients.
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct({"a", "b", "c", "d", "e"});
  const std::vector<Dual> values{Dual{vars, {1.0, 0.0, 0.0, 0.0, 0.0}, 1.0},
                                 Dual{vars, {0.0, 1.0, 0.0, 0.5, 0.0}, 0.9921},
                                 Dual{vars, {0.0, 0.0, 1.0, -0.25, 0.0}, 0.9655},
                                 Dual{vars, {0.0, 0.0, 0.3, 0.0, 1.0}, 0.8502}};
  const Nodes nodes(dates, values);
  // Node offsets are 0, 90, 365 and 1826 days. The offsets -40, 89/90/91, 365/366, 1826/1827 and
  // 2000 land before, beside, on and after the nodes.
  for (int k : {-40, 0, 1, 45, 89, 90, 91, 200, 365, 366, 1000, 1826, 1827, 2000}) {
    const Date d = dates[0].add_days(k);
    SCOPED_TRACE(d.to_string());
    const Dual fast = std::get<Dual>(interpolated_value(LogLinear{}, nodes, d));
    // The generic kernel receives the ordinal day numbers as doubles, the same axis
    // `Nodes::day_numbers` holds.
    const Dual generic = interpolate_simple<Dual>(SimpleScheme::LogLinear, nodes.day_numbers(),
                                                  values, static_cast<double>(d.ordinal()));
    EXPECT_EQ(fast.vars.get(), vars.get());
    EXPECT_EQ(std::bit_cast<uint64_t>(fast.real), std::bit_cast<uint64_t>(generic.real));
    ASSERT_EQ(fast.dual.size(), generic.dual.size());
    for (std::size_t i = 0; i < fast.dual.size(); ++i)
      EXPECT_EQ(std::bit_cast<uint64_t>(fast.dual[i]), std::bit_cast<uint64_t>(generic.dual[i]))
          << "variable " << i;
  }
}

TEST(Nodes, SortAndReplaceValues) {
  Nodes n({ymd(2026, 1, 2), ymd(2025, 1, 2), ymd(2027, 1, 2)}, V{2.0, 1.0, 3.0});
  // Sorting moves each value with its date, so 2.0 stays paired with 2026-01-02.
  n.sort_keys();
  EXPECT_EQ(n.dates(), (std::vector<Date>{ymd(2025, 1, 2), ymd(2026, 1, 2), ymd(2027, 1, 2)}));
  EXPECT_EQ(std::get<V>(n.values()), (V{1.0, 2.0, 3.0}));
  EXPECT_EQ(n.day_numbers()[0], static_cast<double>(ymd(2025, 1, 2).ordinal()));
  // Two values for three dates are refused with an internal error, and the nodes are not changed.
  EXPECT_THROW(n.set_values_as_f64({1.0, 0.97}), InternalError);
  n.set_values_as_f64({1.0, 0.97, 0.93});
  EXPECT_EQ(n.kind(), 0u);
  EXPECT_EQ(std::get<double>(n.get_value_at_index(2)), 0.93);
}

TEST(Interpolator, NamesAndDispatch) {
  // Names are case-sensitive: "Linear" is unknown although "linear" is listed.
  EXPECT_FALSE(interpolator_from_str("Linear"));
  EXPECT_EQ(interpolator_from_str("Linear").error(),
            "Unknown interpolation method: 'Linear'. Use: 'log_linear', 'linear', "
            "'linear_zero_rate', 'flat_forward', 'flat_backward', 'spline', 'natural_cubic', "
            "'log_cubic', 'hermite', 'monotone_cubic', 'convex_monotone'");
  // As asserted here, the interpolator parsed from "spline" reports its name as "log_linear".
  EXPECT_EQ(interpolator_name(*interpolator_from_str("spline")), "log_linear");
  const Nodes n({ymd(2025, 1, 1), ymd(2026, 1, 1)}, V{1.0, 0.96});
  const Number v = interpolated_value(*interpolator_from_str("log_linear"), n, ymd(2025, 7, 2));
  // From 2025-01-01 to 2025-07-02 is 182 of the 365 days between the nodes, so log-linear gives
  // 0.96^(182/365).
  EXPECT_NEAR(std::get<double>(v), std::pow(0.96, 182.0 / 365.0), 1e-15);
}

}  // namespace
}  // namespace korb::curves
