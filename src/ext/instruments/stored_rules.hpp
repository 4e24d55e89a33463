// SPDX-License-Identifier: MIT
#pragma once

// The rules that the stored instruments made of legs share: each leg holds periods, legs built
// on one schedule agree in their dates, and each coupon's year fraction can be taken without a
// calendar or a termination date.

#include <cstddef>
#include <string>
#include <string_view>

#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "core/format.hpp"
#include "core/result.hpp"

namespace korb::instruments {

/// Refuses the legs of a swap whose constructor builds each with a period (from a schedule of
/// at least one): "{first}.periods and {second}.periods are both empty: {kind} needs at least one
/// period", or "{leg}.periods is empty: {kind} needs at least one period in each leg". `kind`
/// names the swap with its article ("a SingleBasisSwap").
inline Result<void> check_leg_periods(std::string_view kind, std::string_view first,
                                      bool first_empty, std::string_view second,
                                      bool second_empty) {
  if (first_empty && second_empty) {
    return unexpected(std::string(first) + ".periods and " + std::string(second) +
                      ".periods are both empty: " + std::string(kind) +
                      " needs at least one period");
  }
  if (first_empty || second_empty) {
    return unexpected(std::string(first_empty ? first : second) + ".periods is empty: " +
                      std::string(kind) + " needs at least one period in each leg");
  }
  return {};
}

/// Returns "{name}.{field} is {value} but {other}.{field} is {value}" when two stored dates that
/// one construction gives the same value differ.
inline Result<void> check_same_date(Date value, std::string_view name, Date other_value,
                                    std::string_view other, std::string_view field) {
  if (value == other_value) return {};
  return unexpected(std::string(name) + "." + std::string(field) + " is " + value.to_string() +
                    " but " + std::string(other) + "." + std::string(field) + " is " +
                    other_value.to_string());
}

/// Returns "{name} is '{value}' but {other} is '{value}'" when two stored currencies that one
/// construction gives the same code differ.
inline Result<void> check_same_currency(const std::string& value, std::string_view name,
                                        const std::string& other_value, std::string_view other) {
  if (value == other_value) return {};
  std::string a, b;
  append_quoted(a, value, QuoteStyle::Display);
  append_quoted(b, other_value, QuoteStyle::Display);
  return unexpected(std::string(name) + " is " + a + " but " + std::string(other) + " is " + b);
}

/// Returns "{name} is {value} but {other} is {value}" when two stored numbers that one
/// construction gives the same value differ (0 and -0 agree).
inline Result<void> check_same_number(double value, std::string_view name, double other_value,
                                      std::string_view other) {
  if (value == other_value) return {};
  return unexpected(std::string(name) + " is " + format_plain(value) + " but " +
                    std::string(other) + " is " + format_plain(other_value));
}

/// Refuses a period whose start, end or payment differs from `other`'s, as periods built on
/// one schedule date share them; `name` and `other` name the periods ("leg2.periods[3]").
template <class P, class Q>
Result<void> check_same_period_dates(const P& p, std::string_view name, const Q& q,
                                     std::string_view other) {
  if (auto r = check_same_date(p.start, name, q.start, other, "start"); !r) return r;
  if (auto r = check_same_date(p.end, name, q.end, other, "end"); !r) return r;
  return check_same_date(p.payment, name, q.payment, other, "payment");
}

/// Refuses two legs built on one schedule that differ in their number of periods ("{second}
/// has {m} periods but {first} has {n}; both legs run on one schedule") or in a period's dates.
template <class A, class B>
Result<void> check_one_schedule(const A& first, std::string_view first_name, const B& second,
                                std::string_view second_name) {
  if (first.size() != second.size()) {
    return unexpected(std::string(second_name) + " has " + std::to_string(second.size()) +
                      " periods but " + std::string(first_name) + " has " +
                      std::to_string(first.size()) + "; both legs run on one schedule");
  }
  for (std::size_t i = 0; i < first.size(); ++i) {
    const std::string at = "[" + std::to_string(i) + "]";
    if (auto r = check_same_period_dates(second[i], std::string(second_name) + at, first[i],
                                         std::string(first_name) + at);
        !r)
      return r;
  }
  return {};
}

/// Refuses a period paid on another day than its end, in a leg built without a payment lag:
/// "{name}.payment is {date} but {name}.end is {date}".
template <class P>
Result<void> check_paid_at_end(const P& p, std::string_view name) {
  if (p.payment == p.end) return {};
  return unexpected(std::string(name) + ".payment is " + p.payment.to_string() + " but " +
                    std::string(name) + ".end is " + p.end.to_string());
}

/// Refuses a coupon whose year fraction its convention cannot give without a calendar or a
/// termination date, as every valuation of the coupon takes it
/// (calendar::check_dcf_without_options, naming the class `who`).
template <class Periods>
Result<void> check_year_fractions(const Periods& periods, std::string_view who) {
  for (const auto& p : periods) {
    if (auto r = calendar::check_dcf_without_options(p.convention, p.end, who); !r) return r;
  }
  return {};
}

}  // namespace korb::instruments
