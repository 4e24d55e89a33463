// SPDX-License-Identifier: MIT
#include "instruments/instrument.hpp"

#include <span>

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

// Refuses the first of `periods` whose year fraction counts no time.
template <class Periods>
Result<void> each_counts_time(const Periods& periods, std::string_view who) {
  for (const auto& p : periods) {
    if (Result<void> r = calendar::check_rate_fraction(p.convention, p.start, p.end, who); !r)
      return r;
  }
  return {};
}

// Refuses `periods` when none counts time (their sum, an annuity, is then zero), with the first
// one's error; none at all is left to the figure.
template <class Periods>
Result<void> some_counts_time(const Periods& periods, std::string_view who) {
  Result<void> first;
  for (const auto& p : periods) {
    Result<void> r = calendar::check_rate_fraction(p.convention, p.start, p.end, who);
    if (r) return r;
    if (first) first = std::move(r);
  }
  return first;
}

// The overnight coupons of a cross-currency leg; a fixed leg has none.
Result<void> overnight_counts_time(const fx::XCSLeg& leg, std::string_view who) {
  if (const auto* floating = std::get_if<cashflows::FloatLeg>(&leg))
    return each_counts_time(floating->periods, who);
  return {};
}

// The instrument's own year fractions, taken without a calendar or a termination date: a
// deposit's in both figures, the fixed amount's of an FRA and a future's in the value only, and
// each premium period's of a credit default swap; then those that count no time.
struct YearFractionCheck {
  Pricing what;

  template <class X>
  Result<void> operator()(const X&) const {
    return {};
  }
  Result<void> operator()(const DepositInstrument& x) const {
    if (auto f = calendar::check_dcf_without_options(x.convention, x.end, "PyDeposit"); !f)
      return f;
    return check_accrual_time(x, what, "PyDeposit");
  }
  Result<void> operator()(const InterestRateSwap& x) const {
    return check_accrual_time(x.fixed_leg, x.float_leg, what, "PyInterestRateSwap");
  }
  Result<void> operator()(const OvernightIndexedSwap& x) const {
    return check_accrual_time(x.fixed_leg, x.float_leg, what, "PyOvernightIndexedSwap");
  }
  Result<void> operator()(const ZeroCouponSwap& x) const {
    return check_accrual_time(x, what, "PyZeroCouponSwap");
  }
  Result<void> operator()(const SingleBasisSwap& x) const {
    return check_accrual_time(x, what, "PySingleBasisSwap");
  }
  Result<void> operator()(const fx::NDIRSKind& x) const {
    return check_accrual_time(x.record.fixed_leg, x.record.float_leg, what, "NDIRS");
  }
  Result<void> operator()(const fx::CrossCurrencySwap& x) const {
    return check_accrual_time(x, what, "CrossCurrencySwap");
  }
  Result<void> operator()(const fx::NDXCSKind& x) const {
    return check_accrual_time(x.record, what, "NDXCS");
  }
  Result<void> operator()(const ForwardRateAgreement& x) const {
    if (what == Pricing::Npv) {
      if (auto f = calendar::check_dcf_without_options(
              x.fixed_period.convention, x.fixed_period.end, "PyForwardRateAgreement");
          !f)
        return f;
    }
    return check_accrual_time(x, what, "PyForwardRateAgreement");
  }
  Result<void> operator()(const IRFutureInstrument& x) const {
    if (what == Pricing::Npv) {
      if (auto f = calendar::check_dcf_without_options(x.convention, x.end, "PyIRFuture"); !f)
        return f;
    }
    return check_accrual_time(x, what, "PyIRFuture");
  }
  Result<void> operator()(const credit::CreditDefaultSwap& x) const {
    for (const auto& p : x.premium_leg.periods) {
      if (Result<void> f =
              calendar::check_dcf_without_options(p.convention, p.end, "CreditDefaultSwap");
          !f)
        return f;
    }
    return check_accrual_time(x, what, "CreditDefaultSwap");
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
    return check_left_to_price(x.fixed_leg.periods, c.disc, "fixed coupon", "par rate");
  }
  Result<void> operator()(const OvernightIndexedSwap& x) const {
    return check_left_to_price(x.fixed_leg.periods, c.disc, "fixed coupon", "par rate");
  }
  Result<void> operator()(const ZeroCouponSwap& x) const {
    return check_left_to_price(std::span(&x.fixed_leg.period, 1), c.disc, "fixed coupon",
                               "par rate");
  }
  Result<void> operator()(const SingleBasisSwap& x) const {
    return check_left_to_price(x.leg2.periods, c.disc, "leg2 coupon", "par spread");
  }
  Result<void> operator()(const fx::NDIRSKind& x) const {
    return check_left_to_price(x.record.fixed_leg.periods, c.disc, "fixed coupon", "par rate");
  }
  Result<void> operator()(const credit::CreditDefaultSwap& x) const {
    return credit::check_par_spread(x, credit::valuation_date(c.disc));
  }
  // The price of a bond that pays nothing does not move with the curve.
  Result<void> operator()(const credit::BondInstrument& x) const {
    return credit::check_face_value(x, credit::kFitsNoCurve);
  }
  Result<void> operator()(const credit::CallableBondInstrument& x) const { return (*this)(x.bond); }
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

Result<void> check_accrual_time(const DepositInstrument& x, Pricing what, std::string_view who) {
  // The rate divides by the year fraction; the value only multiplies by it.
  if (what == Pricing::Npv) return {};
  return calendar::check_rate_fraction(x.convention, x.start, x.end, who);
}

Result<void> check_accrual_time(const ForwardRateAgreement& x, Pricing what, std::string_view who) {
  const cashflows::FloatPeriod& p = x.float_period;
  // The rate is the curve's forward, which no days leave without a value; the value reads the
  // overnight rate in the agreement's own day count.
  if (what == Pricing::Rate && p.start != p.end) return {};
  return calendar::check_rate_fraction(p.convention, p.start, p.end, who);
}

Result<void> check_accrual_time(const IRFutureInstrument& x, Pricing, std::string_view who) {
  // Both figures read the curve's forward over the period, which has none over no days whatever
  // the future's day count.
  return cashflows::check_rate_days(x.convention, x.start, x.end, who);
}

Result<void> check_accrual_time(const ZeroCouponSwap& x, Pricing what, std::string_view who) {
  if (what == Pricing::Rate) {
    const cashflows::ZeroFixedPeriod& p = x.fixed_leg.period;
    if (auto r = calendar::check_rate_fraction(p.convention, p.start, p.end, who); !r) return r;
  }
  const cashflows::ZeroFloatPeriod& p = x.float_leg.period;
  return calendar::check_rate_fraction(p.convention, p.start, p.end, who);
}

Result<void> check_accrual_time(const SingleBasisSwap& x, Pricing, std::string_view who) {
  if (auto r = each_counts_time(x.leg1.periods, who); !r) return r;
  return each_counts_time(x.leg2.periods, who);
}

Result<void> check_accrual_time(const cashflows::FixedLeg& fixed,
                                const cashflows::FloatLeg& floating, Pricing what,
                                std::string_view who) {
  // The par rate divides by the fixed annuity.
  if (what == Pricing::Rate) {
    if (auto r = some_counts_time(fixed.periods, who); !r) return r;
  }
  return each_counts_time(floating.periods, who);
}

Result<void> check_accrual_time(const credit::CreditDefaultSwap& x, Pricing what,
                                std::string_view who) {
  // The par spread divides by the premium annuity.
  if (what == Pricing::Npv) return {};
  return some_counts_time(x.premium_leg.periods, who);
}

Result<void> check_accrual_time(const fx::CrossCurrencySwap& x, Pricing, std::string_view who) {
  if (auto r = overnight_counts_time(x.leg1, who); !r) return r;
  return overnight_counts_time(x.leg2, who);
}

Result<void> check_accrual_time(const fx::CrossCurrencySwap& x, fx::XCSMetric metric,
                                std::string_view who) {
  if (metric != fx::XCSMetric::Leg1) return {};
  if (const auto* fixed = std::get_if<cashflows::FixedLeg>(&x.leg1))
    return some_counts_time(fixed->periods, who);
  return {};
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

Result<void> check_rate_value(const Instrument& inst, const PricingCurves& curves) {
  const auto* swap = std::get_if<rates::ZeroCouponSwap>(&inst);
  if (swap == nullptr) return {};
  if (Result<Number> r = rates::checked_rate(*swap, curves.disc, curves.forecast); !r)
    return unexpected(r.error());
  return {};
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
