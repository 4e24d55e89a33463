// SPDX-License-Identifier: MIT
#include "marketcurves/implied.hpp"

#include "calendar/tenor.hpp"
#include "core/input_rules.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

namespace {

// The source's discount factor (real part) at the date of the tenor `text`. The interpolation
// takes its logarithm, and its derivative (the bucket delta) divides by it: a factor that
// underflows to 0, or overflows, is no node.
Result<double> sampled_factor(const CurveQuery& source, const std::string& text, Date date) {
  const double df = real(source.discount_factor(date));
  if (Result<void> sampled = check_number_item(
          df, NumberRule::Invertible, "tenors: the source curve's discount factor at each tenor",
          "the one at '" + text + "' (" + date.to_string() + ")");
      !sampled)
    return unexpected(sampled.error());
  return df;
}

}  // namespace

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
    Result<double> df = sampled_factor(source, text, *date);
    if (!df) return unexpected(df.error());
    dfs.push_back(*df);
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
