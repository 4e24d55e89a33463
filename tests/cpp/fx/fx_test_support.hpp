#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "autodiff/number.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::fx::fxtest {

/// Returns the message of the internal error `f` throws, or "" when it throws none.
template <class F>
std::string internal_message(F f) {
  try {
    f();
  } catch (const InternalError& e) {
    return e.message();
  }
  return "";
}

/// Returns the derivative of a Number to `name` (0 when it lacks the variable).
inline double d(const Number& x, const std::string& name) {
  if (const auto* v = std::get_if<Dual>(&x)) {
    const std::size_t i = v->vars->find(name);
    return i == autodiff::VarSet::npos ? 0.0 : v->dual[i];
  }
  ADD_FAILURE() << "not a Dual";
  return 0.0;
}

/// A curve with one continuously compounded rate over Act365F from `start`.
class FlatCurve final : public curves::CurveQuery {
 public:
  FlatCurve(Date start, Number rate) : start_(start), rate_(std::move(rate)) {}
  static curves::CurveBox box(Date start, Number rate) {
    return curves::CurveBox(std::make_unique<FlatCurve>(start, std::move(rate)));
  }
  Number discount_factor(Date date) const override {
    return autodiff::exp(rate_ * (-static_cast<double>(days_between(start_, date)) / 365.0));
  }
  Number zero_rate(Date, Date) const override { return rate_; }
  Number forward_rate(Date, Date) const override { return rate_; }
  std::unique_ptr<CurveQuery> clone() const override { return std::make_unique<FlatCurve>(*this); }

 private:
  Date start_;
  Number rate_;
};

}  // namespace korb::fx::fxtest
