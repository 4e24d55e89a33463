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

// `nodes` is positional-only, and the shared options follow after `convention`. These defaults
// (flat_forward, "forward_curve", act365f) are the ones that differ between the node-curve
// classes.
constexpr Params kForwardParams{
    "ForwardCurve",
    join({required("nodes"), positional_only, with_str("interpolation", "flat_forward"),
          with_str("id", "forward_curve"), with_str("convention", "act365f")},
         kNodeCurveOptions)};

ForwardCurve make_forward_curve(const Arguments& a) {
  // The texts, calendar and knots are read first, in signature order. `parse_node_curve` then
  // parses the nodes and the rest from them. An error from `build` is raised as a ValueError.
  ParsedCurve p = parse_node_curve(a, read_curve_args(a));
  return value_or_raise(ForwardCurve::build(std::move(p.nodes), std::move(p.setup)));
}

std::string forward_repr(const ForwardCurve& c) {
  // For example, a curve with id "forward_curve" and three nodes reads
  // "ForwardCurve(id='forward_curve', nodes=3)".
  return "ForwardCurve(id='" + c.id() + "', nodes=" + std::to_string(c.nodes().size()) + ")";
}

}  // namespace

void register_forward_curve(nb::handle module) {
  ClassBuilder<ForwardCurve> cls(
      module, "ForwardCurve",
      "A curve of instantaneous forward rates per calendar day (decimals per day: 0.0001 is\n"
      "about 3.65% a year): DF(d) = exp(-integral of the interpolated forward over the days from\n"
      "the first node date), in closed form for the linear, flat and log_linear schemes, else by\n"
      "five-point Gauss-Legendre on each piece of the scheme (exact for the cubic schemes), in\n"
      "as many panels as keep it within rounding where the forward is the exponential of a cubic\n"
      "(log_cubic, convex_monotone); dual nodes take the same integral with its derivatives, "
      "their\n"
      "real part the float curve's to the last bit. Warning: no year fraction enters the\n"
      "discount factor.\n"
      "The forwards must be finite; above zero under log_linear and log_cubic, not zero and all\n"
      "of one sign under convex_monotone, which take their logarithms (or those of their\n"
      "ratios).");
  cls.final().doc_style(DocStyle::Plain).init<kForwardParams, make_forward_curve>();
  // The tenor queries resolve "6M"-style ends on the curve's own calendar and modifier. The JSON
  // members are added after them, and no shift or translate method is bound here.
  add_json_members(add_tenor_queries(cls)).repr<forward_repr>().finish();
}

}  // namespace korb::curves::py
