// SPDX-License-Identifier: MIT
#pragma once

namespace korb::instruments::rates {

/// How an interest-rate future is quoted: a price (100 minus the rate in percent) or a rate.
enum class QuoteConvention { Price, Rate };

}  // namespace korb::instruments::rates
