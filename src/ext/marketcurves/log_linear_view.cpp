// SPDX-License-Identifier: MIT
#include "marketcurves/log_linear_view.hpp"

#include <cmath>

#include "autodiff/chain_rules.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

void LogLinearView::no_float_value() { internal_error("second-order nodes have no float value"); }

void LogLinearView::tables_differ() { internal_error("node tables differ in length"); }

void ApproxLogLinearWalk::no_float_discount_factors() {
  internal_error("the approximate walk needs float discount factors");
}

double LogLinearView::flat_forward_value(double d, std::size_t lo) const {
  const auto* f = std::get_if<std::vector<double>>(&nodes_->values());
  if (f == nullptr) no_float_value();
  const std::size_t n = x_.size();
  if (d <= x_[0]) return 1.0;
  const std::size_t i = d >= x_[n - 1] ? n - 1 : lo;
  return std::exp(-(integrals_[i] + (d - x_[i]) * (*f)[i]));
}

std::optional<ConstantRate> LogLinearView::flat_forward_rate(double d, std::size_t lo) const {
  const std::size_t n = x_.size();
  // Before the first node the discount factor is 1.
  if (d < x_[0]) return ConstantRate{nodes_->date(0), 0.0};
  const std::size_t i = d >= x_[n - 1] ? n - 1 : lo;
  const Date end = i + 1 < n ? nodes_->date(i + 1) : Date::max();
  // The forward per day, times the days per year.
  return ConstantRate{end, nodes_->get_value_at_index(i) * basis_};
}

std::optional<Number> LogLinearView::number_value(double d, std::size_t lo) const {
  if (nodes_->kind() == 0) return value(d, lo);
  if (flat_forwards()) return std::nullopt;
  const auto* y = std::get_if<std::vector<Dual>>(&nodes_->values());
  if (y == nullptr || !(d < x_[x_.size() - 1])) return std::nullopt;
  // Dual nodes on one set object, as curves of dual nodes mostly are.
  const Dual& a = (*y)[lo];
  const Dual& b = (*y)[lo + 1];
  if (a.vars != b.vars || a.dual.size() != a.vars->size() || b.dual.size() != a.dual.size())
    return std::nullopt;
  const double w = (d - x_[lo]) / (x_[lo + 1] - x_[lo]);
  return autodiff::log_linear_dual(a, b, w, value(d, lo));
}

TermsValue LogLinearView::value_terms(double d, std::size_t lo) const {
  TermsValue out;
  out.value = value(d, lo);
  const auto* duals = std::get_if<std::vector<Dual>>(&nodes_->values());
  if (duals == nullptr) return out;
  const std::vector<Dual>& y = *duals;
  const std::size_t n = x_.size();
  out.terms.nodes = nodes_;
  if (!(d < x_[n - 1])) {
    // Flat after the last node: the last node's value itself.
    out.terms.index = {n - 1, 0};
    out.terms.weight = {1.0, 0.0};
    out.terms.count = 1;
    return out;
  }
  // The derivative of e = exp((ln y_hi - ln y_lo) w + ln y_lo) to y_lo is e (1 - w) / y_lo and
  // to y_hi is e w / y_hi.
  const double w = (d - x_[lo]) / (x_[lo + 1] - x_[lo]);
  const double e = out.value;
  out.terms.index = {lo, lo + 1};
  out.terms.weight = {(1.0 - w) * (e / y[lo].real), w * (e / y[lo + 1].real)};
  out.terms.count = 2;
  return out;
}

std::optional<ConstantRate> LogLinearView::constant_rate(double d, std::size_t lo) const {
  if (basis_ == 0.0) return std::nullopt;
  if (flat_forwards()) return flat_forward_rate(d, lo);
  const std::size_t n = x_.size();
  const Nodes::Values& values = nodes_->values();
  const auto* duals = std::get_if<std::vector<Dual>>(&values);
  const auto* duals2 = std::get_if<std::vector<Dual2>>(&values);
  if (d >= x_[n - 1]) {
    // The discount factor is flat after the last node.
    if (duals != nullptr) return ConstantRate{Date::max(), Dual::constant(duals->back().vars, 0.0)};
    if (duals2 != nullptr)
      return ConstantRate{Date::max(), Dual2::new_from(duals2->back().vars, 0.0)};
    return ConstantRate{Date::max(), 0.0};
  }
  const Date end = nodes_->date(lo + 1);
  // -d ln DF / d day, in the convention's years.
  const double k = basis_ / (x_[lo + 1] - x_[lo]);
  if (duals2 != nullptr)
    return ConstantRate{end, autodiff::log_ratio_rate((*duals2)[lo], (*duals2)[lo + 1], k)};
  if (duals == nullptr) return ConstantRate{end, rate_at(lo, k)};
  const Dual& a = (*duals)[lo];
  const Dual& b = (*duals)[lo + 1];
  const bool same_set =
      a.vars == b.vars || autodiff::vars_cmp(a.vars, b.vars) == autodiff::VarsRelation::Equal;
  if (!same_set || a.dual.size() != b.dual.size())
    return ConstantRate{end, (log(Number(a)) - log(Number(b))) * k};
  return ConstantRate{end, autodiff::log_ratio_rate(a, b, k, rate_at(lo, k))};
}

std::optional<ConstantRateTerms> LogLinearView::constant_rate_terms(double d,
                                                                    std::size_t lo) const {
  if (basis_ == 0.0) return std::nullopt;
  if (flat_forwards()) {
    // Offered for float forwards only: no derivatives.
    const std::optional<ConstantRate> r = flat_forward_rate(d, lo);
    return ConstantRateTerms{r->end, autodiff::real(r->rate), NodeTerms{}};
  }
  const auto* duals = std::get_if<std::vector<Dual>>(&nodes_->values());
  NodeTerms terms;
  terms.nodes = duals != nullptr ? nodes_ : nullptr;
  if (d >= x_[x_.size() - 1]) return ConstantRateTerms{Date::max(), 0.0, terms};
  const Date end = nodes_->date(lo + 1);
  const double k = basis_ / (x_[lo + 1] - x_[lo]);
  if (duals == nullptr) return ConstantRateTerms{end, rate_at(lo, k), terms};
  const std::vector<Dual>& y = *duals;
  // d ln y = dy / y.
  terms.index = {lo, lo + 1};
  terms.weight = {k / y[lo].real, -(k / y[lo + 1].real)};
  terms.count = 2;
  return ConstantRateTerms{end, rate_at(lo, k), terms};
}

TermsValue LogLinearCursor::value_terms(Date date) {
  if (!view_.has_terms()) internal_error("the log-linear view has no node terms");
  const double d = static_cast<double>(date.ordinal());
  return view_.value_terms(d, interval(d));
}

std::optional<ConstantRate> LogLinearCursor::constant_rate(Date date) {
  const double d = static_cast<double>(date.ordinal());
  // The interval of the days from `date` on: x[lo] <= d < x[lo + 1], or the first one.
  return view_.constant_rate(d, interval(d + 0.5));
}

std::optional<ConstantRateTerms> LogLinearCursor::constant_rate_terms(Date date) {
  if (!view_.has_terms()) return std::nullopt;
  const double d = static_cast<double>(date.ordinal());
  return view_.constant_rate_terms(d, interval(d + 0.5));
}

}  // namespace korb::curves
