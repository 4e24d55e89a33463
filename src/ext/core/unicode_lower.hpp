// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korb {

/// Returns the Unicode lower-case form of UTF-8 text: the full case mapping (one code point may
/// become several) with the final-sigma rule, as Python's `str.lower` applies it.
///
/// Bytes that are not valid UTF-8 are copied unchanged.
std::string to_lower_utf8(std::string_view text);

}  // namespace korb
