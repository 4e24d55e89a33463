// SPDX-License-Identifier: MIT
#pragma once

// Yields, yield- and curve-based risk measures and spreads of a bond. Yields and spreads are
// decimals per year; prices are currency amounts for the whole face value. Warning: none of
// these report a failed search: a yield or spread that cannot be found is 0.0.

#include <optional>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_options.hpp"

namespace korb::instruments::credit {

// ---- yield -----------------------------------------------------------------------------------

/// Returns the discount factor of yield `y` over `n` coupon periods of `f` per year: by the
/// convention's compounding, or periodic compounding (1 + y / f)^-n.
double ytm_df(YieldConvention convention, double y, double n, double f);
/// Returns the part of the period [start, end] still to run after `settlement`, in periods.
double ytm_stub_fraction(const BondInstrument& bond, Date settlement, Date start, Date end);
/// Returns the dirty price of the flows after `settlement` discounted at yield `y`.
double price_from_ytm(const BondInstrument& bond, Date settlement, YieldConvention convention,
                      double y);
namespace detail {
/// Returns `price_from_ytm` summed flow by flow: the reference of the closed form that a
/// fixed-rate bond's price takes.
double price_from_ytm_by_flows(const BondInstrument& bond, Date settlement,
                               YieldConvention convention, double y);
}  // namespace detail

/// Refuses a yield at which `price_from_ytm` gives no finite price: one whose discount factors
/// take a power of a base 1 + y / m that is not above 0 (m the compoundings a year: the coupon
/// frequency for "periodic"), a simple factor 1 / (1 + y t) whose denominator is not above 0 for
/// some flow t years away (a bill's "periodic" yield is simple), or a price that overflows.
Result<void> check_yield(const BondInstrument& bond, Date settlement, YieldConvention convention,
                         double y);

/// Returns the yield that reprices the clean price `clean`, or 0.0 when no search finds one; the
/// search reads a yield that `check_yield` refuses for want of discount factors as an unbounded
/// price, so the yield found always has them.
double ytm(const BondInstrument& bond, Date settlement, YieldConvention convention, double clean);

// ---- yield-based risk ------------------------------------------------------------------------

/// Returns the Macaulay duration (the flows' times in years weighted by their yield values) or
/// the modified duration -(1/P) dP/dy of `price_from_ytm` under `convention`, in years.
double duration_from_ytm(const BondInstrument& bond, Date settlement, DurationMetric metric,
                         YieldConvention convention, double y);
/// Returns the convexity (1/P) d2P/dy2 of `price_from_ytm` under `convention` at yield `y`.
double convexity_from_ytm(const BondInstrument& bond, Date settlement, YieldConvention convention,
                          double y);
/// Returns dP/dy at the yield of the curve's clean price, settling on `eval_date`.
double price_yield_sensitivity(const BondInstrument& bond, const CurveQuery& curve);

// ---- curve-based risk ------------------------------------------------------------------------

/// Returns the effective duration on the curve, settling on `settlement` or else `eval_date`;
/// the Macaulay duration is the modified one times 1 + y / f, a bill's its one flow's time.
double duration(const BondInstrument& bond, const CurveQuery& curve, DurationMetric metric,
                std::optional<Date> settlement);
/// Returns the effective convexity on the curve, settling on `settlement` or else `eval_date`.
double convexity(const BondInstrument& bond, const CurveQuery& curve,
                 std::optional<Date> settlement);
/// Returns the value change per basis point of yield (currency units): the modified duration
/// times the dirty price, both settled on `eval_date`.
double dv01(const BondInstrument& bond, const CurveQuery& curve);
/// Returns the value change per basis point of a continuously compounded spread (positive),
/// over the flows after `eval_date` with year fractions from it.
double cs01(const BondInstrument& bond, const CurveQuery& curve);
/// Returns the value of one basis point of coupon over every period paid after `eval_date`
/// (negative for a positive face value); a bill or zero-coupon bond counts its life after it.
Number analytic_delta(const BondInstrument& bond, const CurveQuery& curve);

// ---- spreads ---------------------------------------------------------------------------------

/// Returns the yield of the bond's own curve price less the curve's zero rate to `termination`;
/// 0.0 settled on or after `termination`, with no time left to take a zero rate over.
double i_spread(const BondInstrument& bond, Date settlement, const CurveQuery& curve);
/// Returns the spread over the curve (decimal), compounded as `compounding` over the year
/// fractions from the settlement (`eval_date` when none), that reprices `clean` settled there:
/// each flow is discounted by DF(date) / DF(settlement) times the spread's discount factor. It
/// is 0.0 for floating kinds and when no spread in [-5%, 50%] reprices (bills: any finite
/// spread).
double z_spread(const BondInstrument& bond, const CurveQuery& curve, std::optional<Date> settlement,
                numerical::Compounding compounding, double clean);
/// Returns the continuous z-spread of the bond's own clean price on the curve, both settled on
/// `eval_date`.
Number spread(const BondInstrument& bond, const CurveQuery& curve);

}  // namespace korb::instruments::credit
