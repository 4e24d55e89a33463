// SPDX-License-Identifier: MIT
#include "calendar/date_arithmetic.hpp"

#include <string>

#include "calendar/adjuster.hpp"
#include "core/internal_error.hpp"

namespace korb::calendar {
namespace {

// Months counted from January of year 0: 12·year + (month - 1).
int64_t month_index(int32_t year, int32_t month) { return int64_t{year} * 12 + (month - 1); }

// Rounds toward minus infinity, so month index -1 is December of year -1 and -13 is December of
// year -2.
int64_t floor_div12(int64_t k) { return k >= 0 ? k / 12 : -((-k + 11) / 12); }

// Returns the date `day` (clamped to the month's end) of the month with index k.
Date date_of_month_index(int64_t k, int32_t day) {
  // The year is checked before narrowing, and the day is clamped, so 31 January plus one month
  // gives the last day of February.
  const int64_t year = floor_div12(k);
  const int32_t month = static_cast<int32_t>(k - year * 12) + 1;
  if (year < Date::kMinYear || year > Date::kMaxYear) internal_error("date overflow");
  const int32_t y = static_cast<int32_t>(year);
  return Date::from_ymd(y, month, std::min(day, days_in_month(y, month)));
}

bool is_quarter_month(int32_t month) { return month % 3 == 0; }

Error out_of_range(std::string_view name, Date date, int64_t n, std::string_view unit) {
  return Error{std::string(name) + " moves " + date.to_string() + " by " + std::to_string(n) + " " +
               std::string(unit) + ", outside the dates " + Date::min().to_string() + " to " +
               Date::max().to_string()};
}

}  // namespace

// A non-business start is moved by roll_forward (roll_back when n < 0), and that move counts as
// one step. From a Friday under kSaturdaySunday, n = 2 steps through next_business_day to Monday,
// then to Tuesday.
Date add_business_days(Date date, int32_t n, const BusinessCalendar& calendar) {
  require_business_weekday(calendar);
  if (n == 0) return roll_forward(date, calendar);
  const int step = n > 0 ? 1 : -1;
  // n is widened before negating, so n = INT32_MIN does not overflow.
  int64_t remaining = n > 0 ? int64_t{n} : -int64_t{n};
  Date d = date;
  if (!calendar.is_business_day(d)) {
    d = n > 0 ? roll_forward(d, calendar) : roll_back(d, calendar);
    --remaining;
  }
  for (; remaining > 0; --remaining)
    d = step > 0 ? calendar.next_business_day(d) : calendar.previous_business_day(d);
  return d;
}

Date add_months(Date date, int64_t n) {
  // Far beyond any representable date; keeps the month index free of overflow.
  constexpr int64_t kMaxMonths = int64_t{12} * (Date::kMaxYear + 1);
  if (n > kMaxMonths || n < -kMaxMonths) internal_error("date overflow");
  const YearMonthDay ymd = date.ymd();
  return date_of_month_index(month_index(ymd.year, ymd.month) + n, ymd.day);
}

Result<Date> checked_add_days(Date date, int64_t days, std::string_view name) {
  const int64_t o = date.ordinal();
  // Compares days against each bound minus o, so o + days is never formed for a huge count. At the
  // last ordinal, days = 1 exceeds 0 and is refused.
  if (days > int64_t{Date::kMaxOrdinal} - o || days < int64_t{Date::kMinOrdinal} - o)
    return out_of_range(name, date, days, "days");
  return date.add_days(days);
}

Result<Date> checked_add_months(Date date, int64_t n, std::string_view name) {
  constexpr int64_t kMaxMonths = int64_t{12} * (Date::kMaxYear + 1);
  const YearMonthDay ymd = date.ymd();
  // A month count beyond kMaxMonths is tested as the year itself, which lies outside the year
  // range. add_months is thus reached only with counts that its own check accepts.
  const int64_t year =
      n > kMaxMonths || n < -kMaxMonths ? n : floor_div12(month_index(ymd.year, ymd.month) + n);
  if (year < Date::kMinYear || year > Date::kMaxYear) return out_of_range(name, date, n, "months");
  return add_months(date, n);
}

Result<void> check_business_days(Date date, int64_t n, const BusinessCalendar& calendar,
                                 std::string_view name) {
  // n = 0 moves nothing, and a calendar with no business weekday is left to the internal error of
  // add_business_days.
  if (n == 0 || !calendar.has_business_weekday()) return {};
  // The n-th business day strictly after (before) `date` is reached when that many lie between
  // it and the last (first) date.
  int64_t available = 0;
  if (n > 0) {
    // Counts the business days in (date, Date::max()]. bus_day_count leaves out its end, so the
    // last date is added on its own. At Date::max() itself, nothing is available and any n > 0
    // fails.
    if (date < Date::max()) {
      available = calendar.bus_day_count(date.next(), Date::max()) +
                  (calendar.is_business_day(Date::max()) ? 1 : 0);
    }
  } else {
    available = calendar.bus_day_count(Date::min(), date);
  }
  if (n > available || n < -available) return out_of_range(name, date, n, "business days");
  return {};
}

int32_t last_day_of_month(int32_t year, int32_t month) { return days_in_month(year, month); }

bool is_last_day_of_february(Date date) {
  const YearMonthDay ymd = date.ymd();
  return ymd.month == 2 && ymd.day == days_in_month(ymd.year, 2);
}

Date date_in_month(const RollDay& roll_day, int32_t year, int32_t month) {
  struct Visitor {
    int32_t year;
    int32_t month;
    Date operator()(const roll::Day& r) const {
      // Day 0 would otherwise pass the clamp unchanged. Larger days do clamp, so 31 in April gives
      // 30 April.
      if (r.day == 0) internal_error("roll day 0 names no day of the month");
      const uint32_t last = static_cast<uint32_t>(days_in_month(year, month));
      return Date::from_ymd(year, month, std::min(r.day, last));
    }
    Date operator()(const roll::EOM&) const {
      return Date::from_ymd(year, month, days_in_month(year, month));
    }
    Date operator()(const roll::IMM&) const {
      // Example: a month starting on a Friday (weekday 4) has its first Wednesday on 1 + 5 = 6 and
      // its third on 20.
      const int32_t first_weekday = Date::from_ymd(year, month, 1).weekday();
      // Wednesday is weekday 2; the third one is two weeks after the first.
      return Date::from_ymd(year, month, 1 + (2 - first_weekday + 7) % 7 + 14);
    }
  };
  return std::visit(Visitor{year, month}, roll_day);
}

// A day after the 20th moves to the next month, and a month that is not a quarter month then
// advances to the next one. Example: 21 June goes to July, and 7 % 3 = 1, so k rises by 2 to 20
// September; 20 June returns itself.
Date next_imm_cds_date(Date date) {
  const YearMonthDay ymd = date.ymd();
  int64_t k = month_index(ymd.year, ymd.month);
  if (ymd.day > 20) ++k;
  const int32_t month = static_cast<int32_t>(k - floor_div12(k) * 12) + 1;
  if (!is_quarter_month(month)) k += 3 - month % 3;
  return date_of_month_index(k, 20);
}

// A day before the 20th moves to the previous month, then back by month % 3. Example: 19 March
// goes to February, and 2 % 3 = 2, so k falls to 20 December of the previous year.
Date previous_imm_cds_date(Date date) {
  const YearMonthDay ymd = date.ymd();
  int64_t k = month_index(ymd.year, ymd.month);
  if (ymd.day < 20) --k;
  const int32_t month = static_cast<int32_t>(k - floor_div12(k) * 12) + 1;
  if (!is_quarter_month(month)) k -= month % 3;
  return date_of_month_index(k, 20);
}

Date cds_maturity(Date trade_date, int32_t months) {
  Date anchor = previous_imm_cds_date(trade_date);
  // Example: a trade on 1 July with months = 12 takes the previous CDS date, 20 June, back to 20
  // March; adding 15 months gives 20 June of the next year.
  if (months > 0 && (anchor.month() == 6 || anchor.month() == 12)) anchor = add_months(anchor, -3);
  return add_months(anchor, int64_t{months} + 3);
}

namespace {

Error no_cds_date(std::string_view name, Date date, std::string_view side) {
  return Error{std::string(name) + " " + date.to_string() + " has no CDS date " +
               std::string(side) + " it within the dates " + Date::min().to_string() + " to " +
               Date::max().to_string()};
}

}  // namespace

Result<Date> checked_next_imm_cds_date(Date date, std::string_view name) {
  // 20 December of kMaxYear is the last CDS date in range.
  if (date > Date::from_ymd(Date::kMaxYear, 12, 20)) return no_cds_date(name, date, "on or after");
  return next_imm_cds_date(date);
}

Result<Date> checked_previous_imm_cds_date(Date date, std::string_view name) {
  // 20 March of kMinYear is the first CDS date in range.
  if (date < Date::from_ymd(Date::kMinYear, 3, 20)) return no_cds_date(name, date, "on or before");
  return previous_imm_cds_date(date);
}

Result<Date> checked_cds_maturity(Date trade_date, int32_t months, std::string_view trade_name,
                                  std::string_view tenor_name) {
  auto anchor = checked_previous_imm_cds_date(trade_date, trade_name);
  // An error for the trade date is returned as it is; only the final month step is checked, under
  // tenor_name.
  if (!anchor) return anchor;
  // Taken back to March or September, the anchor stays in its year, after 0001-03-20.
  if (months > 0 && (anchor->month() == 6 || anchor->month() == 12)) {
    anchor = add_months(*anchor, -3);
  }
  return checked_add_months(*anchor, int64_t{months} + 3, tenor_name);
}

}  // namespace korb::calendar
