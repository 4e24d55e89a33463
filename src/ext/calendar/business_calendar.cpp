// SPDX-License-Identifier: MIT
#include "calendar/business_calendar.hpp"

#include <algorithm>
#include <string>

#include "calendar/holiday_tables.hpp"
#include "core/internal_error.hpp"
#include "core/option_table.hpp"

namespace korb::calendar {

BusinessCalendar::BusinessCalendar(std::vector<int32_t> ordinals, uint8_t weekmask)
    : weekmask_(weekmask) {
  // A calendar with neither holidays nor weekend days keeps index_ null, and each query reads a
  // null index as every date being a business day. Only bits 0 to 6 name weekdays, so bit 7 alone
  // also leaves it null.
  if (ordinals.empty() && (weekmask & 0x7F) == 0) return;
  auto index = std::make_shared<Index>();
  // The order matters: set_steps and set_holidays both read the weekly pattern words that
  // set_weekly fills.
  index->set_weekly(weekmask);
  // This is skipped when all seven weekdays are weekend days, because the backward search for a
  // business weekday in set_steps would then never end. step_kinds stays 0, so weekly step
  // counting adds nothing.
  if ((weekmask & 0x7F) != 0x7F) index->set_steps(weekmask);
  if (!ordinals.empty()) index->set_holidays(ordinals);
  index_ = std::move(index);
}

// For each residue r of a word's first ordinal modulo 7, builds the word whose bit j is set when
// ordinal 64k + j falls on a business weekday. Example with kSaturdaySunday: r = 1, j = 0 gives
// weekday (1 + 0 + 6) % 7 = 0, a Monday, so bit 0 is set.
void BusinessCalendar::Index::set_weekly(uint8_t weekmask) {
  for (int r = 0; r < 7; ++r) {
    uint64_t w = 0;
    for (int j = 0; j < 64; ++j) {
      // The weekday of ordinal o is (o + 6) mod 7.
      const int weekday = (r + j + 6) % 7;
      if ((weekmask >> weekday & 1) == 0) w |= uint64_t{1} << j;
    }
    weekly[static_cast<std::size_t>(r)] = w;
  }
  // Bit 7 is masked off, so a Saturday and Sunday weekend gives 5.
  per_week = 7 - __builtin_popcount(weekmask & 0x7F);
}

// For each business weekday, g is the distance to the next business weekday, and weekdays that
// share a g form one step kind. With kSaturdaySunday, Monday to Thursday have g = 1 and Friday has
// g = 3, giving a length-1 kind of four weekdays and a length-3 kind of one.
void BusinessCalendar::Index::set_steps(uint8_t weekmask) {
  for (int wd = 0; wd < 7; ++wd) {
    if ((weekmask >> wd & 1) != 0) continue;
    int g = 1;
    while ((weekmask >> ((wd + g) % 7) & 1) != 0) ++g;
    int i = 0;
    while (i < step_kinds && step_length[i] != g) ++i;
    if (i == step_kinds) step_length[step_kinds++] = g;
    step_weekdays[i] |= uint32_t{1} << wd;
    ++step_per_week[i];
  }
  // The weekday of ordinal o is (o + 6) mod 7.
  for (int r = 0; r < 7; ++r) {
    // Residue r holds weekday (r + 6) % 7. With kSaturdaySunday, Friday is residue 5, so the
    // length-3 kind has step_before 0 up to index 5 and 1 from index 6.
    const int wd = (r + 6) % 7;
    for (int i = 0; i < step_kinds; ++i)
      step_before[i][r + 1] = step_before[i][r] + static_cast<int32_t>(step_weekdays[i] >> wd & 1);
    // back is 0 on a business weekday; under kSaturdaySunday, a Sunday goes back 2 days to Friday.
    int back = 0;
    while ((weekmask >> ((wd + 7 - back) % 7) & 1) != 0) ++back;
    back_to_business[r] = back;
  }
  // Each business day of a pattern word gets its step to the next business weekday, which may lie
  // in the following word. Each weekday has one g, so at most seven distinct lengths arise and the
  // fixed arrays of seven suffice.
  for (int r = 0; r < 7; ++r) {
    Steps& steps = weekly_steps[static_cast<std::size_t>(r)];
    const uint64_t w = weekly[static_cast<std::size_t>(r)];
    for (int j = 0; j < 64; ++j) {
      if ((w >> j & 1) == 0) continue;
      int g = 1;
      while ((weekmask >> ((r + j + g + 6) % 7) & 1) != 0) ++g;
      int i = 0;
      while (i < steps.size && steps.length[i] != g) ++i;
      if (i == steps.size) {
        steps.length[i] = g;
        ++steps.size;
      }
      steps.days[i] |= uint64_t{1} << j;
    }
  }
}

// Called only with a non-empty list. Holiday bits count from the smallest holiday, while the
// stored words use absolute word numbers. A duplicate sets the same bit again, so holidays() still
// yields each date once.
void BusinessCalendar::Index::set_holidays(const std::vector<int32_t>& ordinals) {
  const auto [lo, hi] = std::minmax_element(ordinals.begin(), ordinals.end());
  holiday_first = *lo;
  holiday_bits.assign(static_cast<std::size_t>((int64_t{*hi} - *lo) / 64 + 1), 0);
  first_word = int64_t{*lo} >> 6;
  const int64_t last_word = int64_t{*hi} >> 6;
  words.resize(static_cast<std::size_t>(last_word - first_word + 1));
  for (std::size_t i = 0; i < words.size(); ++i) {
    const int64_t k = first_word + static_cast<int64_t>(i);
    // Each word is seeded with the pattern word of the same residue that word() uses outside the
    // span. A stored word without holidays therefore equals its pattern word, and
    // count_stored_steps compares against that.
    words[i] = weekly[static_cast<std::size_t>((k * 64) % 7)];
  }
  for (const int32_t o : ordinals) {
    const int64_t i = int64_t{o} - *lo;
    holiday_bits[static_cast<std::size_t>(i >> 6)] |= uint64_t{1} << (i & 63);
    const int64_t k = (int64_t{o} >> 6) - first_word;
    // A holiday on a weekend day clears a bit that is already clear, so it changes no count.
    words[static_cast<std::size_t>(k)] &= ~(uint64_t{1} << (o & 63));
  }
  // The extra entry lets before[j] - before[i] count the business days of words i to j - 1.
  before.resize(words.size() + 1);
  before[0] = 0;
  for (std::size_t i = 0; i < words.size(); ++i)
    before[i + 1] = before[i] + __builtin_popcountll(words[i]);
}

Result<BusinessCalendar> BusinessCalendar::new_named(std::string_view name) {
  // ASCII letters only: "ta\u0131" (a dotless i) names no calendar, though Unicode upper-cases
  // it to TAI.
  const std::string code = normalise_option(name, Normalise::UpperAscii);
  for (const HolidayTable& table : holiday_tables()) {
    if (table.code != code) continue;
    // The holidays are rebuilt from the table's first ordinal plus successive gaps. The sum is
    // kept in 64 bits and checked before it is narrowed to 32.
    std::vector<int32_t> ordinals;
    ordinals.reserve(table.gap_count + 1);
    int64_t ordinal = table.first_ordinal;
    ordinals.push_back(static_cast<int32_t>(ordinal));
    for (std::size_t i = 0; i < table.gap_count; ++i) {
      ordinal += table.gaps[i];
      if (!Date::is_valid_ordinal(ordinal)) internal_error("Invalid holiday date");
      ordinals.push_back(static_cast<int32_t>(ordinal));
    }
    // BJS lists its weekend days itself, so that working weekends can be left out.
    const uint8_t weekmask = code == "BJS" ? 0 : kSaturdaySunday;
    return BusinessCalendar(std::move(ordinals), weekmask);
  }
  return unexpected(
      unknown_option_message("Unknown calendar name: ", name, "", calendar_names(), ""));
}

std::vector<std::string_view> calendar_names() {
  std::vector<std::string_view> names;
  for (const HolidayTable& table : holiday_tables()) names.push_back(table.code);
  return names;
}

BusinessCalendar BusinessCalendar::new_custom(const std::vector<Date>& holidays,
                                              const std::vector<uint8_t>& weekend) {
  std::vector<int32_t> ordinals;
  ordinals.reserve(holidays.size());
  for (const Date d : holidays) ordinals.push_back(d.ordinal());
  uint8_t weekmask = 0;
  for (const uint8_t d : weekend) weekmask |= static_cast<uint8_t>(1u << (d % 8));
  return BusinessCalendar(std::move(ordinals), weekmask);
}

BusinessCalendar BusinessCalendar::weekends_only() {
  // One value for every caller: its index is built once, never changed, and shared by the
  // copies (schedules and periods hold many).
  static const BusinessCalendar kWeekends({}, kSaturdaySunday);
  return kWeekends;
}

int64_t StepCounts::total() const {
  int64_t n = 0;
  for (const int32_t c : count) n += c;
  for (const auto& [g, c] : longer) n += c;
  return n;
}

bool BusinessCalendar::is_holiday(Date date) const {
  // Ordinals before holiday_first or past the last holiday word are never holidays.
  if (index_ == nullptr) return false;
  const std::vector<uint64_t>& bits = index_->holiday_bits;
  const int64_t i = int64_t{date.ordinal()} - index_->holiday_first;
  return i >= 0 && i < static_cast<int64_t>(bits.size()) * 64 &&
         (bits[static_cast<std::size_t>(i >> 6)] >> (i & 63) & 1) != 0;
}

namespace {

// The number of set bits, without a library call on targets that lack the instruction.
inline int popcount(uint64_t x) {
#if defined(__POPCNT__)
  return __builtin_popcountll(x);
#else
  // Counts the bits in 2-bit fields, then in 4-bit fields, then in bytes; the multiply sums the
  // eight byte counts into the top byte.
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}

// The bits of positions lo .. 63 of a word (lo in 0 .. 63).
uint64_t from_bit(int64_t lo) { return ~uint64_t{0} << lo; }
// The bits of positions 0 .. hi of a word (hi in 0 .. 63).
uint64_t to_bit(int64_t hi) { return ~uint64_t{0} >> (63 - hi); }

}  // namespace

int64_t BusinessCalendar::count_ordinals(int64_t a, int64_t b) const {
  if (a >= b) return 0;
  if (index_ == nullptr) return b - a;
  const Index& ix = *index_;
  // Whole weeks repeat outside the stored words; the rest is counted word by word, and the
  // stored words by their running counts.
  const int64_t stored_lo = ix.first_word * 64;
  const int64_t stored_hi = stored_lo + static_cast<int64_t>(ix.words.size()) * 64;
  auto count_words = [&](int64_t lo, int64_t hi) {  // [lo, hi) within one word
    // hi is exclusive, so the top bit kept is (hi - 1) & 63; when hi falls on a word boundary, the
    // whole rest of the word is kept.
    const uint64_t w = ix.word(lo >> 6) & from_bit(lo & 63) & to_bit((hi - 1) & 63);
    return static_cast<int64_t>(popcount(w));
  };
  // Whole weeks add per_week each, and the leftover of under 7 days is scanned by weekday. With
  // kSaturdaySunday, [1, 9) is one week (5) plus ordinal 8, a Monday, giving 6.
  auto count_weekly = [&](int64_t lo, int64_t hi) {
    int64_t n = (hi - lo) / 7 * ix.per_week;
    for (int64_t o = lo + (hi - lo) / 7 * 7; o < hi; ++o)
      n += (weekmask_ >> ((o + 6) % 7) & 1) == 0;
    return n;
  };
  int64_t n = 0;
  // The parts below or above the stored span are counted by the weekly pattern and clipped off,
  // which leaves [a, b) inside the stored words.
  if (a < stored_lo) {
    const int64_t e = std::min(b, stored_lo);
    n += count_weekly(a, e);
    a = e;
  }
  if (b > stored_hi) {
    const int64_t s = std::max(a, stored_hi);
    n += count_weekly(s, b);
    b = s;
  }
  if (a >= b) return n;
  const int64_t wa = a >> 6, wb = (b - 1) >> 6;
  if (wa == wb) return n + count_words(a, b);
  // The two partial end words are masked, and the full words between them come from the running
  // counts, indexed from first_word.
  n += count_words(a, (wa + 1) * 64) + count_words(wb * 64, b);
  const auto i = static_cast<std::size_t>(wa + 1 - ix.first_word);
  const auto j = static_cast<std::size_t>(wb - ix.first_word);
  return n + ix.before[j] - ix.before[i];
}

int32_t BusinessCalendar::bus_day_count(Date start, Date end) const {
  return static_cast<int32_t>(count_ordinals(start.ordinal(), end.ordinal()));
}

Date BusinessCalendar::next_business_day(Date date) const {
  require_business_weekday(*this);
  if (index_ == nullptr) return date.next();
  int64_t o = int64_t{date.ordinal()} + 1;
  for (;;) {
    if (o > Date::kMaxOrdinal) internal_error("date overflow");
    // Masks off the bits before o and takes the lowest business day left. An all-zero word, such
    // as a run of holidays, moves o to the first ordinal of the next word.
    const uint64_t w = index_->word(o >> 6) & from_bit(o & 63);
    if (w != 0) {
      o = (o & ~int64_t{63}) + __builtin_ctzll(w);
      if (o > Date::kMaxOrdinal) internal_error("date overflow");
      return Date::from_ordinal(o);
    }
    o = (o | 63) + 1;
  }
}

Date BusinessCalendar::previous_business_day(Date date) const {
  require_business_weekday(*this);
  if (index_ == nullptr) return date.prev();
  int64_t o = int64_t{date.ordinal()} - 1;
  for (;;) {
    if (o < Date::kMinOrdinal) internal_error("date overflow");
    const uint64_t w = index_->word(o >> 6) & to_bit(o & 63);
    if (w != 0) {
      // 63 - clz picks the highest business day at or below o; an empty word moves o to the last
      // ordinal of the previous word.
      o = (o & ~int64_t{63}) + 63 - __builtin_clzll(w);
      if (o < Date::kMinOrdinal) internal_error("date overflow");
      return Date::from_ordinal(o);
    }
    o = (o & ~int64_t{63}) - 1;
  }
}

int64_t BusinessCalendar::count_stored_steps(int64_t a, int64_t b, StepCounts& out) const {
  // Merges c steps of length g: short lengths go to the array and update longest, while longer
  // ones join an equal length in the list or are appended. A zero count adds nothing.
  auto add = [&out](int64_t g, int64_t c) {
    if (c == 0) return;
    if (g < StepCounts::kShort) {
      out.count[static_cast<std::size_t>(g)] += static_cast<int32_t>(c);
      out.longest = std::max(out.longest, static_cast<int32_t>(g));
      return;
    }
    for (auto& [len, n] : out.longer) {
      if (len == g) {
        n += static_cast<int32_t>(c);
        return;
      }
    }
    out.longer.emplace_back(static_cast<int32_t>(g), static_cast<int32_t>(c));
  };
  const Index& ix = *index_;
  const int64_t wa = a >> 6, wb = b >> 6;
  // The last business day of the range has no step inside it; every other one has, and its
  // step is the distance to the nearest business day above it.
  int64_t last = -1;
  // Scans words downward from b's word for the last business day of [a, b], both ends included. A
  // result of -1 means there is none, and count_steps then returns start.
  for (int64_t k = wb; k >= wa; --k) {
    uint64_t w = ix.word(k);
    if (k == wa) w &= from_bit(a & 63);
    if (k == wb) w &= to_bit(b & 63);
    if (w != 0) {
      last = k * 64 + 63 - __builtin_clzll(w);
      break;
    }
  }
  if (last < 0) return last;
  const int64_t wl = last >> 6;
  for (int64_t k = wa; k <= wl; ++k) {
    const uint64_t cur = ix.word(k);
    const uint64_t nxt = ix.word(k + 1);
    const auto r = static_cast<std::size_t>((k * 64) % 7);
    // The business days from a on, before the last one; the steps of a word before the last
    // end at or before it.
    uint64_t m = cur;
    if (k == wa) m &= from_bit(a & 63);
    if (k == wl) m &= ~from_bit(last & 63);
    // A word of the weekend pattern whose steps stay inside it or reach a pattern word: each
    // day's step is that of its weekday.
    if (cur == ix.weekly[r] && (k == wl || nxt == ix.weekly[(r + 1) % 7])) {
      const Index::Steps& steps = ix.weekly_steps[r];
      for (int i = 0; i < steps.size; ++i) add(steps.length[i], popcount(m & steps.days[i]));
      continue;
    }
    // (cur >> g) | (nxt << (64 - g)) places the business day g days later under each bit. Clearing
    // the hits after each g leaves every day counted at its smallest g. Example: a Friday at bit
    // 62 matches a Monday at bit 1 of the next word at g = 3.
    for (int g = 1; m != 0 && g < 64; ++g) {
      const uint64_t hit = m & ((cur >> g) | (nxt << (64 - g)));
      if (hit != 0) {
        add(g, popcount(hit));
        m ^= hit;
      }
    }
    // Steps of 64 days or more: found one by one.
    for (; m != 0; m &= m - 1) {
      const int64_t u = k * 64 + __builtin_ctzll(m);
      add(int64_t{next_business_day(Date::from_ordinal(u)).ordinal()} - u, 1);
    }
  }
  return last;
}

BusinessCalendar BusinessCalendar::union_with(const BusinessCalendar& other) const {
  std::vector<int32_t> ordinals;
  // Holidays that appear in both calendars merge in the holiday bits. The masks are ORed, so a
  // weekend day of either calendar is one of the result.
  for (const Date d : holidays()) ordinals.push_back(d.ordinal());
  for (const Date d : other.holidays()) ordinals.push_back(d.ordinal());
  return BusinessCalendar(std::move(ordinals), static_cast<uint8_t>(weekmask_ | other.weekmask_));
}

std::vector<Date> BusinessCalendar::holidays() const {
  std::vector<Date> out;
  if (index_ == nullptr) return out;
  const std::vector<uint64_t>& bits = index_->holiday_bits;
  for (std::size_t w = 0; w < bits.size(); ++w) {
    for (uint64_t word = bits[w]; word != 0; word &= word - 1) {
      const int64_t i = static_cast<int64_t>(w) * 64 + __builtin_ctzll(word);
      out.push_back(Date::from_ordinal(index_->holiday_first + i));
    }
  }
  return out;
}

bool BusinessCalendar::operator==(const BusinessCalendar& other) const {
  if (weekmask_ != other.weekmask_) return false;
  // A shared index, as between copies, settles equality without listing holidays; otherwise the
  // ascending holiday lists are compared.
  if (index_ == other.index_) return true;
  return holidays() == other.holidays();
}

void require_business_weekday(const BusinessCalendar& calendar) {
  if (!calendar.has_business_weekday()) {
    internal_error("calendar has no business days: every weekday is a weekend day");
  }
}

}  // namespace korb::calendar
