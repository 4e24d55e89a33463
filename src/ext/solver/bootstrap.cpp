// SPDX-License-Identifier: MIT
#include "solver/bootstrap.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "core/format.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"
#include "marketcurves/checking_curve.hpp"
#include "numerical/brent.hpp"

namespace korb::solver::bootstrap {

namespace {

// The largest |rate - target| and the position of the first instrument that has it.
struct Residuals {
  double max = 0.0;
  std::size_t node = 0;
  bool any_nan = false;
};

Residuals residuals(const std::vector<BootstrapInstrument>& instruments,
                    const std::vector<CurveRef>& curves) {
  Residuals out;
  for (std::size_t i = 0; i < instruments.size(); ++i) {
    const double r =
        std::abs(compute_instrument_rate(instruments[i], curves) - instruments[i].target);
    if (std::isnan(r)) {
      out.any_nan = true;
    } else if (r > out.max) {
      out.max = r;
      out.node = i;
    }
  }
  return out;
}

}  // namespace

std::string message(const BootstrapError& error) {
  return std::visit(
      Overloaded{
          [](const CountMismatch& e) {
            return "Bootstrap instrument count mismatch: " + std::to_string(e.instruments) +
                   " instruments vs " + std::to_string(e.nodes) + " nodes";
          },
          [](const NodeFailed& e) {
            return "Bootstrap node " + std::to_string(e.node) + " (" + e.label +
                   ") failed: " + e.message;
          },
          [](const OuterIterationFailed& e) {
            return "Bootstrap outer iteration failed: max residual " +
                   format_exp(e.max_residual, 2) + " at node " + std::to_string(e.node);
          },
          [](const Interrupted& e) {
            return "Bootstrap interrupted after " + std::to_string(e.pass) + " passes";
          },
          [](const CurveIndexOutOfRange& e) {
            return "Instrument '" + e.label + "': curve index " + std::to_string(e.index) +
                   " out of range (have " + std::to_string(e.curves) + " curves)";
          },
          [](const RateRefused& e) { return "Instrument '" + e.label + "': " + e.message; },
      },
      error);
}

void set_node_value(std::vector<CurveRef>& curves, std::size_t curve, std::size_t node,
                    double value) {
  CurveRef& c = curves[checked_index(curve, curves.size())];
  std::vector<double> values = get_node_values(c);
  values[checked_index(node, values.size())] = value;
  write_node_values(c, values);
}

namespace {

const curves::CurveQuery& query_of(const CurveRef& c) { return as_query(c); }
const curves::CurveQuery& query_of(const curves::CheckingCurve& c) { return c; }

// The instrument's discount curve and forecast curve (the discount curve unless one is named)
// among `curves`: the calibrated curves or checking views of them.
template <class Curve>
instruments::PricingCurves pricing_curves(const BootstrapInstrument& instrument,
                                          const std::vector<Curve>& curves) {
  const curves::CurveQuery& disc =
      query_of(curves[checked_index(instrument.disc_curve_idx, curves.size())]);
  const curves::CurveQuery& forecast =
      instrument.forecast_curve_idx
          ? query_of(curves[checked_index(*instrument.forecast_curve_idx, curves.size())])
          : disc;
  return instruments::PricingCurves{disc, forecast};
}

}  // namespace

double compute_instrument_rate(const BootstrapInstrument& instrument,
                               const std::vector<CurveRef>& curves) {
  return autodiff::real(
      instruments::rate(instrument.instrument, pricing_curves(instrument, curves)));
}

namespace {

// What a node's search tried that gives NaN rates: node values the curve refuses, and a node
// value at which the instrument has no rate (instruments::check_rate_value); the first of each.
struct Tried {
  std::optional<std::string> refused;
  std::optional<std::string> no_rate;

  // The search's error with what it tried.
  std::string message(const std::string& error) const {
    std::string out = error;
    if (refused) {
      out += "; the search tried node values the curve refuses (" + *refused +
             "): give a bracket of values its scheme takes";
    }
    if (no_rate)
      out +=
          "; the search tried node values at which the instrument has no rate (" + *no_rate + ")";
    return out;
  }
};

// The first instrument that has no rate on its curves (instruments::check_figure), or whose rate
// would ask a curve for a year fraction its day count cannot give without a calendar or a
// termination date, found by one trial pricing of each through checking views of the curves
// when some curve may refuse a query (the dates asked do not depend on the node values).
std::optional<BootstrapError> refused_rate(const std::vector<BootstrapInstrument>& instruments,
                                           const std::vector<CurveRef>& curves) {
  static constexpr const char* kNames[] = {"DiscountCurve", "LineCurve", "CreditImpliedCurve",
                                           "ForwardCurve"};
  static_assert(std::size(kNames) == std::variant_size_v<CurveRef>);
  const bool may_refuse = std::any_of(curves.begin(), curves.end(), [](const CurveRef& c) {
    return as_query(c).may_refuse_queries();
  });
  for (const BootstrapInstrument& inst : instruments) {
    if (Result<void> f = instruments::check_figure(inst.instrument, instruments::Pricing::Rate,
                                                   pricing_curves(inst, curves));
        !f)
      return RateRefused{inst.label, f.error()};
    if (!may_refuse) continue;
    std::vector<curves::CheckingCurve> views;
    views.reserve(curves.size());
    for (const CurveRef& c : curves) views.emplace_back(as_query(c), kNames[c.index()]);
    instruments::rate(inst.instrument, pricing_curves(inst, views));
    for (const curves::CheckingCurve& v : views) {
      if (!v.result()) return RateRefused{inst.label, v.result().error()};
    }
  }
  return std::nullopt;
}

// What a search that found no sign change adds when the instrument's rate is the same at both
// ends of the bracket (`objective` priced there again): the node it searched does not move it.
template <class Objective>
std::string unmoved_note(Objective& objective, const BootstrapSettings& settings,
                         const CurveRef& curve, std::size_t node) {
  const double low = objective(settings.bracket_low);
  if (!(low == objective(settings.bracket_high))) return {};
  return "; its rate is the same at both ends of the bracket: the node of curve '" +
         curve_id(curve) + "' on " + curve_nodes(curve).date(node).to_string() +
         " does not move it";
}

}  // namespace

std::optional<BootstrapError> bootstrap(const std::vector<BootstrapInstrument>& instruments,
                                        std::vector<CurveRef>& curves, std::size_t target,
                                        const BootstrapSettings& settings, StopCheck stop) {
  const std::size_t free = unknown_count(curves[checked_index(target, curves.size())]);
  if (instruments.size() != free) return CountMismatch{instruments.size(), free};
  if (instruments.empty()) return std::nullopt;
  for (const BootstrapInstrument& inst : instruments) {
    for (const std::optional<std::size_t> idx :
         {std::optional(inst.disc_curve_idx), inst.forecast_curve_idx}) {
      if (idx && *idx >= curves.size())
        return CurveIndexOutOfRange{inst.label, *idx, curves.size()};
    }
  }
  if (std::optional<BootstrapError> refused = refused_rate(instruments, curves)) return refused;
  const std::size_t offset = first_free_node(curves[target]);

  for (std::size_t pass = 0;; ++pass) {
    if (pass == settings.max_outer) {
      const Residuals r = residuals(instruments, curves);
      return OuterIterationFailed{r.max, r.node};
    }
    for (std::size_t i = 0; i < instruments.size(); ++i) {
      // Asked per node: a pass over thousands of nodes, each search rebuilding the curve's
      // tables, runs for seconds.
      if (stop()) return Interrupted{pass};
      const BootstrapInstrument& inst = instruments[i];
      // The first node values tried that the curve's scheme cannot take the logarithms of, and
      // the first at which the instrument has no rate: their rates are NaN, which is why a
      // search fails.
      Tried tried;
      auto objective = [&](double x) {
        set_node_value(curves, target, i + offset, x);
        if (Result<void> values = check_node_values(curves[target]); !values && !tried.refused)
          tried.refused = values.error();
        const double rate = compute_instrument_rate(inst, curves);
        if (!std::isfinite(rate) && !tried.no_rate) {
          if (Result<void> has =
                  instruments::check_rate_value(inst.instrument, pricing_curves(inst, curves));
              !has)
            tried.no_rate = "at " + format_plain(x) + ": " + has.error();
        }
        return rate - inst.target;
      };
      Result<double> root = numerical::brent(objective, settings.bracket_low, settings.bracket_high,
                                             settings.tol, settings.max_brent);
      if (!root) {
        std::string why = root.error();
        // A search that met NaN rates says so instead.
        if (!tried.refused && !tried.no_rate && why == numerical::kNoSignChange)
          why += unmoved_note(objective, settings, curves[target], i + offset);
        return NodeFailed{i, inst.label, tried.message(why)};
      }
      set_node_value(curves, target, i + offset, *root);
      // A root whose rate reads no refused value may still leave the curve none elsewhere.
      if (Result<void> values = check_node_values(curves[target]); !values)
        return NodeFailed{i, inst.label,
                          "the root " + format_plain(*root) +
                              " leaves node values the curve refuses (" + values.error() + ")"};
    }
    // A later node may move an earlier instrument's rate: every residual is checked after the
    // pass. A NaN residual is never taken for a repriced instrument.
    const Residuals r = residuals(instruments, curves);
    if (!r.any_nan && r.max < settings.tol) return std::nullopt;
  }
}

}  // namespace korb::solver::bootstrap
