// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace korb::cashflows {

/// Refuses periods that do not follow each other as a schedule's periods do: each period starts
/// where the one before ends ("periods[{i}].start is {date} but periods[{i - 1}].end is {date};
/// each period starts where the one before ends"), and no payment is before the one of the
/// period before ("periods[{i}].payment {date} is before periods[{i - 1}].payment {date}").
template <class Period>
Result<void> check_period_sequence(const std::vector<Period>& periods) {
  for (std::size_t i = 1; i < periods.size(); ++i) {
    const Period& before = periods[i - 1];
    const Period& p = periods[i];
    const std::string at = "periods[" + std::to_string(i) + "].";
    const std::string at_before = "periods[" + std::to_string(i - 1) + "].";
    if (p.start != before.end) {
      return unexpected(at + "start is " + p.start.to_string() + " but " + at_before + "end is " +
                        before.end.to_string() + "; each period starts where the one before ends");
    }
    if (p.payment < before.payment) {
      return unexpected(at + "payment " + p.payment.to_string() + " is before " + at_before +
                        "payment " + before.payment.to_string());
    }
  }
  return {};
}

}  // namespace korb::cashflows
