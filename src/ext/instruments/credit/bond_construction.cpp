// SPDX-License-Identifier: MIT
// Construction of the nine bond kinds: seven on a schedule, the bill and the zero-coupon bond
// without one.

#include <algorithm>

#include "calendar/schedule.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"
#include "instruments/credit/bond.hpp"

namespace korb::instruments::credit {

namespace {

using calendar::Schedule;
using calendar::StubInference;

/// The adjusted boundary dates of a bond or sub-period schedule; a failure is the internal error
/// `context: "message"`.
std::vector<Date> schedule_dates(const char* context, Date effective, Date termination,
                                 Frequency frequency, const BusinessCalendar& calendar,
                                 Adjuster modifier) {
  Result<Schedule> s =
      Schedule::try_new(effective, termination, frequency, calendar, modifier, std::nullopt,
                        std::nullopt, std::nullopt, StubInference::ShortFront);
  if (!s) internal_error(std::string(context) + ": \"" + s.error() + "\"");
  // One period per pair of consecutive dates; fewer than two dates give none.
  if (s->unadjusted_dates().size() < 2) return {};
  return s->adjusted_dates();
}

/// Calls make(start, end, dcf) for each period of the dates, in order.
template <class Make>
void for_each_period(const std::vector<Date>& dates, DayCountConvention convention, Make make) {
  for (std::size_t i = 0; i + 1 < dates.size(); ++i) {
    const Date start = dates[i];
    const Date end = dates[i + 1];
    make(start, end, cashflows::year_fraction(convention, start, end));
  }
}

std::vector<SubPeriod> sub_periods_of(const char* context, Date start, Date end,
                                      Frequency fixing_frequency, const BusinessCalendar& calendar,
                                      Adjuster modifier, DayCountConvention convention) {
  const std::vector<Date> dates =
      schedule_dates(context, start, end, fixing_frequency, calendar, modifier);
  std::vector<SubPeriod> out;
  out.reserve(dates.empty() ? 0 : dates.size() - 1);
  for_each_period(dates, convention, [&](Date s, Date e, double dcf) {
    out.push_back(SubPeriod{s, e, dcf, std::nullopt});
  });
  return out;
}

BondInstrument common(BondVariant variant, Date effective, Date termination,
                      int32_t settlement_days, int32_t ex_div_days, double face_value,
                      BusinessCalendar calendar, std::string currency,
                      DayCountConvention convention, DayCountConvention accrued_convention,
                      Adjuster modifier) {
  return BondInstrument{std::move(variant),  effective,   termination,
                        settlement_days,     ex_div_days, std::move(calendar),
                        std::move(currency), convention,  accrued_convention,
                        face_value,          modifier,    effective};
}

void sort_by_date(std::vector<std::pair<Date, double>>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace

BondInstrument new_fixed_rate(Date effective, Date termination, Frequency frequency,
                              int32_t settlement_days, int32_t ex_div_days, double coupon,
                              double face_value, BusinessCalendar calendar, std::string currency,
                              DayCountConvention convention, DayCountConvention accrued_convention,
                              Adjuster modifier) {
  const std::vector<Date> dates = schedule_dates("Failed to generate bond schedule", effective,
                                                 termination, frequency, calendar, modifier);
  FixedRateBondData data{coupon, frequency, {}};
  data.periods.reserve(dates.size());
  for_each_period(dates, convention, [&](Date s, Date e, double dcf) {
    data.periods.push_back(BondCouponPeriod{s, e, e, dcf});
  });
  return common(std::move(data), effective, termination, settlement_days, ex_div_days, face_value,
                std::move(calendar), std::move(currency), convention, accrued_convention, modifier);
}

BondInstrument new_float_rate_note(Date effective, Date termination, Frequency frequency,
                                   int32_t settlement_days, int32_t ex_div_days, double spread,
                                   double face_value, BusinessCalendar calendar,
                                   std::string currency, DayCountConvention convention,
                                   DayCountConvention accrued_convention, Adjuster modifier,
                                   std::optional<int32_t> fixing_lag) {
  const std::vector<Date> dates = schedule_dates("Failed to generate FRN schedule", effective,
                                                 termination, frequency, calendar, modifier);
  FloatRateNoteData data{spread, frequency, {}, fixing_lag.value_or(2)};
  data.periods.reserve(dates.size());
  for_each_period(dates, convention, [&](Date s, Date e, double dcf) {
    data.periods.push_back(BondFloatPeriod{s, e, e, dcf, std::nullopt});
  });
  return common(std::move(data), effective, termination, settlement_days, ex_div_days, face_value,
                std::move(calendar), std::move(currency), convention, accrued_convention, modifier);
}

BondInstrument new_bill(Date effective, Date termination, int32_t settlement_days,
                        double face_value, BusinessCalendar calendar, std::string currency,
                        DayCountConvention convention) {
  return common(BillData{termination, face_value}, effective, termination, settlement_days, 0,
                face_value, std::move(calendar), std::move(currency), convention, convention,
                Adjuster::Following);
}

BondInstrument new_zero_coupon(Date effective, Date termination, Frequency frequency,
                               int32_t settlement_days, double issue_price, double face_value,
                               BusinessCalendar calendar, std::string currency,
                               DayCountConvention convention) {
  return common(ZeroCouponBondData{issue_price, frequency}, effective, termination, settlement_days,
                0, face_value, std::move(calendar), std::move(currency), convention, convention,
                Adjuster::Actual);
}

BondInstrument new_step_up(Date effective, Date termination,
                           std::vector<std::pair<Date, double>> coupon_schedule,
                           Frequency frequency, int32_t settlement_days, int32_t ex_div_days,
                           double face_value, BusinessCalendar calendar, std::string currency,
                           DayCountConvention convention, DayCountConvention accrued_convention,
                           Adjuster modifier) {
  const std::vector<Date> dates =
      schedule_dates("Failed to generate step-up bond schedule", effective, termination, frequency,
                     calendar, modifier);
  sort_by_date(coupon_schedule);
  StepUpBondData data{frequency, {}};
  data.periods.reserve(dates.size());
  for_each_period(dates, convention, [&](Date s, Date e, double dcf) {
    // The last pair dated on or before the start: the one before the first pair dated after it.
    const auto after = std::upper_bound(coupon_schedule.begin(), coupon_schedule.end(), s,
                                        [](Date d, const auto& p) { return d < p.first; });
    const double rate = after == coupon_schedule.begin() ? 0.0 : std::prev(after)->second;
    data.periods.push_back(StepUpCouponPeriod{s, e, e, dcf, rate});
  });
  return common(std::move(data), effective, termination, settlement_days, ex_div_days, face_value,
                std::move(calendar), std::move(currency), convention, accrued_convention, modifier);
}

BondInstrument new_amortizing(Date effective, Date termination,
                              std::vector<std::pair<Date, double>> amortization_schedule,
                              Frequency frequency, int32_t settlement_days, int32_t ex_div_days,
                              double coupon, double face_value, BusinessCalendar calendar,
                              std::string currency, DayCountConvention convention,
                              DayCountConvention accrued_convention, Adjuster modifier) {
  const std::vector<Date> dates =
      schedule_dates("Failed to generate amortizing bond schedule", effective, termination,
                     frequency, calendar, modifier);
  sort_by_date(amortization_schedule);
  AmortizingBondData data{coupon, frequency, {}, 0.0};
  data.periods.reserve(dates.size());
  double outstanding = face_value;
  for_each_period(dates, convention, [&](Date s, Date e, double dcf) {
    // The sum starts at negative zero, so a period without repayment holds -0.0.
    double repayment = -0.0;
    const auto [first, last] = std::equal_range(
        amortization_schedule.begin(), amortization_schedule.end(), std::pair<Date, double>{e, 0.0},
        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = first; it != last; ++it) repayment += it->second;
    data.periods.push_back(AmortizingCouponPeriod{s, e, e, dcf, outstanding, repayment, coupon});
    outstanding -= repayment;
  });
  data.final_redemption = outstanding;
  return common(std::move(data), effective, termination, settlement_days, ex_div_days, face_value,
                std::move(calendar), std::move(currency), convention, accrued_convention, modifier);
}

BondInstrument new_pik(Date effective, Date termination, Frequency frequency,
                       int32_t settlement_days, int32_t ex_div_days, double coupon,
                       double pik_fraction, double face_value, BusinessCalendar calendar,
                       std::string currency, DayCountConvention convention,
                       DayCountConvention accrued_convention, Adjuster modifier) {
  const std::vector<Date> dates = schedule_dates("Failed to generate PIK bond schedule", effective,
                                                 termination, frequency, calendar, modifier);
  PIKBondData data{coupon, frequency, pik_fraction, {}, 0.0};
  data.periods.reserve(dates.size());
  double notional = face_value;
  for_each_period(dates, convention, [&](Date s, Date e, double dcf) {
    data.periods.push_back(PIKCouponPeriod{s, e, e, dcf, notional, coupon, pik_fraction});
    notional = ((coupon * notional) * dcf) * pik_fraction + notional;
  });
  data.final_notional = notional;
  return common(std::move(data), effective, termination, settlement_days, ex_div_days, face_value,
                std::move(calendar), std::move(currency), convention, accrued_convention, modifier);
}

BondInstrument new_sub_period_frn(Date effective, Date termination, Frequency frequency,
                                  Frequency fixing_frequency, int32_t settlement_days,
                                  int32_t ex_div_days, double spread, double face_value,
                                  BusinessCalendar calendar, std::string currency,
                                  DayCountConvention convention,
                                  DayCountConvention accrued_convention, Adjuster modifier) {
  const std::vector<Date> dates = schedule_dates("Failed to generate coupon schedule", effective,
                                                 termination, frequency, calendar, modifier);
  SubPeriodFRNData data{spread, frequency, fixing_frequency, {}};
  data.periods.reserve(dates.size());
  for_each_period(dates, convention, [&](Date s, Date e, double) {
    data.periods.push_back(
        SubPeriodCouponPeriod{s, e, e,
                              sub_periods_of("Failed to generate sub-period schedule", s, e,
                                             fixing_frequency, calendar, modifier, convention)});
  });
  return common(std::move(data), effective, termination, settlement_days, ex_div_days, face_value,
                std::move(calendar), std::move(currency), convention, accrued_convention, modifier);
}

BondInstrument new_capped_floored(Date effective, Date termination, Frequency frequency,
                                  std::optional<Frequency> fixing_frequency,
                                  std::optional<double> cap_rate, std::optional<double> floor_rate,
                                  double spread, double vol, VolModel vol_model,
                                  int32_t settlement_days, int32_t ex_div_days, double face_value,
                                  BusinessCalendar calendar, std::string currency,
                                  DayCountConvention convention,
                                  DayCountConvention accrued_convention, Adjuster modifier) {
  if (!cap_rate && !floor_rate) {
    internal_error("CappedFloored requires at least one of cap_rate or floor_rate");
  }
  const std::vector<Date> dates =
      schedule_dates("Failed to generate capped/floored coupon schedule", effective, termination,
                     frequency, calendar, modifier);
  const bool with_sub_periods = fixing_frequency && *fixing_frequency != frequency;
  CappedFlooredData data{spread,     frequency, fixing_frequency, cap_rate,
                         floor_rate, vol,       vol_model,        {}};
  data.periods.reserve(dates.size());
  for_each_period(dates, convention, [&](Date s, Date e, double dcf) {
    CappedFlooredCouponPeriod p{s, e, e, dcf, std::nullopt, std::nullopt};
    if (with_sub_periods) {
      p.sub_periods = sub_periods_of("Failed to generate sub-period schedule for capped/floored", s,
                                     e, *fixing_frequency, calendar, modifier, convention);
    }
    data.periods.push_back(std::move(p));
  });
  return common(std::move(data), effective, termination, settlement_days, ex_div_days, face_value,
                std::move(calendar), std::move(currency), convention, accrued_convention, modifier);
}

}  // namespace korb::instruments::credit
