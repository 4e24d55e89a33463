// SPDX-License-Identifier: MIT
#include "marketcurves/transforms.hpp"

#include <cmath>
#include <vector>

#include "calendar/date_arithmetic.hpp"
#include "core/internal_error.hpp"

namespace korb::curves::transforms {

namespace {

constexpr double kTimeGuard = 1e-14;

std::vector<double> real_values(const Nodes& nodes) {
  std::vector<double> out(nodes.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = real(nodes.get_value_at_index(i));
  return out;
}

Date first_date(const Nodes& nodes) {
  if (nodes.empty()) internal_error("cannot transform a curve without nodes");
  return nodes.date(0);
}

// The dates moved by the caller's `days`; a date moved out of the range is the error naming it.
Result<Date> moved_date(Date date, int64_t days) {
  return calendar::checked_add_days(date, days, "days");
}

Result<std::vector<Date>> moved_dates(const Nodes& nodes, int64_t days) {
  std::vector<Date> out;
  out.reserve(nodes.size());
  for (Date d : nodes.dates()) {
    Result<Date> moved = moved_date(d, days);
    if (!moved) return unexpected(moved.error());
    out.push_back(*moved);
  }
  return out;
}

// What becomes of the knot dates a spline was given: kept by a transform that leaves the node
// dates, moved with them by one that moves them, left to the new node dates by one that makes a
// new node set (roll, whose count may differ).
enum class Knots { Keep, Move, FromNodes };

// A transform result keeps the scheme, convention and id; the modifier and calendar are reset.
template <class Curve>
Result<Curve> node_curve_result(const Curve& source, Nodes nodes, Knots knots = Knots::Keep,
                                int64_t days = 0) {
  NodeCurveFields f;
  f.nodes = std::move(nodes);
  f.interpolator = source.interpolator();
  if (Spline* spline = std::get_if<Spline>(&f.interpolator); spline && spline->knot_dates) {
    if (knots == Knots::FromNodes) {
      spline->knot_dates.reset();
    } else if (knots == Knots::Move) {
      for (Date& d : *spline->knot_dates) {
        Result<Date> moved = moved_date(d, days);
        if (!moved) return unexpected(moved.error());
        d = *moved;
      }
    }
  }
  f.convention = source.convention();
  f.modifier = calendar::Adjuster::ModifiedFollowing;
  f.calendar = std::nullopt;
  f.id = source.id();
  if constexpr (std::is_same_v<Curve, DiscountCurve>) f.nodes.ensure_first_df_one();
  // The new dates ascend as the source's did, so the only error is a spline's conditioning.
  return Curve::from_fields(std::move(f));
}

template <class Curve>
Result<Curve> translate_node_curve(const Curve& curve, int64_t days) {
  Result<std::vector<Date>> dates = moved_dates(curve.nodes(), days);
  if (!dates) return unexpected(dates.error());
  Nodes nodes(std::move(*dates), real_values(curve.nodes()));
  return node_curve_result(curve, std::move(nodes), Knots::Move, days);
}

// A composite of the same kind whose members are f of the old members, in order; the first
// error of f is the error.
template <class F>
Result<CompositeCurve> map_members(const CompositeCurve& curve, F f) {
  Result<CompositeCurveType> members = std::visit(
      [&](const auto& old) -> Result<CompositeCurveType> {
        std::decay_t<decltype(old)> out;
        out.reserve(old.size());
        for (const auto& m : old) {
          auto member = f(m);
          if (!member) return unexpected(member.error());
          out.push_back(std::move(*member));
        }
        return CompositeCurveType(std::move(out));
      },
      curve.members());
  if (!members) return unexpected(members.error());
  return value_or_internal(CompositeCurve::from_fields({std::move(*members), curve.id()}));
}

// The regenerated market dates of the stored maturities t; a read curve's maturity may lie
// past the dates a curve can hold, or regenerate as a date whose year fraction its convention
// cannot give without a termination date, which the refit refuses (the curve's rate there is
// taken first).
Result<std::vector<Date>> regenerated_dates(const SmithWilson& curve) {
  std::vector<Date> out;
  out.reserve(curve.maturities().size());
  for (double t : curve.maturities()) {
    Result<Date> d =
        calendar::checked_add_days(curve.base_date(), saturating_trunc(t * 365.25), "maturity");
    if (!d) return unexpected(d.error());
    if (Result<void> f = calendar::check_dcf_without_options(curve.convention(), *d, "SmithWilson");
        !f)
      return unexpected(f.error());
    out.push_back(*d);
  }
  return out;
}

// The receiver's own zero rate at the regenerated date, over the stored maturity t.
double implied_rate(const SmithWilson& curve, Date regenerated, double t) {
  const double df = real(curve.discount_factor(regenerated));
  if (std::abs(t) < kTimeGuard) return 0.0;
  return -std::log(df) / t;
}

}  // namespace

Result<DiscountCurve> shift_discount_curve(const DiscountCurve& curve, double bp) {
  const Date t0 = first_date(curve.nodes());
  const double k = bp / -10000.0;
  std::vector<double> values = real_values(curve.nodes());
  // The first node, at no time from itself, keeps its value.
  for (std::size_t i = 1; i < values.size(); ++i) {
    // A node whose year fraction the day count cannot give without a calendar or a
    // termination date would keep its discount factor, unshifted.
    const Date t = curve.nodes().date(i);
    if (Result<void> f = calendar::check_dcf_without_options(curve.convention(), t, "shift"); !f)
      return unexpected(f.error());
    const double tau = curve_dcf(curve.convention(), t0, t);
    if (std::abs(tau) >= kTimeGuard) values[i] = values[i] * std::exp(tau * k);
  }
  return node_curve_result(curve, Nodes(curve.nodes().dates(), std::move(values)));
}

Result<LineCurve> shift_line_curve(const LineCurve& curve, double bp) {
  std::vector<double> values = real_values(curve.nodes());
  for (double& v : values) v = v + bp / 10000.0;
  return node_curve_result(curve, Nodes(curve.nodes().dates(), std::move(values)));
}

Result<CreditImpliedCurve> shift_credit_curve(const CreditImpliedCurve& curve, double bp) {
  std::vector<double> values = real_values(curve.nodes());
  for (double& v : values) v = v + bp / 10000.0;
  return CreditImpliedCurve::build({Nodes(curve.nodes().dates(), std::move(values)),
                                    curve.convention(), curve.recovery_rate(), curve.id()});
}

Result<CompositeCurve> shift_composite_curve(const CompositeCurve& curve, double bp) {
  return map_members(curve, [bp](const auto& member) -> Result<std::decay_t<decltype(member)>> {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, DiscountCurve>)
      return shift_discount_curve(member, bp);
    else
      return shift_line_curve(member, bp);
  });
}

Result<FXImpliedCurve> shift_fx_implied_curve(const FXImpliedCurve& curve, double bp) {
  FXImpliedCurveFields out = curve.fields();
  Result<DiscountCurve> cashflow = shift_discount_curve(curve.cashflow_curve(), bp);
  if (!cashflow) return unexpected(cashflow.error());
  out.cashflow_curve = std::move(*cashflow);
  return value_or_internal(FXImpliedCurve::from_fields(std::move(out)));
}

Result<DiscountCurve> translate_discount_curve(const DiscountCurve& curve, int64_t days) {
  return translate_node_curve(curve, days);
}

Result<LineCurve> translate_line_curve(const LineCurve& curve, int64_t days) {
  return translate_node_curve(curve, days);
}

Result<CreditImpliedCurve> translate_credit_curve(const CreditImpliedCurve& curve, int64_t days) {
  Result<std::vector<Date>> dates = moved_dates(curve.nodes(), days);
  if (!dates) return unexpected(dates.error());
  // A calibrated curve's hazard rates may have left the rules its constructor keeps.
  return CreditImpliedCurve::build({Nodes(std::move(*dates), real_values(curve.nodes())),
                                    curve.convention(), curve.recovery_rate(), curve.id()});
}

Result<CompositeCurve> translate_composite_curve(const CompositeCurve& curve, int64_t days) {
  return map_members(curve,
                     [days](const auto& member) { return translate_node_curve(member, days); });
}

Result<FXImpliedCurve> translate_fx_implied_curve(const FXImpliedCurve& curve, int64_t days) {
  FXImpliedCurveFields out = curve.fields();
  Result<DiscountCurve> cashflow = translate_discount_curve(curve.cashflow_curve(), days);
  if (!cashflow) return unexpected(cashflow.error());
  Result<DiscountCurve> collateral = translate_discount_curve(curve.collateral_curve(), days);
  if (!collateral) return unexpected(collateral.error());
  out.cashflow_curve = std::move(*cashflow);
  out.collateral_curve = std::move(*collateral);
  return value_or_internal(FXImpliedCurve::from_fields(std::move(out)));
}

Result<DiscountCurve> roll_discount_curve(const DiscountCurve& curve, int64_t days) {
  const Nodes& old = curve.nodes();
  const Result<Date> moved = moved_date(first_date(old), days);
  if (!moved) return unexpected(moved.error());
  const Date anchor = *moved;
  const double df_anchor = real(curve.discount_factor(anchor));
  std::vector<Date> dates{anchor};
  std::vector<double> values{1.0};
  for (std::size_t i = 0; i < old.size(); ++i) {
    const Date t = old.date(i);
    if (!(t > anchor)) continue;
    dates.push_back(t);
    values.push_back(real(old.get_value_at_index(i)) / df_anchor);
  }
  return node_curve_result(curve, Nodes(std::move(dates), std::move(values)), Knots::FromNodes);
}

Result<LineCurve> roll_line_curve(const LineCurve& curve, int64_t days) {
  const Date t0 = first_date(curve.nodes());
  const Result<Date> moved = moved_date(t0, days);
  if (!moved) return unexpected(moved.error());
  const Date anchor = *moved;
  // The zero rates taken below need year fractions the day count may not give without a
  // calendar or a termination date: refused before any is taken.
  for (Date t : curve.nodes().dates()) {
    if (!(t > anchor)) continue;
    if (Result<void> f = curve.check_rate(anchor, t, "roll"); !f) return unexpected(f.error());
  }
  if (anchor != t0) {
    if (Result<void> f = curve.check_rate(t0, anchor, "roll"); !f) return unexpected(f.error());
  }
  std::vector<Date> dates;
  std::vector<double> values;
  for (Date t : curve.nodes().dates()) {
    if (!(t > anchor)) continue;
    dates.push_back(t);
    values.push_back(real(curve.zero_rate(anchor, t)));
  }
  // The zero rate over the empty interval [t0, t0] is 0/0; its limit is the line value at t0.
  const double anchor_value =
      anchor == t0 ? real(interpolated_value(curve.interpolator(), curve.nodes(), t0))
                   : real(curve.zero_rate(t0, anchor));
  dates.push_back(anchor);
  values.push_back(anchor_value);
  Nodes nodes(std::move(dates), std::move(values));
  nodes.sort_keys();
  return node_curve_result(curve, std::move(nodes), Knots::FromNodes);
}

NelsonSiegel shift_nelson_siegel(const NelsonSiegel& c, double bp) {
  NelsonSiegelFields f = c.fields();
  f.beta0 = c.beta0() + bp / 10000.0;
  return value_or_internal(NelsonSiegel::build(std::move(f)));
}

NelsonSiegelSvensson shift_nelson_siegel_svensson(const NelsonSiegelSvensson& c, double bp) {
  NelsonSiegelSvenssonFields f = c.fields();
  f.beta0 = c.beta0() + bp / 10000.0;
  return value_or_internal(NelsonSiegelSvensson::build(std::move(f)));
}

Result<NelsonSiegel> translate_nelson_siegel(const NelsonSiegel& c, int64_t days) {
  NelsonSiegelFields f = c.fields();
  const Result<Date> base = moved_date(c.base_date(), days);
  if (!base) return unexpected(base.error());
  f.base_date = *base;
  return value_or_internal(NelsonSiegel::build(std::move(f)));
}

Result<NelsonSiegelSvensson> translate_nelson_siegel_svensson(const NelsonSiegelSvensson& c,
                                                              int64_t days) {
  NelsonSiegelSvenssonFields f = c.fields();
  const Result<Date> base = moved_date(c.base_date(), days);
  if (!base) return unexpected(base.error());
  f.base_date = *base;
  return value_or_internal(NelsonSiegelSvensson::build(std::move(f)));
}

Result<SmithWilson> shift_smith_wilson(const SmithWilson& c, double bp) {
  const double s = bp / 10000.0;
  Result<std::vector<Date>> dates = regenerated_dates(c);
  if (!dates) return unexpected(dates.error());
  std::vector<double> rates;
  rates.reserve(dates->size());
  for (std::size_t i = 0; i < dates->size(); ++i)
    rates.push_back(implied_rate(c, (*dates)[i], c.maturities()[i]) + s);
  // A read curve's maturities may regenerate as dates the fit cannot take (one date twice).
  return SmithWilson::build(*dates, rates,
                            {c.ufr(), c.alpha(), c.convention(), c.base_date(), c.id()});
}

Result<SmithWilson> translate_smith_wilson(const SmithWilson& c, int64_t days) {
  const Result<Date> base = moved_date(c.base_date(), days);
  if (!base) return unexpected(base.error());
  Result<std::vector<Date>> regenerated = regenerated_dates(c);
  if (!regenerated) return unexpected(regenerated.error());
  std::vector<Date> dates;
  dates.reserve(regenerated->size());
  for (Date d : *regenerated) {
    const Result<Date> moved = moved_date(d, days);
    if (!moved) return unexpected(moved.error());
    dates.push_back(*moved);
  }
  std::vector<double> rates;
  rates.reserve(dates.size());
  for (std::size_t i = 0; i < regenerated->size(); ++i)
    rates.push_back(implied_rate(c, (*regenerated)[i], c.maturities()[i]));
  return SmithWilson::build(dates, rates, {c.ufr(), c.alpha(), c.convention(), *base, c.id()});
}

}  // namespace korb::curves::transforms
