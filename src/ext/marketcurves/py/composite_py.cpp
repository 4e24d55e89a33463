// SPDX-License-Identifier: MIT
// Python class CompositeCurve.

#include "marketcurves/py/composite_py.hpp"

#include <nanobind/stl/string.h>

#include "json/documents/layered_documents.hpp"
#include "marketcurves/py/curve_queries.hpp"
#include "marketcurves/py/json_methods.hpp"
#include "marketcurves/py/node_curves_py.hpp"
#include "marketcurves/py/transform_args.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/module_tree.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Copies every element of a sequence whose first element fixed the member class.
template <class Curve>
std::vector<Curve> collect(nb::handle seq, const Curve* (*as)(nb::handle), const char* message) {
  std::vector<Curve> members;
  const Py_ssize_t n = PySequence_Size(seq.ptr());
  for (Py_ssize_t i = 0; i < n; ++i) {
    nb::object item = nb::steal(PySequence_GetItem(seq.ptr(), i));
    if (!item.is_valid()) throw nb::python_error();
    const Curve* c = as(item);
    if (c == nullptr) raise_value_error(message);
    members.push_back(*c);
  }
  return members;
}

CompositeCurve make_composite(nb::handle curves, nb::handle id) {
  nb::object seq = read_sequence(curves, "curves");
  std::string name = id.is_none() ? std::string("composite") : read_str(id, "id");
  if (PySequence_Size(seq.ptr()) == 0) raise_value_error("curves list must not be empty");
  nb::object first = nb::steal(PySequence_GetItem(seq.ptr(), 0));
  if (as_discount_curve(first)) {
    return CompositeCurve(collect<DiscountCurve>(
                              seq, as_discount_curve,
                              "All curves in CompositeCurve must be the same type (DiscountCurve)"),
                          std::move(name));
  }
  if (as_line_curve(first)) {
    return CompositeCurve(
        collect<LineCurve>(seq, as_line_curve,
                           "All curves in CompositeCurve must be the same type (LineCurve)"),
        std::move(name));
  }
  raise_value_error("curves must contain DiscountCurve or LineCurve objects");
}

}  // namespace

const CompositeCurve* as_composite_curve(nb::handle h) {
  return korb::py::instance_if<CompositeCurve>(h);
}

void register_composite(nb::handle module) {
  auto cls = nb::class_<CompositeCurve>(module, "CompositeCurve", nb::is_final(),
                                        "CompositeCurve(curves, id=None)\n--\n\n");
  cls.def(
         "__init__",
         [](CompositeCurve* self, nb::handle curves, nb::handle id) {
           new (self) CompositeCurve(make_composite(curves, id));
         },
         nb::arg("curves"), nb::arg("id") = nb::none())

      .def(
          "shift",
          [](const CompositeCurve& c, nb::handle bp) {
            return transforms::shift_composite_curve(c, read_bp(bp));
          },
          nb::arg("bp"), nb::sig("def shift($self, bp)"))
      .def(
          "translate",
          [](const CompositeCurve& c, nb::handle days) {
            return transforms::translate_composite_curve(c, read_days(days));
          },
          nb::arg("days"), nb::sig("def translate($self, days)"))
      .def("__repr__", [](const CompositeCurve& c) {
        return "CompositeCurve(id='" + c.id + "', n_curves=" + std::to_string(c.size()) + ")";
      });
  add_date_queries<CompositeCurve>(cls);
  add_json_methods<CompositeCurve>(cls);
  add_class(module, cls);
}

}  // namespace korb::curves::py
