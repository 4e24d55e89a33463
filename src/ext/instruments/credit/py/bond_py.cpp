// SPDX-License-Identifier: MIT
// Python class PyBondInstrument: construction of the nine kinds, fixings, evaluation date,
// accrual, cashflow table and schedules.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cashflows/py/rows_py.hpp"
#include "core/internal_error.hpp"
#include "instruments/credit/asset_swap.hpp"
#include "instruments/credit/bond_analytics.hpp"
#include "instruments/credit/bond_kind.hpp"
#include "instruments/credit/py/credit_py.hpp"
#include "instruments/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/dates.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::credit::py {

namespace nb = nanobind;
using namespace korb::py;
using namespace instruments::py;

namespace {

using Kind = BondKind;

// The 24 parameters in signature order. Only `variant`, `effective` and `termination` are
// required. The float, int and str entries carry defaults that refuse_unused_arguments compares
// against, and the None entries stay empty unless the caller gives them.
constexpr Params kBondParams{"PyBondInstrument",
                             {required("variant"),
                              required("effective"),
                              required("termination"),
                              with_float("coupon", 0.0),
                              with_float("spread", 0.0),
                              with_str("frequency", "s"),
                              with_int("settlement_days", 1),
                              with_int("ex_div_days", 0),
                              with_none("calendar"),
                              with_str("currency", "USD"),
                              with_str("convention", "actactisda"),
                              with_none("accrued_convention"),
                              with_float("face_value", 100.0),
                              with_str("modifier", "none"),
                              with_none("issue_price"),
                              with_none("coupon_rates"),
                              with_none("amortization_schedule"),
                              with_none("pik_fraction"),
                              with_none("fixing_frequency"),
                              with_none("cap_rate"),
                              with_none("floor_rate"),
                              with_none("vol"),
                              with_none("vol_model"),
                              with_none("fixing_lag")}};

/// The 24 constructor arguments, converted in signature order.
struct BondArguments {
  // read_arguments fills these fields by position from its braced list. Their order must match
  // that list: moving a field would pair it with a neighbouring argument of the same type without
  // any error.
  std::string variant;
  Date effective;
  Date termination;
  double coupon;
  double spread;
  std::string frequency;
  int32_t settlement_days;
  int32_t ex_div_days;
  // Converted to a calendar only in make_bond, after every argument has been read.
  CalendarArgument calendar;
  std::string currency;
  std::string convention;
  // Empty means the accrued interest uses `convention` as its day count.
  std::optional<std::string> accrued_convention;
  double face_value;
  std::string modifier;
  std::optional<double> issue_price;
  // Pairs of date and amount, read by read_dated_amounts. They are also used for
  // amortization_schedule.
  std::optional<std::vector<std::pair<Date, double>>> coupon_rates;
  std::optional<std::vector<std::pair<Date, double>>> amortization_schedule;
  std::optional<double> pik_fraction;
  std::optional<std::string> fixing_frequency;
  std::optional<double> cap_rate;
  std::optional<double> floor_rate;
  std::optional<double> vol;
  std::optional<std::string> vol_model;
  std::optional<int32_t> fixing_lag;
};

// The elements of a braced list are evaluated left to right. The first argument that fails its
// conversion, in signature order, is therefore the one reported.
BondArguments read_arguments(const Arguments& a) {
  return BondArguments{
      a.as_str("variant"),
      a.as_date("effective"),
      a.as_date("termination"),
      a.as_float("coupon", NumberRule::Finite),
      a.as_float("spread", NumberRule::Finite),
      a.as_str("frequency"),
      a.as_int<int32_t>("settlement_days"),
      a.as_int<int32_t>("ex_div_days"),
      read_calendar_argument(a.object("calendar"), "calendar"),
      a.as_str("currency"),
      a.as_str("convention"),
      a.optional_str("accrued_convention"),
      a.as_float("face_value", NumberRule::Finite),
      a.as_str("modifier"),
      a.optional_float("issue_price", NumberRule::Finite),
      a.optional("coupon_rates", read_dated_amounts),
      a.optional("amortization_schedule", read_dated_amounts),
      a.optional_float("pik_fraction", NumberRule::Finite),
      a.optional_str("fixing_frequency"),
      a.optional_float("cap_rate", NumberRule::Finite),
      a.optional_float("floor_rate", NumberRule::Finite),
      a.optional_float("vol", NumberRule::Finite),
      a.optional_str("vol_model"),
      a.optional_int<int32_t>("fixing_lag"),
  };
}

// Raises ValueError with `message` when the optional is empty. Otherwise it returns a reference
// into the optional, which is valid as long as the BondArguments it came from.
template <class T>
const T& required_argument(const std::optional<T>& value, const char* message) {
  if (!value) raise_value_error(message);
  return *value;
}

// Refuses an argument the kind does not use given a value other than its default, which the
// bond would otherwise ignore without a word: "{kind} takes no {argument}; leave it out".
void refuse_unused_arguments(Kind kind, const BondArguments& a, const BondTerms& t) {
  // For a coupon given to a float note, the message reads "{kind's name} takes no coupon; leave it
  // out".
  const auto refuse = [&](bool given, const char* argument) {
    if (given)
      raise_value_error(std::string(to_string(kind)) + " takes no " + argument + "; leave it out");
  };
  // A membership test of `kind` against the listed kinds.
  const auto is = [&](std::initializer_list<Kind> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  using enum BondKind;
  // Bills and zero-coupon bonds are grouped here for the accrued_convention and modifier rules
  // below.
  const bool unscheduled = is({Bill, ZeroCoupon});
  // The comparison is with the default 0.0, so passing coupon=0.0 to any kind is accepted. Only a
  // nonzero value is refused.
  refuse(!is({FixedRate, Amortizing, PIK}) && a.coupon != 0.0, "coupon");
  refuse(!is({FloatRateNote, SubPeriodFRN, CappedFloored}) && a.spread != 0.0, "spread");
  // The test is on the parsed frequency in `t`, not the string. Any spelling that parses to
  // semi-annual passes for a bill, and this is why the function also takes BondTerms.
  refuse(kind == Bill && t.frequency != Frequency::SemiAnnual, "frequency");
  refuse(!is({FixedRate, StepUp, Amortizing, PIK}) && a.ex_div_days != 0, "ex_div_days");
  // An accrued convention that parses to the same day count as `convention` changes nothing, so it
  // is accepted even for unscheduled kinds.
  refuse(unscheduled && t.accrued_convention && *t.accrued_convention != t.convention,
         "accrued_convention");
  // The test is on the parsed adjuster, so any modifier string that parses to Adjuster::Actual
  // passes.
  refuse(unscheduled && t.modifier != Adjuster::Actual, "modifier");
  // From here on the defaults are None, so any value given is refused for a kind that does not use
  // it.
  refuse(kind != ZeroCoupon && a.issue_price.has_value(), "issue_price");
  refuse(kind != StepUp && a.coupon_rates.has_value(), "coupon_rates");
  refuse(kind != Amortizing && a.amortization_schedule.has_value(), "amortization_schedule");
  refuse(kind != PIK && a.pik_fraction.has_value(), "pik_fraction");
  // Used by two kinds: sub_period_frn requires it and capped_floored may take it.
  refuse(!is({SubPeriodFRN, CappedFloored}) && a.fixing_frequency.has_value(), "fixing_frequency");
  refuse(kind != CappedFloored && a.cap_rate.has_value(), "cap_rate");
  refuse(kind != CappedFloored && a.floor_rate.has_value(), "floor_rate");
  refuse(kind != CappedFloored && a.vol.has_value(), "vol");
  refuse(kind != CappedFloored && a.vol_model.has_value(), "vol_model");
  // Only a float-rate note passes fixing_lag on to its terms.
  refuse(kind != FloatRateNote && a.fixing_lag.has_value(), "fixing_lag");
}

// The steps run in this order: every argument is converted, the common terms are parsed, the
// variant is parsed, unused arguments are refused, and finally the kind's own terms are built. A
// bad frequency or calendar is therefore reported before a bad variant, and an unused argument
// before a missing required one.
PyBondInstrument make_bond(const Arguments& args) {
  BondArguments a = read_arguments(args);
  BondTerms t;
  t.effective = a.effective;
  t.termination = a.termination;
  t.settlement_days = a.settlement_days;
  t.ex_div_days = a.ex_div_days;
  t.face_value = a.face_value;
  t.convention = parse_day_count(a.convention);
  if (a.accrued_convention) t.accrued_convention = parse_day_count(*a.accrued_convention);
  t.frequency = parse_frequency(a.frequency);
  t.modifier = parse_adjuster(a.modifier);
  t.calendar = build_calendar(a.calendar);
  t.currency = std::move(a.currency);
  // The variant is parsed only after the common terms, which are shared by all kinds.
  const Kind kind = value_or_raise(parse_bond_kind(a.variant));
  // This runs before any kind's required arguments are checked. A call that both leaves out
  // issue_price and passes an unused argument reports the unused argument.
  refuse_unused_arguments(kind, a, t);

  // A generic lambda, instantiated once per terms type. A failure in either build_bond or check
  // raises, and only a bond that passes both is wrapped.
  const auto built = [&](const auto& kind_terms) {
    BondInstrument bond = value_or_raise(build_bond(t, kind_terms));
    value_or_raise(check(bond));
    return PyBondInstrument{std::move(bond)};
  };
  switch (kind) {
    case Kind::FixedRate:
      // A fixed-rate bond uses only the coupon from the kind-specific arguments.
      return built(FixedRateBondTerms{a.coupon});
    case Kind::Bill:
      return built(BillTerms{});
    case Kind::FloatRateNote:
      // fixing_lag is passed on even when empty, leaving the terms to decide what an empty lag
      // means.
      return built(FloatRateNoteTerms{a.spread, a.fixing_lag});
    case Kind::ZeroCoupon:
      return built(ZeroCouponBondTerms{required_argument(
          a.issue_price, "issue_price is required for zero_coupon_bond variant")});
    case Kind::StepUp:
      return built(StepUpBondTerms{
          required_argument(a.coupon_rates, "coupon_rates is required for step_up_bond variant")});
    // The schedule is checked on its own before the bond is built. A bad schedule raises that
    // check's error rather than one from build_bond.
    case Kind::Amortizing: {
      AmortizingBondTerms amortizing{
          required_argument(a.amortization_schedule,
                            "amortization_schedule is required for amortizing_bond variant"),
          a.coupon};
      value_or_raise(check_amortization_schedule(amortizing.amortization_schedule));
      return built(amortizing);
    }
    case Kind::PIK: {
      // pik_fraction overrides the value set in PIKBondTerms only when it is given.
      PIKBondTerms pik{a.coupon};
      if (a.pik_fraction) pik.pik_fraction = *a.pik_fraction;
      return built(pik);
    }
    case Kind::SubPeriodFRN: {
      // The frequency string is parsed only after required_argument has confirmed it is present.
      const Frequency fixing = parse_frequency(required_argument(
          a.fixing_frequency, "fixing_frequency is required for sub_period_frn variant"));
      return built(SubPeriodFRNTerms{fixing, a.spread});
    }
    // The cap, floor and fixing frequency are optional and vol is required. vol_model keeps the
    // terms' value unless given, and is then parsed against the bond's list of model names.
    case Kind::CappedFloored: {
      std::optional<Frequency> fixing;
      if (a.fixing_frequency) fixing = parse_frequency(*a.fixing_frequency);
      const double vol = required_argument(a.vol, "vol is required for capped_floored variant");
      CappedFlooredTerms capped{fixing, a.cap_rate, a.floor_rate, a.spread, vol};
      if (a.vol_model)
        capped.vol_model =
            value_or_raise(models::parse_vol_model(*a.vol_model, models::VolModelNames::Bond));
      return built(capped);
    }
  }
  // Reached only if `kind` holds a value that none of the cases above returns from.
  internal_error("unhandled bond kind");
}

// ---- methods ---------------------------------------------------------------------------------

constexpr Params kSettlementParams{"accrued_interest", {required("settlement")}};
constexpr Params kAccruedDaysParams{"accrued_days", {required("settlement")}};
constexpr Params kSetFixingsParams{"set_fixings", {required("fixings")}};
constexpr Params kSetEvalDateParams{"set_eval_date", {required("date")}};
// future_only defaults to false here, so cashflows lists every flow, while npv's defaults to true.
constexpr Params kCashflowsParams{
    "cashflows", {required("curves"), with_bool("future_only", false), with_none("eval_date")}};
constexpr Params kNotionalScheduleParams{"notional_schedule"};
constexpr Params kSubPeriodScheduleParams{"sub_period_schedule"};

// A settlement of None means the evaluation date, which is resolved against the discount curve.
constexpr Params kPriceParams{"price", {required("curves"), with_none("settlement")}};
constexpr Params kDirtyPriceParams{
    "dirty_price", {required("curves"), with_none("settlement"), with_none("eval_date")}};
// The yield methods take no curves: settlement is required and convention defaults to "periodic".
constexpr Params kYtmParams{
    "ytm", {required("clean_price"), required("settlement"), with_str("convention", "periodic")}};
constexpr Params kPriceFromYtmParams{
    "price_from_ytm",
    {required("ytm"), required("settlement"), with_str("convention", "periodic")}};
constexpr Params kDurationParams{
    "duration", {required("curves"), with_str("metric", "modified"), with_none("settlement")}};
constexpr Params kConvexityParams{"convexity", {required("curves"), with_none("settlement")}};
constexpr Params kDv01Params{"dv01", {required("curves")}};
// The z-spread's compounding defaults to "annual", whereas `spread` uses a continuous spread.
constexpr Params kZSpreadParams{"z_spread",
                                {required("curves"), required("clean_price"),
                                 with_none("settlement"), with_str("compounding", "annual")}};
constexpr Params kDurationFromYtmParams{
    "duration_from_ytm",
    {required("ytm"), required("settlement"), with_str("metric", "modified"),
     with_str("convention", "periodic")}};
constexpr Params kConvexityFromYtmParams{
    "convexity_from_ytm",
    {required("ytm"), required("settlement"), with_str("convention", "periodic")}};
// method defaults to "par_par", under which clean_price is still required and checked.
constexpr Params kAswSpreadParams{"asw_spread",
                                  {required("curves"), required("clean_price"),
                                   with_str("method", "par_par"), with_none("settlement")}};
constexpr Params kCs01Params{"cs01", {required("curves")}};
// i_spread reads `swap_curve` rather than `curves`.
constexpr Params kISpreadParams{"i_spread", {required("settlement"), required("swap_curve")}};
constexpr Params kPriceYieldSensitivityParams{"price_yield_sensitivity", {required("curves")}};
constexpr Params kRateParams{"rate", {required("curves")}};
// Unlike cashflows, future_only defaults to true here.
constexpr Params kNpvParams{
    "npv", {required("curves"), with_bool("future_only", true), with_none("eval_date")}};
constexpr Params kSpreadParams{"spread", {required("curves")}};
constexpr Params kAnalyticDeltaParams{"analytic_delta", {required("curves")}};

// The curve methods read only the discount curve; `curves` is read after every other argument.
CurvePair curves_of(const Arguments& a) { return parse_curves(a.object("curves")); }

// Refuses a settlement at which the method's accrued interest needs a fixing not given.
void check_accrual_at(const BondInstrument& bond, Date settlement) {
  // Raises when accrual at `settlement` needs a fixing that has not been given.
  value_or_raise(check_accrual_fixings(bond, settlement));
}

// Refuses a figure that a bond of face value 0, which pays nothing, has none of.
void check_pays(const BondInstrument& bond, std::string_view consequence) {
  // The consequence text is carried into the error message, so each figure explains why it has no
  // value.
  value_or_raise(check_face_value(bond, consequence));
}
// Shared by duration and duration_from_ytm, and likewise by the two convexity forms, so both forms
// raise the same message.
constexpr std::string_view kNoDuration = "it pays nothing, so it has no duration";
constexpr std::string_view kNoConvexity = "it pays nothing, so it has no convexity";

// Without a settlement, the accrual is checked at the same evaluation date the price settles on:
// the bond's evaluation date, and never before the curve's first date.
Number bond_price(const PyBondInstrument& self, const Arguments& a) {
  const std::optional<Date> s = a.optional_date("settlement");
  const CurvePair curves = curves_of(a);
  check_accrual_at(self.bond, s ? *s : evaluation_date(self.bond, *curves.disc));
  return price(self.bond, *curves.disc, s);
}

// eval_date is passed as the earliest flow date, so flows before it are skipped. This method makes
// no accrual or face-value check.
Number bond_dirty_price(const PyBondInstrument& self, const Arguments& a) {
  const std::optional<Date> s = a.optional_date("settlement");
  const std::optional<Date> earliest = a.optional_date("eval_date");
  return dirty_price(self.bond, *curves_of(a).disc, s, earliest);
}

// Reads the yield convention of the yield methods.
YieldConvention yield_convention_of(const Arguments& a) {
  return value_or_raise(parse_yield_convention(a.as_str("convention")));
}

// clean_price must be positive. Checks run after all arguments are converted: face value first,
// then accrual at the settlement.
double bond_ytm(const PyBondInstrument& self, const Arguments& a) {
  const double clean = a.as_float("clean_price", NumberRule::Positive);
  const Date s = a.as_date("settlement");
  const YieldConvention convention = yield_convention_of(a);
  check_pays(self.bond, "it pays nothing, so no yield reprices clean_price");
  check_accrual_at(self.bond, s);
  return ytm(self.bond, s, convention, clean);
}

// check_yield refuses a yield whose price is not finite before it is priced.
double bond_price_from_ytm(const PyBondInstrument& self, const Arguments& a) {
  const double y = a.as_float("ytm", NumberRule::Finite);
  const Date s = a.as_date("settlement");
  const YieldConvention convention = yield_convention_of(a);
  value_or_raise(check_yield(self.bond, s, convention, y));
  return price_from_ytm(self.bond, s, convention, y);
}

// The metric is parsed before the settlement and curves, so a bad metric is reported first.
double bond_duration(const PyBondInstrument& self, const Arguments& a) {
  const DurationMetric metric = value_or_raise(parse_duration_metric(a.as_str("metric")));
  const std::optional<Date> s = a.optional_date("settlement");
  const CurvePair curves = curves_of(a);
  check_pays(self.bond, kNoDuration);
  check_accrual_at(self.bond, s ? *s : evaluation_date(self.bond, *curves.disc));
  return duration(self.bond, *curves.disc, metric, s);
}

// Same sequence as duration: arguments are converted, then the face-value check, then accrual at
// the settlement or evaluation date.
double bond_convexity(const PyBondInstrument& self, const Arguments& a) {
  const std::optional<Date> s = a.optional_date("settlement");
  const CurvePair curves = curves_of(a);
  check_pays(self.bond, kNoConvexity);
  check_accrual_at(self.bond, s ? *s : evaluation_date(self.bond, *curves.disc));
  return convexity(self.bond, *curves.disc, s);
}

// dv01 always settles on the evaluation date, so that is the only date its accrual is checked at.
double bond_dv01(const PyBondInstrument& self, const Arguments& a) {
  const CurvePair curves = curves_of(a);
  check_accrual_at(self.bond, evaluation_date(self.bond, *curves.disc));
  return dv01(self.bond, *curves.disc);
}

// The compounding is parsed before the curves are read. A clean price no spread can reach gives
// 0.0, not an error.
double bond_z_spread(const PyBondInstrument& self, const Arguments& a) {
  const double clean = a.as_float("clean_price", NumberRule::Positive);
  const std::optional<Date> s = a.optional_date("settlement");
  const numerical::Compounding compounding =
      value_or_raise(numerical::parse_compounding(a.as_str("compounding")));
  const CurvePair curves = curves_of(a);
  check_pays(self.bond, "it pays nothing, so no spread reprices clean_price");
  check_accrual_at(self.bond, s ? *s : evaluation_date(self.bond, *curves.disc));
  return z_spread(self.bond, *curves.disc, s, compounding, clean);
}

// The four arguments are converted first, then the face value and the yield are checked.
double bond_duration_from_ytm(const PyBondInstrument& self, const Arguments& a) {
  const double y = a.as_float("ytm", NumberRule::Finite);
  const Date s = a.as_date("settlement");
  const DurationMetric metric = value_or_raise(parse_duration_metric(a.as_str("metric")));
  const YieldConvention convention = yield_convention_of(a);
  check_pays(self.bond, kNoDuration);
  value_or_raise(check_yield(self.bond, s, convention, y));
  return duration_from_ytm(self.bond, s, metric, convention, y);
}

// Same checks as duration_from_ytm, without a metric.
double bond_convexity_from_ytm(const PyBondInstrument& self, const Arguments& a) {
  const double y = a.as_float("ytm", NumberRule::Finite);
  const Date s = a.as_date("settlement");
  const YieldConvention convention = yield_convention_of(a);
  check_pays(self.bond, kNoConvexity);
  value_or_raise(check_yield(self.bond, s, convention, y));
  return convexity_from_ytm(self.bond, s, convention, y);
}

// check_swappable runs before the settlement and curves are read. A bond that cannot be swapped
// raises even when those arguments are bad.
double bond_asw_spread(const PyBondInstrument& self, const Arguments& a) {
  // A price is a price under either method, though the par/par spread does not read it.
  const double clean = a.as_float("clean_price", NumberRule::Positive);
  const AswSpreadMethod method = value_or_raise(parse_asw_spread_method(a.as_str("method")));
  value_or_raise(check_swappable(self.bond));
  const std::optional<Date> s = a.optional_date("settlement");
  const CurvePair curves = curves_of(a);
  // Only the market-value spread adds the accrued interest to the clean price.
  if (method == AswSpreadMethod::MarketValue)
    check_accrual_at(self.bond, s ? *s : evaluation_date(self.bond, *curves.disc));
  return asw_spread(self.bond, *curves.disc, method, s, clean);
}

// No face-value or accrual check is made here.
double bond_cs01(const PyBondInstrument& self, const Arguments& a) {
  return cs01(self.bond, *curves_of(a).disc);
}

// The swap curve is borrowed from the Python object rather than parsed as a pair.
double bond_i_spread(const PyBondInstrument& self, const Arguments& a) {
  const Date s = a.as_date("settlement");
  const instruments::py::BorrowedCurve swap_curve = borrow_curve_ref(a.object("swap_curve"));
  check_pays(self.bond, "it pays nothing, so it has no yield to spread over the curve");
  check_accrual_at(self.bond, s);
  return i_spread(self.bond, s, swap_curve);
}

// Checked at the evaluation date, where its clean price settles.
double bond_price_yield_sensitivity(const PyBondInstrument& self, const Arguments& a) {
  const CurvePair curves = curves_of(a);
  check_accrual_at(self.bond, evaluation_date(self.bond, *curves.disc));
  return price_yield_sensitivity(self.bond, *curves.disc);
}

// The same figure as price() with no settlement, checked the same way.
Number bond_rate(const PyBondInstrument& self, const Arguments& a) {
  const CurvePair curves = curves_of(a);
  check_accrual_at(self.bond, evaluation_date(self.bond, *curves.disc));
  return price(self.bond, *curves.disc, std::nullopt);
}

// npv makes no accrual check. Its eval_date, else the bond's, sets the cut-off for future_only.
Number bond_npv(const PyBondInstrument& self, const Arguments& a) {
  const bool future_only = a.as_bool("future_only");
  const std::optional<Date> eval_date = a.optional_date("eval_date");
  return npv(self.bond, *curves_of(a).disc, future_only, eval_date);
}

// Face value is checked before accrual, so a bond of face value 0 reports that it pays nothing.
Number bond_spread(const PyBondInstrument& self, const Arguments& a) {
  const CurvePair curves = curves_of(a);
  check_pays(self.bond, "it pays nothing, so it has no spread over the curve");
  check_accrual_at(self.bond, evaluation_date(self.bond, *curves.disc));
  return spread(self.bond, *curves.disc);
}

Number bond_analytic_delta(const PyBondInstrument& self, const Arguments& a) {
  return analytic_delta(self.bond, *curves_of(a).disc);
}

// The same check as check_accrual_at, applied at the given settlement.
double bond_accrued_interest(const PyBondInstrument& self, const Arguments& a) {
  const Date s = a.as_date("settlement");
  value_or_raise(check_accrual_fixings(self.bond, s));
  return accrued_interest(self.bond, s);
}

// Returned as a Python int.
nb::object bond_accrued_days(const PyBondInstrument& self, const Arguments& a) {
  return nb::int_(accrued_days(self.bond, a.as_date("settlement")));
}

// A date given twice keeps its last rate, as insert_or_assign overwrites. The fixings are applied
// to a copy, and self.bond is replaced only if the copy passes check, so a refused set_fixings
// leaves the bond as it was.
nb::object bond_set_fixings(PyBondInstrument& self, const Arguments& a) {
  cashflows::Fixings fixings;
  for (auto& [date, rate] : a.read("fixings", [](nb::handle h, const char*name) {
         return read_dated_floats(h, name, NumberRule::Finite);
       })) {
    fixings.insert_or_assign(date, rate);
  }
  // Working on a copy means a failing check cannot leave the held bond half-changed.
  BondInstrument fixed = self.bond;
  set_fixings(fixed, fixings);
  value_or_raise(check(fixed));
  self.bond = std::move(fixed);
  return nb::none();
}

// The same copy, check and commit sequence as set_fixings, so a date that check refuses leaves the
// evaluation date unchanged.
nb::object bond_set_eval_date(PyBondInstrument& self, const Arguments& a) {
  BondInstrument moved = self.bond;
  moved.eval_date = a.as_date("date");
  value_or_raise(check(moved));
  self.bond = std::move(moved);
  return nb::none();
}

// future_only and eval_date are converted before the curves. The pair is kept in a named local so
// that `c.disc.get()` stays valid while the rows are built.
nb::object bond_cashflows(const PyBondInstrument& self, const Arguments& a) {
  const bool future_only = a.as_bool("future_only");
  const std::optional<Date> eval_date = a.optional_date("eval_date");
  const CurvePair c = parse_curves(a.object("curves"));
  return cashflows::py::rows_into_py_list(
      cashflows(self.bond, c.disc.get(), future_only, eval_date));
}

// One (date, notional) tuple per entry, in the order notional_schedule returns them.
nb::object bond_notional_schedule(const PyBondInstrument& self, const Arguments&) {
  nb::list out;
  for (const auto& [date, notional] : notional_schedule(self.bond)) {
    out.append(nb::make_tuple(date_to_py(date), notional));
  }
  return out;
}

// A missing fixing becomes None in Python.
nb::object optional_float_to_py(const std::optional<double>& x) {
  return x ? nb::object(nb::float_(*x)) : nb::none();
}

// Each sub-period becomes a tuple of start, end, year fraction and fixing rate (or None).
nb::list sub_periods_to_py(const std::vector<SubPeriod>& subs) {
  nb::list out;
  for (const SubPeriod& s : subs) {
    out.append(nb::make_tuple(date_to_py(s.start), date_to_py(s.end), s.dcf,
                              optional_float_to_py(s.fixing_rate)));
  }
  return out;
}

// An empty schedule means the kind has no sub-periods, and the result is None rather than an empty
// list.
nb::object bond_sub_period_schedule(const PyBondInstrument& self, const Arguments&) {
  const std::optional<std::vector<SubPeriodCouponPeriod>> schedule = sub_period_schedule(self.bond);
  if (!schedule) return nb::none();
  nb::list out;
  for (const SubPeriodCouponPeriod& p : *schedule) {
    out.append(nb::make_tuple(date_to_py(p.start), date_to_py(p.end), date_to_py(p.payment),
                              sub_periods_to_py(p.sub_periods)));
  }
  return out;
}

// The repr is fixed text and shows none of the bond's terms.
std::string bond_repr(const PyBondInstrument&) { return "BondInstrument(...)"; }

// The yield conventions as the yield methods' docstrings list them: "periodic" (the coupon
// frequency) or the compoundings.
std::string yield_convention_list() {
  // "periodic" is removed from the list of names so that it appears only once, first and with its
  // gloss. The text reads "\"periodic\" (the coupon frequency) or " followed by the other names
  // quoted.
  const std::string_view periodic = to_string(YieldConvention::Periodic);
  std::vector<std::string_view> compoundings = yield_convention_names();
  std::erase(compoundings, periodic);
  return "\"" + std::string(periodic) + "\" (the coupon frequency) or " +
         quoted_names(compoundings);
}

}  // namespace

// Returns the instance's bond by value, so the caller holds its own copy, unaffected by later
// set_fixings or set_eval_date on the Python object.
BondInstrument read_bond(nb::handle h, const char* name) {
  return read_instance<PyBondInstrument>(h, name, "PyBondInstrument").bond;
}

// Built at registration. Some paragraphs are wrapped by fill, and others carry their own line
// breaks and are joined as they stand.
std::string bond_doc() {
  return "A bond; coupons, spreads and yields decimals, prices per 100 of face value.\n" +
         fill(
             "`coupon` is a decimal (0.04 is 4%); prices are currency for the whole `face_value` "
             "(per 100 at the default); the holder's flows are positive. Every figure given no "
             "`settlement` settles on the evaluation date, which is `effective` until "
             "`set_eval_date` moves it, and never before today, the discount curve's first date: a "
             "seasoned bond left at `effective` is valued today. `variant`: " +
             quoted_names(bond_kind_names()) +
             ". An argument the variant does not use, given a value other than its default, is "
             "refused (settlement_days is taken by every variant). Warning: a yield or spread "
             "whose "
             "search fails is reported as 0.0. Settled on or after its last flow, a bond has "
             "nothing "
             "left: its prices, durations and spreads there are 0.0. A bond of face_value 0 pays "
             "nothing: its values and risk are 0.0, and the figures it has none of (ytm, z_spread, "
             "spread, i_spread, duration, convexity and their from_ytm forms, asw_spread) raise "
             "ValueError, as do a solver and a fitted curve given it.") +
         "\n\n" +
         fill(
             "A capped/floored note values its cap and floor on each coupon still to be fixed as "
             "PyCapFloor does: option times are the act/365F years from the discount curve's "
             "first date, today, to the period's start, whenever the note was issued; a coupon "
             "whose period has started, or whose rate is fixed (set_fixings), is only bounded.") +
         "\n\n"
         "`ex_div_days`: business days before a coupon period's end from which a buyer no longer\n"
         "receives its coupon. Settled in that window, the accrued interest is negative and\n"
         "every price, yield and spread leaves the coupon out; cashflows() and npv() keep it.\n\n"
         "`settlement_days` moves no settlement (every figure given none settles on the "
         "evaluation\n"
         "date): it is the fixing lag of a sub_period_frn's sub-periods and a capped_floored "
         "note's\n"
         "coupons, whose fixings set_fixings keys that many business days before their start.\n\n"
         "`accrued_convention` (None: `convention`) is the day count of the accrued interest, the\n"
         "coupon times the year fraction from the period's start, while a fixed coupon pays\n"
         "coupon / frequency. Under an actual day count such as the default actactisda a period\n"
         "longer than its share of a year accrues more than its coupon before it ends, a shorter "
         "one\n"
         "less, so the clean price steps at coupon dates: a 4% semi-annual bond from 2025-01-15 "
         "at\n"
         "a 4% yield is 99.9835 clean on 2026-01-14, the day before the coupon ending its 184-day\n"
         "period, and 100.0 on it.\n\n" +
         kCalendarDoc;
}

// The yield figures: the yield of a price, the price of a yield, their durations and
// convexities, dv01 and the z-spread.
ClassBuilder<PyBondInstrument>& add_yield_methods(ClassBuilder<PyBondInstrument>& cls) {
  // Returns `cls`, so that register_bond can carry on chaining methods after the yield ones.
  return cls
      .method<kYtmParams, bond_ytm>(
          fill("The yield (decimal) that reprices the clean price `clean_price` settled on "
               "`settlement`, compounded by `convention`: " +
               yield_convention_list() +
               ", matched exactly; 0.0 when no search finds one. The yield found gives every "
               "flow a discount factor, as price_from_ytm needs."))
      .method<kPriceFromYtmParams, bond_price_from_ytm>(
          "The dirty price (not clean) of the flows after `settlement` discounted at the yield\n"
          "`ytm` (decimal), compounded by `convention` (as for ytm; a bill's \"periodic\" yield\n"
          "is simple); inside an ex-dividend window without the coupon in progress. A yield\n"
          "whose price is not finite (1 + ytm / frequency at or below 0, say) raises ValueError.")
      .method<kDurationParams, bond_duration>(
          "The modified (or \"macaulay\") duration in years at the yield of the bond's dirty\n"
          "price on the curve, settled on `settlement` (else the evaluation date); 0.0 for a\n"
          "floating note, whose yield price does not move (so are convexity and dv01). The\n"
          "Macaulay duration is the modified one times 1 + yield / frequency, and a bill's, whose\n"
          "yield is simple, the time to its one flow.")
      .method<kConvexityParams, bond_convexity>(
          "The convexity at the yield of the bond's dirty price on the curve, settled on\n"
          "`settlement` (else the evaluation date).")
      .method<kDv01Params, bond_dv01>(
          "The fall of the dirty price per basis point of yield, currency (positive for a long\n"
          "bond): modified duration x dirty price / 10000, both settled on the evaluation date.")
      .method<kZSpreadParams, bond_z_spread>(
          "The spread (decimal, compounded by `compounding`) over the curve that reprices\n"
          "`clean_price` settled on `settlement` (else the evaluation date): each flow\n"
          "discounted by DF(date) / DF(settlement) x the spread's factor; zero for the curve's\n"
          "own price; 0.0 for floating kinds or when no spread in [-5%, 50%] reprices (a\n"
          "bill's: no finite spread).")
      .method<kDurationFromYtmParams, bond_duration_from_ytm>(
          "The modified duration -(1/P) dP/dy of price_from_ytm under `convention` at the yield\n"
          "`ytm` (decimal), in years; \"macaulay\": the flows' times weighted by their values.\n"
          "A yield at which price_from_ytm has no finite price raises ValueError.")
      .method<kConvexityFromYtmParams, bond_convexity_from_ytm>(
          "The convexity (1/P) d2P/dy2 of price_from_ytm under `convention` at the yield `ytm`\n"
          "(decimal); a yield at which that price is not finite raises ValueError.");
}

// The docstring is held in a local for the whole registration, and its c_str is handed to the
// builder.
void register_bond(nb::handle module) {
  const std::string doc = bond_doc();
  ClassBuilder<PyBondInstrument> cls(module, "PyBondInstrument", doc.c_str());
  // init, repr and doc_style come first. The curve, accrual and mutating methods follow, with
  // set_fixings and set_eval_date registered through exclusive_method since they replace
  // self.bond.
  cls.init<kBondParams, make_bond>()
      .repr<bond_repr>()
      .doc_style(DocStyle::Plain)
      .method<kPriceParams, bond_price>(
          "The clean price on the discount curve settled on `settlement` (else the evaluation\n"
          "date): the dirty price less the accrued interest.")
      .method<kDirtyPriceParams, bond_dirty_price>(
          "The dirty price: the flows after `settlement` (else the evaluation date) discounted\n"
          "to it on the discount curve (without the coupon in progress inside its ex-dividend\n"
          "window); flows before `eval_date` are skipped.")
      .method<kSettlementParams, bond_accrued_interest>(
          "The coupon accrued on `settlement`, currency for the face value; negative inside an\n"
          "ex-dividend window (the part of the coupon the buyer does not receive). A floating\n"
          "coupon accrues at its fixing plus the spread: settled inside a period whose fixing\n"
          "(or a sub-period's) is not given, this and every price, yield and spread settled\n"
          "there raise ValueError; settled on the period's start, nothing has accrued.")
      .method<kAccruedDaysParams, bond_accrued_days>(
          "The days accrued on `settlement` in its coupon period.")
      .exclusive_method<kSetFixingsParams, bond_set_fixings>(
          "Apply historical index fixings to floating-rate periods.\n\n"
          "`fixings` holds index rates (e.g. EURIBOR).\n"
          "Spread is added internally.\n"
          "The rates are decimals, keyed by each period's fixing date (`fixing_lag` business days\n"
          "before its start).")
      .exclusive_method<kSetEvalDateParams, bond_set_eval_date>(
          "Set the evaluation date used as default for all analytics.\n"
          "Every figure given no `settlement` (price, rate, dirty_price, duration, convexity,\n"
          "dv01, cs01, price_yield_sensitivity, analytic_delta, z_spread, spread, asw_spread)\n"
          "settles on it, and npv leaves out the flows paid before it (one paid on it counts);\n"
          "cashflows lists every flow unless future_only=True, which leaves out those paid on\n"
          "or before it. A date before the discount curve's first date, today, gives no value on\n"
          "that curve: the figures take today in its place. Construction sets it to the\n"
          "effective date.");
  // The yield methods are inserted here, after set_eval_date. final and finish end the chain, with
  // finish last.
  add_yield_methods(cls)
      .method<kAswSpreadParams, bond_asw_spread>(
          "The \"par_par\" or \"market_value\" asset-swap spread (decimal) of the bond valued on\n"
          "`settlement` (else the evaluation date), `method` matched exactly: its dirty curve\n"
          "value there less the face value (or the dirty price), over the annuity of the\n"
          "periods paid after it (the one running on it counted from it on, as the swap starts\n"
          "there), discounted to that date too. Only the \"market_value\"\n"
          "spread reads `clean_price`; the par/par spread is the same for every price (finite and\n"
          "above 0, as a price).")
      .method<kCs01Params, bond_cs01>(
          "The value change per basis point of a continuously compounded spread, currency\n"
          "(positive), over the flows after the evaluation date; 0.0 for bills and floating\n"
          "kinds.")
      .method<kISpreadParams, bond_i_spread>(
          "The yield of the bond's price on `swap_curve` less that curve's zero rate to\n"
          "maturity, a decimal; 0.0 settled on or after maturity.")
      .method<kPriceYieldSensitivityParams, bond_price_yield_sensitivity>(
          "dP/dy at the yield of the curve's clean price settled on the evaluation date: price\n"
          "per unit of yield (decimal).")
      .method<kRateParams, bond_rate>(
          "The clean price on the discount curve settled on the evaluation date, as price().\n"
          "Every method reads only the discount curve of `curves` (a curve, pair or dict).")
      .method<kNpvParams, bond_npv>(
          "The value of the flows after the effective date on the discount curve; with\n"
          "`future_only`, flows paid before `eval_date` (else the evaluation date) are left out,\n"
          "and a flow paid on that date counts.")
      .method<kCashflowsParams, bond_cashflows>(
          "The CashflowRow of each flow on the discount curve, every flow of the bond unless\n"
          "`future_only`, which leaves out the flows paid on or before `eval_date` (else the\n"
          "evaluation date): a flow paid on that date too, which npv counts. On a Dual or Dual2\n"
          "curve a floating row's cashflow and npv carry the derivatives of its forecast rate\n"
          "(none where a cap or floor binds); rate and fixing_rate are floats.")
      .method<kSpreadParams, bond_spread>(
          "The continuous z-spread of the bond's own clean price on the curve, both settled on\n"
          "the evaluation date: zero for a bond on its own curve.")
      .method<kAnalyticDeltaParams, bond_analytic_delta>(
          "The value of one basis point of coupon over every period paid after the evaluation\n"
          "date, currency (negative for a positive face value).")
      .method<kNotionalScheduleParams, bond_notional_schedule>(
          "The (date, notional) pairs of the outstanding face value.")
      .method<kSubPeriodScheduleParams, bond_sub_period_schedule>(
          "For a sub_period_frn, per coupon (start, end, payment, [(start, end, dcf,\n"
          "fixing or None), ...]); None for the other kinds.")
      .final()
      .finish();
}

// Registers only the bond class; the asset-swap class has its own register function.
void register_classes(nb::handle module) { register_bond(module); }

}  // namespace korb::instruments::credit::py
