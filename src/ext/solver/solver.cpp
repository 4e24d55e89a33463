// SPDX-License-Identifier: MIT
#include "solver/solver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "autodiff/linalg.hpp"
#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "core/search_status.hpp"
#include "marketcurves/checking_curve.hpp"
#include "marketcurves/fx/pair.hpp"

namespace korb::solver {

std::string default_label(std::size_t position) { return "inst_" + std::to_string(position); }

namespace {

using Matrix = std::vector<std::vector<double>>;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Returns whether every free node still holds its default: 1 for discount factors, else 0.
bool at_default(const CurveRef& curve) {
  const double base = std::holds_alternative<curves::DiscountCurve>(curve) ? 1.0 : 0.0;
  const std::vector<double> values = get_node_values(curve);
  for (std::size_t i = first_free_node(curve); i < values.size(); ++i) {
    if (!(std::abs(values[i] - base) < 1e-12)) return false;
  }
  return true;
}

// Days a year of the first guess: a discount curve starts at exp(-g x days / 365.25), and a
// forward curve at a forward of g / 365.25 a day, whose discount factors are the same.
constexpr double kGuessDaysPerYear = 365.25;

// Starts curves that were never moved from a flat rate g (a decimal a year): discount factors
// exp(-g x days / 365.25), a forward curve's forwards a day g / 365.25 (its node values are
// forwards a calendar day), every other kind g at every node.
void apply_initial_guess(std::vector<CurveRef>& curves,
                         const std::vector<InstrumentEntry>& entries) {
  double g = 0.0;
  for (const InstrumentEntry& e : entries) g += e.target;
  g /= static_cast<double>(entries.size());
  // Targets of that size are percentages.
  if (std::abs(g) > 0.1) g /= 100.0;
  for (CurveRef& curve : curves) {
    if (!at_default(curve)) continue;
    std::vector<double> values = get_node_values(curve);
    const curves::Nodes& nodes = curve_nodes(curve);
    if (std::holds_alternative<curves::DiscountCurve>(curve)) {
      for (std::size_t i = 1; i < values.size(); ++i) {
        const double days = static_cast<double>(days_between(nodes.date(0), nodes.date(i)));
        values[i] = std::exp(-g * days / kGuessDaysPerYear);
      }
    } else if (std::holds_alternative<curves::ForwardCurve>(curve)) {
      for (double& v : values) v = g / kGuessDaysPerYear;
    } else {
      for (double& v : values) v = g;
    }
    write_node_values(curve, values);
  }
}

// Replaces each FX rate by a dual on `vars` with a unit gradient at position u + i.
void make_dual_fx_rates(fx::FXRates& fx, const autodiff::VarsPtr& vars, std::size_t u) {
  std::vector<Number> rates;
  rates.reserve(fx.rates().size());
  for (std::size_t i = 0; i < fx.rates().size(); ++i) {
    Dual d{vars, std::vector<double>(vars->size(), 0.0), autodiff::real(fx.rates()[i])};
    if (u + i < d.dual.size()) d.dual[u + i] = 1.0;
    rates.emplace_back(std::move(d));
  }
  fx = fx::FXRates::from_stored(fx.pairs(), std::move(rates), fx.settlement(), fx.currencies());
}

const curves::CurveQuery& curve_at(const std::vector<CurveRef>& curves, std::size_t idx) {
  return as_query(curves[checked_index(idx, curves.size())]);
}

}  // namespace

namespace {

// Adds the solvers of `solver` to `count`, stopping once it passes `limit`.
void count_solvers(const Solver& solver, std::size_t limit, std::size_t& count) {
  if (++count > limit) return;
  for (const Solver& pre : solver.pre_solvers) {
    count_solvers(pre, limit, count);
    if (count > limit) return;
  }
}

}  // namespace

std::size_t solver_count(const Solver& solver, std::size_t limit) {
  std::size_t count = 0;
  count_solvers(solver, limit, count);
  return count;
}

Error too_many_pre_solvers() {
  return Error{"pre_solvers hold more than " + std::to_string(kMaxPreSolverCount) +
               " solvers at all depths together"};
}

std::size_t pre_solver_depth(const Solver& solver) {
  std::size_t deepest = 0;
  for (const Solver& pre : solver.pre_solvers)
    deepest = std::max(deepest, pre_solver_depth(pre) + 1);
  return deepest;
}

Result<void> check_nesting(const Solver& solver) {
  // The solver itself is one of the solvers counted; it is not one of its pre-solvers.
  if (solver_count(solver, kMaxPreSolverCount + 1) > kMaxPreSolverCount + 1)
    return too_many_pre_solvers();
  if (pre_solver_depth(solver) <= kMaxPreSolverDepth) return {};
  return Error{"pre_solvers nested deeper than " + std::to_string(kMaxPreSolverDepth) + " levels"};
}

Result<void> check_tolerances(const Solver& solver) {
  if (auto r = check_number(solver.func_tol, NumberRule::NonNegative, "func_tol"); !r) return r;
  return check_number(solver.grad_tol, NumberRule::NonNegative, "grad_tol");
}

Result<void> check_weight_count(std::size_t weights, std::size_t instruments) {
  if (weights == instruments) return {};
  return Error{"weights has " + std::to_string(weights) + " entries but the solver has " +
               std::to_string(instruments) + " instruments"};
}

Result<void> check_markets(const Solver& solver) {
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  for (const InstrumentEntry& e : solver.instruments) {
    const korb::curves::CurveQuery* disc = e.disc_curve_idx < solver.curves.size()
                                               ? &as_query(solver.curves[e.disc_curve_idx])
                                               : nullptr;
    Result<void> priced = instruments::check_market(e.instrument, instruments::Pricing::Rate, fx,
                                                    e.leg2_disc_curve_idx.has_value(), disc);
    if (!priced) return Error{"Instrument '" + e.label + "': " + priced.error()};
  }
  return {};
}

Result<void> check_year_fractions(const Solver& solver) {
  for (const Solver& pre : solver.pre_solvers) {
    if (auto checked = check_year_fractions(pre); !checked) return checked;
  }
  for (const InstrumentEntry& e : solver.instruments) {
    Result<void> f = instruments::check_year_fractions(e.instrument, instruments::Pricing::Rate);
    if (!f) return Error{"Instrument '" + e.label + "': " + f.error()};
  }
  return {};
}

Result<void> check_weights(const std::vector<double>& weights, std::size_t instruments) {
  if (auto count = check_weight_count(weights.size(), instruments); !count) return count;
  return check_fit_weights(weights, "instrument");
}

Result<void> check_layout(const Solver& solver) {
  for (const Solver& pre : solver.pre_solvers) {
    if (auto checked = check_layout(pre); !checked) return checked;
  }
  // A solve without curves, instruments or unknowns prices nothing and ends at once.
  const std::size_t n = solver.curves.size();
  if (n == 0 || solver.instruments.empty() || total_unknowns(solver.curves) == 0) return {};
  for (const InstrumentEntry& e : solver.instruments) {
    for (const std::optional<std::size_t> idx :
         {std::optional(e.disc_curve_idx), e.forecast_curve_idx, e.leg2_disc_curve_idx,
          e.leg2_forecast_curve_idx}) {
      if (idx && *idx >= n) {
        return Error{"Instrument '" + e.label + "': curve index " + std::to_string(*idx) +
                     " out of range (have " + std::to_string(n) + " curves)"};
      }
    }
  }
  if (auto priced = check_markets(solver); !priced) return priced;
  if (!solver.weights.empty() && solver.weights.size() < solver.instruments.size())
    return check_weight_count(solver.weights.size(), solver.instruments.size());
  return {};
}

namespace {

// The class names of the curve kinds, for the checking views.
constexpr const char* kCurveNames[] = {"DiscountCurve", "LineCurve", "CreditImpliedCurve",
                                       "ForwardCurve"};
static_assert(std::size(kCurveNames) == std::variant_size_v<CurveRef>);

bool any_may_refuse(const std::vector<CurveRef>& curves) {
  return std::any_of(curves.begin(), curves.end(),
                     [](const CurveRef& c) { return as_query(c).may_refuse_queries(); });
}

std::vector<curves::CheckingCurve> checking_views(const std::vector<CurveRef>& curves) {
  std::vector<curves::CheckingCurve> out;
  out.reserve(curves.size());
  for (const CurveRef& c : curves) out.emplace_back(as_query(c), kCurveNames[c.index()]);
  return out;
}

// The first refusal kept by the views, or success.
Result<void> first_refusal(const std::vector<curves::CheckingCurve>& views) {
  for (const curves::CheckingCurve& v : views) {
    if (!v.result()) return v.result();
  }
  return {};
}

}  // namespace

Result<void> check_entry_year_fractions(const Solver& solver, const InstrumentEntry& e) {
  if (!any_may_refuse(solver.curves)) return {};
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  const std::vector<curves::CheckingCurve> views = checking_views(solver.curves);
  const auto at = [&](std::size_t i) -> const curves::CurveQuery& {
    return views[checked_index(i, views.size())];
  };
  instruments::rate(e.instrument, entry_curves(e, at, fx));
  if (Result<void> f = first_refusal(views); !f)
    return Error{"Instrument '" + e.label + "': " + f.error()};
  return {};
}

namespace {

Result<void> check_entry_figure(const Solver& solver, const InstrumentEntry& e) {
  // A position past the curves is check_layout's to refuse.
  const std::size_t n = solver.curves.size();
  for (const std::optional<std::size_t> idx :
       {std::optional(e.disc_curve_idx), e.forecast_curve_idx, e.leg2_disc_curve_idx,
        e.leg2_forecast_curve_idx}) {
    if (idx && *idx >= n) return {};
  }
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  const auto at = [&](std::size_t i) -> const curves::CurveQuery& {
    return curve_at(solver.curves, i);
  };
  if (Result<void> f = instruments::check_figure(e.instrument, instruments::Pricing::Rate,
                                                 entry_curves(e, at, fx));
      !f)
    return Error{"Instrument '" + e.label + "': " + f.error()};
  return {};
}

}  // namespace

Result<void> check_entry_figures(const Solver& solver) {
  for (const InstrumentEntry& e : solver.instruments) {
    if (auto checked = check_entry_figure(solver, e); !checked) return checked;
  }
  return {};
}

Result<void> check_entry_rate(const Solver& solver, const InstrumentEntry& e) {
  if (auto checked = check_entry_figure(solver, e); !checked) return checked;
  return check_entry_year_fractions(solver, e);
}

Result<void> check_entry_rates(const Solver& solver) {
  for (const Solver& pre : solver.pre_solvers) {
    if (auto checked = check_entry_rates(pre); !checked) return checked;
  }
  // A solve without curves, instruments or unknowns prices nothing and ends at once.
  if (solver.curves.empty() || total_unknowns(solver.curves) == 0) return {};
  for (const InstrumentEntry& e : solver.instruments) {
    if (auto checked = check_entry_rate(solver, e); !checked) return checked;
  }
  return {};
}

Result<void> check_value_year_fractions(const Solver& solver,
                                        const instruments::Instrument& instrument) {
  if (solver.curves.empty() || !any_may_refuse(solver.curves)) return {};
  const std::vector<curves::CheckingCurve> views = checking_views(solver.curves);
  const curves::CurveQuery& disc = views[0];
  const curves::CurveQuery& forecast = views.size() > 1 ? views[1] : disc;
  const fx::FXRates* fx = solver.fx_rates ? &*solver.fx_rates : nullptr;
  instruments::npv(instrument, instruments::PricingCurves{disc, forecast, fx});
  return first_refusal(views);
}

Number entry_rate(const InstrumentEntry& e, const std::vector<CurveRef>& curves,
                  const fx::FXRates* fx) {
  const auto at = [&](std::size_t i) -> const curves::CurveQuery& { return curve_at(curves, i); };
  return instruments::rate(e.instrument, entry_curves(e, at, fx));
}

namespace {

// The residuals of one pricing of every instrument and, when asked, the Jacobian rows.
struct Evaluation {
  std::vector<double> residuals;
  Matrix jacobian;
};

// Prices every instrument into `out`, whose buffers are reused from pass to pass: the residuals
// and, with `vars`, one Jacobian row of `columns` entries per instrument. `stop` is asked before
// each instrument (one pass of hundreds of swaps on dual nodes of hundreds of variables runs for
// seconds); stopped, returns false with `out` part filled.
bool evaluate(const Solver& s, const autodiff::VarsPtr* vars, std::size_t columns, Evaluation& out,
              StopCheck stop) {
  const std::size_t n = s.instruments.size();
  const fx::FXRates* fx = s.fx_rates ? &*s.fx_rates : nullptr;
  out.residuals.assign(n, 0.0);
  if (vars != nullptr) {
    out.jacobian.resize(n);
    for (std::vector<double>& row : out.jacobian) row.assign(columns, 0.0);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (stop()) return false;
    const InstrumentEntry& e = s.instruments[i];
    Number rate = entry_rate(e, s.curves, fx);
    switch (rate.index()) {
      case 0:
        out.residuals[i] = std::get<0>(rate) - e.target;
        break;
      case 1: {
        const Dual& d = std::get<1>(rate);
        out.residuals[i] = d.real - e.target;
        if (vars == nullptr) break;
        // Pricing on the solver's nodes keeps the one set; anything else is read by name.
        const Dual aligned = d.vars == *vars ? Dual{} : autodiff::to_new_vars(d, *vars);
        const std::vector<double>& g = d.vars == *vars ? d.dual : aligned.dual;
        const std::size_t m = std::min(g.size(), columns);
        std::copy(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(m), out.jacobian[i].begin());
        break;
      }
      default:
        // A second-order rate takes no part in a first-order solve.
        break;
    }
  }
  return true;
}

double objective_of(const std::vector<double>& r, const std::vector<double>& w) {
  double f = 0.0;
  const std::size_t m = std::min(r.size(), w.size());
  for (std::size_t i = 0; i < m; ++i) f += r[i] * r[i] * w[i];
  return f;
}

void require_weights(const std::vector<double>& w, std::size_t n) {
  if (w.size() < n) index_out_of_bounds(w.size(), w.size());
}

// Whether a row adds the same product to entries (p, q) and (q, p) of the normal equations: a
// unit weight (row[p] x 1 is row[p] exactly) and finite entries.
bool symmetric_row(const std::vector<double>& row, double w, double r, std::size_t u) {
  if (w != 1.0 || !std::isfinite(r)) return false;
  for (std::size_t q = 0; q < u; ++q)
    if (!std::isfinite(row[q])) return false;
  return true;
}

// The span [lo, hi) of a row's nonzero entries among the first u, widened to hold [lo, hi) as
// it stands (an empty span when both are empty).
void widen_to_nonzero_span(const std::vector<double>& row, std::size_t u, std::size_t& lo,
                           std::size_t& hi) {
  std::size_t l = 0, h = u;
  while (l < h && row[l] == 0.0) ++l;
  while (h > l && row[h - 1] == 0.0) --h;
  if (l == h) return;
  lo = std::min(lo, l);
  hi = std::max(hi, h);
}

// The upper triangle of J^T J and J^T r for rows of finite entries and unit weights, four rows at
// a time: each entry still adds its rows' products one by one in row order, and the products
// with a zero factor, which the general sum leaves out, add a zero that changes no bit of a sum
// starting at +0.0. `stop` is asked before each group; stopped, returns false.
bool symmetric_normal_equations(const Matrix& j, const std::vector<double>& r, std::size_t u,
                                std::vector<double>& a, std::vector<double>& g, StopCheck stop) {
  const std::size_t n = j.size();
  for (std::size_t m = 0; m < n; m += 4) {
    if (stop()) return false;
    // Past the last row, the group's first row stands in with zero factors: it adds zeros.
    const std::size_t rows = std::min<std::size_t>(4, n - m);
    const double* __restrict r0 = j[m].data();
    const double* __restrict r1 = j[rows > 1 ? m + 1 : m].data();
    const double* __restrict r2 = j[rows > 2 ? m + 2 : m].data();
    const double* __restrict r3 = j[rows > 3 ? m + 3 : m].data();
    const double s0 = r[m], s1 = rows > 1 ? r[m + 1] : 0.0, s2 = rows > 2 ? r[m + 2] : 0.0,
                 s3 = rows > 3 ? r[m + 3] : 0.0;
    std::size_t lo = u, hi = 0;
    for (std::size_t k = m; k < m + rows; ++k) widen_to_nonzero_span(j[k], u, lo, hi);
    for (std::size_t p = lo; p < hi; ++p) {
      const double k0 = r0[p], k1 = rows > 1 ? r1[p] : 0.0, k2 = rows > 2 ? r2[p] : 0.0,
                   k3 = rows > 3 ? r3[p] : 0.0;
      double* __restrict a_row = a.data() + p * u;
      for (std::size_t q = p; q < hi; ++q) {
        double sum = a_row[q];
        sum += k0 * r0[q];
        sum += k1 * r1[q];
        sum += k2 * r2[q];
        sum += k3 * r3[q];
        a_row[q] = sum;
      }
      double sum = g[p];
      sum += k0 * s0;
      sum += k1 * s1;
      sum += k2 * s2;
      sum += k3 * s3;
      g[p] = sum;
    }
  }
  // Every row added row[p] x row[q] to (q, p) as to (p, q), or a zero to one of them.
  for (std::size_t p = 0; p < u; ++p)
    for (std::size_t q = p + 1; q < u; ++q) a[q * u + p] = a[p * u + q];
  return true;
}

// J^T W J over the first u columns into `a` (row-major, u x u) and -J^T W r into `g`, summed
// over the instruments in order; the buffers are reused from pass to pass. `stop` is asked
// before each row (or group of rows) added; stopped, returns false with the sums part taken.
bool normal_equations(const Matrix& j, const std::vector<double>& w, const std::vector<double>& r,
                      std::size_t u, std::vector<double>& a, std::vector<double>& g,
                      StopCheck stop) {
  require_weights(w, j.size());
  for (const std::vector<double>& row : j) {
    if (row.size() < u) index_out_of_bounds(u - 1, row.size());
  }
  a.assign(u * u, 0.0);
  g.assign(u, 0.0);
  bool symmetric = true;
  for (std::size_t m = 0; m < j.size() && symmetric; ++m)
    symmetric = symmetric_row(j[m], w[m], r[m], u);
  if (symmetric) {
    if (!symmetric_normal_equations(j, r, u, a, g, stop)) return false;
  } else {
    for (std::size_t m = 0; m < j.size(); ++m) {
      if (stop()) return false;
      const std::vector<double>& row = j[m];
      bool finite = std::isfinite(r[m]);
      for (std::size_t q = 0; q < u && finite; ++q) finite = std::isfinite(row[q]);
      // A zero product added to a sum that starts at +0.0 changes no bit of it; only an
      // infinite or NaN factor, which makes the product NaN, must still be added. With finite
      // factors the products outside the row's span of nonzero entries are all zeros.
      std::size_t lo = 0, hi = u;
      if (finite && std::isfinite(w[m])) {
        while (lo < hi && row[lo] == 0.0) ++lo;
        while (hi > lo && row[hi - 1] == 0.0) --hi;
      }
      for (std::size_t p = lo; p < hi; ++p) {
        const double jw = row[p] * w[m];
        if (jw == 0.0 && finite) continue;
        double* a_row = a.data() + p * u;
        if (std::isfinite(jw)) {
          for (std::size_t q = lo; q < hi; ++q) a_row[q] += jw * row[q];
        } else {
          for (std::size_t q = 0; q < u; ++q) a_row[q] += jw * row[q];
        }
        g[p] += jw * r[m];
      }
    }
  }
  for (double& x : g) x = -x;
  return true;
}

std::vector<double> gradient(const Matrix& j, const std::vector<double>& w,
                             const std::vector<double>& r, std::size_t u) {
  require_weights(w, j.size());
  std::vector<double> q(u, 0.0);
  for (std::size_t m = 0; m < j.size(); ++m) {
    for (std::size_t p = 0; p < u; ++p) q[p] += j[m][p] * w[m] * r[m];
  }
  return q;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  return static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9;
}

}  // namespace

namespace {

// Calls f(name, owner) for each variable of a solve in order: each curve's free nodes, "{id}{j}"
// for the j-th, owned by the curve's position; then the FX rates, owned by curves.size().
template <class F>
void for_each_variable(const Solver& s, F f) {
  for (std::size_t k = 0; k < s.curves.size(); ++k) {
    const CurveRef& c = s.curves[k];
    const std::string& id = curve_id(c);
    const std::size_t n = curve_nodes(c).size();
    for (std::size_t i = first_free_node(c); i < n; ++i)
      f(id + std::to_string(i - first_free_node(c)), k);
  }
  if (s.fx_rates) {
    for (std::string& name : fx::fx_variable_names(s.fx_rates->pairs()))
      f(std::move(name), s.curves.size());
  }
}

}  // namespace

autodiff::VarsPtr Solver::build_var_names() const {
  std::vector<std::string> names;
  for_each_variable(*this,
                    [&](std::string name, std::size_t) { names.push_back(std::move(name)); });
  return autodiff::VarSet::from_names(names);
}

Result<void> check_variable_names(const Solver& solver, std::string_view what) {
  const std::size_t fx = solver.curves.size();
  const auto owner_name = [&](std::size_t k) {
    return k < fx
               ? "a node of curve " + std::to_string(k) + " ('" + curve_id(solver.curves[k]) + "')"
               : std::string("an FX rate");
  };
  std::unordered_map<std::string, std::size_t> owners;
  std::optional<Error> clash;
  for_each_variable(solver, [&](std::string name, std::size_t k) {
    if (clash) return;
    const auto [it, fresh] = owners.emplace(std::move(name), k);
    if (fresh) return;
    const std::size_t j = it->second;
    if (j < fx && k < fx && curve_id(solver.curves[j]) == curve_id(solver.curves[k])) {
      clash =
          Error{std::string(what) + " needs curves with distinct ids: curves " + std::to_string(j) +
                " and " + std::to_string(k) + " are both '" + curve_id(solver.curves[k]) + "'"};
    } else {
      clash = Error{std::string(what) + " names one variable '" + it->first +
                    "' for two unknowns: " + owner_name(j) + " and " + owner_name(k)};
    }
  });
  if (clash) return *clash;
  return {};
}

namespace {

Result<void> check_solve_variables(const Solver& solver, const std::string& what) {
  for (std::size_t i = 0; i < solver.pre_solvers.size(); ++i) {
    const std::string at = what + " of pre_solvers[" + std::to_string(i) + "]";
    if (auto names = check_solve_variables(solver.pre_solvers[i], at); !names) return names;
  }
  // A solve without curves, instruments or unknowns names no variable.
  if (solver.curves.empty() || solver.instruments.empty() || total_unknowns(solver.curves) == 0)
    return {};
  return check_variable_names(solver, what);
}

}  // namespace

Result<void> check_solve_variables(const Solver& solver) {
  return check_solve_variables(solver, "iterate");
}

double compute_condition_number(const std::vector<std::vector<double>>& rows, std::size_t n) {
  if (rows.empty() || n == 0) return 0.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double hi = nan;
  double lo = nan;
  for (std::size_t c = 0; c < n; ++c) {
    double s = 0.0;
    for (const std::vector<double>& row : rows) s += row[c] * row[c];
    // A NaN column norm is passed over unless every one is NaN.
    if (std::isnan(hi) || s > hi) hi = std::isnan(s) ? hi : s;
    if (std::isnan(lo) || s < lo) lo = std::isnan(s) ? lo : s;
  }
  if (lo < 1e-300) return kInfinity;
  return std::sqrt(hi / lo);
}

std::vector<std::size_t> zero_columns(std::span<const std::vector<double>> rows, std::size_t n) {
  std::vector<std::size_t> out;
  for (std::size_t c = 0; c < n; ++c) {
    double s = 0.0;
    for (const std::vector<double>& row : rows) s += row[c] * row[c];
    if (s < 1e-300) out.push_back(c);
  }
  return out;
}

std::string describe_unknown(const Solver& solver, std::size_t j) {
  std::size_t offset = 0;
  for (const CurveRef& c : solver.curves) {
    const std::size_t k = unknown_count(c);
    if (j < offset + k) {
      const std::size_t free = j - offset;
      const Date date = curve_nodes(c).date(first_free_node(c) + free);
      return "the node of curve '" + curve_id(c) + "' on " + date.to_string() + " (variable '" +
             curve_id(c) + std::to_string(free) + "')";
    }
    offset += k;
  }
  const std::vector<std::string> names = solver.fx_rates
                                             ? fx::fx_variable_names(solver.fx_rates->pairs())
                                             : std::vector<std::string>{};
  return "the FX rate '" + names[checked_index(j - offset, names.size())] + "'";
}

namespace {

// The words a status adds when a column of the pass's Jacobian is zero (its condition number
// infinite): the system has no inverse, and which unknown no instrument moves. After a status
// that ends a sentence (Gauss-Newton's), a sentence of its own.
std::string singular_note(const Solver& s, const Matrix& jacobian, std::size_t columns,
                          const std::string& status) {
  const bool sentence = !status.empty() && status.back() == '.';
  std::string note = sentence ? " The" : "; the";
  note += " system is singular (condition number inf)";
  const std::vector<std::size_t> zero = zero_columns(jacobian, columns);
  if (!zero.empty()) note += ": no instrument's rate moves " + describe_unknown(s, zero.front());
  if (zero.size() > 1) {
    const std::size_t more = zero.size() - 1;
    note += ", nor " + std::to_string(more) + (more == 1 ? " other unknown" : " other unknowns");
  }
  return sentence ? note + "." : note;
}

// What the passes of one solve share: the variables, the buffers reused from pass to pass, the
// damping of Levenberg-Marquardt and the stop check, asked within each pass.
struct Workspace {
  autodiff::VarsPtr vars;
  std::vector<std::size_t> offsets;  // each curve's first variable
  std::size_t u = 0;                 // curve unknowns
  std::size_t columns = 0;           // curve unknowns, then FX rates
  Evaluation kept;                   // the residuals and Jacobian of the current pass
  Evaluation tried;                  // the residuals of a trial step
  std::vector<double> normal;        // the normal equations
  std::vector<double> step;
  double lambda = 0.0;
  StopCheck ask;  // refers to a StopLatch that outlives the solve
};

// What a step reads of its pass.
struct Pass {
  std::uint64_t k;
  double f;                      // the pass's objective
  double previous;               // the objective of the pass before; infinity at the first
  const std::vector<double>& v;  // the unknowns' values, on which the pass priced
};

// Prices every instrument on dual nodes (and dual FX rates) of the solve's variables into the
// workspace; returns the objective, or nothing when the stop check ended the pricing.
std::optional<double> price_pass(Solver& s, Workspace& w) {
  for (std::size_t c = 0; c < s.curves.size(); ++c)
    write_dual_nodes(s.curves[c], w.vars, w.offsets[c]);
  if (s.fx_rates) make_dual_fx_rates(*s.fx_rates, w.vars, w.u);
  if (!evaluate(s, &w.vars, w.columns, w.kept, w.ask)) return std::nullopt;
  return objective_of(w.kept.residuals, s.weights);
}

// The status of a pass that meets a tolerance, none otherwise.
std::optional<std::string> converged_status(const Solver& s, const Pass& pass) {
  if (pass.f < s.func_tol) return search_status::objective_below(pass.f, s.func_tol);
  if (pass.k > 0 && std::abs(pass.previous - pass.f) < s.grad_tol) {
    return search_status::improvement_below(std::abs(pass.previous - pass.f), "grad_tol",
                                            s.grad_tol);
  }
  return std::nullopt;
}

// Moves the nodes' real parts by the solution of the pass's normal equations, `damping` added
// to their diagonal when given. Stopped while the system is formed or solved, the nodes keep
// the pass's values.
void normal_step(Solver& s, Workspace& w, const Pass& pass, std::optional<double> damping) {
  if (!normal_equations(w.kept.jacobian, s.weights, w.kept.residuals, w.u, w.normal, w.step, w.ask))
    return;
  if (damping) {
    for (std::size_t i = 0; i < w.u; ++i) w.normal[i * w.u + i] += *damping;
  }
  if (!autodiff::dsolve_f64_in_place(w.normal, w.step, w.ask)) return;
  // The nodes stay the duals of this pass with their real parts moved, which the next pass
  // prices as they stand.
  apply_delta_to_reals(s.curves, pass.v, w.step);
}

// Each algorithm's step from the pass's point: it moves the unknowns, or returns the status that
// ends the solve where it cannot step. Stopped within the step, it returns nothing and leaves
// the nodes to the caller.
std::optional<std::string> take_step(const LevenbergMarquardt& lm, Solver& s, Workspace& w,
                                     const Pass& pass) {
  if (pass.k > 0) w.lambda *= pass.f >= pass.previous ? lm.ini_lambda[2] : lm.ini_lambda[1];
  normal_step(s, w, pass, w.lambda);
  return std::nullopt;
}

std::optional<std::string> take_step(const GaussNewton&, Solver& s, Workspace& w,
                                     const Pass& pass) {
  const double cond = compute_condition_number(w.kept.jacobian, w.u);
  if (cond > 1e14) {
    return "Gauss-Newton: J^T*J is singular or near-singular (condition number: " +
           format_exp(cond, 2) + "). Consider using LevenbergMarquardt instead.";
  }
  normal_step(s, w, pass, std::nullopt);
  return std::nullopt;
}

// A step down the gradient, halved until the objective falls by the Armijo margin.
std::optional<std::string> take_step(const GradientDescent& gd, Solver& s, Workspace& w,
                                     const Pass& pass) {
  const std::vector<double> q = gradient(w.kept.jacobian, s.weights, w.kept.residuals, w.u);
  double norm2 = 0.0;
  for (double x : q) norm2 += x * x;
  if (norm2 < 1e-30) {
    restore_values(s.curves, pass.v);
    return std::nullopt;
  }
  w.step.assign(w.u, 0.0);
  double t = gd.learning_rate;
  for (int trial = 0; trial < 20; ++trial) {
    for (std::size_t a = 0; a < w.u; ++a) w.step[a] = -t * q[a];
    apply_delta(s.curves, pass.v, w.step);
    const bool priced = evaluate(s, nullptr, w.columns, w.tried, w.ask);
    const double trial_f = objective_of(w.tried.residuals, s.weights);
    restore_values(s.curves, pass.v);
    if (!priced) return std::nullopt;
    if (trial_f <= pass.f - 1e-4 * t * norm2) break;
    t *= 0.5;
  }
  // After the 20th rejection t is learning_rate x 2^-20, taken untested.
  for (std::size_t a = 0; a < w.u; ++a) w.step[a] = -t * q[a];
  apply_delta(s.curves, pass.v, w.step);
  return std::nullopt;
}

// A fatal error inside a pass (a bad curve index, short weights) leaves float nodes behind, as
// every other way out of the passes does.
struct FloatNodesOnUnwind {
  std::vector<CurveRef>& curves;
  int exceptions = std::uncaught_exceptions();
  ~FloatNodesOnUnwind() {
    if (std::uncaught_exceptions() <= exceptions) return;
    try {
      restore_values(curves, collect_var_values(curves));
    } catch (...) {
      // The error already on its way out is the one to report.
    }
  }
};

// Ends a solve that the stop check ended before or within pass k: the curves go back to
// `values`, those the last finished pass left (the values the curves were given when no pass
// finished). Returns the objective of the last finished pass (infinity without one).
double stop_interrupted(Solver& s, SolverResult& result, std::uint64_t k, double previous,
                        const std::vector<double>& values) {
  restore_values(s.curves, values);
  result.converged = false;
  result.interrupted = true;
  result.iterations = k;
  result.status = "Interrupted after " + std::to_string(k) +
                  " iterations, objective = " + format_exp(previous, 2);
  return previous;
}

// The first curve whose node values its queries cannot take, which a step may leave behind.
Result<void> check_node_values(const std::vector<CurveRef>& curves) {
  for (const CurveRef& c : curves) {
    if (Result<void> values = solver::check_node_values(c); !values) return values;
  }
  return {};
}

// Ends a solve at pass k, which priced to the objective `f` that is not finite, or which the
// curves' node values could not be priced at (no `f`); `lead`, the start of the status, says
// which (search_status::not_finite, search_status::values_refused). The curves go back to
// `last`, the values of the last pass with a finite objective, priced again so that the result
// tells of them; without such a pass (k == 0) they go back to `given`, the values they were
// given, priced again when the first guess had moved them: the guess that priced to no finite
// objective may not be a curve at all (a discount factor of 0). Returns the objective the
// curves now give.
double stop_at_non_finite(Solver& s, Workspace& w, SolverResult& result, std::uint64_t k,
                          std::string lead, std::optional<double> f,
                          const std::vector<double>& last, const std::vector<double>& given,
                          const std::vector<double>& v) {
  result.converged = false;
  result.iterations = k + 1;
  result.status = std::move(lead);
  const std::vector<double>& kept = k == 0 ? given : last;
  double kept_f = f.value_or(kInfinity);
  if (k > 0 || kept != v || !f) {
    restore_values(s.curves, kept);
    const std::optional<double> again = price_pass(s, w);
    if (!again) return stop_interrupted(s, result, k, kInfinity, kept);
    kept_f = *again;
  }
  restore_values(s.curves, kept);
  if (k == 0) {
    if (f) result.status += "no iteration had a finite objective, so ";
    result.status +=
        "the curves keep the values they were given, objective = " + format_exp(kept_f, 2);
  } else {
    result.status +=
        "the curves keep iteration " + std::to_string(k) + ", objective = " + format_exp(kept_f, 2);
  }
  return kept_f;
}

// Why the first instrument whose residual is not finite has no rate at the nodes the pass
// priced ("Instrument '{label}': " and its refusal, instruments::check_rate_value), where it
// can tell.
std::optional<std::string> rate_refused(const Solver& s, const std::vector<double>& residuals) {
  const fx::FXRates* fx = s.fx_rates ? &*s.fx_rates : nullptr;
  const auto at = [&](std::size_t c) -> const curves::CurveQuery& { return curve_at(s.curves, c); };
  for (std::size_t i = 0; i < residuals.size() && i < s.instruments.size(); ++i) {
    if (std::isfinite(residuals[i])) continue;
    const InstrumentEntry& e = s.instruments[i];
    Result<void> has = instruments::check_rate_value(e.instrument, entry_curves(e, at, fx));
    if (!has) return "Instrument '" + e.label + "': " + has.error();
  }
  return std::nullopt;
}

// The status of a solve that ran max_iter passes without meeting a tolerance; gradient descent
// adds which algorithm calibrates curves.
std::string max_iterations_status(const Solver& s, double previous) {
  std::string status = search_status::max_iterations(s.max_iter, previous);
  if (std::holds_alternative<GradientDescent>(s.algorithm)) {
    status +=
        "; gradient descent moves slowly on curve calibrations: 'levenberg_marquardt' (the "
        "default) calibrates curves in a few iterations";
  }
  return status;
}

// Runs the passes until a tolerance or the algorithm ends them, an objective is not finite,
// the stop check asks to, or max_iter passes ran; records the ending in `result` and returns
// the objective of the last pass (infinity without any). `given` holds the values the curves
// were given, before the first guess.
double run_passes(Solver& s, Workspace& w, const StopLatch& stopper, SolverResult& result,
                  const std::vector<double>& given) {
  FloatNodesOnUnwind guard{s.curves};
  double previous = kInfinity;
  std::vector<double> last;  // the values of the last pass, whose objective is finite
  for (std::uint64_t k = 0; k < s.max_iter; ++k) {
    // The values the pass prices on, as the last finished pass left them.
    std::vector<double> v = collect_var_values(s.curves);
    // Values a step (or the first guess) left that a curve refuses are not priced.
    if (Result<void> values = check_node_values(s.curves); !values) {
      return stop_at_non_finite(s, w, result, k,
                                search_status::values_refused(values.error(), k + 1), std::nullopt,
                                last, given, v);
    }
    const std::optional<double> priced = w.ask() ? std::nullopt : price_pass(s, w);
    if (!priced) return stop_interrupted(s, result, k, previous, k == 0 ? given : v);
    const double f = *priced;
    if (!std::isfinite(f)) {
      std::optional<std::string> why = rate_refused(s, w.kept.residuals);
      return stop_at_non_finite(
          s, w, result, k,
          why ? search_status::not_finite(f, k + 1, *why) : search_status::not_finite(f, k + 1), f,
          last, given, v);
    }
    const Pass pass{k, f, previous, v};
    std::optional<std::string> ending = converged_status(s, pass);
    result.converged = ending.has_value();
    if (!ending) {
      ending = std::visit([&](const auto& a) { return take_step(a, s, w, pass); }, s.algorithm);
      if (stopper.stopped()) return stop_interrupted(s, result, k, previous, k == 0 ? given : v);
    }
    if (ending) {
      result.status = std::move(*ending);
      result.iterations = k + 1;
      restore_values(s.curves, v);
      return f;
    }
    previous = f;
    last = std::move(v);
  }
  result.converged = false;
  result.iterations = s.max_iter;
  result.status = max_iterations_status(s, previous);
  // The last step's values were never priced: values a curve refuses give way to the last
  // pass's (or, without a pass, to the values the curves were given).
  if (Result<void> values = check_node_values(s.curves); !values) {
    const bool passed = s.max_iter > 0;
    restore_values(s.curves, passed ? last : given);
    result.status += "; the node values of the last step were refused (" + values.error() +
                     "), so the curves keep " +
                     (passed ? "iteration " + std::to_string(s.max_iter)
                             : std::string("the values they were given"));
    return previous;
  }
  // The last step leaves float nodes behind, as every other way out of the passes does.
  restore_values(s.curves, collect_var_values(s.curves));
  return previous;
}

}  // namespace

SolverResult Solver::iterate(StopCheck stop) {
  const auto start = std::chrono::steady_clock::now();
  SolverResult result;
  result.algorithm = algorithm_name(algorithm);
  for (Solver& pre : pre_solvers) {
    if (!pre.iterate(stop).interrupted) continue;
    // This solver's own curves are left as they are.
    result.interrupted = true;
    result.status = "Interrupted in a pre-solver";
    result.time_seconds = seconds_since(start);
    return result;
  }

  const std::size_t u = total_unknowns(curves);
  const std::size_t n = instruments.size();
  if (curves.empty() || n == 0 || u == 0) {
    result.converged = true;
    result.status = "No instruments or variables";
    result.time_seconds = seconds_since(start);
    return result;
  }
  if (weights.empty()) weights.assign(n, 1.0);
  const std::vector<double> given = collect_var_values(curves);
  apply_initial_guess(curves, instruments);

  Workspace w;
  w.vars = build_var_names();
  w.offsets = variable_offsets(curves);
  w.u = u;
  w.columns = u + (fx_rates ? fx_rates->pairs().size() : 0);
  w.kept = {std::vector<double>(n, 0.0), Matrix(n, std::vector<double>(w.columns, 0.0))};
  w.normal.resize(u * u);
  w.step.resize(u);
  if (const auto* lm = std::get_if<LevenbergMarquardt>(&algorithm)) w.lambda = lm->ini_lambda[0];
  StopLatch stopper(stop);
  w.ask = StopCheck(stopper);

  result.objective = run_passes(*this, w, stopper, result, given);
  result.condition_number = compute_condition_number(w.kept.jacobian, w.columns);
  // A Jacobian that a finished pass priced and that has no inverse: the quotes do not fix every
  // unknown, whatever the objective says.
  if (std::isinf(result.condition_number) && result.iterations > 0 && !result.interrupted)
    result.status += singular_note(*this, w.kept.jacobian, w.columns, result.status);
  result.residuals = std::move(w.kept.residuals);
  result.jacobian = std::move(w.kept.jacobian);
  result.time_seconds = seconds_since(start);
  return result;
}

}  // namespace korb::solver
