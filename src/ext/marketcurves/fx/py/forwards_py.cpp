// SPDX-License-Identifier: MIT
// Python class FXForwards.

#include <map>
#include <string>

#include "marketcurves/fx/py/curve_arg.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::fx::py {

using namespace korb::py;

namespace {

constexpr Params kForwardsParams{"FXForwards", {required("fx_rates"), required("settlements")}};
constexpr Params kRateParams{"rate", {required("pair"), required("delivery"), required("curves")}};
constexpr Params kPointsParams{"points",
                               {required("pair"), required("delivery"), required("curves")}};

// Settlement dates go into a std::map keyed by code, so FXForwards receives them sorted by
// currency code rather than in dict order.
PyFXForwards make_forwards(const Arguments& a) {
  const FXRates& rates = a.read("fx_rates", read_fx_rates);
  std::map<std::string, Date> dates;
  for (auto& [code, date] : read_dict(a.object("settlements"), "settlements", read_str, read_date))
    dates.insert_or_assign(std::move(code), date);
  return {FXForwards(rates, std::move(dates))};
}

using ForwardFn = Number (FXForwards::*)(const FXPair&, Date, const CurveMap&) const;

// Reads (pair, delivery, curves) in this order, copies every curve of the dict and prices.
template <ForwardFn Fn>
Number priced(const PyFXForwards& self, const Arguments& a) {
  // All three arguments are read before the pair text is parsed, so a wrong argument type raises
  // before a bad pair text.
  const std::string text = a.as_str("pair");
  const Date date = a.as_date("delivery");
  const nb::object items = read_dict_items(a.object("curves"), "curves");
  const FXPair p = value_or_raise(FXPair::from_str(text));
  CurveMap copies;
  // Every value of the dict is copied, not only the pair's two curves, so each value must be a
  // curve kind that extract_curve_ref accepts.
  for_each_dict_item(items, [&](nb::handle key, nb::handle value) {
    std::string code = read_str(key, "curves");
    copies.insert_or_assign(std::move(code), extract_curve_ref(value));
  });
  // The two find calls below dereference their results without testing them; this check runs first
  // so that its refusal raises before they are reached.
  value_or_raise(self.value.check(p, copies));
  // The forward combines the spot rate with both curves of the pair.
  const std::string lhs = "curves['" + p.lhs() + "']";
  const std::string rhs = "curves['" + p.rhs() + "']";
  // Only the pair's two curves and the spot set take part in the kind test; other curves of the
  // dict are copied but not tested.
  check_dual_kinds(
      {{lhs, copies.find(p.lhs())->second.get()}, {rhs, copies.find(p.rhs())->second.get()}},
      &self.value.fx_rates());
  // Calls the member chosen by the template argument, FXForwards::rate or FXForwards::points, on
  // the copied curves.
  return (self.value.*Fn)(p, date, copies);
}

// With currencies eur and usd this gives FXForwards(currencies=["eur", "usd"]).
std::string forwards_repr(const PyFXForwards& f) {
  return "FXForwards(currencies=" + currency_list_form(f.value.fx_rates().currencies()) + ")";
}

}  // namespace

void add_forwards(nb::handle module) {
  // Both methods share the one priced template and its argument reading, instantiated once per
  // member.
  ClassBuilder<PyFXForwards>(
      module, "FXForwards",
      "Forward FX rates by covered interest parity from `fx_rates` (an FXRates) and a discount\n"
      "curve per currency given with each call; `settlements` {currency: date} are stored only.")
      .final()
      .doc_style(DocStyle::Plain)
      .init<kForwardsParams, make_forwards>()
      .method<kRateParams, priced<&FXForwards::rate>>(
          "The forward rate of `pair` for `delivery`: spot x DF_first / DF_second, each from\n"
          "`curves` {currency: curve}. Warning: the spot is not discounted from a spot date.")
      .method<kPointsParams, priced<&FXForwards::points>>(
          "The forward rate minus the spot rate, in rate units (not pips).")
      .repr<forwards_repr>()
      .finish();
}

}  // namespace korb::fx::py
