/*
 * Tests Number, a variant whose index 0 holds a double and whose other alternatives hold a Dual or
 * a Dual2. Two doubles give a double. A double meeting a dual becomes a zero-gradient constant on
 * that dual's set and then follows the full dual rule, unlike the direct float rules. Mixing Dual
 * with Dual2 throws InternalError, with a message naming the left kind, the operator and the right
 * kind. x_at builds the single variable "x" at a given value.
 */
#include "autodiff/number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/internal_error.hpp"
#include "test_support.hpp"

namespace korb::autodiff {
namespace {

using V = std::vector<double>;

Dual x_at(double real) { return Dual::variable("x", real); }

TEST(Number, FloatArithmeticStaysFloat) {
  const Number n = Number(2.0) + Number(3.0);
  ASSERT_EQ(n.index(), 0u);
  EXPECT_EQ(std::get<double>(n), 5.0);
  const Number neg = -Number(0.0);
  EXPECT_TRUE(std::signbit(std::get<double>(neg)));
  EXPECT_EQ(std::get<double>(exp(Number(0.0))), 1.0);
}

TEST(Number, FloatBecomesAConstantOnTheDualsSet) {
  const Dual x = x_at(2.0);
  // 1 + x at 2 gives value 3 and slope 1, on x's own set object.
  const Number sum = Number(1.0) + Number(x);
  const Dual& d = std::get<Dual>(sum);
  EXPECT_EQ(d.real, 3.0);
  EXPECT_EQ(d.dual, (V{1.0}));
  EXPECT_EQ(d.vars.get(), x.vars.get());

  // (x - 1)·3 at 2 gives value 3 and slope 3.
  const Number chain = (Number(x) - 1.0) * 3.0;
  EXPECT_EQ(std::get<Dual>(chain).real, 3.0);
  EXPECT_EQ(std::get<Dual>(chain).dual, (V{3.0}));

  const Number inv = Number(1.0) / Number(x);
  EXPECT_EQ(std::get<Dual>(inv).real, 0.5);
  EXPECT_EQ(std::get<Dual>(inv).dual, (V{-0.25}));

  // A gradient of 2 at value 1 gives log a slope of 2/1 = 2.
  const Number lg = log(Number(Dual::try_new({"x"}, {2.0}, 1.0).value()));
  EXPECT_EQ(std::get<Dual>(lg).real, 0.0);
  EXPECT_EQ(std::get<Dual>(lg).dual, (V{2.0}));
}

TEST(Number, ConstantFollowsTheFullDualRule) {
  // A zero-gradient constant turns -0.0 into 0.0 and lets an infinite value reach the gradient.
  const Dual negzero = Dual::try_new({"x"}, {-0.0}, 1.0).value();
  // The constant's +0.0 slope added to -0.0 gives +0.0, so the sign is lost.
  EXPECT_FALSE(std::signbit(std::get<Dual>(Number(negzero) + 1.0).dual[0]));
  const Dual inf = Dual::try_new({"x"}, {1.0}, INFINITY).value();
  // The product rule multiplies the constant's 0 slope by the infinite value, which gives NaN.
  EXPECT_TRUE(std::isnan(std::get<Dual>(Number(inf) * 2.0).dual[0]));
  const Dual2 q = Dual2::variable("x", 2.0);
  const Number half = Number(q) / 2.0;
  EXPECT_EQ(std::get<Dual2>(half).real, 1.0);
  EXPECT_EQ(std::get<Dual2>(half).dual, (V{0.5}));
}

TEST(Number, MixingDualKindsIsAnInternalError) {
  const Number d = x_at(1.0);
  const Number q = Dual2::variable("x", 1.0);
  struct Case {
    Number (*op)(const Number&, const Number&);
    const char* sym;
  } ops[] = {
      {[](const Number& a, const Number& b) { return a + b; }, "+"},
      {[](const Number& a, const Number& b) { return a - b; }, "-"},
      {[](const Number& a, const Number& b) { return a * b; }, "*"},
      {[](const Number& a, const Number& b) { return a / b; }, "/"},
  };
  for (const auto& c : ops) {
    SCOPED_TRACE(c.sym);
    // Both operand orders are checked, since the message puts the left operand's kind first.
    test::expect_internal_error([&] { (void)c.op(d, q); },
                                std::string("Cannot mix dual types: Dual ") + c.sym + " Dual2");
    test::expect_internal_error([&] { (void)c.op(q, d); },
                                std::string("Cannot mix dual types: Dual2 ") + c.sym + " Dual");
  }
  EXPECT_THROW(Number(x_at(1.0)) + Number(Dual2::variable("x", 1.0)), InternalError);
}

TEST(Number, CopyKeepsTheSetObject) {
  const Number a = x_at(1.0);
  const Number b = a;
  // A copied Number shares its set object, so the two compare as SameObject.
  EXPECT_EQ(vars_cmp(std::get<Dual>(a), std::get<Dual>(b)), VarsRelation::SameObject);
}

}  // namespace
}  // namespace korb::autodiff
