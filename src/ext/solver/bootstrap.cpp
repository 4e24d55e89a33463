// SPDX-License-Identifier: MIT
#include "solver/bootstrap.hpp"

#include <cmath>
#include <utility>

#include "core/format.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"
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

double compute_instrument_rate(const BootstrapInstrument& instrument,
                               const std::vector<CurveRef>& curves) {
  const curves::CurveQuery& disc =
      as_query(curves[checked_index(instrument.disc_curve_idx, curves.size())]);
  const curves::CurveQuery& forecast =
      instrument.forecast_curve_idx
          ? as_query(curves[checked_index(*instrument.forecast_curve_idx, curves.size())])
          : disc;
  return autodiff::real(
      instruments::rate(instrument.instrument, instruments::PricingCurves{disc, forecast}));
}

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
  const std::size_t offset = first_free_node(curves[target]);

  for (std::size_t pass = 0;; ++pass) {
    if (pass == settings.max_outer) {
      const Residuals r = residuals(instruments, curves);
      return OuterIterationFailed{r.max, r.node};
    }
    if (stop()) return Interrupted{pass};
    for (std::size_t i = 0; i < instruments.size(); ++i) {
      const BootstrapInstrument& inst = instruments[i];
      auto objective = [&](double x) {
        set_node_value(curves, target, i + offset, x);
        return compute_instrument_rate(inst, curves) - inst.target;
      };
      Result<double> root = numerical::brent(objective, settings.bracket_low, settings.bracket_high,
                                             settings.tol, settings.max_brent);
      if (!root) return NodeFailed{i, inst.label, root.error()};
      set_node_value(curves, target, i + offset, *root);
    }
    // A later node may move an earlier instrument's rate: every residual is checked after the
    // pass. A NaN residual is never taken for a repriced instrument.
    const Residuals r = residuals(instruments, curves);
    if (!r.any_nan && r.max < settings.tol) return std::nullopt;
  }
}

}  // namespace korb::solver::bootstrap
