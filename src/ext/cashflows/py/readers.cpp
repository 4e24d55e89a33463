// SPDX-License-Identifier: MIT
#include "cashflows/py/readers.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cashflows/py/class_py.hpp"
#include "cashflows/py/options_py.hpp"
#include "core/input_rules.hpp"
#include "marketcurves/py/curve_copy.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"

namespace korb::cashflows::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Shared by both failures of an object that is neither None nor text: an object that is not a
// sequence, and a sequence holding an item that does not convert to a float.
constexpr const char* kBadAmortization =
    "amortization must be None, a string ('constant_1000', 'percentage_5.0'), or a list of "
    "notionals";

// Returns whether `h` is a collections.abc.Sequence.
bool is_abc_sequence(nb::handle h) {
  // The lookup runs on every call; PyObject_IsInstance returns -1 with a Python error set, which
  // is rethrown as nb::python_error, and registered virtual subclasses also count as sequences.
  nb::object sequence = nb::module_::import_("collections.abc").attr("Sequence");
  const int is = PyObject_IsInstance(h.ptr(), sequence.ptr());
  if (is < 0) throw nb::python_error();
  return is == 1;
}

// Returns the floats of a sequence, or nothing when an item does not convert.
std::optional<std::vector<double>> float_items(nb::handle seq) {
  std::vector<double> out;
  bool all = true;
  // for_each_item visits every item, so after the first failure the callback returns at once: for
  // [1000, 'x', 500], 1000 is kept, 'x' clears `all`, 500 is skipped and the result is nothing.
  for_each_item(seq, [&](nb::handle item) {
    if (!all) return;
    const std::optional<double> x = try_float(item);
    if (x) out.push_back(*x);
    all = x.has_value();
  });
  if (!all) return std::nullopt;
  return out;
}

}  // namespace

Amortization parse_amortization(nb::handle h) {
  if (h.is_none()) return amortization::None{};
  // Text is tested before the sequence check because str is itself a collections.abc.Sequence and
  // would otherwise be read item by item.
  if (PyUnicode_Check(h.ptr()))
    return value_or_raise(parse_amortization_text(read_str(h, "amortization")));
  if (!is_abc_sequence(h)) raise_value_error(kBadAmortization);
  std::optional<std::vector<double>> notionals = float_items(h);
  if (!notionals) raise_value_error(kBadAmortization);
  // An empty sequence reaches here as an empty list; custom_amortization decides whether it is
  // allowed, and value_or_raise turns its error into a Python exception.
  return value_or_raise(custom_amortization(std::move(*notionals)));
}

Fixings parse_fixings(nb::handle h) {
  // Only dict and its subclasses pass; any other mapping gets ValueError.
  if (!PyDict_Check(h.ptr())) raise_value_error("fixings must be a dict {date: float}");
  Fixings out;
  for_each_dict_item(read_dict_items(h, "fixings"), [&](nb::handle key, nb::handle value) {
    const std::optional<Date> date = try_date(key);
    if (!date) raise_type_error("expected datetime.date, not " + py_type_name(key));
    const std::optional<double> fixing = try_float(value);
    if (!fixing) raise_type_error("must be real number, not " + py_type_name(value));
    // Entries are checked as they come, so the first bad key or value raises and the partly filled
    // map is dropped; a non-finite fixing names its date in the error.
    value_or_raise(check_number_item(*fixing, NumberRule::Finite, "fixings", date->to_string()));
    out.insert_or_assign(*date, *fixing);
  });
  return out;
}

curves::CurveBox extract_curve_ref(nb::handle h) {
  return curves::py::copy_node_or_parametric_curve(h);
}

PeriodDates read_period_dates(const korb::py::Arguments& a) {
  const Date start = a.as_date("start");
  const Date end = a.as_date("end");
  const Date payment = a.as_date("payment");
  // All three dates are read before the order check, so a bad argument type raises first; payment
  // is checked against neither start nor end.
  korb::py::value_or_raise(check_date_order(start, end, "start", "end"));
  return {start, end, payment};
}

FloatOptions read_float_options(const korb::py::Arguments& a) {
  FloatOptions o;
  o.spread = a.as_float("spread", NumberRule::Finite);
  o.convention = a.as_str("convention");
  o.fixing_method = a.as_str("fixing_method");
  o.spread_method = a.as_str("spread_method");
  return o;
}

FloatConventions parse_float_options(const FloatOptions& o) {
  const calendar::DayCountConvention dc = value_or_raise(parse_day_count(o.convention));
  FixingMethod fm = value_or_raise(parse_fixing_method(o.fixing_method));
  return {dc, std::move(fm), value_or_raise(parse_spread_method(o.spread_method))};
}

PricingArgs read_pricing_args(const korb::py::Arguments& a) {
  PricingArgs out;
  const nb::handle curve = a.object("curve");
  // A required curve is read even when it is None, so None raises ValueError from
  // extract_curve_ref; an optional None leaves the curve empty.
  if (a.table().is_required("curve") || !curve.is_none()) out.curve = extract_curve_ref(curve);
  if (a.table().has("fixings")) {
    // Fixings are read only when the argument table has them; None there leaves the row without
    // fixings.
    if (const nb::handle f = a.object("fixings"); !f.is_none()) out.fixings = parse_fixings(f);
  }
  return out;
}

}  // namespace korb::cashflows::py
