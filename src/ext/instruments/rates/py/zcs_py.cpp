// SPDX-License-Identifier: MIT
// Python class PyZeroCouponSwap.

#include <optional>
#include <span>
#include <string>

#include "calendar/day_count.hpp"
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

// The zero-coupon swap has one period per leg. So it takes no frequency, payment lag,
// amortization, modifier or stub, and `make_zcs` reads the parameters in this order.
constexpr Params kZcsParams{
    "PyZeroCouponSwap",
    {required("effective"), required("termination"), with_float("fixed_rate", 0.0),
     with_float("notional", 1000000.0), with_str("convention", "act360"),
     with_str("float_convention", "act360"), with_str("fixing_method", "rfr_payment_delay"),
     with_float("spread", 0.0), with_none("calendar"), with_str("currency", "USD")}};

// Every argument is read, so type-checked, before any string is parsed. The year-fraction checks
// then run before the swap is built, so a convention needing options raises first.
PyZeroCouponSwap make_zcs(const Arguments& a) {
  ZeroCouponTerms t;
  t.effective = a.as_date("effective");
  t.termination = a.as_date("termination");
  t.fixed_rate = a.as_float("fixed_rate", NumberRule::Finite);
  t.notional = a.as_float("notional", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  const std::string float_convention = a.as_str("float_convention");
  const std::string fixing_method = a.as_str("fixing_method");
  t.spread = a.as_float("spread", NumberRule::Finite);
  const CalendarArgument calendar = read_calendar_argument(a.object("calendar"), "calendar");
  t.currency = a.as_str("currency");
  t.fixed_convention = parse_day_count(convention);
  t.float_convention = parse_day_count(float_convention);
  t.fixing_method = parse_fixing_method(fixing_method);
  t.calendar = build_calendar(calendar);
  // Both amounts take their year fractions from effective to termination without a calendar or
  // a termination date, in every figure.
  value_or_raise(
      calendar::check_dcf_without_options(t.fixed_convention, t.termination, "PyZeroCouponSwap"));
  value_or_raise(
      calendar::check_dcf_without_options(t.float_convention, t.termination, "PyZeroCouponSwap"));
  // Building can fail, for instance over no days. The built swap's stored rules are checked before
  // it is wrapped.
  ZeroCouponSwap swap = value_or_raise(build_zero_coupon_swap(t));
  value_or_raise(check(swap));
  return {std::move(swap)};
}

// Reads the curves and returns op(swap, disc, forecast), a figure of the kind `What`.
template <Number (*Op)(const ZeroCouponSwap&, const CurveQuery&, const CurveQuery&), Pricing What>
Number on_curves(const PyZeroCouponSwap& s, const Arguments& a) {
  // The curves are read and checked to be of one kind. Then the year-fraction check runs for the
  // figure kind `What`, and only then is `Op` called. Both `npv` and `float_leg_npv` are bound
  // with `Pricing::Npv`.
  const CurvePair c = curves_of(a);
  check_one_kind(c);
  value_or_raise(check_accrual_time(s.swap, What, "PyZeroCouponSwap"));
  return Op(s.swap, *c.disc, *c.forecast);
}

// Reads the curves and returns the par fixed rate (the rate and the spread of the swap), which
// needs the fixed amount still to come: refused when it is paid before today, and where no fixed
// rate gives the swap a value of 0.
Number zcs_par_rate(const PyZeroCouponSwap& s, const Arguments& a) {
  // The checks run in order: curves, a fixed amount left to price, time. `checked_rate` returns a
  // `Result` because the rate can be unsolvable. From the docstring: with `notional` 1e6, `df`
  // 0.95 and V = -1e6, the growth is 1 - 1/0.95 ≈ -0.05, below 0, so no rate exists and this
  // raises.
  const CurvePair c = curves_of(a);
  check_one_kind(c);
  // The single fixed period is viewed as a one-element span, so the check written for multi-period
  // legs applies unchanged.
  value_or_raise(check_left_to_price(std::span(&s.swap.fixed_leg.period, 1), *c.disc,
                                     "fixed coupon", "par rate"));
  value_or_raise(check_accrual_time(s.swap, Pricing::Rate, "PyZeroCouponSwap"));
  return value_or_raise(checked_rate(s.swap, *c.disc, *c.forecast));
}

nb::object zcs_cashflows(const PyZeroCouponSwap& s, const Arguments& a) {
  const CurvePair c = curves_of(a);
  check_one_kind(c);
  value_or_raise(check_accrual_time(s.swap, Pricing::Npv, "PyZeroCouponSwap"));
  // `get()` yields pointers to the read curves for the pointer-taking `cashflows`.
  return cashflows::py::rows_into_py_list(cashflows(s.swap, c.disc.get(), c.forecast.get()));
}

// Reads the curves without the one-kind check or a time check. Only the discount curve is used.
Number zcs_fixed_leg_npv(const PyZeroCouponSwap& s, const Arguments& a) {
  const CurvePair c = curves_of(a);
  return fixed_leg_npv(s.swap, *c.disc);
}

std::string zcs_repr(const PyZeroCouponSwap&) { return "ZeroCouponSwap(...)"; }

}  // namespace

void register_zcs(nb::handle module) {
  const std::string doc =
      std::string(
          "A zero-coupon swap: one compounded fixed amount against one compounded overnight "
          "amount, both paid at termination; rates and spreads in percent.\n"
          "The fixed rate compounds annually; a positive notional pays fixed. A swap over no days\n"
          "(effective == termination) has no overnight rate and raises ValueError when "
          "built.\n\n") +
      kCalendarDoc;
  // The `spread` method is bound to the same function as `rate`, so both return the par fixed
  // rate.
  ClassBuilder<PyZeroCouponSwap>(module, "PyZeroCouponSwap", doc.c_str())
      .init<kZcsParams, make_zcs>()
      .repr<zcs_repr>()
      .doc_style(DocStyle::Plain)
      .method<kNpvParams, on_curves<npv, Pricing::Npv>>(with_curves_doc(
          "The fixed side plus the float side, each with its leg's notional exchanges, as of\n"
          "the discount curve's first date, today: a flow paid before it (the exchanges at a\n"
          "past `effective`) counts nothing, one paid on it counts."))
      .method<kRateParams, zcs_par_rate>(with_curves_doc(
          "The par fixed rate in percent (compounded annually): the rate at which npv is zero.\n"
          "ValueError when the fixed amount is paid before today, or the notional is 0, and\n"
          "where no rate gives npv zero: the fixed amount would have to grow by\n"
          "(1 + rate / 100)^dcf = 1 + V / (notional x df), V the rest of npv, and no rate gives\n"
          "a growth at or below 0 (as a float spread of -100 percent over two years asks)."))
      .method<kSpreadParams, zcs_par_rate>(
          with_curves_doc("The same as rate: the par fixed rate in percent."))
      .method<kCashflowsParams, zcs_cashflows>(with_curves_doc(
          "The rows of both legs, exchanges included, in payment order. A row paid before\n"
          "today keeps its amount, with no df and an npv of 0."))
      .method<kFixedLegNpvParams, zcs_fixed_leg_npv>(with_curves_doc(
          "The fixed side on the discount curve: the fixed amount and its leg's exchanges,\n"
          "those paid from today on."))
      .method<kFloatLegNpvParams, on_curves<float_leg_npv, Pricing::Npv>>(with_curves_doc(
          "The float side: the overnight amount on the forecast curve and its leg's exchanges,\n"
          "those paid from today on, discounted on the discount curve."))
      .finish();
}

}  // namespace korb::instruments::rates::py
