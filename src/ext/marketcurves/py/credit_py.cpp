// SPDX-License-Identifier: MIT
// Python class CreditImpliedCurve.

#include <nanobind/stl/string.h>

#include "core/format.hpp"
#include "json/documents/implied_documents.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/implied.hpp"
#include "marketcurves/py/curve_queries.hpp"
#include "marketcurves/py/implied_py.hpp"
#include "marketcurves/py/json_methods.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/py/transform_args.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/module_tree.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

void register_credit_curve(nb::handle module) {
  using Curve = CreditImpliedCurve;
  auto cls =
      nb::class_<Curve>(module, "CreditImpliedCurve", nb::is_final(),
                        "CreditImpliedCurve(nodes, convention=\"act360\", recovery_rate=0.4, "
                        "id=\"credit_curve\")\n--\n\n");
  cls.def(
         "__init__",
         [](Curve* self, nb::handle nodes, nb::handle convention, nb::handle recovery_rate,
            nb::handle id) {
           const std::string dc_text = read_str(convention, "convention");
           const double recovery = read_float(recovery_rate, "recovery_rate");
           std::string name = read_str(id, "id");
           Nodes parsed = parse_nodes(nodes);
           const auto dc = parse_day_count(dc_text);
           new (self) Curve(std::move(parsed), dc, recovery, std::move(name));
         },
         arg("nodes"), arg("convention") = "act360", arg("recovery_rate") = 0.4,
         arg("id") = "credit_curve")
      .def(
          "survival_probability",
          [](const Curve& p, nb::handle date) {
            return number_to_py(p.survival_probability(read_date(date, "date")));
          },
          arg("date"), nb::sig("def survival_probability($self, date)"));
  add_date_queries<Curve>(cls);
  cls.def(
         "shift",
         [](const Curve& p, nb::handle bp) {
           return transforms::shift_credit_curve(p, read_bp(bp));
         },
         arg("bp"), nb::sig("def shift($self, bp)"))
      .def(
          "translate",
          [](const Curve& p, nb::handle days) {
            return transforms::translate_credit_curve(p, read_days(days));
          },
          arg("days"), nb::sig("def translate($self, days)"));
  add_json_methods<Curve>(cls);
  cls.def_prop_ro("id", [](const Curve& p) { return p.id(); })
      .def_prop_ro("recovery_rate", [](const Curve& p) { return p.recovery_rate(); })
      .def("__repr__", [](const Curve& p) {
        return "CreditImpliedCurve(id='" + p.id() + "', nodes=" + std::to_string(p.nodes().size()) +
               ", recovery_rate=" + format_plain(p.recovery_rate()) + ")";
      });
  for (const char* name : {"id", "recovery_rate"}) set_property_doc(cls, name, "");
  add_class(module, cls);
}

}  // namespace korb::curves::py
