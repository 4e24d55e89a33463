// SPDX-License-Identifier: MIT
#pragma once

// Option texts parsed through tables: each parser is a normalisation rule, a list of accepted
// forms (the canonical form of each value first) and the two halves of its message around the
// caller's text.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace korb {

/// How a text is normalised before it is looked up.
enum class Normalise {
  Exact,                    ///< compared as given
  Lower,                    ///< lower-cased
  Upper,                    ///< upper-cased
  UpperAscii,               ///< ASCII letters upper-cased, every other byte kept
  LowerBlanksToUnderscore,  ///< lower-cased, spaces and hyphens become underscores
  LowerDropSeparators,      ///< lower-cased, spaces, hyphens and underscores removed
};

/// An enum value and its tag in stored documents.
template <class E>
struct JsonTag {
  E value;
  std::string_view tag;
};

/// Selects the JSON tags of an enum by argument-dependent lookup: a names file defines
/// `std::span<const JsonTag<E>> json_tags(EnumTags<E>)` beside its parser.
template <class E>
struct EnumTags {};

/// A table of accepted forms for one option and the message of a miss.
template <class E>
struct OptionTable {
  Normalise normalise;
  std::vector<std::pair<std::string_view, E>> forms;
  std::string_view message_prefix;  ///< text before the caller's text
  std::string_view message_suffix;  ///< text after the caller's text
};

/// Applies a normalisation; case changes follow full Unicode case mapping wherever it can
/// produce an accepted (ASCII) form.
std::string normalise_option(std::string_view text, Normalise rule);
/// Whether `normalise_option` leaves `text` as it is: ASCII text holding nothing the rule
/// changes (any text for `Exact`).
bool is_normalised(std::string_view text, Normalise rule);

/// The message of a text no form matches: the text as passed between `prefix` and `suffix`.
struct OptionMessage {
  std::string_view prefix;
  std::string_view suffix;

  std::string operator()(std::string_view text) const {
    return std::string(prefix) + std::string(text) + std::string(suffix);
  }
};

/// Looks a text up in a table; a miss is `message` around the text as passed.
template <class E>
Result<E> parse_option(const OptionTable<E>& table, std::string_view text,
                       const OptionMessage& message) {
  // Text already in its normal form, the usual case, is looked up as it is.
  std::string normalised;
  std::string_view key = text;
  if (!is_normalised(text, table.normalise)) {
    normalised = normalise_option(text, table.normalise);
    key = normalised;
  }
  for (const auto& [form, value] : table.forms)
    if (form == key) return value;
  return unexpected(message(text));
}

/// Looks a text up in a table; a miss is the table's message around the text as passed.
template <class E>
Result<E> parse_option(const OptionTable<E>& table, std::string_view text) {
  return parse_option(table, text, OptionMessage{table.message_prefix, table.message_suffix});
}

/// The forms of `a` followed by those of `b`, for alias sets that extend one another.
template <class E>
std::vector<std::pair<std::string_view, E>> join_forms(
    std::vector<std::pair<std::string_view, E>> a,
    const std::vector<std::pair<std::string_view, E>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// Returns the first (canonical) form of a value, or "" when the table lacks it.
template <class E>
std::string_view option_name(const OptionTable<E>& table, E value) {
  for (const auto& [form, v] : table.forms)
    if (v == value) return form;
  return "";
}

}  // namespace korb
