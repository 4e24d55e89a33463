// SPDX-License-Identifier: MIT
// Price from yield, yield from price, and the yield-based duration and convexity of a bond.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.hpp"
#include "core/overloaded.hpp"
#include "instruments/credit/bond_analytics.hpp"
#include "instruments/credit/bond_rates.hpp"
#include "instruments/credit/bond_yield_flows.hpp"
#include "numerical/brent.hpp"
#include "numerical/compounding.hpp"

namespace korb::instruments::credit {

namespace {

using numerical::Compounding;

double df_of(std::optional<Compounding> c, double y, double n, double f) {
  if (c) return numerical::discount_factor(y, n / f, *c);
  return numerical::periodic_discount_factor(y / f, n);
}

struct Closed {
  bool is_bill;
  double t;  // year fraction from the settlement to termination
  double f;  // periods per year of a zero-coupon bond's yield (1 for a bill)
};

// The closed-form kinds: those without periods (a bill or a zero-coupon bond), whose one flow
// is the face value at termination.
std::optional<Closed> closed_form(const BondInstrument& bond, Date s) {
  if (has_periods(bond.variant)) return std::nullopt;
  return Closed{std::holds_alternative<BillData>(bond.variant),
                detail::accrual_dcf(bond, s, bond.termination),
                detail::yield_frequency(bond.variant)};
}

}  // namespace

double ytm_df(YieldConvention convention, double y, double n, double f) {
  return df_of(compounding_of(convention), y, n, f);
}

double ytm_stub_fraction(const BondInstrument& bond, Date settlement, Date start, Date end) {
  const double whole = detail::accrual_dcf(bond, start, end);
  if (whole > 0.0) return detail::accrual_dcf(bond, settlement, end) / whole;
  return 1.0;
}

namespace {

// The log of the discount factor over one coupon period, when the discount factors of successive
// periods form a geometric sequence (every compounding but simple) whose ratio has a logarithm;
// none otherwise: for simple compounding, and where 1 + x is not positive for the rate x per
// compounding period (1 + y / f <= 0 and the like), whose powers the flows take one by one. The
// logarithm is the one the discount factors themselves take (log1p of the rate per compounding
// period), so that both forms agree to rounding.
std::optional<double> log_df_per_period(std::optional<Compounding> c, double y, double f) {
  // -times x log1p(x) / f for `times` compounding periods a year at the rate x per period.
  const auto per_period = [f](double x, double times) -> std::optional<double> {
    if (!(x > -1.0)) return std::nullopt;
    return -times * std::log1p(x) / f;
  };
  if (!c) {
    const double x = y / f;
    if (!(x > -1.0)) return std::nullopt;
    return -std::log1p(x);
  }
  switch (*c) {
    case Compounding::Continuous:
      return -y / f;
    case Compounding::Annual:
      return per_period(y, 1.0);
    case Compounding::SemiAnnual:
      return per_period(y * 0.5, 2.0);
    case Compounding::Quarterly:
      return per_period(y * 0.25, 4.0);
    case Compounding::Daily:
      return per_period(y / 365.0, 365.0);
    case Compounding::Simple:
      return std::nullopt;
  }
  return std::nullopt;
}

// A fixed-rate bond's equal coupons discounted at a geometric sequence of factors sum in closed
// form: C x exp(L (u + x)) x (exp(L (N - x)) - 1) / (exp(L) - 1) over the N periods left, the
// first x = 1 of them left out inside its ex-dividend window (else x = 0), plus the face value on
// the last. What does not depend on the yield is taken once.
struct FixedRateGeometry {
  std::optional<Compounding> compounding;
  double f = 1.0;       // periods per year
  double n = 0.0;       // periods left; 0 when none is
  double u = 0.0;       // stub fraction of the current period
  double coupon = 0.0;  // cash of one coupon
  double face = 0.0;    // redeemed with the last period, 0 when it does not end on termination
  double ex = 0.0;      // 1 when the current period's coupon is left out, else 0

  // The price at `y`, or none where the factors have no logarithm.
  std::optional<double> price(double y) const {
    if (n == 0.0) return 0.0;
    const std::optional<double> log_df = log_df_per_period(compounding, y, f);
    if (!log_df) return std::nullopt;
    const double l = *log_df;
    const double paid = n - ex;
    const double coupons = l == 0.0 ? paid : std::expm1(l * paid) / std::expm1(l);
    double p = coupon * std::exp(l * (u + ex)) * coupons;
    if (face != 0.0) p += face * std::exp(l * (n - 1.0 + u));
    return p;
  }
};

// Returns the geometry of a fixed-rate bond's yield price, or none where the closed form does not
// apply (simple compounding, or a period other than the last ending on termination), so that the
// flows are summed one by one.
std::optional<FixedRateGeometry> fixed_rate_geometry(const BondInstrument& bond, Date s,
                                                     std::optional<Compounding> c) {
  const auto* d = std::get_if<FixedRateBondData>(&bond.variant);
  if (d == nullptr || (c && *c == Compounding::Simple)) return std::nullopt;
  const auto& periods = d->periods;
  FixedRateGeometry g;
  g.compounding = c;
  const auto first = std::partition_point(periods.begin(), periods.end(),
                                          [&](const auto& p) { return p.end <= s; });
  if (first == periods.end()) return g;
  for (auto it = first; it + 1 < periods.end(); ++it) {
    if (it->end == bond.termination) return std::nullopt;
  }
  g.f = periods_per_year(d->frequency);
  g.n = static_cast<double>(periods.end() - first);
  g.u = ytm_stub_fraction(bond, s, first->start, first->end);
  g.coupon = d->coupon * bond.face_value / g.f;
  if (periods.back().end == bond.termination) g.face = bond.face_value;
  if (ex_dividend_period(bond, s)) g.ex = 1.0;
  return g;
}

}  // namespace

double detail::price_from_ytm_by_flows(const BondInstrument& bond, Date s,
                                       YieldConvention convention, double y) {
  const std::optional<Compounding> c = compounding_of(convention);
  const double face = bond.face_value;
  if (const std::optional<Closed> z = closed_form(bond, s)) {
    if (c) return face * numerical::discount_factor(y, z->t, *c);
    if (z->is_bill) return face / (1.0 + y * z->t);
    return face * numerical::periodic_discount_factor(y / z->f, z->f * z->t);
  }
  if (is_floating(bond.variant)) return face;
  const double f = yield_frequency(bond.variant);
  double sum = 0.0;
  for_each_yield_flow(bond, s, [&](double n, double amount) { sum += amount * df_of(c, y, n, f); });
  return sum;
}

namespace {

// The price at `y` by the closed form where it holds, else by the flows one by one.
double price_at(const std::optional<FixedRateGeometry>& geometry, const BondInstrument& bond,
                Date s, YieldConvention convention, double y) {
  if (geometry) {
    if (const std::optional<double> p = geometry->price(y)) return *p;
  }
  return detail::price_from_ytm_by_flows(bond, s, convention, y);
}

}  // namespace

double price_from_ytm(const BondInstrument& bond, Date s, YieldConvention convention, double y) {
  return price_at(fixed_rate_geometry(bond, s, compounding_of(convention)), bond, s, convention, y);
}

namespace {

// How a yield discounts, for the derivatives of its discount factors in the yield: m times a
// year at the rate y / m per period (periodic compounding at the coupon frequency, and the
// annual, semi-annual, quarterly and daily conventions), continuously, or simply.
struct YieldCompounding {
  enum class Kind { Periodic, Continuous, Simple } kind;
  double m = 1.0;  // compounding periods a year, for Periodic

  // The base of the powers, 1 + y / m; 1 for the others.
  double base(double y) const { return kind == Kind::Periodic ? 1.0 + y / m : 1.0; }
  // -d'/d over a flow t years away: t / (1 + y / m), t, or t / (1 + y t).
  double slope(double y, double t) const {
    switch (kind) {
      case Kind::Periodic:
        return t / base(y);
      case Kind::Continuous:
        return t;
      case Kind::Simple:
        return t / (1.0 + y * t);
    }
    return t;
  }
  // d''/d over a flow t years away: t (t + 1 / m) / (1 + y / m)^2, t^2, or 2 t^2 / (1 + y t)^2.
  double curvature(double y, double t) const {
    switch (kind) {
      case Kind::Periodic: {
        const double g = base(y);
        return t * (t + 1.0 / m) / (g * g);
      }
      case Kind::Continuous:
        return t * t;
      case Kind::Simple: {
        const double g = 1.0 + y * t;
        return 2.0 * t * t / (g * g);
      }
    }
    return t * t;
  }
};

// The compounding of `convention` for a kind whose periodic yield compounds `f` times a year; a
// bill's periodic yield is simple.
YieldCompounding yield_compounding(std::optional<Compounding> c, double f, bool is_bill) {
  using K = YieldCompounding::Kind;
  if (!c) return is_bill ? YieldCompounding{K::Simple} : YieldCompounding{K::Periodic, f};
  switch (*c) {
    case Compounding::Continuous:
      return {K::Continuous};
    case Compounding::Annual:
      return {K::Periodic, 1.0};
    case Compounding::SemiAnnual:
      return {K::Periodic, 2.0};
    case Compounding::Quarterly:
      return {K::Periodic, 4.0};
    case Compounding::Daily:
      return {K::Periodic, 365.0};
    case Compounding::Simple:
      return {K::Simple};
  }
  return {K::Continuous};
}

// The yield value of the coupon kinds' flows and their sum weighted by `weight(n)`, n the time
// in coupon periods.
struct WeightedValue {
  double pv = 0.0;
  double weighted = 0.0;
};

// Sums the flows after `s` at the yield `y` compounded `f` times a year; none when no flow is
// left or their value is below 1e-12 in size.
template <class Weight>
std::optional<WeightedValue> weighted_value(const BondInstrument& bond, Date s,
                                            std::optional<Compounding> c, double y, double f,
                                            Weight&& weight) {
  WeightedValue sum;
  const bool any = detail::for_each_yield_flow(bond, s, [&](double n, double amount) {
    const double v = amount * df_of(c, y, n, f);
    sum.pv += v;
    sum.weighted += weight(n) * v;
  });
  if (!any || std::abs(sum.pv) < 1e-12) return std::nullopt;
  return sum;
}

}  // namespace

namespace {

// Where a yield has discount factors, in the words in which a conversion refuses a rate without
// one: a periodic yield above -m for m compoundings a year, a simple one with 1 + y t above 0 for
// each flow t years away. What does not depend on the yield is taken once.
struct YieldDomain {
  YieldCompounding compounding{YieldCompounding::Kind::Continuous};
  std::string_view convention;
  std::vector<double> simple_times;  // the flows' times in years, ascending, for a simple yield

  Result<void> check(double y) const {
    switch (compounding.kind) {
      case YieldCompounding::Kind::Periodic:
        return numerical::check_periodic_rate("ytm", y, convention, compounding.m);
      case YieldCompounding::Kind::Simple:
        // 1 + y t is linear in t: above 0 at the nearest flow and at the farthest, it is at every
        // one between.
        if (simple_times.empty() ||
            (numerical::has_discount_factor(y, simple_times.front(), Compounding::Simple) &&
             numerical::has_discount_factor(y, simple_times.back(), Compounding::Simple)))
          return {};
        for (const double t : simple_times) {
          if (Result<void> has =
                  numerical::check_simple_rate("ytm", y, convention, t, " for each flow");
              !has)
            return has;
        }
        return {};
      case YieldCompounding::Kind::Continuous:
        return {};
    }
    return {};
  }
};

// The domain of a fixed-flow kind's yield (a floating kind has none to check).
YieldDomain yield_domain(const BondInstrument& bond, Date s, YieldConvention convention) {
  YieldDomain d;
  d.convention = to_string(convention);
  if (is_floating(bond.variant)) return d;
  const std::optional<Compounding> c = compounding_of(convention);
  const std::optional<Closed> z = closed_form(bond, s);
  const double f = z ? z->f : detail::yield_frequency(bond.variant);
  d.compounding = yield_compounding(c, f, z && z->is_bill);
  if (d.compounding.kind != YieldCompounding::Kind::Simple) return d;
  // The flows of a coupon kind lie n / f years away.
  if (z) {
    d.simple_times.push_back(z->t);
  } else {
    detail::for_each_yield_flow(bond, s,
                                [&](double n, double) { d.simple_times.push_back(n / f); });
  }
  return d;
}

}  // namespace

Result<void> check_yield(const BondInstrument& bond, Date s, YieldConvention convention, double y) {
  if (is_floating(bond.variant)) return {};
  if (Result<void> has = yield_domain(bond, s, convention).check(y); !has) return has;
  if (!std::isfinite(price_from_ytm(bond, s, convention, y)))
    return unexpected("ytm is " + format_plain(y) + ": the price it gives is not finite");
  return {};
}

double ytm(const BondInstrument& bond, Date s, YieldConvention convention, double clean) {
  const double target = clean + accrued_interest(bond, s);
  const std::optional<FixedRateGeometry> geometry =
      fixed_rate_geometry(bond, s, compounding_of(convention));
  const YieldDomain domain = yield_domain(bond, s, convention);
  const auto g = [&](double y) {
    // A yield without discount factors lies past the pole where a factor, and the price, grow
    // without bound: the search never ends on one.
    if (!domain.check(y)) return std::numeric_limits<double>::infinity();
    return price_at(geometry, bond, s, convention, y) - target;
  };
  if (const Result<double> r = numerical::brent(g, -0.1, 1.0, 1e-12, 200)) return *r;
  if (const Result<double> r = numerical::brent(g, -0.5, 5.0, 1e-10, 500)) return *r;
  return 0.0;
}

double duration_from_ytm(const BondInstrument& bond, Date s, DurationMetric metric,
                         YieldConvention convention, double y) {
  const bool macaulay = metric == DurationMetric::Macaulay;
  const std::optional<Compounding> c = compounding_of(convention);
  if (const std::optional<Closed> z = closed_form(bond, s)) {
    if (macaulay) return z->t;
    if (!c) return z->is_bill ? z->t / (1.0 + y * z->t) : z->t / (1.0 + y / z->f);
    return yield_compounding(c, z->f, z->is_bill).slope(y, z->t);
  }
  if (is_floating(bond.variant)) return 0.0;
  const double f = detail::yield_frequency(bond.variant);
  const YieldCompounding yc = yield_compounding(c, f, false);
  if (macaulay || yc.kind != YieldCompounding::Kind::Simple) {
    // The modified duration is the Macaulay duration over the base 1 + y / m (1 when
    // compounded continuously).
    const std::optional<WeightedValue> sum =
        weighted_value(bond, s, c, y, f, [&](double n) { return n / f; });
    if (!sum) return 0.0;
    const double d = sum->weighted / sum->pv;
    if (macaulay || yc.kind == YieldCompounding::Kind::Continuous) return d;
    return d / yc.base(y);
  }
  // Simple compounding: each flow's own slope t / (1 + y t).
  const std::optional<WeightedValue> sum =
      weighted_value(bond, s, c, y, f, [&](double n) { return yc.slope(y, n / f); });
  if (!sum) return 0.0;
  return sum->weighted / sum->pv;
}

double convexity_from_ytm(const BondInstrument& bond, Date s, YieldConvention convention,
                          double y) {
  const std::optional<Compounding> c = compounding_of(convention);
  if (const std::optional<Closed> z = closed_form(bond, s)) {
    const double t = z->t;
    if (!c && !z->is_bill) {
      const double n = t * z->f;
      const double g = 1.0 + y / z->f;
      return n * (n + 1.0) / (g * g * (z->f * z->f));
    }
    return yield_compounding(c, z->f, z->is_bill).curvature(y, t);
  }
  if (is_floating(bond.variant)) return 0.0;
  const double f = detail::yield_frequency(bond.variant);
  if (!c) {
    // Periodic at the coupon frequency: n (n + 1) / f^2 over (1 + y / f)^2, n in periods.
    const std::optional<WeightedValue> sum =
        weighted_value(bond, s, c, y, f, [&](double n) { return n * (n + 1.0); });
    if (!sum) return 0.0;
    const double g = 1.0 + y / f;
    return sum->weighted / (g * g * (f * f) * sum->pv);
  }
  const YieldCompounding yc = yield_compounding(c, f, false);
  const std::optional<WeightedValue> sum =
      weighted_value(bond, s, c, y, f, [&](double n) { return yc.curvature(y, n / f); });
  if (!sum) return 0.0;
  return sum->weighted / sum->pv;
}

}  // namespace korb::instruments::credit
