// SPDX-License-Identifier: MIT
#include "cashflows/amortization.hpp"

#include <cmath>
#include <string>

#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"

namespace korb::cashflows {

// Each notional is checked before any is kept, and the first non-finite one is named by its index;
// an empty list passes.
Result<Amortization> custom_amortization(std::vector<double> notionals) {
  for (std::size_t i = 0; i < notionals.size(); ++i) {
    if (auto checked = check_number_item(notionals[i], NumberRule::Finite, "amortization notionals",
                                         "item " + std::to_string(i));
        !checked)
      return unexpected(checked.error());
  }
  return Amortization{amortization::Custom{std::move(notionals)}};
}

Result<void> check_amortization_length(const Amortization& amortization, std::size_t n,
                                       std::string_view name) {
  // Only a custom list has a length to compare against the period count.
  const auto* custom = std::get_if<amortization::Custom>(&amortization);
  if (custom == nullptr || custom->notionals.size() == n) return {};
  return unexpected(std::string(name) + " must hold one notional per schedule period: got " +
                    std::to_string(custom->notionals.size()) + " notionals for " +
                    std::to_string(n) + " periods");
}

Result<void> check_amortization_reach(const Amortization& amortization, std::size_t n,
                                      double notional, std::string_view name) {
  // What each period repays: the constant amount, or the percentage of what is left.
  std::string what;
  // Only constant and percentage amortization can carry the notional past zero; the other kinds
  // return early.
  if (const auto* c = std::get_if<amortization::Constant>(&amortization)) {
    what = "repays " + format_plain(c->amount) + " a period";
  } else if (const auto* p = std::get_if<amortization::Percentage>(&amortization)) {
    what = "repays " + format_plain(p->percent) + "% of the notional left a period";
  } else {
    return {};
  }
  const std::vector<double> notionals = notional_schedule(amortization, n, notional);
  // A notional within rounding of zero (a constant amount that repays the whole notional in
  // steps of a decimal fraction) is kept.
  const double tolerance = 1e-9 * std::abs(notional);
  for (std::size_t i = 0; i < notionals.size(); ++i) {
    const double x = notionals[i];
    // A positive notional may not fall below minus the tolerance, and a negative one may not rise
    // above it; a zero notional always passes. Constant 30 on 100 over 5 periods gives 100, 70,
    // 40, 10, -20, so period 5 of 5 fails.
    if (notional > 0.0 ? x >= -tolerance : (notional < 0.0 ? x <= tolerance : true)) continue;
    return unexpected(std::string(name) + " " + what + ", which takes the notional " +
                      format_plain(notional) + " past zero: period " + std::to_string(i + 1) +
                      " of " + std::to_string(n) + " would have " + format_plain(x));
  }
  return {};
}

std::vector<double> notional_schedule(const Amortization& amortization, std::size_t n,
                                      double notional) {
  return std::visit(Overloaded{
                        [&](const amortization::None&) { return std::vector<double>(n, notional); },
                        [&](const amortization::Constant& a) {
                          std::vector<double> out(n);
                          // Period i repays i amounts, and period 0 keeps the full notional:
                          // amount 25 on 100 over 3 periods gives 100, 75, 50.
                          for (std::size_t i = 0; i < n; ++i)
                            out[i] = notional - static_cast<double>(i) * a.amount;
                          return out;
                        },
                        [&](const amortization::Percentage& a) {
                          std::vector<double> out;
                          out.reserve(n);
                          // Each period keeps 1 - percent/100 of the one before: 10 percent on
                          // 1000 over 3 periods gives 1000, 900, 810.
                          const double factor = a.percent / -100.0 + 1.0;
                          double current = notional;
                          for (std::size_t i = 0; i < n; ++i) {
                            if (i > 0) current = current * factor;
                            out.push_back(current);
                          }
                          return out;
                        },
                        [](const amortization::Custom& a) { return a.notionals; },
                    },
                    amortization);
}

std::vector<CashflowPeriod> generate_notional_exchanges(std::span<const Date> dates,
                                                        std::span<const double> notionals,
                                                        const std::string& currency) {
  std::vector<CashflowPeriod> out;
  // Without a notional, or without two dates, there is nothing to exchange.
  if (notionals.empty() || dates.size() < 2) return out;
  // A CashflowPeriod pays its amount, and the side that pays the coupons on N borrowed N: it
  // receives the first notional, pays each reduction and pays the rest at the end.
  out.push_back(CashflowPeriod{dates[0], -notionals[0], currency});
  for (std::size_t i = 1; i < notionals.size(); ++i) {
    // A falling notional gives a positive change, which is paid; a rising one gives a negative
    // change, which is received. A change within 1e-12 of zero makes no exchange.
    const double change = notionals[i - 1] - notionals[i];
    if (std::abs(change) > 1e-12)
      out.push_back(CashflowPeriod{dates[checked_index(i, dates.size())], change, currency});
  }
  const std::size_t k = notionals.size();
  // Notionals {100, 60} on dates d0, d1, d2 give (d0, -100), (d1, 40) and (d2, 60).
  out.push_back(CashflowPeriod{dates[checked_index(k, dates.size())], notionals[k - 1], currency});
  return out;
}

}  // namespace korb::cashflows
