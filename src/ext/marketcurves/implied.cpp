// SPDX-License-Identifier: MIT
#include "marketcurves/implied.hpp"

#include "calendar/tenor.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

Result<IRImpliedCurve> IRImpliedCurve::from_curve(const CurveQuery& source, Date ref_date,
                                                  const std::vector<std::string>& tenors,
                                                  const calendar::BusinessCalendar& calendar,
                                                  calendar::DayCountConvention convention) {
  // The curve interpolates between the reference date and the tenors' dates.
  if (tenors.empty()) return unexpected("tenors must hold at least one tenor, got none");
  std::vector<Date> dates{ref_date};
  std::vector<double> dfs{1.0};
  std::vector<std::string> labels{"0D"};
  for (const std::string& text : tenors) {
    auto tenor = calendar::Tenor::parse(text);
    if (!tenor) return unexpected(tenor.error());
    auto date = tenor->add_to(ref_date, &calendar);
    if (!date) return unexpected(date.error());
    if (!(*date > dates.back())) {
      return unexpected("Tenor dates must be strictly increasing after the reference date: '" +
                        text + "' gives " + date->to_string() + ", not after " +
                        dates.back().to_string());
    }
    dfs.push_back(real(source.discount_factor(*date)));
    dates.push_back(*date);
    labels.push_back(text);
  }
  return IRImpliedCurve(Nodes(std::move(dates), std::move(dfs)), convention, calendar, ref_date,
                        std::move(labels));
}

Number IRImpliedCurve::discount_factor(Date date) const {
  return interpolated_value(interpolator_, nodes_, date);
}

Number IRImpliedCurve::zero_rate(Date start, Date end) const {
  const double f = curve_dcf(convention_, start, end);
  const Number a = discount_factor(start);
  const Number b = discount_factor(end);
  return -log(b / a) / f;
}

std::optional<LogLinearView> IRImpliedCurve::log_linear_view() const {
  return LogLinearView::of(nodes_, calendar::actual_days_basis(convention_));
}

// The discount factors are interpolated without a year fraction; a rate takes one from start to
// end.
bool IRImpliedCurve::may_refuse_queries() const {
  return calendar::dcf_may_need_options(convention_) || calendar::dcf_may_be_zero(convention_);
}

Result<void> IRImpliedCurve::check_discount_factor(Date, std::string_view) const { return {}; }

Result<void> IRImpliedCurve::check_rate(Date start, Date end, std::string_view who) const {
  if (Result<void> f = calendar::check_dcf_without_options(convention_, end, who); !f) return f;
  return calendar::check_rate_fraction(convention_, start, end, who);
}

}  // namespace korb::curves
