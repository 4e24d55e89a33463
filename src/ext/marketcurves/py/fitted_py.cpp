// SPDX-License-Identifier: MIT
// Python class FittedBondCurve.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "instruments/credit/py/credit_py.hpp"
#include "marketcurves/fitted.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/parametric_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using instruments::credit::BondInstrument;
using instruments::credit::py::PyBondInstrument;

namespace {

// Everything after `keyword_only` must be passed by keyword. An argument left at None reaches
// `make_fitted` as an empty optional. `id` defaults to the empty string, and `convention` to
// act365f.
constexpr Params kFittedParams{
    "FittedBondCurve",
    {required("bonds"), required("clean_prices"), required("settlement"), with_str("model", "NS"),
     keyword_only, with_str("convention", "act365f"), with_none("base_date"), with_none("weights"),
     with_none("initial_params"), with_none("max_iter"), with_none("func_tol"), with_none("ufr"),
     with_none("alpha"), with_str("id", "")}};
constexpr Params kPricingErrorsParams{"pricing_errors"};
constexpr Params kCurveParams{"curve"};

constexpr const char* kNotABond =
    "Each bond must be a FixedRateBond, ZeroCouponBond, Bill, FloatRateNote, StepUpBond, "
    "AmortizingBond, PIKBond, SubPeriodFRN, CappedFloatRateNote, or PyBondInstrument";

// A bond object of the module, or nullptr (no error pending) for anything else, a bond that a
// changing call holds included.
const PyBondInstrument* bond_object(nb::handle h) { return ready_instance_if<PyBondInstrument>(h); }

// Returns a copy of the bond held in the object's `_inner` attribute, tried first, or of the
// object itself when it is a bond object.
BondInstrument extract_bond_instrument(nb::handle h) {
  // GetAttrString returns a new reference, or nullptr with an exception set. Clearing that error
  // lets the fallback to `h` itself run with no exception pending.
  PyObject* inner = PyObject_GetAttrString(h.ptr(), "_inner");
  if (inner == nullptr) {
    clear_conversion_error();
  } else {
    // `steal` takes over the new reference, so the attribute is released when `owned` goes. The
    // bond is returned by value before that happens.
    const nb::object owned = nb::steal(inner);
    if (const PyBondInstrument* b = bond_object(owned)) return b->bond;
  }
  // An object whose `_inner` is missing or is not a bond object is tried as a bond object itself.
  if (const PyBondInstrument* b = bond_object(h)) return b->bond;
  raise_value_error(kNotABond);
}

// The model's name by its kind; the fitted curve's kinds follow the models' order.
template <class Kinds>
const char* model_name(const Kinds& c) {
  // The assertion ties the variant's size to FittedModel's. Index 0 is named "NS", 1 is "NSS", and
  // any higher index is "SW".
  static_assert(std::variant_size_v<Kinds> == std::variant_size_v<FittedModel>);
  switch (c.index()) {
    case 0:
      return "NS";
    case 1:
      return "NSS";
    default:
      return "SW";
  }
}

FittedBondCurve make_fitted(const Arguments& a) {
  // Arguments are converted in signature order; the bond objects are read after the model.
  const nb::object bond_items = read_sequence(a.object("bonds"), "bonds");
  const std::vector<double> prices = a.read("clean_prices", read_float_list);
  const Date settle = a.as_date("settlement");
  const std::string model_text = a.as_str("model");
  const std::string dc_text = a.as_str("convention");
  const std::optional<Date> base = a.optional_date("base_date");
  const auto w = a.optional("weights", read_float_list);
  const auto x0 = a.optional("initial_params", read_float_list);
  const auto iterations = a.optional_uint<std::size_t>("max_iter");
  const auto tol = a.optional_float("func_tol");
  const auto u = a.optional_float("ufr");
  const auto alpha = a.optional_float("alpha");
  std::string name = a.as_str("id");

  // Each price must be finite. A failure names its position, e.g. "item 2" for the third price.
  for (std::size_t i = 0; i < prices.size(); ++i)
    value_or_raise(check_number_item(prices[i], NumberRule::Finite, "clean_prices",
                                     "item " + std::to_string(i)));
  // The model text is parsed first, then `model_of` combines the kind with `ufr` and `alpha`.
  // Either error is raised as a ValueError before any bond object is read.
  const FittedModel fitted_model = value_or_raise(
      fitted::model_of(value_or_raise(parse_fitted_model_kind(model_text)), u, alpha));

  std::vector<BondInstrument> native;
  // Each item becomes a native bond copy, read from its `_inner` first. The first item that is not
  // a bond raises the kNotABond ValueError.
  for_each_item(bond_items,
                [&](nb::handle item) { native.push_back(extract_bond_instrument(item)); });
  const auto dc = parse_day_count(dc_text);
  // The count of initial parameters is checked against the model and the number of bonds. The
  // documented vectors are 4 for NS, 6 for NSS and one per bond for SW.
  value_or_raise(fitted::check_initial_params(fitted_model, native.size(), x0));
  // Each bond is priced clean at the settlement date.
  for (std::size_t i = 0; i < native.size(); ++i) {
    // Each bond's accrual fixings are checked at the settlement date. An error is prefixed with
    // the bond's position, e.g. "bonds[3]: ".
    Result<void> accrues = instruments::credit::check_accrual_fixings(native[i], settle);
    if (!accrues) raise_value_error("bonds[" + std::to_string(i) + "]: " + accrues.error());
  }
  // The fit gets a stop check tied to `signals`. A stop seen during the fit is raised before the
  // fit's own result or error is looked at.
  SignalCheck signals;
  Result<FittedBondCurve> fitted = FittedBondCurve::fit(
      native, prices, {settle, fitted_model, dc, base, w, x0, iterations, tol, std::move(name)},
      StopCheck(signals));
  signals.raise_if_stopped();
  return value_or_raise(std::move(fitted));
}

// For example, a converged NS fit whose rmse is 0.0012345 reads "FittedBondCurve(model='NS',
// rmse=0.001235, converged=true)", assuming format_fixed rounds to six decimals.
std::string fitted_repr(const FittedBondCurve& c) {
  return std::string("FittedBondCurve(model='") + model_name(c.curve()) +
         "', rmse=" + format_fixed(c.rmse(), 6) +
         ", converged=" + (c.converged() ? "true" : "false") + ")";
}

double fitted_rmse(const FittedBondCurve& c) { return c.rmse(); }
bool fitted_converged(const FittedBondCurve& c) { return c.converged(); }
std::string fitted_status(const FittedBondCurve& c) { return c.status(); }
// The count is a size_t, so it goes to a Python int through PyLong_FromSize_t rather than through
// a narrower type.
PyObject* fitted_iterations(const FittedBondCurve& c) { return PyLong_FromSize_t(c.iterations()); }
double fitted_objective(const FittedBondCurve& c) { return c.objective(); }

nb::object pricing_errors(const FittedBondCurve& c, const Arguments&) {
  nb::list out;
  // The list holds one float per bond, in the order of `bonds`.
  for (double e : c.pricing_errors()) out.append(nb::float_(e));
  return out;
}

nb::object inner_curve(const FittedBondCurve& c, const Arguments&) {
  // Whichever model the variant holds is built as a Python object of that model's class. `steal`
  // owns the new reference, and each call returns a new object.
  return std::visit([](const auto& inner) { return nb::steal(new_instance(inner)); }, c.curve());
}

}  // namespace

void register_fitted_bond_curve(nb::handle module) {
  using Curve = FittedBondCurve;
  // The text is built at registration, so the model names it lists come from `fitted_model_names`
  // and `to_string`.
  const std::string doc = fill(
      "A curve fitted by Levenberg-Marquardt to the `clean_prices` of `bonds` at `settlement` "
      "(currency for each bond's face value), on the model " +
      quoted_names(fitted_model_names(), " or ") + " (\"" +
      std::string(to_string(FittedModelKind::SmithWilson)) +
      "\" needs `ufr`, a decimal, and `alpha`, which the other models do not read). `weights`: "
      "one per bond scaling its squared "
      "pricing error, finite and at least 0 (0 leaves the bond out, and at least one must be above "
      "0); they default to inverse years to maturity. `initial_params`: the start of the search, "
      "finite, one per parameter of the model's vector: [beta0, beta1, beta2, ln tau] for NS, "
      "[beta0, beta1, beta2, beta3, ln tau1, ln tau2] for NSS, one zero rate per bond for SW. "
      "`func_tol` (default 1e-10): finite and at least 0; the search stops where the objective, "
      "or its change from one pass to the next, falls below it (never at 0).");
  ClassBuilder<Curve> cls(module, "FittedBondCurve", doc.c_str());
  // `final` keeps Python from subclassing the class. `init` binds `make_fitted` to the signature
  // `kFittedParams`.
  cls.final().doc_style(DocStyle::Plain).init<kFittedParams, make_fitted>();
  // The date queries return the builder, so the getters and methods chain onto it. Each query
  // checks its year fractions before answering.
  add_date_queries(cls)
      .getter<fitted_rmse>("rmse", "The root mean square of the unweighted pricing errors.")
      .getter<fitted_converged>("converged", "Whether a tolerance test stopped the search.")
      .getter<fitted_status>(
          "status",
          "How the search ended: the tolerance met, max_iter reached, or the iteration whose "
          "objective was NaN, before which the fit keeps the parameters it accepted last.")
      .getter<fitted_iterations>("iterations", "The iterations run.")
      .getter<fitted_objective>("objective",
                                "The weighted sum of squared pricing errors at the fit.")
      .method<kPricingErrorsParams, pricing_errors>(
          "The model clean price minus the market clean price, per bond in the given order.")
      .method<kCurveParams, inner_curve>(
          "The fitted model as a new NelsonSiegel, NelsonSiegelSvensson or SmithWilson curve.")
      .repr<fitted_repr>()
      .finish();
}

}  // namespace korb::curves::py
