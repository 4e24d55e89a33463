// SPDX-License-Identifier: MIT
// Python classes CrossCurrencySwap and NDXCS.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "cashflows/py/rows_py.hpp"
#include "instruments/fx/currency_code.hpp"
#include "instruments/fx/py/fx_py.hpp"
#include "instruments/fx/py/readers.hpp"
#include "instruments/instrument.hpp"
#include "instruments/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::fx::py {

namespace nb = nanobind;
using namespace korb::py;
using instruments::py::build_calendar;
using instruments::py::CalendarArgument;
using instruments::py::kYearFractionNote;
using instruments::py::parse_adjuster;
using instruments::py::parse_day_count;
using instruments::py::parse_fixing_method;
using instruments::py::parse_frequency;
using instruments::py::parse_stub;
using instruments::py::read_calendar_argument;

namespace {

// CrossCurrencySwap signature. Only effective and termination are required; the defaults give a
// EUR/USD swap of 1,000,000 against 1,100,000 at 1.1. read_terms converts these arguments in this
// order, so the two must change together.
constexpr Params kXCSParams{
    "CrossCurrencySwap",
    {required("effective"), required("termination"), with_str("frequency", "q"),
     with_str("leg1_currency", "EUR"), with_str("leg2_currency", "USD"),
     with_float("leg1_notional", 1000000.0), with_float("leg2_notional", 1100000.0),
     with_float("initial_fx_rate", 1.1), with_none("fixed_rate"),
     with_bool("notional_exchange", true), with_str("convention", "act360"),
     with_none("leg2_convention"), with_str("fixing_method", "rfr_payment_delay"),
     with_float("spread", 0.0), with_str("modifier", "mf"), with_str("stub", "shortfront"),
     with_none("mtm_leg")}};

// NDXCS signature: the same seventeen leading parameters as kXCSParams, so read_terms serves both.
// They are followed by settlement_currency, nd_leg (default 2, meaning leg 2 is non-deliverable),
// calendar and nd_fx_fixings, which only make_ndxcs reads.
constexpr Params kNDXCSParams{"NDXCS",
                              {required("effective"),
                               required("termination"),
                               with_str("frequency", "q"),
                               with_str("leg1_currency", "USD"),
                               with_str("leg2_currency", "BRL"),
                               with_float("leg1_notional", 1000000.0),
                               with_float("leg2_notional", 5000000.0),
                               with_float("initial_fx_rate", 5.0),
                               with_none("fixed_rate"),
                               with_bool("notional_exchange", true),
                               with_str("convention", "act360"),
                               with_none("leg2_convention"),
                               with_str("fixing_method", "rfr_payment_delay"),
                               with_float("spread", 0.0),
                               with_str("modifier", "mf"),
                               with_str("stub", "shortfront"),
                               with_none("mtm_leg"),
                               with_str("settlement_currency", "usd"),
                               with_int("nd_leg", 2),
                               with_none("calendar"),
                               with_none("nd_fx_fixings")}};

// CrossCurrencySwap.cashflows takes only these four curves: its rows stay in each leg's own
// currency, so it needs no FX rates.
constexpr Param kLegCurves[] = {required("leg1_disc"), required("leg1_forecast"),
                                required("leg2_disc"), required("leg2_forecast")};
// fx_rates comes last in the signature, although every pricing function reads it before the
// curves.
constexpr Param kPricing[] = {required("leg1_disc"), required("leg1_forecast"),
                              required("leg2_disc"), required("leg2_forecast"),
                              required("fx_rates")};
constexpr Params kNpv{"npv", kPricing};
// The CrossCurrencySwap rate signature adds `metric`, defaulting to "leg2", after the pricing
// arguments.
constexpr Params kXCSRate{
    "rate",
    {required("leg1_disc"), required("leg1_forecast"), required("leg2_disc"),
     required("leg2_forecast"), required("fx_rates"), with_str("metric", "leg2")}};
constexpr Params kRate{"rate", kPricing};
constexpr Params kSpread{"spread", kPricing};
constexpr Params kXCSCashflows{"cashflows", kLegCurves};
// NDXCS rows need fx_rates because rows in the non-deliverable currency are converted.
constexpr Params kNDXCSCashflows{"cashflows", kPricing};
// pillar_date takes no arguments.
constexpr Params kPillarDate{"pillar_date"};

// The texts of the shared arguments, parsed once all arguments are converted.
struct XCSOptions {
  // These fields hold raw texts. read_terms fills them and parse_options turns them into schedule
  // and leg settings.
  std::string frequency, convention, fixing_method, modifier, stub;
  std::optional<std::string> leg2_convention;
  // Stays default for a CrossCurrencySwap; only make_ndxcs fills it from the `calendar` argument.
  CalendarArgument calendar;
};

// Converts the shared arguments in signature order.
XCSTerms read_terms(const Arguments& a, XCSOptions& o) {
  // Fields that come from texts (frequency, convention, calendar and so on) stay default here
  // until parse_options sets them.
  XCSTerms t;
  t.effective = a.as_date("effective");
  t.termination = a.as_date("termination");
  o.frequency = a.as_str("frequency");
  t.leg1_currency = a.as_str("leg1_currency");
  t.leg2_currency = a.as_str("leg2_currency");
  t.leg1_notional = a.as_float("leg1_notional", NumberRule::Finite);
  t.leg2_notional = a.as_float("leg2_notional", NumberRule::Finite);
  t.initial_fx_rate = a.as_float("initial_fx_rate", NumberRule::Finite);
  // None leaves fixed_rate empty, and build_xcs then builds leg 1 as a floating leg carrying
  // `spread`.
  t.fixed_rate = a.optional_float("fixed_rate", NumberRule::Finite);
  t.notional_exchange = a.as_bool("notional_exchange");
  o.convention = a.as_str("convention");
  // None makes build_xcs use `convention` for leg 2 as well.
  o.leg2_convention = a.optional_str("leg2_convention");
  o.fixing_method = a.as_str("fixing_method");
  t.spread = a.as_float("spread", NumberRule::Finite);
  o.modifier = a.as_str("modifier");
  o.stub = a.as_str("stub");
  t.mtm_leg = a.optional_int<uint8_t>("mtm_leg");
  return t;
}

// Parses the option texts in their order.
XCSTerms parse_options(XCSTerms t, const XCSOptions& o) {
  // Takes the terms by value and returns the completed copy.
  t.frequency = parse_frequency(o.frequency);
  t.convention = parse_day_count(o.convention);
  // Only a given leg2_convention is parsed; otherwise t.leg2_convention stays empty.
  if (o.leg2_convention) t.leg2_convention = parse_day_count(*o.leg2_convention);
  t.fixing_method = parse_fixing_method(o.fixing_method);
  t.modifier = parse_adjuster(o.modifier);
  t.stub = parse_stub(o.stub);
  // For a CrossCurrencySwap, o.calendar is still default here.
  t.calendar = build_calendar(o.calendar);
  return t;
}

// A built swap meets the rules of a stored one; its coupons' year fractions, taken without a
// calendar or a termination date in every figure, are among them.
CrossCurrencySwap checked(CrossCurrencySwap s) {
  // Raises the first broken rule that check reports, such as a period notional that differs from
  // the stored notional.
  value_or_raise(check(s));
  return s;
}

PyXCS make_xcs(const Arguments& a) {
  XCSOptions o;
  XCSTerms t = read_terms(a, o);
  // Steps run in order: convert every argument, parse the texts, build the schedule and legs, then
  // check the stored rules. A failure at any step raises before the next one runs.
  return {checked(value_or_raise(build_xcs(parse_options(std::move(t), o))))};
}

PyNDXCSInstrument make_ndxcs(const Arguments& a) {
  XCSOptions o;
  XCSTerms t = read_terms(a, o);
  // The settlement currency is checked before nd_leg, the calendar and the fixings are read, so
  // its error comes first. build_ndxcs stores it in upper case: "usd" becomes "USD".
  const std::string settlement = a.as_str("settlement_currency");
  value_or_raise(check_settlement_currency(settlement));
  // Not limited to 1 or 2 here. The pricing code treats 2 as leg 2 and any other value as leg 1.
  const uint8_t nd_leg = a.as_int<uint8_t>("nd_leg");
  // Must be read before parse_options, which builds the calendar from it.
  o.calendar = read_calendar_argument(a.object("calendar"), "calendar");
  // None leaves no fixings, so the FX rate of every payment date is projected from spot and the
  // two discount curves.
  std::optional<std::map<Date, double>> fixings = a.optional("nd_fx_fixings", read_fixings);
  return {checked(value_or_raise(
      build_ndxcs(parse_options(std::move(t), o), settlement, nd_leg, std::move(fixings))))};
}

// The curves of a pricing call, read in argument order after the FX rates (and the metric).
struct LegCurves {
  // The holders keep each borrowed curve alive while LegCurves lives. The default member
  // initializers below run after them, in declaration order, so each pointer refers to this
  // object's own holder.
  instruments::py::BorrowedCurve leg1_disc_held, leg1_forecast_held, leg2_disc_held,
      leg2_forecast_held;
  // The curves lent by the holders above.
  const curves::CurveQuery* leg1_disc = &leg1_disc_held.get();
  const curves::CurveQuery* leg1_forecast = &leg1_forecast_held.get();
  const curves::CurveQuery* leg2_disc = &leg2_disc_held.get();
  const curves::CurveQuery* leg2_forecast = &leg2_forecast_held.get();
};

// Returning a prvalue builds the object in place, so the pointers refer to the holders of the
// caller's object.
LegCurves curves_of(const Arguments& a) {
  // A braced list is evaluated from left to right: the arguments are read in order.
  return LegCurves{curve_of(a, "leg1_disc"), curve_of(a, "leg1_forecast"), curve_of(a, "leg2_disc"),
                   curve_of(a, "leg2_forecast")};
}

// Whether a leg's rows read its forecast curve: those of an overnight leg's coupons do.
const curves::CurveQuery* forecast_read(const XCSLeg& leg, const curves::CurveQuery* curve) {
  // A fixed leg's value and rows never query the forecast curve, so null keeps that curve out of
  // the dual-kind check.
  return std::holds_alternative<cashflows::FloatLeg>(leg) ? curve : nullptr;
}

// Whether a non-deliverable swap takes the FX rate of a payment date from spot and both discount
// curves: the date has no fixing.
auto projected(const CrossCurrencySwap& s) {
  // The predicate captures the swap by reference and must not outlive it. With fixings only for
  // the first payment date, every later date projects.
  return [&s](Date d) { return !s.nd_fx_fixings || !s.nd_fx_fixings->contains(d); };
}

// The pricing view of one figure, once `check_fx_rates` has accepted the FX rates for the swap;
// the figure combines the curves and rates it reads, so they must not mix dual kinds. A
// deliverable swap reads both legs' discount curves, the forecast curves of floating legs and
// the rate between two currencies. A non-deliverable one reads the settlement currency's
// discount curve and the floating legs' forecast curves, and the spot rate and the other discount
// curve where it projects an FX rate (a payment without a fixing); with leg 1 non-deliverable
// its value is also divided by the spot rate.
XCSCurves view(const CrossCurrencySwap& swap, const LegCurves& c,
               const korb::fx::FXRates& fx_rates) {
  // The rates are checked first, so a missing rate raises before any dual-kind check.
  value_or_raise(check_fx_rates(swap, fx_rates));
  const curves::CurveQuery* leg1_forecast = forecast_read(swap.leg1, c.leg1_forecast);
  const curves::CurveQuery* leg2_forecast = forecast_read(swap.leg2, c.leg2_forecast);
  // For a deliverable swap, rates_read includes the FX rates only when check_fx_rates refuses an
  // empty set for this swap, that is, when the figure reads some rate from them.
  if (!swap.nd_leg) {
    check_dual_kinds(
        {{"leg1_disc", c.leg1_disc},
         {"leg1_forecast", leg1_forecast},
         {"leg2_disc", c.leg2_disc},
         {"leg2_forecast", leg2_forecast}},
        rates_read(fx_rates, [&](const auto& none) { return check_fx_rates(swap, none); }));
  } else {
    // Any nd_leg other than 2 means leg 1 is the non-deliverable leg.
    const bool leg2_nd = *swap.nd_leg == 2;
    // True when a coupon of the non-deliverable leg, or one of its exchanges when
    // notional_exchange is set, is paid on a date with no fixing. Only then are spot and the other
    // discount curve read.
    const bool projects = std::visit(
        [&](const auto& l) {
          return any_coupon_paid(l, projected(swap)) ||
                 (swap.notional_exchange && any_exchange_paid(l, projected(swap)));
        },
        leg2_nd ? swap.leg2 : swap.leg1);
    // With leg 2 non-deliverable, leg1_disc always enters, while leg2_disc and the FX rates enter
    // only when projecting. With leg 1 non-deliverable, the roles of the discount curves swap, and
    // the FX rates always enter because of the division by spot.
    check_dual_kinds({{"leg1_disc", leg2_nd || projects ? c.leg1_disc : nullptr},
                      {"leg1_forecast", leg1_forecast},
                      {"leg2_disc", !leg2_nd || projects ? c.leg2_disc : nullptr},
                      {"leg2_forecast", leg2_forecast}},
                     !leg2_nd || projects ? &fx_rates : nullptr);
  }
  // The view is built from all four curves, including any the check left out; the figure functions
  // decide which ones they query.
  return XCSCurves{*c.leg1_disc, *c.leg1_forecast, *c.leg2_disc, *c.leg2_forecast, fx_rates};
}

// Raises the refusal of a figure that would divide by a year fraction counting no time.
void check_time(const CrossCurrencySwap& swap, const char* who) {
  // Every caller passes Pricing::Npv, whatever figure follows; `who` names the class in the error.
  value_or_raise(instruments::check_accrual_time(swap, instruments::Pricing::Npv, who));
}

Number xcs_npv(const PyXCS& w, const Arguments& a) {
  const korb::fx::FXRates& fx_rates = fx_rates_of(a);
  const LegCurves c = curves_of(a);
  check_time(w.swap, "CrossCurrencySwap");
  // npv reads one FX rate to turn leg 2's value into the leg-1 currency.
  return npv(w.swap, view(w.swap, c, fx_rates));
}

Number xcs_rate(const PyXCS& w, const Arguments& a) {
  const korb::fx::FXRates& fx_rates = fx_rates_of(a);
  // The metric is parsed before the curves are read, so a bad metric name raises before any curve
  // error.
  const XCSMetric leg = value_or_raise(parse_xcs_metric(a.as_str("metric")));
  const LegCurves c = curves_of(a);
  check_time(w.swap, "CrossCurrencySwap");
  // A second accrual check, for the chosen leg, since rate divides by that leg's annuity.
  value_or_raise(instruments::check_accrual_time(w.swap, leg, "CrossCurrencySwap"));
  const XCSCurves v = view(w.swap, c, fx_rates);
  // Refuses when no coupon of the chosen leg is left to price on its discount curve, which would
  // leave nothing to divide by.
  value_or_raise(check_left_to_price(w.swap, v, leg));
  return rate(w.swap, v, leg);
}

// No FX rates are read: each leg's rows stay in its own currency.
nb::object xcs_cashflows(const PyXCS& w, const Arguments& a) {
  const LegCurves c = curves_of(a);
  check_time(w.swap, "CrossCurrencySwap");
  // Each leg's rows combine its own curves only.
  check_dual_kinds(
      {{"leg1_disc", c.leg1_disc}, {"leg1_forecast", forecast_read(w.swap.leg1, c.leg1_forecast)}},
      nullptr);
  check_dual_kinds(
      {{"leg2_disc", c.leg2_disc}, {"leg2_forecast", forecast_read(w.swap.leg2, c.leg2_forecast)}},
      nullptr);
  // The unfiltered forecast pointers are passed on; a fixed leg's rows ignore them.
  return cashflows::py::rows_into_py_list(
      cashflows(w.swap, c.leg1_disc, c.leg1_forecast, c.leg2_disc, c.leg2_forecast));
}

Number ndxcs_value(const PyNDXCSInstrument& w, const Arguments& a) {
  const korb::fx::FXRates& fx_rates = fx_rates_of(a);
  const LegCurves c = curves_of(a);
  check_time(w.swap, "NDXCS");
  // Follows the same path as xcs_npv, but ndxcs_npv converts the non-deliverable leg at each
  // payment date's FX rate.
  return ndxcs_npv(w.swap, view(w.swap, c, fx_rates));
}

Number ndxcs_par(const PyNDXCSInstrument& w, const Arguments& a) {
  const korb::fx::FXRates& fx_rates = fx_rates_of(a);
  const LegCurves c = curves_of(a);
  check_time(w.swap, "NDXCS");
  const XCSCurves v = view(w.swap, c, fx_rates);
  // Checks the non-deliverable leg's coupons against the settlement curve, which the par rate
  // divides by.
  value_or_raise(check_nd_left_to_price(w.swap, v));
  return ndxcs_rate(w.swap, v);
}

Number ndxcs_par_spread(const PyNDXCSInstrument& w, const Arguments& a) {
  const korb::fx::FXRates& fx_rates = fx_rates_of(a);
  const LegCurves c = curves_of(a);
  check_time(w.swap, "NDXCS");
  const XCSCurves v = view(w.swap, c, fx_rates);
  value_or_raise(check_nd_left_to_price(w.swap, v));
  // ndxcs_spread returns ndxcs_rate, so this gives the same number as ndxcs_par.
  return ndxcs_spread(w.swap, v);
}

// The rows of an NDXCS combine what each row reads: the settlement currency's discount factor,
// a coupon of an overnight leg its forecast, and a row of the non-deliverable currency paid
// without a fixing the projected FX rate (spot and both discount curves). Leg 1's rows are
// checked first, coupons before exchanges.
void check_row_dual_kinds(const CrossCurrencySwap& s, const LegCurves& c,
                          const korb::fx::FXRates& fx_rates) {
  // value_or(2) treats a swap without nd_leg as having leg 2 non-deliverable.
  const bool leg2_nd = s.nd_leg.value_or(2) == 2;
  const curves::CurveQuery* settle_disc = leg2_nd ? c.leg1_disc : c.leg2_disc;
  const char* settle_name = leg2_nd ? "leg1_disc" : "leg2_disc";
  const std::string& nd_currency = leg2_nd ? s.leg2_currency : s.leg1_currency;
  const auto check_leg = [&](const XCSLeg& leg, const std::string& currency, const char* name,
                             const curves::CurveQuery* forecast) {
    // Only a leg in the non-deliverable currency can project; for any other leg, projects stays
    // false in both passes.
    const bool nd = same_currency(currency, nd_currency);
    std::visit(
        [&](const auto& l) {
          // Two passes per leg: coupon rows, which may read the forecast curve, then exchange
          // rows, which never do.
          for (const bool coupons : {true, false}) {
            const bool projects = nd && (coupons ? any_coupon_paid(l, projected(s))
                                                 : any_exchange_paid(l, projected(s)));
            check_dual_kinds({{settle_name, settle_disc},
                              {name, coupons ? forecast_read(leg, forecast) : nullptr},
                              {"leg1_disc", projects ? c.leg1_disc : nullptr},
                              {"leg2_disc", projects ? c.leg2_disc : nullptr}},
                             projects ? &fx_rates : nullptr);
          }
        },
        leg);
  };
  // Leg 1 is checked before leg 2, so a mix in a leg-1 row raises first.
  check_leg(s.leg1, s.leg1_currency, "leg1_forecast", c.leg1_forecast);
  check_leg(s.leg2, s.leg2_currency, "leg2_forecast", c.leg2_forecast);
}

nb::object ndxcs_rows(const PyNDXCSInstrument& w, const Arguments& a) {
  const korb::fx::FXRates& fx_rates = fx_rates_of(a);
  const LegCurves c = curves_of(a);
  check_time(w.swap, "NDXCS");
  // Checked before the dual kinds, as in view, so a missing rate raises first.
  value_or_raise(check_fx_rates(w.swap, fx_rates));
  check_row_dual_kinds(w.swap, c, fx_rates);
  // A non-null fx_rates makes ndxcs_cashflows convert the rows in the non-deliverable currency.
  return cashflows::py::rows_into_py_list(ndxcs_cashflows(w.swap, c.leg1_disc, c.leg1_forecast,
                                                          c.leg2_disc, c.leg2_forecast, &fx_rates));
}

// The arguments are unused; the date depends only on the two legs' schedules.
Date ndxcs_pillar_date(const PyNDXCSInstrument& w, const Arguments&) { return pillar_date(w.swap); }

std::string xcs_repr(const PyXCS& w) {
  // Shows only the currencies and the flag, for example "CrossCurrencySwap(EUR/USD,
  // notional_exchange=true)".
  return "CrossCurrencySwap(" + w.swap.leg1_currency + "/" + w.swap.leg2_currency +
         ", notional_exchange=" + (w.swap.notional_exchange ? "true" : "false") + ")";
}

std::string ndxcs_repr(const PyNDXCSInstrument& w) {
  const CrossCurrencySwap& s = w.swap;
  // "?" appears when settlement_currency is empty and 0 when nd_leg is unset, for example
  // "NDXCS(settlement_currency='USD', nd_leg=2, USDxBRL)".
  return "NDXCS(settlement_currency='" + s.settlement_currency.value_or("?") +
         "', nd_leg=" + std::to_string(s.nd_leg.value_or(0)) + ", " + s.leg1_currency + "x" +
         s.leg2_currency + ")";
}

}  // namespace

void register_xcs(nb::handle module) {
  // The class text is built as a std::string so kYearFractionNote can be appended after a blank
  // line.
  const std::string doc =
      std::string(
          "A cross-currency swap: leg 1 (fixed when fixed_rate is given, else "
          "overnight) against an overnight leg 2, valued in the leg-1 currency; spreads "
          "and fixed rates in percent, rate() in basis points; schedules on Saturday and "
          "Sunday only.\n"
          "Leg 1 is built on +leg1_notional and leg 2 on -leg2_notional: a positive "
          "leg1_notional pays leg 1\nand receives leg 2. FX rates are leg-2 currency per "
          "unit of leg-1 currency. `spread` is added\nto leg 1's overnight coupons; with "
          "`fixed_rate` it is not read, and leg 2 takes no spread.\n`initial_fx_rate` and "
          "`mtm_leg` are stored only: no figure reads them, leg 2's notional is\n"
          "`leg2_notional` as given and no notional is reset.\n"
          "Both notionals are exchanged, at the start and at the end, whatever\n"
          "`notional_exchange`: the flag serves only NDXCS's valuation, here it is stored and\n"
          "shown by repr.\n\n") +
      kYearFractionNote;
  // init binds the kXCSParams signature to make_xcs, and each method binds its Params signature to
  // its handler.
  ClassBuilder<PyXCS>(module, "CrossCurrencySwap", doc.c_str())
      .init<kXCSParams, make_xcs>()
      .method<kNpv, xcs_npv>(
          "The value in the leg-1 currency: PV1 + PV2 x rate(leg 2 to leg 1), each leg with its\n"
          "notional exchanges, discounted on its own curve and forecast on its own curve. Each\n"
          "leg counts from its discount curve's first date, today: a flow paid before it counts\n"
          "nothing, one paid on it counts.")
      .method<kXCSRate, xcs_rate>(
          fill("The change of the coupon rate of leg `metric` (" +
               quoted_names(xcs_metric_names(), " or ") +
               "), in basis points, that brings npv to zero, over that leg's coupons paid from "
               "today on. ValueError when every one of them is paid before today, or every one "
               "left has notional 0."))
      .method<kXCSCashflows, xcs_cashflows>(
          "The rows of both legs, each in its own currency and on its own curves, in payment\n"
          "order. A row paid before today keeps its amount, with no df and an npv of 0.")
      .repr<xcs_repr>()
      .finish();
}

void register_ndxcs(nb::handle module) {
  // Unlike CrossCurrencySwap's text, this one also carries the calendar text, since only NDXCS
  // takes a calendar argument.
  const std::string doc =
      std::string(
          "A non-deliverable cross-currency swap: the flows of leg nd_leg (2: leg 2, "
          "else leg 1) are converted at the FX fixing or forward of their payment date; "
          "rate() and spread() in percent.\n"
          "Signs, FX rates, `spread`, `initial_fx_rate` and `mtm_leg` as CrossCurrencySwap's; "
          "the value\nis in the leg-1 currency, discounted on the settlement curve; "
          "`nd_fx_fixings`\n{payment date: FX rate}, each finite and above 0 with a finite "
          "inverse.\n\n") +
      instruments::py::kCalendarDoc + "\n\n" + kYearFractionNote;
  // npv, rate and spread share the pricing signature; rate and spread both return the same par
  // figure.
  ClassBuilder<PyNDXCSInstrument>(module, "NDXCS", doc.c_str())
      .init<kNDXCSParams, make_ndxcs>()
      .method<kNpv, ndxcs_value>(
          "The value in the leg-1 currency: the deliverable leg's value and the non-deliverable\n"
          "leg's coupons (and exchanges with notional_exchange) at the FX rate of each payment\n"
          "date: its fixing, else the forward. A flow paid before the first date of the curve\n"
          "that discounts it, today, counts nothing; one paid on it counts.")
      .method<kRate, ndxcs_par>(
          "The change of the non-deliverable leg's coupon rate, in percent, that brings npv to\n"
          "zero, over its coupons paid from today on. ValueError when every one of them is paid\n"
          "before today, or every one left has notional 0.")
      .method<kSpread, ndxcs_par_spread>("The same as rate, in percent.")
      .method<kNDXCSCashflows, ndxcs_rows>(
          "The rows of both legs on the settlement curve; the non-deliverable leg's rows carry\n"
          "the converted amount, the FX rate and the settlement currency. A row paid before\n"
          "today keeps its amounts, with no df and an npv of 0.")
      .method<kPillarDate, ndxcs_pillar_date>("The later of the two legs' last period ends.")
      .repr<ndxcs_repr>()
      .finish();
}

}  // namespace korb::instruments::fx::py
