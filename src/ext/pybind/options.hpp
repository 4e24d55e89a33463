// SPDX-License-Identifier: MIT
#pragma once

// The binding layer parses option texts with the core's tables.

#include "core/option_table.hpp"

namespace korb::py {
using korb::Normalise;
using korb::option_name;
using korb::OptionTable;
using korb::parse_option;
}  // namespace korb::py
