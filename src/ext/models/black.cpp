// SPDX-License-Identifier: MIT
#include "models/black.hpp"

#include <cmath>

#include "core/format.hpp"

namespace korb::models {

namespace {

using autodiff::norm_cdf;
using std::exp;
using std::log;

double real_of(double x) { return x; }
double real_of(const Number& x) { return autodiff::real(x); }

// Intrinsic value at or after expiry: d with the forward's derivatives when in the money, else
// the plain float 0.0.
template <class T>
Number intrinsic(const T& f, bool is_cap, double k) {
  T d = is_cap ? T(f - k) : T(k - f);
  if (real_of(d) > 0.0) return Number(std::move(d));
  return Number(0.0);
}

// The kernels run on `double` for float forwards (no variant dispatch per operation) and on
// `Number` for dual ones; both follow one order of operations, so float results are identical.
template <class T>
T black76(const T& f, bool is_cap, double k, double vol, double time) {
  const double s = vol * std::sqrt(time);
  const double ln_k = std::log(k);
  const double half_var = 0.5 * vol * vol * time;
  T l = log(f);
  T d1 = ((std::move(l) - ln_k) + half_var) / s;
  T d2 = d1 - s;
  if (is_cap) return f * norm_cdf(d1) - k * norm_cdf(d2);
  return k * norm_cdf(-d2) - f * norm_cdf(-d1);
}

template <class T>
T bachelier(const T& f, bool is_cap, double k, double vol, double time) {
  const double s = vol * std::sqrt(time);
  T diff = f - k;
  T d = diff / s;
  T phi = 0.3989422804014327 * exp(-0.5 * d * d);
  if (is_cap) return std::move(diff) * norm_cdf(d) + s * std::move(phi);
  return (k - f) * norm_cdf(-d) + s * std::move(phi);
}

// Dispatches once on the forward's kind: a float forward takes the double kernel. `limit` is
// true where the formula's value is its intrinsic value, which the formula itself reaches only
// through infinite terms whose derivatives are NaN.
template <class Kernel>
Number dispatch(const Number& forward, bool is_cap, double strike, double vol, double time,
                bool limit, Kernel kernel) {
  // A NaN time is not <= 0 and takes the formula.
  const bool at_expiry = time <= 0.0 || limit;
  if (const double* f = std::get_if<double>(&forward)) {
    if (at_expiry) return intrinsic(*f, is_cap, strike);
    return kernel(*f, is_cap, strike, vol, time);
  }
  if (at_expiry) return intrinsic(forward, is_cap, strike);
  return kernel(forward, is_cap, strike, vol, time);
}

// No variance before the fixing: the option is worth its intrinsic value on the forward.
bool without_variance(double vol, double time) { return vol * std::sqrt(time) == 0.0; }

}  // namespace

Result<void> check_vol(double vol) {
  if (vol < 0.0) return unexpected("vol must not be negative, got " + format_plain(vol));
  return {};
}

Number black76_caplet(const Number& forward, bool is_cap, double strike, double vol, double time) {
  // A lognormal forward stays above zero, so a strike at or below zero is always exceeded: a
  // cap is worth the forward less the strike, a floor nothing.
  const bool limit = strike <= 0.0 || without_variance(vol, time);
  return dispatch(forward, is_cap, strike, vol, time, limit,
                  [](const auto& f, bool c, double k, double v, double t) {
                    return Number(black76(f, c, k, v, t));
                  });
}

Number bachelier_caplet(const Number& forward, bool is_cap, double strike, double vol,
                        double time) {
  return dispatch(forward, is_cap, strike, vol, time, without_variance(vol, time),
                  [](const auto& f, bool c, double k, double v, double t) {
                    return Number(bachelier(f, c, k, v, t));
                  });
}

Number caplet(VolModel model, const Number& forward, bool is_cap, double strike, double vol,
              double time) {
  switch (model) {
    case VolModel::Black76:
      return black76_caplet(forward, is_cap, strike, vol, time);
    case VolModel::Bachelier:
      return bachelier_caplet(forward, is_cap, strike, vol, time);
  }
  return Number(0.0);
}

}  // namespace korb::models
