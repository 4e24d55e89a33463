// SPDX-License-Identifier: MIT
#include "instruments/py/readers.hpp"

#include <cstdlib>
#include <limits>
#include <string>

#include "calendar/py/calendar_py.hpp"
#include "core/internal_error.hpp"
#include "core/option_table.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "marketcurves/composite.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fitted.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/smith_wilson.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"

namespace korb::instruments::py {

using calendar::Adjuster;
using calendar::DayCountConvention;
using calendar::Frequency;
using calendar::StubInference;
using cashflows::Amortization;
using cashflows::FixingMethod;
using korb::py::raise_value_error;
using korb::py::value_or_raise;
using rates::QuoteConvention;

namespace {

using cashflows::CompoundingStyle;

// The one message for every refused amortization form: a wrong type, a sequence whose size cannot
// be read, or an item that is not a number.
constexpr const char* kNotAnAmortization =
    "amortization must be None, a string, or a list of notionals";
// Lists the nine curve classes in the order `borrow_curve_ref` tries them.
constexpr const char* kNotACurve =
    "curve must be a DiscountCurve, LineCurve, CreditImpliedCurve, CompositeCurve, "
    "FXImpliedCurve, NelsonSiegel, NelsonSiegelSvensson, SmithWilson, or FittedBondCurve";

}  // namespace

// Uses the instruments' alias table. The Result form lets a caller handle a bad name itself, while
// `parse_adjuster` raises it through `value_or_raise`.
Result<Adjuster> adjuster_of(const std::string& text) {
  return calendar::parse_adjuster(text, calendar::AdjusterAliases::Instruments);
}

Adjuster parse_adjuster(const std::string& text) { return value_or_raise(adjuster_of(text)); }

DayCountConvention parse_day_count(const std::string& text) {
  return value_or_raise(calendar::parse_day_count(text, calendar::DayCountAliases::Arguments));
}

// Same split as the adjuster: `frequency_of` returns the error, and `parse_frequency` raises it.
Result<Frequency> frequency_of(const std::string& text) {
  return calendar::parse_frequency(text, calendar::FrequencyAliases::Instruments);
}

Frequency parse_frequency(const std::string& text) { return value_or_raise(frequency_of(text)); }

Result<StubInference> stub_of(const std::string& text) {
  return calendar::parse_stub_inference(text);
}

StubInference parse_stub(const std::string& text) { return value_or_raise(stub_of(text)); }

namespace {

// A null handle (an argument not passed) and an explicit None both count as not given.
bool given(nb::handle h) { return h.is_valid() && !h.is_none(); }

}  // namespace

// Parses with the signed form of the fixing-method counts.
Result<FixingMethod> fixing_method_of(const std::string& text) {
  return cashflows::parse_fixing_method(text, cashflows::FixingMethodCounts::Signed);
}

FixingMethod parse_fixing_method(const std::string& text) {
  return value_or_raise(fixing_method_of(text));
}

CompoundingStyle parse_compounding_style(const std::string& text) {
  return value_or_raise(cashflows::parse_compounding_style(text));
}

models::VolModel parse_vol_model(const std::string& text) {
  return value_or_raise(models::parse_vol_model(text, models::VolModelNames::CapFloor));
}

// None means no amortization, a string is parsed by name, and any other sequence is a list of
// notionals checked by `custom_amortization`.
Amortization parse_amortization(nb::handle h) {
  if (h.is_none()) return cashflows::amortization::None{};
  // The string test must come before `PySequence_Check`, since a Python str is itself a sequence.
  if (PyUnicode_Check(h.ptr())) {
    return value_or_raise(cashflows::parse_amortization(
        korb::py::read_str(h, "amortization"), cashflows::AmortizationMessage::Instruments));
  }
  if (!PySequence_Check(h.ptr())) raise_value_error(kNotAnAmortization);
  const Py_ssize_t n = PySequence_Size(h.ptr());
  // A negative size means Python set an error. It is cleared so that the ValueError replaces it
  // instead of being chained to it.
  if (n < 0) {
    korb::py::clear_conversion_error();
    raise_value_error(kNotAnAmortization);
  }
  std::vector<double> notionals;
  notionals.reserve(static_cast<std::size_t>(n));
  // Each item must convert to a float; the first one that does not raises ValueError with the same
  // message.
  korb::py::for_each_item(h, [&](nb::handle item) {
    std::optional<double> v = korb::py::try_float(item);
    if (!v) raise_value_error(kNotAnAmortization);
    notionals.push_back(*v);
  });
  return value_or_raise(cashflows::custom_amortization(std::move(notionals)));
}

// Without a shared argument or a per-leg argument, both legs keep no amortization and `per_leg`
// stays false. `amortization_style` picks the case from which arguments were given and may refuse
// the combination.
LegAmortization resolve_per_leg_amortization(nb::handle amortization, nb::handle fixed,
                                             nb::handle floating) {
  LegAmortization out{cashflows::amortization::None{}, cashflows::amortization::None{}, false};
  switch (value_or_raise(
      rates::amortization_style(given(amortization), given(fixed) || given(floating)))) {
    case rates::AmortizationStyle::None:
      break;
    case rates::AmortizationStyle::BothLegs:
      // One parse serves both legs: the floating leg takes a copy of the fixed leg's schedule.
      out.fixed = parse_amortization(amortization);
      out.floating = out.fixed;
      break;
    case rates::AmortizationStyle::PerLeg:
      out.per_leg = true;
      // In the per-leg case, a leg whose own argument is missing keeps no amortization.
      if (given(fixed)) out.fixed = parse_amortization(fixed);
      if (given(floating)) out.floating = parse_amortization(floating);
      break;
  }
  return out;
}

std::vector<std::pair<Date, double>> read_dated_amounts(nb::handle h, const char* name) {
  // A snapshot: converting an element may run Python code that changes the caller's list.
  const nb::object seq = korb::py::read_sequence(h, name);
  // `PySequence_Tuple` returns a new reference, so it is stolen. A null result means a Python
  // error is set, and that error is rethrown.
  const nb::object items = nb::steal(PySequence_Tuple(seq.ptr()));
  if (!items.is_valid()) throw nb::python_error();
  const Py_ssize_t n = PyTuple_GET_SIZE(items.ptr());
  std::vector<std::pair<Date, double>> out;
  out.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    const nb::handle item(PyTuple_GET_ITEM(items.ptr(), i));
    // Only a real tuple is accepted: a list such as [date, 1.5] is refused, and so is a tuple of
    // any length but 2.
    if (!PyTuple_Check(item.ptr())) {
      korb::py::raise_argument_error(
          name, "expected a (date, number) tuple, not " + korb::py::py_type_name(item));
    }
    if (PyTuple_GET_SIZE(item.ptr()) != 2) {
      korb::py::raise_argument_error(name, "expected a (date, number) tuple of length 2, not " +
                                               std::to_string(PyTuple_GET_SIZE(item.ptr())));
    }
    // The date is read before the amount. Both errors name the argument `name`.
    const Date date = korb::py::read_date(nb::handle(PyTuple_GET_ITEM(item.ptr(), 0)), name);
    out.emplace_back(date, korb::py::read_float(nb::handle(PyTuple_GET_ITEM(item.ptr(), 1)), name));
  }
  return out;
}

namespace {

// An instance made by `__new__` alone raises TypeError.
template <class Curve>
const curves::CurveQuery* curve_if_instance(nb::handle h) {
  return korb::py::instance_if<Curve>(h);
}

}  // namespace

// Tries the curve classes in a fixed order and returns the first match, bound to the handle `h`.
// An object of none of them raises ValueError.
BorrowedCurve borrow_curve_ref(nb::handle h) {
  using Finder = const curves::CurveQuery* (*)(nb::handle);
  for (Finder find :
       {curve_if_instance<curves::DiscountCurve>, curve_if_instance<curves::LineCurve>,
        curve_if_instance<curves::CreditImpliedCurve>, curve_if_instance<curves::CompositeCurve>,
        curve_if_instance<curves::FXImpliedCurve>, curve_if_instance<curves::NelsonSiegel>,
        curve_if_instance<curves::NelsonSiegelSvensson>, curve_if_instance<curves::SmithWilson>,
        curve_if_instance<curves::FittedBondCurve>}) {
    if (const curves::CurveQuery* curve = find(h)) return BorrowedCurve(*curve, h);
  }
  raise_value_error(kNotACurve);
}

// Clones the curve, so the box stays valid after the Python object is gone.
curves::CurveBox extract_curve_ref(nb::handle h) {
  return curves::CurveBox(borrow_curve_ref(h).clone());
}

namespace {

// The value of `key` in a dict, held: a later lookup may run a key's `__eq__`, which can remove
// this entry from the dict. A missing key raises ValueError `missing`.
nb::object required_item(nb::handle dict, const char* key, const char* missing) {
  const nb::str k(key);
  // Returns a borrowed reference or null. Null with an error set means the lookup itself raised,
  // and that error is propagated. Null with no error means the key is absent.
  PyObject* v = PyDict_GetItemWithError(dict.ptr(), k.ptr());
  if (v == nullptr) {
    if (PyErr_Occurred()) throw nb::python_error();
    raise_value_error(missing);
  }
  return nb::borrow(v);
}

}  // namespace

// Takes three forms. A dict with "disc" and "forecast" keys looks up both keys before converting
// either. A list or tuple of exactly 2 is read as [forecast, discount]. Anything else, including a
// list of another length, is read as one curve for both roles.
CurveRefs borrow_curves(nb::handle curves) {
  PyObject* o = curves.ptr();
  nb::object disc, forecast;
  if (PyDict_Check(o)) {
    disc = required_item(curves, "disc", "curve dict must have 'disc' key");
    forecast = required_item(curves, "forecast", "curve dict must have 'forecast' key");
    BorrowedCurve d = borrow_curve_ref(disc);
    BorrowedCurve f = borrow_curve_ref(forecast);
    return {std::move(disc), std::move(forecast), std::move(d), std::move(f)};
  }
  const bool list = PyList_Check(o) && PyList_Size(o) == 2;
  if (list || (PyTuple_Check(o) && PyTuple_Size(o) == 2)) {
    // Item 0 is the forecast curve and item 1 the discount curve. The objects are held so that the
    // curves outlive a later change to the caller's list.
    forecast = nb::borrow(list ? PyList_GET_ITEM(o, 0) : PyTuple_GET_ITEM(o, 0));
    disc = nb::borrow(list ? PyList_GET_ITEM(o, 1) : PyTuple_GET_ITEM(o, 1));
    BorrowedCurve f = borrow_curve_ref(forecast);
    BorrowedCurve d = borrow_curve_ref(disc);
    return {std::move(disc), std::move(forecast), std::move(d), std::move(f)};
  }
  BorrowedCurve c = borrow_curve_ref(curves);
  // No object is held here, because `curves` is itself the caller's curve. The discount role takes
  // `c.twin()` and the forecast role takes `c`.
  return {nb::object(), nb::object(), c.twin(), std::move(c)};
}

void check_curve_kinds(const curves::CurveQuery& a, const char* a_name, const curves::CurveQuery& b,
                       const char* b_name) {
  const std::size_t ka = a.number_kind();
  const std::size_t kb = b.number_kind();
  // Only a sum of 3 raises. The message calls kind 2 Dual2 and the other Dual, so a = 2 and b = 1
  // gives "the discount curve is Dual2 and the forecast curve is Dual" when a is the discount
  // curve.
  if (ka + kb != 3) return;
  korb::py::raise_type_error(std::string("Cannot mix Dual and Dual2 types: ") +
                             (ka == 2 ? a_name : b_name) + " is Dual2 and " +
                             (ka == 2 ? b_name : a_name) + " is Dual");
}

CurveRefs borrow_curves_of_one_kind(nb::handle curves) {
  // The check runs only after both curves have been read, so a malformed `curves` argument raises
  // its ValueError first.
  CurveRefs refs = borrow_curves(curves);
  check_curve_kinds(refs.disc.get(), "the discount curve", refs.forecast.get(),
                    "the forecast curve");
  return refs;
}

CurvePair parse_curves(nb::handle curves) {
  const CurveRefs refs = borrow_curves(curves);
  CurvePair pair;
  // Each role gets its own clone. A single curve given for both roles becomes two separate copies,
  // neither tied to the Python object.
  pair.disc = curves::CurveBox(refs.disc.clone());
  pair.forecast = curves::CurveBox(refs.forecast.clone());
  return pair;
}

}  // namespace korb::instruments::py
