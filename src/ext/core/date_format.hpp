// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "core/date.hpp"
#include "core/result.hpp"

namespace korb {

/// Parses `text` as a date laid out by the strftime-style `pattern`.
///
/// Specifiers: %Y (year: 1 to 4 digits, or a sign and 1 to 9 digits), %C (century), %y (year of
/// the century; without %C, 69 to 99 are 1969 to 1999 and 00 to 68 are 2000 to 2068), %m, %d,
/// %e (day, leading blanks allowed), %j (day of the year), %b %h %B (English month name, full or
/// three letters, any case), %a %A (weekday name), %u (1 = Monday to 7), %w (0 = Sunday to 6),
/// %H %M %S (checked and then ignored), %F (%Y-%m-%d), %D (%m/%d/%y), %T (%H:%M:%S), %% (a
/// percent sign), %n %t and white space (any run of white space, also none). Numbers take at
/// most their field's width in digits. Every other character matches itself.
///
/// The error is one of "input is out of range" (a field out of its range, or a date that does not
/// exist), "no possible date and time matching input" (fields that contradict each other),
/// "input is not enough for unique date and time" (no year, or neither a month and day nor a day
/// of the year), "input contains invalid characters", "premature end of input", "trailing input"
/// and "bad or unsupported format string"; the first fault met from left to right is reported.
Result<Date> parse_date(std::string_view text, std::string_view pattern);

}  // namespace korb
