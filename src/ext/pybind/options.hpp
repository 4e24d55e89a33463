// SPDX-License-Identifier: MIT
#pragma once

// Option texts parsed through tables: each parser is a normalisation rule, a list of accepted
// forms and the two halves of its message around the caller's text.

#include <nanobind/nanobind.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace korb::py {

namespace nb = nanobind;

/// How a text is normalised before it is looked up.
enum class Normalise {
  Exact,                  ///< compared as given
  Lower,                  ///< lower-cased
  Upper,                  ///< upper-cased
  LowerBlanksToUnderscore,///< lower-cased, spaces and hyphens become underscores
  LowerDropSeparators,    ///< lower-cased, spaces, hyphens and underscores removed
};

/// A table of accepted forms for one option and the message of a miss.
template <class E>
struct OptionTable {
  Normalise normalise;
  std::vector<std::pair<std::string_view, E>> forms;
  std::string_view message_prefix;  ///< text before the caller's text
  std::string_view message_suffix;  ///< text after the caller's text
};

/// Applies a normalisation; case changes follow Python's str.lower() and str.upper().
std::string normalise_option(const std::string& text, Normalise rule);

/// Looks a text up in a table; a miss is the table's message around the text as passed.
template <class E>
Result<E> parse_option(const OptionTable<E>& table, const std::string& text) {
  const std::string key = normalise_option(text, table.normalise);
  for (const auto& [form, value] : table.forms)
    if (form == key) return value;
  return unexpected(std::string(table.message_prefix) + text + std::string(table.message_suffix));
}

}  // namespace korb::py
