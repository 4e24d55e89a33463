// SPDX-License-Identifier: MIT
#include "instruments/instrument.hpp"

#include "calendar/day_count.hpp"
#include "core/internal_error.hpp"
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
// The bond's own npv: the flows from its evaluation date on, a coupon paid before it left out.
Number npv_of(const credit::BondInstrument& x, const PricingCurves& c) {
  return credit::npv(x, c.disc, /*future_only=*/true);
}
// The underlying bond: the call and put schedules play no part.
Number npv_of(const credit::CallableBondInstrument& x, const PricingCurves& c) {
  return npv_of(x.bond, c);
}
Number npv_of(const credit::CreditDefaultSwap& x, const PricingCurves& c) {
  return credit::npv(x, credit::CdsPlan(x), c.disc, c.forecast);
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
// The clean price, settling on the bond's evaluation date.
Number rate_of(const credit::BondInstrument& x, const PricingCurves& c) {
  return credit::price(x, c.disc, std::nullopt);
}
Number rate_of(const credit::CallableBondInstrument& x, const PricingCurves& c) {
  return rate_of(x.bond, c);
}
Number rate_of(const credit::CreditDefaultSwap& x, const PricingCurves& c) {
  return credit::rate(x, credit::CdsPlan(x), c.disc, c.forecast);
}

// The FX rates a cross-currency kind needs; their absence is the internal error "<kind> requires
// fx_rates".
const korb::fx::FXRates& fx_rates_for(const PricingCurves& c, const char* kind) {
  if (c.fx_rates == nullptr) internal_error(std::string(kind) + " requires fx_rates");
  return *c.fx_rates;
}

// The curves of a two-leg cross-currency kind: FX rates first, then the leg-2 discount curve,
// which also forecasts leg 2 when no leg-2 forecast curve is given.
fx::XCSCurves xcs_curves(const PricingCurves& c, const char* kind) {
  const korb::fx::FXRates& fx_rates = fx_rates_for(c, kind);
  if (c.leg2_disc == nullptr) internal_error(std::string(kind) + " requires leg2_disc_curve");
  const curves::CurveQuery& leg2_forecast = c.leg2_forecast ? *c.leg2_forecast : *c.leg2_disc;
  return fx::XCSCurves{c.disc, c.forecast, *c.leg2_disc, leg2_forecast, fx_rates};
}

const curves::CurveQuery& ndirs_leg2_disc(const PricingCurves& c) {
  if (c.leg2_disc == nullptr) internal_error("NDIRS requires leg2_disc_curve");
  return *c.leg2_disc;
}

Number npv_of(const fx::CrossCurrencySwap& x, const PricingCurves& c) {
  return fx::npv(x, xcs_curves(c, "XCS"));
}
Number npv_of(const fx::FXForwardInstrument& x, const PricingCurves& c) {
  return fx::npv(x, c.disc, c.forecast, fx_rates_for(c, "FXForward"));
}
Number npv_of(const credit::AssetSwapInstrument& x, const PricingCurves& c) {
  return credit::npv(x, c.disc);
}
Number npv_of(const fx::NDFKind& x, const PricingCurves& c) {
  return fx::ndf_npv(x.record, c.disc, c.forecast, fx_rates_for(c, "NDF"));
}
Number npv_of(const fx::NDIRSKind& x, const PricingCurves& c) {
  const korb::fx::FXRates& fx_rates = fx_rates_for(c, "NDIRS");
  return fx::ndirs_npv(x.record, c.disc, c.forecast, ndirs_leg2_disc(c), fx_rates);
}
Number npv_of(const fx::NDXCSKind& x, const PricingCurves& c) {
  return fx::ndxcs_npv(x.record, xcs_curves(c, "NDXCS"));
}

Number rate_of(const fx::CrossCurrencySwap& x, const PricingCurves& c) {
  return fx::rate(x, xcs_curves(c, "XCS"), fx::XCSMetric::Leg2);
}
Number rate_of(const fx::FXForwardInstrument& x, const PricingCurves& c) {
  return fx::rate(x, c.disc, c.forecast, fx_rates_for(c, "FXForward"));
}
Number rate_of(const credit::AssetSwapInstrument& x, const PricingCurves& c) {
  return credit::rate(x, c.disc);
}
Number rate_of(const fx::NDFKind& x, const PricingCurves& c) {
  return fx::rate(x.record, c.disc, c.forecast, fx_rates_for(c, "NDF"));
}
Number rate_of(const fx::NDIRSKind& x, const PricingCurves& c) {
  const korb::fx::FXRates& fx_rates = fx_rates_for(c, "NDIRS");
  return fx::ndirs_rate(x.record, c.disc, c.forecast, ndirs_leg2_disc(c), fx_rates);
}
Number rate_of(const fx::NDXCSKind& x, const PricingCurves& c) {
  return fx::ndxcs_rate(x.record, xcs_curves(c, "NDXCS"));
}

Date pillar_of(const fx::CrossCurrencySwap& x) { return fx::pillar_date(x); }
Date pillar_of(const fx::FXForwardInstrument& x) { return fx::pillar_date(x); }
Date pillar_of(const credit::AssetSwapInstrument& x) { return x.bond.termination; }
Date pillar_of(const fx::NDFKind& x) { return fx::pillar_date(x.record); }
Date pillar_of(const fx::NDIRSKind& x) {
  return swap_pillar_date(x.record.fixed_leg, x.record.float_leg);
}
Date pillar_of(const fx::NDXCSKind& x) { return fx::pillar_date(x.record); }

Date pillar_of(const InterestRateSwap& x) { return swap_pillar_date(x.fixed_leg, x.float_leg); }
Date pillar_of(const ForwardRateAgreement& x) { return x.float_period.end; }
Date pillar_of(const ZeroCouponSwap& x) { return x.float_leg.period.end; }
Date pillar_of(const SingleBasisSwap& x) { return pillar_date(x); }
Date pillar_of(const OvernightIndexedSwap& x) { return swap_pillar_date(x.fixed_leg, x.float_leg); }
Date pillar_of(const DepositInstrument& x) { return x.end; }
Date pillar_of(const IRFutureInstrument& x) { return x.end; }
Date pillar_of(const credit::BondInstrument& x) { return x.termination; }
Date pillar_of(const credit::CallableBondInstrument& x) { return x.bond.termination; }
// The end of the protection leg's last period, else of the premium leg's.
Date pillar_of(const credit::CreditDefaultSwap& x) {
  if (!x.protection_leg.periods.empty()) return x.protection_leg.periods.back().end;
  if (!x.premium_leg.periods.empty()) return x.premium_leg.periods.back().end;
  internal_error("CDS must have at least one period");
}

// ---- market checks ----

// What each cross-currency kind needs besides its two curves, tested in the order in which its
// pricing reads it.
struct MarketCheck {
  Pricing what;
  const korb::fx::FXRates* fx_rates;
  bool has_leg2_disc;
  const curves::CurveQuery* disc;

  Result<void> needs(const char* kind, bool leg2) const {
    if (fx_rates == nullptr) return unexpected(std::string(kind) + " requires fx_rates");
    if (leg2 && !has_leg2_disc) return unexpected(std::string(kind) + " requires leg2_disc_curve");
    return {};
  }

  template <class X>
  Result<void> operator()(const X&) const {
    return {};
  }
  // A bond's quoted level is its clean price settled on its evaluation date.
  Result<void> operator()(const credit::BondInstrument& x) const {
    if (what == Pricing::Npv) return {};
    return credit::check_accrual_fixings(
        x, disc != nullptr ? credit::evaluation_date(x, *disc) : x.eval_date);
  }
  Result<void> operator()(const credit::CallableBondInstrument& x) const { return (*this)(x.bond); }
  Result<void> operator()(const fx::CrossCurrencySwap& x) const {
    if (auto ok = needs("XCS", true); !ok) return ok;
    return fx::check_fx_rates(x, *fx_rates);
  }
  Result<void> operator()(const fx::NDXCSKind& x) const {
    if (auto ok = needs("NDXCS", true); !ok) return ok;
    return fx::check_fx_rates(x.record, *fx_rates);
  }
  Result<void> operator()(const fx::FXForwardInstrument& x) const {
    if (auto ok = needs("FXForward", false); !ok) return ok;
    return fx::check_spot(x, *fx_rates);
  }
  Result<void> operator()(const fx::NDFKind& x) const {
    if (auto ok = needs("NDF", false); !ok) return ok;
    return what == Pricing::Npv ? fx::check_ndf_npv(x.record, *fx_rates)
                                : fx::check_spot(x.record, *fx_rates);
  }
  Result<void> operator()(const fx::NDIRSKind& x) const {
    // The FX rates are looked up before the second leg's curve.
    if (fx_rates == nullptr) return unexpected("NDIRS requires fx_rates");
    if (!has_leg2_disc) return unexpected("NDIRS requires leg2_disc_curve");
    return fx::check_ndirs_fx_rates(x.record, *fx_rates);
  }
};

// The instrument's own year fractions, taken without a calendar or a termination date: a
// deposit's in both figures, the fixed amount's of an FRA and a future's in the value only, and
// each premium period's of a credit default swap.
struct YearFractionCheck {
  Pricing what;

  template <class X>
  Result<void> operator()(const X&) const {
    return {};
  }
  Result<void> operator()(const DepositInstrument& x) const {
    return calendar::check_dcf_without_options(x.convention, x.end, "PyDeposit");
  }
  Result<void> operator()(const ForwardRateAgreement& x) const {
    if (what == Pricing::Rate) return {};
    return calendar::check_dcf_without_options(x.fixed_period.convention, x.fixed_period.end,
                                               "PyForwardRateAgreement");
  }
  Result<void> operator()(const IRFutureInstrument& x) const {
    if (what == Pricing::Rate) return {};
    return calendar::check_dcf_without_options(x.convention, x.end, "PyIRFuture");
  }
  Result<void> operator()(const credit::CreditDefaultSwap& x) const {
    for (const auto& p : x.premium_leg.periods) {
      if (Result<void> f =
              calendar::check_dcf_without_options(p.convention, p.end, "CreditDefaultSwap");
          !f)
        return f;
    }
    return {};
  }
};

// The quoted levels that divide by the coupons still to come: each refused, as the kind's own
// method refuses it, when every coupon it divides by is paid by the discount curve's first date.
struct RateCheck {
  const PricingCurves& c;

  template <class X>
  Result<void> operator()(const X&) const {
    return {};
  }
  Result<void> operator()(const InterestRateSwap& x) const {
    return check_left_to_price(last_payment(x.fixed_leg), c.disc, "fixed coupon", "par rate");
  }
  Result<void> operator()(const OvernightIndexedSwap& x) const {
    return check_left_to_price(last_payment(x.fixed_leg), c.disc, "fixed coupon", "par rate");
  }
  Result<void> operator()(const ZeroCouponSwap& x) const {
    return check_left_to_price(x.fixed_leg.period.payment, c.disc, "fixed coupon", "par rate");
  }
  Result<void> operator()(const SingleBasisSwap& x) const {
    return check_left_to_price(last_payment(x.leg2), c.disc, "leg2 coupon", "par spread");
  }
  Result<void> operator()(const fx::NDIRSKind& x) const {
    return check_left_to_price(last_payment(x.record.fixed_leg), c.disc, "fixed coupon",
                               "par rate");
  }
  Result<void> operator()(const credit::CreditDefaultSwap& x) const {
    return credit::check_par_spread(x, credit::valuation_date(c.disc));
  }
  // Without FX rates or a second leg's curve there is no rate to take (check_market's refusal).
  Result<void> operator()(const fx::CrossCurrencySwap& x) const {
    if (c.fx_rates == nullptr || c.leg2_disc == nullptr) return {};
    return fx::check_left_to_price(x, xcs_curves(c, "XCS"), fx::XCSMetric::Leg2);
  }
  Result<void> operator()(const fx::NDXCSKind& x) const {
    if (c.fx_rates == nullptr || c.leg2_disc == nullptr) return {};
    return fx::check_nd_left_to_price(x.record, xcs_curves(c, "NDXCS"));
  }
};

}  // namespace

Result<void> check_market(const Instrument& inst, Pricing what, const korb::fx::FXRates* fx_rates,
                          bool has_leg2_disc, const curves::CurveQuery* disc) {
  if (Result<void> market = std::visit(MarketCheck{what, fx_rates, has_leg2_disc, disc}, inst);
      !market)
    return market;
  return check_year_fractions(inst, what);
}

Result<void> check_year_fractions(const Instrument& inst, Pricing what) {
  return std::visit(YearFractionCheck{what}, inst);
}

bool needs_fx_rates(const Instrument& inst) {
  return needs_second_leg(inst) || std::holds_alternative<fx::FXForwardInstrument>(inst) ||
         std::holds_alternative<fx::NDFKind>(inst);
}

bool needs_second_leg(const Instrument& inst) {
  return std::holds_alternative<fx::CrossCurrencySwap>(inst) ||
         std::holds_alternative<fx::NDIRSKind>(inst) || std::holds_alternative<fx::NDXCSKind>(inst);
}

Result<void> check_figure(const Instrument& inst, Pricing what, const PricingCurves& curves) {
  if (what == Pricing::Npv) return {};
  return std::visit(RateCheck{curves}, inst);
}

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
