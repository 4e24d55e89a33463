// SPDX-License-Identifier: MIT
#include "marketcurves/smith_wilson.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "autodiff/linalg.hpp"
#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

namespace {

// Refuses the first of `values` that is not finite, naming it "{what}[i]".
Result<void> finite_items(const std::vector<double>& values, std::string_view what) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (Result<void> ok =
            check_number_item(values[i], NumberRule::Finite, what, "item " + std::to_string(i));
        !ok)
      return ok;
  }
  return {};
}

// The Wilson kernel W(t, u) of the fields' ufr and alpha.
double wilson_kernel(const SmithWilsonFields& f, double t, double u) {
  // fmin and fmax take the other operand when one is NaN.
  const double m = std::fmin(t, u);
  const double big = std::fmax(t, u);
  // exp(-alpha max) sinh(alpha min); from alpha max = 700 on, where exp(-alpha max) nears the
  // subnormal range and sinh(alpha min) may overflow, the same product as
  // (exp(-alpha (max - min)) - exp(-alpha (max + min))) / 2, whose terms stay in range.
  const double far = f.alpha * big;
  const double tail = far < 700.0
                          ? std::exp(-far) * std::sinh(f.alpha * m)
                          : 0.5 * (std::exp(-f.alpha * (big - m)) - std::exp(-f.alpha * (big + m)));
  return std::exp(-f.ufr * (t + u)) * (f.alpha * m - tail);
}

// The discount factor at time t of the fields: 1 up to the base date, then
// exp(-ufr t) + sum_j zeta_j W(t, u_j).
double discount_factor_of(const SmithWilsonFields& f, double t) {
  if (t <= 0.0) return 1.0;
  const std::size_t k = std::min(f.maturities.size(), f.zeta.size());
  double sum = 0.0;
  for (std::size_t j = 0; j < k; ++j) sum += f.zeta[j] * wilson_kernel(f, t, f.maturities[j]);
  return std::exp(-f.ufr * t) + sum;
}

// The lowest discount factor at the turning points of exp(ufr t) DF(t), which has the factor's
// sign, strictly inside a span (lo, hi) that holds no maturity; nothing when none lies there.
//
// On such a span exp(ufr t) DF(t) = 1 + sum_j c_j K(t, u_j), with c_j = zeta_j exp(-ufr u_j) and
// K(t, u) = alpha min - exp(-alpha max) sinh(alpha min): for a maturity at or before lo,
// alpha u_j - exp(-alpha t) sinh(alpha u_j); for one after, alpha t - exp(-alpha u_j)
// sinh(alpha t). Its slope over alpha is exp(-alpha t) sum_left c_j sinh(alpha u_j)
// + sum_right c_j - cosh(alpha t) sum_right c_j exp(-alpha u_j), which times
// x = exp(alpha (t - lo)) is a quadratic in x: the function turns at most twice in the span, and
// its lowest value there is at a turning point or at an end. The sums are taken relative to lo
// so that no exponential overflows.
struct SpanLow {
  double t = 0.0;   // the time of the lowest turning point
  double df = 1.0;  // the discount factor there
};

std::optional<SpanLow> lowest_inside(const SmithWilsonFields& f, double lo, double hi) {
  const double a = f.alpha;
  double left = 0.0;      // sum_left c_j sinh(alpha u_j) exp(-alpha lo)
  double right = 0.0;     // sum_right c_j
  double right_up = 0.0;  // sum_right c_j exp(-alpha (u_j - lo))
  double right_dn = 0.0;  // sum_right c_j exp(-alpha (u_j + lo))
  for (std::size_t j = 0; j < f.maturities.size(); ++j) {
    const double u = f.maturities[j];
    const double c = f.zeta[j] * std::exp(-f.ufr * u);
    if (u <= lo) {
      left += c * 0.5 * (std::exp(a * (u - lo)) - std::exp(-a * (u + lo)));
    } else {
      right += c;
      right_up += c * std::exp(-a * (u - lo));
      right_dn += c * std::exp(-a * (u + lo));
    }
  }
  // -right_up / 2 x^2 + right x + (left - right_dn / 2) = 0, by the stable form of the roots.
  const double qa = -0.5 * right_up;
  const double qb = right;
  const double qc = left - 0.5 * right_dn;
  double roots[2];
  int count = 0;
  if (qa == 0.0) {
    if (qb != 0.0) roots[count++] = -qc / qb;
  } else {
    const double disc = qb * qb - 4.0 * qa * qc;
    if (disc >= 0.0) {
      const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
      roots[count++] = q / qa;
      if (q != 0.0) roots[count++] = qc / q;
    }
  }
  std::optional<SpanLow> low;
  for (int k = 0; k < count; ++k) {
    const double t = lo + std::log(roots[k]) / a;
    // A root at or below 0 has no logarithm (NaN), and one outside the span is not the span's.
    if (!(t > lo && t < hi)) continue;
    const double df = discount_factor_of(f, t);
    if (!low || df < low->df) low = SpanLow{t, df};
  }
  return low;
}

// Refuses weights whose discount factors reach 0 or below inside a span between neighbouring
// market points (from the base date to the first, between one and the next), naming the span.
Result<void> check_positive_between(const SmithWilsonFields& f, std::string_view above0) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < f.maturities.size(); ++i) {
    if (f.maturities[i] > 0.0) order.push_back(i);
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return f.maturities[x] < f.maturities[y]; });
  const auto named = [&](std::size_t i) {
    return "maturities[" + std::to_string(i) + "] " + format_plain(f.maturities[i]);
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    const double lo = k == 0 ? 0.0 : f.maturities[order[k - 1]];
    const std::optional<SpanLow> low = lowest_inside(f, lo, f.maturities[order[k]]);
    if (!low || !(low->df <= 0.0)) continue;
    return unexpected("zeta: the weights give a discount factor of " + format_plain(low->df) +
                      " at time " + format_plain(low->t) + ", between " +
                      (k == 0 ? std::string("the base date") : named(order[k - 1])) + " and " +
                      named(order[k]) + std::string(above0));
  }
  return {};
}

// Refuses weights whose discount factors reach 0 or below: at a maturity, far beyond the last
// one, or between two market points. Past the last maturity U the factor is
// exp(-ufr t) (A - exp(-alpha t) B), with A = 1 + sum_j zeta_j exp(-ufr u_j) alpha u_j and
// B = sum_j zeta_j exp(-ufr u_j) sinh(alpha u_j), which moves monotonically from its value at U
// to A: positive at both ends, it stays positive.
Result<void> check_positive_factors(const SmithWilsonFields& f) {
  constexpr std::string_view kAbove0 = ": a Smith-Wilson curve's discount factors must be above 0";
  for (std::size_t i = 0; i < f.maturities.size(); ++i) {
    const double u = f.maturities[i];
    if (u <= 0.0) continue;
    const double df = discount_factor_of(f, u);
    if (df <= 0.0) {
      return unexpected("zeta: the weights give a discount factor of " + format_plain(df) +
                        " at maturities[" + std::to_string(i) + "] " + format_plain(u) +
                        std::string(kAbove0));
    }
  }
  double limit = 1.0;
  for (std::size_t j = 0; j < f.maturities.size() && j < f.zeta.size(); ++j) {
    const double u = f.maturities[j];
    limit += f.zeta[j] * std::exp(-f.ufr * u) * f.alpha * u;
  }
  if (!(limit > 0.0)) {
    return unexpected(
        "zeta: the weights give discount factors that reach 0 or below after the last maturity "
        "(exp(ufr t) DF(t) tends to " +
        format_plain(limit) + ")" + std::string(kAbove0));
  }
  return check_positive_between(f, kAbove0);
}

}  // namespace

Result<void> SmithWilson::check_setup(double ufr, double alpha) {
  if (Result<void> ok = check_number(ufr, NumberRule::Finite, "ufr"); !ok) return ok;
  return check_number(alpha, NumberRule::Finite, "alpha");
}

Result<SmithWilson> SmithWilson::build(const std::vector<Date>& dates,
                                       const std::vector<double>& rates, SmithWilsonSetup setup) {
  if (Result<void> finite = finite_items(rates, "rates"); !finite)
    return unexpected(finite.error());
  Result<SmithWilson> curve = trial(dates, rates, std::move(setup));
  if (!curve) return curve;
  if (Result<void> checked = check(curve->fields()); !checked) return unexpected(checked.error());
  return curve;
}

Result<SmithWilson> SmithWilson::trial(const std::vector<Date>& dates,
                                       const std::vector<double>& rates, SmithWilsonSetup setup,
                                       StopCheck stop) {
  if (dates.size() != rates.size()) {
    return unexpected("dates and rates must have same length (" + std::to_string(dates.size()) +
                      " dates, " + std::to_string(rates.size()) + " rates)");
  }
  if (dates.empty()) return unexpected("Must provide at least one market point");
  if (!(setup.alpha > 0.0)) return unexpected("alpha must be positive");
  if (Result<void> finite = check_setup(setup.ufr, setup.alpha); !finite)
    return unexpected(finite.error());
  for (Date d : dates) {
    if (Result<void> f = calendar::check_dcf_without_options(setup.convention, d, "SmithWilson");
        !f)
      return unexpected(f.error());
  }
  if (Result<void> t = check_dates(dates, setup.convention, setup.base_date, "dates"); !t)
    return unexpected(t.error());
  // The curve is built in its place in the result, then its maturities and weights are filled.
  Result<SmithWilson> out(
      std::in_place, FactoryKey<SmithWilson>(),
      SmithWilsonFields{
          setup.ufr, setup.alpha, {}, {}, setup.convention, setup.base_date, std::move(setup.id)});
  SmithWilson& c = *out;
  const std::size_t n = dates.size();
  std::vector<double>& maturities = c.fields_.maturities;
  maturities.reserve(n);
  for (Date d : dates) maturities.push_back(curve_dcf(setup.convention, setup.base_date, d));
  autodiff::Matrix a(n, std::vector<double>(n));
  std::vector<double> b(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (stop()) return unexpected("stopped");
    const double t = maturities[i];
    for (std::size_t j = 0; j < n; ++j) a[i][j] = c.wilson(t, maturities[j]);
    const double p = std::exp(-rates[i] * t);
    b[i] = p - std::exp(-setup.ufr * t);
  }
  std::optional<std::vector<double>> zeta = autodiff::dsolve_f64(a, b, stop);
  if (!zeta) return unexpected("stopped");
  c.fields_.zeta = std::move(*zeta);
  return out;
}

Result<void> SmithWilson::check_dates(const std::vector<Date>& dates,
                                      calendar::DayCountConvention convention, Date base_date,
                                      std::string_view what) {
  const auto named = [&](std::size_t i) {
    return std::string(what) + "[" + std::to_string(i) + "] " + dates[i].to_string();
  };
  std::vector<double> times;
  times.reserve(dates.size());
  for (Date d : dates) times.push_back(curve_dcf(convention, base_date, d));
  // A point at time 0 has an all-zero kernel row and two points at one time have equal rows:
  // the system has no solution, and every discount factor would be NaN.
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (times[i] == 0.0) {
      return unexpected(named(i) + " is at time 0 from base_date " + base_date.to_string() +
                        ": a market point needs a time other than 0");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (times[j] == times[i]) {
        return unexpected(named(j) + " and " + named(i) + " are at one time from base_date " +
                          base_date.to_string() + ": market points need distinct times");
      }
    }
  }
  return {};
}

Result<void> check(const SmithWilsonFields& fields) {
  // The curve sums one kernel term per (maturity, weight) pair: a count that differs leaves
  // maturities without a weight or weights without a maturity.
  if (fields.zeta.size() != fields.maturities.size()) {
    return unexpected("invalid length " + std::to_string(fields.zeta.size()) +
                      ", expected one zeta for each of the " +
                      std::to_string(fields.maturities.size()) + " maturities");
  }
  // As `build` refuses its inputs: the transforms refit the curve to its own maturities.
  if (fields.maturities.empty()) return unexpected("Must provide at least one market point");
  if (!(fields.alpha > 0.0)) return unexpected("alpha must be positive");
  if (Result<void> finite = SmithWilson::check_setup(fields.ufr, fields.alpha); !finite)
    return finite;
  // Every query takes a year fraction from the base date without a calendar: a convention
  // that needs one for each gives none, as the fit refuses it.
  if (fields.convention == calendar::DayCountConvention::Bus252)
    return calendar::check_dcf_without_options(fields.convention, fields.base_date, "SmithWilson");
  if (Result<void> finite = finite_items(fields.maturities, "maturities"); !finite) return finite;
  if (Result<void> finite = finite_items(fields.zeta, "zeta"); !finite) return finite;
  // The times `check_dates` asks of a fit's dates: no fit has weights for others.
  const std::vector<double>& t = fields.maturities;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string named = "maturities[" + std::to_string(i) + "]";
    if (t[i] == 0.0) return unexpected(named + " is 0: a market point needs a time other than 0");
    for (std::size_t j = 0; j < i; ++j) {
      if (t[j] == t[i]) {
        return unexpected("maturities[" + std::to_string(j) + "] and " + named + " are both " +
                          format_plain(t[i]) + ": market points need distinct times");
      }
    }
  }
  return check_positive_factors(fields);
}

Result<SmithWilson> SmithWilson::from_fields(SmithWilsonFields fields) {
  if (Result<void> checked = check(fields); !checked) return unexpected(checked.error());
  return Result<SmithWilson>(std::in_place, FactoryKey<SmithWilson>(), std::move(fields));
}

double SmithWilson::wilson(double t, double u) const { return wilson_kernel(fields_, t, u); }

double SmithWilson::discount_factor_at(double t) const { return discount_factor_of(fields_, t); }

Number SmithWilson::discount_factor(Date date) const {
  return discount_factor_at(curve_dcf(fields_.convention, fields_.base_date, date));
}

Number SmithWilson::zero_rate(Date start, Date end) const {
  const calendar::DayCountConvention convention = fields_.convention;
  const double dt = curve_dcf(convention, start, end);
  if (std::abs(dt) < 1e-14) return 0.0;
  const double b = discount_factor_at(curve_dcf(convention, fields_.base_date, end));
  const double a = discount_factor_at(curve_dcf(convention, fields_.base_date, start));
  return -std::log(b / a) / dt;
}

int64_t saturating_trunc(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is exactly representable; every double below it in magnitude truncates into range.
  constexpr double kLimit = 9223372036854775808.0;
  if (x >= kLimit) return std::numeric_limits<int64_t>::max();
  if (x <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

bool SmithWilson::may_refuse_queries() const {
  return calendar::dcf_may_need_options(fields_.convention);
}

// A discount factor takes the year fraction from the base date; a rate takes the one from start
// to end, then, unless that is below 1e-14, the ones from the base date to end and to start.
Result<void> SmithWilson::check_discount_factor(Date date, std::string_view who) const {
  return calendar::check_dcf_without_options(fields_.convention, date, who);
}

Result<void> SmithWilson::check_rate(Date start, Date end, std::string_view who) const {
  if (Result<void> f = calendar::check_dcf_without_options(fields_.convention, end, who); !f)
    return f;
  if (std::abs(curve_dcf(fields_.convention, start, end)) < 1e-14) return {};
  return check_discount_factor(start, who);
}

}  // namespace korb::curves
