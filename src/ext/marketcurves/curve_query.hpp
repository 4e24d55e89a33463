// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/log_linear_view.hpp"

namespace korb::curves {

/// The interface every curve answers: discount factors, zero rates and forward rates.
class CurveQuery {
 public:
  virtual ~CurveQuery() = default;
  /// Returns the discount factor from the curve's reference point to `date`.
  virtual Number discount_factor(Date date) const = 0;
  /// Returns the continuously compounded rate between two dates, as a decimal.
  virtual Number zero_rate(Date start, Date end) const = 0;
  /// Returns the forward rate between two dates (the zero rate for every curve type).
  virtual Number forward_rate(Date start, Date end) const = 0;
  /// Returns the date the curve measures from, the valuation date of whatever it prices: the
  /// first node date of a node curve (of its base curve for a curve built on another), the base
  /// date of a parametric curve. Nothing for a curve without one (no nodes, no members).
  virtual std::optional<Date> first_date() const = 0;
  /// Returns the curve's log-linear view when the logarithm of its discount factor is linear in
  /// the day number between its nodes (log-linear node discount factors, or flat forwards; see
  /// LogLinearView); nothing otherwise. Pricing code that asks for many discount factors or
  /// stretches of constant rate in one call reads them from the view, through a
  /// LogLinearCursor.
  virtual std::optional<LogLinearView> log_linear_view() const { return std::nullopt; }
  /// Returns the kind of number the curve answers with, as `Number::index()`: 0 for floats, 1
  /// for Dual, 2 for Dual2. A node curve reads it off its nodes; any other curve answers with
  /// the kind of its discount factor a year after its first date (0 without one).
  virtual std::size_t number_kind() const {
    const std::optional<Date> first = first_date();
    if (!first) return 0;
    const Date probe = first->ordinal() <= Date::kMaxOrdinal - 365 ? first->add_days(365) : *first;
    return discount_factor(probe).index();
  }
  /// Whether some query takes a year fraction in a day count that needs a calendar (Bus252) or,
  /// ending on the last day of February, a termination date (ThirtyE360ISDA), divides a rate
  /// by a year fraction that may be zero between two different dates (the 30/360 family), or
  /// reads a formula that gives no finite discount factor above zero at some dates (the
  /// Nelson-Siegel curves far before their base date): the curve's own or a member's. A curve
  /// answering false refuses no query through `check_discount_factor`, nor through
  /// `check_rate` a rate between two different dates, so a caller that asks no rate over no
  /// days (pricing code, whose instruments refuse such figures themselves) may skip them.
  virtual bool may_refuse_queries() const { return false; }
  /// Succeeds when `discount_factor(date)` takes only year fractions its day counts give
  /// without a calendar or a termination date (the curves ask for none), and gives a figure;
  /// else the error of calendar::check_dcf_without_options for the first it cannot, or the
  /// curve's own refusal of the date, naming `who`.
  virtual Result<void> check_discount_factor(Date /*date*/, std::string_view /*who*/) const {
    return {};
  }
  /// The same for `zero_rate(start, end)` and `forward_rate(start, end)`; also refuses a rate
  /// over no days, or over a night its day count counts as no time
  /// (calendar::check_rate_fraction), which would not be finite. A curve that answers a rate
  /// over no time with a value of its own (0.0 from a forward or parametric curve) keeps it.
  virtual Result<void> check_rate(Date /*start*/, Date /*end*/, std::string_view /*who*/) const {
    return {};
  }
  /// Returns a deep copy of this curve.
  virtual std::unique_ptr<CurveQuery> clone() const = 0;
};

/// Returns today for whatever is valued on `curve`: its first date, the date its discount factors
/// measure from; Date::min() for a curve without one. A flow paid before today is gone and
/// counts nothing in a value, rate or spread; one paid on today counts.
inline Date valuation_date(const CurveQuery& curve) {
  return curve.first_date().value_or(Date::min());
}

/// An owned curve reached through CurveQuery; copying deep-copies the curve.
class CurveBox {
 public:
  CurveBox() = default;
  explicit CurveBox(std::unique_ptr<CurveQuery> curve) : curve_(std::move(curve)) {}
  CurveBox(const CurveBox& other) : curve_(other.curve_ ? other.curve_->clone() : nullptr) {}
  CurveBox(CurveBox&&) noexcept = default;
  CurveBox& operator=(const CurveBox& other) {
    if (this != &other) curve_ = other.curve_ ? other.curve_->clone() : nullptr;
    return *this;
  }
  CurveBox& operator=(CurveBox&&) noexcept = default;

  explicit operator bool() const { return curve_ != nullptr; }
  const CurveQuery& operator*() const { return *curve_; }
  const CurveQuery* operator->() const { return curve_.get(); }
  const CurveQuery* get() const { return curve_.get(); }

 private:
  std::unique_ptr<CurveQuery> curve_;
};

}  // namespace korb::curves
