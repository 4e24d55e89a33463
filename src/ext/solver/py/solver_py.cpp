// SPDX-License-Identifier: MIT
// Python classes PySolver and PySolverResult.

#include "solver/py/solver_py.hpp"

#include <nanobind/ndarray.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/format.hpp"
#include "instruments/py/extract.hpp"
#include "json/documents/solver_documents.hpp"
#include "marketcurves/fx/py/fx_py.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"
#include "solver/algorithm.hpp"
#include "solver/py/readers.hpp"
#include "solver/risk.hpp"

namespace korb::solver::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Binds the native Solver to Python as PySolver and its outcome as PySolverResult. Construction
// reads and type-checks the arguments into SolverArgs. new_solver then copies the curves, reads
// the instrument entries, validates the markets, weights and pre-solvers, and stores the result in
// the Python object. iterate, delta and gamma first check the solver's layout, then run native
// work under a SignalCheck, so Ctrl-C surfaces as KeyboardInterrupt before any native error. The
// accessors build fresh Python objects from the solver's curves and entries, and to_json with
// from_json carries a whole solver through text.
constexpr Params kSolverParams{
    "PySolver",
    {required("curves"), required("instruments"), with_none("weights"),
     with_float("func_tol", 1e-14), with_float("grad_tol", 1e-14), with_int("max_iter", 100),
     with_none("ini_lambda"), with_none("pre_solvers"), with_none("fx_rates"),
     with_none("algorithm"), with_none("learning_rate")}};
// Tables without a parameter list declare methods that take no arguments besides the instance.
constexpr Params kIterateParams{"iterate"};
constexpr Params kGetCurveParams{"get_curve", {required("index")}};
constexpr Params kGetCurveByIdParams{"get_curve_by_id", {required("id")}};
constexpr Params kCurveIdsParams{"curve_ids"};
constexpr Params kInstrumentLabelsParams{"instrument_labels"};
constexpr Params kInstrumentTenorsParams{"instrument_tenors"};
constexpr Params kInstrumentCurrenciesParams{"instrument_currencies"};
constexpr Params kDeltaParams{"delta", {required("instrument"), required("jacobian")}};
constexpr Params kGammaParams{"gamma", {required("instrument"), required("jacobian")}};
constexpr Params kToJsonParams{"to_json"};
constexpr Params kFromJsonParams{"from_json", {required("s")}};

// The constructor's arguments after their Python types are checked; None counts as not given
// for the arguments whose default is None.
struct SolverArgs {
  // A handle borrowed from the call's arguments. It is read only inside the constructor call,
  // through for_each_list_item.
  nb::handle curves;
  nb::handle instruments;
  // Its length is checked against the number of instrument entries only after every entry is read.
  std::optional<std::vector<double>> weights;
  double func_tol = 1e-14;
  double grad_tol = 1e-14;
  // Read with as_uint, so a negative max_iter is refused while None is refused as for the
  // tolerances.
  std::uint64_t max_iter = 100;
  // Passed with algorithm and learning_rate to parse_algorithm, which decides how the three values
  // are used.
  std::optional<std::array<double, 3>> ini_lambda;
  std::optional<nb::handle> pre_solvers;  ///< a list
  // Points into the Python FXRates object, which stays alive while the constructor's arguments are
  // held.
  const fx::FXRates* fx_rates = nullptr;  ///< borrowed from the argument for the call
  std::optional<std::string> algorithm;
  std::optional<double> learning_rate;
};

// Only a tuple of exactly three items passes; a list or a 2-tuple raises naming the argument, and
// each item is read as a float under that same name.
std::array<double, 3> read_float_triple(nb::handle h, const char* name) {
  if (!PyTuple_Check(h.ptr()) || PyTuple_Size(h.ptr()) != 3)
    raise_argument_error(name, "expected a tuple of 3 floats, not " + py_type_name(h));
  std::array<double, 3> out{};
  for (Py_ssize_t i = 0; i < 3; ++i) out[i] = read_float(PyTuple_GET_ITEM(h.ptr(), i), name);
  return out;
}

// Reads the arguments in signature order; the tolerances and the pass limit have number
// defaults, so None is refused for them.
SolverArgs read_solver_args(const Arguments& a) {
  SolverArgs s;
  s.curves = a.read("curves", read_list);
  s.instruments = a.read("instruments", read_list);
  // None leaves weights empty, so the solver keeps its own weights.
  s.weights = a.optional("weights", read_float_list);
  s.func_tol = a.as_float("func_tol");
  s.grad_tol = a.as_float("grad_tol");
  s.max_iter = a.as_uint<std::uint64_t>("max_iter");
  s.ini_lambda = a.optional("ini_lambda", read_float_triple);
  s.pre_solvers = a.optional("pre_solvers", read_list);
  const nb::handle fx_rates = a.object("fx_rates");
  // None leaves the pointer null, and new_solver then sets no FX rates on the solver.
  if (!fx_rates.is_none()) s.fx_rates = &fx::py::read_fx_rates(fx_rates, "fx_rates");
  s.algorithm = a.optional_str("algorithm");
  s.learning_rate = a.optional_float("learning_rate");
  return s;
}

// The tolerance check runs before any curve or instrument is converted, so bad tolerances fail
// before any copying. The remaining checks follow the order in which their inputs become complete.
Solver new_solver(const SolverArgs& a) {
  Solver s;
  s.func_tol = a.func_tol;
  s.grad_tol = a.grad_tol;
  value_or_raise(check_tolerances(s));
  // value_or_raise both unwraps the parsed algorithm and raises when the name or its numbers are
  // refused.
  s.algorithm = value_or_raise(parse_algorithm(a.algorithm, a.ini_lambda, a.learning_rate));
  if (a.fx_rates != nullptr) s.fx_rates = *a.fx_rates;
  // Curves are read before instruments, so check_markets later sees every curve an entry may
  // index.
  for_each_list_item(
      a.curves, [&](nb::handle item, std::size_t) { s.curves.push_back(extract_curve_ref(item)); });
  // The list may change while it is read; its length now serves only as a capacity.
  s.instruments.reserve(static_cast<std::size_t>(PyList_Size(a.instruments.ptr())));
  for_each_list_item(a.instruments, [&](nb::handle item, std::size_t i) {
    s.instruments.push_back(read_instrument_entry(item, i));
  });
  // Runs only after both lists are complete, since an entry's curve indices refer to the full
  // curve list.
  value_or_raise(check_markets(s));
  if (a.weights) {
    // With 3 instrument entries, a weights list of 2 values fails here before anything is stored.
    value_or_raise(check_weights(*a.weights, s.instruments.size()));
    s.weights = *a.weights;
  }
  if (a.pre_solvers) {
    // Counted before each copy, so that a list naming large solvers many times is refused
    // before it is copied.
    std::size_t held = 0;
    for_each_list_item(*a.pre_solvers, [&](nb::handle item, std::size_t) {
      const PySolver* pre = instance_if<PySolver>(item);
      if (pre == nullptr)
        raise_argument_error(
            "pre_solvers", "'" + py_type_name(item) + "' object cannot be converted to 'PySolver'");
      // held never exceeds kMaxPreSolverCount when this line runs, because the next line raises as
      // soon as it does. The subtraction therefore never wraps, and solver_count receives the
      // remaining room as its limit.
      held += solver_count(pre->solver, kMaxPreSolverCount - held);
      if (held > kMaxPreSolverCount) raise_value_error(too_many_pre_solvers().message);
      s.pre_solvers.push_back(pre->solver);
    });
    // The nesting check runs once, after every pre-solver is collected.
    value_or_raise(check_nesting(s));
  }
  // Stored last and not validated here; 0 is passed on as given.
  s.max_iter = a.max_iter;
  return s;
}

// Wraps the built Solver in the PySolver value that the class's init stores.
PySolver make_solver(const Arguments& a) { return {new_solver(read_solver_args(a))}; }

constexpr const char* kDeltaDoc =
    "Sensitivity of the instrument's value to each calibrating instrument's quote.\n\n"
    "Returns one float per calibrating instrument: the change of the value per unit change of\n"
    "that instrument's quoted rate, in the units of the solver's targets (percent for swaps,\n"
    "decimals for deposits; no basis-point scaling). The instrument is valued with the\n"
    "solver's curve 0 discounting and curve 1 forecasting (curve 0 when there is one curve),\n"
    "whatever its own curve positions, and with the solver's FX rates. A bond, callable or\n"
    "not, is worth its npv(curves): the flows from its evaluation date on.\n\n"
    "instrument: one of the classes the solver prices (PyInterestRateSwap, PyDeposit, ...,\n"
    "CreditDefaultSwap, FXForward, NDF; not PyCapFloor). A CrossCurrencySwap, NDXCS or NDIRS\n"
    "needs a second leg's curves, which delta does not pass: their risk is not available\n"
    "this way (ValueError).\n\n"
    "jacobian: the calibration Jacobian as a list of rows (for example\n"
    "result.jacobian.tolist()); a NumPy array is refused.\n\n"
    "Raises ValueError when the number of unknowns (curve nodes plus FX rates) differs from\n"
    "the number of calibrating instruments. Each FX rate of the solver is an unknown that no\n"
    "calibrating swap reads: one FX instrument among the entries for each FX rate squares the\n"
    "system, such as an FXForward delivered on the FX rates' settlement date with the spot\n"
    "rate as its target; its delta is then the risk to the spot rate. A calibrating instrument\n"
    "without a quote on its curves (a swap or CreditDefaultSwap ended by the discount curve's\n"
    "first date) raises ValueError naming its label.\n\n"
    "A Jacobian without an inverse raises ValueError \"delta cannot invert the Jacobian: ...\":\n"
    "an entry that is not finite, a node that no calibrating rate moves or a rate that no node\n"
    "moves (each named), or a condition number of one over the machine epsilon (4.5e15) or\n"
    "more; so does a figure that would not be finite. Ctrl-C stops it before a curve query\n"
    "with KeyboardInterrupt.";

constexpr const char* kGammaDoc =
    "Second derivatives of the instrument's value by the calibrating instruments' quotes.\n\n"
    "Returns a symmetric matrix as a list of lists, entry [r][c] the second derivative by the\n"
    "quotes of calibrating instruments r and c, in the units of delta. It includes the\n"
    "curvature of the quotes in the curve nodes, so it matches differences of delta across\n"
    "re-calibrations. Curves, FX rates, instruments, jacobian and errors as for delta.\n\n"
    "Ctrl-C stops it with KeyboardInterrupt before each curve query of its valuations (the\n"
    "instrument's, and one on second-order nodes for each calibrating instrument, which takes\n"
    "seconds on hundreds of spline nodes), each column of the inverse Jacobian and each row of\n"
    "its products; the solver stays usable.";

using Array2 = nb::ndarray<nb::numpy, double, nb::ndim<2>>;

// The Jacobian as a rows x columns float array (0 x 0 without rows).
nb::object jacobian_array(const std::vector<std::vector<double>>& rows) {
  // The width m is taken from the first row and used for every row, so the rows are read as one
  // rectangular block.
  const std::size_t n = rows.size();
  const std::size_t m = n == 0 ? 0 : rows.front().size();
  // At least one double is allocated so the capsule always owns a real buffer. With 3 rows of 4,
  // the array has 12 doubles in row order, and rows[1][2] lands at data[6].
  double* data = new double[n * m == 0 ? 1 : n * m];
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < m; ++j) data[i * m + j] = rows[i][j];
  // The capsule frees the buffer with delete[] when the last NumPy array referring to it is
  // released.
  nb::capsule owner(data, [](void* p) noexcept { delete[] static_cast<double*>(p); });
  // The array owns a fresh buffer (held by the capsule): returned as it is, not copied again.
  return nb::cast(Array2(data, {n, m}, owner));
}

template <class F>
nb::object list_of(const std::vector<InstrumentEntry>& entries, F f) {
  // Builds a Python list holding f's value for each entry, in the solver's instrument order.
  nb::list out;
  for (const InstrumentEntry& e : entries) out.append(f(e));
  return out;
}

// ---- PySolver ----

PyObject* solver_iterate(PySolver& s, const Arguments&) {
  // The layout, variable naming and entry rate checks run on every call, so a problem raises
  // ValueError before the first pass instead of partway through the solve.
  value_or_raise(check_layout(s.solver));
  value_or_raise(check_solve_variables(s.solver));
  value_or_raise(check_entry_rates(s.solver));
  SignalCheck signals;
  // The solver's curves change in place, so a later get_curve returns the calibrated values.
  SolverResult result = s.solver.iterate(StopCheck(signals));
  // Runs before the result is wrapped: after a Ctrl-C the result is dropped and KeyboardInterrupt
  // is raised.
  signals.raise_if_stopped();
  return new_instance(PySolverResult{std::move(result)});
}

nb::object solver_get_curve(const PySolver& s, const Arguments& a) {
  // With 2 curves, index 2 raises "Curve index 2 out of range (have 2 curves)"; a negative index
  // is refused by as_uint.
  const auto i = a.as_uint<std::uint64_t>("index");
  const std::size_t count = s.solver.curves.size();
  if (i >= count)
    raise_value_error("Curve index " + std::to_string(i) + " out of range (have " +
                      std::to_string(count) + " curves)");
  return curve_to_py(s.solver.curves[i]);
}

nb::object solver_get_curve_by_id(const PySolver& s, const Arguments& a) {
  const std::string text = a.as_str("id");
  // A linear scan in curve order: when two curves share an id, only the first is ever returned.
  for (const CurveRef& c : s.solver.curves) {
    if (curve_id(c) == text) return curve_to_py(c);
  }
  raise_value_error("No curve with id '" + text + "' found in solver");
}

nb::object solver_curve_ids(const PySolver& s, const Arguments&) {
  nb::list out;
  // The ids come in the curves' order, and a repeated id appears as many times as it occurs.
  for (const CurveRef& c : s.solver.curves) out.append(curve_id(c));
  return out;
}

nb::object solver_instrument_labels(const PySolver& s, const Arguments&) {
  return list_of(s.solver.instruments, [](const InstrumentEntry& e) { return e.label; });
}

nb::object solver_instrument_tenors(const PySolver& s, const Arguments&) {
  return list_of(s.solver.instruments, [](const InstrumentEntry& e) {
    // Each entry contributes its instrument's pillar date as text, one string per entry in entry
    // order.
    return instruments::pillar_date(e.instrument).to_string();
  });
}

nb::object solver_instrument_currencies(const PySolver& s, const Arguments&) {
  // An entry given no str currency keeps the value InstrumentEntry starts with.
  return list_of(s.solver.instruments, [](const InstrumentEntry& e) { return e.currency; });
}

// Named arrays are used so the names can serve as template arguments of solver_risk, which passes
// them to check_valued for its messages.
constexpr char kDeltaName[] = "delta";
constexpr char kGammaName[] = "gamma";

// delta and gamma: the Jacobian is read before the instrument.
template <auto Risk, const char* What>
nb::object solver_risk(const PySolver& s, const Arguments& a) {
  const auto rows = a.read("jacobian", read_float_rows);
  // Only the instrument passed here is valued; its own curve positions are replaced by the
  // solver's curves, as kDeltaDoc states.
  const instruments::Instrument inst = instruments::py::extract_instrument(a.object("instrument"));
  value_or_raise(check_layout(s.solver));
  // check_valued receives What, "delta" or "gamma", so its error names the method called.
  value_or_raise(risk::check_valued(What, s.solver, inst));
  SignalCheck signals;
  // Risk returns a result that may hold an error; it is unwrapped only after the stop test, so a
  // Ctrl-C takes precedence over any error.
  auto risk = Risk(s.solver, inst, rows, StopCheck(signals));
  signals.raise_if_stopped();
  return nb::cast(value_or_raise(std::move(risk)));
}

// The text covers the curves, instruments, options and pre-solvers, and from_json reads it back.
std::string solver_to_json(const PySolver& s, const Arguments&) { return json::to_json(s.solver); }

PyObject* solver_from_json(const Arguments& a) {
  const std::string text = a.as_str("s");
  Solver solver = value_or_raise(json::from_json<Solver>(text));
  // A text that parses can still be refused here, after the solver is built and before any Python
  // object wraps it.
  value_or_raise(check_year_fractions(solver));
  return new_instance(PySolver{std::move(solver)});
}

std::string solver_repr(const PySolver& s) {
  // A solver with 2 curves and 5 instruments shows as "Solver(curves=2, instruments=5)".
  return "Solver(curves=" + std::to_string(s.solver.curves.size()) +
         ", instruments=" + std::to_string(s.solver.instruments.size()) + ")";
}

// ---- PySolverResult ----

bool result_converged(const PySolverResult& r) { return r.result.converged; }
// Returned as a Python int built from the native count.
nb::object result_iterations(const PySolverResult& r) { return nb::int_(r.result.iterations); }
double result_objective(const PySolverResult& r) { return r.result.objective; }
nb::object result_residuals(const PySolverResult& r) { return nb::cast(r.result.residuals); }
// A new array and buffer are built on each access, so changing one returned array does not affect
// the result or later reads.
nb::object result_jacobian(const PySolverResult& r) { return jacobian_array(r.result.jacobian); }
double result_condition_number(const PySolverResult& r) { return r.result.condition_number; }
const std::string& result_status(const PySolverResult& r) { return r.result.status; }
double result_time_seconds(const PySolverResult& r) { return r.result.time_seconds; }
const std::string& result_algorithm(const PySolverResult& r) { return r.result.algorithm; }

// The objective is shown through format_exp with 2 as its precision argument, and the converged
// flag is written in lower case.
std::string result_repr(const PySolverResult& r) {
  const SolverResult& x = r.result;
  return std::string("SolverResult(converged=") + (x.converged ? "true" : "false") +
         ", iterations=" + std::to_string(x.iterations) +
         ", objective=" + format_exp(x.objective, 2) + ", algorithm='" + x.algorithm + "')";
}

// Every attribute is a read-only getter over the wrapped SolverResult, and the repr comes from
// result_repr.
void register_result_class(nb::handle module) {
  ClassBuilder<PySolverResult>(module, "PySolverResult",
                               "The outcome of PySolver.iterate(); made by the solver only.")
      .getter<result_converged>("converged", "Whether a tolerance test ended the solve.")
      .getter<result_iterations>("iterations", "The passes run.")
      .getter<result_objective>("objective",
                                "The weighted sum of squared residuals at the final curves.")
      .getter<result_residuals>(
          "residuals", "Each instrument's rate minus its target, in the instrument's rate units.")
      .getter<result_jacobian>("jacobian",
                               "The derivatives of the rates by the unknowns (curve nodes, then "
                               "FX rates),\na 2-d float64 array, one row per instrument.")
      .getter<result_condition_number>(
          "condition_number",
          "sqrt(largest / smallest squared column norm) of the Jacobian: inf when a column is\n"
          "zero (an unknown no quote moves), which the status then names.")
      .getter<result_status>("status", "How the solve ended, in words.")
      .getter<result_time_seconds>("time_seconds", "The time the solve took, in seconds.")
      .getter<result_algorithm>("algorithm", "The name of the algorithm used.")
      .repr<result_repr>()
      .finish();
}

}  // namespace

// The class docstring is assembled at run time so that the list of algorithm names comes from
// algorithm_names(). The result class is registered after PySolver.
void register_solver_classes(nb::handle module) {
  const std::string doc =
      "Calibrates copies of `curves` until each instrument's rate meets its target (in the\n"
      "units of its rate()): `instruments` are tuples (instrument, target[, disc_curve_idx,\n"
      "label, currency]) or dicts with those keys and more curve indices. `weights`: one entry\n"
      "per instrument scaling its squared residual, finite and at least 0 (0 leaves the\n"
      "instrument out, and at least one must be above 0); `func_tol` and `grad_tol`: finite\n"
      "and at least 0 (0 is met by no pass, so the passes run to max_iter); `algorithm`: " +
      quoted_names(algorithm_names()) +
      ": 'levenberg_marquardt' (the default) and 'gauss_newton' calibrate curves in a few\n"
      "iterations; 'gradient_descent' moves slowly on them and seldom meets the tolerances\n"
      "within max_iter.\n\n"
      "The instruments are those the solver prices: PyInterestRateSwap, PyOvernightIndexedSwap,\n"
      "PyDeposit, PyForwardRateAgreement, PyIRFuture, PyZeroCouponSwap, PySingleBasisSwap,\n"
      "PyBondInstrument (target its clean price), PyCallableBond, PyAssetSwap,\n"
      "CreditDefaultSwap (target its par spread in basis points, its credit curve the forecast\n"
      "curve), FXForward and NDF (target the forward FX rate), CrossCurrencySwap, NDXCS and\n"
      "NDIRS (with fx_rates and a leg-2 discount curve). A CrossCurrencySwap's target is its\n"
      "rate() on leg 2: the change of leg 2's coupon rate, in basis points, that brings npv to\n"
      "zero. A basis quoted on leg 1 goes into the swap's `spread` (percent) with a target of 0:\n"
      "a target of -10 is a leg-2 basis, not a leg-1 spread of -10 bp. An NDXCS's target is\n"
      "the change of its non-deliverable leg's coupon rate, in percent.\n\n"
      "`fx_rates` (FXRates) go to every instrument's rate; each FX rate is a column of the\n"
      "Jacobian that no step moves.";
  // Each method's docstring starts with its signature line.
  ClassBuilder<PySolver>(module, "PySolver", doc.c_str())
      .doc_style(DocStyle::Plain)
      .init<kSolverParams, make_solver>()
      .exclusive_method<kIterateParams, solver_iterate>(
          "Calibrates the solver's own copies of the curves and returns a PySolverResult; the\n"
          "curve objects given to the constructor stay unchanged (get_curve gives the calibrated\n"
          "ones). A non-finite objective ends the solve with the last finite curves: those of\n"
          "the last iteration with a finite objective, or, when no iteration had one, the values\n"
          "the curves were given before the first guess (the status says which). So does a step\n"
          "to LineCurve or ForwardCurve node values that the curve's scheme cannot take the\n"
          "logarithms of, before they are priced (\"Node values refused at iteration k, curve\n"
          "'id': ...\"); the values of a last step that max_iter leaves unpriced give way, if\n"
          "refused, to the last iteration's.\n\n"
          "Ctrl-C stops the solve within its pass (before each instrument priced and each row of\n"
          "the step's system) with KeyboardInterrupt; the solver keeps the curves of its last\n"
          "finished pass (the values it was given when none finished) and stays usable.\n\n"
          "Curves at their default node values (discount factors 1.0 after the first node, the\n"
          "other kinds 0.0) start from the mean target g (divided by 100 above 0.1): discount\n"
          "factors exp(-g x days / 365.25), a ForwardCurve's forwards g / 365.25 a day (the same\n"
          "discount factors), LineCurve and CreditImpliedCurve nodes g.\n\n"
          "When a column of the Jacobian is zero (an unknown that no quote moves), its condition\n"
          "number is inf and the status adds that the system is singular, naming the first such\n"
          "node (its curve, date and variable).\n\n"
          "An instrument without a rate on its curves, such as a swap whose coupons (or a\n"
          "CreditDefaultSwap whose premium periods) all ended by the discount curve's first date,\n"
          "raises ValueError naming its label before the first pass.\n\n"
          "Each free node is a variable named by its curve's id and its place among the curve's\n"
          "free nodes ('usd0', 'usd1', ...), each FX rate one named 'fx_' and its pair: two\n"
          "curves of one id, or names that meet otherwise ('a' with eleven free nodes and 'a1'),\n"
          "raise ValueError here and in delta and gamma.")
      .method<kGetCurveParams, solver_get_curve>(
          "A new object of the calibrated curve at `index` (the curves' order), as iterate left\n"
          "it.")
      .method<kGetCurveByIdParams, solver_get_curve_by_id>(
          "A new object of the first calibrated curve whose id is `id`; ValueError when none\n"
          "is.")
      .method<kCurveIdsParams, solver_curve_ids>(
          "Return the string IDs of all curves in the solver.")
      .method<kInstrumentLabelsParams, solver_instrument_labels>(
          "Return the labels of calibrating instruments (for DataFrame construction).")
      .method<kInstrumentTenorsParams, solver_instrument_tenors>(
          "Return the tenor dates of calibrating instruments (for DataFrame construction).")
      .method<kInstrumentCurrenciesParams, solver_instrument_currencies>(
          "Return the currencies of calibrating instruments (for DataFrame construction).")
      .method<kDeltaParams, solver_risk<risk::compute_delta, kDeltaName>>(kDeltaDoc)
      .method<kGammaParams, solver_risk<risk::compute_gamma, kGammaName>>(kGammaDoc)
      .method<kToJsonParams, solver_to_json>(
          "The solver (curves, instruments, options, pre-solvers) as a JSON text.")
      .static_method<kFromJsonParams, solver_from_json>(
          "A new PySolver read from the JSON text `s`; ValueError for a text it cannot read,\n"
          "and for one holding a period, leg or instrument that its class would not build\n"
          "(periods out of order or with gaps, legs of one schedule whose dates differ, copies\n"
          "of a term that differ, a day count its coupons cannot take, a CDS recovery rate\n"
          "outside [0, 1)).")
      .repr<solver_repr>()
      .finish();
  register_result_class(module);
}

}  // namespace korb::solver::py
