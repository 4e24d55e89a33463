// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/date_text.hpp"

namespace korb::json {

/// Appends the float form of a finite `x`: shortest round-trip digits, positional for decimal
/// exponents -5 to 15 ("0.1", "100.0", "-0.0"), else scientific ("1e+16", "1e-6", "5e-324").
void append_float(std::string& out, double x);

/// Returns the float form of a finite `x` (see append_float).
std::string format_float(double x);

/// Builds one compact JSON text (no white space) in a growing buffer; separators between
/// members and elements are inserted automatically.
class Writer {
 public:
  /// Starts an empty text with 128 bytes reserved.
  Writer() { out_.reserve(128); }

  /// Writes `null`.
  void null();
  /// Writes `true` or `false`.
  void boolean(bool value);
  /// Writes a float in the float form; a non-finite value is written as `null`.
  void float64(double value);
  /// Writes a signed integer in decimal.
  void integer(int64_t value);
  /// Writes an unsigned integer in decimal.
  void unsigned_integer(uint64_t value);
  /// Writes a JSON string.
  void string(std::string_view text);
  /// Writes a date as the string "YYYY-MM-DD".
  void date(CivilDate date);

  /// Opens an object.
  void begin_object();
  /// Writes a member key; the member's value must follow.
  void key(std::string_view name);
  /// Writes a member key that is a date text.
  void date_key(CivilDate date);
  /// Closes an object.
  void end_object();
  /// Opens an array.
  void begin_array();
  /// Closes an array.
  void end_array();

  /// Returns the text written so far.
  const std::string& text() const { return out_; }
  /// Returns the finished text, leaving the writer empty.
  std::string take() && { return std::move(out_); }

 private:
  void separate() {
    if (need_comma_) out_ += ',';
    need_comma_ = true;
  }

  std::string out_;
  bool need_comma_ = false;
};

}  // namespace korb::json
