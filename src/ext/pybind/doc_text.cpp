// SPDX-License-Identifier: MIT
#include "pybind/doc_text.hpp"

#include "core/option_table.hpp"

namespace korb::py {

std::string quoted_names(std::span<const std::string_view> names, std::string_view last) {
  // The names are quoted with double quotes, and `last` is placed before the final name.
  return join_names(names, "\"", last);
}

std::string fill(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t line = 0;  // the length of the line being filled
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\n') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    const std::string_view word = text.substr(i, end - i);
    // The first word of a line is always placed, even when longer than `width`. With width 10, a
    // line "abc de" (6) and the word "fghij" (5): 6 + 1 + 5 = 12 > 10, so "fghij" starts a new
    // line.
    if (line > 0 && line + 1 + word.size() > width) {
      out += '\n';
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out += word;
    line += word.size();
    i = end;
  }
  return out;
}

}  // namespace korb::py
