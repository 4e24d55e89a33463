// SPDX-License-Identifier: MIT
// Python classes DiscountCurve and LineCurve.

#include "marketcurves/py/node_curves_py.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "json/documents/curve_documents.hpp"
#include "marketcurves/py/curve_args.hpp"
#include "marketcurves/py/curve_members.hpp"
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

// Written out in full. It ends with the two discount-only options, node_type (default "df") and
// compounding, which make_discount_curve reads last. `calendar` and `t` default to None.
constexpr Params kDiscountParams{
    "DiscountCurve",
    {required("nodes"), positional_only, with_str("interpolation", "log_linear"),
     with_str("id", "curve"), with_str("convention", "act360"),
     with_str("modifier", "modified_following"), with_none("calendar"), with_none("t"),
     with_str("endpoints", "not_a_knot"), with_str("node_type", "df"),
     with_str("compounding", "continuous")}};
// The same leading entries as DiscountCurve, but interpolation defaults to "linear"; the remaining
// options come from kNodeCurveOptions.
constexpr Params kLineParams{
    "LineCurve", join({required("nodes"), positional_only, with_str("interpolation", "linear"),
                       with_str("id", "curve"), with_str("convention", "act360")},
                      kNodeCurveOptions)};

// Every argument is read for its type first, in signature order; then the texts are parsed.
DiscountCurve make_discount_curve(const Arguments& a) {
  // The shared arguments are read here. The two discount-only texts come last in the signature, so
  // they are read after the shared ones and before anything is parsed.
  CurveArgs c = read_curve_args(a);
  const std::string node_type = a.as_str("node_type");
  const std::string compounding = a.as_str("compounding");
  // Takes the read arguments by move; `c` is not used after this line.
  ParsedCurve p = parse_node_curve(a, std::move(c));
  // The node type is parsed before the compounding, so when both names are unknown, the node
  // type's error is raised.
  const DiscountNodeType type = value_or_raise(parse_discount_node_type(node_type));
  // parse_compounding runs for every node type, so an unknown compounding name raises even for
  // "df" nodes. node_compounding then settles the rule for the parsed type.
  const numerical::Compounding rule =
      value_or_raise(node_compounding(type, numerical::parse_compounding(compounding)));
  return value_or_raise(DiscountCurve::build(std::move(p.nodes), std::move(p.setup), type, rule));
}

// read_curve_args runs as the argument, so every argument is still read for its type before
// parse_node_curve parses any text.
LineCurve make_line_curve(const Arguments& a) {
  ParsedCurve p = parse_node_curve(a, read_curve_args(a));
  return value_or_raise(LineCurve::build(std::move(p.nodes), std::move(p.setup)));
}

// The transforms of one curve type, each giving a new object of the receiver's class.
template <class Curve, Result<Curve> (*Shift)(const Curve&, double),
          Result<Curve> (*Translate)(const Curve&, int64_t),
          Result<Curve> (*Roll)(const Curve&, int64_t)>
struct Transforms {
  // The three wrappers are static constants of one type, so register_class receives a whole
  // transform set as the single template argument T.
  static constexpr auto shift = shift_method<Curve, Shift>;
  static constexpr auto translate = days_method<Curve, Translate>;
  // Roll gets its own function here, unlike the parametric classes, where roll reuses translate.
  static constexpr auto roll = days_method<Curve, Roll>;
};
using DiscountTransforms =
    Transforms<DiscountCurve, transforms::shift_discount_curve,
               transforms::translate_discount_curve, transforms::roll_discount_curve>;
using LineTransforms = Transforms<LineCurve, transforms::shift_line_curve,
                                  transforms::translate_line_curve, transforms::roll_line_curve>;

// Kind must be a named char array, not a string literal, to be a template argument. Example:
// DiscountCurve(id='curve', nodes=4).
template <const char* Kind, class Curve>
std::string curve_repr(const Curve& c) {
  return std::string(Kind) + "(id='" + c.id() + "', nodes=" + std::to_string(c.nodes().size()) +
         ")";
}

// Each array serves both as the Python class name and as the repr prefix, so the two cannot
// differ.
constexpr char kDiscountName[] = "DiscountCurve";
constexpr char kLineName[] = "LineCurve";

// The texts of one class: itself, its shift and its roll.
struct NodeCurveDocs {
  // The struct is filled in field order, so in each constant the third text is the roll's and the
  // fourth the translate's.
  const char* cls;
  const char* shift;
  const char* roll;
  const char* translate;
};

// The texts are, in order, the class, shift, roll (a start `days` after the first node), and
// translate (every date moved).
constexpr NodeCurveDocs kDiscountDocs{
    "A curve of discount factors on dates, interpolated by `interpolation`.\n"
    "`nodes`: a dict {date: value} or (dates, values), in any order; the values are discount\n"
    "factors, or zero rates (decimals, compounded by `compounding`) with node_type=\"zero\",\n"
    "finite, the discount factors above zero. The first node's discount factor is set to 1.0\n"
    "whatever number it is given (zero, negative or infinite; a NaN is refused).\n"
    "`compounding` serves zero-rate nodes only, but an unknown name raises ValueError always.\n"
    "`calendar`: a calendar name, a BusinessCalendar, or None (no calendar).\n"
    "`interpolation` \"spline\" is the cubic spline through the logarithms of the discount\n"
    "factors with the end condition `endpoints`: \"not_a_knot\" (the first two and the last two\n"
    "node intervals each one cubic; on 3 nodes the parabola, on 2 the line through them) or\n"
    "\"natural\" (no curvature at either end: the \"log_cubic\" curve), on 2 nodes or more.\n"
    "Knot dates `t`, one per node (4 nodes or more), lay its knots instead: the first and the\n"
    "last date 4 times, the others picked evenly by position (with \"natural\" the spline then\n"
    "misses the first and the last node). It is log-linear before the first node. `t` and\n"
    "`endpoints` serve the \"spline\" scheme only.",
    "A new curve with each node's discount factor multiplied by exp(-bp/10000 x t), t the year\n"
    "fraction from the first node date: the zero rate from the first node date to every node\n"
    "up by `bp` basis points (from -10000 to 10000). Between the nodes the scheme interpolates the "
    "new nodes: the rate\n"
    "moves by `bp` there as well under log_linear, linear_zero_rate, spline, log_cubic and\n"
    "convex_monotone where the day count counts actual days (act360, act365f, act365.25,\n"
    "act364); under linear, natural_cubic, hermite and monotone_cubic, or another day count, it\n"
    "moves by about `bp`; flat_forward and flat_backward hold a node's shifted discount factor,\n"
    "and so does every scheme after the last node. As in the constructor, the first node's\n"
    "discount factor is 1.0 (a curve read by from_json with another first value gets 1.0\n"
    "there). A day count that gives a node's year fraction only with a calendar (bus252) or a\n"
    "termination date (30e/360isda, to the last day of February) raises ValueError.",
    "A new curve that starts `days` (whole days) after the first node date, with discount\n"
    "factor 1.0 there; its later nodes are this curve's nodes after that date, each divided by\n"
    "this curve's discount factor at it, so at its nodes it gives this curve's forward discount\n"
    "factors from the new start; earlier nodes are dropped. Between its nodes it interpolates\n"
    "its own nodes: this curve's forwards hold there under log_linear, linear, flat_forward\n"
    "and flat_backward; the other schemes interpolate the new node set anew (a spline lays its\n"
    "knots on the new node dates), which moves the forwards between the nodes.",
    "A new curve with every node date moved by `days` (whole days), the values kept but for\n"
    "the first node's discount factor, which is 1.0 as in the constructor."};
// The translate text is kTranslateNodesDoc, the same constant whatever the curve.
constexpr NodeCurveDocs kLineDocs{
    "A curve of continuously compounded zero rates (decimals) from its first node date,\n"
    "interpolated by `interpolation`; DF(d) = exp(-value(d) x year fraction to d).\n"
    "`nodes`: a dict {date: value} or (dates, values), in any order, finite; above zero where\n"
    "the scheme takes their logarithms (log_linear, linear_zero_rate, log_cubic), not zero and\n"
    "all of one sign under convex_monotone (the logarithms of their ratios). `calendar`: a\n"
    "calendar name, a BusinessCalendar, or None (no calendar).\n"
    "`interpolation` \"spline\" is the cubic spline through the node values with the end\n"
    "condition `endpoints`: \"not_a_knot\" (the first two and the last two node intervals each\n"
    "one cubic; on 3 nodes the parabola, on 2 the line through them) or \"natural\" (no\n"
    "curvature at either end: the \"natural_cubic\" curve), on 2 nodes or more. Knot dates `t`,\n"
    "one per node (4 nodes or more), lay its knots instead: the first and the last date 4\n"
    "times, the others picked evenly by position (with \"natural\" the spline then misses the\n"
    "first and the last node). It is flat before the first node. `t` and `endpoints` serve the\n"
    "\"spline\" scheme only.",
    "A new curve with bp/10000 added to every node value (`bp` in basis points, from -10000 to\n"
    "10000): the zero rate from the first node date up by `bp` at every node, and between the\n"
    "nodes as well under every scheme but log_linear, linear_zero_rate, log_cubic and\n"
    "convex_monotone, which interpolate the logarithms of the values and move it there by\n"
    "other amounts.",
    "A new curve that starts `days` (whole days) after the first node date; its values are\n"
    "this curve's zero rates from that date to each later node (at the new start, the rate to\n"
    "it from the first node date), so at its nodes it gives this curve's forward discount\n"
    "factors from the new start where year fractions add up; earlier nodes are dropped. Between\n"
    "its nodes it interpolates these rates, not this curve's, so the forwards there move.",
    kTranslateNodesDoc};

// T gives the three transform wrappers and Name the class name. Node curves get add_tenor_queries,
// where the parametric and layered classes get add_date_queries.
template <class Curve, class T, const auto& P, auto Make, const char* Name>
void register_class(nb::handle module, const NodeCurveDocs& docs) {
  ClassBuilder<Curve> cls(module, Name, docs.cls);
  cls.final().doc_style(DocStyle::Plain).template init<P, Make>();
  add_tenor_queries(cls)
      .template method<kShiftParams, T::shift>(docs.shift)
      .template method<kTranslateParams, T::translate>(docs.translate)
      .template method<kRollParams, T::roll>(docs.roll);
  // curve_repr is instantiated with the same Name array as the class, so the repr prefix always
  // matches.
  add_json_members(cls).template repr<curve_repr<Name, Curve>>().finish();
}

}  // namespace

// read_source in ir_implied_py.cpp tries this one first, then as_line_curve; a null result sends
// it on to the next check.
const DiscountCurve* as_discount_curve(nb::handle h) { return instance_if<DiscountCurve>(h); }
const LineCurve* as_line_curve(nb::handle h) { return instance_if<LineCurve>(h); }

// Registers DiscountCurve and LineCurve. Each gets its Params, make function, transform set, name
// array and texts.
void register_node_curves(nb::handle module) {
  register_class<DiscountCurve, DiscountTransforms, kDiscountParams, make_discount_curve,
                 kDiscountName>(module, kDiscountDocs);
  register_class<LineCurve, LineTransforms, kLineParams, make_line_curve, kLineName>(module,
                                                                                     kLineDocs);
}

}  // namespace korb::curves::py
