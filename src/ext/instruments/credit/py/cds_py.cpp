// SPDX-License-Identifier: MIT
// Python class CreditDefaultSwap.

#include "instruments/credit/py/cds_py.hpp"

#include <optional>
#include <string>

#include "calendar/day_count.hpp"
#include "calendar/schedule.hpp"
#include "calendar/tenor.hpp"
#include "cashflows/py/rows_py.hpp"
#include "core/format.hpp"
#include "instruments/credit/cds_dates.hpp"
#include "instruments/instrument.hpp"
#include "instruments/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::credit::py {

namespace nb = nanobind;
using namespace korb::py;
using instruments::py::borrow_curve_ref;

namespace {

// Only the dates are left unset by default: effective, termination, trade_date and tenor default
// to None; the rest default to a notional of 10,000,000, recovery 0.4, 100 bp a year, act360, USD,
// accrued premium paid, modified following and a short front stub.
constexpr Params kCdsParams{
    "CreditDefaultSwap",
    {with_none("effective"), with_none("termination"), with_str("frequency", "q"),
     with_float("notional", 10000000.0), with_float("recovery_rate", 0.4),
     with_float("fixed_rate", 100.0), with_str("convention", "act360"), with_str("currency", "USD"),
     with_bool("premium_accrued", true), with_str("modifier", "mf"), with_str("stub", "shortfront"),
     with_none("trade_date"), with_none("tenor")}};

// The premiums take each period's year fraction, paid or not, without a calendar or a
// termination date: the error of the first period whose convention cannot give it, if any.
std::optional<std::string> premium_refusal(const CreditDefaultSwap& cds) {
  // Each period's convention is checked at the period's end, stopping at the first failure; the
  // error is returned, not raised, so construction succeeds and only the figures that take
  // premiums refuse later.
  for (const auto& p : cds.premium_leg.periods) {
    if (Result<void> r =
            calendar::check_dcf_without_options(p.convention, p.end, "CreditDefaultSwap");
        !r)
      return r.error();
  }
  // Every period passed, and a swap with no premium periods also gives no refusal.
  return std::nullopt;
}

PyCDS make_cds(const Arguments& a) {
  // Every argument is read with its type and number rule before any string is parsed, so a wrong
  // type raises before an unknown convention, frequency, modifier or stub.
  const std::optional<Date> effective = a.optional_date("effective");
  const std::optional<Date> termination = a.optional_date("termination");
  const std::string frequency = a.as_str("frequency");
  CdsTerms t;
  t.notional = a.as_float("notional", NumberRule::Finite);
  // Only finiteness is checked here; this function does not check the recovery range the class
  // docstring states.
  t.recovery_rate = a.as_float("recovery_rate", NumberRule::Finite);
  // In basis points a year: the default 100 is a 1% running coupon.
  t.fixed_rate = a.as_float("fixed_rate", NumberRule::Finite);
  const std::string convention = a.as_str("convention");
  t.currency = a.as_str("currency");
  t.premium_accrued = a.as_bool("premium_accrued");
  const std::string modifier = a.as_str("modifier");
  const std::string stub = a.as_str("stub");
  const std::optional<Date> trade_date = a.optional_date("trade_date");
  const std::optional<std::string> tenor = a.optional_str("tenor");

  t.convention = instruments::py::parse_day_count(convention);
  // Optional only because it is filled inside the block below; value_or_raise either sets it or
  // raises, so *schedule is always engaged when used.
  std::optional<calendar::Schedule> schedule;
  {
    // The options each way of giving the dates reads; the core chooses the way.
    CdsDates dates{effective,
                   termination,
                   trade_date,
                   std::nullopt,
                   instruments::py::frequency_of(frequency),
                   instruments::py::adjuster_of(modifier),
                   instruments::py::stub_of(stub)};
    // The fourth CdsDates member, left empty above, is set only when a tenor string is given.
    if (tenor) dates.tenor_months = calendar::cds_tenor_months(*tenor);
    schedule = value_or_raise(cds_schedule_of(dates));
  }
  // The swap is built and checked before it is prepared, so an invalid swap raises without
  // building a plan.
  CreditDefaultSwap swap = value_or_raise(build_cds(*schedule, t));
  value_or_raise(check(swap));
  PreparedCds prepared(std::move(swap));
  // The swap was moved into `prepared`, so the refusal must be found on prepared.swap(), not on
  // `swap`.
  std::optional<std::string> refusal = premium_refusal(prepared.swap());
  return PyCDS{std::move(prepared), std::move(refusal)};
}

// All seven curve methods take the same two curves, the discount curve first.
constexpr Param kTwoCurves[] = {required("disc_curve"), required("credit_curve")};
constexpr Params kNpvParams{"npv", kTwoCurves};
constexpr Params kRateParams{"rate", kTwoCurves};
constexpr Params kSpreadParams{"spread", kTwoCurves};
constexpr Params kCashflowsParams{"cashflows", kTwoCurves};
constexpr Params kRecRiskParams{"analytic_rec_risk", kTwoCurves};
constexpr Params kUpfrontParams{"upfront", kTwoCurves};
constexpr Params kUpfrontSpreadParams{"to_upfront_spread", kTwoCurves};
// accrued and jtd take only a date, no curves; ead takes no argument at all.
constexpr Params kAccruedParams{"accrued", {required("today")}};
constexpr Params kJtdParams{"jtd", {required("today")}};
constexpr Params kEadParams{"ead"};

using Figure = Number (*)(const CreditDefaultSwap&, const CdsPlan&, const CurveQuery&,
                          const CurveQuery&);

// Raises the swap's refusal of the figures that take the premiums, found when it was built.
void check_premium_year_fractions(const PyCDS& self) {
  // Only the message stored at construction is raised; no day count is recomputed per call.
  if (self.premium_refusal) [[unlikely]]
    raise_value_error(*self.premium_refusal);
}

// The accrued premium takes the year fraction to `today` of the period running on it.
void check_accrued_year_fraction(const CreditDefaultSwap& cds, Date today) {
  // The period running on `today` is the first with start <= today < end: with periods [20 Mar, 20
  // Jun) and [20 Jun, 20 Sep), 20 Jun checks the second. A date before the first start or on or
  // after the last end checks nothing.
  for (const auto& p : cds.premium_leg.periods) {
    if (p.start <= today && today < p.end) {
      value_or_raise(calendar::check_dcf_without_options(p.convention, today, "CreditDefaultSwap"));
      return;
    }
  }
}

// What a figure divides by, beside what it is: the premiums still to come (the par spread and
// the figures taken from it), or the notional (the upfront, a percentage of it).
enum class Divides { Nothing, Premiums, Notional };

// Reads the two curves, the discount curve first, and returns the figure of the swap with its
// plan. The curves are only read during the call, so they are borrowed rather than copied.
template <Figure F, bool TakesPremiums = true, Divides By = Divides::Nothing>
Number priced(const PyCDS& self, const Arguments& a) {
  const instruments::py::BorrowedCurve disc = borrow_curve_ref(a.object("disc_curve"));
  const instruments::py::BorrowedCurve credit = borrow_curve_ref(a.object("credit_curve"));
  // analytic_rec_risk turns this off, so a premium refusal does not block it.
  if constexpr (TakesPremiums) check_premium_year_fractions(self);
  if constexpr (By == Divides::Premiums) {
    // The par spread divides by the premiums from the discount curve's valuation date on, so a
    // swap with none left there, or a zero notional, raises here instead of dividing by zero.
    value_or_raise(check_par_spread(self.cds(), valuation_date(disc)));
    value_or_raise(instruments::check_accrual_time(self.cds(), instruments::Pricing::Rate,
                                                   "CreditDefaultSwap"));
  }
  // The upfront is a percentage of the notional; check_notional refuses the one it cannot divide
  // by.
  if constexpr (By == Divides::Notional) value_or_raise(check_notional(self.cds(), "upfront"));
  // The curve kinds are checked after the swap's own checks, so a swap refusal is reported before
  // a wrong curve.
  instruments::py::check_curve_kinds(disc.get(), "disc_curve", credit.get(), "credit_curve");
  // The plan made once by PreparedCds at construction is reused by every figure, never rebuilt per
  // call.
  return F(self.cds(), self.prepared.plan(), disc, credit);
}

nb::object cds_cashflows(const PyCDS& self, const Arguments& a) {
  const instruments::py::BorrowedCurve disc = borrow_curve_ref(a.object("disc_curve"));
  const instruments::py::BorrowedCurve credit = borrow_curve_ref(a.object("credit_curve"));
  // Cashflows take the premium year fractions like npv, but divide by nothing, so the par-spread
  // checks do not apply.
  check_premium_year_fractions(self);
  instruments::py::check_curve_kinds(disc.get(), "disc_curve", credit.get(), "credit_curve");
  return cashflows::py::rows_into_py_list(cashflows(self.cds(), disc, credit));
}

double cds_accrued(const PyCDS& self, const Arguments& a) {
  const Date today = a.as_date("today");
  // Only the period running on `today` needs its year fraction; a date outside every period
  // passes.
  check_accrued_year_fraction(self.cds(), today);
  return accrued(self.cds(), today);
}

double cds_jtd(const PyCDS& self, const Arguments& a) {
  const Date today = a.as_date("today");
  // The same check as accrued, since jump to default subtracts the accrued premium.
  check_accrued_year_fraction(self.cds(), today);
  return jump_to_default(self.cds(), today);
}

// Takes neither curves nor a date, so nothing is checked.
double cds_ead(const PyCDS& self, const Arguments&) { return exposure_at_default(self.cds()); }

std::string cds_repr(const PyCDS& self) {
  // Both figures are formatted positionally, the fixed rate followed by "bp", e.g.
  // CreditDefaultSwap(notional=…, fixed_rate=100bp) for the default rate.
  return "CreditDefaultSwap(notional=" + format_positional(self.cds().notional) +
         ", fixed_rate=" + format_positional(self.cds().fixed_rate) + "bp)";
}

}  // namespace

// priced<&npv> uses the defaults: it takes the premium year fractions and divides by nothing, so
// only the premium refusal and the curve kinds apply.
void register_cds(nb::handle module) {
  ClassBuilder<PyCDS>(module, "CreditDefaultSwap",
                      "A credit default swap: premiums in basis points against protection on "
                      "the loss given default; a positive notional buys protection.\n"
                      "`fixed_rate` in basis points a year, `recovery_rate` a decimal of at "
                      "least 0 and below 1\n(else ValueError); dates from `effective` and "
                      "`termination`, or the standard quarterly\nschedule of `trade_date` and "
                      "`tenor` (\"5Y\"), on weekends only. "
                      "`credit_curve` is a CreditImpliedCurve (hazard rates).\n"
                      "`premium_accrued` (default True): a default also pays the premium "
                      "accrued since the period's\nstart, taken at the middle of the period "
                      "(of its part from today) and discounted at its end.\nThe figures are those "
                      "of a trade made on the "
                      "discount curve's first date, today: the buyer\npays the full running "
                      "coupon and is paid back, on today, the premium accrued to today, so\n"
                      "premium and protection count from today; periods ended by today count "
                      "nothing.")
      .init<kCdsParams, make_cds>()
      .method<kNpvParams, priced<&npv>>(
          "Value in currency on the discount curve's first date: protection less premiums,\n"
          "clean (the premium accrued to that date is paid back).")
      .method<kRateParams, priced<&rate, true, Divides::Premiums>>(
          "Par spread in basis points: the premium from the discount curve's first date on\n"
          "that pays for the protection from that date; a swap whose premium periods all\n"
          "ended by that date, or whose notional is 0, has none (ValueError), as have `spread`\n"
          "and `to_upfront_spread`.")
      .method<kSpreadParams, priced<&spread, true, Divides::Premiums>>(
          "Par spread over the fixed rate, basis points.")
      .method<kCashflowsParams, cds_cashflows>(
          "The premium rows, then the protection rows, in payment order, with the swap's signs:\n"
          "for a positive notional a premium row pays (negative cashflow and npv) and a\n"
          "protection row receives the loss given default, (1 - recovery_rate) x notional;\n"
          "the rows' npv add up to npv: a running period's premium row nets the premium\n"
          "accrued to the discount curve's first date, a period ended by then has npv 0.")
      .method<kAccruedParams, cds_accrued>("Premium accrued on `today`, currency.")
      .method<kRecRiskParams, priced<&analytic_rec_risk, false>>(
          "Fall of the value per unit rise of the recovery rate.")
      .method<kJtdParams, cds_jtd>("Jump to default: (1 - recovery) x notional - accrued.")
      .method<kEadParams, cds_ead>("Exposure at default: (1 - recovery) x notional.")
      .method<kUpfrontParams, priced<&upfront, true, Divides::Notional>>(
          "npv as a percentage of the notional: the clean upfront, without the premium\n"
          "accrued to the discount curve's first date; the cash paid for the trade is\n"
          "upfront x notional / 100 - accrued(that date). A notional of 0 has none (ValueError).")
      .method<kUpfrontSpreadParams, priced<&to_upfront_spread, true, Divides::Premiums>>(
          "(par spread - fixed rate) in bp x risky annuity x notional, the annuity counted from\n"
          "the discount curve's first date as npv counts premium. Warning: the spread is not\n"
          "divided by 10000, so the figure is 10000 times the currency amount.")
      .repr<cds_repr>()
      .finish();
}

}  // namespace korb::instruments::credit::py
