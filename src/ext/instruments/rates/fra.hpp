// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "autodiff/number.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/instrument_calendar.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/fixing_method.hpp"
#include "cashflows/periods.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// A forward rate agreement: a fixed period on the notional N against an overnight period on
/// -N over the same unadjusted dates, both paid at the end; a positive N pays fixed.
struct ForwardRateAgreement {
  cashflows::FixedPeriod fixed_period;
  cashflows::FloatPeriod float_period;
  bool operator==(const ForwardRateAgreement&) const = default;
};

/// The terms of a forward rate agreement; the dates are used unadjusted.
struct FraTerms {
  Date effective;
  Date termination;
  double notional = 1'000'000.0;
  double fixed_rate = 0.0;  ///< Percent.
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  cashflows::FixingMethod fixing_method = cashflows::fixing::RFRPaymentDelay{};
  calendar::BusinessCalendar calendar = calendar::default_instrument_calendar();
};

/// The rules of a stored agreement: both periods run over the same dates and are paid at their
/// end, in one day count, the overnight period on the negated notional of the fixed one and
/// without a spread; the overnight period meets the rules of a stored overnight coupon
/// (cashflows::check, naming "PyForwardRateAgreement": its walk stays in the date range and
/// its rate counts time).
Result<void> check(const ForwardRateAgreement& fra);

/// Builds both periods from `effective` to `termination`, paid at `termination`.
Result<ForwardRateAgreement> build_fra(const FraTerms& terms);

/// Returns the fixed period's value on `disc` plus the overnight period's, its rate on
/// `forecast` and discounted on `disc`.
Number npv(const ForwardRateAgreement& fra, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the forecast curve's forward rate over the overnight period, a decimal; the fixed
/// rate plays no part.
Number rate(const ForwardRateAgreement& fra, const CurveQuery& forecast);
/// Returns the spread that the overnight period pays over the overnight rate, in percent: none
/// is set when an agreement is built, so 0.0; no curve is read.
double spread(const ForwardRateAgreement& fra);
/// Returns the "Fixed" row on `disc`, then the "Float" row with its rate on `forecast` and, as
/// in npv, discounted on `disc` (on `forecast` when `disc` is null), with an empty currency;
/// either curve may be null.
std::vector<cashflows::CashflowRow> cashflows(const ForwardRateAgreement& fra,
                                              const CurveQuery* disc, const CurveQuery* forecast);

}  // namespace korb::instruments::rates
