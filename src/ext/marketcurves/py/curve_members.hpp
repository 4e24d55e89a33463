// SPDX-License-Identifier: MIT
#pragma once

// Members shared by the curve classes, bound through the class builder: the date queries, the
// transforms and the JSON methods. Each docstring is the text signature of its table, followed
// by the method's text where it has one.

#include <nanobind/nanobind.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "autodiff/number.hpp"
#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "core/format.hpp"
#include "core/internal_error.hpp"
#include "json/codec.hpp"
#include "marketcurves/py/readers.hpp"
#include "pybind/classes.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::curves::py {

inline constexpr korb::py::Params kDiscountFactorParams{"discount_factor",
                                                        {korb::py::required("date")}};
inline constexpr korb::py::Params kZeroRateParams{
    "zero_rate", {korb::py::required("start"), korb::py::required("end")}};
inline constexpr korb::py::Params kForwardRateParams{
    "forward_rate", {korb::py::required("start"), korb::py::required("end")}};
inline constexpr korb::py::Params kShiftParams{"shift", {korb::py::required("bp")}};
inline constexpr korb::py::Params kTranslateParams{"translate", {korb::py::required("days")}};
inline constexpr korb::py::Params kRollParams{"roll", {korb::py::required("days")}};
inline constexpr korb::py::Params kToJsonParams{"to_json"};
inline constexpr korb::py::Params kFromJsonParams{"from_json", {korb::py::required("s")}};

/// The texts of the shared members; a class whose member means more says so in its own text.
inline constexpr const char* kDiscountFactorDoc =
    "The discount factor from the curve's start to `date` (a float, or a dual when the\n"
    "curve's values are duals).";
inline constexpr const char* kZeroRateDoc =
    "The continuously compounded rate from `start` to `end`, a decimal:\n"
    "-ln(DF(end) / DF(start)) / year fraction in the curve's day count; over no time (no\n"
    "days, or a 30/360 night to or from the 31st) a ValueError, or 0.0 from a ForwardCurve or a\n"
    "parametric curve.";
inline constexpr const char* kForwardRateDoc =
    "The same figure as zero_rate(start, end): the continuously compounded rate between the\n"
    "dates, a decimal.";
inline constexpr const char* kTenorZeroRateDoc =
    "The continuously compounded rate from `start` to `end`, a decimal:\n"
    "-ln(DF(end) / DF(start)) / year fraction in the curve's day count; over no time (no\n"
    "days, or a 30/360 night to or from the 31st) a ValueError, or 0.0 from a ForwardCurve or a\n"
    "parametric curve. Each end is a date or a\n"
    "tenor (\"6M\"): `start` from the first node date, `end` from `start`, on the curve's\n"
    "calendar and modifier.";
inline constexpr const char* kTenorForwardRateDoc =
    "The same figure as zero_rate(start, end), taking dates or tenors as it does: the\n"
    "continuously compounded rate between the dates, a decimal.";
inline constexpr const char* kTranslateNodesDoc =
    "A new curve with every node date moved by `days` (whole days), the values kept.";
inline constexpr const char* kToJsonDoc = "The curve as a JSON text, which from_json reads back.";
inline constexpr const char* kFromJsonDoc =
    "A new curve of this class read from the JSON text `s`; ValueError for a text it cannot\n"
    "read.";

/// Raises the ValueError of a discount factor at `date` that would take a year fraction the
/// curve's day count cannot give without a calendar or a termination date.
template <class Curve>
void check_discount_factor_year_fraction(const Curve& c, Date date) {
  korb::py::value_or_raise(c.check_discount_factor(date, "discount_factor"));
}

/// The same for a rate from `start` to `end` (query `who`).
template <class Curve>
void check_rate_year_fractions(const Curve& c, Date start, Date end, const char* who) {
  korb::py::value_or_raise(c.check_rate(start, end, who));
}

/// discount_factor(date), zero_rate(start, end) and forward_rate(start, end) on dates only; the
/// forward rate is the curve's own (most classes answer it with the zero rate).
template <class Curve>
Number query_discount_factor(const Curve& c, const korb::py::Arguments& a) {
  const Date date = a.as_date("date");
  check_discount_factor_year_fraction(c, date);
  return c.discount_factor(date);
}

template <class Curve>
Number query_zero_rate(const Curve& c, const korb::py::Arguments& a) {
  const Date start = a.as_date("start");
  const Date end = a.as_date("end");
  check_rate_year_fractions(c, start, end, "zero_rate");
  return c.zero_rate(start, end);
}

template <class Curve>
Number query_forward_rate(const Curve& c, const korb::py::Arguments& a) {
  const Date start = a.as_date("start");
  const Date end = a.as_date("end");
  check_rate_year_fractions(c, start, end, "forward_rate");
  return c.forward_rate(start, end);
}

/// Adds the three date queries, in this order.
template <class Curve>
korb::py::ClassBuilder<Curve>& add_date_queries(korb::py::ClassBuilder<Curve>& cls) {
  return cls
      .template method<kDiscountFactorParams, query_discount_factor<Curve>>(kDiscountFactorDoc)
      .template method<kZeroRateParams, query_zero_rate<Curve>>(kZeroRateDoc)
      .template method<kForwardRateParams, query_forward_rate<Curve>>(kForwardRateDoc);
}

/// The span of zero_rate and forward_rate on a node curve, each end a date or a tenor on the
/// curve's calendar and modifier: `start` from the first node date, `end` from the resolved start.
template <class Curve>
std::pair<Date, Date> read_tenor_span(const Curve& c, const korb::py::Arguments& a) {
  if (c.nodes().empty()) internal_error("curve has no nodes");
  const calendar::BusinessCalendar* cal = c.calendar() ? &*c.calendar() : nullptr;
  const Date s = parse_date_or_tenor(a.object("start"), c.nodes().date(0), cal, c.modifier());
  const Date e = parse_date_or_tenor(a.object("end"), s, cal, c.modifier());
  return {s, e};
}

template <class Curve>
Number tenor_zero_rate(const Curve& c, const korb::py::Arguments& a) {
  const auto [s, e] = read_tenor_span(c, a);
  check_rate_year_fractions(c, s, e, "zero_rate");
  return c.zero_rate(s, e);
}

template <class Curve>
Number tenor_forward_rate(const Curve& c, const korb::py::Arguments& a) {
  const auto [s, e] = read_tenor_span(c, a);
  check_rate_year_fractions(c, s, e, "forward_rate");
  return c.forward_rate(s, e);
}

/// Adds discount_factor(date), then zero_rate(start, end) and forward_rate(start, end) taking
/// dates or tenors (the node curves' queries).
template <class Curve>
korb::py::ClassBuilder<Curve>& add_tenor_queries(korb::py::ClassBuilder<Curve>& cls) {
  return cls
      .template method<kDiscountFactorParams, query_discount_factor<Curve>>(kDiscountFactorDoc)
      .template method<kZeroRateParams, tenor_zero_rate<Curve>>(kTenorZeroRateDoc)
      .template method<kForwardRateParams, tenor_forward_rate<Curve>>(kTenorForwardRateDoc);
}

/// The curve a transform returns; its error (a rule of the new curve that it breaks, or a year
/// fraction its day count cannot give) is a ValueError.
template <class T>
T transform_value(T curve) {
  return curve;
}
template <class T>
T transform_value(Result<T> curve) {
  return korb::py::value_or_raise(std::move(curve));
}

/// A transform taking a shift in basis points: `F(curve, bp)` returns the new curve.
template <class Curve, auto F>
PyObject* shift_method(const Curve& c, const korb::py::Arguments& a) {
  // One rule for every curve class: a shift that is not finite would make every value of the
  // new curve so, and one far out of any market its discount factors 0 or infinite.
  const double bp = a.as_float("bp", NumberRule::ShiftBp);
  return korb::py::new_instance(transform_value(F(c, bp)));
}

/// A transform taking a whole number of days: `F(curve, days)` returns the new curve.
template <class Curve, auto F>
PyObject* days_method(const Curve& c, const korb::py::Arguments& a) {
  return korb::py::new_instance(transform_value(F(c, a.as_int<int64_t>("days"))));
}

template <class Curve>
std::string curve_to_json(const Curve& c, const korb::py::Arguments&) {
  return json::to_json(c);
}

// A new object of the class from a document, its derived tables rebuilt by the reader; a reading
// error is a ValueError.
template <class Curve>
PyObject* curve_from_json(const korb::py::Arguments& a) {
  const std::string text = a.as_str("s");
  return korb::py::new_instance(korb::py::value_or_raise(json::from_json<Curve>(text)));
}

/// Adds `to_json` and the static `from_json(s)`.
template <class Curve>
korb::py::ClassBuilder<Curve>& add_json_members(korb::py::ClassBuilder<Curve>& cls) {
  return cls.template method<kToJsonParams, curve_to_json<Curve>>(kToJsonDoc)
      .template static_method<kFromJsonParams, curve_from_json<Curve>>(kFromJsonDoc);
}

}  // namespace korb::curves::py
