// SPDX-License-Identifier: MIT
// The extension module korb._korb_ext: builds and attaches the eight submodules.

#include <nanobind/nanobind.h>

#include "autodiff/py/dual_py.hpp"
#include "calendar/py/register.hpp"
#include "cashflows/py/register.hpp"
#include "instruments/py/register.hpp"
#include "marketcurves/fx/py/register.hpp"
#include "marketcurves/py/register.hpp"
#include "numerical/py/register.hpp"
#include "pybind/errors.hpp"
#include "pybind/module_tree.hpp"
#include "solver/py/register.hpp"

namespace nb = nanobind;

namespace korb {

namespace {

using RegisterFn = void (*)(nb::handle);

// One row of kSubmodules: the attribute name under the root module, the registration function that
// fills the submodule, and its help text.
struct Submodule {
  const char* name;
  // Called once by build_tree with the new submodule, after its __doc__ is set and before it is
  // attached to the root.
  RegisterFn fill;
  const char* doc;  ///< what help() shows: what the submodule holds and where to start
};

// What help(korb._korb_ext) shows.
constexpr const char* kRootDoc =
    "The analytics of korb: fixed-income and derivatives pricing whose figures carry first- and\n"
    "second-order derivatives by named inputs. Eight submodules, reached as attributes\n"
    "(`from korb._korb_ext import curves, instruments`):\n\n"
    "autodiff     Dual and Dual2, the numbers that carry the derivatives\n"
    "calendar     business calendars, schedules, day counts and date arithmetic\n"
    "curves       discount, forward, spread, credit, implied and fitted curves\n"
    "cashflows    coupon periods, legs and CashflowRow, the row of every cashflow table\n"
    "instruments  rates, FX, bond and credit instruments, each with npv and cashflows\n"
    "solver       PySolver and bootstrap, which calibrate curves to quotes\n"
    "fx           FXPair, FXRates and FXForwards\n"
    "numerical    root finders on Python callables and compounding conversions\n\n"
    "Start with curves.DiscountCurve and an instrument of `instruments` priced on it; every\n"
    "class's help() states its units and signs.";

// Creation order of the submodule tree.
constexpr Submodule kSubmodules[] = {
    {"autodiff", autodiff::py::register_module,
     "Dual and Dual2: a value with its first (Dual) or first and second (Dual2) derivatives by\n"
     "named variables. Curves built on Dual nodes give Dual prices, whose gradient is the risk\n"
     "to each node; start with Dual(var, real) and its gradient()."},
    {"calendar", calendar::py::register_module,
     "Business calendars (BusinessCalendar, by one of twenty codes or custom), schedules of\n"
     "coupon dates (Schedule), day-count fractions (dcf), tenor and business-day arithmetic\n"
     "(add_tenor, add_business_days), date parsing and the IMM dates of credit default swaps."},
    {"curves", curves::py::register_module,
     "The curves every instrument prices on: DiscountCurve (discount factors at nodes, the\n"
     "place to start), LineCurve, ForwardCurve, SpreadCurve, TurnOfYearCurve, CompositeCurve,\n"
     "CreditImpliedCurve (hazard rates), FXImpliedCurve, IRImpliedCurve, the parametric\n"
     "NelsonSiegel, NelsonSiegelSvensson and SmithWilson, and FittedBondCurve. Each gives\n"
     "discount_factor, zero_rate and forward_rate; all but IRImpliedCurve and FittedBondCurve\n"
     "are stored with to_json and read back with from_json."},
    {"cashflows", cashflows::py::register_module,
     "The building blocks of the instruments: coupon periods (FixedPeriod, FloatPeriod,\n"
     "IborPeriod, ZeroFixedPeriod, ZeroFloatPeriod, CashflowPeriod), legs over a schedule\n"
     "(FixedLeg, FloatLeg, ZeroFixedLeg, ZeroFloatLeg, CustomLeg), and CashflowRow, the row\n"
     "that every cashflows() method of the system returns."},
    {"instruments", instruments::py::register_module,
     "The priced instruments, each with npv and cashflows: interest-rate swaps\n"
     "(PyInterestRateSwap, PyOvernightIndexedSwap, PySingleBasisSwap, PyZeroCouponSwap), FRAs,\n"
     "deposits, futures, caps and floors; FX forwards, NDFs, cross-currency swaps and their\n"
     "non-deliverable kinds (NDIRS, NDXCS); bonds (PyBondInstrument), asset swaps, callable\n"
     "bonds and credit default swaps. Rates are in percent unless a class says otherwise."},
    {"solver", solver::py::register_module,
     "Curve calibration: PySolver moves the nodes of copies of its curves until each\n"
     "instrument's rate meets its quote and gives the risk to those quotes; bootstrap fits one\n"
     "node per quote in turn. PySolverResult tells how a solve ended."},
    {"fx", fx::py::register_module,
     "FX market data: FXPair (a pair of currency codes), FXRates (spot rates, from which any\n"
     "reachable pair is derived) and FXForwards (forward rates from spot and two curves)."},
    {"numerical", numerical::py::register_module,
     "Root finders on Python callables (brent_solve, newton_raphson_solve) and compounding\n"
     "conversions between a rate and a discount factor (discount_factor, rate_from_df,\n"
     "convert_rate)."},
};

// Walks kSubmodules in order and, for each entry, creates a submodule, gives it its doc, lets its
// function register the bindings into it, and only then attaches it to `root`, so the root gains
// each submodule already filled. The eight entries match the eight names listed in kRootDoc.
void build_tree(nb::handle root) {
  for (const Submodule& s : kSubmodules) {
    nb::object sub = py::new_submodule(s.name);
    // The doc is converted to a Python str here, since `s.doc` is a plain C string.
    sub.attr("__doc__") = nb::str(s.doc);
    // The function receives a non-owning handle; `sub` keeps the reference and stays alive through
    // the attach below.
    s.fill(sub);
    py::attach_submodule(root, sub);
  }
}

}  // namespace

}  // namespace korb

// Defines the module's initialisation, which Python runs when korb._korb_ext is imported; the name
// given here must match the built library's module name, or the import fails.
NB_MODULE(_korb_ext, m) {
  // Turns off nanobind's report of instances, types and functions still alive at interpreter
  // shutdown.
  nb::set_leak_warnings(false);
  // Registered once at import, before any bound function can run, so that C++ errors from every
  // submodule's functions reach Python through these translators.
  korb::py::register_exception_translators();
  // Assigned before the submodules exist; help() on the root shows this text.
  m.attr("__doc__") = korb::kRootDoc;
  // Fills the root with its eight submodules, in kSubmodules order.
  korb::build_tree(m);
}
