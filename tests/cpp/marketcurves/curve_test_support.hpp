/*
 * Helpers for curve tests: ymd shortens Date construction, and node_curve fills NodeCurveFields
 * with the defaults Act365F, LogLinear and id "curve", then builds a Curve of the chosen type from
 * them.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marketcurves/node_curves.hpp"
#include "test_support.hpp"

namespace korb::curves::test {

using V = std::vector<double>;
using calendar::DayCountConvention;

inline Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

using korb::test::d_of;
using korb::test::internal_message;

/// Builds a node curve from sorted nodes.
template <class Curve>
Curve node_curve(Nodes nodes, DayCountConvention convention = DayCountConvention::Act365F,
                 Interpolator interpolator = LogLinear{}, std::string id = "curve") {
  NodeCurveFields f;
  f.nodes = std::move(nodes);
  f.interpolator = interpolator;
  f.convention = convention;
  f.id = std::move(id);
  // value() unwraps the result, so callers get the curve directly and must pass nodes the curve
  // accepts.
  return Curve::from_fields(std::move(f)).value();
}

}  // namespace korb::curves::test
