// SPDX-License-Identifier: MIT
// Present value, dirty price and clean price of a bond on a curve, and under a z-spread: one
// discounted sum of the flows, in `Number` or, where only real parts are wanted, in plain floats.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_kinds.hpp"
#include "instruments/credit/bond_rates.hpp"

namespace korb::instruments::credit {

namespace {

using Flows = SettledBond::Flows;

// A curve value in the scalar of the sum: the number itself, or its real part.
template <class T>
T as_scalar(Number&& x) {
  if constexpr (std::is_same_v<T, double>) {
    return real(x);
  } else {
    return std::move(x);
  }
}

// Flows with, beside every real amount, the amounts that carry derivatives: the floating coupons
// forecast on a dual curve. On a float curve there are none, and the sum runs on plain floats.
struct NumberFlows : Flows {
  std::vector<std::pair<std::size_t, Number>> forecast;  ///< (flow index, amount), in flow order
};

// The flows of a sum in `T`: real amounts for plain floats, Numbers otherwise.
template <class T>
using FlowsOf = std::conditional_t<std::is_same_v<T, double>, Flows, NumberFlows>;

// The dates and real amounts of `flows` (and in `NumberFlows` the amounts with derivatives),
// without those dated before `earliest`.
template <class F>
F dated(std::vector<BondCashflow>&& flows, std::optional<Date> earliest) {
  F out;
  for (BondCashflow& f : flows) {
    if (earliest && f.date < *earliest) continue;
    out.dates.push_back(f.date);
    out.amounts.push_back(real(f.amount));
    if constexpr (std::is_same_v<F, NumberFlows>) {
      if (f.amount.index() != 0)
        out.forecast.emplace_back(out.dates.size() - 1, std::move(f.amount));
    }
  }
  return out;
}

// The flows paid strictly after `after`, without those dated before `earliest`.
template <class F>
F flows_after(const BondInstrument& bond, Date after, const CurveQuery* curve,
              std::optional<Date> earliest) {
  return dated<F>(bond_cashflows(bond.variant, after, bond.termination, curve, bond.face_value),
                  earliest);
}

// The flows of a buyer settling on `s`, without those dated before `earliest`.
template <class F>
F settled_flows(const BondInstrument& bond, Date s, const CurveQuery* curve,
                std::optional<Date> earliest) {
  return dated<F>(settled_cashflows(bond, s, curve), earliest);
}

// The sum of df(i) x amount over the flows i, from 0.0 in flow order: the one present value of
// a bond, on a curve or under a spread.
template <class T, class F, class DiscountOf>
T present_value(const F& flows, const DiscountOf& df) {
  T sum = 0.0;
  [[maybe_unused]] std::size_t next = 0;  // the next amount with derivatives
  for (std::size_t i = 0; i < flows.dates.size(); ++i) {
    if constexpr (std::is_same_v<F, NumberFlows>) {
      if (next < flows.forecast.size() && flows.forecast[next].first == i) {
        sum = std::move(sum) + df(i) * flows.forecast[next++].second;
        continue;
      }
    }
    sum = std::move(sum) + df(i) * flows.amounts[i];
  }
  return sum;
}

// The sum of DF(date) x amount on `curve`.
template <class T, class F>
T present_value(const F& flows, const CurveQuery& curve) {
  return present_value<T>(
      flows, [&](std::size_t i) { return as_scalar<T>(curve.discount_factor(flows.dates[i])); });
}

// The present value of `flows` brought forward to the settlement `s`. Flows none of which are
// left are worth nothing there, also where the curve's discount factor on `s` is 0 (one that
// underflows, far out on a curve of high rates), which would make 0 / 0 of them.
template <class T, class F>
T forward_to(T pv, const F& flows, const CurveQuery& curve, Date s) {
  Number df = curve.discount_factor(s);
  if (flows.dates.empty() && real(df) == 0.0) return pv;
  return std::move(pv) / as_scalar<T>(std::move(df));
}

}  // namespace

Date evaluation_date(const BondInstrument& bond, const CurveQuery& curve) {
  return std::max(bond.eval_date, curves::valuation_date(curve));
}

Number raw_pv(const BondInstrument& bond, const CurveQuery& curve, Date after,
              std::optional<Date> earliest) {
  // Only floating coupons can carry derivatives.
  if (!is_floating(bond.variant))
    return present_value<Number>(flows_after<Flows>(bond, after, &curve, earliest), curve);
  return present_value<Number>(flows_after<NumberFlows>(bond, after, &curve, earliest), curve);
}

Number npv(const BondInstrument& bond, const CurveQuery& curve, bool future_only,
           std::optional<Date> eval_date) {
  std::optional<Date> earliest;
  if (future_only) earliest = eval_date ? *eval_date : evaluation_date(bond, curve);
  return raw_pv(bond, curve, bond.effective, earliest);
}

Number dirty_price(const BondInstrument& bond, const CurveQuery& curve,
                   std::optional<Date> settlement, std::optional<Date> earliest) {
  const Date s = settlement ? *settlement : evaluation_date(bond, curve);
  if (is_floating(bond.variant)) {
    const NumberFlows flows = settled_flows<NumberFlows>(bond, s, &curve, earliest);
    return forward_to(present_value<Number>(flows, curve), flows, curve, s);
  }
  const Flows flows = settled_flows<Flows>(bond, s, &curve, earliest);
  return forward_to(present_value<Number>(flows, curve), flows, curve, s);
}

Number price(const BondInstrument& bond, const CurveQuery& curve, std::optional<Date> settlement) {
  return SettledBond(bond, settlement ? *settlement : evaluation_date(bond, curve)).price(curve);
}

SettledBond::SettledBond(const BondInstrument& bond, Date settlement)
    : bond_(&bond), settlement_(settlement) {
  if (is_floating(bond.variant)) return;
  flows_ = settled_flows<Flows>(bond, settlement, nullptr, std::nullopt);
  accrued_ = accrued_interest(bond, settlement);
}

template <class T>
T SettledBond::dirty(const CurveQuery& curve) const {
  if (flows_) return forward_to(present_value<T>(*flows_, curve), *flows_, curve, settlement_);
  const FlowsOf<T> flows = settled_flows<FlowsOf<T>>(*bond_, settlement_, &curve, std::nullopt);
  return forward_to(present_value<T>(flows, curve), flows, curve, settlement_);
}

template <class T>
T SettledBond::clean_price(const CurveQuery& curve) const {
  T dirty_value = dirty<T>(curve);
  return std::move(dirty_value) - (flows_ ? accrued_ : accrued_interest(*bond_, settlement_));
}

Number SettledBond::price(const CurveQuery& curve) const { return clean_price<Number>(curve); }

double SettledBond::real_price(const CurveQuery& curve) const { return clean_price<double>(curve); }

double SettledBond::real_dirty_price(const CurveQuery& curve) const { return dirty<double>(curve); }

SpreadedBond::SpreadedBond(const SettledBond& settled, const CurveQuery& curve) {
  if (!settled.flows_ || settled.flows_->dates.empty()) return;
  flows_ = &*settled.flows_;
  dfs_.reserve(flows_->dates.size());
  taus_.reserve(flows_->dates.size());
  for (const Date d : flows_->dates) {
    dfs_.push_back(real(curve.discount_factor(d)));
    taus_.push_back(detail::convention_dcf(*settled.bond_, settled.settlement_, d));
  }
  df_settlement_ = real(curve.discount_factor(settled.settlement_));
}

double SpreadedBond::dirty_price(double z, numerical::Compounding compounding) const {
  if (flows_ == nullptr) return 0.0;
  // A search for the spread reads a spread without discount factors as an unbounded price, so
  // that it never ends on one.
  for (const double tau : taus_) {
    if (!numerical::has_discount_factor(z, tau, compounding))
      return std::numeric_limits<double>::infinity();
  }
  const double pv = present_value<double>(*flows_, [&](std::size_t i) {
    return dfs_[i] * numerical::discount_factor(z, taus_[i], compounding);
  });
  return pv / df_settlement_;
}

}  // namespace korb::instruments::credit
