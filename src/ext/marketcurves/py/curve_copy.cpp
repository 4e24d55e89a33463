// SPDX-License-Identifier: MIT
#include "marketcurves/py/curve_copy.hpp"

#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/smith_wilson.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"

namespace korb::curves::py {

// A refusal from the curve's own check is raised as a ValueError naming the argument's class
// (`who_`). The curve answers only after the check passes, so its internal error on that date is
// never reached from here.
Number CheckedCurve::discount_factor(Date date) const {
  korb::py::value_or_raise(curve_->check_discount_factor(date, who_));
  return curve_->discount_factor(date);
}

Number CheckedCurve::zero_rate(Date start, Date end) const {
  korb::py::value_or_raise(curve_->check_rate(start, end, who_));
  return curve_->zero_rate(start, end);
}

// Forward rates go through the same check as zero rates, over the same two dates.
Number CheckedCurve::forward_rate(Date start, Date end) const {
  korb::py::value_or_raise(curve_->check_rate(start, end, who_));
  return curve_->forward_rate(start, end);
}

CurveBox checked_curve(CurveBox curve, nb::handle h) {
  // An empty box, or a curve whose queries are never refused, comes back as it is, with no wrapper
  // around it.
  if (!curve || !curve->may_refuse_queries()) return curve;
  // The box's curve moves into the checked view: a clone, then the box is dropped.
  return CurveBox(std::make_unique<CheckedCurve>(curve->clone(), korb::py::py_type_name(h)));
}

BorrowedCurve::BorrowedCurve(const CurveQuery& curve, nb::handle h) : curve_(&curve) {
  // Only a curve that may refuse gets a checked view. When `checked_` stays null, `get` lends
  // `curve_` directly.
  if (curve.may_refuse_queries())
    checked_ = std::make_unique<CheckedCurve>(curve, korb::py::py_type_name(h));
}

BorrowedCurve BorrowedCurve::twin() const {
  BorrowedCurve out;
  out.curve_ = curve_;
  // CheckedCurve cannot be copied, so the twin gets its own view over the same borrowed curve,
  // with the same class name.
  if (checked_) out.checked_ = std::make_unique<CheckedCurve>(*curve_, checked_->who());
  return out;
}

CurveBox copy_node_or_parametric_curve(nb::handle h) {
  // The first class in the list that `h` is an instance of wins.
  CurveBox curve =
      copy_first_match(h, {copy_if_instance<DiscountCurve>, copy_if_instance<LineCurve>,
                           copy_if_instance<NelsonSiegel>, copy_if_instance<NelsonSiegelSvensson>,
                           copy_if_instance<SmithWilson>});
  if (!curve)
    korb::py::raise_value_error(
        "curve must be a DiscountCurve, LineCurve, NelsonSiegel, NelsonSiegelSvensson, or "
        "SmithWilson");
  return checked_curve(std::move(curve), h);
}

}  // namespace korb::curves::py
