// SPDX-License-Identifier: MIT
#include "marketcurves/nelson_siegel.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/format.hpp"
#include "core/input_rules.hpp"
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

// The shape functions of float parameters: the same operations in the same order as `shape`,
// without the temporaries of the dual kinds.
struct PlainShape {
  double f1;
  double f2;
};

PlainShape plain_shape(double t, double decay) {
  const double x = t / decay;
  const double e = std::exp(-x);
  const double f1 = (1.0 - e) / x;
  return {f1, f1 - e};
}

// Returns the float parameters of a curve whose parameters are all floats, else nothing.
template <std::size_t N>
std::optional<std::array<double, N>> plain_parameters(std::array<const Number*, N> parameters) {
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const double* x = std::get_if<double>(parameters[i]);
    if (x == nullptr) return std::nullopt;
    out[i] = *x;
  }
  return out;
}

// Returns exp(-y t) at the curve time t of `date`, y = yield(t) the zero yield; 1 within the
// time guard of the base date.
template <class Fields, class Yield>
Number parametric_discount_factor(const Fields& f, Date date, Yield&& yield) {
  const double t = curve_dcf(f.convention, f.base_date, date);
  if (std::abs(t) < kTimeGuard) return 1.0;
  if constexpr (std::is_same_v<std::invoke_result_t<Yield&, double>, double>)
    return std::exp(yield(t) * (-t));
  else
    return exp(yield(t) * (-t));
}

template <class Curve>
Number parametric_zero_rate(const Curve& c, Date start, Date end) {
  const double dt = curve_dcf(c.convention(), start, end);
  if (std::abs(dt) < kTimeGuard) return 0.0;
  const Number b = c.discount_factor(end);
  const Number a = c.discount_factor(start);
  return -log(b / a) / dt;
}

// Refuses parameters of both dual kinds, which no rate can combine.
Result<void> one_dual_kind(std::initializer_list<const Number*> parameters) {
  bool dual = false;
  bool dual2 = false;
  for (const Number* p : parameters) {
    dual = dual || std::holds_alternative<Dual>(*p);
    dual2 = dual2 || std::holds_alternative<Dual2>(*p);
  }
  if (dual && dual2) return unexpected("parameters cannot mix Dual and Dual2 values");
  return {};
}

// Refuses the first named parameter whose real part or derivatives are not finite.
Result<void> finite_parameters(
    std::initializer_list<std::pair<const char*, const Number*>> parameters) {
  for (const auto& [name, p] : parameters) {
    if (autodiff::is_finite(*p)) continue;
    if (Result<void> ok = check_number(real(*p), NumberRule::Finite, name); !ok) return ok;
    return unexpected(std::string(name) + " must be finite: its derivatives are not all finite");
  }
  return {};
}

Result<void> finite_parameters(const NelsonSiegelFields& f) {
  return finite_parameters(
      {{"beta0", &f.beta0}, {"beta1", &f.beta1}, {"beta2", &f.beta2}, {"tau", &f.tau}});
}

Result<void> finite_parameters(const NelsonSiegelSvenssonFields& f) {
  return finite_parameters({{"beta0", &f.beta0},
                            {"beta1", &f.beta1},
                            {"beta2", &f.beta2},
                            {"beta3", &f.beta3},
                            {"tau1", &f.tau1},
                            {"tau2", &f.tau2}});
}

}  // namespace

namespace {

// The decay time of a Nelson-Siegel curve, tested first, as a trial tests it.
Result<void> check_tau(const Number& tau) {
  if (positive(tau)) return {};
  if (const double* f = std::get_if<double>(&tau))
    return unexpected("tau must be positive, got " + format_plain(*f));
  return unexpected("tau must be positive");
}

Result<void> check_taus(const NelsonSiegelSvenssonFields& f) {
  if (!positive(f.tau1)) return unexpected("tau1 must be positive");
  if (!positive(f.tau2)) return unexpected("tau2 must be positive");
  return {};
}

}  // namespace

Result<void> check(const NelsonSiegelFields& fields) {
  if (Result<void> tau = check_tau(fields.tau); !tau) return tau;
  return finite_parameters(fields);
}

Result<void> check(const NelsonSiegelSvenssonFields& fields) {
  if (Result<void> taus = check_taus(fields); !taus) return taus;
  return finite_parameters(fields);
}

Result<NelsonSiegel> NelsonSiegel::build(NelsonSiegelFields fields) {
  if (auto kinds = one_dual_kind({&fields.beta0, &fields.beta1, &fields.beta2, &fields.tau});
      !kinds)
    return Error{kinds.error()};
  return from_fields(std::move(fields));
}

Result<NelsonSiegel> NelsonSiegel::from_fields(NelsonSiegelFields fields) {
  if (Result<void> checked = check(fields); !checked) return unexpected(checked.error());
  return Result<NelsonSiegel>(std::in_place, FactoryKey<NelsonSiegel>(), std::move(fields));
}

Result<NelsonSiegel> NelsonSiegel::trial(NelsonSiegelFields fields) {
  if (Result<void> tau = check_tau(fields.tau); !tau) return unexpected(tau.error());
  return Result<NelsonSiegel>(std::in_place, FactoryKey<NelsonSiegel>(), std::move(fields));
}

Number NelsonSiegel::discount_factor(Date date) const {
  const auto& f = fields_;
  if (const auto p = plain_parameters<4>({&f.beta0, &f.beta1, &f.beta2, &f.tau})) {
    // Named copies: a lambda cannot capture structured bindings under every supported compiler.
    const double b0 = (*p)[0], b1 = (*p)[1], b2 = (*p)[2], tau = (*p)[3];
    return parametric_discount_factor(f, date, [&](double t) {
      const PlainShape s = plain_shape(t, tau);
      return (b0 + b1 * s.f1) + b2 * s.f2;
    });
  }
  return parametric_discount_factor(fields_, date, [&](double t) {
    const Shape s = shape(t, fields_.tau);
    return (fields_.beta0 + fields_.beta1 * s.f1) + fields_.beta2 * s.f2;
  });
}

Number NelsonSiegel::zero_rate(Date start, Date end) const {
  return parametric_zero_rate(*this, start, end);
}

Result<NelsonSiegelSvensson> NelsonSiegelSvensson::build(NelsonSiegelSvenssonFields fields) {
  if (auto kinds = one_dual_kind(
          {&fields.beta0, &fields.beta1, &fields.beta2, &fields.beta3, &fields.tau1, &fields.tau2});
      !kinds)
    return Error{kinds.error()};
  return from_fields(std::move(fields));
}

Result<NelsonSiegelSvensson> NelsonSiegelSvensson::from_fields(NelsonSiegelSvenssonFields fields) {
  if (Result<void> checked = check(fields); !checked) return unexpected(checked.error());
  return Result<NelsonSiegelSvensson>(std::in_place, FactoryKey<NelsonSiegelSvensson>(),
                                      std::move(fields));
}

Result<NelsonSiegelSvensson> NelsonSiegelSvensson::trial(NelsonSiegelSvenssonFields fields) {
  if (Result<void> taus = check_taus(fields); !taus) return unexpected(taus.error());
  return Result<NelsonSiegelSvensson>(std::in_place, FactoryKey<NelsonSiegelSvensson>(),
                                      std::move(fields));
}

Number NelsonSiegelSvensson::discount_factor(Date date) const {
  const auto& f = fields_;
  if (const auto p =
          plain_parameters<6>({&f.beta0, &f.beta1, &f.beta2, &f.beta3, &f.tau1, &f.tau2})) {
    const double b0 = (*p)[0], b1 = (*p)[1], b2 = (*p)[2], b3 = (*p)[3];
    const double tau1 = (*p)[4], tau2 = (*p)[5];
    return parametric_discount_factor(f, date, [&](double t) {
      const PlainShape s1 = plain_shape(t, tau1);
      const PlainShape s2 = plain_shape(t, tau2);
      return ((b0 + b1 * s1.f1) + b2 * s1.f2) + b3 * s2.f2;
    });
  }
  return parametric_discount_factor(fields_, date, [&](double t) {
    const Shape s1 = shape(t, fields_.tau1);
    const Shape s2 = shape(t, fields_.tau2);
    return ((fields_.beta0 + fields_.beta1 * s1.f1) + fields_.beta2 * s1.f2) +
           fields_.beta3 * s2.f2;
  });
}

Number NelsonSiegelSvensson::zero_rate(Date start, Date end) const {
  return parametric_zero_rate(*this, start, end);
}

namespace {

// Past the base date the shape functions lie in [0, 1] (the decay times are positive), so the
// zero yield is at most the sum of the betas' magnitudes: while that times t stays below this
// bound the discount factor exp(-yield t) is finite and above zero without computing it.
constexpr double kSafeExponent = 700.0;

double beta_bound(const NelsonSiegel& c) {
  return std::abs(real(c.beta0())) + std::abs(real(c.beta1())) + std::abs(real(c.beta2()));
}

double beta_bound(const NelsonSiegelSvensson& c) {
  return std::abs(real(c.beta0())) + std::abs(real(c.beta1())) + std::abs(real(c.beta2())) +
         std::abs(real(c.beta3()));
}

// A parametric discount factor takes the year fraction from the base date. Before the base date
// the shape functions grow as exp(t / tau): far enough back the discount factor underflows to 0
// or overflows, and no rate can be taken from it. After it, only betas so large that the yield
// times the time leaves the range of exp do so.
template <class Curve>
Result<void> check_parametric_discount_factor(const Curve& c, Date date, std::string_view who,
                                              std::string_view kind) {
  if (Result<void> f = calendar::check_dcf_without_options(c.convention(), date, who); !f) return f;
  const double t = curve_dcf(c.convention(), c.base_date(), date);
  if (std::abs(t) < kTimeGuard) return {};
  const bool before = date < c.base_date();
  if (!before && beta_bound(c) * t < kSafeExponent) return {};
  const double df = real(c.discount_factor(date));
  if (std::isfinite(df) && df > 0.0) return {};
  const int64_t days =
      before ? days_between(date, c.base_date()) : days_between(c.base_date(), date);
  return unexpected(std::string(who) + ": the " + std::string(kind) +
                    " formula gives no discount factor finite and above zero on " +
                    date.to_string() + ", " + std::to_string(days) + " days " +
                    (before ? "before" : "after") + " base_date " + c.base_date().to_string() +
                    " (it gives " + format_plain(df) + ")");
}

// A rate takes the year fraction from start to end, then, unless that is within the time guard,
// the discount factors at end and start.
template <class Curve>
Result<void> check_parametric_rate(const Curve& c, Date start, Date end, std::string_view who) {
  if (Result<void> f = calendar::check_dcf_without_options(c.convention(), end, who); !f) return f;
  if (std::abs(curve_dcf(c.convention(), start, end)) < kTimeGuard) return {};
  if (Result<void> b = c.check_discount_factor(end, who); !b) return b;
  return c.check_discount_factor(start, who);
}

constexpr std::string_view kNelsonSiegel = "Nelson-Siegel";
constexpr std::string_view kSvensson = "Nelson-Siegel-Svensson";

}  // namespace

// Every query may be refused: a date far enough before the base date.
bool NelsonSiegel::may_refuse_queries() const { return true; }

Result<void> NelsonSiegel::check_discount_factor(Date date, std::string_view who) const {
  return check_parametric_discount_factor(*this, date, who, kNelsonSiegel);
}

Result<void> NelsonSiegel::check_rate(Date start, Date end, std::string_view who) const {
  return check_parametric_rate(*this, start, end, who);
}

bool NelsonSiegelSvensson::may_refuse_queries() const { return true; }

Result<void> NelsonSiegelSvensson::check_discount_factor(Date date, std::string_view who) const {
  return check_parametric_discount_factor(*this, date, who, kSvensson);
}

Result<void> NelsonSiegelSvensson::check_rate(Date start, Date end, std::string_view who) const {
  return check_parametric_rate(*this, start, end, who);
}

}  // namespace korb::curves
