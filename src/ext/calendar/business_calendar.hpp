// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/date.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// A set of holidays and a weekend mask that decide which dates are business days; immutable
/// once built.
class BusinessCalendar {
 public:
  /// Weekend mask of Saturday and Sunday (bit i set: weekday i, 0 = Monday, is a weekend day).
  static constexpr uint8_t kSaturdaySunday = 0b0110'0000;

  /// Makes a calendar without holidays and without weekend days (every date a business day).
  BusinessCalendar() = default;

  /// Returns the calendar of one of the twenty stored codes (NYC, LDN, TGT, TYO, SYD, ZUR, STK,
  /// OSL, TRO, FED, WLG, MUM, MEX, BJS, NSW, SAO, SEL, TAI, MNL, JAK), matched after Unicode
  /// upper-casing, or the error "Unknown calendar name: {name as given}".
  static Result<BusinessCalendar> new_named(std::string_view name);
  /// Returns a calendar of the given holidays whose weekend holds each weekday number d
  /// (0 = Monday) of `weekend`; d sets bit d mod 8, so 7 sets a bit that names no weekday.
  static BusinessCalendar new_custom(const std::vector<Date>& holidays,
                                     const std::vector<uint8_t>& weekend);
  /// Returns a calendar with no holidays and a Saturday and Sunday weekend.
  static BusinessCalendar weekends_only();

  /// Returns true when `date` is neither a holiday nor a weekend day.
  bool is_business_day(Date date) const {
    return (weekmask_ >> date.weekday() & 1) == 0 && !is_holiday(date);
  }
  /// Returns true when `date` is in the holiday set, whatever its weekday.
  bool is_holiday(Date date) const {
    const int64_t i = int64_t{date.ordinal()} - first_;
    return i >= 0 && i < static_cast<int64_t>(bits_.size()) * 64 &&
           (bits_[static_cast<std::size_t>(i >> 6)] >> (i & 63) & 1) != 0;
  }
  /// Returns the number of business days in [start, end); 0 when start is on or after end.
  int32_t bus_day_count(Date start, Date end) const;
  /// Returns the calendar whose business days are those of both calendars (holidays of either,
  /// weekend days of either).
  BusinessCalendar union_with(const BusinessCalendar& other) const;

  /// Returns the weekend mask: bit i set means weekday i (0 = Monday) is a weekend day.
  uint8_t weekmask() const { return weekmask_; }
  /// Returns true when at least one weekday is not a weekend day, so that every search for a
  /// business day ends.
  bool has_business_weekday() const { return (weekmask_ & 0x7F) != 0x7F; }
  /// Returns the holidays in ascending order, each once.
  std::vector<Date> holidays() const;

  bool operator==(const BusinessCalendar&) const = default;

 private:
  BusinessCalendar(std::vector<int32_t> ordinals, uint8_t weekmask);

  // The holiday set as a bit array over the ordinals first_ .. first_ + 64·bits_.size() - 1,
  // trimmed to the first and last holiday: one load and a bit test per lookup.
  int32_t first_ = 0;
  std::vector<uint64_t> bits_;
  uint8_t weekmask_ = 0;
};

/// Throws the internal error when no weekday of `calendar` can be a business day; every search
/// for a business day calls it first.
void require_business_weekday(const BusinessCalendar& calendar);

}  // namespace korb::calendar
