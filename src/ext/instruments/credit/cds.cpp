// SPDX-License-Identifier: MIT
#include "instruments/credit/cds.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "calendar/schedule.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::instruments::credit {

namespace {

// Discount and survival factors read from the curves, as Numbers.
struct CurveFactors {
  using Value = Number;
  const CurveQuery& disc;
  const CurveQuery& credit;
  Number df(Date d) const { return disc.discount_factor(d); }
  Number q(Date d) const { return credit.discount_factor(d); }
};

// The same factors as plain floats from the curves' daily tables (dates outside a table ask its
// curve): the tables hold the curves' own values, so results are the same bits.
struct TableFactors {
  using Value = double;
  const CurveQuery& disc;
  const CurveQuery& credit;
  const curves::DailyTable& disc_table;
  const curves::DailyTable& credit_table;
  static double at(const curves::DailyTable& t, const CurveQuery& c, Date d) {
    const int64_t i = int64_t{d.ordinal()} - t.first_ordinal();
    if (i >= 0 && i < static_cast<int64_t>(t.size())) return t.df(static_cast<std::size_t>(i));
    return autodiff::real(c.discount_factor(d));
  }
  double df(Date d) const { return at(disc_table, disc, d); }
  double q(Date d) const { return at(credit_table, credit, d); }
};

// Calls f with the fastest factors the curves allow and returns its result as a Number.
template <class F>
Number with_factors(const CurveQuery& disc, const CurveQuery& credit, F&& f) {
  const curves::DailyTable* dt = curves::float_daily_table(disc);
  const curves::DailyTable* ct = dt != nullptr ? curves::float_daily_table(credit) : nullptr;
  if (ct != nullptr) return f(TableFactors{disc, credit, *dt, *ct});
  return f(CurveFactors{disc, credit});
}

// The three sums of the swap, each over its periods in order from the float 0.0.
template <class S>
typename S::Value premium_sum(const CreditDefaultSwap& cds, const S& f) {
  using V = typename S::Value;
  V s = 0.0;
  for (const auto& p : cds.premium_leg.periods) {
    const double dcf = cashflows::year_fraction(p.convention, p.start, p.end);
    s = std::move(s) + cashflows::credit_formulas::premium<V>(
                           p, [&](Date d) { return f.df(d); }, [&](Date d) { return f.q(d); },
                           cds.premium_leg.fixed_rate, dcf);
  }
  return s;
}

template <class S>
typename S::Value protection_sum(const CreditDefaultSwap& cds, const S& f) {
  using V = typename S::Value;
  V s = 0.0;
  for (const auto& p : cds.protection_leg.periods)
    s = std::move(s) + cashflows::credit_formulas::protection<V>(
                           p, [&](Date d) { return f.df(d); }, [&](Date d) { return f.q(d); },
                           cds.protection_leg.recovery_rate);
  return s;
}

template <class S>
typename S::Value annuity_sum(const CreditDefaultSwap& cds, const S& f) {
  using V = typename S::Value;
  V s = 0.0;
  for (const auto& p : cds.premium_leg.periods) {
    const double dcf = cashflows::year_fraction(p.convention, p.start, p.end);
    s = std::move(s) + cashflows::credit_formulas::annuity<V>(
                           p, [&](Date d) { return f.df(d); }, [&](Date d) { return f.q(d); }, dcf);
  }
  return s;
}

template <class V>
V par_spread(const CreditDefaultSwap& cds, const V& protection, V annuity) {
  return (-protection / (std::move(annuity) * cds.notional)) * 10000.0;
}

template <class V>
V npv_of(const CreditDefaultSwap& cds, V prem, const V& prot) {
  return std::move(prem) + (-prot);
}

// Reads a signed 32-bit decimal: an optional sign, then digits only.
std::optional<int64_t> signed_i32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{1} << 31) return std::nullopt;
  }
  value = negative ? -value : value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return value;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

Result<int32_t> cds_tenor_months(std::string_view tenor) {
  std::string_view body = tenor;
  while (!body.empty() && is_space(body.front())) body.remove_prefix(1);
  while (!body.empty() && is_space(body.back())) body.remove_suffix(1);
  if (body.empty()) return unexpected("Tenor string is empty");
  const std::string invalid =
      "Invalid tenor: '" + std::string(tenor) + "'. Expected format like '5Y', '3M'.";
  // The unit is the last character: one byte, or a whole UTF-8 sequence.
  std::size_t unit_at = body.size() - 1;
  while (unit_at > 0 && (static_cast<unsigned char>(body[unit_at]) & 0xC0) == 0x80) --unit_at;
  const std::optional<int64_t> n = signed_i32(body.substr(0, unit_at));
  if (!n) return unexpected(invalid);
  std::string unit(body.substr(unit_at));
  if (unit.size() == 1 && unit[0] >= 'a' && unit[0] <= 'z') unit[0] = char(unit[0] - 'a' + 'A');
  int64_t months;
  if (unit == "M") {
    months = *n;
  } else if (unit == "Y") {
    months = *n * 12;
  } else {
    return unexpected("Unknown tenor unit: '" + unit + "'. Use 'Y' (years) or 'M' (months).");
  }
  if (months < std::numeric_limits<int32_t>::min() || months > std::numeric_limits<int32_t>::max())
    return unexpected(invalid);
  return static_cast<int32_t>(months);
}

CreditDefaultSwap build_cds(const calendar::Schedule& schedule, const CdsTerms& t) {
  CreditDefaultSwap cds;
  cds.premium_leg = cashflows::CreditPremiumLeg{
      cashflows::build_credit_premium_periods(schedule, t.notional, t.convention, t.premium_accrued,
                                              t.fixed_rate, t.recovery_rate),
      t.notional, t.fixed_rate, t.currency};
  cds.protection_leg =
      cashflows::CreditProtectionLeg{cashflows::build_credit_protection_periods(
                                         schedule, t.notional, t.convention, t.recovery_rate),
                                     t.notional, t.recovery_rate, t.currency};
  cds.recovery_rate = t.recovery_rate;
  cds.notional = t.notional;
  cds.fixed_rate = t.fixed_rate;
  cds.currency = t.currency;
  return cds;
}

Number npv(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit) {
  return with_factors(disc, credit, [&](const auto& f) -> Number {
    auto prem = premium_sum(cds, f);
    return npv_of(cds, std::move(prem), protection_sum(cds, f));
  });
}

Number rate(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit) {
  return with_factors(disc, credit, [&](const auto& f) -> Number {
    const auto prot = protection_sum(cds, f);
    return par_spread(cds, prot, annuity_sum(cds, f));
  });
}

Number spread(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit) {
  return rate(cds, disc, credit) - cds.fixed_rate;
}

Number upfront(const CreditDefaultSwap& cds, const CurveQuery& disc, const CurveQuery& credit) {
  return (npv(cds, disc, credit) / cds.notional) * 100.0;
}

Number to_upfront_spread(const CreditDefaultSwap& cds, const CurveQuery& disc,
                         const CurveQuery& credit) {
  return with_factors(disc, credit, [&](const auto& f) -> Number {
    const auto prot = protection_sum(cds, f);
    auto r = par_spread(cds, prot, annuity_sum(cds, f)) - cds.fixed_rate;
    return std::move(r) * (annuity_sum(cds, f) * cds.notional);
  });
}

Number analytic_rec_risk(const CreditDefaultSwap& cds, const CurveQuery& disc,
                         const CurveQuery& credit) {
  return with_factors(disc, credit, [&](const auto& f) -> Number {
    return protection_sum(cds, f) / (cds.recovery_rate - 1.0);
  });
}

double accrued(const CreditDefaultSwap& cds, Date today) {
  for (const auto& p : cds.premium_leg.periods) {
    if (p.start <= today && today < p.end) {
      const Result<double> f = calendar::dcf(p.convention, p.start, today, calendar::DcfOptions{});
      if (!f) internal_error(f.error());
      return *f * cds.notional * cds.fixed_rate / 10000.0;
    }
  }
  return 0.0;
}

std::vector<cashflows::CashflowRow> cashflows(const CreditDefaultSwap& cds, const CurveQuery& disc,
                                              const CurveQuery& credit) {
  std::vector<cashflows::CashflowRow> rows;
  rows.reserve(cds.premium_leg.periods.size() + cds.protection_leg.periods.size());
  for (const auto& p : cds.premium_leg.periods)
    rows.push_back(cashflows::to_cashflow_row(p, &disc, &credit, cds.premium_leg.currency));
  for (const auto& p : cds.protection_leg.periods)
    rows.push_back(cashflows::to_cashflow_row(p, &disc, &credit, cds.protection_leg.currency));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.payment < b.payment; });
  return rows;
}

Date pillar_date(const CreditDefaultSwap& cds) {
  if (!cds.protection_leg.periods.empty()) return cds.protection_leg.periods.back().end;
  if (!cds.premium_leg.periods.empty()) return cds.premium_leg.periods.back().end;
  internal_error("CDS must have at least one period");
}

}  // namespace korb::instruments::credit
