// SPDX-License-Identifier: MIT
#include "instruments/bucket_delta.hpp"

#include <algorithm>

#include "autodiff/dual.hpp"
#include "autodiff/vars.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::instruments {

namespace detail {

curves::DiscountCurve as_discount_curve(const curves::IRImpliedCurve& curve,
                                        curves::Nodes::Values values) {
  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(curve.nodes().dates(), std::move(values));
  f.interpolator = curves::LogLinear{};
  f.convention = curve.convention();
  f.id = curve.id();
  // The implied curve's node dates ascend.
  return value_or_internal(curves::DiscountCurve::from_fields(std::move(f)));
}

}  // namespace detail

std::vector<BucketDeltaRow> bucket_delta(const curves::IRImpliedCurve& curve,
                                         const Instrument& inst) {
  const curves::Nodes& nodes = curve.nodes();
  const std::vector<std::string>& labels = curve.tenor_labels();
  const auto& values = std::get<std::vector<double>>(nodes.values());
  // One shared variable set: the overnight walk's fast path needs every node on the same set.
  const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(labels);
  std::vector<Dual> duals;
  duals.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::vector<double> g(vars->size(), 0.0);
    if (i < g.size()) g[i] = 1.0;
    duals.push_back(Dual{vars, std::move(g), values[i]});
  }
  // The implied curve is log-linear in its discount factors, so a discount curve on the same
  // nodes prices identically; pricing a dual copy leaves the implied curve untouched.
  const curves::DiscountCurve dual_curve = detail::as_discount_curve(curve, std::move(duals));
  const Number value = npv(inst, PricingCurves{dual_curve, dual_curve});

  std::vector<double> gradient;
  if (const Dual* d = std::get_if<Dual>(&value)) {
    gradient = d->vars == vars ? d->dual : autodiff::to_new_vars(*d, vars).dual;
  } else {
    gradient.assign(nodes.size(), 0.0);
  }
  const std::size_t n = std::min({labels.size(), nodes.size(), gradient.size()});
  std::vector<BucketDeltaRow> rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) rows.push_back({labels[i], nodes.date(i), gradient[i]});
  return rows;
}

}  // namespace korb::instruments
