// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "autodiff/vars.hpp"
#include "core/result.hpp"
#include "core/stop_check.hpp"
#include "instruments/instrument.hpp"
#include "marketcurves/fx/rates.hpp"
#include "solver/algorithm.hpp"
#include "solver/curve_ref.hpp"

namespace korb::solver {

/// One calibrating instrument with its market quote and the positions of its curves.
///
/// Warning: `target` is in the unit `instruments::rate` reports for the kind: percent for
/// swaps, a decimal for deposits.
struct InstrumentEntry {
  instruments::Instrument instrument;
  double target = 0.0;
  std::size_t disc_curve_idx = 0;
  std::optional<std::size_t> forecast_curve_idx{};  ///< absent: the discount curve forecasts
  std::string label{};
  std::string currency = "USD";
  std::optional<std::size_t> leg2_disc_curve_idx{};
  std::optional<std::size_t> leg2_forecast_curve_idx{};
};

/// Returns the label of the entry at `position` (counted from 0) when none is given: "inst_"
/// and the position.
std::string default_label(std::size_t position);

/// Returns the curves the entry's instrument is priced on: `at(i)` the curve at position i, the
/// discount curve also forecasting when no forecast position is given, the second leg's curves
/// where positions are given, with the FX rates when not null.
template <class At>
instruments::PricingCurves entry_curves(const InstrumentEntry& e, At at, const fx::FXRates* fx) {
  const curves::CurveQuery& disc = at(e.disc_curve_idx);
  const curves::CurveQuery& forecast = e.forecast_curve_idx ? at(*e.forecast_curve_idx) : disc;
  const curves::CurveQuery* leg2_disc =
      e.leg2_disc_curve_idx ? &at(*e.leg2_disc_curve_idx) : nullptr;
  const curves::CurveQuery* leg2_forecast =
      e.leg2_forecast_curve_idx ? &at(*e.leg2_forecast_curve_idx) : nullptr;
  return instruments::PricingCurves{disc, forecast, fx, leg2_disc, leg2_forecast};
}

/// Returns the entry's instrument rate on the curves at its positions (the discount curve also
/// forecasting when no forecast position is given), with the FX rates when not null.
Number entry_rate(const InstrumentEntry& e, const std::vector<CurveRef>& curves,
                  const fx::FXRates* fx);

/// The outcome of one solve; residuals are rate minus target, one Jacobian row per instrument
/// and one column per variable (curve unknowns, then FX rates).
struct SolverResult {
  bool converged = false;
  std::uint64_t iterations = 0;
  double objective = 0.0;
  std::vector<double> residuals;
  std::vector<std::vector<double>> jacobian;
  double condition_number = 0.0;
  std::string status;
  double time_seconds = 0.0;
  std::string algorithm;
  bool interrupted = false;  ///< the stop check ended the solve, here or in a pre-solver
};

/// The state of a curve calibration: owned curves, calibrating instruments and options.
struct Solver {
  std::vector<CurveRef> curves;
  std::vector<InstrumentEntry> instruments;
  /// One per instrument, finite and at least 0 (0 leaves an instrument out); empty means 1.0
  /// for every instrument.
  std::vector<double> weights;
  double func_tol = 1e-14;
  double grad_tol = 1e-14;
  std::uint64_t max_iter = 100;
  Algorithm algorithm;
  std::vector<Solver> pre_solvers;  ///< calibrated first, each on its own curves
  std::optional<fx::FXRates> fx_rates;

  /// Returns the variable names of one solve: each curve id followed by the free node's index,
  /// then "fx_" and each FX pair text; a name formed twice is kept once.
  autodiff::VarsPtr build_var_names() const;

  /// Moves the curves' free nodes until the instruments' rates meet their targets; every
  /// outcome is reported through the result's `converged` flag and `status`. A pass whose
  /// objective is not finite ends the solve with the curves at the last finite pass; `stop`,
  /// asked before each pass, ends it with the curves as the last finished pass left them. When
  /// a finished pass left a Jacobian column of zeros (an infinite condition number), the status
  /// adds that the system is singular and names the first unknown no instrument moves.
  SolverResult iterate(StopCheck stop = {});
};

/// The deepest nesting of pre-solvers (a solver whose pre-solvers have none nests 1 deep) that
/// a solver may hold; deeper ones are refused when built and when read, so that every solver's
/// document stays within the depth that the document reader accepts.
inline constexpr std::size_t kMaxPreSolverDepth = 50;

/// The most solvers that the pre-solvers of a solver may hold at all depths together. Each
/// solver holds its own copies of its pre-solvers, so naming one solver twice in a list doubles
/// what it holds, and a few such levels would hold millions of copies.
inline constexpr std::size_t kMaxPreSolverCount = 1000;

/// Returns how many solvers `solver` is made of (itself, its pre-solvers and theirs), counting
/// no further than `limit` + 1, so that the count costs no more than that many steps.
std::size_t solver_count(const Solver& solver, std::size_t limit);

/// Returns the refusal of pre-solvers that hold more than kMaxPreSolverCount solvers.
Error too_many_pre_solvers();

/// Returns how deep the solver's pre-solvers nest: 0 without any, else one more than the
/// deepest of them.
std::size_t pre_solver_depth(const Solver& solver);

/// Refuses a solver whose pre-solvers hold more than kMaxPreSolverCount solvers or nest deeper
/// than kMaxPreSolverDepth.
Result<void> check_nesting(const Solver& solver);

/// Refuses a tolerance of the solver's that is not finite or is below 0: "func_tol must be
/// finite and at least 0, got {value}" (grad_tol likewise). A tolerance of 0 is one that no pass
/// meets, so the passes run to max_iter.
Result<void> check_tolerances(const Solver& solver);

/// Refuses a count of weights other than one per instrument.
Result<void> check_weight_count(std::size_t weights, std::size_t instruments);

/// Refuses an instrument entry whose instrument its market inputs cannot price: a
/// cross-currency kind without the solver's FX rates or without a second leg's curve position,
/// or FX rates that cannot give a rate it reads, or an instrument whose own year fraction its
/// day count cannot give without a calendar or a termination date (as
/// `check_year_fractions`); the message names the entry's label.
Result<void> check_markets(const Solver& solver);

/// Refuses, at every depth of its pre-solvers, an instrument entry whose rate takes a year
/// fraction of the instrument's that its day count cannot give without a calendar or a
/// termination date: "Instrument '{label}': " and the error of
/// instruments::check_year_fractions.
Result<void> check_year_fractions(const Solver& solver);

/// Refuses, at every depth of its pre-solvers, an instrument entry whose rate the solver's
/// curves give none of (`check_entry_rate`): what `iterate` asks of the curves before its first
/// pass. The refusals depend on the curves' dates, not on their node values, which the solve
/// moves. Call it on a solver that `check_layout` accepts.
Result<void> check_entry_rates(const Solver& solver);
/// Refuses an entry of the solver's own (not of its pre-solvers) whose instrument has no rate on
/// its curves (instruments::check_figure): "Instrument '{label}': " and the instrument's
/// refusal. Delta and gamma map to quotes that must exist. Call it on a solver
/// that `check_layout` accepts.
Result<void> check_entry_figures(const Solver& solver);
/// Refuses the entry `e` of the solver's own when its instrument has no rate on its curves
/// (instruments::check_figure: "Instrument '{label}': " and the instrument's refusal), or
/// when its rate would ask one of the solver's curves for a year fraction its day count cannot
/// give without a calendar or a termination date (`check_entry_year_fractions`).
Result<void> check_entry_rate(const Solver& solver, const InstrumentEntry& e);
/// Refuses the entry `e` when its rate would ask one of the solver's curves for a year fraction
/// its day count cannot give without a calendar or a termination date (the entry priced once
/// through curves::CheckingCurve views when some curve may refuse a query; the dates asked do
/// not depend on the node values): "Instrument '{label}': " and the curve's refusal, naming its
/// class.
Result<void> check_entry_year_fractions(const Solver& solver, const InstrumentEntry& e);
/// Refuses an instrument whose value on the solver's curve 0 discounting and curve 1 (else
/// curve 0) forecasting, as delta and gamma value it, would ask a curve for a year fraction its
/// day count cannot give without a calendar or a termination date: the curve's refusal, naming
/// its class.
Result<void> check_value_year_fractions(const Solver& solver,
                                        const instruments::Instrument& instrument);

/// Refuses weights other than one per instrument, each finite and not negative: "weights[{i}]
/// is {value}; a weight must be finite and at least 0 (0 leaves its instrument out)", and
/// weights that are all 0: "weights are all 0: at least one instrument must have a weight above
/// 0".
Result<void> check_weights(const std::vector<double>& weights, std::size_t instruments);

/// Refuses curves and FX rates that would name one variable for two unknowns (a variable is
/// named by its curve's id and its node's place among the curve's free nodes, or by its FX
/// pair): "{what} needs curves with distinct ids: curves {j} and {i} are both '{id}'" for two
/// curves of one id that both have free nodes, else "{what} names one variable '{name}' for two
/// unknowns: {a node of curve j ('id')|an FX rate} and {...}".
Result<void> check_variable_names(const Solver& solver, std::string_view what);

/// As check_variable_names with "iterate" (with " of pre_solvers[{i}]" for each level of
/// pre-solvers) for the solver and each pre-solver that has curves, instruments and unknowns:
/// the solves that iterate runs.
Result<void> check_solve_variables(const Solver& solver);

/// Checks what a solver read from a document may get wrong, at every depth of its pre-solvers:
/// each curve position of an entry names one of its curves, and its weights are none or at least
/// one per instrument.
Result<void> check_layout(const Solver& solver);

/// Returns sqrt(max / min) of the squared column norms over the first `n` columns: 0 without
/// rows or columns, infinity when a column is (nearly) zero (`zero_columns`).
double compute_condition_number(const std::vector<std::vector<double>>& rows, std::size_t n);

/// Returns, in order, those of the first `n` columns of `rows` that no row moves: their squared
/// norm is below 1e-300, which makes the condition number infinite.
std::vector<std::size_t> zero_columns(std::span<const std::vector<double>> rows, std::size_t n);

/// Returns unknown `j` of the solver (a column of its Jacobian) in words: "the node of curve
/// '{id}' on {date} (variable '{name}')", or "the FX rate '{name}'" past the curve nodes.
std::string describe_unknown(const Solver& solver, std::size_t j);

}  // namespace korb::solver
