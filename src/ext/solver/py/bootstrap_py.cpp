// SPDX-License-Identifier: MIT
// The function `bootstrap` of the submodule `solver`.

#include "solver/py/bootstrap_py.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"
#include "solver/bootstrap.hpp"
#include "solver/py/readers.hpp"

namespace korb::solver::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Exposes the solver's bootstrap to Python as a function that takes its arguments by name through
// the table kBootstrapParams. py_bootstrap reads the lists and settings, copies every curve, and
// converts each instrument dict against those copies. It then runs the native bootstrap with a
// stop check tied to Python signals and returns a new Python object holding the calibrated target
// curve. Settings given as None keep the defaults of BootstrapSettings, and register_bootstrap
// binds the function and its docstring to the module.
constexpr Params kBootstrapParams{
    "bootstrap",
    {required("curves"), required("instruments"), required("target_curve_idx"), with_none("tol"),
     with_none("max_outer"), with_none("max_brent"), with_none("bracket_low"),
     with_none("bracket_high")}};

nb::object py_bootstrap(const Arguments& a) {
  const nb::handle curve_list = a.read("curves", read_list);
  const nb::handle instrument_list = a.read("instruments", read_list);
  // Read as an unsigned integer, so a negative index is refused here. Its upper bound is known
  // only after the curve list is read, so the range test comes later.
  const std::size_t target = a.as_uint<std::size_t>("target_curve_idx");
  bootstrap::BootstrapSettings settings;
  // Positive applies only to tol: a value of 0 or below is refused, while None keeps the
  // BootstrapSettings default (1e-12 according to the docstring).
  settings.tol = a.optional_float("tol", NumberRule::Positive).value_or(settings.tol);
  settings.max_outer = a.optional_uint<std::size_t>("max_outer").value_or(settings.max_outer);
  settings.max_brent = a.optional_uint<std::size_t>("max_brent").value_or(settings.max_brent);
  settings.bracket_low = a.optional_float("bracket_low").value_or(settings.bracket_low);
  settings.bracket_high = a.optional_float("bracket_high").value_or(settings.bracket_high);

  // The curves are copied before the instruments are read, because read_bootstrap_instrument
  // checks each instrument's market on the copy at its disc_curve_idx.
  std::vector<CurveRef> curves;
  for_each_list_item(
      curve_list, [&](nb::handle item, std::size_t) { curves.push_back(extract_curve_ref(item)); });
  // With 3 curves, a target of 3 raises "target_curve_idx 3 out of range (have 3 curves)" before
  // any instrument is converted.
  if (target >= curves.size())
    raise_value_error("target_curve_idx " + std::to_string(target) + " out of range (have " +
                      std::to_string(curves.size()) + " curves)");
  std::vector<bootstrap::BootstrapInstrument> instruments;
  for_each_list_item(instrument_list, [&](nb::handle item, std::size_t i) {
    instruments.push_back(read_bootstrap_instrument(item, i, curves));
  });

  // signals lets a Ctrl-C stop the native solve. raise_if_stopped runs before the error test, so
  // an interrupted bootstrap surfaces as KeyboardInterrupt rather than as a bootstrap message.
  SignalCheck signals;
  const auto error =
      bootstrap::bootstrap(instruments, curves, target, settings, StopCheck(signals));
  signals.raise_if_stopped();
  if (error) raise_value_error(bootstrap::message(*error));
  // Only the target curve is returned, taken from the copies the bootstrap changed. The Python
  // curve objects passed in are never written to.
  return curve_to_py(curves[target]);
}

constexpr const char* kBootstrapDoc =
    "Calibrate one curve node by node with Brent's method.\n\n"
    "Instrument i (counted from 0) fixes free node i of the target curve: node i + 1 of a\n"
    "DiscountCurve (its first discount factor stays), node i of the other kinds. Passes over\n"
    "all instruments repeat until every one reprices to its target.\n\n"
    "Args:\n"
    "    curves: list of DiscountCurve, LineCurve, CreditImpliedCurve or ForwardCurve objects\n"
    "        (copied; the objects passed in never change)\n"
    "    instruments: list of dicts with keys \"instrument\", \"target\" (the quote in the\n"
    "        instrument's rate units), and optionally \"disc_curve_idx\" (default 0),\n"
    "        \"forecast_curve_idx\" (default: the discount curve) and \"label\"\n"
    "    target_curve_idx: index in curves of the curve to calibrate\n"
    "    tol: tolerance of each search and of the final residuals (default 1e-12), finite\n"
    "        and above 0\n"
    "    max_outer: maximum number of passes over the instruments (default 10)\n"
    "    max_brent: maximum iterations of each search (default 100)\n"
    "    bracket_low: lower end of each search, in node units (default -0.05)\n"
    "    bracket_high: upper end of each search, in node units (default 0.30); the defaults\n"
    "        suit rate nodes: give a bracket of discount factors (such as 0.2 and 1.5) for a\n"
    "        DiscountCurve, and one above 0 for a LineCurve or ForwardCurve whose scheme takes\n"
    "        logarithms of its values (log_linear, log_cubic, convex_monotone; linear_zero_rate\n"
    "        on a LineCurve): a search that fails after trying values the scheme refuses\n"
    "        says so\n\n"
    "Returns:\n"
    "    The calibrated target curve, a new object of the same type as the input curve";

}  // namespace

// Binds py_bootstrap under the parameter table kBootstrapParams, with kBootstrapDoc as its
// docstring.
void register_bootstrap(nb::handle module) {
  add_function<kBootstrapParams, py_bootstrap>(module, kBootstrapDoc);
}

}  // namespace korb::solver::py
