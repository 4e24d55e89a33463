// SPDX-License-Identifier: MIT
// Python classes SpreadCurve and TurnOfYearCurve.

#include "marketcurves/py/layered_py.hpp"

#include <nanobind/stl/string.h>

#include <algorithm>

#include "calendar/py/calendar_py.hpp"
#include "json/documents/layered_documents.hpp"
#include "marketcurves/py/curve_args.hpp"
#include "marketcurves/py/curve_queries.hpp"
#include "marketcurves/py/json_methods.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/spread_curve.hpp"
#include "marketcurves/turn_of_year.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/module_tree.hpp"
#include "pybind/options.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

namespace {

const OptionTable<SpreadMode> kSpreadModes{Normalise::Lower,
                                           {{"additive", SpreadMode::Additive},
                                            {"add", SpreadMode::Additive},
                                            {"multiplicative", SpreadMode::Multiplicative},
                                            {"mult", SpreadMode::Multiplicative},
                                            {"mul", SpreadMode::Multiplicative}},
                                           "Unknown spread mode: '",
                                           "'. Use: 'additive' or 'multiplicative'"};

constexpr const char* kSpreadArgs[] = {
    "base_json", "spread_nodes", "mode", "spread_interpolation", "convention", "id"};
constexpr const char* kTurnArgs[] = {"inner_json", "bumps", "convention", "calendar", "id"};

SpreadCurve make_spread_curve(nb::args args, nb::kwargs kwargs) {
  PyObject* v[std::size(kSpreadArgs)];
  bind_arguments("SpreadCurve", kSpreadArgs, 2, args, kwargs, v, 2);
  const std::string base_json = read_str(nb::handle(v[0]), "base_json");
  const std::string mode_text = str_or(v[2], "mode", "additive");
  const std::string interpolation = str_or(v[3], "spread_interpolation", "linear");
  const std::string convention_text = str_or(v[4], "convention", "act365f");
  std::string id = str_or(v[5], "id", "spread_curve");

  CurveContainer base = parse_curve_container_json(base_json);
  const SpreadMode mode = value_or_raise(parse_option(kSpreadModes, mode_text));
  const auto convention = parse_day_count(convention_text);
  Nodes nodes = parse_nodes(nb::handle(v[1]));
  NodeCurveSpec spread;
  spread.interpolation = parse_interpolation(interpolation);
  spread.convention = convention;
  spread.id = id + "_spread";
  return SpreadCurve(std::move(base),
                     value_or_raise(LineCurve::build(std::move(nodes), std::move(spread))), mode,
                     convention, std::move(id));
}

// Bumps in the dict's order; a date given twice (as a date and a datetime) keeps its first
// place and takes the later value.
std::vector<std::pair<Date, double>> read_bumps(nb::handle h) {
  std::vector<std::pair<Date, double>> bumps;
  for (auto& [date, bp] : read_dict(h, "bumps", read_date, read_float)) {
    auto same =
        std::find_if(bumps.begin(), bumps.end(), [&](const auto& b) { return b.first == date; });
    if (same != bumps.end()) {
      same->second = bp;
    } else {
      bumps.emplace_back(date, bp);
    }
  }
  return bumps;
}

TurnOfYearCurve make_turn_of_year_curve(nb::args args, nb::kwargs kwargs) {
  PyObject* v[std::size(kTurnArgs)];
  bind_arguments("TurnOfYearCurve", kTurnArgs, 2, args, kwargs, v, 2);
  const std::string inner_json = read_str(nb::handle(v[0]), "inner_json");
  std::vector<std::pair<Date, double>> bumps = read_bumps(nb::handle(v[1]));
  const std::string convention_text = str_or(v[2], "convention", "act365f");
  std::optional<calendar::BusinessCalendar> cal;
  if (v[3] != nullptr) cal = calendar::py::read_optional_calendar(nb::handle(v[3]), "calendar");
  std::string id = str_or(v[4], "id", "toy_curve");

  CurveContainer inner = parse_curve_container_json(inner_json);
  const auto convention = parse_day_count(convention_text);
  return TurnOfYearCurve(std::move(inner), std::move(bumps), convention, std::move(cal),
                         std::move(id));
}

}  // namespace

void register_layered_curves(nb::handle module) {
  auto spread = nb::class_<SpreadCurve>(
      module, "SpreadCurve", nb::is_final(),
      "SpreadCurve(base_json, spread_nodes, /, mode=\"additive\", spread_interpolation=\"linear\", "
      "convention=\"act365f\", id=\"spread_curve\")\n--\n\n");
  spread.def("__init__", [](SpreadCurve* self, nb::args args, nb::kwargs kwargs) {
    new (self) SpreadCurve(make_spread_curve(args, kwargs));
  });
  add_date_queries<SpreadCurve>(spread);
  add_json_methods<SpreadCurve>(spread);
  spread.def("__repr__", [](const SpreadCurve& c) {
    return "SpreadCurve(id='" + c.id + "', mode='" +
           std::string(option_name(kSpreadModes, c.mode)) + "')";
  });
  add_class(module, spread);

  auto turn = nb::class_<TurnOfYearCurve>(
      module, "TurnOfYearCurve", nb::is_final(),
      "TurnOfYearCurve(inner_json, bumps, /, convention=\"act365f\", calendar=None, "
      "id=\"toy_curve\")\n--\n\n");
  turn.def("__init__", [](TurnOfYearCurve* self, nb::args args, nb::kwargs kwargs) {
    new (self) TurnOfYearCurve(make_turn_of_year_curve(args, kwargs));
  });
  add_date_queries<TurnOfYearCurve>(turn);
  add_json_methods<TurnOfYearCurve>(turn);
  turn.def("__repr__", [](const TurnOfYearCurve& c) {
    return "TurnOfYearCurve(id='" + c.id + "', bumps=" + std::to_string(c.bumps.size()) + ")";
  });
  add_class(module, turn);
}

}  // namespace korb::curves::py
