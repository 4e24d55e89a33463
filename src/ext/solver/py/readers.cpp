// SPDX-License-Identifier: MIT
#include "solver/py/readers.hpp"

#include <optional>
#include <string>

#include "instruments/py/extract.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"

namespace korb::solver::py {

using korb::py::clear_conversion_error;
using korb::py::raise_value_error;
using korb::py::value_or_raise;

namespace {

// Converts the Python arguments of the solver and the bootstrap into native values, and turns
// finished curves back into Python objects. A curve is recognised by trying four curve classes in
// turn and copying the first match. An instrument entry, given as a dict or tuple, requires its
// instrument and target, while optional fields go through lenient readers that return nothing for
// a value of the wrong type, so the field keeps its default instead of raising. Dict values are
// held as owned references because a later conversion may run Python code. A bootstrap instrument
// is also checked against its discount curve copy before it is returned.
template <class Curve>
std::optional<CurveRef> copy_if(nb::handle h) {
  const Curve* curve = korb::py::instance_if<Curve>(h);
  if (curve == nullptr) return std::nullopt;
  return CurveRef(*curve);
}

// A non-negative integer (through __index__), or nothing for anything else, None included.
std::optional<std::size_t> lenient_index(nb::handle h) {
  PyObject* o = h.ptr();
  // A float such as 1.0 is refused even though Python could truncate it, so only true integers and
  // objects with __index__ count.
  if (o == nullptr || PyFloat_Check(o) || !PyIndex_Check(o)) return std::nullopt;
  nb::object i = nb::steal(PyNumber_Index(o));
  if (!i.is_valid()) {
    clear_conversion_error();
    return std::nullopt;
  }
  // A negative value makes PyLong_AsUnsignedLongLong fail with an error set. The error is cleared
  // and nothing is returned, so disc_curve_idx = -1 falls back to 0.
  const unsigned long long v = PyLong_AsUnsignedLongLong(i.ptr());
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    clear_conversion_error();
    return std::nullopt;
  }
  return static_cast<std::size_t>(v);
}

// A str, or nothing for anything else.
std::optional<std::string> lenient_str(nb::handle h) {
  PyObject* o = h.ptr();
  if (o == nullptr || !PyUnicode_Check(o)) return std::nullopt;
  Py_ssize_t size = 0;
  // Fails for a str holding lone surrogates, which cannot be encoded as UTF-8. That error is
  // cleared too, and the label or currency keeps its default.
  const char* data = PyUnicode_AsUTF8AndSize(o, &size);
  if (data == nullptr) {
    clear_conversion_error();
    return std::nullopt;
  }
  return std::string(data, static_cast<std::size_t>(size));
}

// The value of `key` in a dict, held for the caller (a later lookup or conversion may run
// Python code that removes it from the dict), or an invalid object when absent.
nb::object dict_item(nb::handle dict, const char* key) {
  nb::str k(key);
  // The lookup returns null with no error set when the key is absent. Borrowing null then gives an
  // invalid object, which callers test with is_valid or hand to a lenient reader.
  PyObject* v = PyDict_GetItemWithError(dict.ptr(), k.ptr());
  if (v == nullptr && PyErr_Occurred()) throw nb::python_error();
  return nb::borrow(v);
}

// The label starts as default_label(position); callers overwrite it only when a str label is
// given.
InstrumentEntry entry_of(nb::handle instrument, double target, std::size_t position) {
  InstrumentEntry e{.instrument = instruments::py::extract_instrument(instrument),
                    .target = target};
  e.label = default_label(position);
  return e;
}

}  // namespace

namespace {

// The first class that matches wins, in the order DiscountCurve, LineCurve, CreditImpliedCurve,
// ForwardCurve. Any other object raises ValueError.
CurveRef copy_curve_ref(nb::handle h) {
  if (auto c = copy_if<curves::DiscountCurve>(h)) return std::move(*c);
  if (auto c = copy_if<curves::LineCurve>(h)) return std::move(*c);
  if (auto c = copy_if<curves::CreditImpliedCurve>(h)) return std::move(*c);
  if (auto c = copy_if<curves::ForwardCurve>(h)) return std::move(*c);
  raise_value_error(
      "curve must be a DiscountCurve, LineCurve, CreditImpliedCurve, or ForwardCurve");
}

// Reads the target of the instrument at `position`: a float, finite, as every residual needs it.
double read_target(nb::handle h, std::size_t position) {
  // A NaN or infinite target at position 2 raises with the subject "the target of instruments[2]";
  // a value that is not a float is refused by read_float under the name "target".
  const double t = korb::py::read_float(h, "target");
  korb::py::value_or_raise(check_number(
      t, NumberRule::Finite, "the target of instruments[" + std::to_string(position) + "]"));
  return t;
}

}  // namespace

// The check runs on the copy, so a curve that fails it raises before it reaches any solver.
CurveRef extract_curve_ref(nb::handle h) {
  CurveRef curve = copy_curve_ref(h);
  // The solve rebuilds the curve from its node dates at every step.
  value_or_raise(check_rebuilt_spline(curve));
  return curve;
}

InstrumentEntry read_instrument_entry(nb::handle h, std::size_t position) {
  if (PyDict_Check(h.ptr())) {
    const nb::object instrument = dict_item(h, "instrument");
    if (!instrument.is_valid())
      raise_value_error("Dict instrument entry must have 'instrument' key");
    const nb::object target = dict_item(h, "target");
    if (!target.is_valid()) raise_value_error("Dict instrument entry must have 'target' key");
    const double t = read_target(target, position);
    InstrumentEntry e = entry_of(instrument, t, position);
    e.disc_curve_idx = lenient_index(dict_item(h, "disc_curve_idx")).value_or(0);
    e.forecast_curve_idx = lenient_index(dict_item(h, "forecast_curve_idx"));
    e.leg2_disc_curve_idx = lenient_index(dict_item(h, "leg2_disc_curve_idx"));
    e.leg2_forecast_curve_idx = lenient_index(dict_item(h, "leg2_forecast_curve_idx"));
    if (auto label = lenient_str(dict_item(h, "label"))) e.label = std::move(*label);
    if (auto currency = lenient_str(dict_item(h, "currency"))) e.currency = std::move(*currency);
    return e;
  }
  if (PyTuple_Check(h.ptr())) {
    // A tuple needs at least (instrument, target). The item lambda yields null beyond the end, so
    // (swap, 3.5) gets disc_curve_idx 0, the default label and no currency.
    const Py_ssize_t size = PyTuple_Size(h.ptr());
    if (size < 2)
      raise_value_error(
          "Each instrument tuple must have at least 2 elements: (instrument, target_rate)");
    auto item = [&](Py_ssize_t i) { return i < size ? PyTuple_GET_ITEM(h.ptr(), i) : nullptr; };
    const double t = read_target(item(1), position);
    InstrumentEntry e = entry_of(item(0), t, position);
    e.disc_curve_idx = lenient_index(item(2)).value_or(0);
    if (auto label = lenient_str(item(3))) e.label = std::move(*label);
    if (auto currency = lenient_str(item(4))) e.currency = std::move(*currency);
    return e;
  }
  raise_value_error("Each instrument must be a tuple (instrument, target_rate) or a dict");
}

bootstrap::BootstrapInstrument read_bootstrap_instrument(nb::handle h, std::size_t position,
                                                         const std::vector<CurveRef>& curves) {
  // Unlike read_instrument_entry, the bootstrap accepts dicts only; a tuple raises ValueError.
  if (!PyDict_Check(h.ptr()))
    raise_value_error(
        "Each bootstrap instrument must be a dict with keys: instrument, target, disc_curve_idx");
  const nb::object instrument = dict_item(h, "instrument");
  if (!instrument.is_valid())
    raise_value_error("Bootstrap instrument dict must have 'instrument' key");
  const nb::object target = dict_item(h, "target");
  if (!target.is_valid()) raise_value_error("Bootstrap instrument dict must have 'target' key");
  bootstrap::BootstrapInstrument b;
  b.target = read_target(target, position);
  b.disc_curve_idx = lenient_index(dict_item(h, "disc_curve_idx")).value_or(0);
  b.forecast_curve_idx = lenient_index(dict_item(h, "forecast_curve_idx"));
  // The default label is built even when a label is given, and it is used whenever "label" is
  // absent or not a str.
  b.label = lenient_str(dict_item(h, "label")).value_or(default_label(position));
  // The instrument is read last, after every key.
  b.instrument = instruments::py::extract_instrument(instrument);
  // The bootstrap prices with a discount and a forecast curve alone.
  const korb::curves::CurveQuery* disc =
      b.disc_curve_idx < curves.size() ? &as_query(curves[b.disc_curve_idx]) : nullptr;
  // disc is null when disc_curve_idx is past the end of curves, which leaves that case to
  // check_market. A failure is reported under the instrument's label, such as "Instrument 'x':
  // ...".
  Result<void> priced =
      instruments::check_market(b.instrument, instruments::Pricing::Rate, nullptr, false, disc);
  if (!priced) raise_value_error("Instrument '" + b.label + "': " + priced.error());
  return b;
}

nb::handle read_list(nb::handle h, const char* name) {
  // PyList_Check also accepts list subclasses; a tuple or other sequence raises a TypeError naming
  // the argument.
  if (!PyList_Check(h.ptr()))
    korb::py::raise_argument_error(name, "expected list, not " + korb::py::py_type_name(h));
  return h;
}

nb::object curve_to_py(const CurveRef& curve) {
  // The variant's alternative picks the Python class, and the new reference from new_instance is
  // stolen so it is not counted twice.
  return std::visit([](const auto& c) { return nb::steal(korb::py::new_instance(c)); }, curve);
}

}  // namespace korb::solver::py
