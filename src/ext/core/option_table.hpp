// SPDX-License-Identifier: MIT
#pragma once

// Option texts parsed through tables: each parser is a normalisation rule, a list of accepted
// forms (the canonical form of each value first) and the two halves of its message around the
// caller's text. Every message of a miss ends with the names the table accepts, written from the
// table itself: "Unknown frequency: 'w'. Use: 'd', 'm', 'q', 's', 'a', 'z'".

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

/// Whether a miss's message is followed by the names the table accepts.
enum class NameList {
  Appended,   ///< ". Use: " and the names follow the message
  InMessage,  ///< the message states the names itself ("model must be 'NS', 'NSS', or 'SW', ...")
};

/// A table of accepted forms for one option and the message of a miss.
template <class E>
struct OptionTable {
  Normalise normalise;
  std::vector<std::pair<std::string_view, E>> forms;
  std::string_view message_prefix;  ///< text before the caller's text
  std::string_view message_suffix;  ///< text after the caller's text
  /// The names a miss lists, for tables whose forms are normalised keys ("shortfront" for
  /// 'short_front'); empty: the first form of each value, in table order.
  std::vector<std::string_view> names = {};
  std::string_view note = {};  ///< text after the listed names (", or a day number 1-31")
  NameList list = NameList::Appended;
};

/// Applies a normalisation; case changes follow full Unicode case mapping wherever it can
/// produce an accepted (ASCII) form.
std::string normalise_option(std::string_view text, Normalise rule);
/// Whether `normalise_option` leaves `text` as it is: ASCII text holding nothing the rule
/// changes (any text for `Exact`).
bool is_normalised(std::string_view text, Normalise rule);

/// The message of a text no form matches: the text as passed between `prefix` and `suffix`,
/// then (unless the message states them) the table's names and its note.
struct OptionMessage {
  std::string_view prefix;
  std::string_view suffix;
  std::string_view note = {};  ///< replaces the table's note when not empty
};

/// Returns `names`, each between two `quote`s, joined by ", " except the last two, which are
/// joined by `last`: the list a miss's message shows ("'a', 'b', 'c'") and the list a
/// docstring shows ("\"a\", \"b\" or \"c\"" with `last` " or ").
std::string join_names(std::span<const std::string_view> names, std::string_view quote,
                       std::string_view last = ", ");

/// Returns `prefix` + `text` + `suffix`, then ". Use: " with each name quoted, then `note`.
std::string unknown_option_message(std::string_view prefix, std::string_view text,
                                   std::string_view suffix, std::span<const std::string_view> names,
                                   std::string_view note);

/// Returns the names a miss of `table` lists: its own list, else the first form of each value.
template <class E>
std::vector<std::string_view> listed_names(const OptionTable<E>& table) {
  if (!table.names.empty()) return table.names;
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < table.forms.size(); ++i) {
    bool first = true;
    for (std::size_t j = 0; j < i && first; ++j)
      first = !(table.forms[j].second == table.forms[i].second);
    if (first) names.push_back(table.forms[i].first);
  }
  return names;
}

/// Returns the message of a miss of `table` for `text` as passed.
template <class E>
std::string miss_message(const OptionTable<E>& table, std::string_view text,
                         const OptionMessage& message) {
  if (table.list == NameList::InMessage)
    return std::string(message.prefix) + std::string(text) + std::string(message.suffix);
  const std::vector<std::string_view> names = listed_names(table);
  return unknown_option_message(message.prefix, text, message.suffix, names,
                                message.note.empty() ? table.note : message.note);
}

/// Looks a text up in a table; a miss is `message` around the text as passed, then the names.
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
  return unexpected(miss_message(table, text, message));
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
