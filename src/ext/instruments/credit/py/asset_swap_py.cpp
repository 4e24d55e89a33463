// SPDX-License-Identifier: MIT
// Python class PyAssetSwap: a bond packaged with a swap, valued in reduced form.

#include <optional>
#include <string>

#include "cashflows/py/rows_py.hpp"
#include "instruments/credit/asset_swap.hpp"
#include "instruments/credit/bond_analytics.hpp"
#include "instruments/credit/py/credit_py.hpp"
#include "instruments/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::instruments::credit::py {

namespace nb = nanobind;
using namespace korb::py;
using namespace instruments::py;

namespace {

// The constructor's arguments: `bond` is required, `asw_type` defaults to "par", and `dirty_price`
// and `spread` default to None. Each curve method below takes only `curves`.
constexpr Params kAssetSwapParams{
    "PyAssetSwap",
    {required("bond"), with_str("asw_type", "par"), with_none("dirty_price"), with_none("spread")}};
constexpr Params kNpvParams{"npv", {required("curves")}};
constexpr Params kRateParams{"rate", {required("curves")}};
constexpr Params kSpreadParams{"spread", {required("curves")}};
constexpr Params kCashflowsParams{"cashflows", {required("curves")}};
constexpr Params kAnalyticDeltaParams{"analytic_delta", {required("curves")}};

// Arguments are converted in signature order, so a bad bond is reported before a bad type. Both
// parsing the type and building the swap raise through value_or_raise. read_bond returns the bond
// by value, so the swap holds its own copy and later changes to the Python bond do not reach it.
PyAssetSwap make_asset_swap(const Arguments& a) {
  const BondInstrument& bond = a.read("bond", read_bond);
  const std::string type = a.as_str("asw_type");
  const std::optional<double> dirty_price = a.optional_float("dirty_price", NumberRule::Finite);
  const std::optional<double> spread = a.optional_float("spread", NumberRule::Finite);
  const AssetSwapType asw_type = value_or_raise(parse_asset_swap_type(type));
  return {value_or_raise(build_asset_swap(bond, {asw_type, dirty_price, spread}))};
}

// The reference points into the pair. When the pair is a temporary, as in the methods below, the
// reference is valid only until the end of the full expression that calls the figure, so it must
// not be stored.
const CurveQuery& disc_of(const CurvePair& c) { return *c.disc; }

// Each method parses `curves` again on every call and reads only its discount curve.
Number asw_npv(const PyAssetSwap& self, const Arguments& a) {
  return npv(self.asw, disc_of(parse_curves(a.object("curves"))));
}

Number asw_rate(const PyAssetSwap& self, const Arguments& a) {
  return rate(self.asw, disc_of(parse_curves(a.object("curves"))));
}

Number asw_spread(const PyAssetSwap& self, const Arguments& a) {
  return spread(self.asw, disc_of(parse_curves(a.object("curves"))));
}

// The pair is kept in a named local, not a temporary, so that `c.disc.get()` stays valid while the
// rows are built.
nb::object asw_cashflows(const PyAssetSwap& self, const Arguments& a) {
  const CurvePair c = parse_curves(a.object("curves"));
  return cashflows::py::rows_into_py_list(cashflows(self.asw.bond, c.disc.get()));
}

// The delta is the bond's own, computed on the bond copy inside the swap; the swap's type and
// spread take no part.
Number asw_analytic_delta(const PyAssetSwap& self, const Arguments& a) {
  return analytic_delta(self.asw.bond, disc_of(parse_curves(a.object("curves"))));
}

// The repr is fixed text and shows none of the swap's terms.
std::string asw_repr(const PyAssetSwap&) { return "AssetSwap(...)"; }

}  // namespace

// init, repr and doc_style come before the methods. final and finish close the chain, with finish
// last.
void register_asset_swap(nb::handle module) {
  ClassBuilder<PyAssetSwap>(
      module, "PyAssetSwap",
      "An asset swap on its own copy of `bond`: `asw_type` \"par\" (reference value the face\n"
      "value) or \"non_par\"/\"market_value\" (the `dirty_price`, currency for the whole face\n"
      "value, then required); `spread` the fixed spread, a decimal a year. The package is\n"
      "valued on the bond's evaluation date as it was when the swap was built (see the bond's\n"
      "set_eval_date), or today, the discount curve's first date, when that is later. Every\n"
      "method reads only the discount curve of `curves`.")
      .init<kAssetSwapParams, make_asset_swap>()
      .repr<asw_repr>()
      .doc_style(DocStyle::Plain)
      .method<kNpvParams, asw_npv>(
          "The package's value today (the discount curve's first date) at the fixed `spread`,\n"
          "currency: the bond's dirty curve value at its evaluation date less the reference\n"
          "value, discounted to today, less the annuity times the face value and the spread;\n"
          "0.0 without a spread.")
      .method<kRateParams, asw_rate>(
          "The asset-swap spread, a decimal: the bond's dirty curve value at its evaluation date\n"
          "less the reference value, over the annuity of the periods paid after that date (the\n"
          "one running on it counted from it on), discounted to that date too, times the face\n"
          "value.")
      .method<kSpreadParams, asw_spread>("The same as rate: the asset-swap spread, a decimal.")
      .method<kCashflowsParams, asw_cashflows>("The bond's rows on the discount curve.")
      .method<kAnalyticDeltaParams, asw_analytic_delta>(
          "The bond's value of one basis point of coupon, currency (negative for a positive\n"
          "face value).")
      .final()
      .finish();
}

}  // namespace korb::instruments::credit::py
