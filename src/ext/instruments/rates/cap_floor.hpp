// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "cashflows/cashflow_row.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"
#include "models/black.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// Whether a strip prices caplets or floorlets.
enum class CapFloorType { Cap, Floor };

/// Parses a cap/floor type after lower-casing ("cap", "floor").
Result<CapFloorType> parse_cap_floor_type(std::string_view text);
/// Returns the name of a cap/floor type ("cap", "floor").
std::string_view to_string(CapFloorType type);

/// A cap or floor: one caplet (floorlet) on the forward rate of each period of a schedule,
/// paid at the period end. The schedule is built again at each valuation.
struct CapFloor {
  Date effective;
  Date termination;
  double strike = 0.0;  ///< Percent: 3.0 is three percent.
  double vol = 0.0;     ///< Lognormal for Black-76, normal (decimal rate units) for Bachelier.
  double notional = 1'000'000.0;
  calendar::Frequency frequency = calendar::Frequency::Quarterly;
  CapFloorType cap_floor_type = CapFloorType::Cap;
  models::VolModel model = models::VolModel::Black76;
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  std::string currency = "USD";
  bool operator==(const CapFloor&) const = default;
};

/// One period of a cap's schedule: its adjusted dates.
struct CapletPeriod {
  Date start;
  Date end;
  bool operator==(const CapletPeriod&) const = default;
};

/// Returns the clock of a cap priced on `disc`: today is the discount curve's first date, the
/// date every discount factor is measured from; `effective` for a curve without one.
models::CapletClock caplet_clock(const CapFloor& cap, const CurveQuery& disc);

/// A cap with the periods of its schedule, derived once from the record: the schedule is
/// built when the value is made, and a schedule that cannot be built fails only when the cap
/// is valued.
class ScheduledCapFloor {
 public:
  explicit ScheduledCapFloor(CapFloor cap);

  const CapFloor& cap() const { return cap_; }
  /// Returns the failure of the schedule built with the cap (from its dates), or success.
  Result<void> schedule_status() const;

  /// Returns the sum of the discounted caplets, forward rates on `forecast` and discount
  /// factors on `disc`; a schedule that could not be built is the internal error. Each
  /// caplet's time to fixing is the Act/365F years from today (see caplet_clock) to
  /// its period start: a period that starts on or before that date is worth
  /// its intrinsic value on the forward. A caplet paid (at its period end) before today takes no
  /// part; one paid on it counts, as a bond's flow on its evaluation
  /// date does.
  Number npv(const CurveQuery& disc, const CurveQuery& forecast) const;
  /// Returns one "Caplet" or "Floorlet" row per period paid on or after today, in
  /// period order: the rows add up to npv.
  std::vector<cashflows::CashflowRow> cashflows(const CurveQuery& disc,
                                                const CurveQuery& forecast) const;
  /// Returns the error of the first caplet that npv and cashflows value on `disc` whose year
  /// fraction the cap's convention cannot give without a calendar or a termination date (see
  /// calendar::check_dcf_without_options), else success; a schedule that could not be built
  /// is left to those operations.
  Result<void> check_year_fractions(const CurveQuery& disc) const;

 private:
  const std::vector<CapletPeriod>& periods() const;

  CapFloor cap_;
  Result<std::vector<CapletPeriod>> periods_;
};

/// Returns the cap's value (see ScheduledCapFloor::npv), building its schedule for this call.
Number npv(const CapFloor& cap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the cap's rows (see ScheduledCapFloor::cashflows), building its schedule.
std::vector<cashflows::CashflowRow> cashflows(const CapFloor& cap, const CurveQuery& disc,
                                              const CurveQuery& forecast);

}  // namespace korb::instruments::rates
