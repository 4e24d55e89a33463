// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/date_arithmetic.hpp"
#include "calendar/frequency.hpp"
#include "core/date.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// Where an unavoidable stub goes and whether it may merge into its neighbouring regular
/// period; as a schedule's `stub`, the kind of stub the schedule has.
enum class StubInference { ShortFront, LongFront, ShortBack, LongBack };

/// Parses a stub inference after lower-casing and removing blanks, "_" and "-" ("shortfront",
/// "longfront", "shortback", "longback").
Result<StubInference> parse_stub_inference(std::string_view text);

/// How a schedule's dates are generated: the standard rule or quarterly CDS dates (the 20th).
enum class ScheduleRule { Cds, Standard };

/// Parses a schedule rule, "standard" or "cds" matched exactly.
Result<ScheduleRule> parse_schedule_rule(std::string_view text);
/// Returns the name of a schedule rule ("standard", "cds").
std::string_view to_string(ScheduleRule rule);

/// The period boundary dates of a leg, unadjusted and adjusted, from the effective date to the
/// termination date; immutable once built.
class Schedule {
 public:
  /// Builds the standard schedule: backward from the termination date, else forward from the
  /// effective date, else with a stub placed by `stub_inference`; explicit stub dates take the
  /// place of inference. Without a roll day the termination date's day (or the month's end, when
  /// it is one) is used. Every date is adjusted with `adjuster` and `calendar`; of neighbours
  /// that adjust to one day one is dropped (never the effective or termination date), and dates
  /// whose first and last adjust to one day are the error that the schedule has no period.
  static Result<Schedule> try_new(Date effective, Date termination, Frequency frequency,
                                  BusinessCalendar calendar, Adjuster adjuster,
                                  std::optional<RollDay> roll_day, std::optional<Date> front_stub,
                                  std::optional<Date> back_stub, StubInference stub_inference);

  /// Builds the schedule of `rule`: `Standard` is `try_new`; `Cds` takes the effective date, the
  /// CDS dates (20 March, June, September, December) after it and before the termination date,
  /// then the termination date, quarterly with roll day 20, ignoring frequency, roll day, stubs
  /// and stub inference; its last date stays unadjusted, and repeated adjusted dates are
  /// dropped as `try_new` drops them.
  static Result<Schedule> try_new_with_rule(Date effective, Date termination, Frequency frequency,
                                            BusinessCalendar calendar, Adjuster adjuster,
                                            std::optional<RollDay> roll_day,
                                            std::optional<Date> front_stub,
                                            std::optional<Date> back_stub,
                                            StubInference stub_inference, ScheduleRule rule);

  /// Returns the period boundaries before adjustment, effective date first.
  const std::vector<Date>& unadjusted_dates() const { return unadjusted_; }
  /// Returns the period boundaries after adjustment, one for each unadjusted date.
  const std::vector<Date>& adjusted_dates() const { return adjusted_; }
  Date effective() const { return effective_; }
  Date termination() const { return termination_; }
  Frequency frequency() const { return frequency_; }
  const BusinessCalendar& calendar() const { return calendar_; }
  Adjuster adjuster() const { return adjuster_; }
  /// Returns the roll day used: the given one or the one inferred from the termination date.
  const RollDay& roll_day() const { return roll_day_; }
  /// Returns the kind of stub the schedule has, or nothing for a regular schedule.
  std::optional<StubInference> stub() const { return stub_; }
  ScheduleRule rule() const { return rule_; }

  /// Returns the number of periods: one less than the number of dates.
  std::size_t n_periods() const { return unadjusted_.empty() ? 0 : unadjusted_.size() - 1; }
  /// Returns true when the stub is a short or long front stub.
  bool has_front_stub() const;
  /// Returns true when the stub is a short or long back stub.
  bool has_back_stub() const;

  bool operator==(const Schedule&) const = default;

 private:
  Schedule(std::vector<Date> unadjusted, std::vector<Date> adjusted, Date effective,
           Date termination, Frequency frequency, BusinessCalendar calendar, Adjuster adjuster,
           RollDay roll_day, std::optional<StubInference> stub, ScheduleRule rule);

  static Result<Schedule> try_new_cds(Date effective, Date termination, BusinessCalendar calendar,
                                      Adjuster adjuster);

  std::vector<Date> unadjusted_;
  std::vector<Date> adjusted_;
  Date effective_;
  Date termination_;
  Frequency frequency_;
  BusinessCalendar calendar_;
  Adjuster adjuster_;
  RollDay roll_day_;
  std::optional<StubInference> stub_;
  ScheduleRule rule_;
};

/// Returns the dates from `start` stepping forward by `months` (each step placed on `roll_day`)
/// when the steps land exactly on `end`, or nothing when they step over it; `start` itself is
/// not moved to the roll day.
std::optional<std::vector<Date>> generate_regular_forward(Date start, Date end, int32_t months,
                                                          const RollDay& roll_day);

}  // namespace korb::calendar
