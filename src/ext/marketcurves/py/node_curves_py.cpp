// SPDX-License-Identifier: MIT
// Python classes DiscountCurve and LineCurve.

#include "marketcurves/py/node_curves_py.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "json/documents/curve_documents.hpp"
#include "marketcurves/py/curve_args.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/transforms.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/options.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

const OptionTable<DiscountNodeType> kNodeTypes{
    Normalise::Lower,
    {{"df", DiscountNodeType::DiscountFactors},
     {"discount_factor", DiscountNodeType::DiscountFactors},
     {"discount_factors", DiscountNodeType::DiscountFactors},
     {"zero", DiscountNodeType::ZeroRates},
     {"zero_rate", DiscountNodeType::ZeroRates},
     {"zero_rates", DiscountNodeType::ZeroRates}},
    "Unknown node_type: '",
    "'. Use: 'df' or 'zero'."};

constexpr Params kDiscountParams{
    "DiscountCurve",
    {required("nodes"), positional_only, with_str("interpolation", "log_linear"),
     with_str("id", "curve"), with_str("convention", "act360"),
     with_str("modifier", "modified_following"), with_none("calendar"), with_none("t"),
     with_str("endpoints", "not_a_knot"), with_str("node_type", "df"),
     with_str("compounding", "continuous")}};
constexpr Params kLineParams{
    "LineCurve", join({required("nodes"), positional_only, with_str("interpolation", "linear"),
                       with_str("id", "curve"), with_str("convention", "act360")},
                      kNodeCurveOptions)};

constexpr Params kDiscountFactorParams{"discount_factor", {required("date")}};
constexpr Params kZeroRateParams{"zero_rate", {required("start"), required("end")}};
constexpr Params kForwardRateParams{"forward_rate", {required("start"), required("end")}};
constexpr Params kShiftParams{"shift", {required("bp")}};
constexpr Params kTranslateParams{"translate", {required("days")}};
constexpr Params kRollParams{"roll", {required("days")}};
constexpr Params kToJsonParams{"to_json"};
constexpr Params kFromJsonParams{"from_json", {required("s")}};

// The parsed options of a node curve's constructor, in the order the constructor parses them:
// nodes, interpolation, day count, modifier, end condition.
struct ParsedCurve {
  Nodes nodes;
  NodeCurveSpec spec;
};

ParsedCurve parse_curve(const Arguments& a, CurveArgs c) {
  ParsedCurve p;
  p.nodes = parse_nodes(a.object("nodes"));
  p.spec.interpolation = parse_interpolation(c.interpolation);
  p.spec.convention = parse_day_count(c.convention);
  p.spec.modifier = parse_adjuster(c.modifier);
  p.spec.endpoint = parse_endpoint(c.endpoints);
  p.spec.knots = std::move(c.knots);
  p.spec.calendar = std::move(c.calendar);
  p.spec.id = std::move(c.id);
  return p;
}

// Every argument is read for its type first, in signature order; then the texts are parsed.
DiscountCurve make_discount_curve(const Arguments& a) {
  CurveArgs c = read_curve_args(a);
  const std::string node_type = a.as_str("node_type");
  const std::string compounding = a.as_str("compounding");
  ParsedCurve p = parse_curve(a, std::move(c));
  const DiscountNodeType type = value_or_raise(parse_option(kNodeTypes, node_type));
  return value_or_raise(
      DiscountCurve::build(std::move(p.nodes), std::move(p.spec), type, compounding));
}

LineCurve make_line_curve(const Arguments& a) {
  ParsedCurve p = parse_curve(a, read_curve_args(a));
  return value_or_raise(LineCurve::build(std::move(p.nodes), std::move(p.spec)));
}

template <class Curve>
Number curve_discount_factor(const Curve& c, const Arguments& a) {
  return c.discount_factor(a.as_date("date"));
}

// Resolves start against the first node date and end against the resolved start, each a date or
// a tenor on the curve's calendar and modifier.
template <class Curve>
std::pair<Date, Date> read_span(const Curve& c, const Arguments& a) {
  if (c.nodes().empty()) internal_error("curve has no nodes");
  const calendar::BusinessCalendar* cal = c.calendar() ? &*c.calendar() : nullptr;
  const Date s = parse_date_or_tenor(a.object("start"), c.nodes().date(0), cal, c.modifier());
  const Date e = parse_date_or_tenor(a.object("end"), s, cal, c.modifier());
  return {s, e};
}

template <class Curve>
Number curve_zero_rate(const Curve& c, const Arguments& a) {
  const auto [s, e] = read_span(c, a);
  return c.zero_rate(s, e);
}

template <class Curve>
Number curve_forward_rate(const Curve& c, const Arguments& a) {
  const auto [s, e] = read_span(c, a);
  return c.forward_rate(s, e);
}

// The transforms of one curve type, each giving a new object of the receiver's class.
template <class Curve, Curve (*Shift)(const Curve&, double),
          Curve (*Translate)(const Curve&, int64_t), Curve (*Roll)(const Curve&, int64_t)>
struct Transforms {
  static PyObject* shift(const Curve& c, const Arguments& a) {
    return new_instance(Shift(c, a.as_float("bp")));
  }
  static PyObject* translate(const Curve& c, const Arguments& a) {
    return new_instance(Translate(c, a.as_int<int64_t>("days")));
  }
  static PyObject* roll(const Curve& c, const Arguments& a) {
    return new_instance(Roll(c, a.as_int<int64_t>("days")));
  }
};

using DiscountTransforms =
    Transforms<DiscountCurve, transforms::shift_discount_curve,
               transforms::translate_discount_curve, transforms::roll_discount_curve>;
using LineTransforms = Transforms<LineCurve, transforms::shift_line_curve,
                                  transforms::translate_line_curve, transforms::roll_line_curve>;

template <class Curve>
std::string curve_to_json(const Curve& c, const Arguments&) {
  return json::to_json(c);
}

// A new object from a document; the reader builds the curve's tables.
template <class Curve>
PyObject* curve_from_json(const Arguments& a) {
  const std::string text = a.as_str("s");
  return new_instance(value_or_raise(json::from_json<Curve>(text)));
}

template <const char* Kind, class Curve>
std::string curve_repr(const Curve& c) {
  return std::string(Kind) + "(id='" + c.id() + "', nodes=" + std::to_string(c.nodes().size()) +
         ")";
}

constexpr char kDiscountName[] = "DiscountCurve";
constexpr char kLineName[] = "LineCurve";

template <class Curve, class T, const auto& P, auto Make, const char* Name>
void register_class(nb::handle module) {
  ClassBuilder<Curve>(module, Name)
      .final()
      .doc_style(DocStyle::Plain)
      .template init<P, Make>()
      .template method<kDiscountFactorParams, curve_discount_factor<Curve>>()
      .template method<kZeroRateParams, curve_zero_rate<Curve>>()
      .template method<kForwardRateParams, curve_forward_rate<Curve>>()
      .template method<kShiftParams, T::shift>()
      .template method<kTranslateParams, T::translate>()
      .template method<kRollParams, T::roll>()
      .template method<kToJsonParams, curve_to_json<Curve>>()
      .template static_method<kFromJsonParams, curve_from_json<Curve>>()
      .template repr<curve_repr<Name, Curve>>()
      .finish();
}

}  // namespace

const DiscountCurve* as_discount_curve(nb::handle h) { return instance_if<DiscountCurve>(h); }
const LineCurve* as_line_curve(nb::handle h) { return instance_if<LineCurve>(h); }

void register_node_curves(nb::handle module) {
  register_class<DiscountCurve, DiscountTransforms, kDiscountParams, make_discount_curve,
                 kDiscountName>(module);
  register_class<LineCurve, LineTransforms, kLineParams, make_line_curve, kLineName>(module);
}

}  // namespace korb::curves::py
