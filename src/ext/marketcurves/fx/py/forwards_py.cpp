// SPDX-License-Identifier: MIT
// Python class FXForwards.

#include <nanobind/stl/string.h>

#include "marketcurves/fx/py/curve_arg.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/module_tree.hpp"

namespace korb::fx::py {

using namespace korb::py;

namespace {

using ForwardFn = Number (FXForwards::*)(const FXPair&, Date, const CurveMap&) const;

// Reads (pair, delivery, curves) in this order, copies every curve of the dict and prices.
nb::object priced(const PyFXForwards& self, ForwardFn fn, nb::handle pair, nb::handle delivery,
                  nb::handle curves) {
  const std::string text = read_str(pair, "pair");
  const Date date = read_date(delivery, "delivery");
  const nb::object items = read_dict_items(curves, "curves");
  const FXPair p = value_or_raise(FXPair::from_str(text));
  CurveMap copies;
  for_each_dict_item(items, [&](nb::handle key, nb::handle value) {
    std::string code = read_str(key, "curves");
    copies.insert_or_assign(std::move(code), extract_curve_ref(value));
  });
  return number_to_py((self.value.*fn)(p, date, copies));
}

}  // namespace

void add_forwards(nb::handle module) {
  using nb::arg;

  auto cls = nb::class_<PyFXForwards>(module, "FXForwards", nb::is_final(),
                                      "FXForwards(fx_rates, settlements)\n--\n\n");
  cls.def(
         "__init__",
         [](PyFXForwards* self, nb::handle fx_rates, nb::handle settlements) {
           const FXRates& rates = read_fx_rates(fx_rates, "fx_rates");
           std::map<std::string, Date> dates;
           for (auto& [code, date] : read_dict(settlements, "settlements", read_str, read_date))
             dates.insert_or_assign(std::move(code), date);
           new (self) PyFXForwards{FXForwards(rates, std::move(dates))};
         },
         arg("fx_rates"), arg("settlements"))
      .def(
          "rate",
          [](const PyFXForwards& f, nb::handle pair, nb::handle delivery, nb::handle curves) {
            return priced(f, &FXForwards::rate, pair, delivery, curves);
          },
          arg("pair"), arg("delivery"), arg("curves"),
          nb::sig("def rate($self, pair, delivery, curves)"))
      .def(
          "points",
          [](const PyFXForwards& f, nb::handle pair, nb::handle delivery, nb::handle curves) {
            return priced(f, &FXForwards::points, pair, delivery, curves);
          },
          arg("pair"), arg("delivery"), arg("curves"),
          nb::sig("def points($self, pair, delivery, curves)"))
      .def("__repr__", [](const PyFXForwards& f) {
        const std::string s =
            "FXForwards(currencies=" + currency_list_form(f.value.fx_rates().currencies()) + ")";
        return nb::str(s.c_str(), s.size());
      });
  add_class(module, cls);
}

}  // namespace korb::fx::py
