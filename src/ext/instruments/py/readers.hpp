// SPDX-License-Identifier: MIT
#pragma once

// Readers of the instrument classes' arguments: option texts, the schedule calendar and the
// curves of the pricing methods.

#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/py/calendar_py.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/amortization.hpp"
#include "cashflows/compounding_style.hpp"
#include "cashflows/fixing_method.hpp"
#include "core/date.hpp"
#include "instruments/rates/cap_floor.hpp"
#include "instruments/rates/quote_convention.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/py/curve_copy.hpp"
#include "pybind/errors.hpp"

namespace korb::instruments::py {

namespace nb = nanobind;

calendar::Adjuster parse_adjuster(const std::string& text);
calendar::DayCountConvention parse_day_count(const std::string& text);
calendar::Frequency parse_frequency(const std::string& text);
/// As parse_adjuster and parse_frequency, the failure returned.
Result<calendar::Adjuster> adjuster_of(const std::string& text);
Result<calendar::Frequency> frequency_of(const std::string& text);
/// Reads a stub rule as calendar.Schedule's `stub_inference` does ("shortfront", "long_back",
/// "Short-Front": letter case, blanks, "_" and "-" do not count).
calendar::StubInference parse_stub(const std::string& text);
/// As parse_stub, the failure returned.
Result<calendar::StubInference> stub_of(const std::string& text);

/// Reads an overnight fixing method such as "rfr_lockout_3" (spaces and hyphens count as
/// underscores).
cashflows::FixingMethod parse_fixing_method(const std::string& text);
/// As parse_fixing_method, the failure returned.
Result<cashflows::FixingMethod> fixing_method_of(const std::string& text);

/// Reads a compounding style: "standard", "spread_exclusive" or "simple_average" in any letter
/// case, blanks counting as underscores.
cashflows::CompoundingStyle parse_compounding_style(const std::string& text);

/// Reads a caplet model: "black76", "black" or "lognormal"; "bachelier" or "normal".
models::VolModel parse_vol_model(const std::string& text);

/// Reads None, "none", "constant_AMOUNT", "percentage_PCT" or a sequence of per-period
/// notionals.
cashflows::Amortization parse_amortization(nb::handle h);

/// The amortization of each leg of a two-leg swap.
struct LegAmortization {
  cashflows::Amortization fixed;
  cashflows::Amortization floating;
  bool per_leg = false;  ///< Given as `fixed_amortization`/`float_amortization`.
};
/// Resolves the shared `amortization` against the per-leg arguments (null or None when not
/// given); the two styles exclude each other.
LegAmortization resolve_per_leg_amortization(nb::handle amortization, nb::handle fixed,
                                             nb::handle floating);

/// Reads a sequence (not a str) of (date, number) tuples, in the given order; anything else
/// raises TypeError naming the argument.
std::vector<std::pair<Date, double>> read_dated_amounts(nb::handle h, const char* name);

/// The paragraph on `calendar` in the docstring of every instrument class that takes it.
inline constexpr const char* kCalendarDoc =
    "calendar: one of the twenty calendar names that calendar.BusinessCalendar takes (such as\n"
    "'NYC'), a BusinessCalendar, or None for Saturday and Sunday only; an unknown name raises\n"
    "ValueError. The schedule, payment dates and overnight fixings run on it.";

/// The paragraph on the day counts of the classes that refuse a convention whose coupons'
/// year fractions it cannot give.
inline constexpr const char* kYearFractionNote =
    "Year fractions take neither a calendar nor a termination date: a 'bus252' day count, or\n"
    "'30e/360isda' with a coupon ending on the last day of February, raises ValueError. So does\n"
    "a rate that would divide by a year fraction counting no time (over no days, or a 30/360\n"
    "night from the 30th to the 31st).";

// The `calendar` argument is read as every class that takes a calendar name reads it.
using calendar::py::build_calendar;
using calendar::py::CalendarArgument;
using calendar::py::read_calendar_argument;

using curves::py::BorrowedCurve;

/// Returns a deep copy of an accepted curve object; any other object raises ValueError. A curve
/// that may refuse a query is checked (curves::py::CheckedCurve): a year fraction its day count
/// cannot give without a calendar or a termination date raises ValueError naming the class.
curves::CurveBox extract_curve_ref(nb::handle h);
/// Returns the curve of an accepted curve object itself, for a call that only reads it while
/// `h` is alive (no copy: the call cannot change the curve nor run Python code that might),
/// checked as `extract_curve_ref` checks it; any other object raises ValueError as
/// `extract_curve_ref` does.
BorrowedCurve borrow_curve_ref(nb::handle h);

/// The discount and forecast curves of a pricing call.
struct CurvePair {
  curves::CurveBox disc;
  curves::CurveBox forecast;
};

/// Reads a curve, a [forecast, discount] pair or a {"disc", "forecast"} dict.
CurvePair parse_curves(nb::handle curves);

/// The discount and forecast curves of a `curves` argument, borrowed for a call that only reads
/// them (see `borrow_curve_ref`). The curve objects taken from a list, tuple or dict are held
/// here, so that Python code which empties the container cannot free them during the call.
struct CurveRefs {
  nb::object disc_object;  ///< the object of `disc` when taken from a container
  nb::object forecast_object;
  BorrowedCurve disc;
  BorrowedCurve forecast;
};

/// Reads `curves` as `parse_curves` does, with its messages, without copying the curves.
CurveRefs borrow_curves(nb::handle curves);

/// Raises TypeError "Cannot mix Dual and Dual2 types: {name} is Dual2 and {name} is Dual" when
/// one curve answers with first-order and the other with second-order duals, which a figure
/// that combines their numbers cannot do (see CurveQuery::number_kind).
void check_curve_kinds(const curves::CurveQuery& a, const char* a_name, const curves::CurveQuery& b,
                       const char* b_name);
/// `borrow_curves`, then `check_curve_kinds` of the discount and the forecast curve.
CurveRefs borrow_curves_of_one_kind(nb::handle curves);

}  // namespace korb::instruments::py
