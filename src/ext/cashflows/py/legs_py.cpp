// SPDX-License-Identifier: MIT
// The leg classes FixedLeg, FloatLeg, ZeroFixedLeg, ZeroFloatLeg and CustomLeg.

#include "cashflows/py/legs_py.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/py/calendar_py.hpp"
#include "calendar/py/schedule_py.hpp"
#include "cashflows/py/class_py.hpp"
#include "cashflows/py/options_py.hpp"
#include "cashflows/py/periods_py.hpp"
#include "cashflows/py/readers.hpp"
#include "cashflows/py/rows_py.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::cashflows::py {

using namespace korb::py;
using calendar::DayCountConvention;

namespace {

// Returns a reference to the Schedule inside the Python object `h`, so the schedule must outlive
// its use in the constructor. Any other type raises an argument error that names the argument and
// gives the type that was passed.
const calendar::Schedule& read_schedule(nb::handle h, const char* name) {
  const calendar::Schedule* schedule = calendar::py::as_schedule(h);
  if (schedule == nullptr) raise_argument_error(name, "expected Schedule, not " + py_type_name(h));
  return *schedule;
}

// Reads the amortization and checks that a list holds one notional per period of `schedule`
// and that a text does not take `notional` past zero.
Amortization read_amortization(const Arguments& a, const calendar::Schedule& schedule,
                               double notional) {
  // A missing `amortization` argument becomes amortization::None, so both checks below always run,
  // either on the given value or on the default.
  Amortization out = a.given("amortization") ? parse_amortization(a.object("amortization"))
                                             : Amortization{amortization::None{}};
  // Both checks raise through value_or_raise, so a bad amortization stops the constructor before
  // any leg is built. For example, a list of 3 notionals for a 4-period schedule fails the length
  // check.
  value_or_raise(check_amortization_length(out, schedule.n_periods(), "amortization"));
  value_or_raise(check_amortization_reach(out, schedule.n_periods(), notional, "amortization"));
  return out;
}

// ---- constructors ---------------------------------------------------------------------------

constexpr Params kFixedParams{"FixedLeg",
                              {required("schedule"), required("fixed_rate"), required("notional"),
                               with_str("convention", "act360"), with_str("currency", "USD"),
                               with_none("payment_lag"), with_none("amortization")}};
// Only schedule, notional and calendar are required, so FloatLeg(schedule, notional, calendar)
// gives zero spread, act360, rfr_payment_delay, none_simple, USD, no payment lag and no
// amortization.
constexpr Params kFloatParams{
    "FloatLeg",
    {required("schedule"), required("notional"), required("calendar"), with_float("spread", 0.0),
     with_str("convention", "act360"), with_str("fixing_method", "rfr_payment_delay"),
     with_str("spread_method", "none_simple"), with_str("currency", "USD"),
     with_none("payment_lag"), with_none("amortization")}};
// Takes explicit start, end and payment dates instead of a schedule, and has no payment_lag or
// amortization arguments.
constexpr Params kZeroFixedParams{
    "ZeroFixedLeg",
    {required("start"), required("end"), required("payment"), required("fixed_rate"),
     required("notional"), with_str("convention", "act360"), with_str("currency", "USD")}};
// Uses the argument list of FloatPeriod and ZeroFloatPeriod with only `currency` added, so
// read_period_dates and read_float_options read the same names here as they do for those periods.
constexpr Params kZeroFloatParams{"ZeroFloatLeg",
                                  join(kFloatPeriodEntries, {with_str("currency", "USD")})};
// Only the sequence of period objects is required; the leg's coupons and signs come entirely from
// those objects.
constexpr Params kCustomParams{"CustomLeg", {required("periods"), with_str("currency", "USD")}};

// Every figure of a coupon takes its year fraction from start to end without a calendar or a
// termination date: a leg with a coupon whose convention cannot give it is refused when built.
// A built leg meets the rules of a stored one (its `check`).
template <class Leg>
Leg refuse_unusable_convention(Leg leg, const char* name) {
  // The periods are checked in order and the first unusable convention raises, so check(leg) only
  // ever sees a leg whose every coupon can give its year fraction.
  for (const auto& p : leg.periods)
    value_or_raise(calendar::check_dcf_without_options(p.convention, p.end, name));
  value_or_raise(check(leg));
  return leg;
}

// Runs the leg's own check without the convention loop; the zero legs check their single
// convention before building and use this instead.
template <class Leg>
Leg checked(Leg leg) {
  value_or_raise(check(leg));
  return leg;
}

// Every figure of an overnight leg reads its coupons' rates: a coupon whose rate would divide by
// a year fraction of no time is refused (check_overnight_time), naming the leg's class.
template <class Period>
void refuse_rate_without_time(const Period& p, const char* name) {
  // A template so that one helper serves FloatPeriod in a FloatLeg and the lone period of a
  // ZeroFloatLeg; it needs only `convention`, `start` and `end`.
  value_or_raise(check_overnight_time(p.convention, p.start, p.end, name));
}

// Reads every argument first, then validates in order: payment lag, day count, amortization, and
// finally the built leg through refuse_unusable_convention.
PyFixedLeg make_fixed_leg(const Arguments& a) {
  const calendar::Schedule& schedule = a.read("schedule", read_schedule);
  const double fixed_rate = a.as_float("fixed_rate", NumberRule::Finite);
  const double notional = a.as_float("notional", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  std::string currency = a.as_str("currency");
  const std::optional<int32_t> payment_lag = a.optional_int<int32_t>("payment_lag");
  // The lag is checked before the convention is parsed, so when both are bad the error reports the
  // lag.
  value_or_raise(check_payment_lag(schedule, payment_lag));
  // An unknown convention text raises here, before amortization is read.
  const DayCountConvention dc = value_or_raise(parse_day_count(convention));
  Amortization amortization = read_amortization(a, schedule, notional);
  return {refuse_unusable_convention(
      build_fixed_leg(schedule, fixed_rate, notional, dc, std::move(currency), payment_lag,
                      std::move(amortization)),
      "FixedLeg")};
}

// Follows the same steps as make_fixed_leg, with two extra checks: the observation lag of the
// fixing method, and a rate-time check on each built coupon.
PyFloatLeg make_float_leg(const Arguments& a) {
  const calendar::Schedule& schedule = a.read("schedule", read_schedule);
  const double notional = a.as_float("notional", NumberRule::Finite);
  // Checked only: the periods take the calendar that the schedule carries.
  (void)a.read("calendar", calendar::py::read_calendar_or_weekends);
  const FloatOptions o = read_float_options(a);
  std::string currency = a.as_str("currency");
  const std::optional<int32_t> payment_lag = a.optional_int<int32_t>("payment_lag");
  value_or_raise(check_payment_lag(schedule, payment_lag));
  FloatConventions c = parse_float_options(o);
  // This runs while `c.fixing_method` still holds its value, because the build below moves it
  // away.
  value_or_raise(check_observation_lag(view_of(schedule), c.fixing_method));
  Amortization amortization = read_amortization(a, schedule, notional);
  // The amortization and currency are moved into the build, so they must not be used after this
  // statement.
  FloatLeg leg = refuse_unusable_convention(
      build_float_leg(schedule, o.spread, notional, c.convention, std::move(c.fixing_method),
                      c.spread_method, std::move(currency), payment_lag, std::move(amortization)),
      "FloatLeg");
  // Runs on the built and checked leg. If any single coupon has a rate over no time, the whole leg
  // is refused.
  for (const FloatPeriod& p : leg.periods) refuse_rate_without_time(p, "FloatLeg");
  return {std::move(leg)};
}

// The convention is checked against `end` before the period exists, and checked() then applies the
// leg's own rules to the built leg.
PyZeroFixedLeg make_zero_fixed_leg(const Arguments& a) {
  const PeriodDates d = read_period_dates(a);
  const double fixed_rate = a.as_float("fixed_rate", NumberRule::Finite);
  const double notional = a.as_float("notional", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  std::string currency = a.as_str("currency");
  const DayCountConvention dc = value_or_raise(parse_day_count(convention));
  value_or_raise(calendar::check_dcf_without_options(dc, d.end, "ZeroFixedLeg"));
  return {checked(build_zero_fixed_leg(d.start, d.end, d.payment, fixed_rate, notional, dc,
                                       std::move(currency)))};
}

// Unlike FloatLeg, the calendar read here is kept and moved into the leg's single period.
PyZeroFloatLeg make_zero_float_leg(const Arguments& a) {
  const PeriodDates d = read_period_dates(a);
  const double notional = a.as_float("notional", NumberRule::Finite);
  calendar::BusinessCalendar cal = a.read("calendar", calendar::py::read_calendar_or_weekends);
  const FloatOptions o = read_float_options(a);
  std::string currency = a.as_str("currency");
  FloatConventions c = parse_float_options(o);
  // Checked against `d.end` directly because the leg is built only after this line.
  value_or_raise(calendar::check_dcf_without_options(c.convention, d.end, "ZeroFloatLeg"));
  ZeroFloatLeg leg = checked(build_zero_float_leg(
      d.start, d.end, d.payment, notional, o.spread, c.convention, std::move(c.fixing_method),
      c.spread_method, std::move(cal), std::move(currency)));
  // The rate-time check needs the built period, so it runs after checked() and before the leg is
  // returned.
  refuse_rate_without_time(leg.period, "ZeroFloatLeg");
  return {std::move(leg)};
}

// Each item is turned into a Period by read_period, which copies it out of the Python object, and
// the given order is kept. An empty sequence gives a CustomLeg with no periods.
PyCustomLeg make_custom_leg(const Arguments& a) {
  nb::object items = a.read("periods", read_sequence);
  std::string currency = a.as_str("currency");
  std::vector<Period> periods;
  for_each_item(items, [&](nb::handle item) {
    std::optional<Period> period = read_period(item);
    // The first item that is not one of the six period classes raises ValueError, and the periods
    // read so far are dropped.
    if (!period)
      raise_value_error(
          "Each period must be a FixedPeriod, FloatPeriod, IborPeriod, ZeroFixedPeriod, "
          "ZeroFloatPeriod, or CashflowPeriod");
    periods.push_back(std::move(*period));
  });
  return {CustomLeg{std::move(periods), std::move(currency)}};
}

// ---- methods --------------------------------------------------------------------------------

constexpr const char* kAnalyticDeltaDoc =
    "The change of the present value per basis point of coupon rate: the coupons'\n"
    "-notional x dcf x df / 10000 summed (the exchanges take no part), those paid from\n"
    "today on.";
constexpr const char* kCashflowsDoc =
    "The CashflowRow of each coupon and exchange, in payment order; without `curve` the rows\n"
    "carry no df and npv. A row paid before today keeps its amount, with no df and an npv\n"
    "of 0.";

// The methods of one leg class, for a leg type whose pricing takes fixings or not.
template <class W, bool kFixings>
struct LegMethods {
  // kFixings chooses at compile time whether the native npv also receives the fixings; for the
  // other legs the fixings are never read.
  static Number npv(const W& w, const Arguments& a) {
    const PricingArgs in = read_pricing_args(a);
    if constexpr (kFixings) {
      return cashflows::npv(w.value, *in.curve, in.fixings_ptr());
    } else {
      return cashflows::npv(w.value, *in.curve);
    }
  }

  // Takes no fixings for any leg type, even when kFixings is true.
  static Number analytic_delta(const W& w, const Arguments& a) {
    const PricingArgs in = read_pricing_args(a);
    return cashflows::analytic_delta(w.value, *in.curve);
  }

  // Passes the curve as a pointer so rows can be built without one; as kCashflowsDoc says, such
  // rows carry no df or npv.
  static nb::object cashflows(const W& w, const Arguments& a) {
    const PricingArgs in = read_pricing_args(a);
    if constexpr (kFixings) {
      return rows_into_py_list(cashflows::cashflows(w.value, in.curve_ptr(), in.fixings_ptr()));
    } else {
      return rows_into_py_list(cashflows::cashflows(w.value, in.curve_ptr()));
    }
  }

  // Builds the Python int straight from the vector size. nb::steal takes ownership of the new
  // reference that PyLong_FromSize_t returns.
  static nb::object n_periods(const W& w) {
    return nb::steal(PyLong_FromSize_t(w.value.periods.size()));
  }

  // The class name and, where the leg has coupon periods, their count.
  template <const char* kName>
  static std::string repr(const W& w) {
    std::string text = std::string(kName) + "(";
    if constexpr (requires { w.value.periods; })
      text += "periods=" + std::to_string(w.value.periods.size()) + ", ";
    return text + "currency='" + w.value.currency + "')";
  }

  // Adds the class with its constructor, pricing methods and repr.
  template <const char* kName, const auto& P, auto Make>
  static void add(nb::handle module, const char* doc) {
    ClassBuilder<W> cls(module, kName, doc);
    cls.final().template init<P, Make>().template repr<&repr<kName>>();
    if constexpr (kFixings) {
      cls.template method<kNpvFixingsParams, &npv>(
             "The present value of the periods and exchanges on `curve` (forecast and\n"
             "discount); `fixings` {date: rate in percent} give the rates of past days. The\n"
             "value is as of the curve's first date, today: a flow paid before it counts\n"
             "nothing, one paid on it counts.")
          .template method<kAnalyticDeltaParams, &analytic_delta>(kAnalyticDeltaDoc)
          .template method<kCashflowsFixingsParams, &cashflows>(kCashflowsDoc);
    } else {
      cls.template method<kNpvParams, &npv>(
             "The present value of the coupons and exchanges on `curve`, as of its first date,\n"
             "today: a flow paid before it counts nothing, one paid on it counts.")
          .template method<kAnalyticDeltaParams, &analytic_delta>(kAnalyticDeltaDoc)
          .template method<kCashflowsParams, &cashflows>(kCashflowsDoc);
    }
    // The requires-expression leaves out n_periods for leg types that have no `periods` member.
    if constexpr (requires(const W& w) { w.value.periods; }) {
      cls.template getter<&n_periods>("n_periods", "The number of coupon periods.");
    }
    // Called only after every method and getter has been added to `cls`.
    cls.finish();
  }
};

// Character arrays with linkage, because add and repr take the class name as a `const char*`
// template argument, which a string literal cannot be.
constexpr char kFixedLeg[] = "FixedLeg";
constexpr char kFloatLeg[] = "FloatLeg";
constexpr char kZeroFixedLeg[] = "ZeroFixedLeg";
constexpr char kZeroFloatLeg[] = "ZeroFloatLeg";
constexpr char kCustomLeg[] = "CustomLeg";

}  // namespace

// Registers FixedLeg, FloatLeg, ZeroFixedLeg, ZeroFloatLeg and CustomLeg, in that order.
void add_leg_classes(nb::handle module) {
  LegMethods<PyFixedLeg, false>::add<kFixedLeg, kFixedParams, make_fixed_leg>(
      module,
      "Fixed coupons over `schedule` (`fixed_rate` in percent) with the exchanges of notional.\n"
      "A positive notional pays the coupons, receives the notional at the start, pays each\n"
      "reduction on its date and the rest at the end. `amortization`: None, "
      "\"constant_<amount>\",\n"
      "\"percentage_<percent>\" or one notional per period; `payment_lag` in business days.");
  // The docstring joins the leg text with the shared no-time and calendar texts.
  LegMethods<PyFloatLeg, true>::add<kFloatLeg, kFloatParams, make_float_leg>(
      module,
      (std::string(
           "Overnight-rate coupons over `schedule` (`spread` in percent) with the exchanges of\n"
           "notional, signed and amortized as FixedLeg's. `calendar` is checked only: the coupons\n"
           "walk the business days of the schedule's calendar.\n") +
       kNoTimeDoc + calendar::py::kCalendarArgumentDoc)
          .c_str());
  LegMethods<PyZeroFixedLeg, false>::add<kZeroFixedLeg, kZeroFixedParams, make_zero_fixed_leg>(
      module,
      "One ZeroFixedPeriod from `start` to `end` paid on `payment` (`fixed_rate` in percent),\n"
      "with the notional received on `start` and paid back on `end` for a positive notional.");
  LegMethods<PyZeroFloatLeg, true>::add<kZeroFloatLeg, kZeroFloatParams, make_zero_float_leg>(
      module,
      (std::string(
           "One ZeroFloatPeriod from `start` to `end` paid on `payment` (`spread` in percent),\n"
           "with the notional received on `start` and paid back on `end` for a positive "
           "notional.\n") +
       kNoTimeDoc + calendar::py::kCalendarArgumentDoc)
          .c_str());
  // kFixings is true because the periods may be float or Ibor ones, whose npv reads fixings.
  LegMethods<PyCustomLeg, true>::add<kCustomLeg, kCustomParams, make_custom_leg>(
      module,
      "The given period objects (FixedPeriod, FloatPeriod, IborPeriod, ZeroFixedPeriod,\n"
      "ZeroFloatPeriod, CashflowPeriod), in their order, without exchanges; each signed as\n"
      "its class says.");
}

}  // namespace korb::cashflows::py
