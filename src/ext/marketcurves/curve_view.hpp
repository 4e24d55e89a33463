// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "marketcurves/curve_query.hpp"

namespace korb::curves {

/// A view of a curve that answers every question as the curve does; a view that changes some
/// answers (the queries of a trial or stoppable pricing) derives from it and overrides those.
/// Warning: refers to the curve, which must outlive it.
class CurveView : public CurveQuery {
 public:
  explicit CurveView(const CurveQuery& curve) : curve_(curve) {}

  Number discount_factor(Date date) const override { return curve_.discount_factor(date); }
  Number zero_rate(Date start, Date end) const override { return curve_.zero_rate(start, end); }
  Number forward_rate(Date start, Date end) const override {
    return curve_.forward_rate(start, end);
  }
  std::optional<Date> first_date() const override { return curve_.first_date(); }
  std::size_t number_kind() const override { return curve_.number_kind(); }
  std::optional<LogLinearView> log_linear_view() const override { return curve_.log_linear_view(); }
  bool may_refuse_queries() const override { return curve_.may_refuse_queries(); }
  Result<void> check_discount_factor(Date date, std::string_view who) const override {
    return curve_.check_discount_factor(date, who);
  }
  Result<void> check_rate(Date start, Date end, std::string_view who) const override {
    return curve_.check_rate(start, end, who);
  }
  /// A copy of the curve itself, without the view.
  std::unique_ptr<CurveQuery> clone() const override { return curve_.clone(); }

 protected:
  const CurveQuery& curve() const { return curve_; }

 private:
  const CurveQuery& curve_;
};

}  // namespace korb::curves
