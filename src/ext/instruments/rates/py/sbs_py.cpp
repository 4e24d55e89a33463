// SPDX-License-Identifier: MIT
// Python class PySingleBasisSwap.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "cashflows/py/rows_py.hpp"
#include "instruments/py/curve_methods.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::rates::py {

namespace nb = nanobind;
using namespace korb::py;
using namespace instruments::py;

namespace {

// Parameter order and defaults of the Python constructor. Leg 1 defaults to "q" and leg 2 to "s",
// so by default the two legs run on different schedules. Both legs default to act360 and
// rfr_payment_delay, and payment_lag defaults to None.
constexpr Params kSbsParams{
    "PySingleBasisSwap",
    {required("effective"), required("termination"), with_str("frequency", "q"),
     with_str("leg2_frequency", "s"), with_float("notional", 1000000.0), with_float("spread", 0.0),
     with_str("convention", "act360"), with_str("leg2_convention", "act360"),
     with_str("fixing_method", "rfr_payment_delay"),
     with_str("leg2_fixing_method", "rfr_payment_delay"), with_none("calendar"),
     with_none("payment_lag"), with_str("currency", "USD"), with_str("modifier", "mf"),
     with_str("stub", "shortfront")}};
// The leg methods take a single "curves" argument, unlike the class's shared npv and rate
// parameter lists.
constexpr Params kLeg1NpvParams{"leg1_npv", {required("curves")}};
constexpr Params kLeg2NpvParams{"leg2_npv", {required("curves")}};

// Each argument is read in signature order, keeping option texts as strings. Every text is then
// parsed, leg 1 before leg 2, and the calendar is built. build_single_basis_swap may refuse the
// terms, and check(swap) applies the stored swap's rules.
PySingleBasisSwap make_sbs(const Arguments& a) {
  BasisSwapTerms t;
  t.effective = a.as_date("effective");
  t.termination = a.as_date("termination");
  const std::string frequency = a.as_str("frequency");
  const std::string leg2_frequency = a.as_str("leg2_frequency");
  t.notional = a.as_float("notional", NumberRule::Finite);
  t.spread = a.as_float("spread", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  const std::string leg2_convention = a.as_str("leg2_convention");
  const std::string fixing_method = a.as_str("fixing_method");
  const std::string leg2_fixing_method = a.as_str("leg2_fixing_method");
  const CalendarArgument calendar = read_calendar_argument(a.object("calendar"), "calendar");
  // The payment lag is read as an optional 32-bit integer; when it is absent it stays empty and is
  // handed on empty to the swap builder.
  t.payment_lag = a.optional_int<int32_t>("payment_lag");
  t.currency = a.as_str("currency");
  const std::string modifier = a.as_str("modifier");
  const std::string stub = a.as_str("stub");
  t.frequency = parse_frequency(frequency);
  t.leg2_frequency = parse_frequency(leg2_frequency);
  t.convention = parse_day_count(convention);
  t.leg2_convention = parse_day_count(leg2_convention);
  t.fixing_method = parse_fixing_method(fixing_method);
  t.leg2_fixing_method = parse_fixing_method(leg2_fixing_method);
  t.modifier = parse_adjuster(modifier);
  t.stub = parse_stub(stub);
  t.calendar = build_calendar(calendar);
  // A swap that cannot be built raises here, so PySingleBasisSwap never holds a partly built swap.
  SingleBasisSwap swap = value_or_raise(build_single_basis_swap(t));
  value_or_raise(check(swap));
  return {std::move(swap)};
}

// Reads the curves and returns op(swap, disc, forecast).
template <Number (*Op)(const SingleBasisSwap&, const CurveQuery&, const CurveQuery&)>
Number on_curves(const PySingleBasisSwap& s, const Arguments& a) {
  // This wrapper is shared by npv, leg1_npv and leg2_npv, with the operation fixed at compile
  // time. Curves are read, then the curve-kind check and the accrual check for Pricing::Npv run
  // before the operation.
  const CurvePair c = curves_of(a);
  check_one_kind(c);
  value_or_raise(check_accrual_time(s.swap, Pricing::Npv, "PySingleBasisSwap"));
  return Op(s.swap, *c.disc, *c.forecast);
}

// Reads the curves and returns the par basis spread op(swap, disc, forecast), which divides by
// leg 2's coupons still to come: refused when none is.
template <Number (*Op)(const SingleBasisSwap&, const CurveQuery&, const CurveQuery&)>
Number par_on_curves(const PySingleBasisSwap& s, const Arguments& a) {
  // This wrapper is shared by rate and spread, so both return the same par basis spread. It
  // applies the accrual check for Pricing::Rate, then refuses a swap with no leg 2 coupon left to
  // price on the discount curve.
  const CurvePair c = curves_of(a);
  check_one_kind(c);
  value_or_raise(check_accrual_time(s.swap, Pricing::Rate, "PySingleBasisSwap"));
  // Without this refusal the division by leg 2's remaining coupons would have nothing to divide
  // by.
  value_or_raise(check_left_to_price(s.swap.leg2.periods, *c.disc, "leg2 coupon", "par spread"));
  return Op(s.swap, *c.disc, *c.forecast);
}

nb::object sbs_cashflows(const PySingleBasisSwap& s, const Arguments& a) {
  // The same checks as on_curves, in the same order, so cashflows refuses exactly the curves that
  // npv refuses.
  const CurvePair c = curves_of(a);
  check_one_kind(c);
  value_or_raise(check_accrual_time(s.swap, Pricing::Npv, "PySingleBasisSwap"));
  // The rows list leg 1, then leg 2. A row paid before the discount curve's first date keeps its
  // amount but has no df and an npv of 0.
  return cashflows::py::rows_into_py_list(cashflows(s.swap, c.disc.get(), c.forecast.get()));
}

std::string sbs_repr(const PySingleBasisSwap&) { return "SingleBasisSwap(...)"; }

}  // namespace

// The docstring states that leg 1 is on the notional and leg 2 on its negation, so a positive
// notional pays leg 1; the calendar text is appended.
void register_sbs(nb::handle module) {
  const std::string doc =
      std::string(
          "A single basis swap of two overnight legs, the spread on the second; rates and "
          "spreads in percent.\n"
          "Leg 1 on `notional`, leg 2 on its negation, each on its own schedule: a positive\n"
          "notional pays leg 1.\n\n") +
      kCalendarDoc;
  ClassBuilder<PySingleBasisSwap>(module, "PySingleBasisSwap", doc.c_str())
      .init<kSbsParams, make_sbs>()
      .repr<sbs_repr>()
      .doc_style(DocStyle::Plain)
      .method<kNpvParams, on_curves<npv>>(with_curves_doc(
          "The value of both legs, coupons and exchanges, as of the discount curve's first\n"
          "date, today: a flow paid before it counts nothing, one paid on it counts."))
      .method<kRateParams, par_on_curves<rate>>(with_curves_doc(
          "The change of leg 2's spread, in percent, that brings npv to zero, over its coupons\n"
          "paid from today on. ValueError when every leg 2 coupon is paid before today, or\n"
          "every one left has notional 0."))
      .method<kSpreadParams, par_on_curves<spread>>(
          with_curves_doc("The same as rate: the par basis spread in percent."))
      .method<kCashflowsParams, sbs_cashflows>(with_curves_doc(
          "The rows of leg 1 then leg 2, in payment order. A row paid before today keeps its\n"
          "amount, with no df and an npv of 0."))
      .method<kLeg1NpvParams, on_curves<leg1_npv>>(with_curves_doc(
          "The value of leg 1 (coupons and exchanges paid from today on): rates on the forecast\n"
          "curve, discounted on the discount curve."))
      .method<kLeg2NpvParams, on_curves<leg2_npv>>(
          with_curves_doc("The value of leg 2 (coupons and exchanges), as leg1_npv."))
      .finish();
}

}  // namespace korb::instruments::rates::py
