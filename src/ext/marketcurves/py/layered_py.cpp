// SPDX-License-Identifier: MIT
// Python classes SpreadCurve and TurnOfYearCurve.

#include "marketcurves/py/layered_py.hpp"

#include <algorithm>

#include "calendar/day_count.hpp"
#include "calendar/py/calendar_py.hpp"
#include "json/documents/layered_documents.hpp"
#include "marketcurves/py/curve_args.hpp"
#include "marketcurves/py/curve_members.hpp"
#include "marketcurves/py/readers.hpp"
#include "marketcurves/spread_curve.hpp"
#include "marketcurves/turn_of_year.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/options.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// The SpreadCurve signature: the base document and the spread nodes are required, and
// `positional_only` follows them; the options after it carry their default texts, and
// make_spread_curve reads every entry by these names.
constexpr Params kSpreadParams{
    "SpreadCurve",
    {required("base_json"), required("spread_nodes"), positional_only, with_str("mode", "additive"),
     with_str("spread_interpolation", "linear"), with_str("convention", "act365f"),
     with_str("id", "spread_curve")}};
// The TurnOfYearCurve signature: `calendar` defaults to None, which
// read_optional_calendar_argument turns into an empty calendar.
constexpr Params kTurnParams{
    "TurnOfYearCurve",
    {required("inner_json"), required("bumps"), positional_only, with_str("convention", "act365f"),
     with_none("calendar"), with_str("id", "toy_curve")}};

// The texts are read for their types first, so a non-string option raises before any parsing
// starts. The base document is then parsed before the mode, the day count, the nodes and the
// scheme, so when several arguments are bad, the base's error is the one raised. A failure of
// SpreadCurve::build becomes a Python exception through value_or_raise.
SpreadCurve make_spread_curve(const Arguments& a) {
  const std::string base_json = a.as_str("base_json");
  const std::string mode_text = a.as_str("mode");
  const std::string interpolation = a.as_str("spread_interpolation");
  const std::string convention_text = a.as_str("convention");
  // Not const, because it is moved into SpreadCurve::build.
  std::string id = a.as_str("id");

  CurveContainer base = parse_curve_container_json(base_json);
  const SpreadMode mode = value_or_raise(parse_spread_mode(mode_text));
  const auto convention = parse_day_count(convention_text);
  Nodes nodes = parse_nodes(a.object("spread_nodes"));
  const InterpolationScheme scheme = parse_interpolation(interpolation);
  return value_or_raise(SpreadCurve::build(std::move(base), std::move(nodes), scheme, mode,
                                           convention, std::move(id)));
}

// Bumps in the dict's order; a date given twice (as a date and a datetime) keeps its first
// place and takes the later value.
std::vector<std::pair<Date, double>> read_bumps(nb::handle h) {
  std::vector<std::pair<Date, double>> bumps;
  // read_dict converts each key with read_date and each value with read_float; a wrong type raises
  // there, naming `bumps`.
  for (auto& [date, bp] : read_dict(h, "bumps", read_date, read_float)) {
    // A linear scan of the bumps kept so far: n bumps cost up to n(n-1)/2 date comparisons.
    // Example: {d1: 5, d2: 3, d1 as a datetime: 7} gives [(d1, 7), (d2, 3)].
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

TurnOfYearCurve make_turn_of_year_curve(const Arguments& a) {
  const std::string inner_json = a.as_str("inner_json");
  // The bumps are converted before the inner document is parsed, so a bad bump raises first.
  std::vector<std::pair<Date, double>> bumps = read_bumps(a.object("bumps"));
  const std::string convention_text = a.as_str("convention");
  std::optional<calendar::BusinessCalendar> cal =
      calendar::py::read_optional_calendar_argument(a.object("calendar"), "calendar");
  std::string id = a.as_str("id");

  CurveContainer inner = parse_curve_container_json(inner_json);
  const auto convention = parse_day_count(convention_text);
  // The fields go in aggregate order: inner curve, bumps, day count, optional calendar, id.
  return value_or_raise(TurnOfYearCurve::from_fields(
      {std::move(inner), std::move(bumps), convention, std::move(cal), std::move(id)}));
}

std::string spread_repr(const SpreadCurve& c) {
  return "SpreadCurve(id='" + c.id() + "', mode='" + std::string(to_string(c.mode())) + "')";
}

std::string turn_repr(const TurnOfYearCurve& c) {
  // Shows only how many bumps there are, not their dates. Example: TurnOfYearCurve(id='toy_curve',
  // bumps=2).
  return "TurnOfYearCurve(id='" + c.id() + "', bumps=" + std::to_string(c.bumps().size()) + ")";
}

}  // namespace

// Both classes go through the same chain: final, plain docs, a constructor bound to its Params and
// make function, date queries, to_json/from_json, repr, then finish.
void register_layered_curves(nb::handle module) {
  ClassBuilder<SpreadCurve> spread(
      module, "SpreadCurve",
      "A base curve whose discount factors are multiplied by exp(-s(d) x t): s the spread\n"
      "interpolated from `spread_nodes` (continuously compounded decimals), t the year fraction\n"
      "from the first spread node date. Warning: an untagged `base_json` (any to_json text)\n"
      "reads as a DiscountCurve, under its rules (values above zero, a spline through their\n"
      "logarithms); tag a line or forward curve {\"Line\": ...}, {\"Forward\": ...}.\n"
      "The spreads must be finite, and meet `spread_interpolation` as a LineCurve's nodes do\n"
      "(above zero under log_linear, linear_zero_rate and log_cubic; not zero and all of one\n"
      "sign under convex_monotone).");
  spread.final().doc_style(DocStyle::Plain).init<kSpreadParams, make_spread_curve>();
  // add_date_queries returns the builder, so add_json_members can wrap its result directly.
  add_json_members(add_date_queries(spread)).repr<spread_repr>().finish();

  ClassBuilder<TurnOfYearCurve> turn(
      module, "TurnOfYearCurve",
      "A node curve (`inner_json`, read as SpreadCurve reads its base) with an extra discount\n"
      "over each turn: `bumps` {turn date: premium in basis points} charged from the turn date\n"
      "to the next business day of `calendar` (None: weekends only).");
  turn.final().doc_style(DocStyle::Plain).init<kTurnParams, make_turn_of_year_curve>();
  add_json_members(add_date_queries(turn)).repr<turn_repr>().finish();
}

}  // namespace korb::curves::py
