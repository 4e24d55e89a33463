// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korb {

/// Writes the shortest decimal that reads back to `x`, never in exponent form ("2", "-1.5",
/// "0.1", "NaN", "inf", "-inf").
std::string format_plain(double x);

/// Writes `x` in exponent form with `decimals` digits after the point: "1.23e-4", "1.50e2",
/// "1.000000e0"; NaN as "NaN" and infinities as "inf" and "-inf".
std::string format_exp(double x, int decimals);

/// Writes `x` in plain notation with `decimals` digits after the point: "0.000123", "12.50";
/// NaN as "NaN" and infinities as "inf" and "-inf".
std::string format_fixed(double x, int decimals);

}  // namespace korb
