// SPDX-License-Identifier: MIT
#pragma once

// Curve arguments: each submodule accepts its own list of curve classes, tried in order, and
// works on a deep copy of the first match for the length of one call.

#include <nanobind/nanobind.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "marketcurves/curve_query.hpp"
#include "pybind/instance.hpp"

namespace korb::curves::py {

namespace nb = nanobind;

/// Returns a deep copy of the curve of an object of one curve class, or an empty box.
using CurveCopier = CurveBox (*)(nb::handle);

/// Copies the curve of an instance of the bound class `Curve`, or returns an empty box for
/// another object; an instance made by `__new__` alone raises TypeError.
template <class Curve>
CurveBox copy_if_instance(nb::handle h) {
  const Curve* curve = korb::py::instance_if<Curve>(h);
  if (curve == nullptr) return {};
  return CurveBox(curve->clone());
}

/// A curve argument seen through its year-fraction checks: each query first asks the curve's
/// `check_discount_factor` or `check_rate` and raises a refusal as ValueError naming the
/// argument's class ("convention 'bus252' needs a calendar, which DiscountCurve does not pass to
/// its year fractions"), where the curve itself would stop with the internal error; every
/// answer is the curve's own. Pricing code reaches it as any curve; only a curve that may refuse
/// a query (`may_refuse_queries`) is wrapped so.
class CheckedCurve final : public CurveQuery {
 public:
  /// Borrows `curve`, which must outlive this object.
  CheckedCurve(const CurveQuery& curve, std::string who) : curve_(&curve), who_(std::move(who)) {}
  /// Owns `curve`.
  CheckedCurve(std::unique_ptr<CurveQuery> curve, std::string who)
      : owned_(std::move(curve)), curve_(owned_.get()), who_(std::move(who)) {}
  CheckedCurve(const CheckedCurve&) = delete;
  CheckedCurve& operator=(const CheckedCurve&) = delete;

  const std::string& who() const { return who_; }

  Number discount_factor(Date date) const override;
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override;
  std::optional<Date> first_date() const override { return curve_->first_date(); }
  std::optional<LogLinearView> log_linear_view() const override {
    return curve_->log_linear_view();
  }
  bool may_refuse_queries() const override { return curve_->may_refuse_queries(); }
  Result<void> check_discount_factor(Date date, std::string_view who) const override {
    return curve_->check_discount_factor(date, who);
  }
  Result<void> check_rate(Date start, Date end, std::string_view who) const override {
    return curve_->check_rate(start, end, who);
  }
  /// A checked copy of the curve.
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<CheckedCurve>(curve_->clone(), who_);
  }

 private:
  std::unique_ptr<CurveQuery> owned_;
  const CurveQuery* curve_;
  std::string who_;
};

/// Returns `curve`, read from the object `h`, seen through its checks (CheckedCurve) when it may
/// refuse a query; else the box as it is.
CurveBox checked_curve(CurveBox curve, nb::handle h);

/// A curve argument borrowed for one call: the curve of the object itself, or a CheckedCurve
/// over it when it may refuse a query. It converts to the curve only as a named object, so that
/// no reference outlives the checked view.
class BorrowedCurve {
 public:
  /// Borrows `curve`, the curve of the object `h`, which must outlive this object.
  BorrowedCurve(const CurveQuery& curve, nb::handle h);
  /// Moves keep the curve lent in place; a copy lends another view (`twin`), so none is
  /// implicit.
  BorrowedCurve(const BorrowedCurve& other) = delete;
  BorrowedCurve(BorrowedCurve&&) noexcept = default;
  BorrowedCurve& operator=(const BorrowedCurve&) = delete;
  BorrowedCurve& operator=(BorrowedCurve&&) = delete;

  const CurveQuery& get() const& { return checked_ ? *checked_ : *curve_; }
  const CurveQuery& get() const&& = delete;
  operator const CurveQuery&() const& { return get(); }  // NOLINT(google-explicit-constructor)
  operator const CurveQuery&() const&& = delete;
  /// Another holder of the same curve, checked as this one is.
  BorrowedCurve twin() const;
  /// A deep copy, checked as this curve is.
  std::unique_ptr<CurveQuery> clone() const { return get().clone(); }

 private:
  BorrowedCurve() = default;

  const CurveQuery* curve_ = nullptr;
  std::unique_ptr<CheckedCurve> checked_;
};

/// Returns a copy of the curve of the first accepted class that `h` is an instance of, or an
/// empty box.
inline CurveBox copy_first_match(nb::handle h, std::initializer_list<CurveCopier> accepted) {
  for (CurveCopier copy : accepted) {
    if (CurveBox curve = copy(h)) return curve;
  }
  return {};
}

/// Returns a copy of the curve of a DiscountCurve, LineCurve, NelsonSiegel, NelsonSiegelSvensson
/// or SmithWilson object (tried in this order), the curves that the fx and cashflows classes
/// accept, checked as `checked_curve` says; any other object raises ValueError.
CurveBox copy_node_or_parametric_curve(nb::handle h);

}  // namespace korb::curves::py
