// SPDX-License-Identifier: MIT
// Dated bond cash flows, period lookup, notional schedule, fixings and sub-period compounding.

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "calendar/date_arithmetic.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_kinds.hpp"
#include "instruments/credit/bond_rates.hpp"
#include "models/black.hpp"

namespace korb::instruments::credit {

double periods_per_year(Frequency frequency) {
  switch (frequency) {
    case Frequency::Daily:
      return 252.0;
    case Frequency::Monthly:
      return 12.0;
    case Frequency::Quarterly:
      return 4.0;
    case Frequency::SemiAnnual:
      return 2.0;
    case Frequency::Annual:
      return 1.0;
    case Frequency::ZeroCoupon:
      return 1.0;
  }
  return 1.0;
}

namespace detail {

const SubPeriod* first_unfixed(std::span<const SubPeriod> sub_periods) {
  for (const SubPeriod& s : sub_periods)
    if (!s.fixing_rate) return &s;
  return nullptr;
}

Date fixing_date(Date start, int32_t lag, const BusinessCalendar& calendar) {
  // Moving back INT32_MIN days means 2^31 business days forward: far past the last date.
  if (lag == INT32_MIN) internal_error("date overflow");
  return calendar::add_business_days(start, -lag, calendar);
}

double limit_by_cap_and_floor(double rate, std::optional<double> cap, std::optional<double> floor) {
  // A NaN rate gives way to the bound: std::fmin and std::fmax ignore a NaN operand.
  if (cap) rate = std::fmin(rate, *cap);
  if (floor) rate = std::fmax(rate, *floor);
  return rate;
}

}  // namespace detail

namespace {

// The forward rate plus the spread, on plain floats when the forward is one.
Number with_spread(Number&& forward, double spread) {
  if (const double* f = std::get_if<double>(&forward)) return *f + spread;
  return std::move(forward) + spread;
}

// The rate of a sub-period: its fixing, else the curve's forward rate.
Number sub_period_rate(const SubPeriod& s, const CurveQuery* curve) {
  if (s.fixing_rate) return *s.fixing_rate;
  if (curve == nullptr) internal_error("SubPeriodFRN needs curve for unfixed forward rates");
  return curve->forward_rate(s.start, s.end);
}

double sum_of_dcf(std::span<const SubPeriod> sub_periods) {
  double sum = 0.0;
  for (const SubPeriod& s : sub_periods) sum += s.dcf;
  return sum;
}

// Sets the real part of `x`, keeping its derivatives.
void set_real(Number& x, double value) {
  std::visit(Overloaded{[&](double& v) { v = value; }, [&](auto& v) { v.real = value; }}, x);
}

// spread + (prod(1 + r x dcf) - 1) / sum(dcf) over the sub-periods: the growth over the period,
// as a rate a year over the sub-periods' own year fractions (the coupon multiplies it back by
// them); a period of no length has only its spread. The product runs on plain floats until a
// rate carries derivatives, then on Numbers, whose real part takes the same steps in the same
// order; the division takes its real part from the plain float rule (a Dual2 divides through a
// reciprocal, which may move the last bit).
Number compounded_number(std::span<const SubPeriod> sub_periods, const CurveQuery* curve,
                         double spread) {
  double plain = 1.0;
  for (std::size_t i = 0; i < sub_periods.size(); ++i) {
    Number r = sub_period_rate(sub_periods[i], curve);
    if (const double* x = std::get_if<double>(&r)) {
      plain *= 1.0 + *x * sub_periods[i].dcf;
      continue;
    }
    Number product = plain;
    while (true) {
      product = std::move(product) * (1.0 + std::move(r) * sub_periods[i].dcf);
      if (++i == sub_periods.size()) break;
      r = sub_period_rate(sub_periods[i], curve);
    }
    const double total_dcf = sum_of_dcf(sub_periods);
    Number growth = std::move(product) - 1.0;
    if (total_dcf == 0.0) return spread + std::move(growth);
    const double rate = spread + autodiff::real(growth) / total_dcf;
    Number out = spread + std::move(growth) / total_dcf;
    set_real(out, rate);
    return out;
  }
  const double total_dcf = sum_of_dcf(sub_periods);
  if (total_dcf == 0.0) return spread + (plain - 1.0);
  return spread + (plain - 1.0) / total_dcf;
}

Number underlying(const CappedFlooredData& data, const CappedFlooredCouponPeriod& p,
                  const CurveQuery* curve, const char* no_curve_message) {
  if (p.sub_periods) return compounded_number(*p.sub_periods, curve, data.spread);
  if (p.fixing_rate) return *p.fixing_rate;
  if (curve == nullptr) {
    if (no_curve_message == nullptr) return data.spread;
    internal_error(no_curve_message);
  }
  return with_spread(curve->forward_rate(p.start, p.end), data.spread);
}

}  // namespace

double detail::underlying_rate(const CappedFlooredData& data, const CappedFlooredCouponPeriod& p,
                               const CurveQuery* curve, const char* no_curve_message) {
  return autodiff::real(underlying(data, p, curve, no_curve_message));
}

double compounded_sub_period_rate(std::span<const SubPeriod> sub_periods, const CurveQuery* curve,
                                  double spread) {
  return autodiff::real(compounded_number(sub_periods, curve, spread));
}

Number detail::forecast_rate_with_spread(const CurveQuery& curve, Date start, Date end,
                                         double spread) {
  return with_spread(curve.forward_rate(start, end), spread);
}

Number detail::compounded_sub_period_number(std::span<const SubPeriod> sub_periods,
                                            const CurveQuery* curve, double spread) {
  return compounded_number(sub_periods, curve, spread);
}

Number detail::underlying_number(const CappedFlooredData& data, const CappedFlooredCouponPeriod& p,
                                 const CurveQuery* curve, const char* no_curve_message) {
  return underlying(data, p, curve, no_curve_message);
}

namespace {

// The rate limited by the cap, then by the floor: the rate itself, derivatives kept, while no
// bound takes over, else the bound as a plain float.
double limited(double rate, std::optional<double> cap, std::optional<double> floor) {
  return detail::limit_by_cap_and_floor(rate, cap, floor);
}
Number limited(Number&& rate, std::optional<double> cap, std::optional<double> floor) {
  const double r = autodiff::real(rate);
  const double bounded = detail::limit_by_cap_and_floor(r, cap, floor);
  if (std::bit_cast<std::uint64_t>(bounded) == std::bit_cast<std::uint64_t>(r))
    return std::move(rate);
  return Number(bounded);
}

}  // namespace

Number detail::limit_number_by_cap_and_floor(Number rate, std::optional<double> cap,
                                             std::optional<double> floor) {
  return limited(std::move(rate), cap, floor);
}

namespace {

// The caplet (`is_cap`) or floorlet value on the forward `f`.
double caplet_value(VolModel model, double f, bool is_cap, double strike, double vol, double time) {
  return autodiff::real(models::caplet(model, Number(f), is_cap, strike, vol, time));
}
// With the derivatives of a dual `f`. The real part is the one the plain float forward gives:
// the second-order kernel divides through a reciprocal, which may move the last bit.
Number caplet_value(VolModel model, const Number& f, bool is_cap, double strike, double vol,
                    double time) {
  Number value = models::caplet(model, f, is_cap, strike, vol, time);
  set_real(value, caplet_value(model, autodiff::real(f), is_cap, strike, vol, time));
  return value;
}

// The coupon rate on the underlying rate `f`, `t` years before the period starts: the options
// on `f` before the start, the bounds once it has started.
template <class T>
T capped_floored(const CappedFlooredData& data, T f, double t) {
  if (!(t > 0.0)) return limited(std::move(f), data.cap_rate, data.floor_rate);
  T c = f;
  if (data.cap_rate)
    c = std::move(c) - caplet_value(data.vol_model, f, true, *data.cap_rate, data.vol, t);
  if (data.floor_rate)
    c = std::move(c) + caplet_value(data.vol_model, f, false, *data.floor_rate, data.vol, t);
  return c;
}

// Whether the period's rate is known: its own fixing, or a fixing for every sub-period.
bool rate_fixed(const CappedFlooredCouponPeriod& p) {
  if (p.sub_periods) return detail::first_unfixed(*p.sub_periods) == nullptr;
  return p.fixing_rate.has_value();
}

// The coupon rate of a capped/floored period: a rate already fixed is only bounded; one still
// forecast carries the cap and the floor as options until its period starts, timed by `clock`
// as every caplet is (a forecast needs a curve, whose first date is today).
Number capped_floored_rate(const CappedFlooredData& data, const CappedFlooredCouponPeriod& p,
                           const models::CapletClock* clock, const CurveQuery* curve) {
  Number f = underlying(data, p, curve, "CappedFloored needs curve for forward rates");
  const double t = clock == nullptr || rate_fixed(p) ? 0.0 : clock->time_to_fixing(p.start);
  if (const double* plain = std::get_if<double>(&f)) return capped_floored(data, *plain, t);
  return capped_floored(data, std::move(f), t);
}

/// Appends the coupon flows of the periods paid after `as_of`, without the coupon of the period
/// `ex_coupon` when one is given.
class FlowBuilder {
 public:
  FlowBuilder(Date as_of, std::optional<std::size_t> ex_coupon, const CurveQuery* curve,
              double face, std::vector<BondCashflow>& out)
      : as_of_(as_of), ex_coupon_(ex_coupon), curve_(curve), face_(face), out_(out) {}

  void operator()(const FixedRateBondData& d) const {
    const double amount = (face_ * d.coupon) / periods_per_year(d.frequency);
    for (std::size_t i = 0; i < d.periods.size(); ++i) {
      if (d.periods[i].payment > as_of_) fixed_coupon(i, d.periods[i].payment, amount);
    }
  }
  void operator()(const BillData&) const {}
  void operator()(const FloatRateNoteData& d) const {
    for (const auto& p : d.periods) {
      if (p.payment <= as_of_) continue;
      if (p.fixing_rate) {
        coupon(p.payment, floating_amount(*p.fixing_rate, p.dcf));
      } else if (curve_ != nullptr) {
        Number forward = curve_->forward_rate(p.start, p.end);
        if (const double* f = std::get_if<double>(&forward)) {
          coupon(p.payment, floating_amount(*f + d.spread, p.dcf));
        } else {
          coupon(p.payment, ((std::move(forward) + d.spread) * face_) * p.dcf);
        }
      } else {
        internal_error("FRN needs curve for forward rates");
      }
    }
  }
  void operator()(const ZeroCouponBondData&) const {}
  void operator()(const StepUpBondData& d) const {
    const double ppy = periods_per_year(d.frequency);
    for (std::size_t i = 0; i < d.periods.size(); ++i) {
      const auto& p = d.periods[i];
      if (p.payment > as_of_) fixed_coupon(i, p.payment, (p.coupon_rate * face_) / ppy);
    }
  }
  void operator()(const AmortizingBondData& d) const {
    for (std::size_t i = 0; i < d.periods.size(); ++i) {
      const auto& p = d.periods[i];
      if (p.payment <= as_of_) continue;
      fixed_coupon(i, p.payment, (p.coupon_rate * p.notional) * p.dcf);
      if (p.principal_repayment > 0.0) {
        out_.push_back(
            BondCashflow{p.payment, Number(p.principal_repayment), BondCashflowKind::Principal});
      }
    }
  }
  void operator()(const PIKBondData& d) const {
    for (std::size_t i = 0; i < d.periods.size(); ++i) {
      const auto& p = d.periods[i];
      if (p.payment <= as_of_) continue;
      const double amount = (1.0 - p.pik_fraction) * ((p.coupon_rate * p.notional) * p.dcf);
      if (amount > 0.0) fixed_coupon(i, p.payment, amount);
    }
  }
  void operator()(const SubPeriodFRNData& d) const {
    for (const auto& p : d.periods) {
      if (p.payment <= as_of_) continue;
      Number r = compounded_number(p.sub_periods, curve_, d.spread);
      coupon(p.payment, floating_amount(std::move(r), sum_of_dcf(p.sub_periods)));
    }
  }
  void operator()(const CappedFlooredData& d) const {
    std::optional<models::CapletClock> clock;
    if (curve_ != nullptr) clock.emplace(*curve_, as_of_);
    const models::CapletClock* timing = clock ? &*clock : nullptr;
    for (const auto& p : d.periods) {
      if (p.payment <= as_of_) continue;
      coupon(p.payment, floating_amount(capped_floored_rate(d, p, timing, curve_), p.dcf));
    }
  }

 private:
  // (rate x face) x dcf: a forecast rate brings the curve's derivatives with it.
  Number floating_amount(double rate, double dcf) const { return (rate * face_) * dcf; }
  Number floating_amount(Number&& rate, double dcf) const {
    if (const double* r = std::get_if<double>(&rate)) return floating_amount(*r, dcf);
    return (std::move(rate) * face_) * dcf;
  }
  void coupon(Date date, Number amount) const {
    out_.push_back(BondCashflow{date, std::move(amount), BondCashflowKind::Coupon});
  }
  // The coupon of period `i` of a kind with an ex-dividend window.
  void fixed_coupon(std::size_t i, Date date, double amount) const {
    if (ex_coupon_ != i) coupon(date, Number(amount));
  }

  Date as_of_;
  std::optional<std::size_t> ex_coupon_;
  const CurveQuery* curve_;
  double face_;
  std::vector<BondCashflow>& out_;
};

}  // namespace

namespace detail {

double redemption_amount(const BondVariant& variant, double face_value) {
  return std::visit([&](const auto& kind) { return redeemed(kind, face_value); }, variant);
}

std::size_t period_count(const BondVariant& variant) {
  return with_periods(variant, std::size_t{0}, [](const auto& d) { return d.periods.size(); });
}

}  // namespace detail

namespace {

std::vector<BondCashflow> flows_after(const BondVariant& variant, Date as_of,
                                      std::optional<std::size_t> ex_coupon, Date termination,
                                      const CurveQuery* curve, double face_value) {
  std::vector<BondCashflow> out;
  // At most a coupon and a principal flow per period, and the redemption.
  out.reserve(2 * detail::period_count(variant) + 1);
  std::visit(FlowBuilder(as_of, ex_coupon, curve, face_value, out), variant);
  if (termination > as_of) {
    out.push_back(BondCashflow{termination, Number(detail::redemption_amount(variant, face_value)),
                               BondCashflowKind::Redemption});
  }
  return out;
}

}  // namespace

std::vector<BondCashflow> bond_cashflows(const BondVariant& variant, Date as_of, Date termination,
                                         const CurveQuery* curve, double face_value) {
  return flows_after(variant, as_of, std::nullopt, termination, curve, face_value);
}

std::vector<BondCashflow> settled_cashflows(const BondInstrument& bond, Date settlement,
                                            const CurveQuery* curve) {
  return flows_after(bond.variant, settlement, ex_dividend_period(bond, settlement),
                     bond.termination, curve, bond.face_value);
}

namespace {

Error unfixed_period(Date start, Date end, std::optional<Date> sub_start) {
  std::string where = "the coupon period " + start.to_string() + " to " + end.to_string();
  if (sub_start) where = "the sub-period starting " + sub_start->to_string() + " of " + where;
  return Error{where + " has no fixing, and its flows are priced without a curve (set_fixings)"};
}

}  // namespace

Result<void> check_flows_without_curve(const BondVariant& variant, Date as_of) {
  return std::visit(Overloaded{[&](const FloatRateNoteData& d) -> Result<void> {
                                 for (const auto& p : d.periods)
                                   if (p.payment > as_of && !p.fixing_rate)
                                     return unfixed_period(p.start, p.end, std::nullopt);
                                 return {};
                               },
                               [&](const SubPeriodFRNData& d) -> Result<void> {
                                 for (const auto& p : d.periods) {
                                   if (p.payment <= as_of) continue;
                                   if (const SubPeriod* s = detail::first_unfixed(p.sub_periods))
                                     return unfixed_period(p.start, p.end, s->start);
                                 }
                                 return {};
                               },
                               [&](const CappedFlooredData& d) -> Result<void> {
                                 for (const auto& p : d.periods) {
                                   if (p.payment <= as_of) continue;
                                   if (p.sub_periods) {
                                     if (const SubPeriod* s = detail::first_unfixed(*p.sub_periods))
                                       return unfixed_period(p.start, p.end, s->start);
                                   } else if (!p.fixing_rate) {
                                     return unfixed_period(p.start, p.end, std::nullopt);
                                   }
                                 }
                                 return {};
                               },
                               [](const auto&) -> Result<void> { return {}; }},
                    variant);
}

std::optional<std::size_t> find_period_index(const BondVariant& variant, Date date) {
  using Index = std::optional<std::size_t>;
  return with_periods(variant, Index{}, [&](const auto& d) -> Index {
    // Bisection for the number of leading periods that end on or before the date, written out
    // so that periods read out of order stay well defined.
    std::size_t lo = 0;
    std::size_t hi = d.periods.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (d.periods[mid].end <= date) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo < d.periods.size() && d.periods[lo].start <= date) return lo;
    return std::nullopt;
  });
}

std::vector<std::pair<Date, double>> notional_schedule(const BondInstrument& bond) {
  using Schedule = std::vector<std::pair<Date, double>>;
  // A kind accruing on its face value has that one notional from the effective date on.
  return with_period_notionals(bond.variant, Schedule{{bond.effective, bond.face_value}},
                               [&](const auto& d) {
                                 Schedule out;
                                 out.reserve(d.periods.size() + 1);
                                 for (const auto& p : d.periods)
                                   out.emplace_back(p.start, p.notional);
                                 out.emplace_back(bond.termination, redeemed(d, bond.face_value));
                                 return out;
                               });
}

Result<void> check_date_lags(const BondInstrument& bond) {
  // The dates moved `lag` business days back; a later date moves no earlier, so the earliest
  // bounds a move back and the latest a move forward.
  struct Span {
    std::optional<Date> first, last;
    void add(Date d) {
      if (!first || d < *first) first = d;
      if (!last || d > *last) last = d;
    }
  };
  const auto check = [&](const Span& dates, int32_t lag, std::string_view name) -> Result<void> {
    if (lag == 0 || !dates.first) return {};
    return calendar::check_business_days(lag > 0 ? *dates.first : *dates.last, -int64_t{lag},
                                         bond.calendar, name);
  };
  Span fixed_by_settlement;
  const auto add_sub_periods = [&](const std::vector<SubPeriod>& subs) {
    for (const SubPeriod& s : subs) fixed_by_settlement.add(s.start);
  };
  std::visit(Overloaded{[&](const SubPeriodFRNData& d) {
                          for (const SubPeriodCouponPeriod& p : d.periods)
                            add_sub_periods(p.sub_periods);
                        },
                        [&](const CappedFlooredData& d) {
                          for (const CappedFlooredCouponPeriod& p : d.periods) {
                            if (p.sub_periods) {
                              add_sub_periods(*p.sub_periods);
                            } else {
                              fixed_by_settlement.add(p.start);
                            }
                          }
                        },
                        [](const auto&) {}},
             bond.variant);
  if (auto fits = check(fixed_by_settlement, bond.settlement_days, "settlement_days"); !fits)
    return fits;
  const Span coupon_ends = with_fixed_coupons(bond.variant, Span{}, [](const auto& d) {
    Span ends;
    for (const auto& p : d.periods) ends.add(p.end);
    return ends;
  });
  if (auto fits = check(coupon_ends, bond.ex_div_days, "ex_div_days"); !fits) return fits;
  if (const auto* frn = std::get_if<FloatRateNoteData>(&bond.variant)) {
    Span starts;
    for (const BondFloatPeriod& p : frn->periods) starts.add(p.start);
    return check(starts, frn->fixing_lag, "fixing_lag");
  }
  return {};
}

void set_fixings(BondInstrument& bond, const cashflows::Fixings& fixings) {
  if (fixings.empty()) return;
  const BusinessCalendar& cal = bond.calendar;
  const auto lookup = [&](Date start, int32_t lag) -> const double* {
    const auto it = fixings.find(detail::fixing_date(start, lag, cal));
    return it == fixings.end() ? nullptr : &it->second;
  };
  const auto fix_sub_periods = [&](std::vector<SubPeriod>& subs) {
    for (SubPeriod& s : subs) {
      if (const double* r = lookup(s.start, bond.settlement_days)) s.fixing_rate = *r;
    }
  };
  std::visit(Overloaded{[&](FloatRateNoteData& d) {
                          for (BondFloatPeriod& p : d.periods) {
                            if (const double* r = lookup(p.start, d.fixing_lag)) {
                              p.fixing_rate = *r + d.spread;
                            }
                          }
                        },
                        [&](SubPeriodFRNData& d) {
                          for (SubPeriodCouponPeriod& p : d.periods) fix_sub_periods(p.sub_periods);
                        },
                        [&](CappedFlooredData& d) {
                          for (CappedFlooredCouponPeriod& p : d.periods) {
                            if (p.sub_periods) {
                              fix_sub_periods(*p.sub_periods);
                            } else if (const double* r = lookup(p.start, bond.settlement_days)) {
                              p.fixing_rate = *r + d.spread;
                            }
                          }
                        },
                        // The fixed kinds have nothing to fix.
                        [](FixedRateBondData&) {}, [](BillData&) {}, [](ZeroCouponBondData&) {},
                        [](StepUpBondData&) {}, [](AmortizingBondData&) {}, [](PIKBondData&) {}},
             bond.variant);
}

}  // namespace korb::instruments::credit
