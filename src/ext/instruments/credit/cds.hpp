// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/adjuster.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/credit.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::credit {

using curves::CurveQuery;

/// A credit default swap: premiums paid against protection on the loss given default, valued
/// on a discount curve and a credit curve whose discount factor is the survival probability.
/// A positive notional buys protection. Notional, fixed rate, recovery rate and currency are
/// stored at the top, in each leg and in every period, all from the same terms.
struct CreditDefaultSwap {
  cashflows::CreditPremiumLeg premium_leg;
  cashflows::CreditProtectionLeg protection_leg;
  double recovery_rate = 0.4;  ///< Decimal.
  double notional = 10'000'000.0;
  double fixed_rate = 100.0;  ///< Basis points per year.
  std::string currency = "USD";
  bool operator==(const CreditDefaultSwap&) const = default;
};

/// The terms of a swap built on one schedule.
struct CdsTerms {
  double notional = 10'000'000.0;
  double recovery_rate = 0.4;  ///< Decimal.
  double fixed_rate = 100.0;   ///< Basis points per year.
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  std::string currency = "USD";
  bool premium_accrued = true;
};

/// Returns the schedule of a swap from `effective` to `termination` on a weekend-only calendar,
/// without roll day or explicit stub dates; a failure is "Schedule error: " and its message.
Result<calendar::Schedule> cds_schedule(Date effective, Date termination,
                                        calendar::Frequency frequency, calendar::Adjuster adjuster,
                                        calendar::StubInference stub);
/// Returns the standard schedule of a swap traded on `trade_date` for `months`: quarterly on the
/// 20th of March, June, September and December, from the one on or before the trade date to the
/// maturity of `cds_maturity`, modified following on a weekend-only calendar, a short stub in
/// front; a failure is "Schedule error: " and its message.
Result<calendar::Schedule> standard_cds_schedule(Date trade_date, int32_t months);

/// Builds both legs on `schedule`, one premium and one protection period per schedule period.
Result<CreditDefaultSwap> build_cds(const calendar::Schedule& schedule, const CdsTerms& terms);

/// Refuses a swap whose copies of notional, fixed rate, recovery rate or currency (in the legs
/// and their periods) differ from its own fields, or whose periods' day counts (or premium
/// periods' accrual rules) differ from the first period's, as a stored document may hold them:
/// "{copy} is {value} but {field} is {value}", naming the first copy that differs.
Result<void> check_copies(const CreditDefaultSwap& cds);

/// The rules of a stored swap: a recovery rate of at least 0 and below 1 ("recovery_rate must be
/// at least 0 and below 1, got {x}"), copies that agree (`check_copies`), a period in each leg
/// ("... needs at least one period in each leg"), the i-th premium and protection periods over the
/// same dates, each paid at its end.
Result<void> check(const CreditDefaultSwap& cds);

/// What valuing a swap reads of its periods besides the curves, worked out once: the protection
/// steps of each protection period, the year fraction of each premium period, and every date at
/// which a survival factor is read, ascending and each once, which the steps and the premium
/// periods name by index. The figures below read a swap through its plan, so that every caller
/// gets the same figures; one that values a swap many times keeps the plan (see PreparedCds).
class CdsPlan {
 public:
  /// One protection step: the survival from the survival date at index `a` to the one at `b`,
  /// discounted at `mid` (see credit_formulas::protection_steps).
  struct Step {
    uint32_t a = 0;
    uint32_t b = 0;
    Date mid;
  };
  /// A premium period: the indices of the survival dates at its start and its end, and its year
  /// fraction; none when the day count cannot give it without options, so that the figures
  /// that need it fail with the day count's message.
  struct Premium {
    uint32_t start = 0;
    uint32_t end = 0;
    std::optional<double> dcf;
  };

  explicit CdsPlan(const CreditDefaultSwap& cds);

  /// Returns true when the plan is that of a swap with the periods of `cds`.
  bool fits(const CreditDefaultSwap& cds) const {
    return premium_.size() == cds.premium_leg.periods.size() &&
           first_step_.size() == cds.protection_leg.periods.size() + 1;
  }
  /// Returns every date at which the figures read a survival factor, ascending, each once.
  std::span<const Date> survival_dates() const { return survival_dates_; }
  /// Returns the earliest date of the periods (Date::max() without periods): valued on a date
  /// on or before it, every period counts whole.
  Date first_date() const {
    return survival_dates_.empty() ? Date::max() : survival_dates_.front();
  }
  /// Returns the protection steps of every protection period, in period order.
  std::span<const Step> steps() const { return steps_; }
  /// Returns, for each protection period, the index of its first step in steps(), and then the
  /// number of steps: the steps of period i are those from first_steps()[i] to
  /// first_steps()[i + 1].
  std::span<const uint32_t> first_steps() const { return first_step_; }
  /// Returns the premium periods.
  std::span<const Premium> premiums() const { return premium_; }

 private:
  // Names the survival dates of the steps and premium periods by sorting them all.
  void index_by_sorting(const CreditDefaultSwap& cds);

  std::vector<Date> survival_dates_;
  std::vector<Step> steps_;
  std::vector<uint32_t> first_step_;  // one per protection period, and the end
  std::vector<Premium> premium_;
};

/// A swap with its plan, for a caller that values one swap many times; the swap is kept inside
/// and never changes, so that the plan always is its own.
class PreparedCds {
 public:
  explicit PreparedCds(CreditDefaultSwap cds) : cds_(std::move(cds)), plan_(cds_) {}
  const CreditDefaultSwap& swap() const { return cds_; }
  const CdsPlan& plan() const { return plan_; }

 private:
  CreditDefaultSwap cds_;
  CdsPlan plan_;
};

// The figures take the swap with its plan (the internal error when the plan is not of a swap
// with its periods). They value the swap on `valuation_date(disc)`, today, as a trade made
// today: a period that ends on or before today is paid and counts nothing; a period running on
// today (started before it) counts its protection from today and its premium net of the
// premium accrued from its start to today, which the buyer pays with the full coupon and is
// paid back on today. With today on or before the first period's start every period counts
// whole.

/// The date on which the figures value a swap: today, the first date of the discount curve.
using curves::valuation_date;

/// Refuses the par spread of a swap valued on `today` when its premium periods have all ended on
/// or before it: nothing is left to price, and the par spread would divide 0 by a risky annuity
/// of 0; and, as `check_notional` does, the par spread of a swap of notional 0. The figures that
/// divide by the premiums still to come (`rate`, `spread`, `to_upfront_spread`) need it; the
/// others are 0 on such a swap.
Result<void> check_par_spread(const CreditDefaultSwap& cds, Date today);
/// Refuses `figure` (a par spread, an upfront) of a swap of notional 0, which is worth 0 and
/// has no figure per unit of notional: "notional is 0, so the swap has no {figure}".
Result<void> check_notional(const CreditDefaultSwap& cds, std::string_view figure);

/// Returns the value: protection received minus premiums paid, for a positive notional; clean,
/// the premium accrued before today paid back.
Number npv(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
           const CurveQuery& credit);
/// Returns the par spread in basis points: the premium rate at which `npv` is zero.
Number rate(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
            const CurveQuery& credit);
/// Returns the par spread over the fixed rate, in basis points.
Number spread(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
              const CurveQuery& credit);
/// Returns `npv` as a percentage of the notional: the clean upfront, without the premium accrued
/// to today (the cash the buyer pays for the trade is this less `accrued(today)`).
Number upfront(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
               const CurveQuery& credit);
/// Returns (par spread - fixed rate) x risky annuity x notional.
/// Warning: the spread is in basis points and not divided by 10000, so the figure is 10000
/// times the currency amount.
Number to_upfront_spread(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
                         const CurveQuery& credit);
/// Returns the protection value per unit of loss given default: the fall of `npv` when the
/// recovery rate rises by 1.0 (currency per unit of recovery rate).
Number analytic_rec_risk(const CreditDefaultSwap& cds, const CdsPlan& plan, const CurveQuery& disc,
                         const CurveQuery& credit);
/// Returns the premium accrued on `today` in the premium period that holds it (start included,
/// end excluded), or 0.0 outside every period; currency.
double accrued(const CreditDefaultSwap& cds, Date today);
/// Returns the exposure at default: (1 - recovery rate) x notional, currency.
double exposure_at_default(const CreditDefaultSwap& cds);
/// Returns the jump-to-default amount on `today`: the exposure at default less the premium
/// accrued on that day, currency.
double jump_to_default(const CreditDefaultSwap& cds, Date today);
/// Returns the premium rows, then the protection rows, stably sorted by payment date; their
/// values are those of the figures on today (0 for a period paid by then).
std::vector<cashflows::CashflowRow> cashflows(const CreditDefaultSwap& cds, const CurveQuery& disc,
                                              const CurveQuery& credit);

}  // namespace korb::instruments::credit
