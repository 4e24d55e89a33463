// SPDX-License-Identifier: MIT
// Python class NDIRS.

#include <cstdint>
#include <optional>
#include <string>

#include "cashflows/py/rows_py.hpp"
#include "instruments/fx/py/fx_py.hpp"
#include "instruments/fx/py/readers.hpp"
#include "instruments/py/readers.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::fx::py {

namespace nb = nanobind;
using namespace korb::py;
using namespace instruments::py;

namespace {

// The first twelve arguments are required, including settlement currency, pair and currency.
// `modifier` defaults to "mf", `stub` to "shortfront", and the rest to None.
constexpr Params kNDIRSParams{"NDIRS",
                              {required("effective"),
                               required("termination"),
                               required("frequency"),
                               required("fixed_rate"),
                               required("notional"),
                               required("convention"),
                               required("float_convention"),
                               required("fixing_method"),
                               required("spread"),
                               required("settlement_currency"),
                               required("pair"),
                               required("currency"),
                               with_str("modifier", "mf"),
                               with_str("stub", "shortfront"),
                               with_none("calendar"),
                               with_none("payment_lag"),
                               with_none("fx_fixings"),
                               with_none("amortization"),
                               with_none("fixed_amortization"),
                               with_none("float_amortization")}};

// Every pricing method takes these four arguments, with `leg2_disc_curve` third and `fx_rates`
// last.
constexpr Param kPricing[] = {required("disc_curve"), required("forecast_curve"),
                              required("leg2_disc_curve"), required("fx_rates")};
constexpr Params kNpv{"npv", kPricing};
constexpr Params kRate{"rate", kPricing};
constexpr Params kSpread{"spread", kPricing};
constexpr Params kCashflows{"cashflows", kPricing};
constexpr Params kPillarDate{"pillar_date"};

PyNDIRSInstrument make_ndirs(const Arguments& a) {
  // The leading swap arguments are converted first; the rest follow in signature order.
  rates::py::SwapArgs s = rates::py::read_leading_swap_args(a);
  rates::SwapTerms& t = s.terms;
  std::string settlement = a.as_str("settlement_currency");
  // The settlement code is refused straight after it is read, before the pair or any later
  // argument.
  value_or_raise(check_settlement_currency(settlement));
  const std::string pair = a.as_str("pair");
  t.currency = a.as_str("currency");
  s.modifier = a.as_str("modifier");
  s.stub = a.as_str("stub");
  s.calendar = read_calendar_argument(a.object("calendar"), "calendar");
  t.payment_lag = a.optional_int<int32_t>("payment_lag");
  // None leaves the fixings empty, so every FX rate is projected from spot.
  std::optional<std::map<Date, double>> fixings = a.optional("fx_fixings", read_fixings);

  // The terms are parsed before the pair text, so a terms error is raised before a malformed pair.
  // Legs are built only after both succeed.
  const rates::SwapTerms terms = rates::py::parse_swap_terms(a, std::move(s), true);
  korb::fx::FXPair fx_pair = value_or_raise(korb::fx::FXPair::from_str(pair));
  rates::SwapLegs legs = value_or_raise(rates::build_swap_legs(terms));
  // The aggregate takes the fixed leg, the overnight leg, the settlement code, the pair and the
  // fixings, in that order.
  InterestRateSwap swap{std::move(legs.fixed_leg), std::move(legs.float_leg), std::move(settlement),
                        std::move(fx_pair), std::move(fixings)};
  // The finished record is checked as a whole before it becomes the Python object.
  value_or_raise(check(swap));
  return {std::move(swap)};
}

// The curves of a pricing call, read in argument order after the FX rates.
struct Curves {
  const korb::fx::FXRates& fx_rates;
  // The holders own the borrows; the result carries them so the pointers below stay usable.
  instruments::py::BorrowedCurve disc_held, forecast_held, leg2_disc_held;
  // The curves lent by the holders above, whose moves keep them in place.
  const curves::CurveQuery *disc, *forecast, *leg2_disc;
};

Curves read_curves(const InterestRateSwap& swap, const Arguments& a) {
  const korb::fx::FXRates& fx_rates = fx_rates_of(a);
  instruments::py::BorrowedCurve disc_held = curve_of(a, "disc_curve");
  instruments::py::BorrowedCurve forecast_held = curve_of(a, "forecast_curve");
  instruments::py::BorrowedCurve leg2_disc_held = curve_of(a, "leg2_disc_curve");
  const curves::CurveQuery* disc = &disc_held.get();
  const curves::CurveQuery* forecast = &forecast_held.get();
  const curves::CurveQuery* leg2_disc = &leg2_disc_held.get();
  // The FX rates are checked only after all three curves are read, so a missing or wrong curve
  // argument raises first.
  value_or_raise(check_ndirs_fx_rates(swap, fx_rates));
  return Curves{fx_rates,
                std::move(disc_held),
                std::move(forecast_held),
                std::move(leg2_disc_held),
                disc,
                forecast,
                leg2_disc};
}

// Whether the FX rate of a payment date is projected (spot x P_disc / P_leg2): it has no fixing.
auto projected(const InterestRateSwap& swap) {
  // The lambda holds `swap` by reference and must not outlive it. An absent map, or a date missing
  // from it, means the rate is projected.
  return [&swap](Date d) { return !swap.fx_fixings || !swap.fx_fixings->contains(d); };
}

// One figure reads the discount and forecast curves and, where it projects the FX rate of a
// payment without a fixing, the spot rate and the leg-2 curve, and combines them: they must not
// mix dual kinds.
Curves curves_of(const InterestRateSwap& swap, const Arguments& a) {
  Curves c = read_curves(swap, a);
  // When every payment is fixed, the leg-2 curve and FX rates are left out of the dual-kind check,
  // since no figure reads them.
  const bool projects = any_coupon_paid(swap.fixed_leg, projected(swap)) ||
                        any_coupon_paid(swap.float_leg, projected(swap));
  check_dual_kinds({{"disc_curve", c.disc},
                    {"forecast_curve", c.forecast},
                    {"leg2_disc_curve", projects ? c.leg2_disc : nullptr}},
                   projects ? &c.fx_rates : nullptr);
  return c;
}

// The rows combine what each row reads: an overnight coupon its forecast and discount factor, a
// fixed coupon or an exchange its discount factor, and a row paid without a fixing the projected
// FX rate (spot and both discount curves). The overnight rows are checked first.
Curves row_curves_of(const InterestRateSwap& swap, const Arguments& a) {
  Curves c = read_curves(swap, a);
  const auto fx = projected(swap);
  // The rows also project at notional exchanges, so they are scanned separately from coupons.
  const bool floats_project = any_coupon_paid(swap.float_leg, fx);
  const bool any_projects = floats_project || any_coupon_paid(swap.fixed_leg, fx) ||
                            any_exchange_paid(swap.fixed_leg, fx) ||
                            any_exchange_paid(swap.float_leg, fx);
  const auto rates = [&](bool read) { return read ? &c.fx_rates : nullptr; };
  // First the overnight rows: forecast and discount curves, plus the leg-2 curve and rates where
  // they project.
  check_dual_kinds({{"disc_curve", c.disc},
                    {"forecast_curve", c.forecast},
                    {"leg2_disc_curve", floats_project ? c.leg2_disc : nullptr}},
                   rates(floats_project));
  // Then every row that projects its FX rate: the discount and leg-2 curves with the rates,
  // without the forecast curve.
  check_dual_kinds(
      {{"disc_curve", c.disc}, {"leg2_disc_curve", any_projects ? c.leg2_disc : nullptr}},
      rates(any_projects));
  return c;
}

// Raises the refusal of a figure of the kind `what` that would divide by a year fraction
// counting no time.
void check_time(const InterestRateSwap& swap, instruments::Pricing what) {
  // The refusal names the product "NDIRS" and the kind of figure asked for.
  value_or_raise(instruments::check_accrual_time(swap.fixed_leg, swap.float_leg, what, "NDIRS"));
}

Number ndirs_value(const PyNDIRSInstrument& w, const Arguments& a) {
  const Curves c = curves_of(w.swap, a);
  // Argument and curve errors come before the accrual-time check.
  check_time(w.swap, instruments::Pricing::Npv);
  return ndirs_npv(w.swap, *c.disc, *c.forecast, *c.leg2_disc, c.fx_rates);
}

Number ndirs_par(const PyNDIRSInstrument& w, const Arguments& a) {
  const Curves c = curves_of(w.swap, a);
  check_time(w.swap, instruments::Pricing::Rate);
  // Refused before pricing when no fixed coupon is left to form the annuity that `ndirs_rate`
  // divides by.
  value_or_raise(
      rates::check_left_to_price(w.swap.fixed_leg.periods, *c.disc, "fixed coupon", "par rate"));
  return ndirs_rate(w.swap, *c.disc, *c.forecast, *c.leg2_disc, c.fx_rates);
}

Number ndirs_par_spread(const PyNDIRSInstrument& w, const Arguments& a) {
  const Curves c = curves_of(w.swap, a);
  // The spread is checked with the `Npv` kind, not `Rate`.
  check_time(w.swap, instruments::Pricing::Npv);
  // Refused when no overnight coupon is left for the delta sum that `ndirs_spread` divides by.
  value_or_raise(rates::check_left_to_price(w.swap.float_leg.periods, *c.disc, "overnight coupon",
                                            "par spread"));
  return ndirs_spread(w.swap, *c.disc, *c.forecast, *c.leg2_disc, c.fx_rates);
}

nb::object ndirs_rows(const PyNDIRSInstrument& w, const Arguments& a) {
  // All three curves and the rates are passed non-null, so every row is converted into the
  // settlement currency.
  const Curves c = row_curves_of(w.swap, a);
  check_time(w.swap, instruments::Pricing::Npv);
  return cashflows::py::rows_into_py_list(
      ndirs_cashflows(w.swap, c.disc, c.forecast, c.leg2_disc, &c.fx_rates));
}

Date ndirs_pillar_date(const PyNDIRSInstrument& w, const Arguments&) {
  // Taken from the legs alone; no curve is read.
  return rates::swap_pillar_date(w.swap.fixed_leg, w.swap.float_leg);
}

std::string ndirs_repr(const PyNDIRSInstrument& w) {
  // "?" stands in for an absent settlement currency or pair.
  return "NDIRS(settlement_currency='" + w.swap.settlement_currency.value_or("?") + "', pair='" +
         (w.swap.pair ? w.swap.pair->to_string() : std::string("?")) + "')";
}

}  // namespace

void register_ndirs(nb::handle module) {
  // The text is built at run time because the shared calendar and year-fraction notes are
  // appended. It is passed to the class builder below while `doc` is still in scope.
  const std::string doc =
      std::string(
          "A non-deliverable interest-rate swap: fixed against overnight coupons in `currency`, "
          "each divided by the FX rate of `pair` (settlement currency first) for its payment "
          "date and discounted in the settlement currency; rates and spreads in percent.\n"
          "A positive notional pays the fixed leg. `disc_curve` discounts the settlement\n"
          "currency, `forecast_curve` forecasts the overnight rates and `leg2_disc_curve`\n"
          "discounts `currency`; `fx_fixings` {payment date: FX rate}, each finite and above\n"
          "0 with a finite inverse.\n\n") +
      kCalendarDoc + "\n\n" + kYearFractionNote;
  ClassBuilder<PyNDIRSInstrument>(module, "NDIRS", doc.c_str())
      .init<kNDIRSParams, make_ndirs>()
      .method<kNpv, ndirs_value>(
          "The value in the settlement currency: each coupon divided by the FX rate of its\n"
          "payment date (its fixing, else spot x P_disc / P_leg2) and discounted on `disc_curve`,\n"
          "as of its first date, today: a coupon paid before it counts nothing.")
      .method<kRate, ndirs_par>(
          "The par fixed rate in percent, over the coupons paid from today on. ValueError when\n"
          "every fixed coupon is paid before today, or every one left has notional 0.")
      .method<kSpread, ndirs_par_spread>(
          "The change of the overnight spread, in percent, that brings npv to zero, over the\n"
          "coupons paid from today on. ValueError when every overnight coupon is paid before\n"
          "today, or every one left has notional 0.")
      .method<kCashflows, ndirs_rows>(
          "The rows of both legs discounted on `disc_curve`, each with its amount in the\n"
          "settlement currency, its FX rate and the settlement currency. A row paid before\n"
          "today keeps its amounts, with no df and an npv of 0.")
      .method<kPillarDate, ndirs_pillar_date>(
          "The end of the overnight leg's last period (else the fixed leg's).")
      .repr<ndirs_repr>()
      .finish();
}

}  // namespace korb::instruments::fx::py
