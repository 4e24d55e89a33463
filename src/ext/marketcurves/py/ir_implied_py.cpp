// SPDX-License-Identifier: MIT
// Python class IRImpliedCurve.

#include <nanobind/stl/string.h>

#include <cstdio>

#include "calendar/py/calendar_py.hpp"
#include "marketcurves/py/implied_py.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/implied.hpp"
#include "marketcurves/py/node_curves_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/py/curve_queries.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/module_tree.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

namespace {

// Writes a text between double quotes with a backslash before '"' and '\' and escapes for
// control characters.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Returns a copy of the native curve of a DiscountCurve or LineCurve object.
CurveBox read_source(nb::handle h) {
  if (const DiscountCurve* c = as_discount_curve(h)) return CurveBox(c->clone());
  if (const LineCurve* c = as_line_curve(h)) return CurveBox(c->clone());
  raise_value_error("source must be a DiscountCurve or LineCurve");
}

}  // namespace

void register_ir_implied_curve(nb::handle module) {
  using Curve = IRImpliedCurve;
  auto cls = nb::class_<Curve>(
      module, "IRImpliedCurve", nb::is_final(),
      "IRImpliedCurve(source, ref_date, tenors, calendar, convention=\"act365f\")\n--\n\n");
  cls.def(
         "__init__",
         [](Curve* self, nb::handle source, nb::handle ref_date, nb::handle tenors,
            nb::handle calendar, nb::handle convention) {
           const Date ref = read_date(ref_date, "ref_date");
           const std::vector<std::string> texts = read_str_list(tenors, "tenors");
           const calendar::BusinessCalendar& cal =
               calendar::py::read_calendar(calendar, "calendar");
           const std::string dc_text = read_str(convention, "convention");
           const auto dc = parse_day_count(dc_text);
           const CurveBox copy = read_source(source);
           new (self) Curve(value_or_raise(IRImpliedCurve::from_curve(*copy, ref, texts, cal, dc)));
         },
         arg("source"), arg("ref_date"), arg("tenors"), arg("calendar"),
         arg("convention") = "act365f")
      .def(
          "tenor_labels",
          [](const Curve& p) {
            nb::list out;
            for (const std::string& s : p.tenor_labels())
              out.append(nb::str(s.c_str(), s.size()));
            return out;
          },
          nb::sig("def tenor_labels($self)"))
      .def("__repr__", [](const Curve& p) {
        std::string list = "[";
        const auto& labels = p.tenor_labels();
        for (std::size_t i = 0; i < labels.size(); ++i) {
          if (i) list += ", ";
          list += quoted(labels[i]);
        }
        return "IRImpliedCurve(id='" + p.id() + "', tenors=" + list + "])";
      });
  add_date_queries<Curve>(cls);
  add_class(module, cls);
}

}  // namespace korb::curves::py
