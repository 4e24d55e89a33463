// SPDX-License-Identifier: MIT
#include "marketcurves/nelson_siegel.hpp"

#include <cmath>

#include "core/format.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

namespace {

constexpr double kTimeGuard = 1e-14;

// Written as a negated test so that a NaN real part fails too.
bool positive(const Number& x) { return real(x) > 0.0; }

// The two shape functions at x = t / decay, with e = exp(-x): f1 = (1 - e) / x, f2 = f1 - e.
struct Shape {
  Number f1;
  Number f2;
};

Shape shape(double t, const Number& decay) {
  Number x = Number(t) / decay;
  Number e = exp(-x);
  Number f1 = (Number(1.0) - e) / x;
  Number f2 = f1 - e;
  return {std::move(f1), std::move(f2)};
}

template <class Curve>
Number parametric_zero_rate(const Curve& c, Date start, Date end) {
  const double dt = curve_dcf(c.convention, start, end);
  if (std::abs(dt) < kTimeGuard) return 0.0;
  const Number b = c.discount_factor(end);
  const Number a = c.discount_factor(start);
  return -log(b / a) / dt;
}

}  // namespace

NelsonSiegel NelsonSiegel::create(Number beta0, Number beta1, Number beta2, Number tau,
                                  calendar::DayCountConvention convention, Date base_date,
                                  std::string id) {
  if (!positive(tau)) {
    if (const double* f = std::get_if<double>(&tau))
      internal_error("tau must be positive, got " + format_plain(*f));
    internal_error("tau must be positive");
  }
  NelsonSiegel c;
  c.beta0 = std::move(beta0);
  c.beta1 = std::move(beta1);
  c.beta2 = std::move(beta2);
  c.tau = std::move(tau);
  c.convention = convention;
  c.base_date = base_date;
  c.id = std::move(id);
  return c;
}

Number NelsonSiegel::discount_factor(Date date) const {
  const double t = curve_dcf(convention, base_date, date);
  if (std::abs(t) < kTimeGuard) return 1.0;
  Shape s = shape(t, tau);
  Number y = (beta0 + beta1 * s.f1) + beta2 * s.f2;
  return exp(std::move(y) * (-t));
}

Number NelsonSiegel::zero_rate(Date start, Date end) const {
  return parametric_zero_rate(*this, start, end);
}

NelsonSiegelSvensson NelsonSiegelSvensson::create(Number beta0, Number beta1, Number beta2,
                                                  Number beta3, Number tau1, Number tau2,
                                                  calendar::DayCountConvention convention,
                                                  Date base_date, std::string id) {
  if (!positive(tau1)) internal_error("tau1 must be positive");
  if (!positive(tau2)) internal_error("tau2 must be positive");
  NelsonSiegelSvensson c;
  c.beta0 = std::move(beta0);
  c.beta1 = std::move(beta1);
  c.beta2 = std::move(beta2);
  c.beta3 = std::move(beta3);
  c.tau1 = std::move(tau1);
  c.tau2 = std::move(tau2);
  c.convention = convention;
  c.base_date = base_date;
  c.id = std::move(id);
  return c;
}

Number NelsonSiegelSvensson::discount_factor(Date date) const {
  const double t = curve_dcf(convention, base_date, date);
  if (std::abs(t) < kTimeGuard) return 1.0;
  Shape s1 = shape(t, tau1);
  Shape s2 = shape(t, tau2);
  Number y = ((beta0 + beta1 * s1.f1) + beta2 * s1.f2) + beta3 * s2.f2;
  return exp(std::move(y) * (-t));
}

Number NelsonSiegelSvensson::zero_rate(Date start, Date end) const {
  return parametric_zero_rate(*this, start, end);
}

}  // namespace korb::curves
