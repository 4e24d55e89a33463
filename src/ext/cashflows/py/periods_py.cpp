// SPDX-License-Identifier: MIT
// The period classes FixedPeriod, FloatPeriod, IborPeriod, ZeroFixedPeriod, ZeroFloatPeriod and
// CashflowPeriod.

#include "cashflows/py/periods_py.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "calendar/py/calendar_py.hpp"
#include "cashflows/py/class_py.hpp"
#include "cashflows/py/options_py.hpp"
#include "core/format.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/instance.hpp"

namespace korb::cashflows::py {

using namespace korb::py;
using calendar::DayCountConvention;

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// ---- constructors ---------------------------------------------------------------------------

// FixedPeriod and ZeroFixedPeriod take the same arguments into the same fields.
template <class W, class P>
int fixed_init(PyObject* self, PyObject* args, PyObject* kwargs, const char* func) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {"start",    "end",        "payment",
                                             "notional", "fixed_rate", "convention"};
    PyObject* v[6];
    bind_tuple_arguments(func, kNames, 5, args, kwargs, v);
    const Date start = read_date(v[0], "start");
    const Date end = read_date(v[1], "end");
    const Date payment = read_date(v[2], "payment");
    const double notional = read_float(v[3], "notional");
    const double fixed_rate = read_float(v[4], "fixed_rate");
    const std::string convention = read_str_or(v[5], "convention", "act360");
    const DayCountConvention dc = value_or_raise(parse_day_count(convention));
    init_instance(self, W{P{start, end, payment, notional, fixed_rate, dc}});
  });
}

int fixed_period_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return fixed_init<PyFixedPeriod, FixedPeriod>(self, args, kwargs, "FixedPeriod");
}

int zero_fixed_period_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return fixed_init<PyZeroFixedPeriod, ZeroFixedPeriod>(self, args, kwargs, "ZeroFixedPeriod");
}

// FloatPeriod and ZeroFloatPeriod take the same arguments into the same fields.
template <class W, class P>
int float_init(PyObject* self, PyObject* args, PyObject* kwargs, const char* func) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {"start",      "end",           "payment",
                                             "notional",   "calendar",      "spread",
                                             "convention", "fixing_method", "spread_method"};
    PyObject* v[9];
    bind_tuple_arguments(func, kNames, 5, args, kwargs, v);
    const Date start = read_date(v[0], "start");
    const Date end = read_date(v[1], "end");
    const Date payment = read_date(v[2], "payment");
    const double notional = read_float(v[3], "notional");
    calendar::BusinessCalendar cal = calendar::py::read_calendar(v[4], "calendar");
    const double spread = read_float_or(v[5], "spread", 0.0);
    const std::string convention = read_str_or(v[6], "convention", "act360");
    const std::string fixing_method = read_str_or(v[7], "fixing_method", "rfr_payment_delay");
    const std::string spread_method = read_str_or(v[8], "spread_method", "none_simple");
    const DayCountConvention dc = value_or_raise(parse_day_count(convention));
    FixingMethod fm = value_or_raise(parse_fixing_method(fixing_method));
    const SpreadMethod sm = value_or_raise(parse_spread_method(spread_method));
    init_instance(
        self, W{P{start, end, payment, notional, spread, dc, std::move(fm), sm, std::move(cal)}});
  });
}

int float_period_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return float_init<PyFloatPeriod, FloatPeriod>(self, args, kwargs, "FloatPeriod");
}

int zero_float_period_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return float_init<PyZeroFloatPeriod, ZeroFloatPeriod>(self, args, kwargs, "ZeroFloatPeriod");
}

int ibor_period_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {"start",    "end",    "payment",    "notional",
                                             "calendar", "spread", "convention", "fixing_lag"};
    PyObject* v[8];
    bind_tuple_arguments("IborPeriod", kNames, 5, args, kwargs, v);
    const Date start = read_date(v[0], "start");
    const Date end = read_date(v[1], "end");
    const Date payment = read_date(v[2], "payment");
    const double notional = read_float(v[3], "notional");
    calendar::BusinessCalendar cal = calendar::py::read_calendar(v[4], "calendar");
    const double spread = read_float_or(v[5], "spread", 0.0);
    const std::string convention = read_str_or(v[6], "convention", "act360");
    const auto lag = static_cast<int32_t>(
        v[7] == nullptr ? 2 : read_int(v[7], "fixing_lag", kInt32Min, kInt32Max));
    const DayCountConvention dc = value_or_raise(parse_day_count(convention));
    init_instance(self, PyIborPeriod{IborPeriod{start, end, payment, notional, std::move(cal),
                                                spread, dc, lag}});
  });
}

int cashflow_period_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {"payment", "notional", "currency"};
    PyObject* v[3];
    bind_tuple_arguments("CashflowPeriod", kNames, 2, args, kwargs, v);
    const Date payment = read_date(v[0], "payment");
    const double notional = read_float(v[1], "notional");
    std::string currency = read_str_or(v[2], "currency", "USD");
    init_instance(self, PyCashflowPeriod{CashflowPeriod{payment, notional, std::move(currency)}});
  });
}

// ---- methods --------------------------------------------------------------------------------

using Args = PyObject* const*;

// The pricing methods: bind and read (curve) or (curve, fixings=None), price the period.
enum class Pricing { Npv, Rate, AnalyticDelta };

template <class Py, Pricing kind, bool with_fixings>
PyObject* priced(PyObject* self, Args args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&] {
    constexpr const char* name = kind == Pricing::Npv    ? "npv"
                                 : kind == Pricing::Rate ? "rate"
                                                         : "analytic_delta";
    const PricingArgs in =
        bind_pricing_args(name, args, nargs, kwnames, CurveArg::Required, with_fixings);
    const auto& period = instance_value<Py>(self).value;
    if constexpr (kind == Pricing::AnalyticDelta) {
      return number_result(analytic_delta(period, *in.curve));
    } else if constexpr (kind == Pricing::Rate) {
      return number_result(rate(period, *in.curve, in.fixings_ptr()));
    } else if constexpr (with_fixings) {
      return number_result(npv(period, *in.curve, in.fixings_ptr()));
    } else {
      return number_result(npv(period, *in.curve));
    }
  });
}

PyObject* fixed_cashflow(PyObject* self, PyObject*) {
  return guarded(
      [&] { return PyFloat_FromDouble(cashflow(instance_value<PyFixedPeriod>(self).value)); });
}

PyObject* zero_fixed_cashflow(PyObject* self, PyObject*) {
  return guarded(
      [&] { return PyFloat_FromDouble(cashflow(instance_value<PyZeroFixedPeriod>(self).value)); });
}

PyObject* cashflow_cashflow(PyObject* self, PyObject*) {
  return guarded(
      [&] { return PyFloat_FromDouble(cashflow(instance_value<PyCashflowPeriod>(self).value)); });
}

PyObject* ibor_fixing_date(PyObject* self, PyObject*) {
  return guarded([&] {
    return date_to_py(fixing_date(instance_value<PyIborPeriod>(self).value)).release().ptr();
  });
}

// ---- repr -----------------------------------------------------------------------------------

std::string span_text(Date start, Date end, double notional) {
  return start.to_string() + " -> " + end.to_string() + ", notional=" + format_plain(notional);
}

PyObject* fixed_repr(PyObject* self) {
  return guarded([&] {
    const FixedPeriod& p = instance_value<PyFixedPeriod>(self).value;
    return str_to_py("FixedPeriod(" + span_text(p.start, p.end, p.notional) +
                     ", rate=" + format_plain(p.fixed_rate) + ")");
  });
}

PyObject* float_repr(PyObject* self) {
  return guarded([&] {
    const FloatPeriod& p = instance_value<PyFloatPeriod>(self).value;
    return str_to_py("FloatPeriod(" + span_text(p.start, p.end, p.notional) +
                     ", spread=" + format_plain(p.spread) + ")");
  });
}

PyObject* ibor_repr(PyObject* self) {
  return guarded([&] {
    const IborPeriod& p = instance_value<PyIborPeriod>(self).value;
    return str_to_py("IborPeriod(" + span_text(p.start, p.end, p.notional) +
                     ", lag=" + std::to_string(p.fixing_lag) + ")");
  });
}

PyObject* zero_fixed_repr(PyObject* self) {
  return guarded([&] {
    const ZeroFixedPeriod& p = instance_value<PyZeroFixedPeriod>(self).value;
    return str_to_py("ZeroFixedPeriod(" + span_text(p.start, p.end, p.notional) +
                     ", rate=" + format_plain(p.fixed_rate) + ")");
  });
}

PyObject* zero_float_repr(PyObject* self) {
  return guarded([&] {
    const ZeroFloatPeriod& p = instance_value<PyZeroFloatPeriod>(self).value;
    return str_to_py("ZeroFloatPeriod(" + span_text(p.start, p.end, p.notional) +
                     ", spread=" + format_plain(p.spread) + ")");
  });
}

PyObject* cashflow_repr(PyObject* self) {
  return guarded([&] {
    const CashflowPeriod& p = instance_value<PyCashflowPeriod>(self).value;
    return str_to_py("CashflowPeriod(payment=" + p.payment.to_string() +
                     ", notional=" + format_plain(p.notional) + ")");
  });
}

// ---- tables ---------------------------------------------------------------------------------

constexpr const char* kNpvDoc = "npv($self, curve)\n--\n\n";
constexpr const char* kNpvFixingsDoc = "npv($self, curve, fixings=None)\n--\n\n";
constexpr const char* kDeltaDoc = "analytic_delta($self, curve)\n--\n\n";
constexpr const char* kCashflowDoc = "cashflow($self)\n--\n\n";

const PyMethodDef kFixedMethods[] = {
    method<priced<PyFixedPeriod, Pricing::Npv, false>>("npv", kFastcall, kNpvDoc),
    method<priced<PyFixedPeriod, Pricing::AnalyticDelta, false>>("analytic_delta", kFastcall, kDeltaDoc),
    method<fixed_cashflow>("cashflow", METH_NOARGS, kCashflowDoc),
    {nullptr, nullptr, 0, nullptr},
};

const PyMethodDef kFloatMethods[] = {
    method<priced<PyFloatPeriod, Pricing::Npv, true>>("npv", kFastcall, kNpvFixingsDoc),
    method<priced<PyFloatPeriod, Pricing::Rate, true>>("rate", kFastcall, "rate($self, curve, fixings=None)\n--\n\n"),
    method<priced<PyFloatPeriod, Pricing::AnalyticDelta, false>>("analytic_delta", kFastcall, kDeltaDoc),
    {nullptr, nullptr, 0, nullptr},
};

const PyMethodDef kIborMethods[] = {
    method<priced<PyIborPeriod, Pricing::Npv, true>>("npv", kFastcall, kNpvFixingsDoc),
    method<priced<PyIborPeriod, Pricing::AnalyticDelta, false>>("analytic_delta", kFastcall, kDeltaDoc),
    method<ibor_fixing_date>("fixing_date", METH_NOARGS, "fixing_date($self)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

const PyMethodDef kZeroFixedMethods[] = {
    method<priced<PyZeroFixedPeriod, Pricing::Npv, false>>("npv", kFastcall, kNpvDoc),
    method<priced<PyZeroFixedPeriod, Pricing::AnalyticDelta, false>>("analytic_delta", kFastcall, kDeltaDoc),
    method<zero_fixed_cashflow>("cashflow", METH_NOARGS, kCashflowDoc),
    {nullptr, nullptr, 0, nullptr},
};

const PyMethodDef kZeroFloatMethods[] = {
    method<priced<PyZeroFloatPeriod, Pricing::Npv, true>>("npv", kFastcall, kNpvFixingsDoc),
    method<priced<PyZeroFloatPeriod, Pricing::AnalyticDelta, false>>("analytic_delta", kFastcall, kDeltaDoc),
    {nullptr, nullptr, 0, nullptr},
};

const PyMethodDef kCashflowMethods[] = {
    method<priced<PyCashflowPeriod, Pricing::Npv, false>>("npv", kFastcall, kNpvDoc),
    method<cashflow_cashflow>("cashflow", METH_NOARGS, kCashflowDoc),
    {nullptr, nullptr, 0, nullptr},
};

// The slots of one period class; CPython keeps the tables' pointers and never writes through
// them.
struct PeriodSlots {
  PyType_Slot slots[4];
  PeriodSlots(initproc init, reprfunc repr, const PyMethodDef* methods)
      : slots{{Py_tp_init, reinterpret_cast<void*>(init)},
              {Py_tp_repr, reinterpret_cast<void*>(repr)},
              {Py_tp_methods, const_cast<PyMethodDef*>(methods)},
              {0, nullptr}} {}
};

const PeriodSlots kFixedSlots{fixed_period_init, fixed_repr, kFixedMethods};
const PeriodSlots kFloatSlots{float_period_init, float_repr, kFloatMethods};
const PeriodSlots kIborSlots{ibor_period_init, ibor_repr, kIborMethods};
const PeriodSlots kZeroFixedSlots{zero_fixed_period_init, zero_fixed_repr, kZeroFixedMethods};
const PeriodSlots kZeroFloatSlots{zero_float_period_init, zero_float_repr, kZeroFloatMethods};
const PeriodSlots kCashflowSlots{cashflow_period_init, cashflow_repr, kCashflowMethods};

// Returns a copy of the period of an initialised object of the class of W, or nothing.
template <class W>
std::optional<Period> copy_if_instance(nb::handle h) {
  const W* w = instance_if<W>(h);
  if (w == nullptr) return std::nullopt;
  return Period{w->value};
}

}  // namespace

std::optional<Period> read_period(nb::handle h) {
  for (auto copy : {copy_if_instance<PyFixedPeriod>, copy_if_instance<PyFloatPeriod>,
                    copy_if_instance<PyIborPeriod>, copy_if_instance<PyZeroFixedPeriod>,
                    copy_if_instance<PyZeroFloatPeriod>, copy_if_instance<PyCashflowPeriod>}) {
    if (std::optional<Period> p = copy(h)) return p;
  }
  return std::nullopt;
}

void add_period_classes(nb::handle module) {
  add_slot_class<PyFixedPeriod>(
      module, "FixedPeriod",
      "FixedPeriod(start, end, payment, notional, fixed_rate, convention=\"act360\")\n--\n\n",
      kFixedSlots.slots);
  add_slot_class<PyFloatPeriod>(
      module, "FloatPeriod",
      "FloatPeriod(start, end, payment, notional, calendar, spread=0.0, convention=\"act360\", "
      "fixing_method=\"rfr_payment_delay\", spread_method=\"none_simple\")\n--\n\n",
      kFloatSlots.slots);
  add_slot_class<PyIborPeriod>(
      module, "IborPeriod",
      "IborPeriod(start, end, payment, notional, calendar, spread=0.0, convention=\"act360\", "
      "fixing_lag=2)\n--\n\n",
      kIborSlots.slots);
  add_slot_class<PyZeroFixedPeriod>(
      module, "ZeroFixedPeriod",
      "ZeroFixedPeriod(start, end, payment, notional, fixed_rate, convention=\"act360\")\n--\n\n",
      kZeroFixedSlots.slots);
  add_slot_class<PyZeroFloatPeriod>(
      module, "ZeroFloatPeriod",
      "ZeroFloatPeriod(start, end, payment, notional, calendar, spread=0.0, "
      "convention=\"act360\", fixing_method=\"rfr_payment_delay\", "
      "spread_method=\"none_simple\")\n--\n\n",
      kZeroFloatSlots.slots);
  add_slot_class<PyCashflowPeriod>(module, "CashflowPeriod",
                                   "CashflowPeriod(payment, notional, currency=\"USD\")\n--\n\n",
                                   kCashflowSlots.slots);
}

}  // namespace korb::cashflows::py
