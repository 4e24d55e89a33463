// SPDX-License-Identifier: MIT
#include "calendar/schedule.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace korb::calendar {
namespace {

// Average days of a month; a stub longer than this times the months of a period is long.
constexpr double kDaysPerMonth = 30.44;

// Returns the roll-day date of the month `months` months from the month of `date`, or nothing
// when that month lies outside the date range: a walk stops there as it would on passing the
// schedule's own end.
std::optional<Date> step(Date date, int32_t months, const RollDay& roll_day) {
  const YearMonthDay ymd = date.ymd();
  const int64_t k = int64_t{ymd.year} * 12 + (ymd.month - 1) + months;
  const int64_t year = k >= 0 ? k / 12 : -((-k + 11) / 12);
  if (year < Date::kMinYear || year > Date::kMaxYear) return std::nullopt;
  return date_in_month(roll_day, static_cast<int32_t>(year),
                       static_cast<int32_t>(k - year * 12) + 1);
}

bool is_long_stub(Date from, Date to, int32_t months) {
  return static_cast<double>(days_between(from, to)) > months * kDaysPerMonth;
}

// The dates after `effective` stepping back from `termination`, in ascending order, and whether
// the step that ended the walk fell exactly on `effective`.
struct Backward {
  std::vector<Date> dates;
  bool lands_on_effective;
};

Backward generate_backward(Date effective, Date termination, int32_t months,
                           const RollDay& roll_day) {
  std::vector<Date> dates{termination};
  bool lands_on_effective = false;
  for (std::optional<Date> d = step(termination, -months, roll_day); d;
       d = step(*d, -months, roll_day)) {
    if (*d <= effective) {
      lands_on_effective = *d == effective;
      break;
    }
    dates.push_back(*d);
  }
  std::reverse(dates.begin(), dates.end());
  return {std::move(dates), lands_on_effective};
}

// Effective date, then forward steps while they lie before termination, then termination.
std::vector<Date> generate_forward_with_back_stub(Date effective, Date termination, int32_t months,
                                                  const RollDay& roll_day) {
  std::vector<Date> dates{effective};
  for (std::optional<Date> d = step(effective, months, roll_day); d && *d < termination;
       d = step(*d, months, roll_day)) {
    dates.push_back(*d);
  }
  dates.push_back(termination);
  return dates;
}

void merge_equal_neighbours(std::vector<Date>& dates) {
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
}

std::vector<Date> concat(std::vector<Date> a, const std::vector<Date>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Periodic {
  std::vector<Date> dates;
  std::optional<StubInference> stub;
};

// The dates between a given front stub date, back stub date, or both.
Result<Periodic> periodic_given_stubs(Date e, Date t, int32_t m, const RollDay& r,
                                      std::optional<Date> front, std::optional<Date> back) {
  if (front && back) {
    if (*front >= *back) return unexpected("Front stub must be before back stub");
    auto regular = generate_regular_forward(*front, *back, m, r);
    if (!regular) return unexpected("Cannot generate regular schedule between stub dates");
    std::vector<Date> dates = concat({e}, *regular);
    dates.push_back(t);
    merge_equal_neighbours(dates);
    return Periodic{std::move(dates), StubInference::ShortFront};
  }
  if (front) {
    auto regular = generate_regular_forward(*front, t, m, r);
    if (!regular) {
      return unexpected("Cannot generate regular schedule from front stub to termination");
    }
    std::vector<Date> dates = concat({e}, *regular);
    merge_equal_neighbours(dates);
    const auto stub =
        is_long_stub(e, *front, m) ? StubInference::LongFront : StubInference::ShortFront;
    return Periodic{std::move(dates), stub};
  }
  auto regular = generate_regular_forward(e, *back, m, r);
  if (!regular) {
    return unexpected("Cannot generate regular schedule from effective to back stub");
  }
  std::vector<Date> dates = std::move(*regular);
  dates.push_back(t);
  merge_equal_neighbours(dates);
  const auto stub = is_long_stub(*back, t, m) ? StubInference::LongBack : StubInference::ShortBack;
  return Periodic{std::move(dates), stub};
}

// The dates stepped back from termination with the front stub `inference` asks for: a short
// front stub kept, or joined to the first regular period to make a long one.
Periodic inferred_front_stub(std::vector<Date> dates, int32_t m, StubInference inference) {
  const bool is_long = is_long_stub(dates[0], dates[1], m);
  if (inference == StubInference::ShortFront || is_long) {
    return Periodic{std::move(dates),
                    is_long ? StubInference::LongFront : StubInference::ShortFront};
  }
  if (dates.size() > 2) {
    dates.erase(dates.begin() + 1);
    return Periodic{std::move(dates), StubInference::LongFront};
  }
  return Periodic{std::move(dates), StubInference::ShortFront};
}

// The dates stepped forward from effective with the back stub `inference` asks for: a short
// back stub kept, or joined to the last regular period to make a long one.
Periodic inferred_back_stub(std::vector<Date> dates, int32_t m, StubInference inference) {
  const std::size_t n = dates.size();
  const bool is_long = is_long_stub(dates[n - 2], dates[n - 1], m);
  if (inference == StubInference::ShortBack || is_long) {
    return Periodic{std::move(dates), is_long ? StubInference::LongBack : StubInference::ShortBack};
  }
  if (n > 2) {
    dates.erase(dates.end() - 2);
    return Periodic{std::move(dates), StubInference::LongBack};
  }
  return Periodic{std::move(dates), StubInference::ShortBack};
}

Result<Periodic> periodic_dates(Date e, Date t, int32_t m, const RollDay& r,
                                std::optional<Date> front, std::optional<Date> back,
                                StubInference inference) {
  // Stub dates outside the schedule would give dates out of order.
  if (front && *front < e) return unexpected("Front stub must not be before effective date");
  if (back && *back > t) return unexpected("Back stub must not be after termination date");
  if (front || back) return periodic_given_stubs(e, t, m, r, front, back);

  Backward backward = generate_backward(e, t, m, r);
  if (backward.lands_on_effective) return Periodic{concat({e}, backward.dates), std::nullopt};
  if (auto forward = generate_regular_forward(e, t, m, r)) {
    return Periodic{std::move(*forward), std::nullopt};
  }
  switch (inference) {
    case StubInference::ShortFront:
    case StubInference::LongFront:
      return inferred_front_stub(concat({e}, backward.dates), m, inference);
    case StubInference::ShortBack:
    case StubInference::LongBack:
      return inferred_back_stub(generate_forward_with_back_stub(e, t, m, r), m, inference);
  }
  return Periodic{};
}

// Whether a business day lies on or after (on or before) `date` within the date range.
bool business_day_from(Date date, const BusinessCalendar& calendar) {
  return calendar.is_business_day(Date::max()) || calendar.bus_day_count(date, Date::max()) > 0;
}
bool business_day_until(Date date, const BusinessCalendar& calendar) {
  return calendar.is_business_day(date) || calendar.bus_day_count(Date::min(), date) > 0;
}

Error no_business_day(std::string_view side, Date date) {
  return Error{"no business day " + std::string(side) + " " + date.to_string() +
               " within the dates " + Date::min().to_string() + " to " + Date::max().to_string() +
               " to adjust it to"};
}

// Returns `date` adjusted, or an error when the business day the rule moves it to lies outside
// the date range. A move of a modified rule that would leave the range leaves the month too, so
// the rule moves the other way.
Result<Date> adjust_in_range(Adjuster adjuster, Date date, const BusinessCalendar& calendar) {
  if (adjuster == Adjuster::Actual || !calendar.has_business_weekday() ||
      calendar.is_business_day(date)) {
    return adjust(adjuster, date, calendar);
  }
  const bool forward = business_day_from(date, calendar);
  const bool back = business_day_until(date, calendar);
  switch (adjuster) {
    case Adjuster::Following:
      if (!forward) return no_business_day("on or after", date);
      return roll_forward(date, calendar);
    case Adjuster::Preceding:
      if (!back) return no_business_day("on or before", date);
      return roll_back(date, calendar);
    case Adjuster::ModifiedFollowing:
      if (forward) {
        const Date d = roll_forward(date, calendar);
        if (d.month() == date.month()) return d;
      }
      if (!back) return no_business_day("on or before", date);
      return roll_back(date, calendar);
    case Adjuster::ModifiedPreceding:
      if (back) {
        const Date d = roll_back(date, calendar);
        if (d.month() == date.month()) return d;
      }
      if (!forward) return no_business_day("on or after", date);
      return roll_forward(date, calendar);
    case Adjuster::Actual:
      break;
  }
  return date;
}

Result<std::vector<Date>> adjust_all(const std::vector<Date>& dates, Adjuster adjuster,
                                     const BusinessCalendar& calendar) {
  std::vector<Date> out;
  out.reserve(dates.size());
  for (const Date d : dates) {
    auto adjusted = adjust_in_range(adjuster, d, calendar);
    if (!adjusted) return unexpected(adjusted.error());
    out.push_back(*adjusted);
  }
  return out;
}

constexpr const char* kEffectiveNotBefore = "Effective date must be before termination date";

// Removes the dates whose adjusted date repeats its neighbour's, which would bound a period of
// no time: of each run of equal adjusted dates the first is kept, or the termination date when
// the run ends the schedule. A schedule whose first and last dates adjust to one day has no
// period with time left and is refused.
Result<void> drop_repeated_adjusted(std::vector<Date>& unadjusted, std::vector<Date>& adjusted) {
  const auto repeat = std::adjacent_find(adjusted.begin(), adjusted.end());
  if (repeat == adjusted.end()) return {};
  if (adjusted.front() == adjusted.back()) {
    return unexpected("Effective date " + unadjusted.front().to_string() +
                      " and termination date " + unadjusted.back().to_string() +
                      " adjust to the same day " + adjusted.front().to_string() +
                      ": the schedule has no period");
  }
  const std::size_t n = adjusted.size();
  std::size_t kept = static_cast<std::size_t>(repeat - adjusted.begin()) + 1;
  for (std::size_t i = kept; i < n; ++i) {
    if (adjusted[i] == adjusted[kept - 1]) {
      if (i + 1 < n) continue;
      --kept;
    }
    unadjusted[kept] = unadjusted[i];
    adjusted[kept] = adjusted[i];
    ++kept;
  }
  unadjusted.resize(kept);
  adjusted.resize(kept);
  return {};
}

}  // namespace

std::optional<std::vector<Date>> generate_regular_forward(Date start, Date end, int32_t months,
                                                          const RollDay& roll_day) {
  std::vector<Date> dates{start};
  std::optional<Date> d = step(start, months, roll_day);
  for (; d && *d < end; d = step(*d, months, roll_day)) dates.push_back(*d);
  if (d != end) return std::nullopt;
  dates.push_back(end);
  return dates;
}

Schedule::Schedule(std::vector<Date> unadjusted, std::vector<Date> adjusted, Date effective,
                   Date termination, Frequency frequency, BusinessCalendar calendar,
                   Adjuster adjuster, RollDay roll_day, std::optional<StubInference> stub,
                   ScheduleRule rule)
    : unadjusted_(std::move(unadjusted)),
      adjusted_(std::move(adjusted)),
      effective_(effective),
      termination_(termination),
      frequency_(frequency),
      calendar_(std::move(calendar)),
      adjuster_(adjuster),
      roll_day_(roll_day),
      stub_(stub),
      rule_(rule) {}

Result<Schedule> Schedule::try_new(Date effective, Date termination, Frequency frequency,
                                   BusinessCalendar calendar, Adjuster adjuster,
                                   std::optional<RollDay> roll_day, std::optional<Date> front_stub,
                                   std::optional<Date> back_stub, StubInference stub_inference) {
  if (effective >= termination) return unexpected(kEffectiveNotBefore);
  const RollDay day_of_termination = roll::Day{static_cast<uint32_t>(termination.day())};

  std::vector<Date> dates;
  std::optional<StubInference> stub;
  RollDay used;
  if (const std::optional<int32_t> months = months_per_period(frequency)) {
    used = roll_day                        ? *roll_day
           : termination.is_end_of_month() ? RollDay{roll::EOM{}}
                                           : day_of_termination;
    auto periodic = periodic_dates(effective, termination, *months, used, front_stub, back_stub,
                                   stub_inference);
    if (!periodic) return unexpected(periodic.error());
    dates = std::move(periodic->dates);
    stub = periodic->stub;
  } else {
    used = roll_day ? *roll_day : day_of_termination;
    dates.push_back(effective);
    if (frequency == Frequency::Daily) {
      for (Date d = effective.next(); d < termination; d = d.next()) {
        if (calendar.is_business_day(d)) dates.push_back(d);
      }
    }
    dates.push_back(termination);
  }
  auto adjusted = adjust_all(dates, adjuster, calendar);
  if (!adjusted) return unexpected(adjusted.error());
  if (Result<void> r = drop_repeated_adjusted(dates, *adjusted); !r) return unexpected(r.error());
  return Schedule(std::move(dates), std::move(*adjusted), effective, termination, frequency,
                  std::move(calendar), adjuster, used, stub, ScheduleRule::Standard);
}

Result<Schedule> Schedule::try_new_cds(Date effective, Date termination, BusinessCalendar calendar,
                                       Adjuster adjuster) {
  if (effective >= termination) return unexpected(kEffectiveNotBefore);
  const RollDay twentieth = roll::Day{20};
  std::vector<Date> dates{effective};
  // Each date is the 20th of the month three months on; from a CDS date these are the
  // quarterly CDS dates.
  for (std::optional<Date> d = step(effective, 3, twentieth); d && *d < termination;
       d = step(*d, 3, twentieth)) {
    dates.push_back(*d);
  }
  dates.push_back(termination);
  auto adjusted_dates = adjust_all(dates, adjuster, calendar);
  if (!adjusted_dates) return unexpected(adjusted_dates.error());
  std::vector<Date> adjusted = std::move(*adjusted_dates);
  // The protection end date is never moved, so the CDS date before it may adjust onto or past
  // it (a 20th on a weekend before a termination on the 21st): such a date would bound a period
  // of no or negative time, and the termination ends the last period instead.
  adjusted.back() = termination;
  while (adjusted.size() > 2 && adjusted[adjusted.size() - 2] > termination) {
    adjusted.erase(adjusted.end() - 2);
    dates.erase(dates.end() - 2);
  }
  if (Result<void> r = drop_repeated_adjusted(dates, adjusted); !r) return unexpected(r.error());
  return Schedule(std::move(dates), std::move(adjusted), effective, termination,
                  Frequency::Quarterly, std::move(calendar), adjuster, twentieth, std::nullopt,
                  ScheduleRule::Cds);
}

Result<Schedule> Schedule::try_new_with_rule(Date effective, Date termination, Frequency frequency,
                                             BusinessCalendar calendar, Adjuster adjuster,
                                             std::optional<RollDay> roll_day,
                                             std::optional<Date> front_stub,
                                             std::optional<Date> back_stub,
                                             StubInference stub_inference, ScheduleRule rule) {
  switch (rule) {
    case ScheduleRule::Standard:
      return try_new(effective, termination, frequency, std::move(calendar), adjuster, roll_day,
                     front_stub, back_stub, stub_inference);
    case ScheduleRule::Cds:
      return try_new_cds(effective, termination, std::move(calendar), adjuster);
  }
  return try_new(effective, termination, frequency, std::move(calendar), adjuster, roll_day,
                 front_stub, back_stub, stub_inference);
}

bool Schedule::has_front_stub() const {
  return stub_ == StubInference::ShortFront || stub_ == StubInference::LongFront;
}

bool Schedule::has_back_stub() const {
  return stub_ == StubInference::ShortBack || stub_ == StubInference::LongBack;
}

}  // namespace korb::calendar
