// SPDX-License-Identifier: MIT
#include "autodiff/chain_rules.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/internal_error.hpp"

namespace korb::autodiff {

// The gradient is e times ((ghi / hi - glo / lo) w + glo / lo). For example, lo = 2 and hi = 4
// with unit gradients and w = 0.5 give ((0.25 - 0.5) 0.5 + 0.5) e = 0.375 e. The result takes lo's
// set, and hi is read at lo's length.
Dual log_linear_dual(const Dual& lo, const Dual& hi, double w, double e) {
  const double ql = 1.0 / lo.real, qh = 1.0 / hi.real;
  const std::size_t n = lo.dual.size();
  std::vector<double> g(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double gl = lo.dual[i] * ql;
    g[i] = ((hi.dual[i] * qh - gl) * w + gl) * e;
  }
  return Dual{lo.vars, std::move(g), e};
}

Dual log_ratio_rate(const Dual& a, const Dual& b, double k, double value) {
  // d ln y = dy / y.
  const double qa = k / a.real, qb = k / b.real;
  std::vector<double> g(a.dual.size());
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = qa * a.dual[i] - qb * b.dual[i];
  return Dual{a.vars, std::move(g), value};
}

Dual2 log_ratio_rate(const Dual2& a, const Dual2& b, double k) {
  const std::size_t n = a.dual.size();
  // Comparing the pointers first skips the comparison by name when both values share one set
  // object.
  const bool same_set = a.vars == b.vars || vars_cmp(a.vars, b.vars) == VarsRelation::Equal;
  if (!same_set || b.dual.size() != n || a.dual2.size() != n * n || b.dual2.size() != n * n)
    return (log(a) - log(b)) * k;
  // d ln y = dy / y and d2 ln y = d2y / y - dy dy^T / y^2; dual2 holds half of each second
  // derivative.
  const double qa = k / a.real, qb = k / b.real;
  // Because stored terms are halves, the -dy dy^T / y^2 term becomes -k g g^T / (2 y^2). ha and hb
  // hold k / (2 y^2).
  const double ha = 0.5 * qa / a.real, hb = 0.5 * qb / b.real;
  Dual2 out{a.vars, std::vector<double>(n), std::vector<double>(n * n),
            (std::log(a.real) - std::log(b.real)) * k};
  for (std::size_t i = 0; i < n; ++i) {
    out.dual[i] = qa * a.dual[i] - qb * b.dual[i];
    const double ga = ha * a.dual[i], gb = hb * b.dual[i];
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t ij = i * n + j;
      out.dual2[ij] = (qa * a.dual2[ij] - ga * a.dual[j]) - (qb * b.dual2[ij] - gb * b.dual[j]);
    }
  }
  return out;
}

bool GradientSum::add(const Number& r, double k) {
  // A float adds no gradient and is accepted. A value that is neither a float nor a Dual makes the
  // call return false.
  if (std::holds_alternative<double>(r)) return true;
  const Dual* d = std::get_if<Dual>(&r);
  if (d == nullptr) return false;
  if (!sum_.vars) {
    sum_ = Dual{d->vars, std::vector<double>(d->dual.size()), 0.0};
    for (std::size_t i = 0; i < d->dual.size(); ++i) sum_.dual[i] = k * d->dual[i];
    return true;
  }
  const bool same_set = d->vars == sum_.vars || vars_cmp(d->vars, sum_.vars) == VarsRelation::Equal;
  if (same_set && d->dual.size() == sum_.dual.size()) {
    for (std::size_t i = 0; i < d->dual.size(); ++i) sum_.dual[i] += k * d->dual[i];
    return true;
  }
  // On a different set or length, Number arithmetic aligns both by name onto their union.
  Number merged = Number(std::move(sum_)) + Dual{d->vars, d->dual, 0.0} * k;
  sum_ = std::get<Dual>(std::move(merged));
  return true;
}

// This consumes the sum, since sum_ is moved out.
Number GradientSum::result(double value, double scale) && {
  if (!sum_.vars) return value;
  for (double& g : sum_.dual) g *= scale;
  sum_.real = value;
  return std::move(sum_);
}

void SecondOrderSum::add(const Dual2& c, double k, double a) {
  if (!sum_.vars) {
    sum_ = Dual2::new_from(c.vars, 0.0);
    step_.assign(c.dual.size(), 0.0);
  }
  const Dual2* x = &c;
  Dual2 aligned;
  // If c's set is a subset, c is mapped onto the sum's set. If it is a superset, the sum moves to
  // c's set. Otherwise both move to the union.
  if (c.vars != sum_.vars) {
    const VarsRelation rel = vars_cmp(c.vars, sum_.vars);
    if (rel == VarsRelation::Subset) {
      aligned = to_new_vars(c, sum_.vars);
      x = &aligned;
    } else if (rel != VarsRelation::Equal) {
      const VarsPtr u = rel == VarsRelation::Superset ? c.vars : union_vars(*sum_.vars, *c.vars);
      move_to(u);
      if (u != c.vars) {
        aligned = to_new_vars(c, u);
        x = &aligned;
      }
    }
  }
  const std::size_t n = sum_.dual.size();
  // After alignment, c, the sum and the step must share length n, or the call raises an internal
  // error.
  if (x->dual.size() != n || x->dual2.size() != n * n || step_.size() != n)
    internal_error("dual gradient does not match its variable set");
  for (std::size_t i = 0; i < n; ++i) {
    sum_.dual[i] += k * x->dual[i];
    step_[i] += a * x->dual[i];
  }
  for (std::size_t i = 0; i < n * n; ++i) sum_.dual2[i] += k * x->dual2[i];
}

void SecondOrderSum::end_step(double k2) {
  const std::size_t n = step_.size();
  // When k2 is zero, the outer product is skipped, but the step is still cleared.
  if (k2 != 0.0) {
    // dual2 holds half of each second derivative.
    const double h = 0.5 * k2;
    for (std::size_t i = 0; i < n; ++i) {
      const double gi = h * step_[i];
      double* row = sum_.dual2.data() + i * n;
      for (std::size_t j = 0; j < n; ++j) row[j] += gi * step_[j];
    }
  }
  // Clearing the step makes the next step's gradient start from zero.
  std::fill(step_.begin(), step_.end(), 0.0);
}

Dual2 SecondOrderSum::result(double value, double scale, bool exponential) && {
  const std::size_t n = sum_.dual.size();
  // exp(s) has second derivatives exp(s)(H + g g^T), so half of g g^T is added. This happens
  // before scaling because it uses the unscaled gradient.
  if (exponential) {
    for (std::size_t i = 0; i < n; ++i) {
      const double gi = 0.5 * sum_.dual[i];
      double* row = sum_.dual2.data() + i * n;
      for (std::size_t j = 0; j < n; ++j) row[j] += gi * sum_.dual[j];
    }
  }
  for (double& g : sum_.dual) g *= scale;
  for (double& h : sum_.dual2) h *= scale;
  sum_.real = value;
  return std::move(sum_);
}

void SecondOrderSum::move_to(const VarsPtr& u) {
  // The step is wrapped as a Dual on the old set to reuse the by-name mapping. It must be built
  // before sum_.vars is replaced.
  Dual step{sum_.vars, std::move(step_), 0.0};
  sum_ = to_new_vars(sum_, u);
  step_ = to_new_vars(step, u).dual;
}

}  // namespace korb::autodiff
