// SPDX-License-Identifier: MIT
// The period classes FixedPeriod, FloatPeriod, IborPeriod, ZeroFixedPeriod, ZeroFloatPeriod and
// CashflowPeriod.

#include "cashflows/py/periods_py.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "calendar/py/calendar_py.hpp"
#include "cashflows/py/class_py.hpp"
#include "cashflows/py/options_py.hpp"
#include "core/format.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::cashflows::py {

using namespace korb::py;
using calendar::DayCountConvention;

namespace {

// ---- constructors ---------------------------------------------------------------------------

constexpr Params kFixedParams{
    "FixedPeriod",
    {required("start"), required("end"), required("payment"), required("notional"),
     required("fixed_rate"), with_str("convention", "act360")}};
// Has the same arguments as FixedPeriod, so one make_fixed template builds both classes.
constexpr Params kZeroFixedParams{
    "ZeroFixedPeriod",
    {required("start"), required("end"), required("payment"), required("notional"),
     required("fixed_rate"), with_str("convention", "act360")}};
// FloatPeriod and ZeroFloatPeriod share one argument list, so make_float reads both the same way.
constexpr Params kFloatParams{"FloatPeriod", kFloatPeriodEntries};
constexpr Params kZeroFloatParams{"ZeroFloatPeriod", kFloatPeriodEntries};
// Without `spread` and `fixing_lag` the period fixes 2 business days before `start`, with zero
// spread.
constexpr Params kIborParams{"IborPeriod",
                             {required("start"), required("end"), required("payment"),
                              required("notional"), required("calendar"), with_float("spread", 0.0),
                              with_str("convention", "act360"), with_int("fixing_lag", 2)}};
// Only the payment date is needed, and the currency is stored on the period itself.
constexpr Params kCashflowParams{
    "CashflowPeriod", {required("payment"), required("notional"), with_str("currency", "USD")}};

// Arrays with linkage so make_fixed and make_float can take the class name as a template argument;
// make_ibor and make_cashflow use literals instead.
constexpr char kFixedName[] = "FixedPeriod";
constexpr char kFloatName[] = "FloatPeriod";
constexpr char kZeroFixedName[] = "ZeroFixedPeriod";
constexpr char kZeroFloatName[] = "ZeroFloatPeriod";

// Every figure of a period takes its year fraction from start to end without a calendar or a
// termination date: a convention that cannot give it is refused when the period is built.
void refuse_unusable_convention(DayCountConvention dc, Date end, const char* name) {
  // Raises with `name`, so the error names the class being built.
  value_or_raise(calendar::check_dcf_without_options(dc, end, name));
}

// FixedPeriod and ZeroFixedPeriod take the same arguments into the same fields.
template <class W, class P, const char* Name>
W make_fixed(const Arguments& a) {
  // The convention is parsed and checked before `P` is built. The brace list must follow P's field
  // order (start, end, payment, notional, fixed_rate, convention) for both FixedPeriod and
  // ZeroFixedPeriod.
  const PeriodDates d = read_period_dates(a);
  const double notional = a.as_float("notional", NumberRule::Finite);
  const double fixed_rate = a.as_float("fixed_rate", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  const DayCountConvention dc = value_or_raise(parse_day_count(convention));
  refuse_unusable_convention(dc, d.end, Name);
  P period{d.start, d.end, d.payment, notional, fixed_rate, dc};
  // The period's own rules run only after the convention has passed the check above.
  value_or_raise(check(period));
  return W{std::move(period)};
}

// FloatPeriod and ZeroFloatPeriod take the same arguments into the same fields.
template <class W, class P, const char* Name>
W make_float(const Arguments& a) {
  // Reads and checks like make_fixed, then also refuses a period whose overnight rate would divide
  // by a year fraction of no time.
  const PeriodDates d = read_period_dates(a);
  const double notional = a.as_float("notional", NumberRule::Finite);
  calendar::BusinessCalendar cal = a.read("calendar", calendar::py::read_calendar_or_weekends);
  const FloatOptions o = read_float_options(a);
  // The fixing method is moved into the period below, so `c` must not be read for it afterwards.
  FloatConventions c = parse_float_options(o);
  refuse_unusable_convention(c.convention, d.end, Name);
  // The order must match the fields of both FloatPeriod and ZeroFloatPeriod: dates, notional,
  // spread, convention, fixing method, spread method, calendar.
  P period{d.start,
           d.end,
           d.payment,
           notional,
           o.spread,
           c.convention,
           std::move(c.fixing_method),
           c.spread_method,
           std::move(cal)};
  value_or_raise(check(period));
  // Every figure of a lone period reads its overnight rate, which divides by its year fraction.
  value_or_raise(check_overnight_time(period.convention, period.start, period.end, Name));
  return W{std::move(period)};
}

// Reads `spread` as a plain finite number and `convention` as a day count only, without
// read_float_options; `fixing_lag` is read as int32_t.
PyIborPeriod make_ibor(const Arguments& a) {
  const PeriodDates d = read_period_dates(a);
  const double notional = a.as_float("notional", NumberRule::Finite);
  calendar::BusinessCalendar cal = a.read("calendar", calendar::py::read_calendar_or_weekends);
  const double spread = a.as_float("spread", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  const int32_t lag = a.as_int<int32_t>("fixing_lag");
  const DayCountConvention dc = value_or_raise(parse_day_count(convention));
  refuse_unusable_convention(dc, d.end, "IborPeriod");
  IborPeriod period{d.start, d.end, d.payment, notional, std::move(cal), spread, dc, lag};
  value_or_raise(check(period));
  return {std::move(period)};
}

// Performs no convention or period check; besides the payment date, only the finite notional is
// enforced here.
PyCashflowPeriod make_cashflow(const Arguments& a) {
  const Date payment = a.as_date("payment");
  const double notional = a.as_float("notional", NumberRule::Finite);
  return {CashflowPeriod{payment, notional, a.as_str("currency")}};
}

// ---- methods --------------------------------------------------------------------------------

constexpr Params kNoArgsCashflow{"cashflow"};
// A Params with a name and no entries, so fixing_date takes no arguments.
constexpr Params kNoArgsFixingDate{"fixing_date"};

// The requires-expression picks the three-argument npv when the period type has one, as float and
// Ibor periods do; the others use the fixings-free overload.
template <class W>
Number period_npv(const W& w, const Arguments& a) {
  const PricingArgs in = read_pricing_args(a);
  if constexpr (requires { npv(w.value, *in.curve, in.fixings_ptr()); }) {
    return npv(w.value, *in.curve, in.fixings_ptr());
  } else {
    return npv(w.value, *in.curve);
  }
}

// Always passes the fixings; it is registered only for FloatPeriod.
template <class W>
Number period_rate(const W& w, const Arguments& a) {
  const PricingArgs in = read_pricing_args(a);
  return rate(w.value, *in.curve, in.fixings_ptr());
}

// Reads the pricing arguments only for the curve; fixings play no part.
template <class W>
Number period_analytic_delta(const W& w, const Arguments& a) {
  return analytic_delta(w.value, *read_pricing_args(a).curve);
}

// The Arguments are ignored because the amount needs no curve.
template <class W>
double period_cashflow(const W& w, const Arguments&) {
  return cashflow(w.value);
}

// Registered only for IborPeriod, with no arguments.
Date ibor_fixing_date(const PyIborPeriod& w, const Arguments&) { return fixing_date(w.value); }

// ---- repr -----------------------------------------------------------------------------------

std::string span_text(Date start, Date end, double notional) {
  // Produces "start -> end, notional=N", with both dates in Date::to_string form and N from
  // format_positional.
  return start.to_string() + " -> " + end.to_string() + ", notional=" + format_positional(notional);
}

// The repr shows the span and the rate, but not the payment date or the convention.
std::string fixed_repr(const PyFixedPeriod& w) {
  const FixedPeriod& p = w.value;
  return "FixedPeriod(" + span_text(p.start, p.end, p.notional) +
         ", rate=" + format_positional(p.fixed_rate) + ")";
}

// Shows the spread, but not the fixing method or the calendar.
std::string float_repr(const PyFloatPeriod& w) {
  const FloatPeriod& p = w.value;
  return "FloatPeriod(" + span_text(p.start, p.end, p.notional) +
         ", spread=" + format_positional(p.spread) + ")";
}

// Shows the integer fixing lag in place of a rate.
std::string ibor_repr(const PyIborPeriod& w) {
  const IborPeriod& p = w.value;
  return "IborPeriod(" + span_text(p.start, p.end, p.notional) +
         ", lag=" + std::to_string(p.fixing_lag) + ")";
}

std::string zero_fixed_repr(const PyZeroFixedPeriod& w) {
  const ZeroFixedPeriod& p = w.value;
  return "ZeroFixedPeriod(" + span_text(p.start, p.end, p.notional) +
         ", rate=" + format_positional(p.fixed_rate) + ")";
}

std::string zero_float_repr(const PyZeroFloatPeriod& w) {
  const ZeroFloatPeriod& p = w.value;
  return "ZeroFloatPeriod(" + span_text(p.start, p.end, p.notional) +
         ", spread=" + format_positional(p.spread) + ")";
}

// Shows only the payment date and the notional; the currency is left out.
std::string cashflow_repr(const PyCashflowPeriod& w) {
  const CashflowPeriod& p = w.value;
  return "CashflowPeriod(payment=" + p.payment.to_string() +
         ", notional=" + format_positional(p.notional) + ")";
}

// Returns a copy of the period of an initialised object of the class of W, or nothing.
template <class W>
std::optional<Period> copy_if_instance(nb::handle h) {
  // Yields null for objects of other classes or for uninitialised instances, which this helper
  // returns as nullopt.
  const W* w = instance_if<W>(h);
  if (w == nullptr) return std::nullopt;
  // The Period holds a copy of the stored value, so the caller owns a period that is separate from
  // the Python object.
  return Period{w->value};
}

}  // namespace

// Tries the six period classes in turn and returns the first copy that succeeds. Because each
// class is registered final, at most one can match; nullopt means `h` is none of them.
std::optional<Period> read_period(nb::handle h) {
  for (auto copy : {copy_if_instance<PyFixedPeriod>, copy_if_instance<PyFloatPeriod>,
                    copy_if_instance<PyIborPeriod>, copy_if_instance<PyZeroFixedPeriod>,
                    copy_if_instance<PyZeroFloatPeriod>, copy_if_instance<PyCashflowPeriod>}) {
    if (std::optional<Period> p = copy(h)) return p;
  }
  return std::nullopt;
}

namespace {

// A period class with its constructor and repr; the caller adds the methods.
template <class W, const auto& P, auto Make, auto Repr>
ClassBuilder<W> period_class(nb::handle module, const char* name, const char* doc) {
  // Returned by value so the caller can chain its methods and then must call finish() itself.
  ClassBuilder<W> cls(module, name, doc);
  cls.final().template init<P, Make>().template repr<Repr>();
  return cls;
}

// The texts of the methods the periods share; `curve` both forecasts and discounts.
constexpr const char* kNpvDoc =
    "The present value on `curve`: the signed amount times the discount factor at payment;\n"
    "0 when paid before the curve's first date, today (one paid on it counts).";
// Used by the float periods; IborPeriod has its own text because its fixings are keyed by fixing
// date.
constexpr const char* kNpvFixingsDoc =
    "The present value on `curve` (forecast and discount); `fixings` {date: rate in percent}\n"
    "give the rates of past days. 0 when paid before the curve's first date, today (one paid\n"
    "on it counts).";
// Shared by every period that has analytic_delta except ZeroFixedPeriod, which documents its
// uncompounded form separately.
constexpr const char* kAnalyticDeltaDoc =
    "The change of the present value per basis point of rate: -notional x dcf x df / 10000;\n"
    "0 when paid before the curve's first date.";
// Describes cashflow(), which is registered only on FixedPeriod, ZeroFixedPeriod and
// CashflowPeriod.
constexpr const char* kCashflowDoc =
    "The undiscounted amount, signed: a positive notional pays (a negative amount).";

}  // namespace

// Each class gets only the methods its native type supports: rate only on FloatPeriod, fixing_date
// only on IborPeriod, cashflow only on the fixed and cashflow periods, and no analytic_delta on
// CashflowPeriod.
void add_period_classes(nb::handle module) {
  period_class<PyFixedPeriod, kFixedParams, make_fixed<PyFixedPeriod, FixedPeriod, kFixedName>,
               fixed_repr>(
      module, "FixedPeriod",
      "A fixed coupon accrued from `start` to `end` and paid on `payment`: the amount is\n"
      "-notional x fixed_rate / 100 x dcf, `fixed_rate` in percent; a positive notional pays.")
      .method<kNpvParams, period_npv<PyFixedPeriod>>(kNpvDoc)
      .method<kAnalyticDeltaParams, period_analytic_delta<PyFixedPeriod>>(kAnalyticDeltaDoc)
      .method<kNoArgsCashflow, period_cashflow<PyFixedPeriod>>(kCashflowDoc)
      .finish();
  // The docstring joins the FloatPeriod text with the shared no-time and calendar texts.
  period_class<PyFloatPeriod, kFloatParams, make_float<PyFloatPeriod, FloatPeriod, kFloatName>,
               float_repr>(
      module, "FloatPeriod",
      (std::string(
           "An overnight-rate coupon compounded or averaged over the business days of `calendar`\n"
           "by `fixing_method`; `spread` in percent, added by `spread_method`. The amount is\n"
           "-notional x rate x dcf: a positive notional pays.\n") +
       kNoTimeDoc + calendar::py::kCalendarArgumentDoc)
          .c_str())
      .method<kNpvFixingsParams, period_npv<PyFloatPeriod>>(kNpvFixingsDoc)
      .method<kRateFixingsParams, period_rate<PyFloatPeriod>>(
          "The period's rate with the spread, a decimal, forecast on `curve`; `fixings`\n"
          "{date: rate in percent} give the rates of past days.")
      .method<kAnalyticDeltaParams, period_analytic_delta<PyFloatPeriod>>(kAnalyticDeltaDoc)
      .finish();
  // IborPeriod's doc adds only the calendar text, because its zero-length refusal is already
  // stated in its own text.
  period_class<PyIborPeriod, kIborParams, make_ibor, ibor_repr>(
      module, "IborPeriod",
      (std::string(
           "A term-rate coupon fixed `fixing_lag` business days of `calendar` before `start`: the\n"
           "fixing, or the curve's forward rate over the period, plus `spread` (percent); a\n"
           "positive notional pays. A period over no days has no rate: ValueError when built.\n") +
       calendar::py::kCalendarArgumentDoc)
          .c_str())
      .method<kNpvFixingsParams, period_npv<PyIborPeriod>>(
          "The present value on `curve` (forecast and discount); `fixings` {fixing date: rate\n"
          "in percent} give a fixing already known. 0 when paid before the curve's first date,\n"
          "today.")
      .method<kAnalyticDeltaParams, period_analytic_delta<PyIborPeriod>>(kAnalyticDeltaDoc)
      .method<kNoArgsFixingDate, ibor_fixing_date>(
          "The fixing date: `fixing_lag` business days before `start`.")
      .finish();
  // Uses make_fixed with ZeroFixedPeriod, so it takes FixedPeriod's arguments but has its own
  // amount formula and delta text.
  period_class<PyZeroFixedPeriod, kZeroFixedParams,
               make_fixed<PyZeroFixedPeriod, ZeroFixedPeriod, kZeroFixedName>, zero_fixed_repr>(
      module, "ZeroFixedPeriod",
      "One fixed coupon compounded annually over the whole term: the amount is\n"
      "-notional x ((1 + fixed_rate / 100)^dcf - 1), `fixed_rate` in percent; a positive notional\n"
      "pays.")
      .method<kNpvParams, period_npv<PyZeroFixedPeriod>>(kNpvDoc)
      .method<kAnalyticDeltaParams, period_analytic_delta<PyZeroFixedPeriod>>(
          "The simple (uncompounded) change of the present value per basis point:\n"
          "-notional x dcf x df / 10000; 0 when paid before the curve's first date.")
      .method<kNoArgsCashflow, period_cashflow<PyZeroFixedPeriod>>(kCashflowDoc)
      .finish();
  // Unlike FloatPeriod, this class has no rate method.
  period_class<PyZeroFloatPeriod, kZeroFloatParams,
               make_float<PyZeroFloatPeriod, ZeroFloatPeriod, kZeroFloatName>, zero_float_repr>(
      module, "ZeroFloatPeriod",
      (std::string(
           "One overnight-rate coupon over the whole term, simple in the term's compounded rate;\n"
           "arguments as FloatPeriod's, `spread` in percent; a positive notional pays.\n") +
       kNoTimeDoc + calendar::py::kCalendarArgumentDoc)
          .c_str())
      .method<kNpvFixingsParams, period_npv<PyZeroFloatPeriod>>(kNpvFixingsDoc)
      .method<kAnalyticDeltaParams, period_analytic_delta<PyZeroFloatPeriod>>(kAnalyticDeltaDoc)
      .finish();
  // The last class registered; it has npv and cashflow but no analytic_delta.
  period_class<PyCashflowPeriod, kCashflowParams, make_cashflow, cashflow_repr>(
      module, "CashflowPeriod",
      "A single amount `notional` in `currency` on `payment`; a positive notional is paid (its\n"
      "cashflow is -notional).")
      .method<kNpvParams, period_npv<PyCashflowPeriod>>(
          "The present value on `curve`: -notional x the discount factor at payment; 0 when\n"
          "paid before the curve's first date, today (one paid on it counts).")
      .method<kNoArgsCashflow, period_cashflow<PyCashflowPeriod>>(
          "The undiscounted amount: -notional.")
      .finish();
}

}  // namespace korb::cashflows::py
