// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/business_calendar.hpp"
#include "cashflows/fixing_method.hpp"
#include "core/date.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::cashflows::testing {

using calendar::DayCountConvention;

inline Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

inline calendar::BusinessCalendar weekends() { return calendar::BusinessCalendar::weekends_only(); }

/// Returns a log-linear discount curve of float nodes, or of Duals (one variable per node on one
/// shared set) when `kind` is 1, or Dual2 when `kind` is 2.
inline curves::DiscountCurve make_curve(const std::vector<Date>& dates,
                                        const std::vector<double>& dfs, int kind = 0,
                                        curves::Interpolator interpolator = curves::LogLinear{}) {
  curves::NodeCurveFields f;
  if (kind == 0) {
    f.nodes = curves::Nodes(dates, dfs);
  } else {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < dfs.size(); ++i) names.push_back("n" + std::to_string(i));
    const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct(names);
    const std::size_t n = dfs.size();
    if (kind == 1) {
      std::vector<Dual> v;
      for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> g(n, 0.0);
        g[i] = 1.0;
        v.push_back(Dual{vars, g, dfs[i]});
      }
      f.nodes = curves::Nodes(dates, v);
    } else {
      std::vector<Dual2> v;
      for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> g(n, 0.0);
        g[i] = 1.0;
        v.push_back(Dual2{vars, g, std::vector<double>(n * n, 0.0), dfs[i]});
      }
      f.nodes = curves::Nodes(dates, v);
    }
  }
  f.interpolator = interpolator;
  return curves::DiscountCurve::from_fields(std::move(f)).value();
}

/// Returns the log-linear curve of float nodes given as records {y, m, d, df}, such as the node
/// table of the QuantLib cases.
template <class Node, std::size_t N>
curves::DiscountCurve curve_of_nodes(const Node (&nodes)[N]) {
  std::vector<Date> dates;
  std::vector<double> dfs;
  for (const Node& n : nodes) {
    dates.push_back(ymd(n.y, n.m, n.d));
    dfs.push_back(n.df);
  }
  return make_curve(dates, dfs);
}

/// Returns a copy of a node curve with the day count `convention`.
template <class Curve>
Curve with_convention(const Curve& curve, calendar::DayCountConvention convention) {
  curves::NodeCurveFields f = curve.fields();
  f.convention = convention;
  return Curve::from_fields(std::move(f)).value();
}

/// A curve of about 3 % with a kink every few months, nodes from 2025-01-02 to 2028-01-03.
inline curves::DiscountCurve test_curve(int kind = 0,
                                        curves::Interpolator interpolator = curves::LogLinear{}) {
  const std::vector<Date> dates{ymd(2025, 1, 2), ymd(2025, 2, 3),  ymd(2025, 4, 2),
                                ymd(2025, 7, 2), ymd(2025, 10, 2), ymd(2026, 1, 2),
                                ymd(2026, 7, 2), ymd(2027, 1, 4),  ymd(2028, 1, 3)};
  const std::vector<double> dfs{1.0,     0.99612, 0.98851, 0.97702, 0.96650,
                                0.95571, 0.93610, 0.91540, 0.87830};
  return make_curve(dates, dfs, kind, interpolator);
}

/// A curve whose discount factor is exactly `df` at `payment`.
inline curves::DiscountCurve df_at(Date start, Date payment, double df, int kind = 0) {
  return make_curve({start, payment}, {1.0, df}, kind);
}

inline const std::vector<double>& gradient(const Number& x) { return std::get<Dual>(x).dual; }

}  // namespace korb::cashflows::testing
