// SPDX-License-Identifier: MIT
#pragma once

// The messages of a date text that does not read, the same under every date grammar: the ISO
// form, the form of stored documents and the strftime-style patterns.

namespace korb::date_message {

/// A field out of its range, or a date that does not exist.
inline constexpr const char* kOutOfRange = "input is out of range";
/// A character where the grammar expects another.
inline constexpr const char* kInvalid = "input contains invalid characters";
/// The text ends before the grammar does.
inline constexpr const char* kTooShort = "premature end of input";
/// Text is left after the grammar ends.
inline constexpr const char* kTooLong = "trailing input";

}  // namespace korb::date_message
