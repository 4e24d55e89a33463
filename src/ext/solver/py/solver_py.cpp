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
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/instance.hpp"
#include "pybind/module_tree.hpp"
#include "solver/py/readers.hpp"
#include "solver/risk.hpp"

namespace korb::solver::py {

namespace nb = nanobind;
using namespace korb::py;
using nb::arg;

namespace {

constexpr const char* kSolverArgs[] = {"curves",   "instruments", "weights",      "func_tol",
                                       "grad_tol", "max_iter",    "ini_lambda",   "pre_solvers",
                                       "fx_rates", "algorithm",   "learning_rate"};

// The constructor's arguments after their Python types are checked; None counts as not given
// for the arguments whose default is None.
struct SolverArgs {
  nb::handle curves;
  nb::handle instruments;
  std::optional<std::vector<double>> weights;
  double func_tol = 1e-14;
  double grad_tol = 1e-14;
  std::uint64_t max_iter = 100;
  std::optional<std::array<double, 3>> ini_lambda;
  nb::handle pre_solvers;  ///< a list, or null
  const fx::FXRates* fx_rates = nullptr;
  std::optional<std::string> algorithm;
  std::optional<double> learning_rate;
};

bool given(PyObject* o) { return o != nullptr && o != Py_None; }

std::array<double, 3> read_float_triple(nb::handle h, const char* name) {
  if (!PyTuple_Check(h.ptr()) || PyTuple_Size(h.ptr()) != 3)
    raise_argument_error(name, "expected a tuple of 3 floats, not " + py_type_name(h));
  std::array<double, 3> out{};
  for (Py_ssize_t i = 0; i < 3; ++i) out[i] = read_float(PyTuple_GET_ITEM(h.ptr(), i), name);
  return out;
}

SolverArgs read_solver_args(nb::args args, nb::kwargs kwargs) {
  PyObject* v[std::size(kSolverArgs)];
  bind_arguments("PySolver", kSolverArgs, 2, std::move(args), std::move(kwargs), v);
  SolverArgs a;
  a.curves = read_list(v[0], "curves");
  a.instruments = read_list(v[1], "instruments");
  if (given(v[2])) a.weights = read_float_list(v[2], "weights");
  // The tolerances and the pass limit have number defaults: None is refused for them.
  if (v[3] != nullptr) a.func_tol = read_float(v[3], "func_tol");
  if (v[4] != nullptr) a.grad_tol = read_float(v[4], "grad_tol");
  if (v[5] != nullptr)
    a.max_iter = read_uint(v[5], "max_iter", std::numeric_limits<std::uint64_t>::max());
  if (given(v[6])) a.ini_lambda = read_float_triple(v[6], "ini_lambda");
  if (given(v[7])) a.pre_solvers = read_list(v[7], "pre_solvers");
  if (given(v[8])) a.fx_rates = &fx::py::read_fx_rates(v[8], "fx_rates");
  if (given(v[9])) a.algorithm = read_str(v[9], "algorithm");
  if (given(v[10])) a.learning_rate = read_float(v[10], "learning_rate");
  return a;
}

Solver new_solver(const SolverArgs& a) {
  Solver s;
  s.algorithm = value_or_raise(parse_algorithm(a.algorithm, a.ini_lambda, a.learning_rate));
  if (a.fx_rates != nullptr) s.fx_rates = *a.fx_rates;
  for_each_list_item(
      a.curves, [&](nb::handle item, std::size_t) { s.curves.push_back(extract_curve_ref(item)); });
  for_each_list_item(a.instruments, [&](nb::handle item, std::size_t i) {
    s.instruments.push_back(read_instrument_entry(item, i));
  });
  if (a.weights) s.weights = *a.weights;
  if (a.pre_solvers.is_valid()) {
    for_each_list_item(a.pre_solvers, [&](nb::handle item, std::size_t) {
      const PySolver* pre = instance_if<PySolver>(item);
      if (pre == nullptr)
        raise_argument_error(
            "pre_solvers", "'" + py_type_name(item) + "' object cannot be converted to 'PySolver'");
      s.pre_solvers.push_back(pre->solver);
    });
  }
  s.func_tol = a.func_tol;
  s.grad_tol = a.grad_tol;
  s.max_iter = a.max_iter;
  return s;
}

constexpr const char* kDeltaDoc =
    "Sensitivity of the instrument's value to each calibrating instrument's quote.\n\n"
    "Returns one float per calibrating instrument: the change of the value per unit change of\n"
    "that instrument's quoted rate, in the units of the solver's targets (percent for swaps,\n"
    "decimals for deposits; no basis-point scaling). The instrument is valued with the\n"
    "solver's curve 0 discounting and curve 1 forecasting (curve 0 when there is one curve),\n"
    "whatever its own curve positions, and with the solver's FX rates.\n\n"
    "jacobian: the calibration Jacobian as a list of rows (for example\n"
    "result.jacobian.tolist()); a NumPy array is refused.\n\n"
    "Raises ValueError when the number of unknowns (curve nodes plus FX rates) differs from\n"
    "the number of calibrating instruments.";

constexpr const char* kGammaDoc =
    "Second derivatives of the instrument's value by the calibrating instruments' quotes.\n\n"
    "Returns a symmetric matrix as a list of lists, entry [r][c] the second derivative by the\n"
    "quotes of calibrating instruments r and c, in the units of delta. It includes the\n"
    "curvature of the quotes in the curve nodes, so it matches differences of delta across\n"
    "re-calibrations. Curves, FX rates, jacobian and errors as for delta.";

using Array2 = nb::ndarray<nb::numpy, double, nb::ndim<2>>;

// The Jacobian as a rows x columns float array (0 x 0 without rows).
nb::object jacobian_array(const std::vector<std::vector<double>>& rows) {
  const std::size_t n = rows.size();
  const std::size_t m = n == 0 ? 0 : rows.front().size();
  double* data = new double[n * m == 0 ? 1 : n * m];
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < m; ++j) data[i * m + j] = rows[i][j];
  nb::capsule owner(data, [](void* p) noexcept { delete[] static_cast<double*>(p); });
  return nb::cast(Array2(data, {n, m}, owner), nb::rv_policy::move);
}

template <class F>
nb::list list_of(const std::vector<InstrumentEntry>& entries, F f) {
  nb::list out;
  for (const InstrumentEntry& e : entries) out.append(f(e));
  return out;
}

}  // namespace

void register_solver_classes(nb::handle module) {
  auto solver = nb::class_<PySolver>(
      module, "PySolver",
      "PySolver(curves, instruments, weights=None, func_tol=1e-14, grad_tol=1e-14, max_iter=100, "
      "ini_lambda=None, pre_solvers=None, fx_rates=None, algorithm=None, learning_rate=None)"
      "\n--\n\n");
  solver
      .def("__init__",
           [](PySolver* self, nb::args args, nb::kwargs kwargs) {
             const SolverArgs a = read_solver_args(std::move(args), std::move(kwargs));
             new (self) PySolver{new_solver(a)};
           })
      .def(
          "iterate",
          [](PySolver& s) {
            value_or_raise(check_layout(s.solver));
            return PySolverResult{s.solver.iterate()};
          },
          nb::sig("def iterate($self)"))
      .def(
          "get_curve",
          [](const PySolver& s, nb::handle index) {
            const std::uint64_t i =
                read_uint(index, "index", std::numeric_limits<std::uint64_t>::max());
            const std::size_t count = s.solver.curves.size();
            if (i >= count)
              raise_value_error("Curve index " + std::to_string(i) + " out of range (have " +
                                std::to_string(count) + " curves)");
            return curve_to_py(s.solver.curves[i]);
          },
          arg("index"), nb::sig("def get_curve($self, index)"))
      .def(
          "get_curve_by_id",
          [](const PySolver& s, nb::handle id) {
            const std::string text = read_str(id, "id");
            for (const CurveRef& c : s.solver.curves) {
              if (curve_id(c) == text) return curve_to_py(c);
            }
            raise_value_error("No curve with id '" + text + "' found in solver");
          },
          arg("id"), nb::sig("def get_curve_by_id($self, id)"))
      .def(
          "curve_ids",
          [](const PySolver& s) {
            nb::list out;
            for (const CurveRef& c : s.solver.curves) out.append(curve_id(c));
            return out;
          },
          nb::sig("def curve_ids($self)"), "Return the string IDs of all curves in the solver.")
      .def(
          "instrument_labels",
          [](const PySolver& s) {
            return list_of(s.solver.instruments, [](const InstrumentEntry& e) { return e.label; });
          },
          nb::sig("def instrument_labels($self)"),
          "Return the labels of calibrating instruments (for DataFrame construction).")
      .def(
          "instrument_tenors",
          [](const PySolver& s) {
            return list_of(s.solver.instruments, [](const InstrumentEntry& e) {
              return instruments::pillar_date(e.instrument).to_string();
            });
          },
          nb::sig("def instrument_tenors($self)"),
          "Return the tenor dates of calibrating instruments (for DataFrame construction).")
      .def(
          "instrument_currencies",
          [](const PySolver& s) {
            return list_of(s.solver.instruments,
                           [](const InstrumentEntry& e) { return e.currency; });
          },
          nb::sig("def instrument_currencies($self)"),
          "Return the currencies of calibrating instruments (for DataFrame construction).")
      .def(
          "delta",
          [](const PySolver& s, nb::handle instrument, nb::handle jacobian) {
            const auto rows = read_float_rows(jacobian, "jacobian");
            const instruments::Instrument inst = instruments::py::extract_instrument(instrument);
            value_or_raise(check_layout(s.solver));
            return value_or_raise(risk::compute_delta(s.solver, inst, rows));
          },
          arg("instrument"), arg("jacobian"), nb::sig("def delta($self, instrument, jacobian)"),
          kDeltaDoc)
      .def(
          "gamma",
          [](const PySolver& s, nb::handle instrument, nb::handle jacobian) {
            const auto rows = read_float_rows(jacobian, "jacobian");
            const instruments::Instrument inst = instruments::py::extract_instrument(instrument);
            value_or_raise(check_layout(s.solver));
            return value_or_raise(risk::compute_gamma(s.solver, inst, rows));
          },
          arg("instrument"), arg("jacobian"), nb::sig("def gamma($self, instrument, jacobian)"),
          kGammaDoc)
      .def(
          "to_json", [](const PySolver& s) { return json::to_json(s.solver); },
          nb::sig("def to_json($self)"))
      .def_static(
          "from_json",
          [](nb::handle s) {
            const std::string text = read_str(s, "s");
            return PySolver{value_or_raise(json::from_json<Solver>(text))};
          },
          arg("s"), nb::sig("def from_json(s)"))
      .def("__repr__", [](const PySolver& s) {
        return "Solver(curves=" + std::to_string(s.solver.curves.size()) +
               ", instruments=" + std::to_string(s.solver.instruments.size()) + ")";
      });
  add_class(module, solver);

  auto result = nb::class_<PySolverResult>(module, "PySolverResult");
  result.def_prop_ro("converged", [](const PySolverResult& r) { return r.result.converged; })
      .def_prop_ro("iterations", [](const PySolverResult& r) { return r.result.iterations; })
      .def_prop_ro("objective", [](const PySolverResult& r) { return r.result.objective; })
      .def_prop_ro("residuals", [](const PySolverResult& r) { return r.result.residuals; })
      .def_prop_ro("jacobian",
                   [](const PySolverResult& r) { return jacobian_array(r.result.jacobian); })
      .def_prop_ro("condition_number",
                   [](const PySolverResult& r) { return r.result.condition_number; })
      .def_prop_ro("status", [](const PySolverResult& r) { return r.result.status; })
      .def_prop_ro("time_seconds", [](const PySolverResult& r) { return r.result.time_seconds; })
      .def_prop_ro("algorithm", [](const PySolverResult& r) { return r.result.algorithm; })
      .def("__repr__", [](const PySolverResult& r) {
        const SolverResult& x = r.result;
        return std::string("SolverResult(converged=") + (x.converged ? "true" : "false") +
               ", iterations=" + std::to_string(x.iterations) +
               ", objective=" + format_exp(x.objective, 2) + ", algorithm='" + x.algorithm + "')";
      });
  add_class(module, result);
}

}  // namespace korb::solver::py
