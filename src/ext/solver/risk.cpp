// SPDX-License-Identifier: MIT
#include "solver/risk.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "autodiff/dual.hpp"
#include "autodiff/linalg.hpp"
#include "core/format.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/stopping_curve.hpp"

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

// The refusal of a Jacobian that `what` cannot invert, for `reason`.
Error not_invertible(const char* what, const std::string& reason) {
  return Error{std::string(what) + " cannot invert the Jacobian: " + reason};
}

// Refuses the Jacobian's first n rows and columns (n calibrating instruments) where they have no
// inverse: an entry that is not finite, an unknown that no calibrating rate moves (a zero
// column, named), a calibrating rate that moves with no unknown (a zero row, named), or a
// condition number at which the solve keeps no digit (one over the machine epsilon or more).
// Returns the factors of their transpose, whose solves are those of dsolve_f64 bit for bit.
Result<autodiff::BandLU> factored_transpose(const char* what, const Solver& s,
                                            const Matrix& jacobian) {
  const std::size_t n = s.instruments.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (std::isfinite(jacobian[i][j])) continue;
      return not_invertible(what, "its entry [" + std::to_string(i) + "][" + std::to_string(j) +
                                      "], the derivative of the rate of instrument '" +
                                      s.instruments[i].label + "' by " + describe_unknown(s, j) +
                                      ", is " + format_plain(jacobian[i][j]));
    }
  }
  const std::span<const std::vector<double>> rows(jacobian.data(), n);
  if (const std::vector<std::size_t> zero = zero_columns(rows, n); !zero.empty())
    return not_invertible(
        what, "no calibrating instrument's rate moves " + describe_unknown(s, zero.front()));
  for (std::size_t i = 0; i < n; ++i) {
    const auto first = jacobian[i].begin();
    if (std::all_of(first, first + static_cast<std::ptrdiff_t>(n),
                    [](double x) { return x == 0.0; }))
      return not_invertible(what, "the rate of instrument '" + s.instruments[i].label +
                                      "' moves with none of the unknowns");
  }
  const std::size_t band = n == 0 ? 0 : n - 1;
  autodiff::BandMatrix t(n, band, band);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) t.at(j, i) = jacobian[i][j];
  }
  autodiff::BandLU lu(std::move(t));
  // The estimate never exceeds the true condition number.
  const double cond = lu.condition_estimate();
  if (!(cond * std::numeric_limits<double>::epsilon() < 1.0)) {
    const std::string how = std::isinf(cond) ? "singular"
                                             : "singular to working precision (condition number "
                                               "at least " +
                                                   format_exp(cond, 2) + ")";
    return not_invertible(
        what, "it is " + how + ": the calibrating instruments do not fix the unknowns one by one");
  }
  return lu;
}

// The refusal of a figure that is not finite at `where` ("[2]", "[1][3]").
Error not_finite(const char* what, const std::string& where, double x) {
  return Error{std::string(what) + " has no figure: its entry " + where + " is " + format_plain(x) +
               ", the instrument's value or a calibrating rate having derivatives by the "
               "unknowns that are not finite"};
}

Error interrupted(const char* what) { return Error{std::string(what) + " interrupted"}; }

// Copies of the solver's curves whose free nodes are the Dual variables of `vars`.
std::vector<CurveRef> dual_curves(const Solver& s, const autodiff::VarsPtr& vars) {
  std::vector<CurveRef> curves = s.curves;
  const std::vector<std::size_t> offsets = variable_offsets(curves);
  for (std::size_t c = 0; c < curves.size(); ++c) write_dual_nodes(curves[c], vars, offsets[c]);
  return curves;
}

using Views = std::vector<curves::StoppingCurve>;

// Views of `curves`, in their order, that ask `stop` before each query.
Views stopping_views(const std::vector<CurveRef>& curves, StopLatch& stop) {
  Views out;
  out.reserve(curves.size());
  for (const CurveRef& c : curves) out.emplace_back(as_query(c), stop);
  return out;
}

// The instrument's value with view 0 discounting and view 1 (else view 0) forecasting.
Number value_on(const Views& curves, const instruments::Instrument& instrument,
                const fx::FXRates* fx) {
  if (curves.empty()) index_out_of_bounds(0, 0);
  const curves::CurveQuery& disc = curves[0];
  const curves::CurveQuery& forecast = curves.size() > 1 ? curves[1] : disc;
  return instruments::npv(instrument, instruments::PricingCurves{disc, forecast, fx});
}

// The entry's rate on the views at its curve positions.
Number entry_rate_on(const InstrumentEntry& e, const Views& curves, const fx::FXRates* fx) {
  const auto at = [&](std::size_t i) -> const curves::CurveQuery& {
    return curves[checked_index(i, curves.size())];
  };
  return instruments::rate(e.instrument, entry_curves(e, at, fx));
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

namespace {

// What delta and gamma check before they value anything, in this order; the factors of the
// transposed Jacobian when all is well.
Result<autodiff::BandLU> checked_inputs(const char* what, const Solver& solver,
                                        const instruments::Instrument& instrument,
                                        const Matrix& jacobian) {
  if (Result<void> ok = check_square(what, solver); !ok) return unexpected(ok.error());
  if (Result<void> ok = check_inputs(what, solver, jacobian); !ok) return unexpected(ok.error());
  if (Result<void> ok = check_value_year_fractions(solver, instrument); !ok)
    return unexpected(ok.error());
  if (Result<void> ok = check_entry_figures(solver); !ok) return unexpected(ok.error());
  return factored_transpose(what, solver, jacobian);
}

}  // namespace

Result<std::vector<double>> compute_delta(const Solver& solver,
                                          const instruments::Instrument& instrument,
                                          const Matrix& jacobian, StopCheck stop) {
  Result<autodiff::BandLU> lu = checked_inputs("delta", solver, instrument, jacobian);
  if (!lu) return unexpected(lu.error());
  const std::size_t n = solver.instruments.size();
  const autodiff::VarsPtr vars = solver.build_var_names();
  const std::vector<CurveRef> curves = dual_curves(solver, vars);
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  StopLatch latch(stop);
  const Number value = value_on(stopping_views(curves, latch), instrument, fx);
  if (latch.stopped()) return interrupted("delta");
  std::vector<double> x = autodiff::dsolve_band_f64(*lu, gradient_of(value, vars, n));
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i])) return not_finite("delta", "[" + std::to_string(i) + "]", x[i]);
  }
  return x;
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

// The curves and FX rates of a second-order valuation on the variables at `support` (ascending
// positions in `vars`, with every FX rate): Dual2 nodes on the set `sub` of those variables.
struct SecondOrderMarket {
  autodiff::VarsPtr sub;
  std::vector<CurveRef> curves;
  std::optional<fx::FXRates> fx;
};

SecondOrderMarket second_order_market(const Solver& solver, const autodiff::VarsPtr& vars,
                                      const std::vector<std::size_t>& support) {
  const std::size_t u = total_unknowns(solver.curves);
  std::vector<std::string> names;
  names.reserve(support.size());
  std::vector<std::size_t> slots(u, autodiff::VarSet::npos);
  for (std::size_t a = 0; a < support.size(); ++a) {
    names.push_back(vars->name(checked_index(support[a], vars->size())));
    if (support[a] < u) slots[support[a]] = a;
  }
  SecondOrderMarket out{autodiff::VarSet::from_distinct(std::move(names)), solver.curves, {}};
  const std::vector<std::size_t> offsets = variable_offsets(out.curves);
  for (std::size_t c = 0; c < out.curves.size(); ++c)
    write_dual2_nodes(out.curves[c], out.sub, offsets[c], slots);
  if (solver.fx_rates) {
    const fx::FXRates lifted = detail::lifted_to_dual2(*solver.fx_rates);
    std::vector<Number> rates;
    for (const Number& r : lifted.rates()) {
      const Dual2* d = std::get_if<Dual2>(&r);
      rates.push_back(d == nullptr ? r : Number(autodiff::to_new_vars(*d, out.sub)));
    }
    out.fx = fx::FXRates::from_stored(lifted.pairs(), std::move(rates), lifted.settlement(),
                                      lifted.currencies());
  }
  return out;
}

// The second-order market of the support last asked for, built again only when the support
// changes: on a spline curve every price depends on every node, and one market (the longest
// step between stop checks) then serves the value and every calibrating rate.
class MarketCache {
 public:
  const SecondOrderMarket& at(const Solver& solver, const autodiff::VarsPtr& vars,
                              const std::vector<std::size_t>& support) {
    if (market_ && support == support_) return *market_;
    market_.reset();
    market_ = second_order_market(solver, vars, support);
    support_ = support;
    return *market_;
  }

 private:
  std::vector<std::size_t> support_;
  std::optional<SecondOrderMarket> market_;
};

// Adds k x the second derivatives of `price` by the variables at `support` (ascending positions
// in `vars`) to `s`. Only those variables vary (with every FX rate): a node that a price does
// not depend on to first order has no second-order part either, and leaving it out makes
// each second-order operation cost the square of the support, not of all unknowns. The curves
// ask `stop` before each query; stopped, `s` is left part added.
template <class Price>
void add_second_order(Matrix& s, const Solver& solver, const autodiff::VarsPtr& vars,
                      std::vector<std::size_t> support, double k, StopLatch& stop,
                      MarketCache& markets, Price price) {
  const std::size_t u = total_unknowns(solver.curves);
  for (std::size_t p = u; p < s.size(); ++p) support.push_back(p);
  if (support.empty()) return;
  const SecondOrderMarket& market = markets.at(solver, vars, support);
  const Number value =
      price(stopping_views(market.curves, stop), market.fx ? &*market.fx : nullptr);
  const Dual2* v = std::get_if<Dual2>(&value);
  if (v == nullptr || stop.stopped()) return;
  const Dual2 x = v->vars == market.sub ? *v : autodiff::to_new_vars(*v, market.sub);
  const std::size_t w = support.size();
  if (x.dual2.size() != w * w) index_out_of_bounds(w * w, x.dual2.size());
  // dual2 holds half of each second derivative.
  const double f = 2.0 * k;
  for (std::size_t a = 0; a < w; ++a) {
    std::vector<double>& row = s[support[a]];
    for (std::size_t b = 0; b < w; ++b) row[support[b]] += f * x.dual2[a * w + b];
  }
}

// M = the inverse of the transposed Jacobian from its factors, column by column; `stop` is
// asked before each column, and nothing is returned once it answered true.
std::optional<Matrix> inverse_of(const autodiff::BandLU& lu, std::size_t n, StopLatch& stop) {
  Matrix m(n, std::vector<double>(n, 0.0));
  std::vector<double> column(n, 0.0);
  for (std::size_t p = 0; p < n; ++p) {
    if (stop()) return std::nullopt;
    std::fill(column.begin(), column.end(), 0.0);
    column[p] = 1.0;
    lu.solve_in_place(column);
    for (std::size_t r = 0; r < n; ++r) m[r][p] = column[r];
  }
  return m;
}

// S = H - sum_i delta_i R_i: the value's node Hessian less the quotes' curvature weighted by
// the deltas (a quote that is nonlinear in the nodes moves the nodes to second order). The
// curves on which `curves` (Dual on `vars`) and the second-order valuations price ask `stop`
// before each query, and `stop` is asked before each calibrating instrument; stopped, the
// figure is to be discarded.
Result<Matrix> curvature(const Solver& solver, const instruments::Instrument& instrument,
                         const autodiff::VarsPtr& vars, const std::vector<CurveRef>& curves,
                         const std::vector<double>& g, const std::vector<double>& delta,
                         StopLatch& stop) {
  const std::size_t n = solver.instruments.size();
  const std::size_t u = total_unknowns(solver.curves);
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  Matrix s(n, std::vector<double>(n, 0.0));
  MarketCache markets;
  add_second_order(
      s, solver, vars, support_of(g, u), 1.0, stop, markets,
      [&](const Views& c, const fx::FXRates* f) { return value_on(c, instrument, f); });
  for (std::size_t i = 0; i < n; ++i) {
    if (stop()) return s;
    if (delta[i] == 0.0) continue;
    const InstrumentEntry& e = solver.instruments[i];
    if (Result<void> ok = check_entry_rate(solver, e); !ok) return unexpected(ok.error());
    const std::vector<double> r =
        gradient_of(entry_rate_on(e, stopping_views(curves, stop), fx), vars, n);
    add_second_order(s, solver, vars, support_of(r, u), -delta[i], stop, markets,
                     [&](const Views& c, const fx::FXRates* f) { return entry_rate_on(e, c, f); });
  }
  return s;
}

// G = M S M^T, formed as M (S M^T); S is symmetric, so the upper triangle is mirrored. `stop`
// is asked before each row of either product; nothing is returned once it answered true.
std::optional<Matrix> sandwich(const Matrix& m, const Matrix& s, StopLatch& stop) {
  const std::size_t n = m.size();
  Matrix w(n, std::vector<double>(n, 0.0));
  for (std::size_t j = 0; j < n; ++j) {
    if (stop()) return std::nullopt;
    for (std::size_t c = 0; c < n; ++c) {
      double acc = 0.0;
      for (std::size_t k = 0; k < n; ++k) acc += s[j][k] * m[c][k];
      w[j][c] = acc;
    }
  }
  Matrix out(n, std::vector<double>(n, 0.0));
  for (std::size_t r = 0; r < n; ++r) {
    if (stop()) return std::nullopt;
    for (std::size_t c = r; c < n; ++c) {
      double acc = 0.0;
      for (std::size_t j = 0; j < n; ++j) acc += m[r][j] * w[j][c];
      out[r][c] = acc;
      out[c][r] = acc;
    }
  }
  return out;
}

}  // namespace

Result<Matrix> compute_gamma(const Solver& solver, const instruments::Instrument& instrument,
                             const Matrix& jacobian, StopCheck stop) {
  Result<autodiff::BandLU> lu = checked_inputs("gamma", solver, instrument, jacobian);
  if (!lu) return unexpected(lu.error());
  const std::size_t n = solver.instruments.size();
  const autodiff::VarsPtr vars = solver.build_var_names();
  StopLatch latch(stop);
  // First order: the value's gradient, and the supports of every second-order part below.
  const std::vector<CurveRef> curves = dual_curves(solver, vars);
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  const Number value = value_on(stopping_views(curves, latch), instrument, fx);
  if (latch.stopped()) return interrupted("gamma");
  if (!std::holds_alternative<Dual>(value)) return Matrix(n, std::vector<double>(n, 0.0));
  const std::vector<double> g = gradient_of(value, vars, n);
  if (g.size() < n) index_out_of_bounds(n - 1, g.size());

  const std::optional<Matrix> m = inverse_of(*lu, n, latch);
  if (!m) return interrupted("gamma");
  std::vector<double> delta(n, 0.0);
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t j = 0; j < n; ++j) delta[r] += (*m)[r][j] * g[j];
  }
  Result<Matrix> s = curvature(solver, instrument, vars, curves, g, delta, latch);
  if (latch.stopped()) return interrupted("gamma");
  if (!s) return unexpected(s.error());
  std::optional<Matrix> out = sandwich(*m, *s, latch);
  if (!out) return interrupted("gamma");
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) {
      if (std::isfinite((*out)[r][c])) continue;
      return not_finite("gamma", "[" + std::to_string(r) + "][" + std::to_string(c) + "]",
                        (*out)[r][c]);
    }
  }
  return std::move(*out);
}

}  // namespace korb::solver::risk
