// Second-order FX rates of the risk calculation.

#include "solver/risk.hpp"

#include <gtest/gtest.h>

#include "marketcurves/curve_test_support.hpp"

namespace korb::solver::risk {
namespace {

using curves::test::ymd;

TEST(Risk, FxRatesLiftToSecondOrderWithTheirGradients) {
  const fx::FXRates rates = fx::FXRates::from_quotes(
      {{fx::FXPair::from_codes("eur", "usd"), 1.1}, {fx::FXPair::from_codes("usd", "jpy"), 150.0}},
      ymd(2025, 1, 2));
  const fx::FXRates lifted = detail::lifted_to_dual2(rates);
  ASSERT_EQ(lifted.rates().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Dual& d = std::get<Dual>(rates.rates()[i]);
    const Dual2& x = std::get<Dual2>(lifted.rates()[i]);
    EXPECT_EQ(x.real, d.real);
    EXPECT_EQ(x.vars, d.vars);
    EXPECT_EQ(x.dual, d.dual);
    EXPECT_EQ(x.dual2, std::vector<double>(4, 0.0));
  }
  EXPECT_EQ(lifted.pairs(), rates.pairs());
  // A cross rate of the lifted set combines with other second-order values.
  const Number cross = lifted.rate(fx::FXPair::from_codes("eur", "jpy"));
  const Number scaled = cross * Number(Dual2::new_from(std::get<Dual2>(cross).vars, 2.0));
  EXPECT_DOUBLE_EQ(autodiff::real(scaled), 2.0 * 1.1 * 150.0);
  // The product of the two quoted rates has a cross second derivative (half of it stored).
  EXPECT_DOUBLE_EQ(std::get<Dual2>(cross).h(0, 1), 0.5);
}

}  // namespace
}  // namespace korb::solver::risk
