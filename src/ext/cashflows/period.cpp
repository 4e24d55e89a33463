// SPDX-License-Identifier: MIT
#include "cashflows/period.hpp"

#include "core/internal_error.hpp"
#include "core/overloaded.hpp"

namespace korb::cashflows {
namespace {}  // namespace

// Picks the alternative the variant holds and calls that kind's own npv. `fixings` goes only to
// the three floating kinds and `credit_curve` only to the two credit kinds. A null `fixings`
// therefore reaches the floating kinds unchanged and is never read by the fixed, zero-fixed or
// cash kinds.
Number npv(const Period& period, const CurveQuery& curve, const Fixings* fixings,
           const CurveQuery* credit_curve) {
  return std::visit(Overloaded{
                        [&](const FixedPeriod& p) { return npv(p, curve); },
                        [&](const FloatPeriod& p) { return npv(p, curve, fixings); },
                        [&](const IborPeriod& p) { return npv(p, curve, fixings); },
                        [&](const ZeroFixedPeriod& p) { return npv(p, curve); },
                        [&](const ZeroFloatPeriod& p) { return npv(p, curve, fixings); },
                        [&](const CashflowPeriod& p) { return npv(p, curve); },
                        [&](const CreditPremiumPeriod& p) {
                          // This check comes before the dereference of `credit_curve` on the
                          // return line below, so a premium period priced without a credit curve
                          // reports an error instead of reading through null.
                          if (credit_curve == nullptr)
                            internal_error("credit_curve required for CreditPremiumPeriod");
                          // The premium kind is valued at the period's own `fixed_rate`, not at a
                          // rate supplied by the caller.
                          return npv(p, curve, *credit_curve, p.fixed_rate);
                        },
                        [&](const CreditProtectionPeriod& p) {
                          // The protection kind needs the same guard as the premium kind before
                          // `*credit_curve` is read.
                          if (credit_curve == nullptr)
                            internal_error("credit_curve required for CreditProtectionPeriod");
                          // The protection kind is valued at the period's own `recovery_rate`.
                          return npv(p, curve, *credit_curve, p.recovery_rate);
                        },
                    },
                    period);
}

// Only coupon kinds have a rate whose basis point can be bumped; every other kind returns the
// constant Number(0.0).
Number analytic_delta(const Period& period, const CurveQuery& curve) {
  return std::visit(Overloaded{
                        [&](const FixedPeriod& p) { return analytic_delta(p, curve); },
                        [&](const FloatPeriod& p) { return analytic_delta(p, curve); },
                        [&](const IborPeriod& p) { return analytic_delta(p, curve); },
                        [&](const ZeroFixedPeriod& p) { return analytic_delta(p, curve); },
                        [&](const ZeroFloatPeriod& p) { return analytic_delta(p, curve); },
                        [](const CashflowPeriod&) { return Number(0.0); },
                        [](const CreditPremiumPeriod&) { return Number(0.0); },
                        [](const CreditProtectionPeriod&) { return Number(0.0); },
                    },
                    period);
}

// `curve` may be null here. It is handed on as given, so each kind decides what a row without a
// curve holds.
CashflowRow to_cashflow_row(const Period& period, const CurveQuery* curve, const Fixings* fixings,
                            const std::string& currency) {
  // `currency` is forwarded only to coupon and credit kinds; the cash overload takes none, so the
  // caller's currency never replaces a cash period's own.
  return std::visit(
      Overloaded{
          [&](const FixedPeriod& p) { return to_cashflow_row(p, curve, currency); },
          [&](const FloatPeriod& p) { return to_cashflow_row(p, curve, fixings, currency); },
          [&](const IborPeriod& p) { return to_cashflow_row(p, curve, fixings, currency); },
          [&](const ZeroFixedPeriod& p) { return to_cashflow_row(p, curve, currency); },
          [&](const ZeroFloatPeriod& p) { return to_cashflow_row(p, curve, fixings, currency); },
          [&](const CashflowPeriod& p) { return to_cashflow_row(p, curve); },
          [&](const CreditPremiumPeriod& p) {
            // The credit overloads get nullptr as their credit curve, because this function
            // receives no credit curve to pass.
            return to_cashflow_row(p, curve, nullptr, currency);
          },
          [&](const CreditProtectionPeriod& p) {
            return to_cashflow_row(p, curve, nullptr, currency);
          },
      },
      period);
}

}  // namespace korb::cashflows
