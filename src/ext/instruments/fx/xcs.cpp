// SPDX-License-Identifier: MIT
#include "instruments/fx/xcs.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "cashflows/rfr_rate.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"
#include "instruments/fx/currency_code.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "instruments/stored_rules.hpp"

namespace korb::instruments::fx {

namespace {

using cashflows::CashflowRow;
using cashflows::FixedLeg;
using cashflows::FixedPeriod;
using cashflows::FloatLeg;
using cashflows::FloatPeriod;

// A leg's value with its notional exchanges, rates on `forecast` and discounting on `disc`.
Number leg_value(const XCSLeg& leg, const CurveQuery& disc, const CurveQuery& forecast) {
  // A fixed leg is discounted on `disc` only; a floating leg forecasts on `forecast` and discounts
  // on `disc`.
  return std::visit(Overloaded{[&](const FixedLeg& l) { return cashflows::npv(l, disc); },
                               [&](const FloatLeg& l) {
                                 return cashflows::npv_dual_curve(l, forecast, disc, nullptr);
                               }},
                    leg);
}

// The sum of the coupon periods' analytic deltas (per basis point) on `disc`, in leg order; a
// coupon paid before today (the first date of `disc`) counts nothing.
Number leg_annuity(const XCSLeg& leg, const CurveQuery& disc) {
  // Today is the first date of the discount curve.
  const Date today = curves::valuation_date(disc);
  return std::visit(
      [&](const auto& l) {
        Number sum = 0.0;
        for (const auto& p : l.periods) {
          // Only coupons paid strictly before today are skipped; one paid on today counts.
          if (p.payment < today) continue;
          sum = std::move(sum) + analytic_delta_at(p, disc.discount_factor(p.payment));
        }
        return sum;
      },
      leg);
}

// A leg's rows as leg_value prices them: rates on `forecast`, every amount discounted on `disc`.
std::vector<CashflowRow> leg_rows(const XCSLeg& leg, const CurveQuery* disc,
                                  const CurveQuery* forecast) {
  // The curves are passed as pointers, so a fixed leg gets no forecast curve.
  return std::visit(Overloaded{[&](const FixedLeg& l) { return cashflows::cashflows(l, disc); },
                               [&](const FloatLeg& l) {
                                 return cashflows::cashflows_dual_curve(l, forecast, disc, nullptr);
                               }},
                    leg);
}

// The coupon amount of a non-deliverable period in its leg's currency (a positive notional
// pays), with the year fraction taken without a calendar.
Number coupon_amount(const FixedPeriod& p, const CurveQuery&) {
  const double y = cashflows::year_fraction(p.convention, p.start, p.end);
  // Negated so that a positive notional pays. With y 0.25, notional 1,000,000 and fixed_rate 4
  // (percent): 0.25 x 1,000,000 x 4 / -100 = -10,000.
  return ((y * p.notional) * p.fixed_rate) / -100.0;
}

Number coupon_amount(const FloatPeriod& p, const CurveQuery& forecast) {
  const double y = cashflows::year_fraction(p.convention, p.start, p.end);
  Number r = cashflows::rfr_rate(p.fixing_method, p.start, p.end, p.convention, forecast, nullptr,
                                 p.spread, p.spread_method, p.calendar);
  // The notional is negated, as in the fixed coupon, so a positive notional gives a negative
  // amount.
  return std::move(r) * (-p.notional * y);
}

template <class P>
double unit_delta(const P& p) {
  // The coupon change for one basis point of rate. With y 0.25 and notional 1,000,000: 250,000 /
  // -10,000 = -25.
  return (cashflows::year_fraction(p.convention, p.start, p.end) * p.notional) / -10000.0;
}

uint8_t nd_leg_of(const CrossCurrencySwap& s) {
  // Only the NDXCS figures call this; an empty nd_leg reaches here only through an internal error.
  if (!s.nd_leg) internal_error("NDXCS requires nd_leg");
  return *s.nd_leg;
}

Number spot_of(const CrossCurrencySwap& s, const FXRates& fx_rates) {
  // Spot for the pair from leg 1's currency to leg 2's, which fx_for_date uses when a payment date
  // has no fixing.
  return fx_rates.rate(korb::fx::FXPair::from_codes(s.leg1_currency, s.leg2_currency));
}

// The non-deliverable leg's converted sums. With leg 2 non-deliverable, each leg-2 amount a
// paid at t is worth a / F(t) x P1(t) in the leg-1 currency; with leg 1 non-deliverable, each
// leg-1 amount is worth a x F(t) x P2(t) in the leg-2 currency, and the caller divides by spot.
// An amount paid before the first date of the settlement curve that discounts it counts nothing.
struct NDConversion {
  // Holds only references, so each NDConversion is built as a temporary inside the call that owns
  // the swap, curves and spot.
  const CrossCurrencySwap& swap;
  const XCSCurves& c;
  const Number& spot;
  bool leg2_nd;

  // Today is the first date of the settlement curve: leg1_disc when leg 2 is non-deliverable,
  // otherwise leg2_disc.
  Date today() const { return curves::valuation_date(leg2_nd ? c.leg1_disc : c.leg2_disc); }

  Number converted(Number amount, Date t) const {
    Number f = fx_for_date(swap, t, spot, c.leg1_disc, c.leg2_disc);
    // Leg 2 non-deliverable: an amount of -5,000 at F 5 with P1 0.98 is worth -5,000 / 5 x 0.98 =
    // -980 in the leg-1 currency.
    if (leg2_nd) return (std::move(amount) / std::move(f)) * c.leg1_disc.discount_factor(t);
    return std::move(amount) * (std::move(f) * c.leg2_disc.discount_factor(t));
  }
  const XCSLeg& leg() const { return leg2_nd ? swap.leg2 : swap.leg1; }
  const CurveQuery& forecast() const { return leg2_nd ? c.leg2_forecast : c.leg1_forecast; }
};

// Adds the converted coupons, then the converted exchanges when notional_exchange is set; the same
// today rule applies to both.
Number nd_leg_sum(const NDConversion& nd) {
  const Date today = nd.today();
  return std::visit(
      [&](const auto& l) {
        Number sum = 0.0;
        for (const auto& p : l.periods) {
          if (p.payment < today) continue;
          sum = std::move(sum) + nd.converted(coupon_amount(p, nd.forecast()), p.payment);
        }
        // The principal is the leg's own exchanges, as stored: the notional borrowed at the
        // start of the first period and repaid at the end of the last.
        if (nd.swap.notional_exchange)
          for (const cashflows::CashflowPeriod& x : l.cashflow_periods) {
            if (x.payment < today) continue;
            sum = std::move(sum) + nd.converted(cashflows::cashflow(x), x.payment);
          }
        return sum;
      },
      nd.leg());
}

// Converts one basis point of coupon change per coupon, with the same today rule and FX rates as
// nd_leg_sum. Exchanges are left out because a change of rate does not move them.
Number nd_annuity(const NDConversion& nd) {
  const Date today = nd.today();
  return std::visit(
      [&](const auto& l) {
        Number sum = 0.0;
        for (const auto& p : l.periods) {
          if (p.payment < today) continue;
          sum = std::move(sum) + nd.converted(unit_delta(p), p.payment);
        }
        return sum;
      },
      nd.leg());
}

}  // namespace

Result<CrossCurrencySwap> build_xcs(const XCSTerms& t) {
  // One schedule is built and shared by both legs.
  Result<calendar::Schedule> schedule =
      calendar::Schedule::try_new(t.effective, t.termination, t.frequency, t.calendar, t.modifier,
                                  std::nullopt, std::nullopt, std::nullopt, t.stub);
  if (!schedule) return unexpected("Schedule error: " + schedule.error());
  // The fixing method's observation lag must fit the schedule; if it does not, its error is
  // returned unchanged.
  if (auto fits = cashflows::check_observation_lag(cashflows::view_of(*schedule), t.fixing_method);
      !fits)
    return unexpected(fits.error());
  const cashflows::SpreadMethod simple = cashflows::SpreadMethod::NoneSimple;
  // Leg 1 is fixed when fixed_rate is given, and then `spread` is not read. Otherwise leg 1 is
  // floating with `spread`.
  XCSLeg leg1 = t.fixed_rate
                    ? XCSLeg(cashflows::build_fixed_leg(*schedule, *t.fixed_rate, t.leg1_notional,
                                                        t.convention, t.leg1_currency, std::nullopt,
                                                        cashflows::amortization::None{}))
                    : XCSLeg(cashflows::build_float_leg(
                          *schedule, t.spread, t.leg1_notional, t.convention, t.fixing_method,
                          simple, t.leg1_currency, std::nullopt, cashflows::amortization::None{}));
  // Leg 2 is always floating, with no spread and a negated notional. It uses leg2_convention when
  // given, otherwise `convention`.
  XCSLeg leg2 = cashflows::build_float_leg(
      *schedule, 0.0, -t.leg2_notional, t.leg2_convention.value_or(t.convention), t.fixing_method,
      simple, t.leg2_currency, std::nullopt, cashflows::amortization::None{});
  // The trailing values leave the swap deliverable: nd_leg, settlement_currency and nd_fx_fixings
  // stay empty until build_ndxcs sets them.
  return CrossCurrencySwap{
      std::move(leg1), std::move(leg2), t.leg1_currency,   t.leg2_currency, t.notional_exchange,
      t.leg1_notional, t.leg2_notional, t.initial_fx_rate, t.mtm_leg,       {},
      std::nullopt,    std::nullopt,    std::nullopt};
}

Result<CrossCurrencySwap> build_ndxcs(const XCSTerms& terms, std::string settlement_currency,
                                      uint8_t nd_leg,
                                      std::optional<std::map<Date, double>> nd_fx_fixings) {
  Result<CrossCurrencySwap> s = build_xcs(terms);
  // A failed build is returned as is, before any non-deliverable field is set.
  if (!s) return s;
  for (char& c : settlement_currency) {
    // Upper-cases ASCII letters only: 'a' (97) minus 32 is 'A' (65). Every other character is left
    // as it is.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  s->settlement_currency = std::move(settlement_currency);
  s->nd_leg = nd_leg;
  s->nd_fx_fixings = std::move(nd_fx_fixings);
  return s;
}

namespace {

// Non-deliverable FX fixings convert flows: each must be finite and above 0 with a finite
// inverse.
Result<void> check_nd_fx_fixings(const CrossCurrencySwap& s) {
  // A swap without fixings passes.
  if (!s.nd_fx_fixings) return {};
  for (const auto& [date, rate] : *s.nd_fx_fixings) {
    // Stops at the first date whose rate fails the Invertible rule, and names that date in the
    // error.
    if (auto ok =
            check_number_item(rate, NumberRule::Invertible, "nd_fx_fixings", date.to_string());
        !ok)
      return ok;
  }
  return {};
}

}  // namespace

Result<void> check_copies(const CrossCurrencySwap& s) {
  // Each leg is built on one notional: +leg1_notional and -leg2_notional, in every bit.
  const auto check_leg = [](const XCSLeg& leg, const char* name, double notional,
                            const char* field) -> Result<void> {
    return std::visit(
        [&](const auto& l) -> Result<void> {
          if (auto r = cashflows::check_uniform_periods(l, name); !r) return r;
          for (std::size_t i = 0; i < l.periods.size(); ++i) {
            const double value = l.periods[i].notional;
            // == alone treats 0.0 and -0.0 as equal, so the sign bit is compared too: a period
            // holding -0.0 when leg1_notional is 0.0 is refused.
            if (value == notional && std::signbit(value) == std::signbit(notional)) continue;
            return unexpected(std::string(name) + ".periods[" + std::to_string(i) +
                              "].notional is " + format_plain(value) + " but " + field + " is " +
                              format_plain(notional));
          }
          return {};
        },
        leg);
  };
  if (auto r = check_leg(s.leg1, "leg1", s.leg1_notional, "leg1_notional"); !r) return r;
  // Compared against -leg2_notional because build_xcs builds leg 2 on the negated notional; a
  // leg2_notional of 0 expects -0.0 in every period.
  return check_leg(s.leg2, "leg2", -s.leg2_notional, "-leg2_notional");
}

Result<void> check(const CrossCurrencySwap& s) {
  const auto periods_empty = [](const XCSLeg& leg) {
    return std::visit([](const auto& l) { return l.periods.empty(); }, leg);
  };
  if (auto r = check_leg_periods("a CrossCurrencySwap", "leg1", periods_empty(s.leg1), "leg2",
                                 periods_empty(s.leg2));
      !r)
    return r;
  if (auto r = check_copies(s); !r) return r;
  // Names the class in the year-fraction errors.
  const std::string_view who = s.nd_leg ? "NDXCS" : "CrossCurrencySwap";
  // Visits both legs at once, covering each fixed and floating combination with one lambda.
  return std::visit(
      [&](const auto& l1, const auto& l2) -> Result<void> {
        // Both legs must follow one schedule.
        if (auto r = check_one_schedule(l1.periods, "leg1.periods", l2.periods, "leg2.periods"); !r)
          return r;
        for (std::size_t i = 0; i < l1.periods.size(); ++i) {
          // Each leg-1 period must pass check_paid_at_end; the first failure names its index.
          if (auto r = check_paid_at_end(l1.periods[i], "leg1.periods[" + std::to_string(i) + "]");
              !r)
            return r;
        }
        if (auto r =
                check_same_currency(l1.currency, "leg1.currency", s.leg1_currency, "leg1_currency");
            !r)
          return r;
        if (auto r =
                check_same_currency(l2.currency, "leg2.currency", s.leg2_currency, "leg2_currency");
            !r)
          return r;
        if (auto r = check_year_fractions(l1.periods, who); !r) return r;
        if (auto r = check_year_fractions(l2.periods, who); !r) return r;
        // The fixings are checked last, after every leg rule.
        return check_nd_fx_fixings(s);
      },
      s.leg1, s.leg2);
}

Result<void> check_fx_rates(const CrossCurrencySwap& s, const FXRates& fx_rates) {
  // A non-deliverable swap needs a conversion between the two currencies; a deliverable one needs
  // the rate that turns leg 2's value into the leg-1 currency.
  if (s.nd_leg) return fx_rates.check_convert(s.leg1_currency, s.leg2_currency);
  return fx_rates.check_rate_for_ccy(s.leg2_currency, s.leg1_currency);
}

Number npv(const CrossCurrencySwap& s, const XCSCurves& c) {
  Number pv1 = leg_value(s.leg1, c.leg1_disc, c.leg1_forecast);
  Number pv2 = leg_value(s.leg2, c.leg2_disc, c.leg2_forecast);
  Number x = c.fx_rates.rate_for_ccy(s.leg2_currency, s.leg1_currency);
  // PV1 + PV2 x rate(leg 2 to leg 1): the sum is in the leg-1 currency.
  return std::move(pv1) + std::move(pv2) * std::move(x);
}

Number rate(const CrossCurrencySwap& s, const XCSCurves& c, XCSMetric metric) {
  Number pv1 = leg_value(s.leg1, c.leg1_disc, c.leg1_forecast);
  Number pv2 = leg_value(s.leg2, c.leg2_disc, c.leg2_forecast);
  // x12 expresses the Leg2 total in the leg-2 currency, the currency of leg 2's annuity.
  Number x12 = c.fx_rates.rate_for_ccy(s.leg1_currency, s.leg2_currency);
  Number total, annuity;
  switch (metric) {
    case XCSMetric::Leg2:
      total = std::move(pv1) * std::move(x12) + std::move(pv2);
      annuity = leg_annuity(s.leg2, c.leg2_disc);
      break;
    case XCSMetric::Leg1: {
      Number x21 = c.fx_rates.rate_for_ccy(s.leg2_currency, s.leg1_currency);
      total = std::move(pv1) + std::move(pv2) * std::move(x21);
      annuity = leg_annuity(s.leg1, c.leg1_disc);
      break;
    }
  }
  // The annuity is per basis point. For example, total 500 and annuity 25 give 500 / -2,500 x 100
  // = -20.
  return (std::move(total) / (std::move(annuity) * -100.0)) * 100.0;
}

namespace {

Result<void> check_leg_left(const XCSLeg& leg, const CurveQuery& disc, const char* what) {
  return std::visit(
      [&](const auto& l) {
        // "par spread" labels the figure in the refusal message.
        return rates::check_left_to_price(l.periods, disc, what, "par spread");
      },
      leg);
}

}  // namespace

Result<void> check_left_to_price(const CrossCurrencySwap& s, const XCSCurves& c, XCSMetric metric) {
  switch (metric) {
    case XCSMetric::Leg2:
      return check_leg_left(s.leg2, c.leg2_disc, "leg2 coupon");
    case XCSMetric::Leg1:
      return check_leg_left(s.leg1, c.leg1_disc, "leg1 coupon");
  }
  // Reached by no listed metric; it keeps every path returning.
  return {};
}

Result<void> check_nd_left_to_price(const CrossCurrencySwap& s, const XCSCurves& c) {
  if (!s.nd_leg) return {};
  // The non-deliverable leg's coupons are checked on the settlement curve: leg1_disc when leg 2 is
  // non-deliverable.
  if (*s.nd_leg == 2) return check_leg_left(s.leg2, c.leg1_disc, "leg2 coupon");
  return check_leg_left(s.leg1, c.leg2_disc, "leg1 coupon");
}

std::vector<CashflowRow> cashflows(const CrossCurrencySwap& s, const CurveQuery* leg1_disc,
                                   const CurveQuery* leg1_forecast, const CurveQuery* leg2_disc,
                                   const CurveQuery* leg2_forecast) {
  return cashflows::merged_by_payment(leg_rows(s.leg1, leg1_disc, leg1_forecast),
                                      leg_rows(s.leg2, leg2_disc, leg2_forecast));
}

Number fx_for_date(const CrossCurrencySwap& s, Date date, const Number& spot,
                   const CurveQuery& settle_disc, const CurveQuery& nd_disc) {
  // An empty map is treated the same as no fixings.
  if (s.nd_fx_fixings && !s.nd_fx_fixings->empty()) {
    const auto it = s.nd_fx_fixings->find(date);
    if (it != s.nd_fx_fixings->end()) return it->second;
  }
  // The projected forward. With spot 5, settlement factor 0.98 and non-deliverable factor 0.95: 5
  // x 0.98 / 0.95 is about 5.158.
  return (spot * settle_disc.discount_factor(date)) / nd_disc.discount_factor(date);
}

Number ndxcs_npv(const CrossCurrencySwap& s, const XCSCurves& c) {
  const bool leg2_nd = nd_leg_of(s) == 2;
  const Number spot = spot_of(s, c.fx_rates);
  // The deliverable leg is valued on its own curves, and the converted non-deliverable sum is
  // added to it.
  Number v = leg2_nd ? leg_value(s.leg1, c.leg1_disc, c.leg1_forecast)
                     : leg_value(s.leg2, c.leg2_disc, c.leg2_forecast);
  Number sum = nd_leg_sum(NDConversion{s, c, spot, leg2_nd});
  if (leg2_nd) return std::move(v) + std::move(sum);
  // With leg 1 non-deliverable, both parts are in the leg-2 currency, and dividing by spot brings
  // them into the leg-1 currency: 5,500,000 at spot 5.5 gives 1,000,000.
  return (std::move(v) + std::move(sum)) / spot;
}

Number ndxcs_rate(const CrossCurrencySwap& s, const XCSCurves& c) {
  const bool leg2_nd = nd_leg_of(s) == 2;
  const Number spot = spot_of(s, c.fx_rates);
  Number p = ndxcs_npv(s, c);
  Number a = nd_annuity(NDConversion{s, c, spot, leg2_nd});
  // Puts the annuity in the same currency as ndxcs_npv's value.
  if (!leg2_nd) a = std::move(a) / spot;
  // Unlike rate, this has no x100, so the figure is in percent. For example, p 1,000 and a 250
  // give 1,000 / -25,000 = -0.04.
  return std::move(p) / (std::move(a) * -100.0);
}

Number ndxcs_spread(const CrossCurrencySwap& s, const XCSCurves& c) { return ndxcs_rate(s, c); }

std::vector<CashflowRow> ndxcs_cashflows(const CrossCurrencySwap& s, const CurveQuery* leg1_disc,
                                         const CurveQuery* leg1_forecast,
                                         const CurveQuery* leg2_disc,
                                         const CurveQuery* leg2_forecast, const FXRates* fx_rates) {
  const bool leg2_nd = nd_leg_of(s) == 2;
  const std::string label = s.settlement_currency.value_or("???");
  // Every flow is paid in the settlement currency and, as in the value, discounted on its curve:
  // a converted row's value there is its settlement amount times its discount factor.
  const CurveQuery* settle_disc = leg2_nd ? leg1_disc : leg2_disc;
  // Both legs are discounted on the settlement curve, as in the value.
  std::vector<CashflowRow> rows = cashflows::merged_by_payment(
      leg_rows(s.leg1, settle_disc, leg1_forecast), leg_rows(s.leg2, settle_disc, leg2_forecast));
  // Without both discount curves and the FX rates, the rows are returned unconverted.
  if (leg1_disc == nullptr || leg2_disc == nullptr || fx_rates == nullptr) return rows;
  const Number spot = spot_of(s, *fx_rates);
  const std::string& nd_currency = leg2_nd ? s.leg2_currency : s.leg1_currency;
  for (CashflowRow& row : rows) {
    // Only rows in the non-deliverable currency are settled.
    if (!same_currency(row.currency, nd_currency)) continue;
    Number f = fx_for_date(s, row.payment, spot, *leg1_disc, *leg2_disc);
    // The amount is divided by F when leg 2 is non-deliverable and multiplied by F when leg 1 is.
    // The row also carries F and the settlement label.
    cashflows::settle(row, leg2_nd ? row.cashflow / f : row.cashflow * f, f, label);
  }
  return rows;
}

Date pillar_date(const CrossCurrencySwap& s) {
  const auto last_end = [](const XCSLeg& leg) {
    return std::visit(
        [](const auto& l) { return l.periods.empty() ? Date::min() : l.periods.back().end; }, leg);
  };
  return std::max(last_end(s.leg1), last_end(s.leg2));
}

}  // namespace korb::instruments::fx
