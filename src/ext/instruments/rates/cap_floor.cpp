// SPDX-License-Identifier: MIT
#include "instruments/rates/cap_floor.hpp"

#include "calendar/instrument_calendar.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"

namespace korb::instruments::rates {

namespace {

// The periods of the cap's schedule: modified following on the default instrument calendar
// (weekends only), short front stub; period p runs from adjusted date p to adjusted date p + 1.
Result<std::vector<CapletPeriod>> build_periods(const CapFloor& cap) {
  // A schedule that cannot be built is returned as a Result instead of being raised, so a bad pair
  // of dates only fails when the cap is valued (schedule_status, or periods() inside npv and
  // cashflows).
  Result<calendar::Schedule> schedule = calendar::Schedule::try_new(
      cap.effective, cap.termination, cap.frequency, calendar::default_instrument_calendar(),
      calendar::Adjuster::ModifiedFollowing, std::nullopt, std::nullopt, std::nullopt,
      calendar::StubInference::ShortFront);
  if (!schedule) return unexpected("CapFloor: failed to build schedule: " + schedule.error());
  const std::vector<Date>& unadjusted = schedule->unadjusted_dates();
  const std::vector<Date>& adjusted = schedule->adjusted_dates();
  // N dates give N - 1 periods: a one-year quarterly cap has 5 dates and 4 periods. Fewer than two
  // dates give no periods, so size() - 1 cannot wrap around when the vector is empty.
  const std::size_t n = unadjusted.size() < 2 ? 0 : unadjusted.size() - 1;
  std::vector<CapletPeriod> periods;
  periods.reserve(n);
  for (std::size_t p = 0; p < n; ++p) {
    // Only the count comes from the unadjusted dates; each period's start and end are adjusted
    // dates, and checked_index guards both reads of the adjusted vector.
    const Date start = adjusted[checked_index(p, adjusted.size())];
    const Date end = adjusted[checked_index(p + 1, adjusted.size())];
    periods.push_back(CapletPeriod{start, end});
  }
  return periods;
}

// One priced period: its forward F, discount factor D, year fraction and caplet value per unit
// of notional and year fraction.
struct Caplet {
  // This refers into the periods vector, so a Caplet is only valid inside the callback that
  // receives it.
  const CapletPeriod& period;
  Number forward;
  Number df;
  double dcf;
  Number value;
};

// Calls f(Caplet&&) for each period paid on or after the valuation date, in order: a caplet
// paid before it is gone and worth nothing today, while one paid on it still counts.
template <class F>
void for_each_caplet(const CapFloor& cap, const std::vector<CapletPeriod>& periods,
                     const CurveQuery& disc, const CurveQuery& forecast, F f) {
  // The percent strike becomes a decimal here: 3.0 becomes 0.03, the unit of the forward it is
  // compared with.
  const double k = cap.strike / 100.0;
  const bool is_cap = cap.cap_floor_type == CapFloorType::Cap;
  // The clock is built once per call, so every caplet measures its time from the same today: the
  // discount curve's first date, or `effective` when the curve has none.
  const models::CapletClock clock = caplet_clock(cap, disc);
  for (const CapletPeriod& p : periods) {
    // The test is strict, so a period ending exactly today is still valued; check_year_fractions
    // skips periods by the same test.
    if (p.end < clock.today()) continue;
    Number forward = forecast.forward_rate(p.start, p.end);
    Number df = disc.discount_factor(p.end);
    const double dcf = cashflows::year_fraction(cap.convention, p.start, p.end);
    const double time = clock.time_to_fixing(p.start);
    // This is the value per unit of notional and year fraction; callers scale it by dcf and
    // notional and discount it by df.
    Number value = models::caplet(cap.model, forward, is_cap, k, cap.vol, time);
    f(Caplet{p, std::move(forward), std::move(df), dcf, std::move(value)});
  }
}

}  // namespace

models::CapletClock caplet_clock(const CapFloor& cap, const CurveQuery& disc) {
  return models::CapletClock(disc, cap.effective);
}

// periods_ is built from the member cap_, not from the moved-from parameter. This only works
// because cap_ is declared before periods_ and so is initialised first.
ScheduledCapFloor::ScheduledCapFloor(CapFloor cap)
    : cap_(std::move(cap)), periods_(build_periods(cap_)) {}

Result<void> ScheduledCapFloor::check_year_fractions(const CurveQuery& disc) const {
  // A failed schedule counts as success here; npv and cashflows report it instead.
  if (!periods_) return {};
  // This uses the same today as for_each_caplet, so exactly the periods that would be valued are
  // checked.
  const Date today = caplet_clock(cap_, disc).today();
  for (const CapletPeriod& p : *periods_) {
    if (p.end < today) continue;
    if (Result<void> f = calendar::check_dcf_without_options(cap_.convention, p.end, "PyCapFloor");
        !f)
      return f;
  }
  return {};
}

Result<void> ScheduledCapFloor::schedule_status() const {
  if (!periods_) return unexpected(periods_.error());
  return {};
}

const std::vector<CapletPeriod>& ScheduledCapFloor::periods() const {
  // A failed schedule here ends in internal_error, so callers must check schedule_status before
  // valuing.
  if (!periods_) internal_error(periods_.error());
  return *periods_;
}

Number ScheduledCapFloor::npv(const CurveQuery& disc, const CurveQuery& forecast) const {
  Number total = 0.0;
  for_each_caplet(cap_, periods(), disc, forecast, [&](Caplet&& c) {
    // Each caplet adds df x dcf x notional x value. For example, a value of 0.002, dcf 0.25,
    // notional 1,000,000 and df 0.98 add 490.
    total = std::move(total) + ((std::move(c.df) * c.dcf) * cap_.notional) * std::move(c.value);
  });
  return total;
}

std::vector<cashflows::CashflowRow> ScheduledCapFloor::cashflows(const CurveQuery& disc,
                                                                 const CurveQuery& forecast) const {
  std::vector<cashflows::CashflowRow> rows;
  const char* type = cap_.cap_floor_type == CapFloorType::Cap ? "Caplet" : "Floorlet";
  for_each_caplet(cap_, periods(), disc, forecast, [&](Caplet&& c) {
    cashflows::CashflowRow row;
    row.period_type = type;
    row.start = c.period.start;
    row.end = c.period.end;
    row.payment = c.period.end;
    row.currency = cap_.currency;
    row.notional = cap_.notional;
    // Only the real part of the forward goes into the row, and the spread column carries the cap's
    // vol.
    row.rate = autodiff::real(c.forward);
    row.spread = cap_.vol;
    row.dcf = c.dcf;
    // cashflow is the undiscounted payment; npv discounts it by the same df, so the rows' npv
    // values sum to the npv figure.
    row.cashflow = std::move(c.value) * (cap_.notional * c.dcf);
    row.npv = c.df * row.cashflow;
    row.df = std::move(c.df);
    rows.push_back(std::move(row));
  });
  return rows;
}

// The schedule is rebuilt on every call, and a schedule that fails here becomes the internal
// error.
Number npv(const CapFloor& cap, const CurveQuery& disc, const CurveQuery& forecast) {
  return ScheduledCapFloor(cap).npv(disc, forecast);
}

std::vector<cashflows::CashflowRow> cashflows(const CapFloor& cap, const CurveQuery& disc,
                                              const CurveQuery& forecast) {
  return ScheduledCapFloor(cap).cashflows(disc, forecast);
}

}  // namespace korb::instruments::rates
