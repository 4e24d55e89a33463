// SPDX-License-Identifier: MIT
// Python class PyCallableBond.

#include "instruments/credit/py/callable_bond_py.hpp"

#include <optional>
#include <string>
#include <utility>

#include "cashflows/py/rows_py.hpp"
#include "instruments/credit/py/credit_py.hpp"
#include "instruments/py/curve_methods.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::credit::py {

namespace nb = nanobind;
using namespace korb::py;
using instruments::py::borrow_curves;
using instruments::py::curves_of;

namespace {

// The constructor needs `bond` and `call_schedule`; `put_schedule` defaults to None, which
// make_callable reads as having no put schedule at all.
constexpr Params kCallableParams{
    "PyCallableBond", {required("bond"), required("call_schedule"), with_none("put_schedule")}};
// `spread` defaults to 0.0, so tree_price(curves, a, sigma) prices with no option-adjusted spread.
constexpr Params kTreePriceParams{
    "tree_price",
    {required("curves"), required("a"), required("sigma"), with_float("spread", 0.0)}};
// oas has no defaults: the curves, the price to match and both model parameters must all be given.
constexpr Params kOasParams{
    "oas", {required("curves"), required("market_price"), required("a"), required("sigma")}};
// The argument list shared by the three risk methods: `oas` defaults to 0.0 and `bump` to 0.0001,
// one basis point as a decimal.
constexpr Param kRiskParams[] = {required("curves"), required("a"), required("sigma"),
                                 with_float("oas", 0.0), with_float("bump", 0.0001)};
// The three Params carry their own method names over the same argument list, so duration,
// convexity and vega accept identical arguments.
constexpr Params kDurationParams{"effective_duration", kRiskParams};
constexpr Params kConvexityParams{"effective_convexity", kRiskParams};
constexpr Params kVegaParams{"vega", kRiskParams};

// A sequence (not a str) of (date, float) tuples.
ExerciseSchedule read_schedule(nb::handle h, const char* name) {
  // Items are visited in the caller's order and appended as they are, so the schedule keeps that
  // order; this function neither sorts the dates nor rejects duplicates.
  const nb::object seq = read_sequence(h, name);
  ExerciseSchedule out;
  for_each_item(seq, [&](nb::handle item) {
    // Only a tuple of exactly two items passes (a tuple subclass such as a namedtuple too); a list
    // [date, price] or a 3-tuple raises, and the message names the schedule argument, not the
    // item's position.
    if (!PyTuple_Check(item.ptr()) || PyTuple_Size(item.ptr()) != 2)
      raise_argument_error(
          name, "expected a sequence of (date, float) tuples, found " + py_type_name(item));
    // PyTuple_GET_ITEM does no bounds check and returns a borrowed reference; the size test above
    // makes index 0 and 1 valid, and the handle does not take ownership.
    const Date date = read_date(nb::handle(PyTuple_GET_ITEM(item.ptr(), 0)), name);
    // The date is read before the price, so an item with both wrong reports its date.
    out.emplace_back(date, read_float(nb::handle(PyTuple_GET_ITEM(item.ptr(), 1)), name));
  });
  // An empty sequence gives an empty schedule; whether that is accepted is up to
  // build_callable_bond.
  return out;
}

PyCallableBond make_callable(const Arguments& a) {
  // The callable keeps its own copy of the bond, so a later set_eval_date or set_fixings on the
  // Python bond does not reach it; its evaluation date stays as it was at construction.
  const BondInstrument& bond = a.read("bond", read_bond);
  ExerciseSchedule calls = a.read("call_schedule", read_schedule);
  // None leaves `puts` disengaged, while an empty sequence gives an engaged, empty schedule; both
  // show as puts=0 in the repr.
  std::optional<ExerciseSchedule> puts = a.optional("put_schedule", read_schedule);
  // A schedule build_callable_bond refuses raises through value_or_raise, with the message kind
  // for argument errors.
  return PyCallableBond{value_or_raise(build_callable_bond(bond, std::move(calls), std::move(puts),
                                                           CallableBondMessage::Arguments))};
}

// Prices the plain bond only: the options are ignored and, with future_only set, flows before the
// evaluation date are left out.
Number callable_npv(const PyCallableBond& self, const Arguments& a) {
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  return npv(self.callable.bond, c.disc, /*future_only=*/true);
}

Number callable_rate(const PyCallableBond& self, const Arguments& a) {
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  // The accrual fixings are checked at the bond's evaluation date on the discount curve first, so
  // a missing fixing raises before any price is computed.
  value_or_raise(
      check_accrual_fixings(self.callable.bond, evaluation_date(self.callable.bond, c.disc)));
  return price(self.callable.bond, c.disc, std::nullopt);
}

nb::object callable_cashflows(const PyCallableBond& self, const Arguments& a) {
  // Only the discount curve of the pair is used for the rows.
  const instruments::py::CurvePair c = curves_of(a);
  return cashflows::py::rows_into_py_list(cashflows(self.callable.bond, c.disc.get()));
}

// The tree takes the bond's flows after its evaluation date on the curve without a curve.
void check_tree_flows(const CallableBondInstrument& cb, const CurveQuery& curve) {
  // A refusal raises here, before any tree is built, so tree_price, oas and the risk methods never
  // see such flows.
  value_or_raise(check_flows_without_curve(cb.bond.variant, evaluation_date(cb.bond, curve)));
}

// The tree methods read their floats before the curves; a model the tree cannot price on (a
// non-finite `a`, a negative or non-finite `sigma`), a spread that is not finite and a bump
// that is not above 0 are refused as they are read.
double callable_tree_price(const PyCallableBond& self, const Arguments& a) {
  const double alpha = a.as_float("a", NumberRule::Finite);
  const double sigma = a.as_float("sigma", NumberRule::NonNegative);
  const double spread = a.as_float("spread", NumberRule::Finite);
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  // Runs after the floats and curves are read, so an argument error is reported before a refusal
  // of the bond's flows.
  check_tree_flows(self.callable, c.disc);
  return value_or_raise(tree_price(self.callable, c.disc, alpha, sigma, spread));
}

double callable_oas(const PyCallableBond& self, const Arguments& a) {
  // A price of zero or below is refused as it is read, before the curves are looked at.
  const double market_price = a.as_float("market_price", NumberRule::Positive);
  const double alpha = a.as_float("a", NumberRule::Finite);
  const double sigma = a.as_float("sigma", NumberRule::NonNegative);
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  check_tree_flows(self.callable, c.disc);
  return value_or_raise(option_adjusted_spread(self.callable, c.disc, market_price, alpha, sigma));
}

// One body serves effective_duration, effective_convexity and vega: the measure is a template
// argument, always called with a, sigma, oas and bump in that order.
template <Result<double> (*Measure)(const CallableBondInstrument&, const CurveQuery&, double,
                                    double, double, double)>
double risk(const PyCallableBond& self, const Arguments& a) {
  const double alpha = a.as_float("a", NumberRule::Finite);
  const double sigma = a.as_float("sigma", NumberRule::NonNegative);
  const double oas = a.as_float("oas", NumberRule::Finite);
  // A bump of 0 would divide by zero in the duration formula: with Pd = 100.5, Pu = 99.5, P0 = 100
  // and bump 0.0001, (100.5 - 99.5) / (2 x 0.0001 x 100) = 50.
  const double bump = a.as_float("bump", NumberRule::Positive);
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  check_tree_flows(self.callable, c.disc);
  return value_or_raise(Measure(self.callable, c.disc, alpha, sigma, oas, bump));
}

std::string callable_repr(const PyCallableBond& self) {
  // No put schedule counts as zero puts, so three calls and no puts print "CallableBond(calls=3,
  // puts=0)".
  const std::size_t puts = self.callable.put_schedule ? self.callable.put_schedule->size() : 0;
  return "CallableBond(calls=" + std::to_string(self.callable.call_schedule.size()) +
         ", puts=" + std::to_string(puts) + ")";
}

}  // namespace

// kNpvParams, kRateParams and kCashflowsParams come from the shared curve methods, so npv, rate
// and cashflows take the same arguments here as on the other instruments.
void register_callable_bond(nb::handle module) {
  using instruments::py::kCashflowsParams;
  using instruments::py::kNpvParams;
  using instruments::py::kRateParams;
  // The class name matches the name in kCallableParams, used for the constructor's argument
  // errors.
  ClassBuilder<PyCallableBond>(
      module, "PyCallableBond",
      "A bond with call (and put) dates and prices, priced on a Hull-White trinomial tree; a, "
      "sigma and spreads are decimals.\n"
      "`call_schedule` and `put_schedule` are (date, price) pairs, the price in the units of\n"
      "the bond's flows; `a` is the mean reversion (finite), `sigma` the short-rate volatility\n"
      "(finite, at least 0; 0 discounts on the curve alone).\n"
      "The tree starts today, on the discount curve's first date, fitted to the curve's\n"
      "discount factors, so the short rate is uncertain from today on. It prices the flows and\n"
      "the calls and puts dated after the bond's evaluation date as it was when the callable\n"
      "bond was built (see the bond's set_eval_date); its value today over the curve's discount\n"
      "factor on that date is the price there, so prices are dirty prices on that date, and a\n"
      "spread compounds from it. (An evaluation date before the curve's first date is today,\n"
      "as for the bond.)\n"
      "The tree's time points are the bond's own dates: its flows, every call and put date and\n"
      "its maturity, nothing in between. Each call and put acts at the time point of its own\n"
      "date only, on the value after the principal paid there and before that date's coupon, so\n"
      "a holder called on a coupon date receives the call price and the coupon. Few dates make\n"
      "a coarse tree: to refine it, add calls at a price no exercise reaches (1e9, say) every\n"
      "few days; they change nothing else, and the tree then converges to the model's value.\n"
      "A sigma (or spread) at which the tree's discounting overflows, so that it gives no\n"
      "finite price, is refused.")
      .init<kCallableParams, make_callable>()
      .method<kNpvParams, callable_npv>(
          "Present value of the bond without its options, today (the discount curve's first\n"
          "date): the flows from its evaluation date on, as the bond's npv(curves) counts them.")
      .method<kRateParams, callable_rate>(
          "Clean price of the bond without its options, settled on its evaluation date.")
      .method<kCashflowsParams, callable_cashflows>(
          "The bond's rows on the discount curve (the options are not flows).")
      .method<kTreePriceParams, callable_tree_price>(
          "Price with the options at an option-adjusted spread (finite): a dirty price on the\n"
          "bond's evaluation date, from the tree that starts today and prices the flows, calls\n"
          "and puts after that date, each exercise at its own date. A price that is not finite\n"
          "(too large a sigma or spread) is refused.")
      .method<kOasParams, callable_oas>(
          "Option-adjusted spread in [-0.2, 0.2] that gives `market_price`, a dirty price on the\n"
          "bond's evaluation date (the tree starts today; the spread compounds from that date).\n"
          "A bond that pays nothing after that date, or a price outside the tree's prices at\n"
          "spreads -0.2 and 0.2 (the message gives them), is refused.")
      .method<kDurationParams, risk<effective_duration>>(
          "(Pd - Pu) / (2 bump P0), the tree prices (dirty, on the bond's evaluation date; the\n"
          "tree starts today) at oas, oas + bump and oas - bump (decimals; oas finite, bump\n"
          "above 0). A bond that pays nothing after its evaluation date is refused, as for oas,\n"
          "and so is a figure that is not finite (a price P0 of 0).")
      .method<kConvexityParams, risk<effective_convexity>>(
          "(Pu + Pd - 2 P0) / (bump^2 P0), the tree prices as for effective_duration; a bond\n"
          "that pays nothing after its evaluation date, or a figure not finite, is refused.")
      .method<kVegaParams, risk<vega>>(
          "Price change per unit of sigma, from trees at sigma + bump and sigma - bump (bump\n"
          "above 0), both starting today; the prices are dirty prices on the bond's evaluation\n"
          "date at oas.")
      .repr<callable_repr>()
      .finish();
}

}  // namespace korb::instruments::credit::py
