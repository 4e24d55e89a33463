// SPDX-License-Identifier: MIT
// Python classes FXForward and NDF.

#include <string>

#include "cashflows/py/rows_py.hpp"
#include "instruments/fx/py/fx_py.hpp"
#include "instruments/fx/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::fx::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// `currency` defaults to "USD" and is only stored.
constexpr Params kFXForwardParams{
    "FXForward",
    {required("pair"), required("notional"), required("delivery"), with_str("currency", "USD")}};
// Beyond the forward's arguments, the NDF requires `settlement_currency` and `contracted_rate`;
// both fixings default to None.
constexpr Params kNDFParams{
    "NDF",
    {required("pair"), required("notional"), required("delivery"), required("settlement_currency"),
     required("contracted_rate"), with_str("currency", "USD"), with_none("fx_fixing"),
     with_none("leg2_fx_fixing")}};

// Every pricing method of both classes takes these three arguments, in this order.
constexpr Param kPricing[] = {required("disc_curve"), required("forecast_curve"),
                              required("fx_rates")};
constexpr Params kRate{"rate", kPricing};
constexpr Params kNpv{"npv", kPricing};
constexpr Params kSpread{"spread", kPricing};
constexpr Params kCashflows{"cashflows", kPricing};
// `pillar_date` takes no arguments.
constexpr Params kPillarDate{"pillar_date"};

using CheckFn = Result<void> (*)(const FXForwardInstrument&, const korb::fx::FXRates&);

// The constructors convert every argument in signature order, then parse the pair text.
PyFXForwardInst make_forward(const Arguments& a) {
  FXForwardInstrument f;
  // The pair is kept as text here and parsed last, so an error in notional, delivery or currency
  // is raised before a malformed pair.
  const std::string pair = a.as_str("pair");
  f.notional = a.as_float("notional", NumberRule::Finite);
  f.delivery = a.as_date("delivery");
  f.currency = a.as_str("currency");
  // A pair that cannot be parsed raises here.
  f.pair = value_or_raise(korb::fx::FXPair::from_str(pair));
  return {std::move(f)};
}

PyNDFInstrument make_ndf(const Arguments& a) {
  FXForwardInstrument f;
  const std::string pair = a.as_str("pair");
  f.notional = a.as_float("notional", NumberRule::Finite);
  f.delivery = a.as_date("delivery");
  f.settlement_currency = a.as_str("settlement_currency");
  // The settlement code is refused right after it is read, before `contracted_rate` is converted.
  value_or_raise(check_settlement_currency(*f.settlement_currency));
  f.contracted_rate = a.as_float("contracted_rate", NumberRule::Finite);
  f.currency = a.as_str("currency");
  // None leaves the fixing empty, so `ndf_npv` values the NDF on the forward.
  f.fx_fixing = a.optional_float("fx_fixing", NumberRule::Finite);
  f.leg2_fx_fixing = a.optional_float("leg2_fx_fixing", NumberRule::Finite);
  f.pair = value_or_raise(korb::fx::FXPair::from_str(pair));
  // The whole record is checked only after the pair is parsed, refusing an unusable `fx_fixing`.
  value_or_raise(check(f));
  return {std::move(f)};
}

// A pricing call: the FX rates are read first, then the two curves in order; then `check`
// refuses FX rates that cannot give what the operation reads. An operation that reads a rate
// combines it with both curves (in the forward, which the rows carry as their fixing too): they
// must not mix dual kinds.
template <class F>
auto priced(const FXForwardInstrument& f, const Arguments& a, CheckFn check, F op) {
  const korb::fx::FXRates& fx_rates = fx_rates_of(a);
  // The holders keep each curve borrowed for the whole call, so the references below stay valid
  // through `op`.
  const instruments::py::BorrowedCurve disc_held = curve_of(a, "disc_curve");
  const instruments::py::BorrowedCurve forecast_held = curve_of(a, "forecast_curve");
  const curves::CurveQuery& disc = disc_held;
  const curves::CurveQuery& forecast = forecast_held;
  // The operation's own FX check raises before any dual-kind check or pricing.
  value_or_raise(check(f, fx_rates));
  // A figure that reads no rate (an NDF fixed in a pair currency) reads one curve.
  const korb::fx::FXRates* read =
      rates_read(fx_rates, [&](const auto& none) { return check(f, none); });
  // Only a figure that reads FX rates compares the two curves' dual kinds against those rates.
  if (read != nullptr)
    check_dual_kinds({{"disc_curve", &disc}, {"forecast_curve", &forecast}}, read);
  // The operation gets the same four arguments as the library function it wraps.
  return op(f, disc, forecast, fx_rates);
}

template <class W>
Number forward_rate(const W& w, const Arguments& a) {
  // Both classes share this template; the rate always reads the spot, hence `check_spot`.
  return priced(w.forward, a, check_spot, [](const auto&... x) { return rate(x...); });
}

Number forward_npv(const PyFXForwardInst& w, const Arguments& a) {
  return priced(w.forward, a, check_spot, [](const auto&... x) { return npv(x...); });
}

nb::object forward_cashflows(const PyFXForwardInst& w, const Arguments& a) {
  // The rows are converted into a Python list.
  return cashflows::py::rows_into_py_list(
      priced(w.forward, a, check_spot, [](const auto&... x) { return cashflows(x...); }));
}

Number ndf_value(const PyNDFInstrument& w, const Arguments& a) {
  // `check_ndf_npv` is used here rather than `check_spot`, since a stored fixing settled in a pair
  // currency needs no spot.
  return priced(w.forward, a, check_ndf_npv, [](const auto&... x) { return ndf_npv(x...); });
}

Number ndf_spread_of(const PyNDFInstrument& w, const Arguments& a) {
  // The spread always reads the forward, never the fixing, so it always needs the spot.
  return priced(w.forward, a, check_spot, [](const auto&... x) { return ndf_spread(x...); });
}

nb::object ndf_rows(const PyNDFInstrument& w, const Arguments& a) {
  // The rows have their own check, `check_ndf_cashflows`, for the fixing column they project.
  return cashflows::py::rows_into_py_list(priced(
      w.forward, a, check_ndf_cashflows, [](const auto&... x) { return ndf_cashflows(x...); }));
}

// Any arguments are ignored; the pillar is the delivery date.
Date ndf_pillar_date(const PyNDFInstrument& w, const Arguments&) { return pillar_date(w.forward); }

std::string forward_repr(const PyFXForwardInst& w) {
  // Only the pair and delivery are shown, not the notional.
  return "FXForward(pair='" + w.forward.pair.to_string() +
         "', delivery=" + w.forward.delivery.to_string() + ")";
}

std::string ndf_repr(const PyNDFInstrument& w) {
  // `make_ndf` always sets the settlement currency, so the empty fallback applies only to records
  // built elsewhere.
  return "NDF(pair='" + w.forward.pair.to_string() +
         "', delivery=" + w.forward.delivery.to_string() + ", settlement_currency='" +
         w.forward.settlement_currency.value_or("") + "')";
}

// The curves of both classes: `disc_curve` discounts the pair's first currency and
// `forecast_curve` its second.
constexpr const char* kForwardRateDoc =
    "The forward FX rate at delivery, units of the second currency per unit of the first:\n"
    "spot x P_d / P_f, P_d on `disc_curve` (the pair's first currency) and P_f on\n"
    "`forecast_curve` (its second); `fx_rates` an FXRates holding the pair.";

}  // namespace

// FXForward offers rate, npv and cashflows, with no spread or pillar date.
void register_forward(nb::handle module) {
  ClassBuilder<PyFXForwardInst>(
      module, "FXForward",
      "A deliverable FX forward of `notional` units of the pair's first currency at `delivery`,\n"
      "against notional x F of its second (F the forward rate): a positive notional pays the\n"
      "first currency. Its two curves discount the pair's first currency (`disc_curve`) and\n"
      "second currency (`forecast_curve`); `currency` is stored only.")
      .init<kFXForwardParams, make_forward>()
      .method<kRate, forward_rate<PyFXForwardInst>>(kForwardRateDoc)
      .method<kNpv, forward_npv>(
          "The value in the pair's second currency of both rows: N x F x P_f - N x S x P_d, F the\n"
          "forward's own value (struck at today's forward) and S the spot, so zero at market; its\n"
          "gradient carries the FX delta (-N x P_d per unit of spot) and both curves'. A row\n"
          "delivered before its curve's first date, today, is settled and counts nothing.")
      .method<kCashflows, forward_cashflows>(
          "The rows \"FXForward_Domestic\" (-notional of the first currency, on `disc_curve`)\n"
          "and \"FXForward_Foreign\" (notional x F of the second, on `forecast_curve`). A row\n"
          "delivered before today keeps its amount, with no df and an npv of 0.")
      .repr<forward_repr>()
      .finish();
}

// NDF adds `spread` and `pillar_date` to the forward's methods and values `npv` by the NDF rules.
void register_ndf(nb::handle module) {
  ClassBuilder<PyNDFInstrument>(
      module, "NDF",
      "A non-deliverable FX forward: (fixing - contracted_rate) x notional settled in\n"
      "`settlement_currency` at `delivery`, rates in units of the pair's second currency per\n"
      "unit of its first; the fixing is `fx_fixing` (the pair's rate on its fixing date,\n"
      "finite and above 0, whatever the settlement currency) when given, else the forward.\n"
      "`leg2_fx_fixing` is stored only. A positive notional buys the first currency at\n"
      "contracted_rate. Its two curves discount the pair's first currency (`disc_curve`) and\n"
      "second currency (`forecast_curve`); a third settlement currency has no curve here and\n"
      "is discounted on `disc_curve`.")
      .init<kNDFParams, make_ndf>()
      .method<kRate, forward_rate<PyNDFInstrument>>(kForwardRateDoc)
      .method<kNpv, ndf_value>(
          "The value in the settlement currency: (fixing - contracted_rate) x notional,\n"
          "discounted on `forecast_curve` when the pair's second currency settles, divided by\n"
          "the fixing and discounted on `disc_curve` when its first settles; a third currency\n"
          "takes that amount of the second currency converted at the spot rate in `fx_rates` of\n"
          "the second currency against the settlement currency, discounted on `disc_curve` (it\n"
          "has no curve of its own here). Positive when the fixing is above the contracted rate.\n"
          "0 when delivered before today, the first date of the curve that discounts it: the\n"
          "difference is settled.")
      .method<kSpread, ndf_spread_of>(
          "The contracted rate less the forward rate (never the fixing), in rate units.")
      .method<kCashflows, ndf_rows>(
          "The holder's rows \"NDF_Domestic\" (+notional of the first currency, on\n"
          "`disc_curve`) and \"NDF_Foreign\" (-notional x contracted_rate of the second, on\n"
          "`forecast_curve`). Without `fx_fixing`, converted at spot they add up to `npv`\n"
          "settled in either pair currency; with a fixing they still show the forward exchange\n"
          "and do not add up to `npv`. A row delivered before today keeps its amount, with no df\n"
          "and an npv of 0.")
      .method<kPillarDate, ndf_pillar_date>("The delivery date.")
      .repr<ndf_repr>()
      .finish();
}

}  // namespace korb::instruments::fx::py
