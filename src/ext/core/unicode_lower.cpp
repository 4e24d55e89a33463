// SPDX-License-Identifier: MIT
#include "core/unicode_lower.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "core/utf8.hpp"

namespace korb {

namespace {

// Code points first..last (every `stride`-th one from first; stride 0 for a single code point)
// map to themselves plus `delta`.
struct LowerRun {
  // Runs must be sorted by `first` and must not overlap, because lower_simple picks the last run
  // starting at or below a code point; `delta` may be negative.
  char32_t first;
  char32_t last;
  int32_t stride;
  int32_t delta;
};

// A code point whose lower-case form is several code points, as UTF-8.
struct LowerMulti {
  // `utf8` is appended whole with `+=`, so it must end in a null byte.
  char32_t cp;
  const char* utf8;
};

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "core/unicode_lower_table.inc"

constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char32_t kSmallSigma = 0x3C3;
constexpr char32_t kFinalSigma = 0x3C2;

// The range found is the last one starting at or below cp: with ranges [5,9] and [20,30], cp 12
// lands on [5,9] and fails because 12 > 9.
template <std::size_t N>
bool in_ranges(const CodeRange (&table)[N], char32_t cp) {
  const auto it = std::upper_bound(std::begin(table), std::end(table), cp,
                                   [](char32_t c, const CodeRange& r) { return c < r.first; });
  return it != std::begin(table) && cp <= std::prev(it)->last;
}

char32_t lower_simple(char32_t cp) {
  const auto it = std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), cp,
                                   [](char32_t c, const LowerRun& r) { return c < r.first; });
  if (it == std::begin(kLowerRuns)) return cp;
  const LowerRun& r = *std::prev(it);
  if (cp > r.last) return cp;
  // A run with stride 2 from 10 maps 10, 12 and 14 but leaves 11 as it is; strides 0 and 1 map
  // every code point in the run.
  if (r.stride > 1 && (cp - r.first) % static_cast<char32_t>(r.stride) != 0) return cp;
  return static_cast<char32_t>(static_cast<int64_t>(cp) + r.delta);
}

// One decoded unit of the text: a code point, or a single byte that is not valid UTF-8.
struct Unit {
  std::optional<char32_t> cp;
  std::size_t size;
};

// Each failure (truncation, a bad continuation byte, an overlong form, a value past 0x10FFFF, a
// surrogate) consumes one byte, so the next byte is tried as a new start: C0 80 decodes to 0,
// which is below 0x80, and then 80 alone has no valid lead.
Unit decode(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t n = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {std::nullopt, 1};
  }
  if (i + n > s.size()) return {std::nullopt, 1};
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {std::nullopt, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {std::nullopt, 1};
  return {cp, n};
}

bool ignorable(const Unit& u) { return u.cp && in_ranges(kCaseIgnorable, *u.cp); }
bool cased(const Unit& u) { return u.cp && in_ranges(kCased, *u.cp); }

// A capital sigma takes its final form after a cased letter and not before one, case-ignorable
// code points skipped on both sides.
bool is_final_sigma(const std::vector<Unit>& units, std::size_t i) {
  // An invalid byte is neither ignorable nor cased, so it ends the skip: before a sigma it blocks
  // the final form, and after one it allows it.
  std::size_t j = i;
  while (j > 0 && ignorable(units[j - 1])) --j;
  if (j == 0 || !cased(units[j - 1])) return false;
  std::size_t k = i + 1;
  while (k < units.size() && ignorable(units[k])) ++k;
  return k == units.size() || !cased(units[k]);
}

}  // namespace

std::string to_lower_utf8(std::string_view text) {
  // Text with no byte from 0x80 up is lowered byte by byte, without decoding.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // The whole text is decoded first because the final-sigma test looks at the units after the
  // current one.
  std::vector<Unit> units;
  for (std::size_t i = 0; i < text.size();) {
    units.push_back(decode(text, i));
    i += units.back().size;
  }
  std::string out;
  out.reserve(text.size());
  // `pos` follows each unit's byte offset, so an invalid byte is copied from the text as it was.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Unit& u = units[i];
    if (!u.cp) {
      out += text[pos];
    } else if (*u.cp == kCapitalSigma) {
      append_utf8(out, is_final_sigma(units, i) ? kFinalSigma : kSmallSigma);
    } else {
      const auto multi = std::find_if(std::begin(kLowerMulti), std::end(kLowerMulti),
                                      [&](const LowerMulti& m) { return m.cp == *u.cp; });
      if (multi != std::end(kLowerMulti)) {
        out += multi->utf8;
      } else {
        append_utf8(out, lower_simple(*u.cp));
      }
    }
    pos += u.size;
  }
  return out;
}

}  // namespace korb
