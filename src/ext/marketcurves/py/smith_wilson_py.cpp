// SPDX-License-Identifier: MIT
// Python class SmithWilson.

#include <nanobind/stl/string.h>

#include "core/format.hpp"
#include "marketcurves/py/parametric_py.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/smith_wilson.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/py/transform_args.hpp"
#include "marketcurves/transforms.hpp"
#include "marketcurves/py/curve_queries.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/module_tree.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

namespace {

std::vector<Date> read_date_list(nb::handle h, const char* name) {
  nb::object seq = read_sequence(h, name);
  const Py_ssize_t n = PySequence_Size(seq.ptr());
  if (n < 0) throw nb::python_error();
  std::vector<Date> out;
  out.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    nb::object item = nb::steal(PySequence_GetItem(seq.ptr(), i));
    if (!item.is_valid()) throw nb::python_error();
    out.push_back(read_date(item, name));
  }
  return out;
}

}  // namespace

void register_smith_wilson(nb::handle module) {
  using Curve = SmithWilson;
  auto cls = nb::class_<Curve>(
      module, "SmithWilson", nb::is_final(),
      "SmithWilson(dates, rates, ufr, alpha, base_date, convention=\"act365f\", id=\"\")\n--\n\n");
  cls.def(
         "__init__",
         [](Curve* self, nb::handle dates, nb::handle rates, nb::handle ufr,
            nb::handle alpha, nb::handle base_date, nb::handle convention, nb::handle id) {
           const std::vector<Date> ds = read_date_list(dates, "dates");
           const std::vector<double> rs = read_float_list(rates, "rates");
           const double u = read_float(ufr, "ufr");
           const double a = read_float(alpha, "alpha");
           const Date base = read_date(base_date, "base_date");
           const std::string dc_text = read_str(convention, "convention");
           std::string name = read_str(id, "id");
           const auto dc = parse_day_count(dc_text);
           new (self) Curve(SmithWilson::create(ds, rs, u, a, dc, base, std::move(name)));
         },
         arg("dates"), arg("rates"), arg("ufr"), arg("alpha"), arg("base_date"),
         arg("convention") = "act365f", arg("id") = "")
      .def(
          "shift",
          [](const Curve& p, nb::handle bp) {
            return transforms::shift_smith_wilson(p, read_bp(bp));
          },
          arg("bp"), nb::sig("def shift($self, bp)"),
          "Shift: adjust all zeta-implied rates by bp/10000 and recompute.\n"
          "For SmithWilson, we recreate with shifted rates.")
      .def(
          "translate",
          [](const Curve& p, nb::handle days) {
            return transforms::translate_smith_wilson(p, read_days(days));
          },
          arg("days"), nb::sig("def translate($self, days)"),
          "Translate: shift base_date and maturity dates forward by N days.")
      .def(
          "roll",
          [](const Curve& p, nb::handle days) {
            return transforms::translate_smith_wilson(p, read_days(days));
          },
          arg("days"), nb::sig("def roll($self, days)"),
          "Roll: shift base_date forward (same as translate for SmithWilson).")
      .def("__repr__", [](const Curve& p) {
        return "SmithWilson(id='" + p.id + "', ufr=" + format_plain(p.ufr) +
               ", alpha=" + format_plain(p.alpha) + ")";
      });
  add_date_queries<Curve>(cls);
  add_class(module, cls);
}

}  // namespace korb::curves::py
