// SPDX-License-Identifier: MIT
#include "instruments/credit/callable_bond.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "numerical/brent.hpp"

namespace korb::instruments::credit {

namespace {

// The tree starts today, on the discount curve's first date, so that the short rate is
// uncertain from then on, and prices the flows and exercises after the evaluation date, which
// is never before today; on a curve without a first date it starts on the evaluation date.
Date tree_start(Date eval, const CurveQuery& curve) {
  const std::optional<Date> today = curve.first_date();
  return today && *today < eval ? *today : eval;
}

// Years from the tree's start, or 0.0 (no tree time) when the day count fails.
double years(const BondInstrument& bond, Date base, Date d) {
  const Result<double> t = calendar::dcf(bond.convention, base, d, calendar::DcfOptions{});
  return t ? *t : 0.0;
}

// The entries dated after the evaluation date: an exercise before it is over.
void add_schedule(const BondInstrument& bond, const TreeFlows& clock,
                  const ExerciseSchedule& schedule, std::vector<models::TimedAmount>& out) {
  out.reserve(schedule.size());
  for (const auto& [date, price] : schedule)
    if (clock.eval < date) out.push_back({years(bond, clock.base, date), price});
}

}  // namespace

Result<void> check_exercise_entries(const ExerciseSchedule& calls,
                                    const std::optional<ExerciseSchedule>& puts,
                                    CallableBondMessage message) {
  if (calls.empty() && (!puts || puts->empty())) {
    return unexpected(message == CallableBondMessage::Arguments
                          ? "call_schedule or put_schedule must not be empty"
                          : "CallableBondInstrument requires at least one call or put entry");
  }
  // A NaN or infinite exercise price would price every figure of the tree as NaN.
  for (const auto& [name, schedule] :
       {std::pair{"call_schedule", &calls}, std::pair{"put_schedule", puts ? &*puts : nullptr}}) {
    if (schedule == nullptr) continue;
    for (std::size_t i = 0; i < schedule->size(); ++i) {
      if (auto checked = check_number_item((*schedule)[i].second, NumberRule::Finite, name,
                                           "item " + std::to_string(i));
          !checked)
        return unexpected(checked.error());
    }
  }
  return {};
}

Result<CallableBondInstrument> build_callable_bond(BondInstrument bond, ExerciseSchedule calls,
                                                   std::optional<ExerciseSchedule> puts,
                                                   CallableBondMessage message) {
  if (auto checked = check_exercise_entries(calls, puts, message); !checked)
    return unexpected(checked.error());
  std::stable_sort(calls.begin(), calls.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  return CallableBondInstrument{std::move(bond), std::move(calls), std::move(puts)};
}

namespace {

// The tree's inputs from one pass over the bond's cash flows: the flows with their times, and
// the event dates (cash flows, calls, puts, termination; sorted, each once).
struct TreeInputs {
  TreeFlows flows;
  std::vector<Date> events;
};

TreeInputs tree_inputs(const CallableBondInstrument& cb, const CurveQuery& curve) {
  TreeInputs in;
  const BondInstrument& bond = cb.bond;
  const Date eval = evaluation_date(bond, curve);
  const Date base = tree_start(eval, curve);
  in.flows.eval = eval;
  in.flows.base = base;
  if (base != eval) {
    in.flows.forward = true;
    in.flows.eval_df = autodiff::real(curve.discount_factor(eval));
    in.flows.eval_t = years(bond, base, eval);
  }
  const std::vector<BondCashflow> cashflows =
      bond_cashflows(bond.variant, eval, bond.termination, nullptr, bond.face_value);
  in.events.reserve(cashflows.size() + cb.call_schedule.size() +
                    (cb.put_schedule ? cb.put_schedule->size() : 0) + 1);
  for (const BondCashflow& f : cashflows) {
    const models::TimedAmount flow{years(bond, base, f.date), autodiff::real(f.amount)};
    (f.kind == BondCashflowKind::Coupon ? in.flows.coupons : in.flows.principal).push_back(flow);
    in.events.push_back(f.date);
  }
  add_schedule(bond, in.flows, cb.call_schedule, in.flows.calls);
  if (cb.put_schedule) add_schedule(bond, in.flows, *cb.put_schedule, in.flows.puts);
  // Every exercise date is a time point, those before the evaluation date too: dates that
  // act on nothing refine the tree.
  for (const auto& entry : cb.call_schedule) in.events.push_back(entry.first);
  if (cb.put_schedule)
    for (const auto& entry : *cb.put_schedule) in.events.push_back(entry.first);
  in.events.push_back(bond.termination);
  std::sort(in.events.begin(), in.events.end());
  in.events.erase(std::unique(in.events.begin(), in.events.end()), in.events.end());
  return in;
}

Result<models::HullWhiteTree> tree_of(const CallableBondInstrument& cb, const TreeInputs& in,
                                      const CurveQuery& curve, double a, double sigma) {
  return models::HullWhiteTree::build(curve, in.flows.base, in.events, a, sigma,
                                      cb.bond.convention);
}

// The price at `spread`, refused when it is not finite: the tree's discounting overflowed.
Result<double> finite_price(const TreeInputs& in, const models::HullWhiteTree& tree,
                            double spread) {
  const double p = price_with_tree(in.flows, tree, spread);
  if (std::isfinite(p)) return p;
  return unexpected("the Hull-White tree gives no finite price at a " + format_plain(tree.a()) +
                    ", sigma " + format_plain(tree.sigma()) + " and spread " +
                    format_plain(spread) +
                    ": its discounting overflows (too large a sigma or spread)");
}

// Refuses a bond with no flow after its evaluation date, which no price or search can use.
Result<void> check_something_to_price(const TreeInputs& in) {
  if (!in.flows.coupons.empty() || !in.flows.principal.empty()) return {};
  return unexpected("the bond pays nothing after its evaluation date " + in.flows.eval.to_string() +
                    ": nothing is left to price");
}

// The prices at oas, oas + bump and oas - bump on one tree.
struct BumpedPrices {
  double p0;
  double pu;
  double pd;
  double oas;
};

// A measure divided by the price at the spread: refused when that price leaves it not finite.
Result<double> finite_measure(double x, const BumpedPrices& p, const char* name) {
  if (std::isfinite(x)) return x;
  return unexpected(std::string(name) + " is not finite: the tree prices the bond at " +
                    format_plain(p.p0) + " at oas " + format_plain(p.oas));
}

Result<BumpedPrices> bumped_prices(const CallableBondInstrument& cb, const CurveQuery& curve,
                                   double a, double sigma, double oas, double bump) {
  const TreeInputs in = tree_inputs(cb, curve);
  if (auto checked = check_something_to_price(in); !checked) return unexpected(checked.error());
  const Result<models::HullWhiteTree> tree = tree_of(cb, in, curve, a, sigma);
  if (!tree) return unexpected(tree.error());
  BumpedPrices out{};
  out.oas = oas;
  for (auto [spread, price] :
       {std::pair{oas, &out.p0}, std::pair{oas + bump, &out.pu}, std::pair{oas - bump, &out.pd}}) {
    const Result<double> p = finite_price(in, *tree, spread);
    if (!p) return unexpected(p.error());
    *price = *p;
  }
  return out;
}

}  // namespace

TreeFlows tree_flows(const CallableBondInstrument& cb, const CurveQuery& curve) {
  return tree_inputs(cb, curve).flows;
}

Result<models::HullWhiteTree> build_tree(const CallableBondInstrument& cb, const CurveQuery& curve,
                                         double a, double sigma) {
  return tree_of(cb, tree_inputs(cb, curve), curve, a, sigma);
}

double price_with_tree(const TreeFlows& flows, const models::HullWhiteTree& tree, double spread) {
  const double value =
      tree.price_callable(flows.coupons, flows.principal, flows.calls, flows.puts, spread);
  if (!flows.forward) return value;
  // The spread's discount is the same on every path: from the tree's start to the evaluation
  // date it is exp(-spread x eval_t), which the price on that date leaves out.
  return value / (flows.eval_df * std::exp(-spread * flows.eval_t));
}

double price_with_tree(const CallableBondInstrument& cb, const CurveQuery& curve,
                       const models::HullWhiteTree& tree, double spread) {
  return price_with_tree(tree_flows(cb, curve), tree, spread);
}

Result<double> tree_price(const CallableBondInstrument& cb, const CurveQuery& curve, double a,
                          double sigma, double spread) {
  const TreeInputs in = tree_inputs(cb, curve);
  const Result<models::HullWhiteTree> tree = tree_of(cb, in, curve, a, sigma);
  if (!tree) return unexpected(tree.error());
  return finite_price(in, *tree, spread);
}

Result<double> effective_duration(const CallableBondInstrument& cb, const CurveQuery& curve,
                                  double a, double sigma, double oas, double bump) {
  const Result<BumpedPrices> p = bumped_prices(cb, curve, a, sigma, oas, bump);
  if (!p) return unexpected(p.error());
  return finite_measure((p->pd - p->pu) / (2.0 * bump * p->p0), *p, "effective_duration");
}

Result<double> effective_convexity(const CallableBondInstrument& cb, const CurveQuery& curve,
                                   double a, double sigma, double oas, double bump) {
  const Result<BumpedPrices> p = bumped_prices(cb, curve, a, sigma, oas, bump);
  if (!p) return unexpected(p.error());
  return finite_measure((p->pu + p->pd - 2.0 * p->p0) / (bump * bump * p->p0), *p,
                        "effective_convexity");
}

Result<double> vega(const CallableBondInstrument& cb, const CurveQuery& curve, double a,
                    double sigma, double oas, double bump) {
  const TreeInputs in = tree_inputs(cb, curve);
  const auto price_at = [&](double volatility) -> Result<double> {
    const Result<models::HullWhiteTree> tree = tree_of(cb, in, curve, a, volatility);
    if (!tree) return unexpected(tree.error());
    return finite_price(in, *tree, oas);
  };
  const Result<double> pu = price_at(sigma + bump);
  if (!pu) return pu;
  const Result<double> pd = price_at(sigma - bump);
  if (!pd) return pd;
  return (*pu - *pd) / (2.0 * bump);
}

Result<double> option_adjusted_spread(const CallableBondInstrument& cb, const CurveQuery& curve,
                                      double market_price, double a, double sigma) {
  const TreeInputs in = tree_inputs(cb, curve);
  if (auto checked = check_something_to_price(in); !checked) return unexpected(checked.error());
  const Result<models::HullWhiteTree> tree = tree_of(cb, in, curve, a, sigma);
  if (!tree) return unexpected(tree.error());
  // The prices at the bracket's ends, which the search would take first: a market price
  // outside them is out of the tree's reach.
  constexpr double kLow = -0.2;
  constexpr double kHigh = 0.2;
  const Result<double> p_low = finite_price(in, *tree, kLow);
  if (!p_low) return unexpected(p_low.error());
  const Result<double> p_high = finite_price(in, *tree, kHigh);
  if (!p_high) return unexpected(p_high.error());
  const double f_low = *p_low - market_price;
  const double f_high = *p_high - market_price;
  if (f_low * f_high > 0.0) {
    return unexpected("market_price " + format_plain(market_price) +
                      " is out of the tree's reach: spreads from -0.2 to 0.2 price the bond "
                      "from " +
                      format_plain(*p_low) + " to " + format_plain(*p_high));
  }
  const auto f = [&](double s) {
    if (s == kLow) return f_low;
    if (s == kHigh) return f_high;
    return price_with_tree(in.flows, *tree, s) - market_price;
  };
  return numerical::brent(f, kLow, kHigh, 1e-10, 100);
}

}  // namespace korb::instruments::credit
