// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

/// A swap with the dates of its protection steps and the day counts of its premium periods
/// taken once, for a caller that values one swap many times. The swap is kept inside and never
/// changes, so the dates always match it; values from it are those of the swap itself.
class PreparedCds {
 public:
  /// One protection step: survival from `a` to `b`, discounted at `mid`; the survival dates
  /// are also at `a_index` and `b_index` in survival_dates().
  struct Step {
    Date a;
    Date b;
    Date mid;
    uint32_t a_index = 0;
    uint32_t b_index = 0;
  };
  /// The survival dates of a premium period, as indices in survival_dates().
  struct PremiumDates {
    uint32_t start_index = 0;
    uint32_t end_index = 0;
  };

  explicit PreparedCds(CreditDefaultSwap cds);
  const CreditDefaultSwap& swap() const { return cds_; }
  /// Returns true when the dates are prepared: every step stays in the calendar and every
  /// premium period counts actual days (the figures walk the swap otherwise).
  bool prepared() const { return !first_step_.empty(); }
  /// Returns the protection steps of period `i` (see credit_formulas::protection_steps).
  std::span<const Step> steps(std::size_t i) const {
    return std::span<const Step>(steps_).subspan(first_step_[i],
                                                 first_step_[i + 1] - first_step_[i]);
  }
  /// Returns the year fraction of premium period `i`.
  double dcf(std::size_t i) const { return dcf_[i]; }
  /// Returns the survival dates of premium period `i`.
  PremiumDates premium_dates(std::size_t i) const { return premium_dates_[i]; }
  /// Returns every date at which the figures read a survival factor, ascending, each once.
  std::span<const Date> survival_dates() const { return survival_dates_; }

  /// The figures of the swap (see the functions of the same names below), with the prepared
  /// dates.
  Number npv(const CurveQuery& disc, const CurveQuery& credit) const;
  Number rate(const CurveQuery& disc, const CurveQuery& credit) const;
  Number spread(const CurveQuery& disc, const CurveQuery& credit) const;
  Number upfront(const CurveQuery& disc, const CurveQuery& credit) const;
  Number to_upfront_spread(const CurveQuery& disc, const CurveQuery& credit) const;
  Number analytic_rec_risk(const CurveQuery& disc, const CurveQuery& credit) const;

 private:
  CreditDefaultSwap cds_;
  std::vector<Step> steps_;
  std::vector<std::size_t> first_step_;  // one per protection period, and the end
  std::vector<double> dcf_;              // one per premium period
  std::vector<PremiumDates> premium_dates_;
  std::vector<Date> survival_dates_;
};

/// Returns the value: protection received minus premiums paid, for a positive notional.
Number npv(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit);
/// Returns the par spread in basis points: the premium rate at which `npv` is zero.
Number rate(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit);
/// Returns the par spread over the fixed rate, in basis points.
Number spread(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit);
/// Returns `npv` as a percentage of the notional.
Number upfront(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit);
/// Returns (par spread - fixed rate) x risky annuity x notional.
/// Warning: the spread is in basis points and not divided by 10000, so the figure is 10000
/// times the currency amount.
Number to_upfront_spread(const CreditDefaultSwap& cds, const CurveQuery& disc,
                         const CurveQuery& credit);
/// Returns the protection value per unit of loss given default: the fall of `npv` when the
/// recovery rate rises by 1.0 (currency per unit of recovery rate).
Number analytic_rec_risk(const CreditDefaultSwap& cds, const CurveQuery& disc,
                         const CurveQuery& credit);
/// Returns the premium accrued on `today` in the premium period that holds it (start included,
/// end excluded), or 0.0 outside every period; currency.
double accrued(const CreditDefaultSwap& cds, Date today);
/// Returns the exposure at default: (1 - recovery rate) x notional, currency.
double exposure_at_default(const CreditDefaultSwap& cds);
/// Returns the jump-to-default amount on `today`: the exposure at default less the premium
/// accrued on that day, currency.
double jump_to_default(const CreditDefaultSwap& cds, Date today);
/// Returns the premium rows, then the protection rows, stably sorted by payment date.
std::vector<cashflows::CashflowRow> cashflows(const CreditDefaultSwap& cds, const CurveQuery& disc,
                                              const CurveQuery& credit);

}  // namespace korb::instruments::credit
