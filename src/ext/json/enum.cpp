// SPDX-License-Identifier: MIT
#include "json/enum.hpp"

namespace korb::json::detail {

std::string variant_list(const std::string_view* names, std::size_t count) {
  std::string out;
  // With no variants the message ends in this fixed text rather than an empty list.
  if (count == 0) return "there are no variants";
  if (count > 2) out = "one of ";
  for (std::size_t i = 0; i < count; ++i) {
    // Two names are joined by " or " with no leading "one of "; three or more take commas, so A,
    // B, C gives "one of `A`, `B`, `C`".
    if (i > 0) out += count == 2 ? " or " : ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

Status read_variant_head(Reader& r, const std::string_view* names, const VariantKind* kinds,
                         std::size_t count, std::size_t& index, bool& braced) {
  const int c = r.peek();
  if (c == -1) return r.error_at_next("EOF while parsing a value");
  if (c != '"' && c != '{') return r.error_at_next("expected value");
  // Because peek has skipped white space, `c` is the value's first byte: a string is a bare name,
  // and an object holds the name as its only key.
  braced = c == '{';
  if (braced) {
    if (auto s = r.begin_object("a map"); !s) return s;
  }
  std::string scratch;
  std::string_view name;
  if (auto s = r.read_str(name, scratch, "variant identifier"); !s) return s;
  // The value `count` marks no match; with duplicate names the first one wins.
  index = count;
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i] == name) {
      index = i;
      break;
    }
  }
  if (index == count) {
    return r.error("unknown variant `" + std::string(name) + "`, expected " +
                   variant_list(names, count));
  }
  // In the braced form the colon is consumed and the payload is left to the caller, so no kind
  // check is made.
  if (braced) return r.colon();
  switch (kinds[index]) {
    case VariantKind::kUnit:
      return {};
    case VariantKind::kNewtype:
      return r.error("invalid type: unit variant, expected newtype variant");
    case VariantKind::kStruct:
      return r.error("invalid type: unit variant, expected struct variant");
  }
  return {};
}

Status close_variant(Reader& r) {
  const int c = r.peek();
  // After the payload only the closing brace may follow, so a second member fails at its comma.
  if (c == '}') return r.end_object();
  if (c == -1) return r.error_at_next("EOF while parsing an object");
  return r.error_at_next("expected value");
}

}  // namespace korb::json::detail
