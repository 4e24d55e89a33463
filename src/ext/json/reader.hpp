// SPDX-License-Identifier: MIT
#pragma once

#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace korb::json {

/// Success, or the message of a failed read ending in " at line L column C".
using Status = Result<void>;

/// Returns the failure of `status` as an Error (for passing it on as another Result).
inline Error error_of(const Status& status) { return Error{status.error()}; }

/// What a reader looked for, as named in messages: "a map", "struct DiscountCurve",
/// "struct variant Algorithm::GradientDescent with 1 element". The text is joined only when a
/// message is built.
struct Expected {
  std::string_view prefix;
  std::string_view name;
  /// A variant name, joined to `name` with "::" when not empty.
  std::string_view variant;
  /// An element count appended as " with N elements" when set.
  std::size_t elements = kNoCount;

  static constexpr std::size_t kNoCount = std::numeric_limits<std::size_t>::max();

  Expected(const char* text) : name(text) {}
  Expected(std::string_view text) : name(text) {}
  Expected(std::string_view prefix_, std::string_view name_, std::string_view variant_ = {},
           std::size_t elements_ = kNoCount)
      : prefix(prefix_), name(name_), variant(variant_), elements(elements_) {}

  /// Returns the description.
  std::string text() const;
};

/// Returns the name of an integer type in messages ("uint8", "int32", "uint64").
template <std::integral I>
constexpr std::string_view integer_type_name() {
  constexpr bool s = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1:
      return s ? "int8" : "uint8";
    case 2:
      return s ? "int16" : "uint16";
    case 4:
      return s ? "int32" : "uint32";
    default:
      return s ? "int64" : "uint64";
  }
}

/// The name of the binary64 float type in messages.
inline constexpr std::string_view kFloatTypeName = "float64";

/// A pull reader over one JSON text held in memory. Each read consumes one value or token; the
/// first failure is final and carries the line and column at which it was found. Values that
/// are read nest at most kMaxDepth containers deep; skipped values have no depth limit.
class Reader {
 public:
  /// The most containers that a value read may nest, counting the document's own.
  static constexpr int kMaxDepth = 127;

  /// Starts reading at the beginning of `text`, which must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  /// Skips white space and returns the next byte without consuming it, or -1 at the end.
  int peek() {
    // Compact text has no white space between tokens: a byte above the space is the answer.
    if (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ') {
      return static_cast<unsigned char>(text_[pos_]);
    }
    return skip_space();
  }
  /// Consumes the byte that peek returned.
  void advance() { ++pos_; }

  /// Returns `message` positioned at the last byte read.
  Error error(std::string_view message) const;
  /// Returns `message` positioned at the next byte (at the last byte at the end of the text).
  Error error_at_next(std::string_view message) const;
  /// Reads the next value as far as needed to describe it and returns "invalid type: {found},
  /// expected {expected}"; a syntax error met on the way is returned instead.
  Error invalid_type(const Expected& expected);
  /// Returns "invalid value: {found}, expected {expected}" at the last byte read.
  Error invalid_value(std::string_view found, const Expected& expected) const;
  /// Consumes the "]" that ended an array early and returns "invalid length {count}, expected
  /// {expected}" positioned there.
  Error invalid_length(std::size_t count, const Expected& expected);

  /// Reads `null`; any other value fails with the invalid-type message.
  Status read_null(const Expected& expected);
  /// Reads `true` or `false`.
  Status read_bool(bool& out);
  /// Reads any JSON number, correctly rounded to the nearest binary64.
  Status read_float(double& out);
  /// Reads a JSON integer within `min` to `max`; `type_name` names the type in messages.
  Status read_integer(int64_t min, uint64_t max, std::string_view type_name, bool& negative,
                      uint64_t& magnitude);
  /// Reads a JSON integer into `out`, failing outside the range of `I`.
  template <std::integral I>
  Status read_integer(I& out);
  /// Reads a string; `out` views the text itself, or `scratch` when escapes were decoded.
  Status read_str(std::string_view& out, std::string& scratch, const Expected& expected);
  /// Reads a string into `out`.
  Status read_string(std::string& out);

  /// Opens an array that is read (one level of depth).
  Status begin_array(const Expected& expected);
  /// Moves to the next element: true when one follows, false at "]" (left for end_array or
  /// invalid_length); `first` must start true for each array.
  Result<bool> next_element(bool& first);
  /// Consumes the "]" closing an array whose elements are all read.
  Status end_array();
  /// Opens an object that is read (one level of depth).
  Status begin_object(const Expected& expected);
  /// Reads the next member key: true when one was read into `key` (a view into the text or
  /// into `scratch`), false at "}"; `first` must start true for each object.
  Result<bool> next_key(bool& first, std::string_view& key, std::string& scratch);
  /// Consumes the ":" between a key and its value.
  Status colon();
  /// Consumes the "}" closing an object.
  Status end_object();

  /// Skips one well-formed value of any depth, without recursion.
  Status skip_value();
  /// Checks that only white space is left.
  Status finish();

  /// A reading position to return to.
  struct Mark {
    std::size_t pos;
    int depth_left;
  };
  /// Returns the current position.
  Mark mark() const { return {pos_, depth_left_}; }
  /// Returns to a position taken earlier from this reader.
  void rewind(Mark m) {
    pos_ = m.pos;
    depth_left_ = m.depth_left;
  }

  /// Keeps `value`, read from the object or array that starts at `start` and ends at the
  /// current position, for `recall` during the rest of this read.
  template <class T>
  void remember(Mark start, T value);
  /// Returns a value of type `T` remembered from a text that the next bytes repeat exactly, and
  /// moves past them; null when there is none. A hit is taken only at a depth at which the
  /// first read of that text also succeeded, so the outcome equals reading the text again.
  template <class T>
  const T* recall();

 private:
  struct NumberToken {
    std::size_t begin;
    std::size_t end;
    bool integer;  // no fraction and no exponent
  };

  int skip_space();
  Error error_at(std::size_t index, std::string_view message) const;
  Status ident(std::string_view rest);
  Status scan_number(NumberToken& token);
  Status number_value(const NumberToken& token, double& out) const;
  Status scan_string(std::string_view& out, std::string& scratch, bool decode);
  // Reads the escape after a backslash, appending what it stands for when `decode`.
  Status escape(std::string& scratch, bool decode);
  Status unicode_escape(std::string& scratch, bool decode);
  Status hex_escape(uint16_t& out);
  // The steps of skip_value: the key and colon of a member whose first byte is `c`; one
  // scalar or the opening of a non-empty container; the closings after a complete value
  // (`done` once no container is left open).
  Status skip_member_key(int c, std::string& scratch);
  Status skip_scalar_or_open(std::string& open, std::string& scratch, bool& opened);
  Status skip_closings(std::string& open, std::string& scratch, bool& done);
  Status enter();

  // A remembered value: the text it was read from and the depth left when it was read.
  struct Memo {
    std::string_view text;
    int depth_left;
    std::any value;
  };
  // A document repeats few distinct values worth remembering (a calendar in every period);
  // the bound keeps the search short whatever the text holds.
  static constexpr std::size_t kMemoLimit = 8;

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_left_ = kMaxDepth + 1;
  std::vector<Memo> memos_;
};

template <class T>
void Reader::remember(Mark start, T value) {
  if (memos_.size() >= kMemoLimit || start.pos >= pos_) return;
  const char open = text_[start.pos];
  if (open != '{' && open != '[') return;
  memos_.push_back({text_.substr(start.pos, pos_ - start.pos), start.depth_left, std::move(value)});
}

template <class T>
const T* Reader::recall() {
  if (memos_.empty() || peek() == -1) return nullptr;
  const std::string_view rest = text_.substr(pos_);
  for (const Memo& memo : memos_) {
    // An object or array is complete at its closing bracket, so equal bytes are the same value.
    if (depth_left_ < memo.depth_left || !rest.starts_with(memo.text)) continue;
    const T* value = std::any_cast<T>(&memo.value);
    if (value == nullptr) continue;
    pos_ += memo.text.size();
    return value;
  }
  return nullptr;
}

template <std::integral I>
Status Reader::read_integer(I& out) {
  bool negative = false;
  uint64_t magnitude = 0;
  auto status = read_integer(static_cast<int64_t>(std::numeric_limits<I>::min()),
                             static_cast<uint64_t>(std::numeric_limits<I>::max()),
                             integer_type_name<I>(), negative, magnitude);
  if (!status) return status;
  // Two's-complement negation is exact for every value that passed the range check.
  out = static_cast<I>(negative ? static_cast<I>(0 - magnitude) : static_cast<I>(magnitude));
  return {};
}

}  // namespace korb::json
