// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/instrument_calendar.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/fixing_method.hpp"
#include "cashflows/legs.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// A single basis swap: overnight coupons on the notional N (`leg1`) against overnight coupons
/// plus a spread on -N (`leg2`), each leg on its own schedule; a positive N pays `leg1`.
struct SingleBasisSwap {
  cashflows::FloatLeg leg1;
  cashflows::FloatLeg leg2;
  bool operator==(const SingleBasisSwap&) const = default;
};

/// The rules of a stored single basis swap: each leg holds periods whose terms agree
/// (`cashflows::check_uniform_periods`), on `notional` in leg 1 and its negation in leg 2; both
/// legs run from the same start to the same end in one currency; every coupon's year fraction
/// can be taken without a calendar or a termination date.
Result<void> check(const SingleBasisSwap& swap);

/// The terms of a single basis swap; the spread of `leg2` is in percent.
struct BasisSwapTerms {
  Date effective;
  Date termination;
  calendar::Frequency frequency = calendar::Frequency::Quarterly;
  calendar::Frequency leg2_frequency = calendar::Frequency::SemiAnnual;
  double notional = 1'000'000.0;
  double spread = 0.0;  ///< Percent, on `leg2`.
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  calendar::DayCountConvention leg2_convention = calendar::DayCountConvention::Act360;
  cashflows::FixingMethod fixing_method = cashflows::fixing::RFRPaymentDelay{};
  cashflows::FixingMethod leg2_fixing_method = cashflows::fixing::RFRPaymentDelay{};
  calendar::BusinessCalendar calendar = calendar::default_instrument_calendar();
  std::optional<int32_t> payment_lag;
  std::string currency = "USD";
  calendar::Adjuster modifier = calendar::Adjuster::ModifiedFollowing;
  calendar::StubInference stub = calendar::StubInference::ShortFront;
};

/// Builds both schedules (the first first) and both legs; a schedule failure is
/// "Schedule error: " and its message.
Result<SingleBasisSwap> build_single_basis_swap(const BasisSwapTerms& terms);

/// Returns the value of `leg1` (coupons and exchanges), rates on `forecast`, discounting on
/// `disc`.
Number leg1_npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the value of `leg2`, as `leg1_npv`.
Number leg2_npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the value of both legs.
Number npv(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the change of `leg2`'s spread, in percent, that brings the value to zero.
Number rate(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the spread of a basis swap: its par basis spread, as `rate`.
Number spread(const SingleBasisSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the rows of `leg1` then `leg2`, stably sorted by payment date, with rates on
/// `forecast` and discounted on `disc` as in the value; either may be null, the other then
/// serving both roles.
std::vector<cashflows::CashflowRow> cashflows(const SingleBasisSwap& swap, const CurveQuery* disc,
                                              const CurveQuery* forecast);
/// Returns the later of the two legs' last period ends; a swap without periods is the internal
/// error.
Date pillar_date(const SingleBasisSwap& swap);

}  // namespace korb::instruments::rates
