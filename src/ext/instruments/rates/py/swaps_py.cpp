// SPDX-License-Identifier: MIT
// Python classes PyInterestRateSwap and PyOvernightIndexedSwap.

#include <nanobind/stl/string.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "cashflows/py/rows_py.hpp"
#include "instruments/py/readers.hpp"
#include "instruments/rates/py/rates_py.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/module_tree.hpp"

namespace korb::instruments::rates::py {

namespace nb = nanobind;
using namespace korb::py;
using instruments::py::CurvePair;
using instruments::py::parse_curves;
using nb::arg;

namespace {

constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

std::string str_or(PyObject* o, const char* name, const char* fallback) {
  return o == nullptr ? std::string(fallback) : read_str(nb::handle(o), name);
}

double float_or(PyObject* o, const char* name, double fallback) {
  return o == nullptr ? fallback : read_float(nb::handle(o), name);
}

std::optional<std::string> optional_str(PyObject* o, const char* name) {
  if (o == nullptr || o == Py_None) return std::nullopt;
  return read_str(nb::handle(o), name);
}

std::optional<int32_t> optional_i32(PyObject* o, const char* name) {
  if (o == nullptr || o == Py_None) return std::nullopt;
  return static_cast<int32_t>(read_int(nb::handle(o), name, kI32Min, kI32Max));
}

nb::handle handle_of(PyObject* o) { return o == nullptr ? nb::handle() : nb::handle(o); }

// The arguments both swap classes share, read for their types in signature order.
struct SwapArgs {
  Date effective, termination;
  std::string frequency;
  double fixed_rate;
  double notional;
  std::string convention, float_convention, fixing_method;
  double spread;
  std::optional<std::string> calendar;
  std::optional<int32_t> payment_lag;
  std::string currency;
  nb::handle amortization;
  std::string modifier, stub;
  nb::handle fixed_amortization, float_amortization;
};

// v holds effective ... stub in signature order (15 entries).
SwapArgs read_swap_args(PyObject* const* v) {
  SwapArgs a;
  a.effective = read_date(nb::handle(v[0]), "effective");
  a.termination = read_date(nb::handle(v[1]), "termination");
  a.frequency = str_or(v[2], "frequency", "a");
  a.fixed_rate = float_or(v[3], "fixed_rate", 0.0);
  a.notional = float_or(v[4], "notional", 1000000.0);
  a.convention = str_or(v[5], "convention", "act360");
  a.float_convention = str_or(v[6], "float_convention", "act360");
  a.fixing_method = str_or(v[7], "fixing_method", "rfr_payment_delay");
  a.spread = float_or(v[8], "spread", 0.0);
  a.calendar = optional_str(v[9], "calendar");
  a.payment_lag = optional_i32(v[10], "payment_lag");
  a.currency = str_or(v[11], "currency", "USD");
  a.amortization = handle_of(v[12]);
  a.modifier = str_or(v[13], "modifier", "mf");
  a.stub = str_or(v[14], "stub", "shortfront");
  return a;
}

SwapTerms terms_of(const SwapArgs& a) {
  SwapTerms t;
  t.effective = a.effective;
  t.termination = a.termination;
  t.fixed_rate = a.fixed_rate;
  t.notional = a.notional;
  t.spread = a.spread;
  t.payment_lag = a.payment_lag;
  t.currency = a.currency;
  return t;
}

constexpr const char* kSwapArgs[] = {
    "effective", "termination", "frequency", "fixed_rate",   "notional",
    "convention", "float_convention", "fixing_method", "spread", "calendar",
    "payment_lag", "currency", "amortization", "modifier", "stub",
    "fixed_amortization", "float_amortization"};

constexpr const char* kOisArgs[] = {
    "effective",   "termination",   "frequency",          "fixed_rate",   "notional",
    "convention",  "float_convention", "fixing_method",   "spread",       "calendar",
    "payment_lag", "currency",      "amortization",       "modifier",     "stub",
    "compounding_method", "lockout", "lookback",          "fixed_amortization",
    "float_amortization"};

SwapLegs build_irs_legs(nb::args args, nb::kwargs kwargs) {
  PyObject* v[std::size(kSwapArgs)];
  bind_arguments("PyInterestRateSwap", kSwapArgs, 2, args, kwargs, v);
  const SwapArgs a = read_swap_args(v);
  SwapTerms t = terms_of(a);
  t.frequency = instruments::py::parse_frequency(a.frequency);
  t.fixed_convention = instruments::py::parse_day_count(a.convention);
  t.float_convention = instruments::py::parse_day_count(a.float_convention);
  t.fixing_method = instruments::py::parse_fixing_method(a.fixing_method);
  t.modifier = instruments::py::parse_adjuster(a.modifier);
  t.stub = instruments::py::parse_stub(a.stub);
  auto legs = instruments::py::resolve_per_leg_amortization(a.amortization, handle_of(v[15]),
                                                            handle_of(v[16]));
  t.fixed_amortization = std::move(legs.fixed);
  t.float_amortization = std::move(legs.floating);
  t.calendar = instruments::py::build_calendar(a.calendar);
  t.spread_method = cashflows::SpreadMethod::NoneSimple;
  return value_or_raise(build_swap_legs(t));
}

SwapLegs build_ois_legs(nb::args args, nb::kwargs kwargs) {
  PyObject* v[std::size(kOisArgs)];
  bind_arguments("PyOvernightIndexedSwap", kOisArgs, 2, args, kwargs, v);
  const SwapArgs a = read_swap_args(v);
  const std::optional<std::string> compounding = optional_str(v[15], "compounding_method");
  const std::optional<int32_t> lockout = optional_i32(v[16], "lockout");
  const std::optional<int32_t> lookback = optional_i32(v[17], "lookback");
  SwapTerms t = terms_of(a);
  t.frequency = instruments::py::parse_frequency(a.frequency);
  t.fixed_convention = instruments::py::parse_day_count(a.convention);
  t.float_convention = instruments::py::parse_day_count(a.float_convention);
  t.modifier = instruments::py::parse_adjuster(a.modifier);
  t.stub = instruments::py::parse_stub(a.stub);
  auto legs = instruments::py::resolve_per_leg_amortization(a.amortization, handle_of(v[18]),
                                                            handle_of(v[19]));
  t.fixed_amortization = std::move(legs.fixed);
  t.float_amortization = std::move(legs.floating);
  t.calendar = instruments::py::build_calendar(a.calendar);
  if (compounding) {
    auto methods = instruments::py::resolve_compounding(*compounding, lockout, lookback);
    t.fixing_method = std::move(methods.fixing_method);
    t.spread_method = methods.spread_method;
  } else {
    t.fixing_method = instruments::py::parse_fixing_method(a.fixing_method);
    t.spread_method = cashflows::SpreadMethod::NoneSimple;
  }
  return value_or_raise(build_swap_legs(t));
}

// Reads `curves` and returns f(disc, forecast) as a Python number.
template <class F>
nb::object priced(nb::handle curves, F f) {
  const CurvePair c = parse_curves(curves);
  return number_to_py(f(*c.disc, *c.forecast));
}

// The pricing methods both swap classes share, over the native swap type.
template <class Py, class Cls>
void add_swap_methods(Cls& cls, const char* repr) {
  cls.def(
         "npv",
         [](const Py& s, nb::handle curves) {
           return priced(curves, [&](const auto& d, const auto& f) { return npv(s.swap, d, f); });
         },
         arg("curves").none(), nb::sig("def npv($self, curves)"))
      .def(
          "rate",
          [](const Py& s, nb::handle curves) {
            return priced(curves,
                          [&](const auto& d, const auto& f) { return rate(s.swap, d, f); });
          },
          arg("curves").none(), nb::sig("def rate($self, curves)"))
      .def(
          "spread",
          [](const Py& s, nb::handle curves) {
            return priced(curves,
                          [&](const auto& d, const auto& f) { return spread(s.swap, d, f); });
          },
          arg("curves").none(), nb::sig("def spread($self, curves)"))
      .def(
          "cashflows",
          [](const Py& s, nb::handle curves) {
            const CurvePair c = parse_curves(curves);
            return cashflows::py::rows_into_py_list(cashflows(s.swap, c.disc.get(), c.forecast.get()));
          },
          arg("curves").none(), nb::sig("def cashflows($self, curves)"))
      .def(
          "fixed_leg_npv",
          [](const Py& s, nb::handle curves) {
            return priced(curves,
                          [&](const auto& d, const auto&) { return fixed_leg_npv(s.swap, d); });
          },
          arg("curves").none(), nb::sig("def fixed_leg_npv($self, curves)"))
      .def(
          "float_leg_npv",
          [](const Py& s, nb::handle curves) {
            return priced(curves, [&](const auto& d, const auto& f) {
              return float_leg_npv(s.swap, d, f);
            });
          },
          arg("curves").none(), nb::sig("def float_leg_npv($self, curves)"))
      .def("__repr__", [repr](const Py&) { return std::string(repr); });
}

}  // namespace

void register_swaps(nb::handle module) {
  auto irs = nb::class_<PyInterestRateSwap>(
      module, "PyInterestRateSwap",
      "PyInterestRateSwap(effective, termination, frequency=\"a\", fixed_rate=0.0, "
      "notional=1000000.0, convention=\"act360\", float_convention=\"act360\", "
      "fixing_method=\"rfr_payment_delay\", spread=0.0, calendar=None, payment_lag=None, "
      "currency=\"USD\", amortization=None, modifier=\"mf\", stub=\"shortfront\", "
      "fixed_amortization=None, float_amortization=None)\n--\n\n"
      "A fixed-for-overnight interest-rate swap; rates and spreads in percent.");
  irs.def("__init__", [](PyInterestRateSwap* self, nb::args args, nb::kwargs kwargs) {
    SwapLegs legs = build_irs_legs(std::move(args), std::move(kwargs));
    new (self) PyInterestRateSwap{
        InterestRateSwap{std::move(legs.fixed_leg), std::move(legs.float_leg), {}, {}, {}}};
  });
  add_swap_methods<PyInterestRateSwap>(irs, "InterestRateSwap(...)");
  add_class(module, irs);
}

void register_ois(nb::handle module) {
  auto ois = nb::class_<PyOvernightIndexedSwap>(
      module, "PyOvernightIndexedSwap",
      "PyOvernightIndexedSwap(effective, termination, frequency=\"a\", fixed_rate=0.0, "
      "notional=1000000.0, convention=\"act360\", float_convention=\"act360\", "
      "fixing_method=\"rfr_payment_delay\", spread=0.0, calendar=None, payment_lag=None, "
      "currency=\"USD\", amortization=None, modifier=\"mf\", stub=\"shortfront\", "
      "compounding_method=None, lockout=None, lookback=None, fixed_amortization=None, "
      "float_amortization=None)\n--\n\n"
      "An overnight indexed swap; rates and spreads in percent.");
  ois.def("__init__", [](PyOvernightIndexedSwap* self, nb::args args, nb::kwargs kwargs) {
    SwapLegs legs = build_ois_legs(std::move(args), std::move(kwargs));
    new (self) PyOvernightIndexedSwap{
        OvernightIndexedSwap{std::move(legs.fixed_leg), std::move(legs.float_leg)}};
  });
  add_swap_methods<PyOvernightIndexedSwap>(ois, "OvernightIndexedSwap(...)");
  add_class(module, ois);
}

}  // namespace korb::instruments::rates::py
