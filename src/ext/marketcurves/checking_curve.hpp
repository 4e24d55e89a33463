// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/internal_error.hpp"
#include "marketcurves/curve_view.hpp"

namespace korb::curves {

/// A curve seen through its year-fraction checks (CurveQuery::check_discount_factor and
/// check_rate), for a trial pricing that finds whether a pricing would ask the curve for a year
/// fraction its day count cannot give without a calendar or a termination date: the first such
/// query is kept as the error, naming `who`, and answered with 1.0 (a discount factor) or 0.0 (a
/// rate) so that the pricing runs to its end; every other query is the curve's own answer.
/// Warning: refers to the curve, which must outlive it.
class CheckingCurve final : public CurveView {
 public:
  CheckingCurve(const CurveQuery& curve, std::string who)
      : CurveView(curve), who_(std::move(who)) {}

  Number discount_factor(Date date) const override {
    if (keep(curve().check_discount_factor(date, who_))) return curve().discount_factor(date);
    return 1.0;
  }
  Number zero_rate(Date start, Date end) const override {
    if (keep(curve().check_rate(start, end, who_))) return curve().zero_rate(start, end);
    return 0.0;
  }
  Number forward_rate(Date start, Date end) const override {
    if (keep(curve().check_rate(start, end, who_))) return curve().forward_rate(start, end);
    return 0.0;
  }
  /// Not copied: a pricing that copies its curves is not checked through this view.
  std::unique_ptr<CurveQuery> clone() const override {
    internal_error("a checking curve is not copied");
  }

  /// The first refusal, or success.
  const Result<void>& result() const { return result_; }

 private:
  // Keeps the first failure; whether `r` succeeded.
  bool keep(Result<void> r) const {
    if (r) return true;
    if (result_) result_ = std::move(r);
    return false;
  }

  std::string who_;
  mutable Result<void> result_;
};

}  // namespace korb::curves
