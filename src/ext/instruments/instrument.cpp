// SPDX-License-Identifier: MIT
#include "instruments/instrument.hpp"

#include "instruments/rates/swap_legs.hpp"

namespace korb::instruments {

namespace {

using namespace rates;

Number npv_of(const InterestRateSwap& x, const PricingCurves& c) {
  return npv(x, c.disc, c.forecast);
}
Number npv_of(const ForwardRateAgreement& x, const PricingCurves& c) {
  return npv(x, c.disc, c.forecast);
}
Number npv_of(const ZeroCouponSwap& x, const PricingCurves& c) {
  return npv(x, c.disc, c.forecast);
}
Number npv_of(const SingleBasisSwap& x, const PricingCurves& c) {
  return npv(x, c.disc, c.forecast);
}
Number npv_of(const OvernightIndexedSwap& x, const PricingCurves& c) {
  return npv(x, c.disc, c.forecast);
}
Number npv_of(const DepositInstrument& x, const PricingCurves& c) { return npv(x, c.disc); }
Number npv_of(const IRFutureInstrument& x, const PricingCurves& c) { return npv(x, c.forecast); }
Number npv_of(const credit::CreditDefaultSwap& x, const PricingCurves& c) {
  return credit::npv(x, c.disc, c.forecast);
}

Number rate_of(const InterestRateSwap& x, const PricingCurves& c) {
  return rate(x, c.disc, c.forecast);
}
Number rate_of(const ForwardRateAgreement& x, const PricingCurves& c) {
  return rate(x, c.forecast);
}
Number rate_of(const ZeroCouponSwap& x, const PricingCurves& c) {
  return rate(x, c.disc, c.forecast);
}
Number rate_of(const SingleBasisSwap& x, const PricingCurves& c) {
  return rate(x, c.disc, c.forecast);
}
Number rate_of(const OvernightIndexedSwap& x, const PricingCurves& c) {
  return rate(x, c.disc, c.forecast);
}
Number rate_of(const DepositInstrument& x, const PricingCurves& c) {
  return rate_from_curve(x, c.disc);
}
Number rate_of(const IRFutureInstrument& x, const PricingCurves& c) { return rate(x, c.forecast); }
Number rate_of(const credit::CreditDefaultSwap& x, const PricingCurves& c) {
  return credit::rate(x, c.disc, c.forecast);
}

Date pillar_of(const InterestRateSwap& x) { return swap_pillar_date(x.fixed_leg, x.float_leg); }
Date pillar_of(const ForwardRateAgreement& x) { return x.float_period.end; }
Date pillar_of(const ZeroCouponSwap& x) { return x.float_leg.period.end; }
Date pillar_of(const SingleBasisSwap& x) { return pillar_date(x); }
Date pillar_of(const OvernightIndexedSwap& x) {
  return swap_pillar_date(x.fixed_leg, x.float_leg);
}
Date pillar_of(const DepositInstrument& x) { return x.end; }
Date pillar_of(const IRFutureInstrument& x) { return x.end; }
Date pillar_of(const credit::CreditDefaultSwap& x) { return credit::pillar_date(x); }

}  // namespace

Number npv(const Instrument& inst, const PricingCurves& curves) {
  return std::visit([&](const auto& x) { return npv_of(x, curves); }, inst);
}

Number rate(const Instrument& inst, const PricingCurves& curves) {
  return std::visit([&](const auto& x) { return rate_of(x, curves); }, inst);
}

Date pillar_date(const Instrument& inst) {
  return std::visit([](const auto& x) { return pillar_of(x); }, inst);
}

}  // namespace korb::instruments
