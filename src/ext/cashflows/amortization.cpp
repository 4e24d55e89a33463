// SPDX-License-Identifier: MIT
#include "cashflows/amortization.hpp"

#include <cmath>
#include <string>

#include "core/format.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"

namespace korb::cashflows {

Result<Amortization> custom_amortization(std::vector<double> notionals) {
  for (std::size_t i = 0; i < notionals.size(); ++i) {
    if (!std::isfinite(notionals[i])) {
      return unexpected("amortization notionals must be finite: item " + std::to_string(i) +
                        " is " + format_plain(notionals[i]));
    }
  }
  return Amortization{amortization::Custom{std::move(notionals)}};
}

Result<void> check_amortization_length(const Amortization& amortization, std::size_t n,
                                       std::string_view name) {
  const auto* custom = std::get_if<amortization::Custom>(&amortization);
  if (custom == nullptr || custom->notionals.size() == n) return {};
  return unexpected(std::string(name) + " must hold one notional per schedule period: got " +
                    std::to_string(custom->notionals.size()) + " notionals for " +
                    std::to_string(n) + " periods");
}

std::vector<double> notional_schedule(const Amortization& amortization, std::size_t n,
                                      double notional) {
  return std::visit(Overloaded{
                        [&](const amortization::None&) { return std::vector<double>(n, notional); },
                        [&](const amortization::Constant& a) {
                          std::vector<double> out(n);
                          for (std::size_t i = 0; i < n; ++i)
                            out[i] = notional - static_cast<double>(i) * a.amount;
                          return out;
                        },
                        [&](const amortization::Percentage& a) {
                          std::vector<double> out;
                          out.reserve(n);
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
  if (notionals.empty() || dates.size() < 2) return out;
  // A CashflowPeriod pays its amount, and the side that pays the coupons on N borrowed N: it
  // receives the first notional, pays each reduction and pays the rest at the end.
  out.push_back(CashflowPeriod{dates[0], -notionals[0], currency});
  for (std::size_t i = 1; i < notionals.size(); ++i) {
    const double change = notionals[i - 1] - notionals[i];
    if (std::abs(change) > 1e-12)
      out.push_back(CashflowPeriod{dates[checked_index(i, dates.size())], change, currency});
  }
  const std::size_t k = notionals.size();
  out.push_back(CashflowPeriod{dates[checked_index(k, dates.size())], notionals[k - 1], currency});
  return out;
}

}  // namespace korb::cashflows
