// SPDX-License-Identifier: MIT
// Construction of the nine bond kinds: seven on a schedule, the bill and the zero-coupon bond
// without one.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

#include "calendar/schedule.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_kinds.hpp"

namespace korb::instruments::credit {

namespace {

using calendar::Schedule;
using calendar::StubInference;

/// The adjusted boundary dates of a bond or sub-period schedule, whose periods take their year
/// fractions under `convention`; a schedule that cannot be generated is the error `context` and
/// its message, a convention that needs a calendar or termination date the day-count message.
Result<std::vector<Date>> schedule_dates(const char* context, Date effective, Date termination,
                                         Frequency frequency, const BusinessCalendar& calendar,
                                         Adjuster modifier, DayCountConvention convention) {
  Result<Schedule> s =
      Schedule::try_new(effective, termination, frequency, calendar, modifier, std::nullopt,
                        std::nullopt, std::nullopt, StubInference::ShortFront);
  // The error is the context prefix followed by the schedule's own message, for example "Schedule
  // error: " and then what try_new reported.
  if (!s) return unexpected(std::string(context) + s.error());
  // One period per pair of consecutive dates; fewer than two dates give none.
  if (s->unadjusted_dates().size() < 2) return std::vector<Date>{};
  // The count is tested on the unadjusted dates, but the adjusted dates are returned. The first of
  // them is the adjusted effective date, and each later one ends a period.
  std::vector<Date> dates = s->adjusted_dates();
  // The periods' year fractions are taken without a calendar or termination date.
  for (std::size_t i = 0; i + 1 < dates.size(); ++i) {
    // Each period's end date is checked under the convention with no calendar or termination date
    // supplied. The first failing date's error is returned as it stands, without the context
    // prefix.
    const Result<void> f =
        calendar::check_dcf_without_options(convention, dates[i + 1], "PyBondInstrument");
    if (!f) return unexpected(f.error());
  }
  // For n + 1 dates there are n periods. Every caller pairs dates[i] with dates[i + 1].
  return dates;
}

/// Calls make(start, end, dcf) for each period of the dates, in order.
template <class Make>
void for_each_period(const std::vector<Date>& dates, DayCountConvention convention, Make make) {
  // Writing the bound as i + 1 < size avoids size() - 1, which would wrap around on an empty
  // vector. Zero or one date gives no call.
  for (std::size_t i = 0; i + 1 < dates.size(); ++i) {
    const Date start = dates[i];
    const Date end = dates[i + 1];
    // The fraction comes from cashflows::year_fraction, the same function check_dcf recomputes
    // with. A stored dcf therefore matches bit for bit when the instrument is checked later.
    make(start, end, cashflows::year_fraction(convention, start, end));
  }
}

// Splits one coupon period [start, end] into fixing sub-periods, using a schedule at the fixing
// frequency on the bond's calendar, modifier and convention. The last field of each SubPeriod is
// left empty.
Result<std::vector<SubPeriod>> sub_periods_of(Date start, Date end, Frequency fixing_frequency,
                                              const BusinessCalendar& calendar, Adjuster modifier,
                                              DayCountConvention convention) {
  // A failure here carries the "Sub-period schedule error: " prefix, so it can be told apart from
  // a failure of the bond's own schedule.
  Result<std::vector<Date>> listed = schedule_dates(
      "Sub-period schedule error: ", start, end, fixing_frequency, calendar, modifier, convention);
  if (!listed) return Error{listed.error()};
  const std::vector<Date>& dates = *listed;
  std::vector<SubPeriod> out;
  // The guard keeps size() - 1 from wrapping when the schedule returned no dates.
  out.reserve(dates.empty() ? 0 : dates.size() - 1);
  for_each_period(dates, convention, [&](Date s, Date e, double dcf) {
    out.push_back(SubPeriod{s, e, dcf, std::nullopt});
  });
  return out;
}

// Shared by every kind built on a schedule. When the terms give no accrued convention, the period
// convention is used for accrual too. The effective date fills both the second and the last field.
BondInstrument common(BondVariant variant, const BondTerms& t) {
  return BondInstrument{
      std::move(variant), t.effective,   t.termination,
      t.settlement_days,  t.ex_div_days, t.calendar,
      t.currency,         t.convention,  t.accrued_convention.value_or(t.convention),
      t.face_value,       t.modifier,    t.effective};
}

// A bond without a schedule: no ex-dividend days, accrual under the period convention, dates
// rolled by `modifier`.
BondInstrument unscheduled(BondVariant variant, const BondTerms& t, Adjuster modifier) {
  // Unlike common, this ignores any accrued_convention and modifier in the terms. Each unscheduled
  // kind supplies its own adjuster.
  return BondInstrument{
      std::move(variant), t.effective,  t.termination, t.settlement_days, 0,        t.calendar,
      t.currency,         t.convention, t.convention,  t.face_value,      modifier, t.effective};
}

// The adjusted dates of the bond's own schedule.
Result<std::vector<Date>> bond_dates(const BondTerms& t) {
  // Regenerated the same way by check_schedule, so a stored bond can be compared with what these
  // terms give.
  return schedule_dates("Schedule error: ", t.effective, t.termination, t.frequency, t.calendar,
                        t.modifier, t.convention);
}

// Only the date is compared, and the sort is stable, so pairs on the same date keep the caller's
// order. Step-up lookups then pick the last-listed of several same-dated rates.
void sort_by_date(std::vector<std::pair<Date, double>>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace

// One coupon period per pair of consecutive schedule dates. Each pays on its end date, with the
// fraction from the bond's convention.
Result<BondInstrument> build_bond(const BondTerms& t, const FixedRateBondTerms& kind) {
  Result<std::vector<Date>> listed = bond_dates(t);
  if (!listed) return Error{listed.error()};
  const std::vector<Date>& dates = *listed;
  const double coupon = kind.coupon;
  FixedRateBondData data{coupon, t.frequency, {}};
  data.periods.reserve(dates.size());
  for_each_period(dates, t.convention, [&](Date s, Date e, double dcf) {
    // The payment date is set to the period end, which check_payments later requires.
    data.periods.push_back(BondCouponPeriod{s, e, e, dcf});
  });
  return common(std::move(data), t);
}

namespace {

// The bill and the zero-coupon bond take no schedule, which would refuse a termination before
// the effective date: they refuse it here.
Result<void> check_unscheduled_dates(const BondTerms& t) {
  // The shared helper refuses a termination before the effective date, giving the field names in
  // its message.
  return check_date_order(t.effective, t.termination, "effective", "termination");
}

}  // namespace

// The bill carries copies of the termination and face value. check_kind later requires those
// copies to still equal the bond's own fields.
Result<BondInstrument> build_bond(const BondTerms& t, const BillTerms&) {
  if (auto ordered = check_unscheduled_dates(t); !ordered) return unexpected(ordered.error());
  // Dates are rolled Following, and ex-dividend days are forced to 0 by unscheduled.
  return unscheduled(BillData{t.termination, t.face_value}, t, Adjuster::Following);
}

// Floating periods are built like fixed ones. Their fifth field starts empty.
Result<BondInstrument> build_bond(const BondTerms& t, const FloatRateNoteTerms& kind) {
  Result<std::vector<Date>> listed = bond_dates(t);
  if (!listed) return Error{listed.error()};
  const std::vector<Date>& dates = *listed;
  // The fixing lag is 2 when the terms leave it out.
  FloatRateNoteData data{kind.spread, t.frequency, {}, kind.fixing_lag.value_or(2)};
  data.periods.reserve(dates.size());
  for_each_period(dates, t.convention, [&](Date s, Date e, double dcf) {
    data.periods.push_back(BondFloatPeriod{s, e, e, dcf, std::nullopt});
  });
  return common(std::move(data), t);
}

// The test is on face_value / issue_price. Issue 95 and face 100 give about 1.0526, which is
// accepted. Issue 0 and face 100 give infinity, and issue -95 gives a negative ratio; both are
// refused. Any NaN input makes the ratio NaN, which is refused. Both 0 give 0/0 = NaN, so that
// pair is admitted only by its own clause.
Result<void> check_issue_price(double issue_price, double face_value) {
  const double ratio = face_value / issue_price;
  if ((std::isfinite(ratio) && ratio > 0.0) || (face_value == 0.0 && issue_price == 0.0)) return {};
  return unexpected("issue_price is " + format_plain(issue_price) + " and face_value is " +
                    format_plain(face_value) +
                    ": a zero-coupon bond accretes from its issue price to its face value at a "
                    "constant yield, so face_value / issue_price must be finite and above 0, or "
                    "both must be 0");
}

// The date order is checked before the issue price, so a bond with both faults reports the dates.
// No schedule is built; the frequency is only stored.
Result<BondInstrument> build_bond(const BondTerms& t, const ZeroCouponBondTerms& kind) {
  if (auto ordered = check_unscheduled_dates(t); !ordered) return unexpected(ordered.error());
  if (auto issued = check_issue_price(kind.issue_price, t.face_value); !issued)
    return unexpected(issued.error());
  // Dates are left unrolled (Adjuster::Actual), in contrast to the bill's Following.
  return unscheduled(ZeroCouponBondData{kind.issue_price, t.frequency}, t, Adjuster::Actual);
}

// Each period takes the rate of the last step dated on or before its start. Periods before the
// first step pay 0.
Result<BondInstrument> build_bond(const BondTerms& t, const StepUpBondTerms& kind) {
  Result<std::vector<Date>> listed = bond_dates(t);
  if (!listed) return Error{listed.error()};
  const std::vector<Date>& dates = *listed;
  // A NaN or infinite rate would price every later coupon as NaN.
  for (std::size_t i = 0; i < kind.coupon_schedule.size(); ++i) {
    // Items are numbered by the caller's order, since the check runs before the copy is sorted.
    if (auto checked = check_number_item(kind.coupon_schedule[i].second, NumberRule::Finite,
                                         "coupon_rates", "item " + std::to_string(i));
        !checked)
      return unexpected(checked.error());
  }
  // The terms are const, so a sorted copy is needed for the binary search below.
  std::vector<std::pair<Date, double>> coupon_schedule = kind.coupon_schedule;
  sort_by_date(coupon_schedule);
  StepUpBondData data{t.frequency, {}};
  data.periods.reserve(dates.size());
  for_each_period(dates, t.convention, [&](Date s, Date e, double dcf) {
    // The last pair dated on or before the start: the one before the first pair dated after it.
    const auto after = std::upper_bound(coupon_schedule.begin(), coupon_schedule.end(), s,
                                        [](Date d, const auto& p) { return d < p.first; });
    // Take steps at D1 < D2 with rates 0.03 and 0.04. A period starting before D1 gets 0.0, one
    // starting on D1 or later but before D2 gets 0.03, and one starting on D2 or later gets 0.04.
    // The lookup uses the start, not the end.
    const double rate = after == coupon_schedule.begin() ? 0.0 : std::prev(after)->second;
    data.periods.push_back(StepUpCouponPeriod{s, e, e, dcf, rate});
  });
  return common(std::move(data), t);
}

// Returns the error for the first offending item, by index in the caller's order. A repayment of 0
// is allowed.
Result<void> check_amortization_schedule(const std::vector<std::pair<Date, double>>& schedule) {
  // A non-finite repayment would leave every later notional and the redemption non-finite; a
  // negative one would lend more to the holder, and grow the notional past the face value.
  for (std::size_t i = 0; i < schedule.size(); ++i) {
    if (auto checked =
            check_number_item(schedule[i].second, NumberRule::NonNegative,
                              "amortization_schedule amounts", "item " + std::to_string(i));
        !checked)
      return checked;
  }
  return {};
}

namespace {

// Refuses a repayment dated on no coupon payment date, which no period would pay (the dates
// are the schedule's adjusted dates; the first is the effective date, which pays nothing).
Result<void> check_repayment_dates(const std::vector<std::pair<Date, double>>& schedule,
                                   const std::vector<Date>& dates) {
  // The search starts at the second date, so a repayment on the effective date is refused. The
  // guard avoids std::next on an empty vector, and with no dates every repayment is refused.
  const auto first_end = dates.empty() ? dates.end() : std::next(dates.begin());
  for (std::size_t i = 0; i < schedule.size(); ++i) {
    const Date d = schedule[i].first;
    // The binary search relies on the schedule's dates being in ascending order.
    const auto after = std::lower_bound(first_end, dates.end(), d);
    if (after != dates.end() && *after == d) continue;
    std::string message = "amortization_schedule item " + std::to_string(i) + " is dated " +
                          d.to_string() + ", which is not a coupon payment date of the bond";
    // The message names the coupon dates either side of the bad date, or only one when the date
    // falls before the first payment or after the last.
    if (after != first_end) message += "; the one before is " + std::prev(after)->to_string();
    if (after != dates.end()) message += "; the one after is " + after->to_string();
    return unexpected(std::move(message));
  }
  return {};
}

// Refuses repayments whose sum passes the face value, which would leave a negative outstanding
// notional that is priced as a short position. Sums within rounding of the face (33.33 + 33.33 +
// 33.34 against 100) are kept.
Result<void> check_outstanding(double outstanding, double face_value, Date date) {
  // The tolerance is relative to the face. With face 100, outstanding may fall to -1e-7, which
  // absorbs the residue of repayments summing to 100 in floating point. A negative face is
  // mirrored: outstanding may rise to at most 1e-7 for face -100. A face of 0 always passes.
  if (face_value > 0.0 ? outstanding >= -1e-9 * face_value
                       : (face_value < 0.0 ? outstanding <= -1e-9 * face_value : true))
    return {};
  return unexpected("amortization_schedule repays more than face_value " +
                    format_plain(face_value) + ": the outstanding notional after " +
                    date.to_string() + " would be " + format_plain(outstanding));
}

}  // namespace

// The amounts are checked before the schedule is built, so a bad amount is reported even when the
// schedule would also fail.
Result<BondInstrument> build_bond(const BondTerms& t, const AmortizingBondTerms& kind) {
  if (auto checked = check_amortization_schedule(kind.amortization_schedule); !checked)
    return unexpected(checked.error());
  Result<std::vector<Date>> listed = bond_dates(t);
  if (!listed) return Error{listed.error()};
  const std::vector<Date>& dates = *listed;
  std::vector<std::pair<Date, double>> amortization_schedule = kind.amortization_schedule;
  sort_by_date(amortization_schedule);
  const double coupon = kind.coupon;
  AmortizingBondData data{coupon, t.frequency, {}, 0.0};
  // The unsorted terms are passed so that the item index in the message matches the caller's list.
  if (auto on_dates = check_repayment_dates(kind.amortization_schedule, dates); !on_dates)
    return unexpected(on_dates.error());
  data.periods.reserve(dates.size());
  double outstanding = t.face_value;
  std::optional<Error> overpaid;
  for_each_period(dates, t.convention, [&](Date s, Date e, double dcf) {
    // The sum starts at negative zero, so a period without repayment holds -0.0.
    double repayment = -0.0;
    // Every repayment dated on this period's payment date is summed. Two entries of 10 and 5 on
    // the same date give 15. The probe's 0.0 is ignored, since only dates are compared.
    const auto [first, last] = std::equal_range(
        amortization_schedule.begin(), amortization_schedule.end(), std::pair<Date, double>{e, 0.0},
        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = first; it != last; ++it) repayment += it->second;
    // The notional stored is the amount outstanding at the period start, before this period's
    // repayment.
    data.periods.push_back(AmortizingCouponPeriod{s, e, e, dcf, outstanding, repayment, coupon});
    outstanding -= repayment;
    // for_each_period cannot stop early, so the first overpayment is kept and any later ones are
    // ignored.
    if (auto kept = check_outstanding(outstanding, t.face_value, e); !kept && !overpaid)
      overpaid = Error{kept.error()};
  });
  if (overpaid) return *overpaid;
  // The face less every repayment. Face 100 with repayments of 30 and 20 leaves 50 to redeem at
  // maturity.
  data.final_redemption = outstanding;
  return common(std::move(data), t);
}

// Part of each coupon is capitalised into the notional, so later periods accrue on a larger
// amount.
Result<BondInstrument> build_bond(const BondTerms& t, const PIKBondTerms& kind) {
  Result<std::vector<Date>> listed = bond_dates(t);
  if (!listed) return Error{listed.error()};
  const std::vector<Date>& dates = *listed;
  const double coupon = kind.coupon;
  const double pik_fraction = kind.pik_fraction;
  PIKBondData data{coupon, t.frequency, pik_fraction, {}, 0.0};
  data.periods.reserve(dates.size());
  double notional = t.face_value;
  for_each_period(dates, t.convention, [&](Date s, Date e, double dcf) {
    // The notional recorded is the one at period start, before this period's capitalisation.
    data.periods.push_back(PIKCouponPeriod{s, e, e, dcf, notional, coupon, pik_fraction});
    // Face 100, coupon 0.06, dcf 0.5 and pik_fraction 0.5 add 1.5, giving 101.5. check_kind
    // repeats the same operations in the same order, so the bits agree.
    notional = ((coupon * notional) * dcf) * pik_fraction + notional;
  });
  // The notional after the last period's capitalisation.
  data.final_notional = notional;
  return common(std::move(data), t);
}

// Coupon periods here store no year fraction of their own, so the per-period dcf is discarded.
// Each period holds only its fixing sub-periods.
Result<BondInstrument> build_bond(const BondTerms& t, const SubPeriodFRNTerms& kind) {
  Result<std::vector<Date>> listed = bond_dates(t);
  if (!listed) return Error{listed.error()};
  const std::vector<Date>& dates = *listed;
  SubPeriodFRNData data{kind.spread, t.frequency, kind.fixing_frequency, {}};
  data.periods.reserve(dates.size());
  std::optional<Error> failed;
  for_each_period(dates, t.convention, [&](Date s, Date e, double) {
    Result<std::vector<SubPeriod>> subs =
        sub_periods_of(s, e, kind.fixing_frequency, t.calendar, t.modifier, t.convention);
    if (!subs) {
      // Only the first sub-schedule failure is kept. The remaining periods are skipped, and the
      // error is returned after the loop.
      if (!failed) failed = Error{subs.error()};
      return;
    }
    data.periods.push_back(SubPeriodCouponPeriod{s, e, e, std::move(*subs)});
  });
  if (failed) return *failed;
  return common(std::move(data), t);
}

// Called both at construction and again by check_kind, so a stored instrument meets the same rule.
Result<void> check_cap_floor_terms(const std::optional<double>& cap_rate,
                                   const std::optional<double>& floor_rate, double vol) {
  if (!cap_rate && !floor_rate) {
    return unexpected("CappedFloored requires at least one of cap_rate or floor_rate");
  }
  // A negative volatility would price the options below their intrinsic value; zero gives it.
  return models::check_vol(vol);
}

// The cap and floor terms are checked before any schedule is built.
Result<BondInstrument> build_bond(const BondTerms& t, const CappedFlooredTerms& kind) {
  if (auto checked = check_cap_floor_terms(kind.cap_rate, kind.floor_rate, kind.vol); !checked)
    return unexpected(checked.error());
  Result<std::vector<Date>> listed = bond_dates(t);
  if (!listed) return Error{listed.error()};
  const std::vector<Date>& dates = *listed;
  const std::optional<Frequency>& fixing_frequency = kind.fixing_frequency;
  // Sub-periods are built only when a fixing frequency is given and differs from the coupon
  // frequency. Otherwise each period fixes once, and its sub_periods stay empty.
  const bool with_sub_periods = fixing_frequency && *fixing_frequency != t.frequency;
  CappedFlooredData data{kind.spread,     t.frequency, fixing_frequency, kind.cap_rate,
                         kind.floor_rate, kind.vol,    kind.vol_model,   {}};
  data.periods.reserve(dates.size());
  std::optional<Error> failed;
  for_each_period(dates, t.convention, [&](Date s, Date e, double dcf) {
    CappedFlooredCouponPeriod p{s, e, e, dcf, std::nullopt, std::nullopt};
    if (with_sub_periods) {
      Result<std::vector<SubPeriod>> subs =
          sub_periods_of(s, e, *fixing_frequency, t.calendar, t.modifier, t.convention);
      if (!subs) {
        if (!failed) failed = Error{subs.error()};
        return;
      }
      p.sub_periods = std::move(*subs);
    }
    data.periods.push_back(std::move(p));
  });
  if (failed) return *failed;
  return common(std::move(data), t);
}

namespace {

// The same number in every bit, so that a copy that agrees gives every figure the same bits.
bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// The comparison goes through same, so a NaN never agrees with itself, and 0.0 and -0.0 disagree
// by sign.
Result<void> check_copy(const std::string& copy, double copy_value, std::string_view field,
                        double value) {
  if (same(copy_value, value)) return {};
  return unexpected(copy + " is " + format_plain(copy_value) + " but " + std::string(field) +
                    " is " + format_plain(value));
}

// A period's dates in order (a schedule's periods never end before they start).
Result<void> check_period_dates(const std::string& at, Date start, Date end) {
  // The at prefix yields names such as "periods[3].start" and "periods[3].end" in the error.
  return check_date_order(start, end, at + "start", at + "end");
}

// The dates and year fraction of a period as construction works them out: the day-count failure
// is the error construction gives, a stored fraction other than the one worked out the copy's
// error.
Result<void> check_dcf(const std::string& at, DayCountConvention convention, Date start, Date end,
                       double dcf) {
  // The day count is run with default options first, so an unsupported convention is reported with
  // a "convention: " prefix before any comparison.
  if (auto ordered = check_period_dates(at, start, end); !ordered) return ordered;
  const Result<double> f = calendar::dcf(convention, start, end, calendar::DcfOptions{});
  if (!f) return unexpected("convention: " + f.error());
  // Recomputed exactly as for_each_period computes it, so a bond built here always passes.
  const double worked_out = cashflows::year_fraction(convention, start, end);
  if (same(dcf, worked_out)) return {};
  return unexpected(at + "dcf is " + format_plain(dcf) + " but the convention gives " +
                    format_plain(worked_out) + " from " + start.to_string() + " to " +
                    end.to_string());
}

Result<void> check_sub_period_dcfs(const std::string& at, DayCountConvention convention,
                                   const std::vector<SubPeriod>& subs) {
  for (std::size_t j = 0; j < subs.size(); ++j) {
    // The names become "periods[i].sub_periods[j].start" and similar.
    const std::string sub = at + "sub_periods[" + std::to_string(j) + "].";
    if (auto r = check_dcf(sub, convention, subs[j].start, subs[j].end, subs[j].dcf); !r) return r;
  }
  return {};
}

// The kind's own checks and copies, period by period.
Result<void> check_kind(const BondInstrument& bond) {
  const DayCountConvention convention = bond.convention;
  // Produces the message prefix "periods[i]." for the field checks below.
  const auto at = [](std::size_t i) { return "periods[" + std::to_string(i) + "]."; };
  // Each variant alternative gets its own checks, and the generic lambda at the end takes every
  // kind not named before it.
  return std::visit(
      Overloaded{
          [&](const BillData& d) -> Result<void> {
            if (auto r =
                    check_date_order(bond.effective, bond.termination, "effective", "termination");
                !r)
              return r;
            // The bill's copies of the bond's maturity and face value.
            if (d.maturity != bond.termination) {
              return unexpected("the bill's maturity is " + d.maturity.to_string() +
                                " but the bond's termination is " + bond.termination.to_string());
            }
            return check_copy("the bill's face_value", d.face_value, "the bond's face_value",
                              bond.face_value);
          },
          [&](const ZeroCouponBondData& d) -> Result<void> {
            if (auto r =
                    check_date_order(bond.effective, bond.termination, "effective", "termination");
                !r)
              return r;
            // The same rule as at construction, re-applied to the stored issue price.
            return check_issue_price(d.issue_price, bond.face_value);
          },
          [&](const SubPeriodFRNData& d) -> Result<void> {
            // These coupon periods hold no dcf, so only their date order and their sub-periods'
            // fractions are checked.
            for (std::size_t i = 0; i < d.periods.size(); ++i) {
              const SubPeriodCouponPeriod& p = d.periods[i];
              if (auto r = check_period_dates(at(i), p.start, p.end); !r) return r;
              if (auto r = check_sub_period_dcfs(at(i), convention, p.sub_periods); !r) return r;
            }
            return {};
          },
          [&](const CappedFlooredData& d) -> Result<void> {
            // Rejects a stored bond that has lost both its cap and its floor, or whose volatility
            // fails the model check.
            if (auto r = check_cap_floor_terms(d.cap_rate, d.floor_rate, d.vol); !r) return r;
            for (std::size_t i = 0; i < d.periods.size(); ++i) {
              const CappedFlooredCouponPeriod& p = d.periods[i];
              if (auto r = check_dcf(at(i), convention, p.start, p.end, p.dcf); !r) return r;
              if (!p.sub_periods) continue;
              if (auto r = check_sub_period_dcfs(at(i), convention, *p.sub_periods); !r) return r;
            }
            return {};
          },
          [&](const PIKBondData& d) -> Result<void> {
            // Each period's notional is the face value with the coupons capitalised before it,
            // worked out as construction works it out.
            double notional = bond.face_value;
            // This field name is reported in the message and becomes the grown description after
            // the first period.
            std::string grown = "face_value";
            for (std::size_t i = 0; i < d.periods.size(); ++i) {
              const PIKCouponPeriod& p = d.periods[i];
              if (auto r = check_dcf(at(i), convention, p.start, p.end, p.dcf); !r) return r;
              if (auto r = check_copy(at(i) + "coupon_rate", p.coupon_rate, "coupon", d.coupon); !r)
                return r;
              if (auto r = check_copy(at(i) + "pik_fraction", p.pik_fraction, "pik_fraction",
                                      d.pik_fraction);
                  !r)
                return r;
              if (auto r = check_copy(at(i) + "notional", p.notional, grown, notional); !r)
                return r;
              // The same expression and order as at construction, so the recomputed notional
              // matches the stored one bit for bit.
              notional = ((d.coupon * notional) * p.dcf) * d.pik_fraction + notional;
              grown = "face_value with the coupons capitalised to it";
            }
            // After the loop, this is the notional that follows the last capitalisation.
            return check_copy("final_notional", d.final_notional, grown, notional);
          },
          [&](const AmortizingBondData& d) -> Result<void> {
            // Each period's notional is the face value less the repayments before it, worked out
            // as construction works it out, and none may pass the face value.
            double outstanding = bond.face_value;
            std::string left = "face_value";
            for (std::size_t i = 0; i < d.periods.size(); ++i) {
              const AmortizingCouponPeriod& p = d.periods[i];
              if (auto r = check_dcf(at(i), convention, p.start, p.end, p.dcf); !r) return r;
              if (auto r = check_copy(at(i) + "coupon_rate", p.coupon_rate, "coupon", d.coupon); !r)
                return r;
              if (auto r = check_copy(at(i) + "notional", p.notional, left, outstanding); !r)
                return r;
              // The 0.0 bound does not refuse the -0.0 that construction stores for periods
              // without a repayment, since -0.0 < 0.0 is false.
              if (p.principal_repayment < 0.0) {
                return unexpected(at(i) + "principal_repayment is " +
                                  format_plain(p.principal_repayment) +
                                  ": a repayment must be at least 0");
              }
              outstanding -= p.principal_repayment;
              // The same tolerance as at construction, reported at the period's end date.
              if (auto r = check_outstanding(outstanding, bond.face_value, p.end); !r) return r;
              left = "face_value less the principal repayments before it";
            }
            // The stored redemption must equal, bit for bit, what is left after all repayments.
            return check_copy("final_redemption", d.final_redemption,
                              "face_value less every principal repayment", outstanding);
          },
          [&](const auto& d) -> Result<void> {
            // Fixed-rate, floating-rate and step-up periods: their dates and year fraction.
            for (std::size_t i = 0; i < d.periods.size(); ++i) {
              const auto& p = d.periods[i];
              if (auto r = check_dcf(at(i), convention, p.start, p.end, p.dcf); !r) return r;
            }
            return {};
          },
      },
      bond.variant);
}

}  // namespace

namespace {

// Names the bond terms that produced the expected dates in mismatch messages.
constexpr const char* kScheduleTerms =
    "the schedule of effective, termination, frequency, calendar and modifier";

// The periods' dates against those `dates` give: their count, each start and end, and each
// payment on its end. `what` names the schedule for the message.
template <class Periods>
Result<void> check_period_dates_against(const std::string& at, const Periods& periods,
                                        const std::vector<Date>& dates, const char* what) {
  // n dates give n - 1 periods, and an empty date list gives none.
  const std::size_t n = dates.empty() ? 0 : dates.size() - 1;
  if (periods.size() != n) {
    return unexpected(at + "periods holds " + std::to_string(periods.size()) +
                      " coupon periods but " + what + " gives " + std::to_string(n));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = periods[i];
    const std::string here = at + "periods[" + std::to_string(i) + "]";
    // Period i must run exactly from dates[i] to dates[i + 1]. The first mismatch is reported with
    // both spans.
    if (p.start != dates[i] || p.end != dates[i + 1]) {
      return unexpected(here + " runs from " + p.start.to_string() + " to " + p.end.to_string() +
                        " but " + what + " gives " + dates[i].to_string() + " to " +
                        dates[i + 1].to_string());
    }
  }
  return {};
}

// Construction sets each payment to the period end. Any other payment date is refused, and the
// first one found is reported.
template <class Periods>
Result<void> check_payments(const Periods& periods) {
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const auto& p = periods[i];
    if (p.payment == p.end) continue;
    return unexpected("periods[" + std::to_string(i) + "].payment is " + p.payment.to_string() +
                      " but its end is " + p.end.to_string());
  }
  return {};
}

// The sub-periods of a coupon period against those its fixing frequency gives.
Result<void> check_sub_periods(const BondInstrument& bond, std::size_t i, Date start, Date end,
                               Frequency fixing_frequency, const std::vector<SubPeriod>& subs) {
  // The sub-schedule is regenerated from the coupon period's stored dates, with the bond's
  // calendar, modifier and convention.
  Result<std::vector<Date>> listed =
      schedule_dates("Sub-period schedule error: ", start, end, fixing_frequency, bond.calendar,
                     bond.modifier, bond.convention);
  if (!listed) return unexpected(listed.error());
  const std::string at = "periods[" + std::to_string(i) + "].sub_";
  // Named as sub-periods: "periods[i].sub_periods holds ..." and "periods[i].sub_periods[j] ...".
  return check_period_dates_against(at, subs, *listed,
                                    "the schedule of its dates and fixing_frequency");
}

// The coupon periods (and sub-periods) against the bond's schedule.
Result<void> check_schedule(const BondInstrument& bond) {
  return with_periods(bond.variant, Result<void>{}, [&](const auto& d) -> Result<void> {
    // The bond's schedule is regenerated from its stored fields and frequency. The stored periods
    // must match it in count, dates and payments.
    Result<std::vector<Date>> listed =
        schedule_dates("Schedule error: ", bond.effective, bond.termination, d.frequency,
                       bond.calendar, bond.modifier, bond.convention);
    if (!listed) return unexpected(listed.error());
    if (auto r = check_period_dates_against("", d.periods, *listed, kScheduleTerms); !r) return r;
    if (auto r = check_payments(d.periods); !r) return r;
    using Kind = std::decay_t<decltype(d)>;
    if constexpr (std::is_same_v<Kind, SubPeriodFRNData>) {
      for (std::size_t i = 0; i < d.periods.size(); ++i) {
        const SubPeriodCouponPeriod& p = d.periods[i];
        if (auto r = check_sub_periods(bond, i, p.start, p.end, d.fixing_frequency, p.sub_periods);
            !r)
          return r;
      }
    } else if constexpr (std::is_same_v<Kind, CappedFlooredData>) {
      // The same rule construction uses. A mismatch either way is refused before the sub-periods
      // are compared.
      const bool with_sub_periods = d.fixing_frequency && *d.fixing_frequency != d.frequency;
      for (std::size_t i = 0; i < d.periods.size(); ++i) {
        const CappedFlooredCouponPeriod& p = d.periods[i];
        if (p.sub_periods.has_value() != with_sub_periods) {
          return unexpected("periods[" + std::to_string(i) + "]" +
                            (with_sub_periods ? " has no sub_periods but fixing_frequency differs "
                                                "from frequency"
                                              : " has sub_periods but fixing_frequency is absent "
                                                "or equal to frequency"));
        }
        if (!with_sub_periods) continue;
        if (auto r =
                check_sub_periods(bond, i, p.start, p.end, *d.fixing_frequency, *p.sub_periods);
            !r)
          return r;
      }
    }
    return {};
  });
}

}  // namespace

// The first failure is returned, taking the kind's checks, then the date lags, then the schedule,
// in that order.
Result<void> check(const BondInstrument& bond) {
  if (auto r = check_kind(bond); !r) return r;
  if (auto r = check_date_lags(bond); !r) return r;
  return check_schedule(bond);
}

// Only a face value of exactly 0 is refused, and any other value passes. The caller supplies the
// consequence that explains the refusal.
Result<void> check_face_value(const BondInstrument& bond, std::string_view consequence) {
  if (bond.face_value != 0.0) return {};
  return unexpected("the bond's face_value is 0: " + std::string(consequence));
}

}  // namespace korb::instruments::credit
