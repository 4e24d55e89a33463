// SPDX-License-Identifier: MIT
#include "instruments/rates/cap_floor.hpp"

#include "calendar/business_calendar.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"

namespace korb::instruments::rates {

namespace {

// One priced period: its dates, forward F, discount factor D, year fraction and caplet value
// per unit of notional and year fraction.
struct Caplet {
  Date start;
  Date end;
  Number forward;
  Number df;
  double dcf;
  Number value;
};

// Calls f(Caplet&&) for each period of the cap's schedule, in order.
template <class F>
void for_each_caplet(const CapFloor& cap, const CurveQuery& disc, const CurveQuery& forecast, F f) {
  Result<calendar::Schedule> schedule = calendar::Schedule::try_new(
      cap.effective, cap.termination, cap.frequency, calendar::BusinessCalendar::weekends_only(),
      calendar::Adjuster::ModifiedFollowing, std::nullopt, std::nullopt, std::nullopt,
      calendar::StubInference::ShortFront);
  if (!schedule) internal_error("CapFloor: failed to build schedule: " + schedule.error());
  const std::vector<Date>& unadjusted = schedule->unadjusted_dates();
  const std::vector<Date>& adjusted = schedule->adjusted_dates();
  const std::size_t n = unadjusted.size() < 2 ? 0 : unadjusted.size() - 1;
  const double k = cap.strike / 100.0;
  const bool is_cap = cap.cap_floor_type == CapFloorType::Cap;
  for (std::size_t p = 0; p < n; ++p) {
    const Date start = adjusted[checked_index(p, adjusted.size())];
    const Date end = adjusted[checked_index(p + 1, adjusted.size())];
    Number forward = forecast.forward_rate(start, end);
    Number df = disc.discount_factor(end);
    const double dcf = cashflows::year_fraction(cap.convention, start, end);
    const double t = static_cast<double>(days_between(cap.effective, start)) / 365.0;
    Number value = models::caplet(cap.model, forward, is_cap, k, cap.vol, t);
    f(Caplet{start, end, std::move(forward), std::move(df), dcf, std::move(value)});
  }
}

}  // namespace

Number npv(const CapFloor& cap, const CurveQuery& disc, const CurveQuery& forecast) {
  Number total = 0.0;
  for_each_caplet(cap, disc, forecast, [&](Caplet&& c) {
    total = std::move(total) + ((std::move(c.df) * c.dcf) * cap.notional) * std::move(c.value);
  });
  return total;
}

std::vector<cashflows::CashflowRow> cashflows(const CapFloor& cap, const CurveQuery& disc,
                                              const CurveQuery& forecast) {
  std::vector<cashflows::CashflowRow> rows;
  const char* type = cap.cap_floor_type == CapFloorType::Cap ? "Caplet" : "Floorlet";
  for_each_caplet(cap, disc, forecast, [&](Caplet&& c) {
    cashflows::CashflowRow row;
    row.period_type = type;
    row.start = c.start;
    row.end = c.end;
    row.payment = c.end;
    row.currency = cap.currency;
    row.notional = cap.notional;
    row.rate = autodiff::real(c.forward);
    row.spread = cap.vol;
    row.dcf = c.dcf;
    row.cashflow = std::move(c.value) * (cap.notional * c.dcf);
    row.npv = c.df * row.cashflow;
    row.df = std::move(c.df);
    rows.push_back(std::move(row));
  });
  return rows;
}

}  // namespace korb::instruments::rates
