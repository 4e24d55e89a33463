// SPDX-License-Identifier: MIT
// Python classes PyInterestRateSwap and PyOvernightIndexedSwap.

#include <cstdint>
#include <optional>
#include <string>

#include "cashflows/compounding_style.hpp"
#include "cashflows/py/rows_py.hpp"
#include "instruments/py/curve_methods.hpp"
#include "instruments/py/readers.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "pybind/classes.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::rates::py {

namespace nb = nanobind;
using namespace korb::py;
using namespace instruments::py;

// Reads the first nine parameters of `kSwapParams`, in signature order. Dates and the three
// numbers go straight into `terms`, and each number must be finite. The frequency, conventions and
// fixing method stay strings for `parse_swap_terms` to parse. That way every argument is read, and
// so type-checked, before any text is interpreted.
SwapArgs read_leading_swap_args(const Arguments& a) {
  SwapArgs s;
  SwapTerms& t = s.terms;
  t.effective = a.as_date("effective");
  t.termination = a.as_date("termination");
  s.frequency = a.as_str("frequency");
  t.fixed_rate = a.as_float("fixed_rate", NumberRule::Finite);
  t.notional = a.as_float("notional", NumberRule::Finite);
  s.convention = a.as_str("convention");
  s.float_convention = a.as_str("float_convention");
  s.fixing_method = a.as_str("fixing_method");
  t.spread = a.as_float("spread", NumberRule::Finite);
  return s;
}

// Turns read arguments into swap terms. It moves `s.terms` out, then parses each string field kept
// in `s`. It resolves the three amortization arguments and builds the calendar from `s.calendar`.
// The spread method is fixed at `NoneSimple`; `make_ois` replaces it afterwards.
SwapTerms parse_swap_terms(const Arguments& a, SwapArgs&& s, bool with_fixing) {
  SwapTerms t = std::move(s.terms);
  t.frequency = parse_frequency(s.frequency);
  t.fixed_convention = parse_day_count(s.convention);
  t.float_convention = parse_day_count(s.float_convention);
  // Only the interest-rate swap parses the fixing method here. The OIS passes `with_fixing` false
  // and sets `t.fixing_method` later from `overnight_swap_methods`, which also takes its
  // compounding, lockout and lookback arguments.
  if (with_fixing) t.fixing_method = parse_fixing_method(s.fixing_method);
  t.modifier = parse_adjuster(s.modifier);
  t.stub = parse_stub(s.stub);
  // Combines the shared `amortization` with the two per-leg ones into one schedule per leg, plus a
  // flag recording whether they came per leg. The two results are stored together.
  auto legs = resolve_per_leg_amortization(a.object("amortization"), a.object("fixed_amortization"),
                                           a.object("float_amortization"));
  t.fixed_amortization = std::move(legs.fixed);
  t.float_amortization = std::move(legs.floating);
  t.per_leg_amortization = legs.per_leg;
  t.calendar = build_calendar(s.calendar);
  // This default holds for the interest-rate swap. `make_ois` overwrites it with the spread method
  // from `overnight_swap_methods` before the legs are built.
  t.spread_method = cashflows::SpreadMethod::NoneSimple;
  return t;
}

namespace {

// The parameters both swap classes share, in signature order; the OIS adds its compounding
// parameters before the per-leg amortizations.
constexpr Param kSwapParams[] = {required("effective"),
                                 required("termination"),
                                 with_str("frequency", "a"),
                                 with_float("fixed_rate", 0.0),
                                 with_float("notional", 1000000.0),
                                 with_str("convention", "act360"),
                                 with_str("float_convention", "act360"),
                                 with_str("fixing_method", "rfr_payment_delay"),
                                 with_float("spread", 0.0),
                                 with_none("calendar"),
                                 with_none("payment_lag"),
                                 with_str("currency", "USD"),
                                 with_none("amortization"),
                                 with_str("modifier", "mf"),
                                 with_str("stub", "shortfront")};

// The shared parameters followed by the two per-leg amortizations. This order is the Python
// signature.
constexpr Params kIrsParams{
    "PyInterestRateSwap",
    join(kSwapParams, {with_none("fixed_amortization"), with_none("float_amortization")})};
// The OIS places `compounding_method`, `lockout` and `lookback` between the shared parameters and
// the per-leg amortizations. `make_ois` reads these three by name after `read_swap_args`.
constexpr Params kOisParams{
    "PyOvernightIndexedSwap",
    join(kSwapParams, {with_none("compounding_method"), with_none("lockout"), with_none("lookback"),
                       with_none("fixed_amortization"), with_none("float_amortization")})};

// The arguments both swap classes share, read for their types in signature order.
SwapArgs read_swap_args(const Arguments& a) {
  // The leading nine come first, then the rest of `kSwapParams` in order. The calendar is only
  // read here; `build_calendar` in `parse_swap_terms` turns it into a calendar.
  SwapArgs s = read_leading_swap_args(a);
  SwapTerms& t = s.terms;
  s.calendar = read_calendar_argument(a.object("calendar"), "calendar");
  // A `None` payment lag stays an empty optional.
  t.payment_lag = a.optional_int<int32_t>("payment_lag");
  t.currency = a.as_str("currency");
  s.modifier = a.as_str("modifier");
  s.stub = a.as_str("stub");
  return s;
}

// Reads, parses with the fixing method, builds both legs, then checks the stored swap's rules
// before wrapping it. Any failing step raises through `value_or_raise`, so no unchecked swap
// reaches Python.
PyInterestRateSwap make_irs(const Arguments& a) {
  SwapTerms t = parse_swap_terms(a, read_swap_args(a), true);
  SwapLegs legs = value_or_raise(build_swap_legs(t));
  // The three members after the legs are value-initialised with `{}`.
  InterestRateSwap swap{std::move(legs.fixed_leg), std::move(legs.float_leg), {}, {}, {}};
  value_or_raise(check(swap));
  return {std::move(swap)};
}

// Reads the shared arguments, then the three OIS-only ones. The compounding style, fixing method,
// lockout and lookback are resolved together into the fixing and spread methods. Only then are the
// legs built and checked.
PyOvernightIndexedSwap make_ois(const Arguments& a) {
  SwapArgs s = read_swap_args(a);
  const std::optional<std::string> compounding = a.optional_str("compounding_method");
  const std::optional<int32_t> lockout = a.optional_int<int32_t>("lockout");
  const std::optional<int32_t> lookback = a.optional_int<int32_t>("lookback");
  // Copied before `s` is handed by rvalue reference to `parse_swap_terms`.
  // `overnight_swap_methods` then reads a string this function owns.
  const std::string fixing_method = s.fixing_method;
  SwapTerms t = parse_swap_terms(a, std::move(s), false);
  std::optional<cashflows::CompoundingStyle> style;
  // A `None` compounding method leaves `style` empty. `overnight_swap_methods` then decides from
  // the fixing method, lockout and lookback alone, and raises if it refuses the combination.
  if (compounding) style = parse_compounding_style(*compounding);
  auto methods = value_or_raise(
      cashflows::overnight_swap_methods(style, fixing_method_of(fixing_method), lockout, lookback));
  // Both must be set before `build_swap_legs` reads `t`. Otherwise the legs would carry the fixing
  // method left unparsed by `parse_swap_terms` and the `NoneSimple` spread method.
  t.fixing_method = std::move(methods.fixing_method);
  t.spread_method = methods.spread_method;
  SwapLegs legs = value_or_raise(build_swap_legs(t));
  OvernightIndexedSwap swap{std::move(legs.fixed_leg), std::move(legs.float_leg)};
  value_or_raise(check(swap));
  return {std::move(swap)};
}

// The pricing methods both swap classes share, each taking `curves`.

// Raises the refusal of a figure of the kind `what` that would divide by a year fraction
// counting no time.
void check_time(const PyInterestRateSwap& s, Pricing what) {
  // The two overloads make the same check and differ only in the class name used in the message.
  // The templates below pick one by `Py`.
  value_or_raise(
      check_accrual_time(s.swap.fixed_leg, s.swap.float_leg, what, "PyInterestRateSwap"));
}
void check_time(const PyOvernightIndexedSwap& s, Pricing what) {
  value_or_raise(
      check_accrual_time(s.swap.fixed_leg, s.swap.float_leg, what, "PyOvernightIndexedSwap"));
}

template <class Py>
Number swap_npv(const Py& s, const Arguments& a) {
  // The time check runs before pricing, so a period whose year fraction counts no time raises
  // rather than being divided by.
  const CurveRefs c = borrow_curves_of_one_kind(a);
  check_time(s, Pricing::Npv);
  return npv(s.swap, c.disc, c.forecast);
}

template <class Py>
Number swap_rate(const Py& s, const Arguments& a) {
  const CurveRefs c = borrow_curves_of_one_kind(a);
  check_time(s, Pricing::Rate);
  // The par rate divides by the fixed coupons still to be paid on `disc`. It is refused when none
  // is left or every remaining one has notional 0.
  value_or_raise(check_left_to_price(s.swap.fixed_leg.periods, c.disc, "fixed coupon", "par rate"));
  return rate(s.swap, c.disc, c.forecast);
}

template <class Py>
Number swap_spread(const Py& s, const Arguments& a) {
  const CurveRefs c = borrow_curves_of_one_kind(a);
  check_time(s, Pricing::Npv);
  // The par spread needs at least one overnight coupon still to be paid, with a non-zero notional.
  value_or_raise(
      check_left_to_price(s.swap.float_leg.periods, c.disc, "overnight coupon", "par spread"));
  return spread(s.swap, c.disc, c.forecast);
}

template <class Py>
nb::object swap_cashflows(const Py& s, const Arguments& a) {
  const CurveRefs c = borrow_curves_of_one_kind(a);
  check_time(s, Pricing::Npv);
  // `cashflows` takes pointers. Passing the address of each borrowed curve means neither is null
  // here.
  return cashflows::py::rows_into_py_list(cashflows(s.swap, &c.disc.get(), &c.forecast.get()));
}

template <class Py>
Number swap_fixed_leg_npv(const Py& s, const Arguments& a) {
  // Reads the curves with `borrowed_curves_of` and makes no time check, unlike the other methods.
  // Only the discount curve is used.
  const CurveRefs c = borrowed_curves_of(a);
  return fixed_leg_npv(s.swap, c.disc);
}

template <class Py>
Number swap_float_leg_npv(const Py& s, const Arguments& a) {
  const CurveRefs c = borrow_curves_of_one_kind(a);
  check_time(s, Pricing::Npv);
  return float_leg_npv(s.swap, c.disc, c.forecast);
}

// The repr is fixed text and shows none of the swap's terms.
std::string irs_repr(const PyInterestRateSwap&) { return "InterestRateSwap(...)"; }
std::string ois_repr(const PyOvernightIndexedSwap&) { return "OvernightIndexedSwap(...)"; }

template <class Py>
ClassBuilder<Py>& add_swap_methods(ClassBuilder<Py>& cls) {
  // Attaches the six pricing methods to either class with plain doc text. `template` is needed
  // because `cls` has a dependent type. It returns the builder so the caller can call `finish`
  // last.
  return cls.doc_style(DocStyle::Plain)
      .template method<kNpvParams, swap_npv<Py>>(with_curves_doc(
          "The value of both legs' coupons in the swap's currency (the notional exchanges take\n"
          "no part); negative when a positive notional pays more fixed than par. The value is\n"
          "as of the discount curve's first date, today: a coupon paid before it counts\n"
          "nothing, one paid on it counts."))
      .template method<kRateParams, swap_rate<Py>>(with_curves_doc(
          "The par fixed rate in percent: the fixed rate at which npv is zero, over the coupons\n"
          "paid from today on (a seasoned swap's remaining coupons). ValueError when every\n"
          "fixed coupon is paid before today, or every one left has notional 0."))
      .template method<kSpreadParams, swap_spread<Py>>(with_curves_doc(
          "The change of the overnight leg's spread, in percent, that brings npv to zero, over\n"
          "the coupons paid from today on. ValueError when every overnight coupon is paid\n"
          "before today, or every one left has notional 0."))
      .template method<kCashflowsParams, swap_cashflows<Py>>(with_curves_doc(
          "The CashflowRow of each coupon and notional exchange of both legs, in payment\n"
          "order; float rates from the forecast curve. A row paid before today keeps its\n"
          "amount, with no df and an npv of 0."))
      .template method<kFixedLegNpvParams, swap_fixed_leg_npv<Py>>(with_curves_doc(
          "The value of the fixed coupons paid from today on, on the discount curve (negative\n"
          "for a positive notional)."))
      .template method<kFloatLegNpvParams, swap_float_leg_npv<Py>>(with_curves_doc(
          "The value of the overnight coupons paid from today on: rates on the forecast curve,\n"
          "discounted on the discount curve."));
}

}  // namespace

// The class doc is the swap text followed by the shared calendar text.
void register_swaps(nb::handle module) {
  const std::string doc =
      std::string(
          "A fixed-for-overnight interest-rate swap; rates and spreads in percent.\n"
          "Fixed coupons on `notional` against overnight coupons on its negation over one\n"
          "schedule: a positive notional pays the fixed leg. `payment_lag` in business days;\n"
          "`amortization` for both legs, or `fixed_amortization` and `float_amortization`.\n\n") +
      kCalendarDoc;
  ClassBuilder<PyInterestRateSwap> cls(module, "PyInterestRateSwap", doc.c_str());
  // `init` binds `kIrsParams` to `make_irs`, so Python arguments are matched to that signature
  // before `make_irs` reads them.
  cls.init<kIrsParams, make_irs>().repr<irs_repr>();
  // `finish` comes after every method is added.
  add_swap_methods(cls).finish();
}

// The compounding names in the doc come from `compounding_style_names`, joined with " or " and
// wrapped by `fill`. The doc therefore lists whatever styles that table holds.
void register_ois(nb::handle module) {
  const std::string doc =
      "An overnight indexed swap; rates and spreads in percent.\n" +
      fill(
          "Fixed coupons on `notional` against compounded overnight coupons on its negation: a "
          "positive notional pays the fixed leg. `compounding_method` " +
          quoted_names(cashflows::compounding_style_names(), " or ") +
          "; `lockout` and `lookback` in business days.") +
      "\n\n" + kCalendarDoc;
  ClassBuilder<PyOvernightIndexedSwap> cls(module, "PyOvernightIndexedSwap", doc.c_str());
  // Same construction as the interest-rate swap, with the OIS signature and constructor.
  cls.init<kOisParams, make_ois>().repr<ois_repr>();
  add_swap_methods(cls).finish();
}

}  // namespace korb::instruments::rates::py
