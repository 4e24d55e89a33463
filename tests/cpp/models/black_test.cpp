// SPDX-License-Identifier: MIT
#include "models/black.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace korb::models {
namespace {

double f64(const Number& x) { return std::get<double>(x); }

// A forward that is the variable "f" with derivative 1 (and a second variable "g" at 2).
Dual dual_forward(double f) { return Dual::try_new({"f", "g"}, {1.0, 2.0}, f).value(); }

using Caplet = Number (*)(const Number&, bool, double, double, double);

struct ModelCase {
  const char* name;
  Caplet caplet;
  double vol;
};

const ModelCase kModels[] = {{"black76", black76_caplet, 0.25},
                             {"bachelier", bachelier_caplet, 0.008}};

TEST(Caplet, AtOrAfterExpiryIsTheIntrinsicValue) {
  for (const ModelCase& m : kModels) {
    SCOPED_TRACE(m.name);
    for (double t : {0.0, -0.5}) {
      EXPECT_DOUBLE_EQ(f64(m.caplet(0.05, true, 0.04, m.vol, t)), 0.05 - 0.04);
      EXPECT_DOUBLE_EQ(f64(m.caplet(0.03, false, 0.04, m.vol, t)), 0.04 - 0.03);
      // Out of the money: the plain float 0.0, even for a dual forward.
      const Number out = m.caplet(Number(dual_forward(0.05)), true, 0.06, m.vol, t);
      ASSERT_EQ(out.index(), 0u);
      EXPECT_EQ(f64(out), 0.0);
      EXPECT_EQ(f64(m.caplet(Number(dual_forward(0.05)), false, 0.04, m.vol, t)), 0.0);
      // In the money the forward's derivatives come through: +1 for a caplet, -1 for a floorlet.
      const Dual cap = std::get<Dual>(m.caplet(Number(dual_forward(0.05)), true, 0.04, m.vol, t));
      EXPECT_EQ(cap.dual, (std::vector<double>{1.0, 2.0}));
      const Dual flo = std::get<Dual>(m.caplet(Number(dual_forward(0.03)), false, 0.04, m.vol, t));
      EXPECT_EQ(flo.dual, (std::vector<double>{-1.0, -2.0}));
    }
  }
}

TEST(Caplet, PutCallParityAndAtTheMoney) {
  for (const ModelCase& m : kModels) {
    SCOPED_TRACE(m.name);
    for (double f : {0.01, 0.035, 0.07}) {
      for (double t : {0.1, 1.0, 7.5}) {
        const double c = f64(m.caplet(f, true, 0.035, m.vol, t));
        const double p = f64(m.caplet(f, false, 0.035, m.vol, t));
        EXPECT_NEAR(c - p, f - 0.035, 1e-15);
      }
    }
    EXPECT_DOUBLE_EQ(f64(m.caplet(0.04, true, 0.04, m.vol, 2.0)),
                     f64(m.caplet(0.04, false, 0.04, m.vol, 2.0)));
  }
  EXPECT_DOUBLE_EQ(f64(bachelier_caplet(0.04, true, 0.04, 0.01, 4.0)),
                   0.01 * 2.0 * 0.3989422804014327);
}

TEST(Caplet, DualForwardCarriesTheDeltaAndMatchesTheFloatValue) {
  for (const ModelCase& m : kModels) {
    for (bool is_cap : {true, false}) {
      SCOPED_TRACE(std::string(m.name) + (is_cap ? " cap" : " floor"));
      const double f = 0.042, k = 0.038, t = 1.7, h = 1e-7;
      const Dual d = std::get<Dual>(m.caplet(Number(dual_forward(f)), is_cap, k, m.vol, t));
      EXPECT_EQ(d.real, f64(m.caplet(f, is_cap, k, m.vol, t)));
      const double delta =
          (f64(m.caplet(f + h, is_cap, k, m.vol, t)) - f64(m.caplet(f - h, is_cap, k, m.vol, t))) /
          (2 * h);
      EXPECT_NEAR(d.dual[0], delta, 1e-7);
      EXPECT_NEAR(d.dual[1], 2.0 * d.dual[0], 1e-15);
      const Dual2 d2 =
          std::get<Dual2>(m.caplet(Number(Dual2::variable("f", f)), is_cap, k, m.vol, t));
      EXPECT_EQ(d2.real, d.real);
      EXPECT_NEAR(d2.dual[0], d.dual[0], 1e-15);
      const double gamma = (f64(m.caplet(f + 1e-4, is_cap, k, m.vol, t)) - 2 * d.real +
                            f64(m.caplet(f - 1e-4, is_cap, k, m.vol, t))) /
                           1e-8;
      // dual2 holds half of each second derivative.
      EXPECT_NEAR(2.0 * d2.h(0, 0), gamma, 1e-3 * std::abs(gamma));
    }
  }
}

TEST(Caplet, VolatilityLimits) {
  // Very small normal volatility: the intrinsic value; very large lognormal volatility: F.
  EXPECT_NEAR(f64(bachelier_caplet(0.05, true, 0.04, 1e-12, 1.0)), 0.01, 1e-15);
  EXPECT_NEAR(f64(bachelier_caplet(0.03, true, 0.04, 1e-12, 1.0)), 0.0, 1e-15);
  EXPECT_NEAR(f64(black76_caplet(0.05, true, 0.04, 50.0, 10.0)), 0.05, 1e-12);
}

TEST(Caplet, FormulaLimitsAreIntrinsicValues) {
  // A non-positive forward has no lognormal formula.
  EXPECT_TRUE(std::isnan(f64(black76_caplet(-0.01, true, 0.02, 0.2, 1.0))));
  // Without variance, at the money or not: the intrinsic value.
  EXPECT_EQ(f64(bachelier_caplet(0.02, true, 0.02, 0.0, 1.0)), 0.0);
  EXPECT_EQ(f64(black76_caplet(0.03, false, 0.02, 0.0, 1.0)), 0.0);
  EXPECT_EQ(f64(black76_caplet(0.03, true, 0.02, 0.0, 1.0)), 0.03 - 0.02);
  // A strike at or below zero is always exceeded by a lognormal forward, the derivative of
  // the cap is the forward's own, and the floor's nothing.
  EXPECT_EQ(f64(black76_caplet(0.03, true, -0.01, 0.2, 1.0)), 0.03 + 0.01);
  EXPECT_EQ(f64(black76_caplet(0.03, false, 0.0, 0.2, 1.0)), 0.0);
  const Dual cap =
      std::get<Dual>(black76_caplet(Number(Dual::variable("f", 0.03)), true, 0.0, 0.2, 1.0));
  EXPECT_EQ(cap.real, 0.03);
  EXPECT_EQ(cap.dual[0], 1.0);
  const Number floor = black76_caplet(Number(Dual::variable("f", 0.03)), false, 0.0, 0.2, 1.0);
  EXPECT_EQ(f64(floor), 0.0);
  // A NaN time is not expired: it takes the formula.
  EXPECT_TRUE(std::isnan(f64(black76_caplet(0.05, true, 0.04, 0.2, std::nan("")))));
}

TEST(Caplet, ModelSelectsTheFormula) {
  EXPECT_EQ(f64(caplet(VolModel::Black76, 0.03, true, 0.02, 0.3, 1.0)),
            f64(black76_caplet(0.03, true, 0.02, 0.3, 1.0)));
  EXPECT_EQ(f64(caplet(VolModel::Bachelier, 0.03, false, 0.02, 0.01, 1.0)),
            f64(bachelier_caplet(0.03, false, 0.02, 0.01, 1.0)));
}

}  // namespace
}  // namespace korb::models
