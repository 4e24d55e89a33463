/*
 * Tests the first- and second-order duals: how a Dual or Dual2 is built from names, a gradient and
 * a value, how the shared variable set drops repeated names and finds names, how operands on
 * different sets are aligned before arithmetic, and the derivative rules of operators and
 * functions. The helpers make and make2 unwrap `try_new` for constructions expected to succeed,
 * while refusals are checked on `try_new` itself. Alignment tests compare set pointers, since a
 * result may reuse one operand's set object instead of building a new one.
 */
#include "autodiff/dual.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/internal_error.hpp"

namespace korb::autodiff {
namespace {

using V = std::vector<double>;
using S = std::vector<std::string>;

// An empty gradient seeds 1.0 for each distinct name, as the first test shows.
Dual make(const S& names, const V& grad, double real) {
  return Dual::try_new(names, grad, real).value();
}

Dual2 make2(const S& names, const V& grad, const V& h, double real) {
  return Dual2::try_new(names, grad, h, real).value();
}

// A single value for {"x","x"} goes to the one collapsed name, but two values are refused: the
// gradient length is checked against the distinct names, not the given ones.
TEST(DualConstruction, SeedsAndCollapsesRepeatedNames) {
  EXPECT_EQ(make({"x", "y"}, {}, 3.0).dual, (V{1.0, 1.0}));
  const Dual xx = make({"x", "x"}, {}, 0.0);
  EXPECT_EQ(xx.vars->names(), (S{"x"}));
  EXPECT_EQ(xx.dual, (V{1.0}));
  EXPECT_EQ(make({"x", "x"}, {5.0}, 0.0).dual, (V{5.0}));
  auto bad = Dual::try_new({"x", "x"}, {1.0, 2.0}, 0.0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "`vars` and `dual` must have the same length.");
  const Dual empty = make({}, {}, 1.0);
  EXPECT_EQ(empty.vars->size(), 0u);
  EXPECT_TRUE(empty.dual.empty());
}

TEST(VarSet, RepeatedNamesKeepTheirFirstPosition) {
  // Long names live outside the string object, short ones inside it: both are found.
  const std::string long_name(40, 'n');
  // Worked: {b, long, a, b, long, c, a} keeps {b, long, a, c}, each at its first position.
  const VarsPtr set = VarSet::from_names({"b", long_name, "a", "b", long_name, "c", "a"});
  EXPECT_EQ(set->names(), (S{"b", long_name, "a", "c"}));
  for (std::size_t i = 0; i < set->size(); ++i) EXPECT_EQ(set->find(set->name(i)), i);
  EXPECT_EQ(set->find("d"), VarSet::npos);
}

TEST(VarsRelation, ClassifiesSetPairs) {
  struct Case {
    S lhs, rhs;
    VarsRelation expected;
  } cases[] = {
      {{"a", "b"}, {"a", "b"}, VarsRelation::Equal},
      {{"a", "b"}, {"b", "a"}, VarsRelation::Superset},
      {{"a", "b", "c"}, {"c"}, VarsRelation::Superset},
      {{"a"}, {"a", "b"}, VarsRelation::Subset},
      {{"a", "c"}, {"a", "b"}, VarsRelation::Different},
      {{"a"}, {"b", "c"}, VarsRelation::Different},
  };
  for (const auto& c : cases) {
    // The trace shows the two sizes as digits, e.g. 21 for two names against one.
    SCOPED_TRACE(c.lhs.size() * 10 + c.rhs.size());
    // Each operand has its own set object, so {a,b} against {b,a} is Superset, not Equal: Equal
    // needs the same order.
    EXPECT_EQ(vars_cmp(make(c.lhs, {}, 0), make(c.rhs, {}, 0)), c.expected);
  }
  const Dual x = make({"x"}, {}, 0);
  // Only a dual compared with itself shares one set object.
  EXPECT_EQ(vars_cmp(x, x), VarsRelation::SameObject);
}

TEST(VarSet, FindsNamesInSmallAndLargeSets) {
  // Small sets are searched name by name, large ones through their index: both keep the first
  // position of a repeated name and miss names they lack.
  for (const std::size_t n : {1, 2, 7, 8, 9, 40}) {
    SCOPED_TRACE(n);
    S names;
    for (std::size_t i = 0; i < n; ++i) names.push_back("v" + std::to_string(i));
    // Worked for n = 2: the names given are {v1, v0, v1, v0}, and the set keeps {v1, v0}, dropping
    // the later repeats.
    S given = names;
    given.push_back("v0");
    given.insert(given.begin(), names.back());
    const VarsPtr set = VarSet::from_names(given);
    S expected{names.back()};
    expected.insert(expected.end(), names.begin(), names.end() - 1);
    EXPECT_EQ(set->names(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(set->find(expected[i]), i);
    EXPECT_EQ(set->find("v"), VarSet::npos);
    EXPECT_EQ(set->find("w0"), VarSet::npos);
    EXPECT_EQ(set->find(""), VarSet::npos);
    // `from_distinct` keeps the given order, so the last name sits at n - 1.
    EXPECT_EQ(VarSet::from_distinct(names)->find(names.back()), n - 1);
  }
}

TEST(Alignment, UsesTheSetTheRelationNames) {
  // Superset: lhs's own set and order, derivatives summed by name.
  const Dual ab = make({"a", "b"}, {1.0, 2.0}, 1.0);
  const Dual ba = make({"b", "a"}, {10.0, 20.0}, 1.0);
  // ab is a Superset of ba, so the sum stays on ab's set: a gets 1 + 20 = 21 and b gets 2 + 10 =
  // 12.
  const Dual sum = ab + ba;
  EXPECT_EQ(sum.vars.get(), ab.vars.get());
  EXPECT_EQ(sum.dual, (V{21.0, 12.0}));
  // Subset: the result is on the right operand's set object.
  const Dual b = make({"b"}, {1.0}, 5.0);
  const Dual abc = make({"a", "b", "c"}, {1.0, 2.0, 3.0}, 1.0);
  // b has slope 1 on "b" only, so the differences are a: 0 - 1, b: 1 - 2 and c: 0 - 3.
  const Dual diff = b - abc;
  EXPECT_EQ(diff.vars.get(), abc.vars.get());
  EXPECT_EQ(diff.dual, (V{-1.0, -1.0, -3.0}));
  // Different: a new union, lhs names first.
  const Dual ac = make({"a", "c"}, {}, 1.0);
  const Dual ab2 = make({"a", "b"}, {}, 1.0);
  EXPECT_EQ((ac * ab2).vars->names(), (S{"a", "c", "b"}));
  // The consuming forms align the same way.
  EXPECT_EQ((Dual(ac) * ab2).vars->names(), (S{"a", "c", "b"}));
  EXPECT_EQ((Dual(b) - abc).dual, (V{-1.0, -1.0, -3.0}));
}

TEST(Alignment, MovingADual2DropsAndZeroFills) {
  const Dual2 x = make2({"x", "y"}, {1.0, 2.0}, {1.0, 2.0, 3.0, 4.0}, 0.5);
  // The Hessian {1,2,3,4} is stored row by row; only the y,y entry 4 survives, x is dropped and z
  // gets zeros.
  const Dual2 moved = to_new_vars(x, VarSet::from_names({"y", "z"}));
  EXPECT_EQ(moved.dual, (V{2.0, 0.0}));
  EXPECT_EQ(moved.dual2, (V{4.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(moved.real, 0.5);
}

TEST(DualArithmetic, ProductQuotientAndFunctions) {
  const Dual x = make({"x"}, {1.0}, 2.0);
  const Dual y = make({"y"}, {1.0}, 3.0);
  // Product rule at x = 2, y = 3: d/dx is y = 3 and d/dy is x = 2.
  const Dual p = x * y;
  EXPECT_EQ(p.real, 6.0);
  EXPECT_EQ(p.vars->names(), (S{"x", "y"}));
  EXPECT_EQ(p.dual, (V{3.0, 2.0}));
  const Dual q = x / y;
  // Quotient rule: 1/y = 1/3 and -x/y² = -2/9.
  EXPECT_DOUBLE_EQ(q.dual[0], 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(q.dual[1], -2.0 / 9.0);
  const Dual z = make({"x"}, {1.0}, 0.0);
  // A zero divisor makes the value infinite; the slope may come out infinite or NaN.
  const Dual inf = x / z;
  EXPECT_TRUE(std::isinf(inf.real));
  EXPECT_TRUE(std::isinf(inf.dual[0]) || std::isnan(inf.dual[0]));
  // The slope at 0 is the normal density there, 1/sqrt(2π).
  const Dual n = norm_cdf(z);
  EXPECT_EQ(n.real, 0.5);
  EXPECT_EQ(n.dual, (V{0.3989422804014327}));
  // Negating a constant's zero gradient gives -0.0 entries.
  const Dual neg = -Dual::constant(x.vars, 0.0);
  EXPECT_TRUE(std::signbit(neg.dual[0]));
  EXPECT_EQ((3.0 - x).dual, (V{-1.0}));
}

TEST(Dual2Arithmetic, SecondOrderRules) {
  const Dual2 x = make2({"x"}, {1.0}, {0.0}, 2.0);
  // dual2 holds half the second derivative: for x² at 2 the second derivative is 2, so the stored
  // value is 1.
  const Dual2 sq = x * x;
  EXPECT_EQ(sq.real, 4.0);
  EXPECT_EQ(sq.dual, (V{4.0}));
  EXPECT_EQ(sq.dual2, (V{1.0}));
  // For 1/x at 2: -1/x² = -0.25, and half of 2/x³ = 0.25 is 0.125.
  const Dual2 r = 1.0 / x;
  EXPECT_EQ(r.real, 0.5);
  EXPECT_EQ(r.dual, (V{-0.25}));
  EXPECT_EQ(r.dual2, (V{0.125}));
  // For exp at 0, value, slope and second derivative are all 1, and half of that is stored.
  const Dual2 e = exp(make2({"x"}, {1.0}, {0.0}, 0.0));
  EXPECT_EQ(e.real, 1.0);
  EXPECT_EQ(e.dual, (V{1.0}));
  EXPECT_EQ(e.dual2, (V{0.5}));
  // For log at 1 the second derivative is -1, stored as -0.5.
  const Dual2 l = log(make2({"x"}, {1.0}, {0.0}, 1.0));
  EXPECT_EQ(l.real, 0.0);
  EXPECT_EQ(l.dual, (V{1.0}));
  EXPECT_EQ(l.dual2, (V{-0.5}));
  // x / x is the product with the reciprocal: value 1, no derivatives.
  const Dual2 one = x / x;
  EXPECT_EQ(one.real, 1.0);
  EXPECT_EQ(one.dual, (V{0.0}));
  EXPECT_EQ(one.dual2, (V{0.0}));
}

TEST(FloatRules, DirectRulesKeepTheArraysAndDifferFromThePromotedOnes) {
  // Derivatives are copied or scaled: -0.0 stays -0.0 and an infinite value stays out of them,
  // where Number's promotion to a constant dual changes both (see number_test).
  const Dual negzero = make({"x"}, {-0.0}, 1.0);
  EXPECT_TRUE(std::signbit(add(negzero, 1.0).dual[0]));
  EXPECT_TRUE(std::signbit(sub(negzero, 1.0).dual[0]));
  const Dual inf = make({"x"}, {1.0}, INFINITY);
  // Scaling by 2 leaves the gradient at 2; no infinity times zero enters it.
  EXPECT_EQ(mul(inf, 2.0).dual, (V{2.0}));
  const Dual x = make({"x"}, {1.0}, 2.0);
  EXPECT_EQ(div(x, 4.0).real, 0.5);
  EXPECT_EQ(div(x, 4.0).dual, (V{0.25}));
  EXPECT_EQ(div(1.0, x).real, 0.5);
  EXPECT_EQ(div(1.0, x).dual, (V{-0.25}));
  // The reciprocal of a float by a dual reuses the dual's set object.
  EXPECT_EQ(div(1.0, x).vars, x.vars);
  EXPECT_EQ(power(x, 3.0).real, 8.0);
  // 3·x² at 2 is 12.
  EXPECT_EQ(power(x, 3.0).dual, (V{12.0}));
  // x^0 has no slope, also at x = 0 where pow(0, -1) is infinite.
  EXPECT_EQ(power(make({"x"}, {1.0}, 0.0), 0.0).dual, (V{0.0}));

  const Dual2 q = make2({"x"}, {1.0}, {0.0}, 2.0);
  const Dual2 cube = power(q, 3.0);
  EXPECT_EQ(cube.real, 8.0);
  EXPECT_EQ(cube.dual, (V{12.0}));
  EXPECT_EQ(cube.dual2, (V{6.0}));  // half of the second derivative 12
  double h[1];
  // `write_hessian` gives the full second derivative, twice the stored half.
  write_hessian(cube, h);
  EXPECT_EQ(h[0], 12.0);
  EXPECT_EQ(div(q, 2.0).real, 1.0);
  EXPECT_EQ(div(q, 2.0).dual, (V{0.5}));
  EXPECT_TRUE(std::signbit(add(make2({"x"}, {-0.0}, {-0.0}, 1.0), 1.0).dual2[0]));
}

TEST(Outer, FillsRowByRow) {
  // Each entry of the first vector scales the whole second one: 1·{3,4,5}, then 2·{3,4,5}.
  EXPECT_EQ(outer({1.0, 2.0}, {3.0, 4.0, 5.0}), (V{3, 4, 5, 6, 8, 10}));
}

TEST(Robustness, MalformedGradientIsAnInternalError) {
  // A gradient shorter than its set (one entry for two names) throws instead of being read past
  // its end.
  Dual broken = make({"x", "y"}, {}, 1.0);
  broken.dual.pop_back();
  EXPECT_THROW(broken * make({"x", "y"}, {}, 1.0), InternalError);
}

}  // namespace
}  // namespace korb::autodiff
