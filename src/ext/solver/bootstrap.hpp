// SPDX-License-Identifier: MIT
#pragma once

// Node-by-node calibration of one curve: instrument i fixes free node i by a Brent search, and
// passes over all instruments repeat until every one reprices to its target.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/stop_check.hpp"
#include "instruments/instrument.hpp"
#include "solver/curve_ref.hpp"

namespace korb::solver::bootstrap {

/// One instrument of a bootstrap with its quote and the positions of its curves.
///
/// Warning: `target` is in the unit `instruments::rate` reports for the kind: percent for
/// swaps, a decimal for deposits.
struct BootstrapInstrument {
  instruments::Instrument instrument;
  double target = 0.0;
  std::size_t disc_curve_idx = 0;
  std::optional<std::size_t> forecast_curve_idx;  ///< absent: the discount curve forecasts
  std::string label;
};

/// The search settings; brackets are in the unit of the node values (discount factors for a
/// discount curve).
struct BootstrapSettings {
  double tol = 1e-12;  ///< of each Brent search and of the final residual test
  std::size_t max_outer = 10;
  std::size_t max_brent = 100;
  double bracket_low = -0.05;
  double bracket_high = 0.30;
  bool operator==(const BootstrapSettings&) const = default;
};

/// The instrument count differs from the target's free-node count.
struct CountMismatch {
  std::size_t instruments = 0;
  std::size_t nodes = 0;
  bool operator==(const CountMismatch&) const = default;
};

/// The search of one node failed; `message` is the root finder's text.
struct NodeFailed {
  std::size_t node = 0;
  std::string label;
  std::string message;
  bool operator==(const NodeFailed&) const = default;
};

/// The passes ran out with an instrument still away from its target.
struct OuterIterationFailed {
  double max_residual = 0.0;
  std::size_t node = 0;
  bool operator==(const OuterIterationFailed&) const = default;
};

/// The stop check ended the bootstrap in pass `pass` (counted from 0), before one of its nodes.
struct Interrupted {
  std::size_t pass = 0;
  bool operator==(const Interrupted&) const = default;
};

/// An instrument names a curve position at or past the number of curves.
struct CurveIndexOutOfRange {
  std::string label;
  std::size_t index = 0;
  std::size_t curves = 0;
  bool operator==(const CurveIndexOutOfRange&) const = default;
};

/// An instrument has no rate on its curves (instruments::check_figure), or its rate would ask a
/// curve for a year fraction its day count cannot give without a calendar or a termination
/// date; `message` is the instrument's or the curve's refusal.
struct RateRefused {
  std::string label;
  std::string message;
  bool operator==(const RateRefused&) const = default;
};
/// Why a bootstrap failed.
using BootstrapError = std::variant<CountMismatch, NodeFailed, OuterIterationFailed, Interrupted,
                                    CurveIndexOutOfRange, RateRefused>;

/// Returns the message of a bootstrap failure.
std::string message(const BootstrapError& error);

/// Calibrates curve `target` of `curves` in place (its nodes end as plain floats); nothing, or
/// why it failed. `stop` is asked before each node of each pass. An instrument's curve position
/// outside `curves` is refused after the count is checked; a target position outside it is the
/// internal error.
[[nodiscard]] std::optional<BootstrapError> bootstrap(
    const std::vector<BootstrapInstrument>& instruments, std::vector<CurveRef>& curves,
    std::size_t target, const BootstrapSettings& settings, StopCheck stop = {});

/// Writes `value` as node `node` of curve `curve` (all nodes become plain floats) and rebuilds
/// the curve's derived state; positions out of range are the internal error.
void set_node_value(std::vector<CurveRef>& curves, std::size_t curve, std::size_t node,
                    double value);

/// Returns the real part of the instrument's rate on its curves, without FX rates or
/// second-leg curves.
double compute_instrument_rate(const BootstrapInstrument& instrument,
                               const std::vector<CurveRef>& curves);

}  // namespace korb::solver::bootstrap
