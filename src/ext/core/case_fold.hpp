// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korb {

/// Upper-cases UTF-8 text as full Unicode upper-casing does wherever the result can be ASCII
/// (ASCII letters, and ß ı ſ and the Latin ligatures ﬀ to ﬆ); other characters are kept.
/// Warning: only for matching against ASCII names; a kept character never matches one.
std::string upper_for_matching(std::string_view text);

}  // namespace korb
