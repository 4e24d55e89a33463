/*
 * Shared FX test helpers. They bring in d_of and internal_message and define FlatCurve, a
 * CurveQuery whose discount factor is exp(-rate × days/365) from its start and whose zero and
 * forward rates are the rate whatever the dates.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "autodiff/number.hpp"
#include "marketcurves/curve_query.hpp"
#include "test_support.hpp"

namespace korb::fx::fxtest {

using korb::test::d_of;
using korb::test::internal_message;

/// A curve with one continuously compounded rate over Act365F from `start`.
class FlatCurve final : public curves::CurveQuery {
 public:
  FlatCurve(Date start, Number rate) : start_(start), rate_(std::move(rate)) {}
  static curves::CurveBox box(Date start, Number rate) {
    return curves::CurveBox(std::make_unique<FlatCurve>(start, std::move(rate)));
  }
  Number discount_factor(Date date) const override {
    // Dates before the start give a discount factor above one. A Dual rate carries its variable
    // into the result through autodiff::exp.
    return autodiff::exp(rate_ * (-static_cast<double>(days_between(start_, date)) / 365.0));
  }
  Number zero_rate(Date, Date) const override { return rate_; }
  Number forward_rate(Date, Date) const override { return rate_; }
  std::optional<Date> first_date() const override { return start_; }
  std::unique_ptr<CurveQuery> clone() const override { return std::make_unique<FlatCurve>(*this); }

 private:
  Date start_;
  Number rate_;
};

}  // namespace korb::fx::fxtest
