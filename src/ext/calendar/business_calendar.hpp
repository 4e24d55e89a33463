// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// The business days between consecutive business days of a date range, counted by the length
/// of the step in calendar days.
struct StepCounts {
  static constexpr int32_t kShort = 16;
  /// count[g]: the steps of g days, for g below kShort (count[0] is always 0).
  std::array<int32_t, kShort> count{};
  /// The longest step counted in `count` (0 when there is none).
  int32_t longest = 0;
  /// Steps of kShort days or more, as (length, count) pairs; empty on any usual calendar.
  std::vector<std::pair<int32_t, int32_t>> longer;
  /// Returns the number of steps counted.
  int64_t total() const;
};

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
    if (index_ == nullptr) return true;
    const int64_t o = date.ordinal();
    return (index_->word(o >> 6) >> (o & 63) & 1) != 0;
  }
  /// Returns true when `date` is in the holiday set, whatever its weekday.
  bool is_holiday(Date date) const;
  /// Returns the number of business days in [start, end); 0 when start is on or after end.
  int32_t bus_day_count(Date start, Date end) const;
  /// Returns the first business day strictly after `date`; the calendar must have a business
  /// weekday (see require_business_weekday), and leaving the date range is the internal error.
  Date next_business_day(Date date) const;
  /// Returns the last business day strictly before `date`, under the same conditions.
  Date previous_business_day(Date date) const;
  /// Adds to `out` the steps between consecutive business days u < v of [start, end] (both
  /// included), each counted once under its length v - u. Its cost grows with the number of
  /// 64-day words of the range inside the holiday span, not with its days, and is constant
  /// outside it.
  void count_steps(Date start, Date end, StepCounts& out) const;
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

  bool operator==(const BusinessCalendar& other) const;

 private:
  BusinessCalendar(std::vector<int32_t> ordinals, uint8_t weekmask);

  /// The holiday set and the business days of the calendar, built with it and shared by its
  /// copies. Days are grouped in 64-day words, word k holding the ordinals 64k to 64k + 63
  /// (bit j for ordinal 64k + j); the words of the holiday span are stored with a running
  /// count of their business days, and every other word repeats the weekend pattern, which
  /// depends only on its first ordinal modulo 7.
  struct Index {
    // The holidays as bits over the ordinals holiday_first .. holiday_first + 64·n - 1.
    int32_t holiday_first = 0;
    std::vector<uint64_t> holiday_bits;
    // The business days of the words first_word .. first_word + words.size() - 1.
    int64_t first_word = 0;
    std::vector<uint64_t> words;
    // before[i]: the business days of the stored words before words[i] (one more entry).
    std::vector<int64_t> before;
    // The business days of a word outside the stored span, by its first ordinal modulo 7.
    std::array<uint64_t, 7> weekly{};
    // The business days of one week.
    int32_t per_week = 7;
    // The steps of the business days of a pattern word followed by the next pattern word, by
    // its first ordinal modulo 7: `size` step lengths, each with the bits of the days whose
    // step it is.
    struct Steps {
      int32_t length[7] = {};
      uint64_t days[7] = {};
      int size = 0;
    };
    std::array<Steps, 7> weekly_steps{};
    // The business weekdays grouped by the length of their step to the next business day when
    // no holiday intervenes: `step_kinds` lengths, each with its weekdays as bits (bit 0 =
    // Monday).
    int step_kinds = 0;
    int32_t step_length[7] = {};
    uint32_t step_weekdays[7] = {};
    int32_t step_per_week[7] = {};  // the number of those weekdays

    uint64_t word(int64_t k) const {
      const uint64_t i = static_cast<uint64_t>(k - first_word);
      return i < words.size() ? words[i] : weekly[static_cast<std::size_t>((k * 64) % 7)];
    }
  };

  // The business days in the ordinals [a, b), a <= b.
  int64_t count_ordinals(int64_t a, int64_t b) const;

  std::shared_ptr<const Index> index_;  // null: no holidays and no weekend days
  uint8_t weekmask_ = 0;
};

/// Throws the internal error when no weekday of `calendar` can be a business day; every search
/// for a business day calls it first.
void require_business_weekday(const BusinessCalendar& calendar);

}  // namespace korb::calendar
