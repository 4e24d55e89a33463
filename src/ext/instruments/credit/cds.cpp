// SPDX-License-Identifier: MIT
#include "instruments/credit/cds.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include "calendar/date_arithmetic.hpp"
#include "calendar/instrument_calendar.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "instruments/stored_rules.hpp"

namespace korb::instruments::credit {

namespace {

// Prefixes a schedule's error with "Schedule error: " so the caller can tell it from other errors;
// a successful schedule is passed on unchanged.
Result<calendar::Schedule> with_context(Result<calendar::Schedule>&& r) {
  if (!r) return unexpected("Schedule error: " + r.error());
  return r;
}

}  // namespace

Result<calendar::Schedule> cds_schedule(Date effective, Date termination,
                                        calendar::Frequency frequency, calendar::Adjuster adjuster,
                                        calendar::StubInference stub) {
  // The schedule uses the default instrument calendar and the caller's frequency, adjuster and
  // stub inference; the three std::nullopt arguments leave those options unset.
  return with_context(calendar::Schedule::try_new(effective, termination, frequency,
                                                  calendar::default_instrument_calendar(), adjuster,
                                                  std::nullopt, std::nullopt, std::nullopt, stub));
}

// The effective date is the previous IMM CDS date on or before the trade date, and the maturity
// comes from the trade date and `months`. Each of those two failures is returned as it stands;
// only the schedule's own error gets the "Schedule error: " prefix.
Result<calendar::Schedule> standard_cds_schedule(Date trade_date, int32_t months) {
  auto effective = calendar::checked_previous_imm_cds_date(trade_date, "trade_date");
  if (!effective) return unexpected(effective.error());
  auto maturity = calendar::checked_cds_maturity(trade_date, months, "trade_date", "tenor");
  if (!maturity) return unexpected(maturity.error());
  // Quarterly periods, Modified Following, rolling on the 20th, a short front stub and the CDS
  // schedule rule.
  return with_context(calendar::Schedule::try_new_with_rule(
      *effective, *maturity, calendar::Frequency::Quarterly,
      calendar::default_instrument_calendar(), calendar::Adjuster::ModifiedFollowing,
      calendar::roll::Day{20}, std::nullopt, std::nullopt, calendar::StubInference::ShortFront,
      calendar::ScheduleRule::Cds));
}

// Both legs' periods come from the same schedule, notional, day count and recovery rate. Only the
// premium periods also take the fixed rate and the premium-accrued flag.
Result<CreditDefaultSwap> build_cds(const calendar::Schedule& schedule, const CdsTerms& t) {
  CreditDefaultSwap cds;
  cds.premium_leg = cashflows::CreditPremiumLeg{
      cashflows::build_credit_premium_periods(schedule, t.notional, t.convention, t.premium_accrued,
                                              t.fixed_rate, t.recovery_rate),
      t.notional, t.fixed_rate, t.currency};
  cds.protection_leg =
      cashflows::CreditProtectionLeg{cashflows::build_credit_protection_periods(
                                         schedule, t.notional, t.convention, t.recovery_rate),
                                     t.notional, t.recovery_rate, t.currency};
  // The top-level fields take the same values of `t` as the legs, so a swap built here passes
  // check_copies.
  cds.recovery_rate = t.recovery_rate;
  cds.notional = t.notional;
  cds.fixed_rate = t.fixed_rate;
  cds.currency = t.currency;
  return cds;
}

namespace {

// The same number in every bit, so that a copy that agrees gives every figure the same bits.
bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// Always returns an error, worded as "<copy> is <copy_value> but <field> is <value>", e.g.
// "premium_leg.notional is 1000000 but notional is 2000000".
Result<void> differs(const std::string& copy, const std::string& copy_value, std::string_view field,
                     const std::string& value) {
  return unexpected(copy + " is " + copy_value + " but " + std::string(field) + " is " + value);
}

// Because `same` also compares sign bits, 0.0 against -0.0 is refused. A NaN is refused even
// against another NaN, since NaN == NaN is false.
Result<void> check_copy(const std::string& copy, double copy_value, std::string_view field,
                        double value) {
  if (same(copy_value, value)) return {};
  return differs(copy, format_plain(copy_value), field, format_plain(value));
}

// Every period of both legs is built with the swap's one day count, and every premium period
// with its one accrual rule: the first period's stand for the swap (the premium accrual reads each
// period's own, the accrued interest the period of the day).
Result<void> check_period_conventions(const CreditDefaultSwap& cds) {
  const auto& prem = cds.premium_leg.periods;
  const auto& prot = cds.protection_leg.periods;
  // With no periods there is no reference convention, so there is nothing to compare.
  if (prem.empty() && prot.empty()) return {};
  // The reference is the first premium period, or the first protection period when the premium leg
  // is empty. The message names whichever was used.
  const std::string first =
      prem.empty() ? "protection_leg.periods[0].convention" : "premium_leg.periods[0].convention";
  const calendar::DayCountConvention convention =
      prem.empty() ? prot.front().convention : prem.front().convention;
  const auto check = [&](const std::string& copy,
                         calendar::DayCountConvention value) -> Result<void> {
    if (value == convention) return {};
    std::string quoted, top;
    append_quoted(quoted, calendar::to_string(value), QuoteStyle::Display);
    append_quoted(top, calendar::to_string(convention), QuoteStyle::Display);
    return differs(copy, quoted, first, top);
  };
  // Each premium period must match the reference day count and the first period's premium_accrued
  // flag; the first mismatch is returned.
  for (std::size_t i = 0; i < prem.size(); ++i) {
    const std::string at = "premium_leg.periods[" + std::to_string(i) + "].";
    if (auto r = check(at + "convention", prem[i].convention); !r) return r;
    if (prem[i].premium_accrued == prem.front().premium_accrued) continue;
    return differs(at + "premium_accrued", prem[i].premium_accrued ? "true" : "false",
                   "premium_leg.periods[0].premium_accrued",
                   prem.front().premium_accrued ? "true" : "false");
  }
  // Protection periods are held to the same reference, so both legs must share one day count.
  for (std::size_t i = 0; i < prot.size(); ++i) {
    if (auto r = check("protection_leg.periods[" + std::to_string(i) + "].convention",
                       prot[i].convention);
        !r)
      return r;
  }
  return {};
}

}  // namespace

Result<void> check_copies(const CreditDefaultSwap& cds) {
  // Each figure reads one fixed copy (the par spread the protection leg's recovery rate and the
  // top notional, say), so copies that differ would give figures of different swaps.
  const auto& prem = cds.premium_leg;
  const auto& prot = cds.protection_leg;
  // Checks the legs' scalar copies first, then the currencies, then each period's copies and
  // finally the conventions. Only the first difference is reported.
  for (const auto& [copy, value, field, top] :
       {std::tuple{"premium_leg.notional", prem.notional, "notional", cds.notional},
        std::tuple{"premium_leg.fixed_rate", prem.fixed_rate, "fixed_rate", cds.fixed_rate},
        std::tuple{"protection_leg.notional", prot.notional, "notional", cds.notional},
        std::tuple{"protection_leg.recovery_rate", prot.recovery_rate, "recovery_rate",
                   cds.recovery_rate}}) {
    if (auto r = check_copy(copy, value, field, top); !r) return r;
  }
  for (const auto& [copy, value] : {std::pair{"premium_leg.currency", &prem.currency},
                                    std::pair{"protection_leg.currency", &prot.currency}}) {
    // Currencies must be exactly equal; both values are quoted in display style in the message.
    if (*value != cds.currency) {
      std::string quoted, top;
      append_quoted(quoted, *value, QuoteStyle::Display);
      append_quoted(top, cds.currency, QuoteStyle::Display);
      return differs(copy, quoted, "currency", top);
    }
  }
  for (std::size_t i = 0; i < prem.periods.size(); ++i) {
    const std::string at = "premium_leg.periods[" + std::to_string(i) + "].";
    const auto& p = prem.periods[i];
    if (auto r = check_copy(at + "notional", p.notional, "notional", cds.notional); !r) return r;
    if (auto r = check_copy(at + "fixed_rate", p.fixed_rate, "fixed_rate", cds.fixed_rate); !r)
      return r;
    if (auto r =
            check_copy(at + "recovery_rate", p.recovery_rate, "recovery_rate", cds.recovery_rate);
        !r)
      return r;
  }
  for (std::size_t i = 0; i < prot.periods.size(); ++i) {
    const std::string at = "protection_leg.periods[" + std::to_string(i) + "].";
    const auto& p = prot.periods[i];
    if (auto r = check_copy(at + "notional", p.notional, "notional", cds.notional); !r) return r;
    if (auto r =
            check_copy(at + "recovery_rate", p.recovery_rate, "recovery_rate", cds.recovery_rate);
        !r)
      return r;
  }
  return check_period_conventions(cds);
}

// Checks run in order: the recovery rate's range, the copies, which legs have periods, that the
// legs share one schedule, and that each premium period is paid at its end. The first failure is
// the result.
Result<void> check(const CreditDefaultSwap& cds) {
  if (auto r = check_number(cds.recovery_rate, NumberRule::Recovery, "recovery_rate"); !r) return r;
  if (auto r = check_copies(cds); !r) return r;
  const auto& prem = cds.premium_leg.periods;
  const auto& prot = cds.protection_leg.periods;
  if (auto r = check_leg_periods("a CreditDefaultSwap", "premium_leg", prem.empty(),
                                 "protection_leg", prot.empty());
      !r)
    return r;
  if (auto r = check_one_schedule(prem, "premium_leg.periods", prot, "protection_leg.periods"); !r)
    return r;
  for (std::size_t i = 0; i < prem.size(); ++i) {
    if (auto r = check_paid_at_end(prem[i], "premium_leg.periods[" + std::to_string(i) + "]"); !r)
      return r;
  }
  return {};
}

// Takes the first premium period whose half-open [start, end) holds `today`, so on a period's end
// date the next period is used. Before the first start or after the last end the result is 0.0.
// The fixed rate is read in basis points: a year fraction of 0.25 on 1,000,000 at 100 gives 0.25 ×
// 1,000,000 × 100 / 10000 = 2500.
double accrued(const CreditDefaultSwap& cds, Date today) {
  for (const auto& p : cds.premium_leg.periods) {
    if (p.start <= today && today < p.end) {
      return cashflows::year_fraction(p.convention, p.start, today) * cds.notional *
             cds.fixed_rate / 10000.0;
    }
  }
  return 0.0;
}

// Loss given default on the notional: recovery 0.4 on 1,000,000 gives 600,000.
double exposure_at_default(const CreditDefaultSwap& cds) {
  return (1.0 - cds.recovery_rate) * cds.notional;
}

// The exposure less the accrued premium: 600,000 − 2,500 = 597,500 for the example above.
double jump_to_default(const CreditDefaultSwap& cds, Date today) {
  return exposure_at_default(cds) - accrued(cds, today);
}

namespace {

namespace formulas = cashflows::credit_formulas;

// Adapts a curve into a date-to-discount-factor callable for the credit formulas. It holds a
// reference, so it must not outlive the curve.
struct CurveFactors {
  const CurveQuery& curve;
  Number operator()(Date d) const { return curve.discount_factor(d); }
};

// The value on `today` of a premium period running on it, at its own rate, the rebate of the
// premium accrued to `today` included.
Number running_premium(const cashflows::CreditPremiumPeriod& p, const CurveQuery& disc,
                       const CurveQuery& credit, Date today) {
  // The full period's year fraction prices the coupon; the fraction from the start to `today`
  // prices the accrued part that is rebated.
  const double dcf = cashflows::year_fraction(p.convention, p.start, p.end);
  const double accrued_dcf = cashflows::step_year_fraction(p.convention, p.start, today, p.end);
  return formulas::running_premium<Number>(p, CurveFactors{disc}, CurveFactors{credit},
                                           p.fixed_rate, dcf, today, accrued_dcf);
}

// The value on `today` of a protection period running on it: the protection from `today`.
Number running_protection(const cashflows::CreditProtectionPeriod& p, const CurveQuery& disc,
                          const CurveQuery& credit, Date today) {
  // Sums the protection steps from `today` to the period's end. Each step reads the credit curve's
  // factors at both ends and the discount factor at its midpoint, then the sum is scaled by the
  // period's recovery.
  Number s = 0.0;
  formulas::protection_steps(today, p.end, [&](Date a, Date b, Date mid) {
    Number qa = credit.discount_factor(a);
    Number qb = credit.discount_factor(b);
    s = formulas::add_protection_step<Number>(std::move(s), std::move(qa), std::move(qb),
                                              disc.discount_factor(mid));
  });
  return formulas::protection_of_steps<Number>(std::move(s), p, p.recovery_rate);
}

}  // namespace

// The valuation date is the discount curve's, so the rows agree with the figures computed on that
// curve.
std::vector<cashflows::CashflowRow> cashflows(const CreditDefaultSwap& cds, const CurveQuery& disc,
                                              const CurveQuery& credit) {
  // The rows' values are those of the figures on the same date: a period that has ended counts
  // nothing, one that runs counts from that date.
  const Date today = valuation_date(disc);
  std::vector<cashflows::CashflowRow> rows;
  rows.reserve(cds.premium_leg.periods.size() + cds.protection_leg.periods.size());
  for (const auto& p : cds.premium_leg.periods) {
    cashflows::CashflowRow row =
        cashflows::to_cashflow_row(p, &disc, &credit, cds.premium_leg.currency);
    // An ended period (end ≤ today) counts 0; a running period is revalued from `today`. A future
    // period keeps the value that to_cashflow_row gave it.
    if (!(today < p.end))
      row.npv = Number(0.0);
    else if (p.start < today)
      row.npv = running_premium(p, disc, credit, today);
    rows.push_back(std::move(row));
  }
  // A protection period's own row is the leg's value, negative for a positive notional; the
  // swap receives the protection, so its table shows the row with the swap's sign and the rows
  // add up to `npv`.
  for (const auto& p : cds.protection_leg.periods) {
    cashflows::CashflowRow row =
        cashflows::to_cashflow_row(p, &disc, &credit, cds.protection_leg.currency);
    // The running period is revalued before the sign flip, so its value is flipped like every
    // other row.
    if (p.start < today && today < p.end) row.npv = running_protection(p, disc, credit, today);
    row.cashflow = std::move(row.cashflow) * -1.0;
    if (row.npv) row.npv = std::move(*row.npv) * -1.0;
    // Zeroing after the flip gives +0.0; zeroing before it would leave -0.0 after multiplying by
    // -1.
    if (!(today < p.end)) row.npv = Number(0.0);
    rows.push_back(std::move(row));
  }
  // A stable sort by payment date keeps premium rows ahead of protection rows on equal dates and
  // keeps each leg's own order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.payment < b.payment; });
  return rows;
}

}  // namespace korb::instruments::credit
