// SPDX-License-Identifier: MIT
#include "marketcurves/py/curve_args.hpp"

#include "calendar/py/calendar_py.hpp"
#include "marketcurves/py/readers.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

CurveArgs read_curve_args(const Arguments& a) {
  // Only the raw argument texts are read here. They are parsed later by `parse_node_curve`, except
  // the calendar and `t`, which are read into their final forms.
  CurveArgs c;
  c.interpolation = a.as_str("interpolation");
  c.id = a.as_str("id");
  c.convention = a.as_str("convention");
  c.modifier = a.as_str("modifier");
  c.calendar = calendar::py::read_optional_calendar_argument(a.object("calendar"), "calendar");
  c.knots = a.optional("t", read_date_list);
  c.endpoints = a.as_str("endpoints");
  return c;
}

ParsedCurve parse_node_curve(const Arguments& a, CurveArgs c) {
  ParsedCurve p;
  // The nodes are parsed first, then each text field is parsed into its setup field. `c` is taken
  // by value, so its knots, calendar and id are moved rather than copied.
  p.nodes = parse_nodes(a.object("nodes"));
  p.setup.interpolation = parse_interpolation(c.interpolation);
  p.setup.convention = parse_day_count(c.convention);
  p.setup.modifier = parse_adjuster(c.modifier);
  p.setup.endpoint = parse_endpoint(c.endpoints);
  p.setup.knots = std::move(c.knots);
  p.setup.calendar = std::move(c.calendar);
  p.setup.id = std::move(c.id);
  return p;
}

}  // namespace korb::curves::py
