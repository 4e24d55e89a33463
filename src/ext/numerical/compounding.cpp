// SPDX-License-Identifier: MIT
#include "numerical/compounding.hpp"

#include <cmath>
#include <string>

#include "core/format.hpp"
#include "core/input_rules.hpp"

namespace korb::numerical {

// Written as exp(-m log1p(x)) because the power would round 1 + x first and raise that rounding
// to the m-th power: over ten years of daily periods that is a relative error of about 4e-13, a
// noise of 4e-11 on a price of 100, which a root search on the price can never get below.
double periodic_discount_factor(double x, double m) {
  if (x > -1.0 && std::isfinite(x) && std::isfinite(m)) return std::exp(-m * std::log1p(x));
  return std::pow(x + 1.0, -m);
}

namespace {

// The rate per period whose discount factor over m periods is `df`: df^(-1/m) - 1, written as
// expm1(-ln(df) / m) so that the result keeps its digits where df^(-1/m) is close to 1. Outside
// the logarithm's domain (df <= 0, or anything infinite or NaN) the power keeps its own rules.
double periodic_rate(double df, double m) {
  const double e = -1.0 / m;
  if (df > 0.0 && std::isfinite(df) && std::isfinite(e)) return std::expm1(std::log(df) * e);
  return std::pow(df, e) - 1.0;
}

// The simple rate (1/df - 1) / time, written as (1 - df) / (df x time): 1/df rounds before the
// subtraction, which near df = 1 leaves only the digits of that rounding (7e-9 relative at
// df = 1 - 1e-8), while 1 - df is exact there. An infinite df keeps the first form, whose limit
// -1 / time the second would turn into NaN.
double simple_rate(double df, double time) {
  if (std::isfinite(df)) return (1.0 - df) / (df * time);
  return (1.0 / df - 1.0) / time;
}

}  // namespace

double discount_factor(double rate, double time, Compounding c) {
  switch (c) {
    case Compounding::Continuous:
      return std::exp(time * (-rate));
    case Compounding::Annual:
      return periodic_discount_factor(rate, time);
    case Compounding::SemiAnnual:
      return periodic_discount_factor(rate * 0.5, time * 2.0);
    case Compounding::Quarterly:
      return periodic_discount_factor(rate * 0.25, time * 4.0);
    case Compounding::Daily:
      return periodic_discount_factor(rate / 365.0, time * 365.0);
    case Compounding::Simple:
      return 1.0 / (rate * time + 1.0);
  }
  return NAN;
}

double rate_from_df(double df, double time, Compounding c) {
  switch (c) {
    case Compounding::Continuous:
      return -std::log(df) / time;
    case Compounding::Annual:
      return periodic_rate(df, time);
    case Compounding::SemiAnnual:
      return periodic_rate(df, time + time) * 2.0;
    case Compounding::Quarterly:
      return periodic_rate(df, time * 4.0) * 4.0;
    case Compounding::Daily:
      return periodic_rate(df, time * 365.0) * 365.0;
    case Compounding::Simple:
      return simple_rate(df, time);
  }
  return NAN;
}

namespace {

// Below this size a product x = rate x time changes ln(1 + x) / time and (e^x - 1) / time from
// the rate by less than half a unit in the last place: the simple rate equals its continuous
// one. It also holds time 0, where both are the limit.
constexpr double kNegligibleGrowth = 0x1p-54;

// The periods a year of a periodic convention; 0 for the continuous and the simple one.
double periods_per_year(Compounding c) {
  switch (c) {
    case Compounding::Annual:
      return 1.0;
    case Compounding::SemiAnnual:
      return 2.0;
    case Compounding::Quarterly:
      return 4.0;
    case Compounding::Daily:
      return 365.0;
    case Compounding::Continuous:
    case Compounding::Simple:
      break;
  }
  return 0.0;
}

// The continuously compounded rate of `rate` compounded as `c`: m ln(1 + r/m) for m periods a
// year, ln(1 + r t) / t for a simple rate over t years.
double continuous_rate(double rate, double time, Compounding c) {
  switch (c) {
    case Compounding::Continuous:
      return rate;
    case Compounding::Simple: {
      const double x = rate * time;
      return std::abs(x) < kNegligibleGrowth ? rate : std::log1p(x) / time;
    }
    case Compounding::Annual:
    case Compounding::SemiAnnual:
    case Compounding::Quarterly:
    case Compounding::Daily:
      break;
  }
  const double m = periods_per_year(c);
  return std::log1p(rate / m) * m;
}

// The rate compounded as `c` of the continuously compounded rate `r`: m (e^(r/m) - 1), or
// (e^(r t) - 1) / t for a simple rate over t years.
double rate_from_continuous(double r, double time, Compounding c) {
  switch (c) {
    case Compounding::Continuous:
      return r;
    case Compounding::Simple: {
      const double x = r * time;
      return std::abs(x) < kNegligibleGrowth ? r : std::expm1(x) / time;
    }
    case Compounding::Annual:
    case Compounding::SemiAnnual:
    case Compounding::Quarterly:
    case Compounding::Daily:
      break;
  }
  const double m = periods_per_year(c);
  return std::expm1(r / m) * m;
}

}  // namespace

double convert_rate(double rate, double time, Compounding from, Compounding to) {
  if (from == to) return rate;
  const double mf = periods_per_year(from), mt = periods_per_year(to);
  // Between two periodic conventions: mt ((1 + r/mf)^(mf/mt) - 1), in one exponent.
  if (mf > 0.0 && mt > 0.0) return std::expm1(std::log1p(rate / mf) * (mf / mt)) * mt;
  return rate_from_continuous(continuous_rate(rate, time, from), time, to);
}

// ---- the rates that have a discount factor ---------------------------------------------------

namespace {

std::string refusal_head(std::string_view name, double rate, std::string_view convention) {
  return std::string(name) + " is " + format_plain(rate) + ": under \"" + std::string(convention) +
         "\" compounding ";
}

}  // namespace

Result<void> check_periodic_rate(std::string_view name, double rate, std::string_view convention,
                                 double m) {
  if (1.0 + rate / m > 0.0) return {};
  return unexpected(refusal_head(name, rate, convention) + "1 + " + std::string(name) +
                    (m == 1.0 ? "" : " / " + format_plain(m)) + " must be above 0");
}

Result<void> check_simple_rate(std::string_view name, double rate, std::string_view convention,
                               double t, std::string_view scope) {
  const double growth = 1.0 + rate * t;
  if (growth > 0.0) return {};
  return unexpected(refusal_head(name, rate, convention) + "1 + " + std::string(name) +
                    " x t must be above 0" + std::string(scope) + ", and the flow " +
                    format_plain(t) + " years away has " + format_plain(growth));
}

bool has_discount_factor(double rate, double time, Compounding c) {
  switch (c) {
    case Compounding::Continuous:
      return true;
    case Compounding::Simple:
      return 1.0 + rate * time > 0.0;
    case Compounding::Annual:
    case Compounding::SemiAnnual:
    case Compounding::Quarterly:
    case Compounding::Daily:
      break;
  }
  return 1.0 + rate / periods_per_year(c) > 0.0;
}

Result<void> check_rate(double rate, double time, Compounding c) {
  if (has_discount_factor(rate, time, c)) return {};
  if (c == Compounding::Simple) return check_simple_rate("rate", rate, to_string(c), time, "");
  return check_periodic_rate("rate", rate, to_string(c), periods_per_year(c));
}

Result<double> checked_discount_factor(double rate, double time, Compounding c) {
  if (Result<void> has = check_rate(rate, time, c); !has) return unexpected(has.error());
  const double df = discount_factor(rate, time, c);
  if (std::isfinite(df) && df > 0.0) return df;
  return unexpected("rate is " + format_plain(rate) + ": the discount factor it gives over " +
                    format_plain(time) + " years is " + format_plain(df) +
                    "; it must be finite and above 0");
}

Result<double> checked_rate_from_df(double df, double time, Compounding c) {
  if (Result<void> valid = check_number(df, NumberRule::Positive, "df"); !valid)
    return unexpected(valid.error());
  const double rate = rate_from_df(df, time, c);
  if (std::isfinite(rate)) return rate;
  return unexpected("df is " + format_plain(df) + ": the rate it gives over " + format_plain(time) +
                    " years is " + format_plain(rate) + "; it must be finite");
}

Result<double> checked_convert_rate(double rate, double time, Compounding from, Compounding to) {
  if (Result<void> has = check_rate(rate, time, from); !has) return unexpected(has.error());
  const double converted = convert_rate(rate, time, from, to);
  if (std::isfinite(converted)) return converted;
  return unexpected("rate is " + format_plain(rate) + ": as \"" + std::string(to_string(to)) +
                    "\" over " + format_plain(time) + " years it is " + format_plain(converted) +
                    "; it must be finite");
}

}  // namespace korb::numerical
