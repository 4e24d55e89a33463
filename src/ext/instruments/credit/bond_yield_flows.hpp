// SPDX-License-Identifier: MIT
#pragma once

// The flows that a yield discounts: each coupon period still running or to come, counted in
// coupon periods from the settlement. Coupons are 1 / f of the annual rate, not the period's own
// year fraction; the redemption is due on the period that ends on `termination`. A settlement in
// the ex-dividend window of the running period leaves out that period's coupon, not its
// principal or the redemption.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <variant>

#include "core/overloaded.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_analytics.hpp"
#include "instruments/credit/bond_kinds.hpp"

namespace korb::instruments::credit::detail {

/// Returns the periods per year of the kind's frequency; 1 for a bill.
inline double yield_frequency(const BondVariant& v) {
  return std::visit([](const auto& kind) { return yield_periods_per_year(kind); }, v);
}

/// Calls `period(p, n, paid)` for the first period ending after `s` and every later one, n = k + u
/// the time in coupon periods, `paid` false for the coupon that a settlement in its ex-dividend
/// window leaves out; returns false when every period ends on or before `s`.
template <class Periods, class F>
bool walk_yield_periods(const BondInstrument& bond, const Periods& periods, Date s, F&& period) {
  const auto first = std::partition_point(periods.begin(), periods.end(),
                                          [&](const auto& p) { return p.end <= s; });
  if (first == periods.end()) return false;
  const std::optional<std::size_t> ex = ex_dividend_period(bond, s);
  const double u = ytm_stub_fraction(bond, s, first->start, first->end);
  double k = 0.0;
  for (auto it = first; it != periods.end(); ++it, k += 1.0) {
    period(*it, k + u, ex != static_cast<std::size_t>(it - periods.begin()));
  }
  return true;
}

/// Calls `flow(n, amount)` for every flow of the coupon kinds (FixedRate, StepUp, Amortizing,
/// PIK) in period order; returns false when no period is left or the kind has no coupon table.
template <class Flow>
bool for_each_yield_flow(const BondInstrument& bond, Date s, Flow&& flow) {
  const double face = bond.face_value;
  const Date end = bond.termination;
  return with_fixed_coupons(
      bond.variant, false,
      Overloaded{
          [&](const FixedRateBondData& d) {
            const double f = periods_per_year(d.frequency);
            return walk_yield_periods(bond, d.periods, s, [&](const auto& p, double n, bool paid) {
              if (paid) flow(n, d.coupon * face / f);
              if (p.end == end) flow(n, face);
            });
          },
          [&](const StepUpBondData& d) {
            const double f = periods_per_year(d.frequency);
            return walk_yield_periods(bond, d.periods, s, [&](const auto& p, double n, bool paid) {
              if (paid) flow(n, p.coupon_rate * face / f);
              if (p.end == end) flow(n, face);
            });
          },
          [&](const AmortizingBondData& d) {
            const double f = periods_per_year(d.frequency);
            return walk_yield_periods(bond, d.periods, s, [&](const auto& p, double n, bool paid) {
              if (paid) flow(n, p.coupon_rate * p.notional / f);
              if (p.principal_repayment > 0.0) flow(n, p.principal_repayment);
              if (p.end == end) flow(n, d.final_redemption);
            });
          },
          [&](const PIKBondData& d) {
            const double f = periods_per_year(d.frequency);
            return walk_yield_periods(bond, d.periods, s, [&](const auto& p, double n, bool paid) {
              const double cash = (1.0 - p.pik_fraction) * p.coupon_rate * p.notional / f;
              if (paid && cash > 0.0) flow(n, cash);
              if (p.end == end) flow(n, d.final_notional);
            });
          },
      });
}

}  // namespace korb::instruments::credit::detail
