// SPDX-License-Identifier: MIT
#include "json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/format.hpp"
#include "core/utf8.hpp"
#include "json/writer.hpp"

namespace korb::json {

namespace {

// Only JSON's four white-space bytes are skipped; a form feed or any other byte ends the run.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for any byte that is not a hex digit, so callers can test validity and value in one
// step.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";

// The position of the first byte at or after `p` that ends a plain run of string text: a
// quote, a backslash or a control character. Locals, since a byte read through a char
// pointer could alias the member position.
std::size_t plain_end(std::string_view text, std::size_t p) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  while (p < size) {
    // The cast keeps UTF-8 bytes (0x80 and up) positive, so they count as plain text and are not
    // mistaken for control characters below 0x20.
    const auto c = static_cast<unsigned char>(data[p]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    ++p;
  }
  return p;
}

// The byte a one-letter escape stands for; 0 for a letter that is no such escape.
char simple_escape(char e) {
  switch (e) {
    case '"':
    case '\\':
    case '/':
      return e;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    // No valid escape stands for byte 0, so 0 can mark a failure.
    default:
      return 0;
  }
}

}  // namespace

// Builds the text only when a message needs it: prefix, name, "::variant" when set, and the count
// when set. For example, "a map" alone stays "a map", while elements 3 adds " with 3 elements".
std::string Expected::text() const {
  std::string out(prefix);
  out += name;
  if (!variant.empty()) {
    out += "::";
    out += variant;
  }
  if (elements != kNoCount) {
    out += " with ";
    out += std::to_string(elements);
    out += elements == 1 ? " element" : " elements";
  }
  return out;
}

// The byte is returned as unsigned char, so -1 can only mean the end of the text.
int Reader::skip_space() {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
}

Error Reader::error_at(std::size_t index, std::string_view message) const {
  const std::string_view before = text_.substr(0, index);
  const std::size_t last_feed = before.rfind('\n');
  const std::size_t line_start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
  const auto line = 1 + std::count(before.begin(), before.begin() + line_start, '\n');
  std::string out(message);
  out += " at line ";
  out += std::to_string(line);
  out += " column ";
  out += std::to_string(index - line_start);
  return Error{std::move(out)};
}

Error Reader::error(std::string_view message) const { return error_at(pos_, message); }

// One past pos_ gives the 1-based column of the next byte; the clamp keeps an error at the end of
// the text on its last byte.
Error Reader::error_at_next(std::string_view message) const {
  return error_at(std::min(text_.size(), pos_ + 1), message);
}

Error Reader::invalid_value(std::string_view found, const Expected& expected) const {
  std::string message = "invalid value: ";
  message += found;
  message += ", expected ";
  message += expected.text();
  return error(message);
}

Error Reader::invalid_length(std::size_t count, const Expected& expected) {
  // The "]" is consumed so that the message's position lies after the closing bracket.
  if (peek() == ']') advance();
  std::string message = "invalid length ";
  message += std::to_string(count);
  message += ", expected ";
  message += expected.text();
  return error(message);
}

// A scalar is consumed in full so it can be shown, as in "invalid type: integer `5`, expected a
// map". A container is only named and is not read. The message is placed after what was consumed.
Error Reader::invalid_type(const Expected& expected) {
  std::string found;
  const int c = peek();
  switch (c) {
    case -1:
      return error_at_next("EOF while parsing a value");
    case 'n':
      advance();
      // A broken literal such as "nul" reports its syntax error rather than a type error.
      if (auto s = ident("ull"); !s) return error_of(s);
      found = "null";
      break;
    case 't':
      advance();
      if (auto s = ident("rue"); !s) return error_of(s);
      found = "boolean `true`";
      break;
    case 'f':
      advance();
      if (auto s = ident("alse"); !s) return error_of(s);
      found = "boolean `false`";
      break;
    case '"': {
      advance();
      std::string scratch;
      std::string_view s;
      // The string is decoded so the message shows its characters, not its escapes.
      if (auto st = scan_string(s, scratch, true); !st) return error_of(st);
      found = "string ";
      append_quoted(found, s, QuoteStyle::Display);
      break;
    }
    case '[':
      found = "sequence";
      break;
    case '{':
      found = "map";
      break;
    default: {
      if (c != '-' && !is_digit(static_cast<char>(c))) return error_at_next("expected value");
      NumberToken token{};
      if (auto s = scan_number(token); !s) return error_of(s);
      if (token.integer) {
        const std::string_view literal = text_.substr(token.begin, token.end - token.begin);
        found = "integer `";
        // The literal "-0" is shown as 0.
        found += literal == "-0" ? "0" : literal;
        found += '`';
      } else {
        double value = 0;
        if (auto s = number_value(token, value); !s) return error_of(s);
        // A non-integer is shown by its parsed value, so an out-of-range number reports that error
        // instead.
        found = "floating point `" + format_float(value) + "`";
      }
      break;
    }
  }
  std::string message = "invalid type: ";
  message += found;
  message += ", expected ";
  message += expected.text();
  return error(message);
}

// Called after the keyword's first letter has been consumed. pos_ moves past each byte compared,
// so a mismatch is positioned at the wrong byte.
Status Reader::ident(std::string_view rest) {
  for (const char expected : rest) {
    if (pos_ >= text_.size()) return error("EOF while parsing a value");
    if (text_[pos_++] != expected) return error("expected ident");
  }
  return {};
}

// Callers call this only after peek returned '-' or a digit, so text_[pos_] is in range. The
// grammar is strict: "01" fails, and a digit must follow "." and the exponent's sign. A fraction
// or exponent clears token.integer.
Status Reader::scan_number(NumberToken& token) {
  token.begin = pos_;
  token.integer = true;
  const auto at_end = [&] { return pos_ >= text_.size(); };
  if (text_[pos_] == '-') ++pos_;
  if (at_end()) return error("EOF while parsing a value");
  const char first = text_[pos_++];
  if (first == '0') {
    if (!at_end() && is_digit(text_[pos_])) return error_at_next("invalid number");
  } else if (is_digit(first)) {
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  } else {
    return error("invalid number");
  }
  if (!at_end() && text_[pos_] == '.') {
    token.integer = false;
    ++pos_;
    if (at_end()) return error_at_next("EOF while parsing a value");
    if (!is_digit(text_[pos_])) return error_at_next("invalid number");
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    token.integer = false;
    ++pos_;
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (at_end()) return error("EOF while parsing a value");
    if (!is_digit(text_[pos_++])) return error("invalid number");
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  token.end = pos_;
  return {};
}

Status Reader::number_value(const NumberToken& token, double& out) const {
  const char* first = text_.data() + token.begin;
  const char* last = text_.data() + token.end;
  // The general format accepts both the plain and the exponent forms that scan_number let through.
  const auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::general);
  if (ec == std::errc()) return {};
  // Out of range: overflow when the first significant digit stands at a decimal exponent of
  // zero or more (every binary64 overflow lies far above 1), underflow to zero otherwise.
  const char* p = first + (*first == '-' ? 1 : 0);
  int64_t lead = 0;  // decimal exponent of the first significant digit, before the exponent part
  bool seen = false;
  bool fraction = false;
  int64_t int_digits = 0;
  int64_t zeros_after_point = 0;
  for (; p != last && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      fraction = true;
    } else if (!seen && *p == '0') {
      if (fraction) ++zeros_after_point;
    } else {
      seen = true;
      if (!fraction) ++int_digits;
    }
  }
  // Example: "1e400" has int_digits 1 and lead 0; with exponent 400 the sum is 400, which is an
  // overflow. "0.001e-400" has two zeros after the point, lead -3, and sum -403, which underflows
  // to zero.
  lead = int_digits > 0 ? int_digits - 1 : -zeros_after_point - 1;
  int64_t exponent = 0;
  if (p != last) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    for (; p != last; ++p) {
      // Saturate: any exponent this large decides the outcome on its own.
      if (exponent < (int64_t{1} << 40)) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (lead + exponent >= 0) return error("number out of range");
  // The underflow keeps the sign of the text, so "-1e-999" gives -0.0.
  out = *first == '-' ? -0.0 : 0.0;
  return {};
}

Status Reader::hex_escape(uint16_t& out) {
  // With fewer than four bytes left, the position moves to the end so the error points there.
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return error("EOF while parsing a string");
  }
  unsigned value = 0;
  bool valid = true;
  // All four digits are consumed before a bad one is reported, so the error lies after the escape.
  for (int i = 0; i < 4; ++i) {
    const int h = hex_value(text_[pos_++]);
    valid = valid && h >= 0;
    value = value * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
  }
  if (!valid) return error("invalid escape");
  out = static_cast<uint16_t>(value);
  return {};
}

// Starts just after the opening quote. With no decoded escape, `out` views text_ directly and
// nothing is copied. Once an escape is decoded, each plain run and decoded byte goes into scratch,
// and `out` views scratch. It is then valid only until scratch changes.
Status Reader::scan_string(std::string_view& out, std::string& scratch, bool decode) {
  std::size_t run = pos_;  // start of the bytes not yet copied to scratch
  bool copied = false;
  while (true) {
    pos_ = plain_end(text_, pos_);
    if (pos_ >= text_.size()) return error("EOF while parsing a string");
    const char c = text_[pos_];
    if (c == '"') {
      if (copied) {
        scratch.append(text_, run, pos_ - run);
        out = scratch;
      } else {
        out = text_.substr(run, pos_ - run);
      }
      ++pos_;
      return {};
    }
    if (c != '\\') {
      ++pos_;
      // pos_ steps past the control byte so the error is positioned on it.
      return error(kControlCharacter);
    }
    if (decode) {
      // Scratch is cleared only at the first escape, so bytes left from an earlier string never
      // leak in.
      if (!copied) scratch.clear();
      copied = true;
      scratch.append(text_, run, pos_ - run);
    }
    ++pos_;
    if (auto s = escape(scratch, decode); !s) return s;
    run = pos_;
  }
}

Status Reader::escape(std::string& scratch, bool decode) {
  if (pos_ >= text_.size()) return error("EOF while parsing a string");
  const char e = text_[pos_++];
  if (e == 'u') return unicode_escape(scratch, decode);
  const char simple = simple_escape(e);
  if (simple == 0) return error("invalid escape");
  if (decode) scratch += simple;
  return {};
}

Status Reader::unicode_escape(std::string& scratch, bool decode) {
  uint16_t unit = 0;
  if (auto s = hex_escape(unit); !s) return s;
  if (!decode) return {};
  uint32_t cp = unit;
  if (unit >= 0xDC00 && unit <= 0xDFFF) return error("lone leading surrogate in hex escape");
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    for (const char expected : {'\\', 'u'}) {
      if (pos_ >= text_.size()) return error("EOF while parsing a string");
      if (text_[pos_++] != expected) return error("unexpected end of hex escape");
    }
    uint16_t low = 0;
    if (auto s = hex_escape(low); !s) return s;
    if (low < 0xDC00 || low > 0xDFFF) return error("lone leading surrogate in hex escape");
    cp = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (low - 0xDC00u);
  }
  append_utf8(scratch, cp);
  return {};
}

Status Reader::read_null(const Expected& expected) {
  if (peek() != 'n') return invalid_type(expected);
  advance();
  return ident("ull");
}

Status Reader::read_bool(bool& out) {
  const int c = peek();
  // `out` is set before the rest of the keyword is checked; on failure its value is not a result.
  if (c == 't') {
    advance();
    out = true;
    return ident("rue");
  }
  if (c == 'f') {
    advance();
    out = false;
    return ident("alse");
  }
  return invalid_type("a boolean");
}

Status Reader::read_float(double& out) {
  const int c = peek();
  if (c != '-' && (c < '0' || c > '9')) return invalid_type(kFloatTypeName);
  NumberToken token{};
  // scan_number checks the grammar first, so number_value sees only a well-formed token.
  if (auto s = scan_number(token); !s) return s;
  return number_value(token, out);
}

Status Reader::read_integer(int64_t min, uint64_t max, std::string_view type_name, bool& negative,
                            uint64_t& magnitude) {
  const int c = peek();
  if (c != '-' && (c < '0' || c > '9')) return invalid_type(type_name);
  // The mark lets a non-integer be rescanned by invalid_type, which then describes it as a
  // floating point value.
  const Mark start = mark();
  NumberToken token{};
  if (auto s = scan_number(token); !s) return s;
  if (!token.integer) {
    rewind(start);
    return invalid_type(type_name);
  }
  std::string_view digits = text_.substr(token.begin, token.end - token.begin);
  negative = digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // For a negative number the bound is the magnitude of `min`: for int8, 0 - uint64(-128) wraps to
  // 128. For unsigned types `min` is 0, so only "-0" passes. A from_chars overflow above 2^64-1
  // also fails here.
  const bool fits = ec == std::errc() &&
                    (negative ? magnitude <= 0 - static_cast<uint64_t>(min) : magnitude <= max);
  if (!fits) {
    std::string found = "integer `";
    if (negative) found += '-';
    found += digits;
    found += '`';
    return invalid_value(found, type_name);
  }
  // A negative zero is normalized so callers never see a negative sign with magnitude 0.
  if (magnitude == 0) negative = false;
  return {};
}

Status Reader::read_str(std::string_view& out, std::string& scratch, const Expected& expected) {
  if (peek() != '"') return invalid_type(expected);
  advance();
  return scan_string(out, scratch, true);
}

Status Reader::read_string(std::string& out) {
  std::string scratch;
  std::string_view view;
  if (auto s = read_str(view, scratch, "a string"); !s) return s;
  out.assign(view);
  return {};
}

Status Reader::enter() {
  // depth_left_ starts at kMaxDepth + 1, so the 128th nested opening reaches 0 and fails, allowing
  // 127 levels. end_array and end_object give the level back.
  if (--depth_left_ == 0) return error_at_next("recursion limit exceeded");
  advance();
  return {};
}

Status Reader::begin_array(const Expected& expected) {
  if (peek() != '[') return invalid_type(expected);
  return enter();
}

Result<bool> Reader::next_element(bool& first) {
  int c = peek();
  // The "]" is left unconsumed so that either end_array or invalid_length can take it.
  if (c == ']') return false;
  if (c == -1) return error_at_next("EOF while parsing a list");
  if (!first) {
    if (c != ',') return error_at_next("expected `,` or `]`");
    advance();
    c = peek();
  }
  first = false;
  if (c == ']') return error_at_next("trailing comma");
  if (c == -1) return error_at_next("EOF while parsing a value");
  return true;
}

Status Reader::end_array() {
  const int c = peek();
  if (c == ']') {
    advance();
    ++depth_left_;
    return {};
  }
  if (c == -1) return error_at_next("EOF while parsing a list");
  // A comma after the expected elements is a trailing comma only if "]" follows it; otherwise
  // extra elements are trailing characters.
  if (c == ',') {
    advance();
    if (peek() == ']') return error_at_next("trailing comma");
  }
  return error_at_next("trailing characters");
}

Status Reader::begin_object(const Expected& expected) {
  if (peek() != '{') return invalid_type(expected);
  return enter();
}

Result<bool> Reader::next_key(bool& first, std::string_view& key, std::string& scratch) {
  int c = peek();
  if (c == '}') return false;
  if (c == -1) return error_at_next("EOF while parsing an object");
  if (!first) {
    if (c != ',') return error_at_next("expected `,` or `}`");
    advance();
    c = peek();
  }
  first = false;
  // After a key, the caller must still call colon before reading the member's value.
  if (c == '"') {
    advance();
    if (auto s = scan_string(key, scratch, true); !s) return error_of(s);
    return true;
  }
  if (c == '}') return error_at_next("trailing comma");
  if (c == -1) return error_at_next("EOF while parsing a value");
  return error_at_next("key must be a string");
}

Status Reader::colon() {
  const int c = peek();
  if (c == ':') {
    advance();
    return {};
  }
  if (c == -1) return error_at_next("EOF while parsing an object");
  return error_at_next("expected `:`");
}

Status Reader::end_object() {
  const int c = peek();
  if (c == '}') {
    advance();
    ++depth_left_;
    return {};
  }
  if (c == -1) return error_at_next("EOF while parsing an object");
  if (c == ',') return error_at_next("trailing comma");
  return error_at_next("trailing characters");
}

Status Reader::skip_value() {
  // The open containers, innermost last: a byte per level keeps even absurd depths cheap.
  std::string open;
  std::string scratch;
  // Each pass reads one scalar or opens one container. After a complete value, skip_closings
  // consumes closing brackets and at most one comma (with the next key and colon). For
  // "[1,{"a":2}]" the passes are "[", "1" then ",", "{" with "a":, and "2" then "}" and "]", after
  // which done is set.
  while (true) {
    bool opened = false;
    if (auto s = skip_scalar_or_open(open, scratch, opened); !s) return s;
    if (opened) continue;
    bool done = false;
    if (auto s = skip_closings(open, scratch, done); !s) return s;
    if (done) return {};
  }
}

// `c` is the byte already peeked; a member's key and its colon are consumed together, so the next
// step starts at the value.
Status Reader::skip_member_key(int c, std::string& scratch) {
  if (c == '"') {
    advance();
    std::string_view ignored;
    if (auto s = scan_string(ignored, scratch, false); !s) return s;
    return colon();
  }
  if (c == -1) return error_at_next("EOF while parsing an object");
  return error_at_next("key must be a string");
}

Status Reader::skip_scalar_or_open(std::string& open, std::string& scratch, bool& opened) {
  const int c = peek();
  switch (c) {
    case -1:
      return error_at_next("EOF while parsing a value");
    case 'n':
    case 't':
    case 'f':
      advance();
      return ident(c == 'n' ? "ull" : c == 't' ? "rue" : "alse");
    case '"': {
      advance();
      std::string_view ignored;
      return scan_string(ignored, scratch, false);
    }
    case '[': {
      advance();
      const int d = peek();
      // An empty array is finished at once and never pushed, so `open` holds only containers that
      // still await a value.
      if (d == ']') {
        advance();
        return {};
      }
      if (d == -1) return error_at_next("EOF while parsing a list");
      open += '[';
      opened = true;
      return {};
    }
    case '{': {
      advance();
      const int d = peek();
      if (d == '}') {
        advance();
        return {};
      }
      // The first key and colon are consumed before "{" is pushed, so the next pass reads that
      // member's value.
      if (auto s = skip_member_key(d, scratch); !s) return s;
      open += '{';
      opened = true;
      return {};
    }
    default: {
      if (c != '-' && !is_digit(static_cast<char>(c))) return error_at_next("expected value");
      NumberToken token{};
      return scan_number(token);
    }
  }
}

Status Reader::skip_closings(std::string& open, std::string& scratch, bool& done) {
  while (true) {
    if (open.empty()) {
      done = true;
      return {};
    }
    const bool list = open.back() == '[';
    const int d = peek();
    // Each matching bracket closes one level, and the loop continues because the enclosing
    // container may close right after.
    if (d == (list ? ']' : '}')) {
      advance();
      open.pop_back();
      continue;
    }
    if (d == -1) {
      return error_at_next(list ? "EOF while parsing a list" : "EOF while parsing an object");
    }
    if (d != ',') return error_at_next(list ? "expected `,` or `]`" : "expected `,` or `}`");
    advance();
    const int e = peek();
    if (e == (list ? ']' : '}')) return error_at_next("trailing comma");
    // In an object, the comma must be followed by the next key and colon before the value pass; in
    // an array, the value follows the comma directly.
    if (!list) {
      if (e == -1) return error_at_next("EOF while parsing a value");
      if (auto s = skip_member_key(e, scratch); !s) return s;
    }
    return {};
  }
}

Status Reader::finish() {
  // peek skips trailing white space, so only a non-space byte left after the value fails.
  if (peek() != -1) return error_at_next("trailing characters");
  return {};
}

}  // namespace korb::json
