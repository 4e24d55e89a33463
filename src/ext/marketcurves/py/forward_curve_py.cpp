// SPDX-License-Identifier: MIT
// Python class ForwardCurve.

#include "json/documents/layered_documents.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/py/curve_args.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/layered_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

constexpr Params kForwardParams{
    "ForwardCurve",
    join({required("nodes"), positional_only, with_str("interpolation", "flat_forward"),
          with_str("id", "forward_curve"), with_str("convention", "act365f")},
         kNodeCurveOptions)};

ForwardCurve make_forward_curve(const Arguments& args) {
  CurveArgs a = read_curve_args(args);
  Nodes nodes = parse_nodes(args.object("nodes"));
  const std::string scheme = parse_interpolation(a.interpolation);
  const auto convention = parse_day_count(a.convention);
  const auto modifier = parse_adjuster(a.modifier);
  const SplineEndpoint endpoint = parse_endpoint(a.endpoints);
  nodes.sort_keys();
  Interpolator interpolator = build_interpolator(scheme, nodes, a.knots, endpoint, false);
  ForwardCurve curve(std::move(nodes), std::move(interpolator), convention, a.id);
  curve.modifier = modifier;
  curve.calendar = std::move(a.calendar);
  return curve;
}

// Resolves start against the first node date and end against the resolved start.
std::pair<Date, Date> read_span(const ForwardCurve& c, const Arguments& a) {
  if (c.nodes.empty()) internal_error("curve has no nodes");
  const calendar::BusinessCalendar* cal = c.calendar ? &*c.calendar : nullptr;
  const Date s = parse_date_or_tenor(a.object("start"), c.nodes.date(0), cal, c.modifier);
  const Date e = parse_date_or_tenor(a.object("end"), s, cal, c.modifier);
  return {s, e};
}

Number forward_zero_rate(const ForwardCurve& c, const Arguments& a) {
  auto [s, e] = read_span(c, a);
  return c.zero_rate(s, e);
}

Number forward_forward_rate(const ForwardCurve& c, const Arguments& a) {
  auto [s, e] = read_span(c, a);
  return c.forward_rate(s, e);
}

std::string forward_repr(const ForwardCurve& c) {
  return "ForwardCurve(id='" + c.id + "', nodes=" + std::to_string(c.nodes.size()) + ")";
}

}  // namespace

void register_forward_curve(nb::handle module) {
  ClassBuilder<ForwardCurve> cls(module, "ForwardCurve");
  cls.final()
      .doc_style(DocStyle::Plain)
      .init<kForwardParams, make_forward_curve>()
      .method<kDiscountFactorParams, query_discount_factor<ForwardCurve>>()
      .method<kZeroRateParams, forward_zero_rate>()
      .method<kForwardRateParams, forward_forward_rate>();
  add_json_members(cls).repr<forward_repr>().finish();
}

}  // namespace korb::curves::py
