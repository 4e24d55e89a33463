// SPDX-License-Identifier: MIT
#pragma once

// Pieces shared by the cashflow classes: the pricing methods' tables and readers.

#include <nanobind/nanobind.h>

#include <optional>
#include <string>

#include "autodiff/number.hpp"
#include "calendar/day_count.hpp"
#include "cashflows/fixing_method.hpp"
#include "core/date.hpp"
#include "marketcurves/curve_query.hpp"
#include "pybind/params.hpp"

namespace korb::cashflows::py {

namespace nb = nanobind;

/// The curve and fixings of one pricing call, owned for the call.
struct PricingArgs {
  curves::CurveBox curve;  ///< empty when no curve was given
  std::optional<Fixings> fixings;

  const curves::CurveQuery* curve_ptr() const { return curve.get(); }
  const Fixings* fixings_ptr() const { return fixings ? &*fixings : nullptr; }
};

/// The tables of the pricing methods: (curve), (curve, fixings=None), (curve=None) and
/// (curve=None, fixings=None).
inline constexpr korb::py::Params kNpvParams{"npv", {korb::py::required("curve")}};
inline constexpr korb::py::Params kNpvFixingsParams{
    "npv", {korb::py::required("curve"), korb::py::with_none("fixings")}};
inline constexpr korb::py::Params kRateFixingsParams{
    "rate", {korb::py::required("curve"), korb::py::with_none("fixings")}};
inline constexpr korb::py::Params kAnalyticDeltaParams{"analytic_delta",
                                                       {korb::py::required("curve")}};
inline constexpr korb::py::Params kCashflowsParams{"cashflows", {korb::py::with_none("curve")}};
inline constexpr korb::py::Params kCashflowsFixingsParams{
    "cashflows", {korb::py::with_none("curve"), korb::py::with_none("fixings")}};

/// The parameters of an overnight coupon: FloatPeriod's and ZeroFloatPeriod's, which
/// ZeroFloatLeg extends.
inline constexpr korb::py::Param kFloatPeriodEntries[] = {
    korb::py::required("start"),
    korb::py::required("end"),
    korb::py::required("payment"),
    korb::py::required("notional"),
    korb::py::required("calendar"),
    korb::py::with_float("spread", 0.0),
    korb::py::with_str("convention", "act360"),
    korb::py::with_str("fixing_method", "rfr_payment_delay"),
    korb::py::with_str("spread_method", "none_simple")};

/// The sentence of the overnight period and leg classes on a coupon whose rate has no time to
/// divide by.
inline constexpr const char* kNoTimeDoc =
    "A coupon over no days, or over a night its 30/360-family day count counts as no time\n"
    "(the 30th to the 31st), has no finite rate: ValueError when built.\n";

/// The dates of a period or a zero leg.
struct PeriodDates {
  Date start, end, payment;
};
/// Reads `start`, `end` and `payment`.
PeriodDates read_period_dates(const korb::py::Arguments& a);

/// The options of an overnight coupon, read for their types.
struct FloatOptions {
  double spread;
  std::string convention, fixing_method, spread_method;
};
/// Reads `spread`, `convention`, `fixing_method` and `spread_method`.
FloatOptions read_float_options(const korb::py::Arguments& a);

/// The parsed options of an overnight coupon.
struct FloatConventions {
  calendar::DayCountConvention convention;
  FixingMethod fixing_method;
  SpreadMethod spread_method;
};
/// Parses the day count, then the fixing method, then the spread method.
FloatConventions parse_float_options(const FloatOptions& o);

/// Reads the arguments of a pricing method: the curve first, so that its error is the one
/// raised (a required curve is read even when None, an optional one is skipped when None), then
/// the fixings when the table has them and they are not None.
PricingArgs read_pricing_args(const korb::py::Arguments& a);

}  // namespace korb::cashflows::py
