// SPDX-License-Identifier: MIT
// Python class ForwardCurve.

#include <nanobind/stl/string.h>

#include "json/documents/layered_documents.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/py/curve_args.hpp"
#include "marketcurves/py/json_methods.hpp"
#include "marketcurves/py/layered_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/module_tree.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

namespace {

constexpr const char* kForwardArgs[] = {"nodes",    "interpolation", "id", "convention",
                                        "modifier", "calendar",      "t",  "endpoints"};

// Resolves start against the first node date and end against the resolved start.
std::pair<Date, Date> read_span(const ForwardCurve& c, nb::handle start, nb::handle end) {
  if (c.nodes().empty()) internal_error("curve has no nodes");
  const calendar::BusinessCalendar* cal = c.calendar() ? &*c.calendar() : nullptr;
  const Date s = parse_date_or_tenor(start, c.nodes().date(0), cal, c.modifier());
  const Date e = parse_date_or_tenor(end, s, cal, c.modifier());
  return {s, e};
}

ForwardCurve make_forward_curve(nb::args args, nb::kwargs kwargs) {
  PyObject* v[std::size(kForwardArgs)];
  bind_arguments("ForwardCurve", kForwardArgs, 1, args, kwargs, v, 1);
  CurveArgs a = read_curve_args(v, {"flat_forward", "forward_curve", "act365f"});
  Nodes nodes = parse_nodes(nb::handle(v[0]));
  const std::string scheme = parse_interpolation(a.interpolation);
  const auto convention = parse_day_count(a.convention);
  const auto modifier = parse_adjuster(a.modifier);
  const SplineEndpoint endpoint = parse_endpoint(a.endpoints);
  NodeCurveSpec spec;
  spec.interpolation = scheme;
  spec.knots = std::move(a.knots);
  spec.endpoint = endpoint;
  spec.convention = convention;
  spec.modifier = modifier;
  spec.calendar = std::move(a.calendar);
  spec.id = std::move(a.id);
  return value_or_raise(ForwardCurve::build(std::move(nodes), std::move(spec)));
}

}  // namespace

void register_forward_curve(nb::handle module) {
  auto cls = nb::class_<ForwardCurve>(
      module, "ForwardCurve", nb::is_final(),
      "ForwardCurve(nodes, /, interpolation=\"flat_forward\", id=\"forward_curve\", "
      "convention=\"act365f\", modifier=\"modified_following\", calendar=None, t=None, "
      "endpoints=\"not_a_knot\")\n--\n\n");
  cls.def("__init__",
          [](ForwardCurve* self, nb::args args, nb::kwargs kwargs) {
            new (self) ForwardCurve(make_forward_curve(args, kwargs));
          })
      .def(
          "discount_factor",
          [](const ForwardCurve& c, nb::handle date) {
            return number_to_py(c.discount_factor(read_date(date, "date")));
          },
          arg("date"), nb::sig("def discount_factor($self, date)"))
      .def(
          "zero_rate",
          [](const ForwardCurve& c, nb::handle start, nb::handle end) {
            auto [s, e] = read_span(c, start, end);
            return number_to_py(c.zero_rate(s, e));
          },
          arg("start"), arg("end"), nb::sig("def zero_rate($self, start, end)"))
      .def(
          "forward_rate",
          [](const ForwardCurve& c, nb::handle start, nb::handle end) {
            auto [s, e] = read_span(c, start, end);
            return number_to_py(c.forward_rate(s, e));
          },
          arg("start"), arg("end"), nb::sig("def forward_rate($self, start, end)"));
  add_json_methods<ForwardCurve>(cls);
  cls.def("__repr__", [](const ForwardCurve& c) {
    return "ForwardCurve(id='" + c.id() + "', nodes=" + std::to_string(c.nodes().size()) + ")";
  });
  add_class(module, cls);
}

}  // namespace korb::curves::py
