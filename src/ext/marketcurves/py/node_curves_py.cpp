// SPDX-License-Identifier: MIT
// Python classes DiscountCurve and LineCurve.

#include "marketcurves/py/node_curves_py.hpp"

#include <nanobind/stl/string.h>

#include "calendar/py/calendar_py.hpp"
#include "json/documents/curve_documents.hpp"
#include "marketcurves/py/curve_args.hpp"
#include "marketcurves/py/json_methods.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/py/transform_args.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/instance.hpp"
#include "pybind/module_tree.hpp"
#include "pybind/options.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

namespace {

enum class NodeType { DiscountFactors, ZeroRates };

const OptionTable<NodeType> kNodeTypes{Normalise::Lower,
                                       {{"df", NodeType::DiscountFactors},
                                        {"discount_factor", NodeType::DiscountFactors},
                                        {"discount_factors", NodeType::DiscountFactors},
                                        {"zero", NodeType::ZeroRates},
                                        {"zero_rate", NodeType::ZeroRates},
                                        {"zero_rates", NodeType::ZeroRates}},
                                       "Unknown node_type: '",
                                       "'. Use: 'df' or 'zero'."};

constexpr const char* kDiscountArgs[] = {"nodes",     "interpolation", "id", "convention",
                                         "modifier",  "calendar",      "t",  "endpoints",
                                         "node_type", "compounding"};
constexpr const char* kLineArgs[] = {"nodes",    "interpolation", "id", "convention",
                                     "modifier", "calendar",      "t",  "endpoints"};

NodeCurveSpec spec_of(CurveArgs a, std::string scheme, calendar::DayCountConvention convention,
                      calendar::Adjuster modifier, SplineEndpoint endpoint) {
  NodeCurveSpec s;
  s.interpolation = std::move(scheme);
  s.knots = std::move(a.knots);
  s.endpoint = endpoint;
  s.convention = convention;
  s.modifier = modifier;
  s.calendar = std::move(a.calendar);
  s.id = std::move(a.id);
  return s;
}

template <class Curve>
nb::object query_result(Number&& x) {
  return number_to_py(std::move(x));
}

template <class Curve>
std::pair<Date, Date> read_span(const Curve& c, nb::handle start, nb::handle end) {
  if (c.nodes().empty()) internal_error("curve has no nodes");
  const calendar::BusinessCalendar* cal = c.calendar() ? &*c.calendar() : nullptr;
  const Date s = parse_date_or_tenor(start, c.nodes().date(0), cal, c.modifier());
  const Date e = parse_date_or_tenor(end, s, cal, c.modifier());
  return {s, e};
}

template <class Curve, class Cls>
void add_queries(Cls& cls) {
  cls.def(
         "discount_factor",
         [](const Curve& c, nb::handle date) {
           return number_to_py(c.discount_factor(read_date(date, "date")));
         },
         arg("date"))
      .def(
          "zero_rate",
          [](const Curve& c, nb::handle start, nb::handle end) {
            auto [s, e] = read_span(c, start, end);
            return number_to_py(c.zero_rate(s, e));
          },
          arg("start"), arg("end"))
      .def(
          "forward_rate",
          [](const Curve& c, nb::handle start, nb::handle end) {
            auto [s, e] = read_span(c, start, end);
            return number_to_py(c.forward_rate(s, e));
          },
          arg("start"), arg("end"));
  cls.def(
         "shift",
         [](const Curve& c, nb::handle bp) {
           if constexpr (std::is_same_v<Curve, DiscountCurve>)
             return transforms::shift_discount_curve(c, read_bp(bp));
           else
             return transforms::shift_line_curve(c, read_bp(bp));
         },
         arg("bp"), nb::sig("def shift($self, bp)"))
      .def(
          "translate",
          [](const Curve& c, nb::handle days) {
            if constexpr (std::is_same_v<Curve, DiscountCurve>)
              return transforms::translate_discount_curve(c, read_days(days));
            else
              return transforms::translate_line_curve(c, read_days(days));
          },
          arg("days"), nb::sig("def translate($self, days)"))
      .def(
          "roll",
          [](const Curve& c, nb::handle days) {
            if constexpr (std::is_same_v<Curve, DiscountCurve>)
              return transforms::roll_discount_curve(c, read_days(days));
            else
              return transforms::roll_line_curve(c, read_days(days));
          },
          arg("days"), nb::sig("def roll($self, days)"));
}

template <class Curve, class Cls>
void add_repr(Cls& cls, const char* kind) {
  cls.def("__repr__", [kind](const Curve& c) {
    return std::string(kind) + "(id='" + c.id() + "', nodes=" + std::to_string(c.nodes().size()) +
           ")";
  });
}

template <class T>
const T* instance_of(nb::handle h) {
  return korb::py::instance_if<T>(h);
}

}  // namespace

const DiscountCurve* as_discount_curve(nb::handle h) { return instance_of<DiscountCurve>(h); }
const LineCurve* as_line_curve(nb::handle h) { return instance_of<LineCurve>(h); }

void register_node_curves(nb::handle module) {
  auto discount = nb::class_<DiscountCurve>(
      module, "DiscountCurve", nb::is_final(),
      "DiscountCurve(nodes, /, interpolation=\"log_linear\", id=\"curve\", convention=\"act360\", "
      "modifier=\"modified_following\", calendar=None, t=None, endpoints=\"not_a_knot\", "
      "node_type=\"df\", compounding=\"continuous\")\n--\n\n");
  discount.def("__init__", [](DiscountCurve* self, nb::args args, nb::kwargs kwargs) {
    PyObject* v[std::size(kDiscountArgs)];
    bind_arguments("DiscountCurve", kDiscountArgs, 1, args, kwargs, v, 1);
    CurveArgs a = read_curve_args(v, {"log_linear", "curve", "act360"});
    const std::string node_type_text = str_or(v[8], "node_type", "df");
    const std::string compounding_text = str_or(v[9], "compounding", "continuous");
    Nodes parsed = parse_nodes(nb::handle(v[0]));
    const std::string scheme = parse_interpolation(a.interpolation);
    const auto convention_value = parse_day_count(a.convention);
    const auto modifier_value = parse_adjuster(a.modifier);
    const SplineEndpoint endpoint = parse_endpoint(a.endpoints);
    const NodeType kind = value_or_raise(parse_option(kNodeTypes, node_type_text));
    const DiscountNodeType type = kind == NodeType::ZeroRates ? DiscountNodeType::ZeroRates
                                                              : DiscountNodeType::DiscountFactors;
    new (self) DiscountCurve(value_or_raise(DiscountCurve::build(
        std::move(parsed),
        spec_of(std::move(a), scheme, convention_value, modifier_value, endpoint), type,
        compounding_text)));
  });
  add_queries<DiscountCurve>(discount);
  add_json_methods<DiscountCurve>(discount);
  add_repr<DiscountCurve>(discount, "DiscountCurve");
  add_class(module, discount);

  auto line = nb::class_<LineCurve>(
      module, "LineCurve", nb::is_final(),
      "LineCurve(nodes, /, interpolation=\"linear\", id=\"curve\", convention=\"act360\", "
      "modifier=\"modified_following\", calendar=None, t=None, endpoints=\"not_a_knot\")\n--\n\n");
  line.def("__init__", [](LineCurve* self, nb::args args, nb::kwargs kwargs) {
    PyObject* v[std::size(kLineArgs)];
    bind_arguments("LineCurve", kLineArgs, 1, args, kwargs, v, 1);
    CurveArgs a = read_curve_args(v, {"linear", "curve", "act360"});
    Nodes parsed = parse_nodes(nb::handle(v[0]));
    const std::string scheme = parse_interpolation(a.interpolation);
    const auto convention_value = parse_day_count(a.convention);
    const auto modifier_value = parse_adjuster(a.modifier);
    const SplineEndpoint endpoint = parse_endpoint(a.endpoints);
    new (self) LineCurve(value_or_raise(LineCurve::build(
        std::move(parsed),
        spec_of(std::move(a), scheme, convention_value, modifier_value, endpoint))));
  });
  add_queries<LineCurve>(line);
  add_json_methods<LineCurve>(line);
  add_repr<LineCurve>(line, "LineCurve");
  add_class(module, line);
}

}  // namespace korb::curves::py
