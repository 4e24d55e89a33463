// SPDX-License-Identifier: MIT
#include "marketcurves/fitted.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"
#include "core/search_status.hpp"
#include "instruments/credit/bond_kinds.hpp"
#include "marketcurves/checking_curve.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

using calendar::DayCountConvention;
using instruments::credit::BondInstrument;

namespace {

constexpr double kBump = 1e-6;

// ln 1.5 and ln 5, the start values of the decay times.
constexpr double kLnTau1 = 0.4054651081081644;
constexpr double kLnTau2 = 1.6094379124341003;

const CurveQuery& as_query(const FittedCurveInner& c) {
  return std::visit([](const auto& curve) -> const CurveQuery& { return curve; }, c);
}

// Clean prices of a set of bonds at one settlement date on candidate curves.
class BondPricer {
 public:
  BondPricer(const std::vector<BondInstrument>& bonds, Date settlement) {
    settled_.reserve(bonds.size());
    for (const BondInstrument& b : bonds) settled_.emplace_back(b, settlement);
  }

  std::size_t size() const { return settled_.size(); }

  // `stop` is asked before each bond: on a Smith-Wilson curve of a thousand bonds a price sums
  // a thousand kernel terms per flow. Stopped, returns false with `out` part filled.
  bool prices(const CurveQuery& curve, std::vector<double>& out, StopCheck stop = {}) const {
    out.resize(settled_.size());
    for (std::size_t i = 0; i < settled_.size(); ++i) {
      if (stop()) return false;
      out[i] = settled_[i].real_price(curve);
    }
    return true;
  }

 private:
  std::vector<instruments::credit::SettledBond> settled_;
};

// What the search needs to turn a parameter vector into prices. `stop` is asked within each
// step that grows with the bond count: the rows and the solve of a Smith-Wilson candidate, and
// the price of each bond.
struct Problem {
  const FittedModel& model;
  DayCountConvention convention;
  Date base_date;
  const std::vector<Date>& maturity_dates;
  const BondPricer& pricer;
  StopCheck stop;

  // Nothing when stopped.
  std::optional<FittedCurveInner> candidate(const std::vector<double>& x) const {
    return fitted::build_candidate(x, model, convention, base_date, maturity_dates, stop);
  }
  // False when stopped.
  bool prices(const std::vector<double>& x, std::vector<double>& out) const {
    const std::optional<FittedCurveInner> c = candidate(x);
    return c && pricer.prices(as_query(*c), out, stop);
  }
};

// Central differences of the prices by each parameter. `stop` is asked before each parameter,
// and within each price (a Smith-Wilson curve has a parameter per bond and builds two curves
// for each, so a pass over a few hundred bonds would otherwise keep a stop waiting for a
// minute). Stopped, it returns nothing.
std::optional<autodiff::Matrix> jacobian(const Problem& problem, const std::vector<double>& x) {
  const std::size_t n = problem.pricer.size();
  const std::size_t p = x.size();
  autodiff::Matrix j(n, std::vector<double>(p));
  std::vector<double> shifted = x;
  std::vector<double> up, down;
  for (std::size_t k = 0; k < p; ++k) {
    if (problem.stop()) return std::nullopt;
    shifted[k] = x[k] + kBump;
    if (!problem.prices(shifted, up)) return std::nullopt;
    shifted[k] = x[k] - kBump;
    if (!problem.prices(shifted, down)) return std::nullopt;
    shifted[k] = x[k];
    for (std::size_t i = 0; i < n; ++i) j[i][k] = (up[i] - down[i]) / (2.0 * kBump);
  }
  return j;
}

// The first ln tau entry of `x` whose decay time is not positive at `x` less the Jacobian's
// bump (a step may drive it to NaN or so far down that exp gives 0), or nothing: Smith-Wilson
// has no decay time.
std::optional<double> ln_tau_without_curve(const FittedModel& model, const std::vector<double>& x) {
  std::vector<std::size_t> decay;
  if (std::holds_alternative<fitted::NelsonSiegelModel>(model)) decay = {3};
  if (std::holds_alternative<fitted::NelsonSiegelSvenssonModel>(model)) decay = {4, 5};
  for (const std::size_t i : decay) {
    if (i < x.size() && !(std::exp(x[i] - kBump) > 0.0)) return x[i];
  }
  return std::nullopt;
}

// Residuals (model minus market) at `x`; returns the weighted objective, or nothing when
// stopped.
std::optional<double> residuals(const Problem& problem, const std::vector<double>& x,
                                const std::vector<double>& market, const std::vector<double>& w,
                                std::vector<double>& r) {
  if (!problem.prices(x, r)) return std::nullopt;
  double f = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    r[i] -= market[i];
    f += (w[i] * r[i]) * r[i];
  }
  return f;
}

double coupon_of(const BondInstrument& bond) {
  return std::visit([](const auto& kind) { return instruments::credit::start_coupon(kind); },
                    bond.variant);
}

std::vector<double> initial_parameters(const FittedModel& model,
                                       const std::vector<BondInstrument>& bonds,
                                       const std::vector<double>& prices,
                                       const std::vector<double>& years) {
  const std::size_t n = bonds.size();
  if (std::holds_alternative<fitted::SmithWilsonModel>(model)) return std::vector<double>(n, 0.03);
  std::vector<std::pair<double, double>> points;  // (years, approximate yield)
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = years[i];
    double y = 0.03;
    if (t > 0.0) {
      const double face = bonds[i].face_value;
      const double mid = (prices[i] + face) * 0.5;
      if (mid > 0.0) y = ((face - prices[i]) / t + coupon_of(bonds[i]) * face) / mid;
    }
    points.emplace_back(t, y);
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const double y_short = points.front().second;
  const double y_long = points.back().second;
  if (std::holds_alternative<fitted::NelsonSiegelModel>(model))
    return {y_long, y_short - y_long, 0.0, kLnTau1};
  return {y_long, y_short - y_long, 0.0, 0.0, kLnTau1, kLnTau2};
}

std::vector<double> default_weights(const std::vector<double>& years) {
  const std::size_t n = years.size();
  std::vector<double> w(n);
  double total = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    w[i] = years[i] > 0.0 ? 1.0 / years[i] : 1.0;
    total += w[i];
  }
  for (double& v : w) v = v * static_cast<double>(n) / total;
  return w;
}

// The candidate held by a model curve's result, moved once into its alternative; a failed
// result is the internal error.
template <class Curve>
FittedCurveInner candidate_of(Result<Curve> built) {
  if (!built) internal_error(built.error());
  return FittedCurveInner(std::in_place_type<Curve>, std::move(*built));
}

// Refuses a fit one of whose candidate curves would take a year fraction its day count cannot
// give without a calendar or a termination date (a Smith-Wilson maturity, or a query of the
// pricing), or a Smith-Wilson fit to two maturities at one time. The pricing asks the same dates
// whatever the parameters, so one pricing at `x` answers for the whole search. Stopped (`stop`
// is asked as the search asks it), it refuses nothing.
Result<void> check_year_fractions(const FittedModel& model, DayCountConvention convention,
                                  Date base_date, const std::vector<Date>& maturity_dates,
                                  const BondPricer& pricer, const std::vector<double>& x,
                                  StopCheck stop) {
  const bool may_refuse = calendar::dcf_may_need_options(convention);
  if (std::holds_alternative<fitted::SmithWilsonModel>(model)) {
    for (const Date d : maturity_dates) {
      if (!may_refuse) break;
      if (Result<void> f = calendar::check_dcf_without_options(convention, d, "FittedBondCurve");
          !f)
        return f;
    }
    // One point a bond's maturity: two bonds at one time leave the Wilson system singular.
    if (Result<void> t = SmithWilson::check_dates(maturity_dates, convention, base_date, "bonds");
        !t)
      return unexpected("maturities: " + t.error());
  }
  if (!may_refuse) return {};
  const std::optional<FittedCurveInner> candidate =
      fitted::build_candidate(x, model, convention, base_date, maturity_dates, stop);
  if (!candidate) return {};
  const CheckingCurve checking(as_query(*candidate), "FittedBondCurve");
  std::vector<double> prices;
  if (!pricer.prices(checking, prices, stop)) return {};
  return checking.result();
}

// Refuses bonds, prices and weights whose counts differ, no bonds, and weights that
// check_fit_weights refuses.
Result<void> check_counts(std::size_t n, std::size_t prices,
                          const std::optional<std::vector<double>>& weights) {
  if (prices != n) {
    return unexpected("bonds and market_prices must have same length (" + std::to_string(n) +
                      " bonds, " + std::to_string(prices) + " market_prices)");
  }
  if (n == 0) return unexpected("Must provide at least one bond");
  if (!weights) return {};
  if (weights->size() != n) {
    return unexpected("weights must match number of bonds (" + std::to_string(weights->size()) +
                      " weights, " + std::to_string(n) + " bonds)");
  }
  return check_fit_weights(*weights, "bond");
}

// What the search starts from: the bonds' maturity dates, the weights and the start vector.
struct FitStart {
  std::vector<Date> maturity_dates;
  std::vector<double> weights;
  std::vector<double> x;
};

FitStart fit_start(const std::vector<BondInstrument>& bonds,
                   const std::vector<double>& market_prices, const FitTerms& terms) {
  const std::size_t n = bonds.size();
  std::vector<double> years(n);
  FitStart start{std::vector<Date>(n), {}, {}};
  for (std::size_t i = 0; i < n; ++i) {
    years[i] = static_cast<double>(days_between(terms.settlement, bonds[i].termination)) / 365.25;
    start.maturity_dates[i] = bonds[i].termination;
  }
  start.weights = terms.weights ? *terms.weights : default_weights(years);
  start.x = terms.initial_params ? *terms.initial_params
                                 : initial_parameters(terms.model, bonds, market_prices, years);
  return start;
}

// The state of the search between passes: the trial point the next pass prices, the accepted
// point with its residuals and Jacobian, and the damping.
struct Search {
  std::vector<double> x;
  std::vector<double> x_best;
  std::vector<double> r, r_best;
  autodiff::Matrix j_best;
  double lambda = 1.0;
  // The objective at x_best; the largest finite float before the first pass.
  double prev = std::numeric_limits<double>::max();
  // The objective of the last pass; after a rejected trial, that at x_best.
  double f = std::numeric_limits<double>::max();
  std::size_t best_pass = 0;  // the pass that accepted x_best, counted from 1
};

// How the passes ended.
struct SearchEnd {
  std::size_t iterations = 0;
  bool converged = false;
  std::string status;
  double objective = 0.0;  // at x_best
};

// How one pass ends: the search goes on, meets a tolerance (with its status), meets a NaN
// objective, or is stopped.
enum class PassEnd { Next, Converged, NotFinite, Stopped };

// The status of an accepted pass whose objective `f`, or its fall from `prev`, the objective of
// the point accepted before, is below the tolerance; none otherwise.
std::optional<std::string> tolerance_met(double f, double prev, double tol) {
  if (f < tol) return search_status::objective_below(f, tol);
  if (std::abs(prev - f) < tol)
    return search_status::improvement_below(std::abs(prev - f), "func_tol", tol);
  return std::nullopt;
}

// Moves the trial to the accepted point plus the damped step from it; false when stopped.
bool step_from_best(const Problem& problem, const std::vector<double>& w, Search& st) {
  const std::optional<std::vector<double>> step =
      fitted::lm_step(st.j_best, st.r_best, w, st.lambda, st.x.size(), problem.stop);
  if (!step) return false;
  for (std::size_t a = 0; a < st.x.size(); ++a) st.x[a] = st.x_best[a] + (*step)[a];
  return true;
}

// Pass k (from 0): prices the trial and accepts it when its objective is below that of the
// accepted point (the first always), which the tolerances then test; else goes back to the
// accepted point with twice the damping. A trial without a curve is rejected, and refused at the
// start; a NaN objective, which no other can be compared with, ends the search.
Result<PassEnd> search_pass(const Problem& problem, const std::vector<double>& market,
                            const std::vector<double>& w, double tol, std::size_t k, Search& st,
                            std::optional<std::string>& status) {
  const std::optional<double> no_curve = ln_tau_without_curve(problem.model, st.x);
  if (no_curve && k == 0) {
    return unexpected(
        "initial_params give no curve: the decay time exp(ln tau) must be "
        "positive, got ln tau " +
        format_plain(*no_curve));
  }
  if (!no_curve) {
    const std::optional<double> objective = residuals(problem, st.x, market, w, st.r);
    if (!objective) return PassEnd::Stopped;
    st.f = *objective;
    if (std::isnan(st.f)) return PassEnd::NotFinite;
  }
  const double lambda = st.lambda;
  if (!no_curve && (k == 0 || !(st.f >= st.prev))) {
    if (k > 0) st.lambda = lambda * 0.5;
    st.x_best = st.x;
    st.best_pass = k + 1;
    status = tolerance_met(st.f, st.prev, tol);
    if (status) return PassEnd::Converged;
    std::optional<autodiff::Matrix> j = jacobian(problem, st.x);
    if (!j) return PassEnd::Stopped;
    st.j_best = std::move(*j);
    st.r_best = st.r;
  } else {
    // Back to the accepted point, whose residuals, objective and Jacobian are unchanged since
    // it was accepted: only the damping grows.
    st.f = st.prev;
    st.lambda = 2.0 * lambda;
  }
  if (!step_from_best(problem, w, st)) return PassEnd::Stopped;
  st.prev = st.f;
  return PassEnd::Next;
}

// The status of a search that pass k (from 0) ended at a NaN objective `f`: the fit keeps the
// point accepted last, or the start.
std::string not_finite_status(double f, std::size_t k, const Search& st) {
  std::string status = search_status::not_finite(f, k + 1);
  if (st.best_pass == 0) {
    return status +
           "no iteration had a finite objective, so the fit keeps the initial parameters, "
           "objective = " +
           format_exp(f, 2);
  }
  return status + "the fit keeps iteration " + std::to_string(st.best_pass) +
         ", objective = " + format_exp(st.prev, 2);
}

// Runs the passes until a tolerance is met, an objective ends the search, or max_iter passes
// ran; the search's state is left at its end. Returns the refusal of a start without a curve;
// stopped, it returns at once an ending of no use.
Result<SearchEnd> run_search(const Problem& problem, const std::vector<double>& market,
                             const std::vector<double>& w, const FitTerms& terms, Search& st) {
  const std::size_t max_iter = terms.max_iter.value_or(200);
  const double tol = terms.func_tol.value_or(1e-10);
  for (std::size_t k = 0; k < max_iter; ++k) {
    if (problem.stop()) return SearchEnd{};
    std::optional<std::string> status;
    const Result<PassEnd> pass = search_pass(problem, market, w, tol, k, st, status);
    if (!pass) return unexpected(pass.error());
    switch (*pass) {
      case PassEnd::Next:
        continue;
      case PassEnd::Converged:
        return SearchEnd{k + 1, true, std::move(*status), st.f};
      case PassEnd::NotFinite: {
        const double kept = st.best_pass == 0 ? st.f : st.prev;
        return SearchEnd{k + 1, false, not_finite_status(st.f, k, st), kept};
      }
      case PassEnd::Stopped:
        return SearchEnd{};
    }
  }
  if (max_iter == 0) {
    return SearchEnd{0, false,
                     "Max iterations (0) reached: the fit is the model at the initial "
                     "parameters",
                     st.f};
  }
  return SearchEnd{max_iter, false, search_status::max_iterations(max_iter, st.f), st.f};
}

// Turns model prices into pricing errors (model minus market) and returns their root mean
// square, unweighted.
double subtract_market(std::vector<double>& errors, const std::vector<double>& market) {
  double squares = 0.0;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    errors[i] -= market[i];
    squares += errors[i] * errors[i];
  }
  return std::sqrt(squares / static_cast<double>(errors.size()));
}

}  // namespace

namespace fitted {

std::size_t parameter_count(const FittedModel& model, std::size_t bonds) {
  return std::visit(Overloaded{[](const NelsonSiegelModel&) -> std::size_t { return 4; },
                               [](const NelsonSiegelSvenssonModel&) -> std::size_t { return 6; },
                               [&](const SmithWilsonModel&) { return bonds; }},
                    model);
}

Result<FittedModel> model_of(FittedModelKind kind, std::optional<double> ufr,
                             std::optional<double> alpha) {
  switch (kind) {
    case FittedModelKind::NelsonSiegel:
      return FittedModel{NelsonSiegelModel{}};
    case FittedModelKind::NelsonSiegelSvensson:
      return FittedModel{NelsonSiegelSvenssonModel{}};
    case FittedModelKind::SmithWilson:
      if (!ufr) return unexpected("ufr is required for SmithWilson model");
      if (!alpha) return unexpected("alpha is required for SmithWilson model");
      // Every candidate curve is built with this alpha.
      if (!(*alpha > 0.0)) return unexpected("alpha must be positive");
      if (Result<void> finite = SmithWilson::check_setup(*ufr, *alpha); !finite)
        return unexpected(finite.error());
      return FittedModel{SmithWilsonModel{*ufr, *alpha}};
  }
  internal_error("unhandled fitted model kind");
}

Result<void> check_initial_params(const FittedModel& model, std::size_t bonds,
                                  const std::optional<std::vector<double>>& initial_params) {
  const std::size_t parameters = parameter_count(model, bonds);
  if (!initial_params) return {};
  // A start that is not finite prices every bond at NaN, which no step leaves.
  for (std::size_t i = 0; i < initial_params->size(); ++i) {
    if (Result<void> x = check_number_item((*initial_params)[i], NumberRule::Finite,
                                           "initial_params", "item " + std::to_string(i));
        !x)
      return x;
  }
  if (initial_params->size() == parameters) return {};
  static_assert(std::variant_size_v<FittedModel> == 3);
  const auto kind = static_cast<FittedModelKind>(model.index());
  const char* relation = initial_params->size() > parameters ? "more" : "fewer";
  return unexpected("initial_params has " + std::to_string(initial_params->size()) + " entries, " +
                    relation + " than the " + std::to_string(parameters) +
                    " parameters of model '" + std::string(to_string(kind)) + "'");
}

FittedCurveInner build_candidate(const std::vector<double>& x, const FittedModel& model,
                                 DayCountConvention convention, Date base_date,
                                 const std::vector<Date>& maturity_dates) {
  return *build_candidate(x, model, convention, base_date, maturity_dates, StopCheck{});
}

std::optional<FittedCurveInner> build_candidate(const std::vector<double>& x,
                                                const FittedModel& model,
                                                DayCountConvention convention, Date base_date,
                                                const std::vector<Date>& maturity_dates,
                                                StopCheck stop) {
  auto at = [&](std::size_t i) { return x[checked_index(i, x.size())]; };
  // The decay times, the last entries, are read first: a short vector is reported at the last
  // index the form reads.
  if (std::holds_alternative<NelsonSiegelModel>(model)) {
    const double tau = std::exp(at(3));
    return candidate_of(
        NelsonSiegel::trial({at(0), at(1), at(2), tau, convention, base_date, "fitted"}));
  }
  if (std::holds_alternative<NelsonSiegelSvenssonModel>(model)) {
    const double tau2 = std::exp(at(5));
    const double tau1 = std::exp(at(4));
    return candidate_of(NelsonSiegelSvensson::trial(
        {at(0), at(1), at(2), at(3), tau1, tau2, convention, base_date, "fitted"}));
  }
  const auto& sw = std::get<SmithWilsonModel>(model);
  Result<SmithWilson> built = SmithWilson::trial(
      maturity_dates, x, {sw.ufr, sw.alpha, convention, base_date, "fitted"}, stop);
  // A stop is the only error a stop check can add: the stop has answered true and stays so.
  if (!built && stop()) return std::nullopt;
  return candidate_of(std::move(built));
}

std::vector<double> lm_step(const autodiff::Matrix& jacobian, const std::vector<double>& residuals,
                            const std::vector<double>& weights, double lambda, std::size_t p) {
  return *lm_step(jacobian, residuals, weights, lambda, p, StopCheck{});
}

std::optional<std::vector<double>> lm_step(const autodiff::Matrix& jacobian,
                                           const std::vector<double>& residuals,
                                           const std::vector<double>& weights, double lambda,
                                           std::size_t p, StopCheck stop) {
  const std::size_t n = jacobian.size();
  if (residuals.size() < n || weights.size() < n) index_out_of_bounds(n, residuals.size());
  for (const auto& row : jacobian) {
    if (row.size() < p) index_out_of_bounds(p, row.size());
  }
  autodiff::Matrix a(p, std::vector<double>(p, 0.0));
  std::vector<double> g(p, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    // Each row adds p x p products: a thousand bonds and parameters make a billion.
    if (stop()) return std::nullopt;
    const std::vector<double>& row = jacobian[i];
    const double wi = weights[i];
    for (std::size_t r = 0; r < p; ++r) {
      const double jw = row[r] * wi;
      for (std::size_t c = 0; c < p; ++c) a[r][c] += jw * row[c];
      g[r] += jw * residuals[i];
    }
  }
  for (std::size_t r = 0; r < p; ++r) {
    a[r][r] += lambda;
    g[r] = -g[r];
  }
  return autodiff::dsolve_f64(a, g, stop);
}

double extract_f64(const Number& x) { return autodiff::real(x); }

}  // namespace fitted

Result<FittedBondCurve> FittedBondCurve::fit(const std::vector<BondInstrument>& bonds,
                                             const std::vector<double>& market_prices,
                                             const FitTerms& terms, StopCheck stop) {
  if (terms.func_tol) {
    if (Result<void> tol = check_number(*terms.func_tol, NumberRule::NonNegative, "func_tol"); !tol)
      return unexpected(tol.error());
  }
  if (Result<void> counts = check_counts(bonds.size(), market_prices.size(), terms.weights);
      !counts)
    return unexpected(counts.error());
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    if (Result<void> f =
            instruments::credit::check_face_value(bonds[i], instruments::credit::kFitsNoCurve);
        !f)
      return unexpected("bonds[" + std::to_string(i) + "]: " + f.error());
  }
  const Date base_date = terms.base_date.value_or(terms.settlement);
  const FitStart start = fit_start(bonds, market_prices, terms);

  StopLatch stopper(stop);
  const StopCheck asked(stopper);
  const BondPricer pricer(bonds, terms.settlement);
  const Problem problem{terms.model,          terms.convention, base_date,
                        start.maturity_dates, pricer,           asked};
  if (Result<void> f = check_year_fractions(terms.model, terms.convention, base_date,
                                            start.maturity_dates, pricer, start.x, asked);
      !f)
    return unexpected(f.error());

  FittedBondCurve out;
  if (stopper.stopped()) return out;
  Search search;
  search.x = search.x_best = start.x;
  Result<SearchEnd> ended = run_search(problem, market_prices, start.weights, terms, search);
  if (!ended) return unexpected(ended.error());
  if (stopper.stopped()) return out;

  std::optional<FittedCurveInner> final_curve = problem.candidate(search.x_best);
  if (!final_curve) return out;
  out.curve_ = std::move(*final_curve);
  if (!pricer.prices(as_query(out.curve_), out.pricing_errors_, asked)) return out;
  out.rmse_ = subtract_market(out.pricing_errors_, market_prices);
  out.iterations_ = ended->iterations;
  out.converged_ = ended->converged;
  out.status_ = std::move(ended->status);
  out.objective_ = ended->objective;
  out.id_ = terms.id;
  out.base_date_ = base_date;
  return out;
}

autodiff::Matrix FittedBondCurve::compute_jacobian(const std::vector<double>& x,
                                                   const FittedModel& model,
                                                   DayCountConvention convention, Date base_date,
                                                   const std::vector<Date>& maturity_dates,
                                                   const std::vector<BondInstrument>& bonds,
                                                   Date settlement) {
  const BondPricer pricer(bonds, settlement);
  return *jacobian(Problem{model, convention, base_date, maturity_dates, pricer, {}}, x);
}

Number FittedBondCurve::discount_factor(Date date) const {
  return as_query(curve_).discount_factor(date);
}

Number FittedBondCurve::zero_rate(Date start, Date end) const {
  return as_query(curve_).zero_rate(start, end);
}

const CurveQuery& FittedBondCurve::model_curve() const { return as_query(curve_); }

bool FittedBondCurve::may_refuse_queries() const { return model_curve().may_refuse_queries(); }

Result<void> FittedBondCurve::check_discount_factor(Date date, std::string_view who) const {
  return model_curve().check_discount_factor(date, who);
}

Result<void> FittedBondCurve::check_rate(Date start, Date end, std::string_view who) const {
  return model_curve().check_rate(start, end, who);
}

}  // namespace korb::curves
