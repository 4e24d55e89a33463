// SPDX-License-Identifier: MIT
// The leg classes FixedLeg, FloatLeg, ZeroFixedLeg, ZeroFloatLeg and CustomLeg.

#include "cashflows/py/legs_py.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/py/calendar_py.hpp"
#include "calendar/py/schedule_py.hpp"
#include "cashflows/py/class_py.hpp"
#include "cashflows/py/options_py.hpp"
#include "cashflows/py/periods_py.hpp"
#include "cashflows/py/readers.hpp"
#include "cashflows/py/rows_py.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/instance.hpp"

namespace korb::cashflows::py {

using namespace korb::py;
using calendar::DayCountConvention;

namespace {

using Args = PyObject* const*;

const calendar::Schedule& read_schedule(PyObject* h, const char* name) {
  const calendar::Schedule* schedule = calendar::py::as_schedule(h);
  if (schedule == nullptr) raise_argument_error(name, "expected Schedule, not " + py_type_name(h));
  return *schedule;
}

// A payment lag left out or None means none; else a signed 32-bit count of business days.
std::optional<int32_t> read_payment_lag(PyObject* h) {
  if (h == nullptr || h == Py_None) return std::nullopt;
  return static_cast<int32_t>(read_int(h, "payment_lag", std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

Amortization read_amortization(PyObject* h) {
  return h == nullptr ? Amortization{amortization::None{}} : parse_amortization(h);
}

// ---- constructors ---------------------------------------------------------------------------

int fixed_leg_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {"schedule", "fixed_rate",  "notional",    "convention",
                                             "currency", "payment_lag", "amortization"};
    PyObject* v[7];
    bind_tuple_arguments("FixedLeg", kNames, 3, args, kwargs, v);
    const calendar::Schedule& schedule = read_schedule(v[0], "schedule");
    const double fixed_rate = read_float(v[1], "fixed_rate");
    const double notional = read_float(v[2], "notional");
    const std::string convention = read_str_or(v[3], "convention", "act360");
    std::string currency = read_str_or(v[4], "currency", "USD");
    const std::optional<int32_t> payment_lag = read_payment_lag(v[5]);
    const DayCountConvention dc = value_or_raise(parse_day_count(convention));
    Amortization amortization = read_amortization(v[6]);
    init_instance(
        self, PyFixedLeg{build_fixed_leg(schedule, fixed_rate, notional, dc, std::move(currency),
                                         payment_lag, std::move(amortization))});
  });
}

int float_leg_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {
        "schedule",      "notional",      "calendar", "spread",      "convention",
        "fixing_method", "spread_method", "currency", "payment_lag", "amortization"};
    PyObject* v[10];
    bind_tuple_arguments("FloatLeg", kNames, 3, args, kwargs, v);
    const calendar::Schedule& schedule = read_schedule(v[0], "schedule");
    const double notional = read_float(v[1], "notional");
    // Checked only: the periods take the calendar that the schedule carries.
    (void)calendar::py::read_calendar(v[2], "calendar");
    const double spread = read_float_or(v[3], "spread", 0.0);
    const std::string convention = read_str_or(v[4], "convention", "act360");
    const std::string fixing_method = read_str_or(v[5], "fixing_method", "rfr_payment_delay");
    const std::string spread_method = read_str_or(v[6], "spread_method", "none_simple");
    std::string currency = read_str_or(v[7], "currency", "USD");
    const std::optional<int32_t> payment_lag = read_payment_lag(v[8]);
    const DayCountConvention dc = value_or_raise(parse_day_count(convention));
    FixingMethod fm = value_or_raise(parse_fixing_method(fixing_method));
    const SpreadMethod sm = value_or_raise(parse_spread_method(spread_method));
    Amortization amortization = read_amortization(v[9]);
    init_instance(self, PyFloatLeg{build_float_leg(schedule, spread, notional, dc, std::move(fm),
                                                   sm, std::move(currency), payment_lag,
                                                   std::move(amortization))});
  });
}

int zero_fixed_leg_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {"start",    "end",        "payment", "fixed_rate",
                                             "notional", "convention", "currency"};
    PyObject* v[7];
    bind_tuple_arguments("ZeroFixedLeg", kNames, 5, args, kwargs, v);
    const Date start = read_date(v[0], "start");
    const Date end = read_date(v[1], "end");
    const Date payment = read_date(v[2], "payment");
    const double fixed_rate = read_float(v[3], "fixed_rate");
    const double notional = read_float(v[4], "notional");
    const std::string convention = read_str_or(v[5], "convention", "act360");
    std::string currency = read_str_or(v[6], "currency", "USD");
    const DayCountConvention dc = value_or_raise(parse_day_count(convention));
    init_instance(self, PyZeroFixedLeg{build_zero_fixed_leg(start, end, payment, fixed_rate,
                                                            notional, dc, std::move(currency))});
  });
}

int zero_float_leg_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {
        "start",  "end",        "payment",       "notional",      "calendar",
        "spread", "convention", "fixing_method", "spread_method", "currency"};
    PyObject* v[10];
    bind_tuple_arguments("ZeroFloatLeg", kNames, 5, args, kwargs, v);
    const Date start = read_date(v[0], "start");
    const Date end = read_date(v[1], "end");
    const Date payment = read_date(v[2], "payment");
    const double notional = read_float(v[3], "notional");
    calendar::BusinessCalendar cal = calendar::py::read_calendar(v[4], "calendar");
    const double spread = read_float_or(v[5], "spread", 0.0);
    const std::string convention = read_str_or(v[6], "convention", "act360");
    const std::string fixing_method = read_str_or(v[7], "fixing_method", "rfr_payment_delay");
    const std::string spread_method = read_str_or(v[8], "spread_method", "none_simple");
    std::string currency = read_str_or(v[9], "currency", "USD");
    const DayCountConvention dc = value_or_raise(parse_day_count(convention));
    FixingMethod fm = value_or_raise(parse_fixing_method(fixing_method));
    const SpreadMethod sm = value_or_raise(parse_spread_method(spread_method));
    init_instance(self, PyZeroFloatLeg{build_zero_float_leg(start, end, payment, notional, spread,
                                                            dc, std::move(fm), sm, std::move(cal),
                                                            std::move(currency))});
  });
}

int custom_leg_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {"periods", "currency"};
    PyObject* v[2];
    bind_tuple_arguments("CustomLeg", kNames, 1, args, kwargs, v);
    nb::object items = read_sequence(v[0], "periods");
    std::string currency = read_str_or(v[1], "currency", "USD");
    const Py_ssize_t n = PySequence_Size(items.ptr());
    if (n < 0) throw nb::python_error();
    std::vector<Period> periods;
    periods.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
      nb::object item = nb::steal(PySequence_GetItem(items.ptr(), i));
      if (!item.is_valid()) throw nb::python_error();
      std::optional<Period> period = read_period(item);
      if (!period)
        raise_value_error(
            "Each period must be a FixedPeriod, FloatPeriod, IborPeriod, ZeroFixedPeriod, "
            "ZeroFloatPeriod, or CashflowPeriod");
      periods.push_back(std::move(*period));
    }
    init_instance(self, PyCustomLeg{CustomLeg{std::move(periods), std::move(currency)}});
  });
}

// ---- methods --------------------------------------------------------------------------------

// The coupons' analytic deltas summed from the float 0.0, the running total on the left; the
// notional exchanges take no part.
template <class Periods>
Number sum_of_deltas(const Periods& periods, const CurveQuery& curve) {
  Number total = 0.0;
  for (const auto& p : periods) total = std::move(total) + analytic_delta(p, curve);
  return total;
}

// The methods of one leg class, for a leg type whose pricing takes fixings or not.
template <class W, bool kFixings>
struct LegMethods {
  static constexpr bool kTakesFixings = kFixings;

  static const auto& leg(PyObject* self) { return instance_value<W>(self).value; }

  static PyObject* npv(PyObject* self, Args args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&] {
      const PricingArgs in =
          bind_pricing_args("npv", args, nargs, kwnames, CurveArg::Required, kFixings);
      if constexpr (kFixings) {
        return number_result(cashflows::npv(leg(self), *in.curve, in.fixings_ptr()));
      } else {
        return number_result(cashflows::npv(leg(self), *in.curve));
      }
    });
  }

  static PyObject* analytic_delta(PyObject* self, Args args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&] {
      const PricingArgs in =
          bind_pricing_args("analytic_delta", args, nargs, kwnames, CurveArg::Required, false);
      const auto& l = leg(self);
      if constexpr (requires { l.periods; }) {
        return number_result(sum_of_deltas(l.periods, *in.curve));
      } else {
        return number_result(cashflows::analytic_delta(l.period, *in.curve));
      }
    });
  }

  static PyObject* cashflows(PyObject* self, Args args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&] {
      const PricingArgs in =
          bind_pricing_args("cashflows", args, nargs, kwnames, CurveArg::Optional, kFixings);
      if constexpr (kFixings) {
        return rows_into_py_list(cashflows::cashflows(leg(self), in.curve_ptr(), in.fixings_ptr()))
            .release()
            .ptr();
      } else {
        return rows_into_py_list(cashflows::cashflows(leg(self), in.curve_ptr())).release().ptr();
      }
    });
  }

  static PyObject* n_periods(PyObject* self, void*) {
    return guarded([&] { return PyLong_FromSize_t(leg(self).periods.size()); });
  }

  static PyObject* repr(PyObject* self) {
    return guarded([&] {
      const auto& l = leg(self);
      const std::string name = nb::cast<std::string>(nb::handle(Py_TYPE(self)).attr("__name__"));
      std::string text = name + "(";
      if constexpr (requires { l.periods; })
        text += "periods=" + std::to_string(l.periods.size()) + ", ";
      return str_to_py(text + "currency='" + l.currency + "')");
    });
  }
};

using FixedMethods = LegMethods<PyFixedLeg, false>;
using FloatMethods = LegMethods<PyFloatLeg, true>;
using ZeroFixedMethods = LegMethods<PyZeroFixedLeg, false>;
using ZeroFloatMethods = LegMethods<PyZeroFloatLeg, true>;
using CustomMethods = LegMethods<PyCustomLeg, true>;

// ---- tables ---------------------------------------------------------------------------------

constexpr const char* kNpvDoc = "npv($self, curve)\n--\n\n";
constexpr const char* kNpvFixingsDoc = "npv($self, curve, fixings=None)\n--\n\n";
constexpr const char* kDeltaDoc = "analytic_delta($self, curve)\n--\n\n";
constexpr const char* kCashflowsDoc = "cashflows($self, curve=None)\n--\n\n";
constexpr const char* kCashflowsFixingsDoc = "cashflows($self, curve=None, fixings=None)\n--\n\n";

template <class M>
struct MethodTable {
  PyMethodDef defs[4];
  MethodTable()
      : defs{method<&M::npv>("npv", kFastcall, M::kTakesFixings ? kNpvFixingsDoc : kNpvDoc),
             method<&M::analytic_delta>("analytic_delta", kFastcall, kDeltaDoc),
             method<&M::cashflows>("cashflows", kFastcall,
                                   M::kTakesFixings ? kCashflowsFixingsDoc : kCashflowsDoc),
             {nullptr, nullptr, 0, nullptr}} {}
};

template <class M>
const PyGetSetDef kPeriodCount[] = {
    {"n_periods", &M::n_periods, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

const MethodTable<FixedMethods> kFixedMethods;
const MethodTable<FloatMethods> kFloatMethods;
const MethodTable<ZeroFixedMethods> kZeroFixedMethods;
const MethodTable<ZeroFloatMethods> kZeroFloatMethods;
const MethodTable<CustomMethods> kCustomMethods;

// The slots of one leg class, with the n_periods getter where the leg has coupon periods (a
// zero slot ends the table before it otherwise); CPython keeps the tables' pointers and never
// writes through them.
struct LegSlots {
  PyType_Slot slots[5];
  LegSlots(initproc init, reprfunc repr, const PyMethodDef* methods, const PyGetSetDef* getters)
      : slots{{Py_tp_init, reinterpret_cast<void*>(init)},
              {Py_tp_repr, reinterpret_cast<void*>(repr)},
              {Py_tp_methods, const_cast<PyMethodDef*>(methods)},
              {getters ? Py_tp_getset : 0, const_cast<PyGetSetDef*>(getters)},
              {0, nullptr}} {}
};

const LegSlots kFixedSlots{fixed_leg_init, FixedMethods::repr, kFixedMethods.defs,
                           kPeriodCount<FixedMethods>};
const LegSlots kFloatSlots{float_leg_init, FloatMethods::repr, kFloatMethods.defs,
                           kPeriodCount<FloatMethods>};
const LegSlots kZeroFixedSlots{zero_fixed_leg_init, ZeroFixedMethods::repr, kZeroFixedMethods.defs,
                               nullptr};
const LegSlots kZeroFloatSlots{zero_float_leg_init, ZeroFloatMethods::repr, kZeroFloatMethods.defs,
                               nullptr};
const LegSlots kCustomSlots{custom_leg_init, CustomMethods::repr, kCustomMethods.defs,
                            kPeriodCount<CustomMethods>};

}  // namespace

void add_leg_classes(nb::handle module) {
  add_slot_class<PyFixedLeg>(module, "FixedLeg",
                             "FixedLeg(schedule, fixed_rate, notional, convention=\"act360\", "
                             "currency=\"USD\", payment_lag=None, amortization=None)\n--\n\n",
                             kFixedSlots.slots);
  add_slot_class<PyFloatLeg>(
      module, "FloatLeg",
      "FloatLeg(schedule, notional, calendar, spread=0.0, convention=\"act360\", "
      "fixing_method=\"rfr_payment_delay\", spread_method=\"none_simple\", currency=\"USD\", "
      "payment_lag=None, amortization=None)\n--\n\n",
      kFloatSlots.slots);
  add_slot_class<PyZeroFixedLeg>(module, "ZeroFixedLeg",
                                 "ZeroFixedLeg(start, end, payment, fixed_rate, notional, "
                                 "convention=\"act360\", currency=\"USD\")\n--\n\n",
                                 kZeroFixedSlots.slots);
  add_slot_class<PyZeroFloatLeg>(
      module, "ZeroFloatLeg",
      "ZeroFloatLeg(start, end, payment, notional, calendar, spread=0.0, convention=\"act360\", "
      "fixing_method=\"rfr_payment_delay\", spread_method=\"none_simple\", "
      "currency=\"USD\")\n--\n\n",
      kZeroFloatSlots.slots);
  add_slot_class<PyCustomLeg>(module, "CustomLeg", "CustomLeg(periods, currency=\"USD\")\n--\n\n",
                              kCustomSlots.slots);
}

}  // namespace korb::cashflows::py
