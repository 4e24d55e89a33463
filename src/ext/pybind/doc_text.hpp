// SPDX-License-Identifier: MIT
#pragma once

// Docstrings written at registration from the option tables: the names a parameter accepts, as
// a miss's message lists them, laid into lines as the other docstrings are.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace korb::py {

/// The width of a docstring line.
inline constexpr std::size_t kDocWidth = 88;

/// Returns `names`, each between double quotes, joined by ", " and, before the last, by `last`
/// ("\"a\", \"b\" or \"c\"" with `last` " or ").
std::string quoted_names(std::span<const std::string_view> names, std::string_view last = ", ");

/// Returns the paragraph `text` laid into lines of at most `width` characters, broken at
/// blanks; a line break in `text` reads as a blank, and a word longer than `width` stands on a
/// line of its own.
std::string fill(std::string_view text, std::size_t width = kDocWidth);

}  // namespace korb::py
