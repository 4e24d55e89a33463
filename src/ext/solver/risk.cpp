// SPDX-License-Identifier: MIT
#include "solver/risk.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "autodiff/dual.hpp"
#include "autodiff/linalg.hpp"
#include "core/internal_error.hpp"

namespace korb::solver::risk {

namespace {

std::size_t fx_pair_count(const Solver& s) { return s.fx_rates ? s.fx_rates->pairs().size() : 0; }

// Refuses a solver whose unknowns and calibrating instruments differ in number: the Jacobian
// is then not square, and no quote move maps to a unique node move.
Result<void> check_square(const char* what, const Solver& s) {
  const std::size_t u = total_unknowns(s.curves);
  const std::size_t p = fx_pair_count(s);
  const std::size_t m = s.instruments.size();
  if (u + p == m) return {};
  std::string message = std::string(what) + " needs as many unknowns as calibrating instruments: " +
                        std::to_string(u + p) + " unknowns (" + std::to_string(u) +
                        " curve nodes, " + std::to_string(p) + " FX rates), " + std::to_string(m) +
                        " instruments";
  // The FX rates are unknowns of the risk, though no step moves them: each needs an instrument
  // whose rate reads it.
  if (p > 0 && u + p > m) {
    message +=
        "; each FX rate of the solver is an unknown too: one FX instrument among the entries for "
        "each FX rate squares the system, such as an FXForward delivered on the FX rates' "
        "settlement date with the spot rate as its target";
  }
  return unexpected(std::move(message));
}

// Refuses what the risk cannot be taken with: no curve to value the instrument on, two curves
// whose one id (or ids and node places that spell one name) would name one variable for two
// unknowns, and a Jacobian without n rows of n
// entries for the n calibrating instruments (more are ignored).
Result<void> check_inputs(const char* what, const Solver& s, const Matrix& jacobian) {
  if (s.curves.empty())
    return unexpected(std::string(what) +
                      " needs a solver with a curve to value the instrument on");
  for (std::size_t i = 0; i < s.curves.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (curve_id(s.curves[i]) == curve_id(s.curves[j])) {
        return unexpected(std::string(what) + " needs curves with distinct ids: curves " +
                          std::to_string(j) + " and " + std::to_string(i) + " are both '" +
                          curve_id(s.curves[i]) + "'");
      }
    }
  }
  if (auto names = check_variable_names(s, what); !names) return names;
  const std::size_t n = s.instruments.size();
  if (jacobian.size() < n) {
    return unexpected("jacobian has " + std::to_string(jacobian.size()) + " rows, fewer than the " +
                      std::to_string(n) + " calibrating instruments");
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (jacobian[i].size() < n) {
      return unexpected("jacobian row " + std::to_string(i) + " has " +
                        std::to_string(jacobian[i].size()) + " entries, fewer than the " +
                        std::to_string(n) + " calibrating instruments");
    }
  }
  return {};
}

// The transpose of the first n rows and columns of the Jacobian.
Matrix transposed(const Matrix& jacobian, std::size_t n) {
  if (n > 0 && jacobian.size() < n) index_out_of_bounds(n - 1, jacobian.size());
  Matrix t(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    const std::vector<double>& row = jacobian[i];
    if (row.size() < n) index_out_of_bounds(n - 1, row.size());
    for (std::size_t j = 0; j < n; ++j) t[j][i] = row[j];
  }
  return t;
}

// Copies of the solver's curves whose free nodes are the Dual variables of `vars`.
std::vector<CurveRef> dual_curves(const Solver& s, const autodiff::VarsPtr& vars) {
  std::vector<CurveRef> curves = s.curves;
  const std::vector<std::size_t> offsets = variable_offsets(curves);
  for (std::size_t c = 0; c < curves.size(); ++c) write_dual_nodes(curves[c], vars, offsets[c]);
  return curves;
}

// The instrument's value with curve 0 discounting and curve 1 (else curve 0) forecasting.
Number value_on(const std::vector<CurveRef>& curves, const instruments::Instrument& instrument,
                const fx::FXRates* fx) {
  if (curves.empty()) index_out_of_bounds(0, 0);
  const curves::CurveQuery& disc = as_query(curves[0]);
  const curves::CurveQuery& forecast = curves.size() > 1 ? as_query(curves[1]) : disc;
  return instruments::npv(instrument, instruments::PricingCurves{disc, forecast, fx});
}

// The gradient of a Dual on `vars` (read by name when the value came out on another set); n
// zeros when the value carries no first-order derivatives.
std::vector<double> gradient_of(const Number& x, const autodiff::VarsPtr& vars, std::size_t n) {
  if (const Dual* d = std::get_if<Dual>(&x)) {
    return d->vars == vars ? d->dual : autodiff::to_new_vars(*d, vars).dual;
  }
  return std::vector<double>(n, 0.0);
}

}  // namespace

namespace detail {

fx::FXRates lifted_to_dual2(const fx::FXRates& fx) {
  std::vector<Number> rates;
  rates.reserve(fx.rates().size());
  for (const Number& r : fx.rates()) {
    if (const Dual* d = std::get_if<Dual>(&r)) {
      Dual2 x = Dual2::new_from(d->vars, d->real);
      x.dual = d->dual;
      rates.emplace_back(std::move(x));
    } else {
      rates.push_back(r);
    }
  }
  return fx::FXRates::from_stored(fx.pairs(), std::move(rates), fx.settlement(), fx.currencies());
}

}  // namespace detail

Result<void> check_valued(const char* what, const Solver& solver,
                          const instruments::Instrument& instrument) {
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  Result<void> market = instruments::check_market(instrument, instruments::Pricing::Npv, fx, false);
  if (market) return market;
  const std::string kind = instruments::class_name(instrument);
  if (instruments::needs_second_leg(instrument)) {
    return unexpected(std::string(what) +
                      " values the instrument with the solver's curve 0 discounting and curve 1 "
                      "forecasting only, without a second leg's curves: the risk of this " +
                      kind + " is not available this way");
  }
  if (fx == nullptr && instruments::needs_fx_rates(instrument)) {
    return unexpected(std::string(what) +
                      " values the instrument with the solver's FX rates, and the solver holds "
                      "none: the risk of this " +
                      kind + " needs a solver built with fx_rates");
  }
  return market;
}

Result<std::vector<double>> compute_delta(const Solver& solver,
                                          const instruments::Instrument& instrument,
                                          const Matrix& jacobian) {
  if (Result<void> ok = check_square("delta", solver); !ok) return unexpected(ok.error());
  if (Result<void> ok = check_inputs("delta", solver, jacobian); !ok) return unexpected(ok.error());
  if (Result<void> ok = check_value_year_fractions(solver, instrument); !ok)
    return unexpected(ok.error());
  if (Result<void> ok = check_entry_figures(solver); !ok) return unexpected(ok.error());
  const std::size_t n = solver.instruments.size();
  const autodiff::VarsPtr vars = solver.build_var_names();
  const std::vector<CurveRef> curves = dual_curves(solver, vars);
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  const std::vector<double> g = gradient_of(value_on(curves, instrument, fx), vars, n);
  return autodiff::dsolve_f64(transposed(jacobian, n), g);
}

namespace {

// The positions below `u` at which a gradient is not zero (NaN included), ascending.
std::vector<std::size_t> support_of(const std::vector<double>& g, std::size_t u) {
  std::vector<std::size_t> out;
  for (std::size_t p = 0; p < u && p < g.size(); ++p) {
    if (!(g[p] == 0.0)) out.push_back(p);
  }
  return out;
}

// Adds k x the second derivatives of `price` by the variables at `support` (ascending positions
// in `vars`) to `s`. Only those variables vary (with every FX rate): a node that a price does
// not depend on to first order has no second-order part either, and leaving it out makes
// each second-order operation cost the square of the support, not of all unknowns.
template <class Price>
void add_second_order(Matrix& s, const Solver& solver, const autodiff::VarsPtr& vars,
                      std::vector<std::size_t> support, double k, Price price) {
  const std::size_t u = total_unknowns(solver.curves);
  for (std::size_t p = u; p < s.size(); ++p) support.push_back(p);
  if (support.empty()) return;
  std::vector<std::string> names;
  names.reserve(support.size());
  std::vector<std::size_t> slots(u, autodiff::VarSet::npos);
  for (std::size_t a = 0; a < support.size(); ++a) {
    names.push_back(vars->name(checked_index(support[a], vars->size())));
    if (support[a] < u) slots[support[a]] = a;
  }
  const autodiff::VarsPtr sub = autodiff::VarSet::from_distinct(std::move(names));
  std::vector<CurveRef> curves = solver.curves;
  const std::vector<std::size_t> offsets = variable_offsets(curves);
  for (std::size_t c = 0; c < curves.size(); ++c)
    write_dual2_nodes(curves[c], sub, offsets[c], slots);
  std::optional<fx::FXRates> fx;
  if (solver.fx_rates) {
    const fx::FXRates lifted = detail::lifted_to_dual2(*solver.fx_rates);
    std::vector<Number> rates;
    for (const Number& r : lifted.rates()) {
      const Dual2* d = std::get_if<Dual2>(&r);
      rates.push_back(d == nullptr ? r : Number(autodiff::to_new_vars(*d, sub)));
    }
    fx = fx::FXRates::from_stored(lifted.pairs(), std::move(rates), lifted.settlement(),
                                  lifted.currencies());
  }

  const Number value = price(curves, fx ? &*fx : nullptr);
  const Dual2* v = std::get_if<Dual2>(&value);
  if (v == nullptr) return;
  const Dual2 x = v->vars == sub ? *v : autodiff::to_new_vars(*v, sub);
  const std::size_t w = support.size();
  if (x.dual2.size() != w * w) index_out_of_bounds(w * w, x.dual2.size());
  // dual2 holds half of each second derivative.
  const double f = 2.0 * k;
  for (std::size_t a = 0; a < w; ++a) {
    std::vector<double>& row = s[support[a]];
    for (std::size_t b = 0; b < w; ++b) row[support[b]] += f * x.dual2[a * w + b];
  }
}

}  // namespace

Result<Matrix> compute_gamma(const Solver& solver, const instruments::Instrument& instrument,
                             const Matrix& jacobian) {
  if (Result<void> ok = check_square("gamma", solver); !ok) return unexpected(ok.error());
  if (Result<void> ok = check_inputs("gamma", solver, jacobian); !ok) return unexpected(ok.error());
  if (Result<void> ok = check_value_year_fractions(solver, instrument); !ok)
    return unexpected(ok.error());
  if (Result<void> ok = check_entry_figures(solver); !ok) return unexpected(ok.error());
  const std::size_t n = solver.instruments.size();
  const std::size_t u = total_unknowns(solver.curves);
  const autodiff::VarsPtr vars = solver.build_var_names();
  // First order: the value's gradient, and the supports of every second-order part below.
  const std::vector<CurveRef> curves = dual_curves(solver, vars);
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  const Number value = value_on(curves, instrument, fx);
  if (!std::holds_alternative<Dual>(value)) return Matrix(n, std::vector<double>(n, 0.0));
  const std::vector<double> g = gradient_of(value, vars, n);
  if (g.size() < n) index_out_of_bounds(n - 1, g.size());

  // M = the inverse of the transposed Jacobian, column by column; delta = M g.
  const Matrix t = transposed(jacobian, n);
  Matrix m(n, std::vector<double>(n, 0.0));
  std::vector<double> unit(n, 0.0);
  for (std::size_t p = 0; p < n; ++p) {
    unit[p] = 1.0;
    const std::vector<double> column = autodiff::dsolve_f64(t, unit);
    unit[p] = 0.0;
    for (std::size_t r = 0; r < n; ++r) m[r][p] = column[r];
  }
  std::vector<double> delta(n, 0.0);
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t j = 0; j < n; ++j) delta[r] += m[r][j] * g[j];
  }

  // S = H - sum_i delta_i R_i: the value's node Hessian less the quotes' curvature weighted by
  // the deltas (a quote that is nonlinear in the nodes moves the nodes to second order).
  Matrix s(n, std::vector<double>(n, 0.0));
  add_second_order(s, solver, vars, support_of(g, u), 1.0,
                   [&](const std::vector<CurveRef>& c, const fx::FXRates* f) {
                     return value_on(c, instrument, f);
                   });
  for (std::size_t i = 0; i < n; ++i) {
    if (delta[i] == 0.0) continue;
    const InstrumentEntry& e = solver.instruments[i];
    if (Result<void> ok = check_entry_rate(solver, e); !ok) return unexpected(ok.error());
    const std::vector<double> r = gradient_of(entry_rate(e, curves, fx), vars, n);
    add_second_order(
        s, solver, vars, support_of(r, u), -delta[i],
        [&](const std::vector<CurveRef>& c, const fx::FXRates* f) { return entry_rate(e, c, f); });
  }

  // G = M S M^T, formed as M (S M^T); S is symmetric, so the upper triangle is mirrored.
  Matrix w(n, std::vector<double>(n, 0.0));
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t c = 0; c < n; ++c) {
      double acc = 0.0;
      for (std::size_t k = 0; k < n; ++k) acc += s[j][k] * m[c][k];
      w[j][c] = acc;
    }
  }
  Matrix out(n, std::vector<double>(n, 0.0));
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = r; c < n; ++c) {
      double acc = 0.0;
      for (std::size_t j = 0; j < n; ++j) acc += m[r][j] * w[j][c];
      out[r][c] = acc;
      out[c][r] = acc;
    }
  }
  return out;
}

}  // namespace korb::solver::risk
