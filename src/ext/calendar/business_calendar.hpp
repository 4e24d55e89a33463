// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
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
  /// OSL, TRO, FED, WLG, MUM, MEX, BJS, NSW, SAO, SEL, TAI, MNL, JAK), matched after
  /// upper-casing its ASCII letters (no other character matches), or the error "Unknown calendar
  /// name: {name as given}. Use: " and the codes.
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
  /// included), each counted once under its length v - u, and returns the last business day of
  /// [start, end] (`start` when there is none). Its cost grows with the number of 64-day words
  /// of the range inside the holiday span, not with its days, and is constant outside it.
  Date count_steps(Date start, Date end, StepCounts& out) const {
    const int64_t a = start.ordinal(), b = end.ordinal();
    if (a >= b) return start;
    if (index_ == nullptr) {
      out.count[1] += static_cast<int32_t>(b - a);
      out.longest = std::max(out.longest, int32_t{1});
      return end;
    }
    const Index& ix = *index_;
    const int64_t stored_lo = ix.first_word * 64;
    const int64_t stored_hi = stored_lo + static_cast<int64_t>(ix.words.size()) * 64;
    const int64_t last =
        b < stored_lo || a >= stored_hi
            ? count_weekly_steps(static_cast<uint32_t>(a), static_cast<uint32_t>(b), out)
            : count_stored_steps(a, b, out);
    return last > a ? Date::from_ordinal(last) : start;
  }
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
    // step_before[i][r]: the weekdays of step kind i among the ordinals of residues 0 .. r - 1
    // modulo 7, so that the kind's days before ordinal o number
    // (o / 7) step_per_week[i] + step_before[i][o % 7] when no holiday intervenes.
    int32_t step_before[7][8] = {};
    // The days from an ordinal of each residue modulo 7 back to the nearest business weekday
    // at or before it.
    int32_t back_to_business[7] = {};

    // The steps of building the index: the weekend pattern words and the business days of a
    // week; the step kinds and the per-word steps of the pattern; the holiday bits and the
    // stored words with their running counts.
    void set_weekly(uint8_t weekmask);
    void set_steps(uint8_t weekmask);
    void set_holidays(const std::vector<int32_t>& ordinals);

    uint64_t word(int64_t k) const {
      const uint64_t i = static_cast<uint64_t>(k - first_word);
      // 64 k mod 7 is k mod 7: 64 is 1 modulo 7.
      return i < words.size() ? words[i] : weekly[static_cast<uint64_t>(k) % 7];
    }
  };

  // The business days in the ordinals [a, b), a <= b.
  int64_t count_ordinals(int64_t a, int64_t b) const;
  // count_steps over ordinals a < b outside the holiday span, where every step is that of its
  // weekday: the last business day of the range is found, and each step kind counts its
  // weekdays before it, less those before a.
  // Returns the last business day of the range, or a value not above a when there is none.
  int64_t count_weekly_steps(uint32_t a, uint32_t b, StepCounts& out) const {
    const Index& ix = *index_;
    if (ix.step_kinds == 0) return a;
    // Near the first ordinal the business day may lie before the date range: last < a then.
    const int64_t last = int64_t{b} - ix.back_to_business[b % 7];
    if (last <= a) return last;
    const auto l = static_cast<uint32_t>(last);
    const int32_t weeks = static_cast<int32_t>(l / 7) - static_cast<int32_t>(a / 7);
    const uint32_t ra = a % 7, rl = l % 7;
    for (int i = 0; i < ix.step_kinds; ++i) {
      const int32_t* before = ix.step_before[i];
      const int32_t c = weeks * ix.step_per_week[i] + before[rl] - before[ra];
      if (c == 0) continue;
      const int32_t g = ix.step_length[i];
      out.count[static_cast<std::size_t>(g)] += c;
      out.longest = std::max(out.longest, g);
    }
    return last;
  }
  // count_steps over ordinals a < b that meet the holiday span, word by word; returns as
  // count_weekly_steps does.
  int64_t count_stored_steps(int64_t a, int64_t b, StepCounts& out) const;

  std::shared_ptr<const Index> index_;  // null: no holidays and no weekend days
  uint8_t weekmask_ = 0;
};

/// Throws the internal error when no weekday of `calendar` can be a business day; every search
/// for a business day calls it first.
void require_business_weekday(const BusinessCalendar& calendar);

/// Returns the twenty calendar codes, in the order `BusinessCalendar::new_named` tests them.
std::vector<std::string_view> calendar_names();

}  // namespace korb::calendar
