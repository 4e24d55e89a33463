// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "cashflows/fixing_method.hpp"
#include "core/date.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::cashflows {

/// Returns the rate of an overnight-rate accrual period as a decimal per year, spread included:
/// the daily rates of the business days of `calendar` (from `fixings` in percent where present,
/// else the curve's forward rate) compounded or averaged as `method` says. `spread` is in
/// percent; `fixings` may be null. The result is a plain float when every day came from
/// fixings.
/// Warning: the lockout kinds on a period whose `start` is not before `end` are the internal
/// error (index out of bounds).
Number rfr_rate(const FixingMethod& method, Date start, Date end,
                calendar::DayCountConvention convention, const curves::CurveQuery& curve,
                const Fixings* fixings, double spread, SpreadMethod spread_method,
                const calendar::BusinessCalendar& calendar);

/// The derivative of a rate as node terms: `scale` times the sum of each part's terms times its
/// factor.
struct RateTerms {
  double scale = 0.0;
  std::vector<std::pair<curves::NodeTerms, double>> parts;
};

/// Returns the value of rfr_rate as a
/// float whose derivative is written into `terms` (its parts replaced), for the walks and curves
/// that the closed form takes with node terms (see CurveQuery::constant_rate_terms); nothing
/// otherwise, and rfr_rate then gives the rate.
std::optional<double> rfr_rate_terms(const FixingMethod& method, Date start, Date end,
                                     calendar::DayCountConvention convention,
                                     const curves::CurveQuery& curve, const Fixings* fixings,
                                     double spread, SpreadMethod spread_method,
                                     const calendar::BusinessCalendar& calendar, RateTerms& terms);

namespace detail {
/// Computes rfr_rate by the literal walk, one business day and one curve query at a time, in
/// Number arithmetic: the reference that the closed form over stretches of constant rate must
/// reproduce.
Number rfr_rate_reference(const FixingMethod& method, Date start, Date end,
                          calendar::DayCountConvention convention, const curves::CurveQuery& curve,
                          const Fixings* fixings, double spread, SpreadMethod spread_method,
                          const calendar::BusinessCalendar& calendar);
}  // namespace detail

}  // namespace korb::cashflows
