// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace korb::instruments::credit {

/// The variants of a bond, as the bond class names them.
enum class BondKind {
  FixedRate,
  Bill,
  FloatRateNote,
  ZeroCoupon,
  StepUp,
  Amortizing,
  PIK,
  SubPeriodFRN,
  CappedFloored,
};

/// Parses a bond variant after lower-casing and dropping blanks, '_' and '-' ("fixed",
/// "fixed_rate_bond", "bill", "zero_coupon" (a bill), "frn", "float", "float_rate_note",
/// "zero_coupon_bond", "step_up", "step_up_bond", "amortizing", "amortizing_bond", "pik",
/// "pik_bond", "sub_period", "sub_period_frn", "sub_period_float_rate_note", "capped_frn",
/// "capped_floored", "capped_float_rate_note").
Result<BondKind> parse_bond_kind(std::string_view text);

/// Returns the canonical name of a bond variant ("fixed_rate_bond", "bill", ...).
std::string_view to_string(BondKind kind);
/// Returns the canonical names, in the order a miss of `parse_bond_kind` lists them.
std::vector<std::string_view> bond_kind_names();

}  // namespace korb::instruments::credit
