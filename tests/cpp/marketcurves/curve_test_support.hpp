#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/internal_error.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves::test {

using V = std::vector<double>;
using calendar::DayCountConvention;

inline Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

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

/// Returns the derivative of a Dual Number to `name` (0 when it lacks the variable).
inline double d_of(const Number& x, const std::string& name) {
  const auto* v = std::get_if<Dual>(&x);
  if (v == nullptr) {
    ADD_FAILURE() << "not a Dual";
    return 0.0;
  }
  const std::size_t i = v->vars->find(name);
  return i == autodiff::VarSet::npos ? 0.0 : v->dual[i];
}

/// Builds a node curve from sorted nodes.
template <class Curve>
Curve node_curve(Nodes nodes, DayCountConvention convention = DayCountConvention::Act365F,
                 Interpolator interpolator = LogLinear{}, std::string id = "curve") {
  NodeCurveFields f;
  f.nodes = std::move(nodes);
  f.interpolator = interpolator;
  f.convention = convention;
  f.id = std::move(id);
  return Curve::from_fields(std::move(f)).value();
}

}  // namespace korb::curves::test
