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
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::cashflows {

/// The forecast curve of the overnight periods of one leg, read through its log-linear view
/// when it has one, with the last two stretches of constant rate that the rates have met: a
/// walk over the days asks for each many times and steps across a node back and forth, and
/// periods taken in date order share the stretch at their common date, so each stretch is
/// found once. It borrows the curve for one pricing call.
class ForecastWalk {
 public:
  explicit ForecastWalk(const curves::CurveQuery& curve) : curve_(&curve) {
    if (std::optional<curves::LogLinearView> view = curve.log_linear_view()) cursor_.emplace(*view);
  }
  const curves::CurveQuery& curve() const { return *curve_; }
  /// Returns the curve's log-linear view; null when it has none.
  const curves::LogLinearView* view() const { return cursor_ ? &cursor_->view() : nullptr; }
  /// Returns the stretch of constant rate that holds at `date`, its rate a Number; null when
  /// the curve has none there.
  const curves::ConstantRate* stretch(Date date) {
    if (!cursor_) return nullptr;
    return kept(dense_, date, [this](Date d) { return cursor_->constant_rate(d); });
  }
  /// Returns the same stretch with the rate as a float and its node terms; null when the curve
  /// offers none.
  const curves::ConstantRateTerms* stretch_terms(Date date) {
    if (!cursor_) return nullptr;
    return kept(terms_, date, [this](Date d) { return cursor_->constant_rate_terms(d); });
  }
  /// Returns the count of stretches found on the curve so far (each kept one counts once).
  std::size_t stretches_found() const { return found_; }

 private:
  // The last two stretches found, each with the date it was found from: a stretch found from
  // date f holds for every date from f up to its end.
  template <class Stretch>
  struct Kept {
    Date from[2];
    std::optional<Stretch> stretch[2];
    int next = 0;
  };
  template <class Stretch, class Find>
  const Stretch* kept(Kept<Stretch>& k, Date date, Find find) {
    for (int i = 0; i < 2; ++i)
      if (k.stretch[i] && k.from[i] <= date && date < k.stretch[i]->end) return &*k.stretch[i];
    const int slot = k.next;
    k.next ^= 1;
    k.from[slot] = date;
    k.stretch[slot] = find(date);
    ++found_;
    return k.stretch[slot] ? &*k.stretch[slot] : nullptr;
  }

  const curves::CurveQuery* curve_;
  std::optional<curves::LogLinearCursor> cursor_;
  Kept<curves::ConstantRate> dense_;
  Kept<curves::ConstantRateTerms> terms_;
  std::size_t found_ = 0;
};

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

/// Returns true when rfr_rate takes its closed form for periods of `method` and `convention` on
/// a curve with stretches of constant rate: walks with payment delay or observation shift on a
/// convention that counts actual days (a period without days, or a daily factor that is not
/// positive, still takes the literal walk).
bool has_closed_form(const FixingMethod& method, calendar::DayCountConvention convention);

/// Returns an error when the walk of `method` over periods from `first_start` to `last_end`
/// would reach a day outside the date range: "{lookback|observation_shift} moves {date} by {-n}
/// business days, outside the dates 0001-01-01 to 9999-12-31" for a lookback or observation
/// shift of n business days (a look forward moves the first business day on or after the last
/// end), "an overnight period ending {date} closes its last night on the next business day,
/// outside the dates 0001-01-01 to 9999-12-31" for an end after the range's last business day.
Result<void> check_observation_lag(const FixingMethod& method, Date first_start, Date last_end,
                                   const calendar::BusinessCalendar& calendar);

/// Returns rfr_rate on the walk's curve, sharing its stretches with the periods before.
Number rfr_rate(const FixingMethod& method, Date start, Date end,
                calendar::DayCountConvention convention, ForecastWalk& forecast,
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
/// that the closed form takes with node terms (see LogLinearView::has_terms); nothing
/// otherwise, and rfr_rate then gives the rate.
std::optional<double> rfr_rate_terms(const FixingMethod& method, Date start, Date end,
                                     calendar::DayCountConvention convention,
                                     const curves::CurveQuery& curve, const Fixings* fixings,
                                     double spread, SpreadMethod spread_method,
                                     const calendar::BusinessCalendar& calendar, RateTerms& terms);
/// Returns rfr_rate_terms on the walk's curve, sharing its stretches with the periods before.
std::optional<double> rfr_rate_terms(const FixingMethod& method, Date start, Date end,
                                     calendar::DayCountConvention convention,
                                     ForecastWalk& forecast, const Fixings* fixings, double spread,
                                     SpreadMethod spread_method,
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
