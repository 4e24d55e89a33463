// SPDX-License-Identifier: MIT
#include "instruments/rates/future.hpp"

#include <limits>

#include "cashflows/year_fraction.hpp"
#include "core/input_rules.hpp"

namespace korb::instruments::rates {

// Under the Price quote the implied rate is (100 - price) / 100, so 95.25 gives 0.0475. Under the
// Rate quote the stored price is already that decimal rate and is taken as it stands. The
// convexity adjustment is then added, so 95.25 with an adjustment of 0.001 gives 0.0485.
double implied_rate(const IRFutureInstrument& f) {
  double base = 0.0;
  switch (f.quote_convention) {
    case QuoteConvention::Price:
      base = (100.0 - f.price) / 100.0;
      break;
    case QuoteConvention::Rate:
      base = f.price;
      break;
  }
  // An adjustment of zero, of either sign, adds positive zero.
  return base + (f.convexity_adjustment == 0.0 ? 0.0 : f.convexity_adjustment);
}

// Nothing is discounted: the value is the forward rate F less the implied rate R, times notional
// times dcf. For example, F 0.05, R 0.0475, notional 1,000,000 and dcf 0.25 give 0.0025 x 250,000
// = 625.
Number npv(const IRFutureInstrument& f, const CurveQuery& forecast) {
  const double dcf = cashflows::year_fraction(f.convention, f.start, f.end);
  Number fwd = forecast.forward_rate(f.start, f.end);
  const double r = implied_rate(f);
  // Only the forward is a Number, so it is the only term that carries curve sensitivities; the
  // implied rate and dcf enter as plain doubles.
  return (std::move(fwd) - r) * (f.notional * dcf);
}

Number rate(const IRFutureInstrument& f, const CurveQuery& forecast) {
  return forecast.forward_rate(f.start, f.end);
}

cashflows::CashflowRow to_cashflow_row(const IRFutureInstrument& f, const CurveQuery* forecast) {
  cashflows::CashflowRow row;
  row.period_type = "IRFuture";
  row.start = f.start;
  row.end = f.end;
  row.payment = f.end;
  row.notional = f.notional;
  row.rate = implied_rate(f);
  row.spread = f.convexity_adjustment;
  row.dcf = cashflows::year_fraction(f.convention, f.start, f.end);
  // Without a curve the row still carries its terms, but the cashflow is NaN rather than a made-up
  // value.
  row.cashflow =
      forecast != nullptr ? npv(f, *forecast) : Number(std::numeric_limits<double>::quiet_NaN());
  // A df of 1.0 keeps the row undiscounted, matching npv.
  row.df = Number(1.0);
  return row;
}

double spread(const IRFutureInstrument&) { return 0.0; }

Result<void> check(const IRFutureInstrument& x) {
  // The date order is checked first and its error is returned as is, so a contract with both
  // faults reports only the dates.
  if (auto r = check_date_order(x.start, x.end, "start", "end"); !r) return r;
  // No figure reads the volatility, but it is stored and handed on: one below 0 has no meaning.
  if (x.sigma) return check_number(*x.sigma, NumberRule::NonNegative, "sigma");
  return {};
}

}  // namespace korb::instruments::rates
