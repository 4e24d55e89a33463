// SPDX-License-Identifier: MIT
#pragma once

// Scenario transforms: each makes a new curve from a curve that it only reads.
//
// shift moves rates by `bp` basis points (bp / 10000 as a decimal); translate moves node dates
// (or a base date) by `days` calendar days; roll re-anchors a node curve at its first node
// date plus `days`. Node curve results have float nodes (real parts: derivatives are dropped),
// the modifier ModifiedFollowing, no calendar and their scheme rebuilt for the new nodes (a
// spline on the knot dates it was given, moved by translate, except that roll, which makes a new
// node set, lays the knots of its end condition); what the new curve's factory refuses (a
// spline too ill-conditioned for the new nodes, a hazard rate below zero) is the error.
// A date that `days` moves out of the representable range is the error "days moves {date} by
// {days} days, outside the dates 0001-01-01 to 9999-12-31"; any other date out of range (a
// regenerated Smith-Wilson market date) is the internal error "date overflow".

#include <cstdint>

#include "core/result.hpp"
#include "marketcurves/composite.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx_implied.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/smith_wilson.hpp"

namespace korb::curves::transforms {

/// Returns the curve with each discount factor D at t multiplied by exp(-bp/10000 x tau),
/// tau the year fraction from the first node date (a failing year fraction counts as 0).
/// An empty curve is the internal error.
Result<DiscountCurve> shift_discount_curve(const DiscountCurve& curve, double bp);
/// Returns the curve with bp/10000 added to each line value.
Result<LineCurve> shift_line_curve(const LineCurve& curve, double bp);
/// Returns the curve with bp/10000 added to each hazard rate; a hazard rate the shift takes
/// below zero is the error.
Result<CreditImpliedCurve> shift_credit_curve(const CreditImpliedCurve& curve, double bp);
/// Returns the composite of the shifted members, in member order.
Result<CompositeCurve> shift_composite_curve(const CompositeCurve& curve, double bp);
/// Returns the curve whose cash-flow curve is shifted; everything else is copied.
Result<FXImpliedCurve> shift_fx_implied_curve(const FXImpliedCurve& curve, double bp);

/// Returns the curve with every node date moved by `days`.
Result<DiscountCurve> translate_discount_curve(const DiscountCurve& curve, int64_t days);
Result<LineCurve> translate_line_curve(const LineCurve& curve, int64_t days);
Result<CreditImpliedCurve> translate_credit_curve(const CreditImpliedCurve& curve, int64_t days);
/// Returns the composite of the translated members, in member order.
Result<CompositeCurve> translate_composite_curve(const CompositeCurve& curve, int64_t days);
/// Returns the curve with both embedded curves translated (settlement dates stay).
Result<FXImpliedCurve> translate_fx_implied_curve(const FXImpliedCurve& curve, int64_t days);

/// Returns the curve anchored at a = first node date + `days` with discount factor 1.0, the
/// later nodes divided by the input's discount factor at a; nodes on or before a are dropped.
/// An empty curve is the internal error.
Result<DiscountCurve> roll_discount_curve(const DiscountCurve& curve, int64_t days);
/// Returns the curve anchored at a = first node date + `days` whose values are the input's
/// zero rates from a to each later node, and at a the input's zero rate from the first node
/// date to a (the line value at a when a is the first node date). A year fraction of those
/// rates that the day count cannot give without a calendar or a termination date is the error
/// (naming "roll"); an empty curve is the internal error.
Result<LineCurve> roll_line_curve(const LineCurve& curve, int64_t days);

/// Returns the curve with bp/10000 added to beta0 (tau is tested again).
NelsonSiegel shift_nelson_siegel(const NelsonSiegel& curve, double bp);
NelsonSiegelSvensson shift_nelson_siegel_svensson(const NelsonSiegelSvensson& curve, double bp);
/// Returns the curve with its base date moved by `days` (the decay times are tested again).
Result<NelsonSiegel> translate_nelson_siegel(const NelsonSiegel& curve, int64_t days);
Result<NelsonSiegelSvensson> translate_nelson_siegel_svensson(const NelsonSiegelSvensson& curve,
                                                              int64_t days);

/// Returns the curve refitted at the regenerated market dates (base date + trunc(t x 365.25)
/// days) to its own implied rates -ln(DF) / t plus bp/10000; ufr and alpha are kept. A
/// maturity regenerated past the date range, or dates the fit refuses, are the error.
Result<SmithWilson> shift_smith_wilson(const SmithWilson& curve, double bp);
/// Returns the curve refitted with base date and regenerated market dates moved by `days`, to
/// the implied rates at the unmoved regenerated dates.
Result<SmithWilson> translate_smith_wilson(const SmithWilson& curve, int64_t days);

}  // namespace korb::curves::transforms
