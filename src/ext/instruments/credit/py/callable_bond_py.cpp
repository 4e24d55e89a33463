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

constexpr Params kCallableParams{
    "PyCallableBond", {required("bond"), required("call_schedule"), with_none("put_schedule")}};
constexpr Params kTreePriceParams{
    "tree_price",
    {required("curves"), required("a"), required("sigma"), with_float("spread", 0.0)}};
constexpr Params kOasParams{
    "oas", {required("curves"), required("market_price"), required("a"), required("sigma")}};
constexpr Param kRiskParams[] = {required("curves"), required("a"), required("sigma"),
                                 with_float("oas", 0.0), with_float("bump", 0.0001)};
constexpr Params kDurationParams{"effective_duration", kRiskParams};
constexpr Params kConvexityParams{"effective_convexity", kRiskParams};
constexpr Params kVegaParams{"vega", kRiskParams};

// A sequence (not a str) of (date, float) tuples.
ExerciseSchedule read_schedule(nb::handle h, const char* name) {
  const nb::object seq = read_sequence(h, name);
  ExerciseSchedule out;
  for_each_item(seq, [&](nb::handle item) {
    if (!PyTuple_Check(item.ptr()) || PyTuple_Size(item.ptr()) != 2)
      raise_argument_error(
          name, "expected a sequence of (date, float) tuples, found " + py_type_name(item));
    const Date date = read_date(nb::handle(PyTuple_GET_ITEM(item.ptr(), 0)), name);
    out.emplace_back(date, read_float(nb::handle(PyTuple_GET_ITEM(item.ptr(), 1)), name));
  });
  return out;
}

PyCallableBond make_callable(const Arguments& a) {
  const BondInstrument& bond = a.read("bond", read_bond);
  ExerciseSchedule calls = a.read("call_schedule", read_schedule);
  std::optional<ExerciseSchedule> puts = a.optional("put_schedule", read_schedule);
  return PyCallableBond{value_or_raise(build_callable_bond(bond, std::move(calls), std::move(puts),
                                                           CallableBondMessage::Arguments))};
}

Number callable_npv(const PyCallableBond& self, const Arguments& a) {
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  return npv(self.callable.bond, c.disc, /*future_only=*/true);
}

Number callable_rate(const PyCallableBond& self, const Arguments& a) {
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  value_or_raise(
      check_accrual_fixings(self.callable.bond, evaluation_date(self.callable.bond, c.disc)));
  return price(self.callable.bond, c.disc, std::nullopt);
}

nb::object callable_cashflows(const PyCallableBond& self, const Arguments& a) {
  const instruments::py::CurvePair c = curves_of(a);
  return cashflows::py::rows_into_py_list(cashflows(self.callable.bond, c.disc.get()));
}

// The tree takes the bond's flows after its evaluation date without a curve.
void check_tree_flows(const CallableBondInstrument& cb) {
  value_or_raise(check_flows_without_curve(cb.bond.variant, cb.bond.eval_date));
}

// The tree methods read their floats before the curves; a model the tree cannot price on (a
// non-finite `a`, a negative or non-finite `sigma`) is refused as it is read.
double callable_tree_price(const PyCallableBond& self, const Arguments& a) {
  const double alpha = a.as_float("a", NumberRule::Finite);
  const double sigma = a.as_float("sigma", NumberRule::NonNegative);
  const double spread = a.as_float("spread");
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  check_tree_flows(self.callable);
  return value_or_raise(tree_price(self.callable, c.disc, alpha, sigma, spread));
}

double callable_oas(const PyCallableBond& self, const Arguments& a) {
  const double market_price = a.as_float("market_price", NumberRule::Positive);
  const double alpha = a.as_float("a", NumberRule::Finite);
  const double sigma = a.as_float("sigma", NumberRule::NonNegative);
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  check_tree_flows(self.callable);
  return value_or_raise(option_adjusted_spread(self.callable, c.disc, market_price, alpha, sigma));
}

template <Result<double> (*Measure)(const CallableBondInstrument&, const CurveQuery&, double,
                                    double, double, double)>
double risk(const PyCallableBond& self, const Arguments& a) {
  const double alpha = a.as_float("a", NumberRule::Finite);
  const double sigma = a.as_float("sigma", NumberRule::NonNegative);
  const double oas = a.as_float("oas");
  const double bump = a.as_float("bump");
  const instruments::py::CurveRefs c = borrow_curves(a.object("curves"));
  check_tree_flows(self.callable);
  return value_or_raise(Measure(self.callable, c.disc, alpha, sigma, oas, bump));
}

std::string callable_repr(const PyCallableBond& self) {
  const std::size_t puts = self.callable.put_schedule ? self.callable.put_schedule->size() : 0;
  return "CallableBond(calls=" + std::to_string(self.callable.call_schedule.size()) +
         ", puts=" + std::to_string(puts) + ")";
}

}  // namespace

void register_callable_bond(nb::handle module) {
  using instruments::py::kCashflowsParams;
  using instruments::py::kNpvParams;
  using instruments::py::kRateParams;
  ClassBuilder<PyCallableBond>(module, "PyCallableBond",
                               "A bond with call (and put) dates and prices, priced on a "
                               "Hull-White trinomial tree; a, sigma and spreads are decimals.\n"
                               "`call_schedule` and `put_schedule` are (date, price) pairs, the "
                               "price in the units of\nthe bond's flows; `a` is the mean "
                               "reversion (finite), `sigma` the short-rate volatility\n(finite, "
                               "at least 0; 0 discounts on the curve alone).\nThe tree starts "
                               "on the bond's evaluation date as it was when the callable bond\n"
                               "was built (see the bond's set_eval_date): only the flows after it "
                               "take part, and its\nprices are dirty prices on that date, the "
                               "tree fitted to the curve's discount factors\nfrom it.")
      .init<kCallableParams, make_callable>()
      .method<kNpvParams, callable_npv>(
          "Present value of the bond without its options, today (the discount curve's first\n"
          "date): the flows from its evaluation date on, as the bond's npv(curves) counts them.")
      .method<kRateParams, callable_rate>(
          "Clean price of the bond without its options, settled on its evaluation date.")
      .method<kCashflowsParams, callable_cashflows>(
          "The bond's rows on the discount curve (the options are not flows).")
      .method<kTreePriceParams, callable_tree_price>(
          "Price with the options at an option-adjusted spread: a dirty price on the bond's\n"
          "evaluation date.")
      .method<kOasParams, callable_oas>(
          "Option-adjusted spread in [-0.2, 0.2] that gives `market_price`, a dirty price on the\n"
          "bond's evaluation date. A bond that pays nothing after that date, or a price outside\n"
          "the tree's prices at spreads -0.2 and 0.2 (the message gives them), is refused.")
      .method<kDurationParams, risk<effective_duration>>(
          "(Pd - Pu) / (2 bump P0), the tree prices at oas, oas + bump and oas - bump (decimals).")
      .method<kConvexityParams, risk<effective_convexity>>(
          "(Pu + Pd - 2 P0) / (bump^2 P0), the tree prices as for effective_duration.")
      .method<kVegaParams, risk<vega>>(
          "Price change per unit of sigma, the prices on the bond's evaluation date.")
      .repr<callable_repr>()
      .finish();
}

}  // namespace korb::instruments::credit::py
