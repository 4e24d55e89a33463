// SPDX-License-Identifier: MIT
#include "instruments/credit/callable_bond.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "numerical/brent.hpp"

namespace korb::instruments::credit {

namespace {

// The tree starts on the bond's evaluation date: a seasoned bond's paid coupons are not on it,
// and an exercise date more than a week before it acts on no tree time.

// Years from the bond's evaluation date, or 0.0 (no tree time) when the day count fails.
double years(const BondInstrument& bond, Date d) {
  const Result<double> t =
      calendar::dcf(bond.convention, bond.eval_date, d, calendar::DcfOptions{});
  return t ? *t : 0.0;
}

std::vector<BondCashflow> flows_after_evaluation(const BondInstrument& bond) {
  return bond_cashflows(bond.variant, bond.eval_date, bond.termination, nullptr, bond.face_value);
}

void add_schedule(const BondInstrument& bond, const ExerciseSchedule& schedule,
                  std::vector<models::TimedAmount>& out) {
  out.reserve(schedule.size());
  for (const auto& [date, price] : schedule) out.push_back({years(bond, date), price});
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

TreeInputs tree_inputs(const CallableBondInstrument& cb) {
  TreeInputs in;
  const std::vector<BondCashflow> cashflows = flows_after_evaluation(cb.bond);
  in.events.reserve(cashflows.size() + cb.call_schedule.size() +
                    (cb.put_schedule ? cb.put_schedule->size() : 0) + 1);
  for (const BondCashflow& f : cashflows) {
    const models::TimedAmount flow{years(cb.bond, f.date), autodiff::real(f.amount)};
    (f.kind == BondCashflowKind::Coupon ? in.flows.coupons : in.flows.principal).push_back(flow);
    in.events.push_back(f.date);
  }
  add_schedule(cb.bond, cb.call_schedule, in.flows.calls);
  if (cb.put_schedule) add_schedule(cb.bond, *cb.put_schedule, in.flows.puts);
  for (const auto& entry : cb.call_schedule) in.events.push_back(entry.first);
  if (cb.put_schedule)
    for (const auto& entry : *cb.put_schedule) in.events.push_back(entry.first);
  in.events.push_back(cb.bond.termination);
  std::sort(in.events.begin(), in.events.end());
  in.events.erase(std::unique(in.events.begin(), in.events.end()), in.events.end());
  return in;
}

Result<models::HullWhiteTree> tree_of(const CallableBondInstrument& cb,
                                      const std::vector<Date>& events, const CurveQuery& curve,
                                      double a, double sigma) {
  return models::HullWhiteTree::build(curve, cb.bond.eval_date, events, a, sigma,
                                      cb.bond.convention);
}

// The prices at oas, oas + bump and oas - bump on one tree.
struct BumpedPrices {
  double p0;
  double pu;
  double pd;
};

Result<BumpedPrices> bumped_prices(const CallableBondInstrument& cb, const CurveQuery& curve,
                                   double a, double sigma, double oas, double bump) {
  const TreeInputs in = tree_inputs(cb);
  const Result<models::HullWhiteTree> tree = tree_of(cb, in.events, curve, a, sigma);
  if (!tree) return unexpected(tree.error());
  const TreeFlows& flows = in.flows;
  const double p0 = price_with_tree(flows, *tree, oas);
  const double pu = price_with_tree(flows, *tree, oas + bump);
  const double pd = price_with_tree(flows, *tree, oas - bump);
  return BumpedPrices{p0, pu, pd};
}

}  // namespace

TreeFlows tree_flows(const CallableBondInstrument& cb) { return tree_inputs(cb).flows; }

Result<models::HullWhiteTree> build_tree(const CallableBondInstrument& cb, const CurveQuery& curve,
                                         double a, double sigma) {
  return tree_of(cb, tree_inputs(cb).events, curve, a, sigma);
}

double price_with_tree(const TreeFlows& flows, const models::HullWhiteTree& tree, double spread) {
  return tree.price_callable(flows.coupons, flows.principal, flows.calls, flows.puts, spread);
}

double price_with_tree(const CallableBondInstrument& cb, const models::HullWhiteTree& tree,
                       double spread) {
  return price_with_tree(tree_flows(cb), tree, spread);
}

Result<double> tree_price(const CallableBondInstrument& cb, const CurveQuery& curve, double a,
                          double sigma, double spread) {
  const TreeInputs in = tree_inputs(cb);
  const Result<models::HullWhiteTree> tree = tree_of(cb, in.events, curve, a, sigma);
  if (!tree) return unexpected(tree.error());
  return price_with_tree(in.flows, *tree, spread);
}

Result<double> effective_duration(const CallableBondInstrument& cb, const CurveQuery& curve,
                                  double a, double sigma, double oas, double bump) {
  const Result<BumpedPrices> p = bumped_prices(cb, curve, a, sigma, oas, bump);
  if (!p) return unexpected(p.error());
  return (p->pd - p->pu) / (2.0 * bump * p->p0);
}

Result<double> effective_convexity(const CallableBondInstrument& cb, const CurveQuery& curve,
                                   double a, double sigma, double oas, double bump) {
  const Result<BumpedPrices> p = bumped_prices(cb, curve, a, sigma, oas, bump);
  if (!p) return unexpected(p.error());
  return (p->pu + p->pd - 2.0 * p->p0) / (bump * bump * p->p0);
}

Result<double> vega(const CallableBondInstrument& cb, const CurveQuery& curve, double a,
                    double sigma, double oas, double bump) {
  const TreeInputs in = tree_inputs(cb);
  const auto price_at = [&](double volatility) -> Result<double> {
    const Result<models::HullWhiteTree> tree = tree_of(cb, in.events, curve, a, volatility);
    if (!tree) return unexpected(tree.error());
    return price_with_tree(in.flows, *tree, oas);
  };
  const Result<double> pu = price_at(sigma + bump);
  if (!pu) return pu;
  const Result<double> pd = price_at(sigma - bump);
  if (!pd) return pd;
  return (*pu - *pd) / (2.0 * bump);
}

Result<double> option_adjusted_spread(const CallableBondInstrument& cb, const CurveQuery& curve,
                                      double market_price, double a, double sigma) {
  const TreeInputs in = tree_inputs(cb);
  if (in.flows.coupons.empty() && in.flows.principal.empty()) {
    return unexpected("the bond pays nothing after its evaluation date " +
                      cb.bond.eval_date.to_string() + ": nothing is left to price");
  }
  const Result<models::HullWhiteTree> tree = tree_of(cb, in.events, curve, a, sigma);
  if (!tree) return unexpected(tree.error());
  // The prices at the bracket's ends, which the search would take first: a market price
  // outside them is out of the tree's reach.
  constexpr double kLow = -0.2;
  constexpr double kHigh = 0.2;
  const double p_low = price_with_tree(in.flows, *tree, kLow);
  const double p_high = price_with_tree(in.flows, *tree, kHigh);
  const double f_low = p_low - market_price;
  const double f_high = p_high - market_price;
  if (f_low * f_high > 0.0) {
    return unexpected("market_price " + format_plain(market_price) +
                      " is out of the tree's reach: spreads from -0.2 to 0.2 price the bond "
                      "from " +
                      format_plain(p_low) + " to " + format_plain(p_high));
  }
  const auto f = [&](double s) {
    if (s == kLow) return f_low;
    if (s == kHigh) return f_high;
    return price_with_tree(in.flows, *tree, s) - market_price;
  };
  return numerical::brent(f, kLow, kHigh, 1e-10, 100);
}

}  // namespace korb::instruments::credit
