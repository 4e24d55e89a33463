// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// A log-linear discount curve sampled from a source curve at a reference date and a list of
/// tenor dates; it keeps no reference to the source.
class IRImpliedCurve final : public CurveQuery {
 public:
  /// Samples the real parts of `source`'s discount factors at `ref_date` plus each tenor (on
  /// `calendar`), with 1.0 at `ref_date`. A tenor error is returned unchanged; tenors whose
  /// dates are not strictly increasing after `ref_date` are refused, since the interpolation
  /// needs ascending nodes, as are sampled factors that are not finite, above 0 and of a finite
  /// inverse (NumberRule::Invertible), whose logarithms the interpolation takes.
  static Result<IRImpliedCurve> from_curve(const CurveQuery& source, Date ref_date,
                                           const std::vector<std::string>& tenors,
                                           const calendar::BusinessCalendar& calendar,
                                           calendar::DayCountConvention convention);

  /// Returns the log-linear interpolation of the sampled discount factors.
  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / dcf(start, end); equal dates give NaN.
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  /// Returns the reference date, the first sampled node.
  std::optional<Date> first_date() const override { return ref_date_; }
  /// Returns the view of the sampled nodes.
  std::optional<LogLinearView> log_linear_view() const override;
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<IRImpliedCurve>(*this);
  }

  const Nodes& nodes() const { return nodes_; }
  const std::vector<std::string>& tenor_labels() const { return tenor_labels_; }
  const std::string& id() const { return id_; }
  Date ref_date() const { return ref_date_; }
  calendar::DayCountConvention convention() const { return convention_; }
  const calendar::BusinessCalendar& calendar() const { return calendar_; }

 private:
  IRImpliedCurve(Nodes nodes, calendar::DayCountConvention convention,
                 calendar::BusinessCalendar calendar, Date ref_date,
                 std::vector<std::string> tenor_labels)
      : nodes_(std::move(nodes)),
        convention_(convention),
        calendar_(std::move(calendar)),
        ref_date_(ref_date),
        tenor_labels_(std::move(tenor_labels)) {}

  Nodes nodes_;
  Interpolator interpolator_ = LogLinear{};
  calendar::DayCountConvention convention_;
  calendar::BusinessCalendar calendar_;
  Date ref_date_;
  std::vector<std::string> tenor_labels_;  ///< "0D", then each tenor text as given
  std::string id_ = "ir_implied";
};

}  // namespace korb::curves
