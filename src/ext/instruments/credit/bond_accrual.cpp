// SPDX-License-Identifier: MIT
// Accrued interest, accrued days and the ex-dividend test of a bond.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/internal_error.hpp"
#include "core/overloaded.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_kinds.hpp"
#include "instruments/credit/bond_rates.hpp"

namespace korb::instruments::credit {

double detail::accrual_dcf(const BondInstrument& bond, Date start, Date end) {
  const calendar::DcfOptions options{&bond.calendar, bond.termination};
  const Result<double> f = calendar::dcf(bond.accrued_convention, start, end, options);
  if (!f) internal_error(f.error());
  return *f;
}

namespace {

double tau(const BondInstrument& bond, Date start, Date end) {
  return detail::accrual_dcf(bond, start, end);
}

/// Returns the current period of `settlement`, or null.
template <class Data>
const auto* current_period(const Data& d, const BondVariant& variant, Date settlement) {
  const std::optional<std::size_t> i = find_period_index(variant, settlement);
  return i ? &d.periods[*i] : nullptr;
}

/// Returns the index of the first period that ends after `settlement`, scanning in list order,
/// or none.
template <class Data>
std::optional<std::size_t> first_period_ending_after(const Data& d, Date settlement) {
  for (std::size_t i = 0; i < d.periods.size(); ++i) {
    if (d.periods[i].end > settlement) return i;
  }
  return std::nullopt;
}

double zero_coupon_accretion(const BondInstrument& bond, const ZeroCouponBondData& d, Date s) {
  const Date e = bond.effective;
  const Date t = bond.termination;
  if (s <= e || s >= t) return 0.0;
  // Issued at 0 with a face value of 0 (check_issue_price): nothing to accrete.
  if (bond.face_value == 0.0) return 0.0;
  const double total = tau(bond, e, t);
  const double elapsed = tau(bond, e, s);
  const double ratio = bond.face_value / d.issue_price;
  const double y = std::pow(ratio, 1.0 / total) - 1.0;
  // Over a term so short that the growth of a year overflows, or underflows to 0, the accreted
  // value P (F / P)^(elapsed / total) still lies between the issue price and the face value.
  if ((std::isinf(y) || 1.0 + y == 0.0) && elapsed > 0.0)
    return d.issue_price * std::pow(ratio, elapsed / total) - d.issue_price;
  return d.issue_price * std::pow(1.0 + y, elapsed) - d.issue_price;
}

}  // namespace

int64_t accrued_days(const BondInstrument& bond, Date settlement) {
  const auto count = [&](Date start, Date end) {
    return calendar::day_count(bond.accrued_convention, start, end, bond.calendar,
                               bond.termination);
  };
  // A zero-coupon bond accrues over its whole term; a bill never accrues.
  if (std::holds_alternative<ZeroCouponBondData>(bond.variant)) {
    if (settlement > bond.effective && settlement < bond.termination) {
      return count(bond.effective, settlement);
    }
    return 0;
  }
  return with_periods(bond.variant, int64_t{0}, [&](const auto& d) -> int64_t {
    const auto* p = current_period(d, bond.variant, settlement);
    if (p == nullptr) return 0;
    return count(p->start, std::min(settlement, p->end));
  });
}

std::optional<std::size_t> ex_dividend_period(const BondInstrument& bond, Date settlement) {
  using Index = std::optional<std::size_t>;
  if (bond.ex_div_days == 0) return std::nullopt;
  return with_fixed_coupons(bond.variant, Index{}, [&](const auto& d) -> Index {
    const Index i = first_period_ending_after(d, settlement);
    if (!i) return std::nullopt;
    const Date ex_date = detail::fixing_date(d.periods[*i].end, bond.ex_div_days, bond.calendar);
    if (settlement >= ex_date) return i;
    return std::nullopt;
  });
}

bool is_ex_dividend(const BondInstrument& bond, Date settlement) {
  return ex_dividend_period(bond, settlement).has_value();
}

namespace {

// What a floating period's rate still lacks: nothing once it is known; else the period's own
// fixing (`sub` null) or the first of the sub-periods it compounds without a fixing.
struct RateFixing {
  bool missing = false;
  const SubPeriod* sub = nullptr;
};
RateFixing rate_fixing(const std::vector<SubPeriod>& subs) {
  const SubPeriod* sub = detail::first_unfixed(subs);
  return {sub != nullptr, sub};
}
RateFixing rate_fixing(const BondFloatPeriod& p) { return {!p.fixing_rate, nullptr}; }
RateFixing rate_fixing(const SubPeriodCouponPeriod& p) { return rate_fixing(p.sub_periods); }
RateFixing rate_fixing(const CappedFlooredCouponPeriod& p) {
  if (p.sub_periods) return rate_fixing(*p.sub_periods);
  return {!p.fixing_rate, nullptr};
}

// The one rule of a floating coupon's accrual: it runs at the coupon's rate, its fixing plus
// the spread, and reads no curve. Fails for a settlement inside the period (not on its start,
// where nothing has accrued) while that rate is not known.
template <class Period>
Result<void> accrual_fixings(const Period& p, Date settlement) {
  if (settlement == p.start) return {};
  const RateFixing f = rate_fixing(p);
  if (!f.missing) return {};
  const std::string period = p.start.to_string() + " to " + p.end.to_string();
  const std::string what =
      f.sub != nullptr ? "compounds every sub-period of the coupon period " + period +
                             ", and the sub-period starting " + f.sub->start.to_string()
                       : "runs at the fixing of the coupon period " + period + ", and the period";
  return unexpected("settlement " + settlement.to_string() + ": the accrued interest " + what +
                    " has no fixing (set_fixings)");
}

// Whether the coupon of period `p`, settled on `s`, has accrued nothing for want of a rate: on
// the period's start, where its rate is not needed yet. Inside the period a missing fixing is
// the internal error (callers check first with check_accrual_fixings).
template <class Period>
bool nothing_accrued_unfixed(const Period& p, Date s) {
  Result<void> fixed = accrual_fixings(p, s);
  if (!fixed) internal_error(fixed.error());
  return s == p.start && rate_fixing(p).missing;
}

}  // namespace

double accrued_interest(const BondInstrument& bond, Date s) {
  const double face = bond.face_value;
  // `accrual(p)` and `full(p)` give the running and the whole coupon of a period; inside the
  // ex-dividend window the buyer is owed the difference.
  const auto coupon_accrual = [&](const auto& d, auto accrual, auto full) -> double {
    const auto* p = current_period(d, bond.variant, s);
    if (p == nullptr) return 0.0;
    const double a = accrual(*p);
    if (is_ex_dividend(bond, s)) return a - full(*p);
    return a;
  };
  const auto floating_accrual = [&](const auto& d, auto rate) -> double {
    const auto* p = current_period(d, bond.variant, s);
    if (p == nullptr) return 0.0;
    return rate(*p) * face * tau(bond, p->start, s);
  };
  return std::visit(
      Overloaded{
          [&](const FixedRateBondData& d) {
            return coupon_accrual(
                d, [&](const auto& p) { return d.coupon * face * tau(bond, p.start, s); },
                [&](const auto& p) { return d.coupon * face * tau(bond, p.start, p.end); });
          },
          [](const BillData&) { return 0.0; },
          [&](const FloatRateNoteData& d) {
            return floating_accrual(d, [&](const BondFloatPeriod& p) {
              // Unfixed on its start, the spread times no time: nothing.
              if (nothing_accrued_unfixed(p, s)) return d.spread;
              return *p.fixing_rate;
            });
          },
          [&](const ZeroCouponBondData& d) { return zero_coupon_accretion(bond, d, s); },
          [&](const StepUpBondData& d) {
            return coupon_accrual(
                d, [&](const auto& p) { return p.coupon_rate * face * tau(bond, p.start, s); },
                [&](const auto& p) { return face * p.coupon_rate * tau(bond, p.start, p.end); });
          },
          [&](const AmortizingBondData& d) {
            return coupon_accrual(
                d,
                [&](const auto& p) { return p.coupon_rate * p.notional * tau(bond, p.start, s); },
                [&](const auto& p) {
                  return p.coupon_rate * p.notional * tau(bond, p.start, p.end);
                });
          },
          [&](const PIKBondData& d) {
            return coupon_accrual(
                d,
                [&](const auto& p) {
                  return (1.0 - p.pik_fraction) * p.coupon_rate * p.notional *
                         tau(bond, p.start, s);
                },
                [&](const auto& p) {
                  return (1.0 - p.pik_fraction) * p.coupon_rate * p.notional *
                         tau(bond, p.start, p.end);
                });
          },
          [&](const SubPeriodFRNData& d) {
            return floating_accrual(d, [&](const SubPeriodCouponPeriod& p) {
              if (nothing_accrued_unfixed(p, s)) return 0.0;
              return compounded_sub_period_rate(p.sub_periods, nullptr, d.spread);
            });
          },
          [&](const CappedFlooredData& d) {
            return floating_accrual(d, [&](const CappedFlooredCouponPeriod& p) {
              // Unfixed on its start without sub-periods, the bounded spread times no time.
              if (nothing_accrued_unfixed(p, s) && p.sub_periods) return 0.0;
              const double r = detail::underlying_rate(d, p, nullptr, nullptr);
              return detail::limit_by_cap_and_floor(r, d.cap_rate, d.floor_rate);
            });
          }},
      bond.variant);
}

Result<void> check_accrual_fixings(const BondInstrument& bond, Date settlement) {
  const auto running = [&](const auto& d) -> Result<void> {
    const auto* p = current_period(d, bond.variant, settlement);
    if (p == nullptr) return {};
    return accrual_fixings(*p, settlement);
  };
  return std::visit(Overloaded{[&](const FloatRateNoteData& d) { return running(d); },
                               [&](const SubPeriodFRNData& d) { return running(d); },
                               [&](const CappedFlooredData& d) { return running(d); },
                               [](const auto&) -> Result<void> { return {}; }},
                    bond.variant);
}

}  // namespace korb::instruments::credit
