// SPDX-License-Identifier: MIT
// Python class FXImpliedCurve.

#include <nanobind/stl/string.h>

#include "json/documents/implied_documents.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/implied.hpp"
#include "marketcurves/py/curve_queries.hpp"
#include "marketcurves/py/implied_py.hpp"
#include "marketcurves/py/json_methods.hpp"
#include "marketcurves/py/node_curves_py.hpp"
#include "marketcurves/py/transform_args.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/module_tree.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

namespace {

const DiscountCurve& read_discount_curve(nb::handle h, const char* name) {
  const DiscountCurve* c = as_discount_curve(h);
  if (c == nullptr) raise_argument_error(name, "expected DiscountCurve, not " + py_type_name(h));
  return *c;
}

}  // namespace

void register_fx_implied_curve(nb::handle module) {
  using Curve = FXImpliedCurve;
  auto cls =
      nb::class_<Curve>(module, "FXImpliedCurve", nb::is_final(),
                        "FXImpliedCurve(cashflow_ccy, collateral_ccy, fx_rates, "
                        "fx_settlements, collateral_curve, cashflow_curve, id=None)\n--\n\n");
  cls.def(
      "__init__",
      [](Curve* self, nb::handle cashflow_ccy, nb::handle collateral_ccy, nb::handle fx_rates,
         nb::handle fx_settlements, nb::handle collateral_curve, nb::handle cashflow_curve,
         nb::handle id) {
        FXImpliedCurve c;
        c.cashflow_ccy = read_str(cashflow_ccy, "cashflow_ccy");
        c.collateral_ccy = read_str(collateral_ccy, "collateral_ccy");
        const fx::FXRates& rates = fx::py::read_fx_rates(fx_rates, "fx_rates");
        auto settlements = read_dict(fx_settlements, "fx_settlements", read_str, read_date);
        const DiscountCurve& collateral = read_discount_curve(collateral_curve, "collateral_curve");
        const DiscountCurve& cashflow = read_discount_curve(cashflow_curve, "cashflow_curve");
        c.id =
            id.is_none() ? "proxy_" + c.cashflow_ccy + "_" + c.collateral_ccy : read_str(id, "id");
        c.fx_rates = rates;
        for (auto& [code, date] : settlements)
          c.fx_settlements.insert_or_assign(std::move(code), date);
        c.collateral_curve = collateral;
        c.cashflow_curve = cashflow;
        new (self) Curve(std::move(c));
      },
      arg("cashflow_ccy"), arg("collateral_ccy"), arg("fx_rates"), arg("fx_settlements"),
      arg("collateral_curve"), arg("cashflow_curve"), arg("id") = nb::none());
  add_date_queries<Curve>(cls);
  cls.def(
         "shift",
         [](const Curve& p, nb::handle bp) {
           return transforms::shift_fx_implied_curve(p, read_bp(bp));
         },
         arg("bp"), nb::sig("def shift($self, bp)"))
      .def(
          "translate",
          [](const Curve& p, nb::handle days) {
            return transforms::translate_fx_implied_curve(p, read_days(days));
          },
          arg("days"), nb::sig("def translate($self, days)"));
  add_json_methods<Curve>(cls);
  cls.def("__repr__", [](const Curve& p) {
    return "FXImpliedCurve(cashflow='" + p.cashflow_ccy + "', collateral='" + p.collateral_ccy +
           "', id='" + p.id + "')";
  });
  add_class(module, cls);
}

}  // namespace korb::curves::py
