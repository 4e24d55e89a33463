// SPDX-License-Identifier: MIT
#include "marketcurves/interpolation/interpolator.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "core/internal_error.hpp"
#include "core/overloaded.hpp"
#include "marketcurves/interpolation/convex_monotone.hpp"
#include "marketcurves/log_linear_view.hpp"

namespace korb::curves {

namespace {

// Calls f(values) with the node values as a typed vector.
template <class F>
Number on_values(const Nodes& nodes, F&& f) {
  return std::visit([&](const auto& values) -> Number { return f(values); }, nodes.values());
}

Number simple_value(SimpleScheme scheme, const Nodes& nodes, double d) {
  const auto& x = nodes.day_numbers();
  return on_values(nodes, [&](const auto& values) -> Number {
    using V = typename std::decay_t<decltype(values)>::value_type;
    if constexpr (std::is_same_v<V, double>) {
      return interpolate_simple<double>(scheme, x, values, d, nodes.log_values());
    } else {
      return interpolate_simple<V>(scheme, x, values, d);
    }
  });
}

Number last_value(const Nodes& nodes) { return nodes.get_value_at_index(nodes.size() - 1); }

// The simple schemes read the day number itself.
Number value_at(const LogLinear&, const Nodes& nodes, const DayPoint& p) {
  // Float nodes, and dual nodes on one set object as curves of dual nodes mostly are, through
  // the view; the others through the scheme's Number arithmetic.
  const double d = p.day();
  if (const std::optional<LogLinearView> view = LogLinearView::of(nodes, 0.0)) {
    LogLinearCursor cursor(*view);
    if (view->float_values()) return cursor.value_at(d);
    if (std::optional<Number> v = cursor.number_value(d)) return std::move(*v);
  }
  return simple_value(SimpleScheme::LogLinear, nodes, d);
}
Number value_at(const Linear&, const Nodes& nodes, const DayPoint& p) {
  return simple_value(SimpleScheme::Linear, nodes, p.day());
}
Number value_at(const LinearZeroRate&, const Nodes& nodes, const DayPoint& p) {
  return simple_value(SimpleScheme::LinearZeroRate, nodes, p.day());
}
Number value_at(const FlatForward&, const Nodes& nodes, const DayPoint& p) {
  return simple_value(SimpleScheme::FlatForward, nodes, p.day());
}
Number value_at(const FlatBackward&, const Nodes& nodes, const DayPoint& p) {
  return simple_value(SimpleScheme::FlatBackward, nodes, p.day());
}

Number interpolated_at(const Interpolator& interpolator, const Nodes& nodes, const DayPoint& d);

Number value_at(const Spline& s, const Nodes& nodes, const DayPoint& d) {
  const PPSpline& p = s.spline;
  if (p.t.size() < 2 * p.k || p.basis_count() == 0) internal_error("spline has not been built");
  if (d.from(p.t[p.k - 1]) < 0.0) {
    if (!s.fallback.has_value()) internal_error("spline has no fallback interpolator");
    return interpolated_at(*s.fallback, nodes, d);
  }
  if (d.from(p.t[p.t.size() - p.k]) > 0.0) return last_value(nodes);
  return std::visit(
      [&](const auto& c) -> Number {
        using V = typename std::decay_t<decltype(c)>::value_type;
        V v = p.eval_as<V>(d);
        return s.log ? detail::ex(v) : v;
      },
      p.coefficients);
}

Number cubic_value(const CubicSplineCoeffs& table, const Nodes& nodes, const DayPoint& d,
                   bool exp_of) {
  if (table.x.empty()) internal_error("CubicSplineCoeffs has not been built");
  if (d.from(table.x.back()) >= 0.0) return last_value(nodes);
  return std::visit(
      [&](const auto& p) -> Number {
        using V = typename std::decay_t<decltype(p.a)>::value_type;
        return table.eval_as<V>(d, exp_of);
      },
      table.pieces);
}

Number value_at(const NaturalCubic& s, const Nodes& nodes, const DayPoint& d) {
  return cubic_value(s.table, nodes, d, false);
}
Number value_at(const LogCubic& s, const Nodes& nodes, const DayPoint& d) {
  return cubic_value(s.table, nodes, d, true);
}
Number value_at(const Hermite&, const Nodes& nodes, const DayPoint& d) {
  const auto& x = nodes.day_numbers();
  return on_values(nodes, [&](const auto& values) -> Number {
    using V = typename std::decay_t<decltype(values)>::value_type;
    return hermite_value<V>(x, values, d);
  });
}
Number value_at(const MonotoneCubic& s, const Nodes& nodes, const DayPoint& d) {
  return s.table.value(nodes, d);
}
Number value_at(const ConvexMonotone&, const Nodes& nodes, const DayPoint& d) {
  const auto& x = nodes.day_numbers();
  return on_values(nodes, [&](const auto& values) -> Number {
    using V = typename std::decay_t<decltype(values)>::value_type;
    return convex_monotone_value<V>(x, values, d);
  });
}

Number interpolated_at(const Interpolator& interpolator, const Nodes& nodes, const DayPoint& d) {
  return std::visit([&](const auto& scheme) { return value_at(scheme, nodes, d); }, interpolator);
}

}  // namespace

Result<Interpolator> interpolator_from_str(std::string_view name) {
  const Result<InterpolationScheme> scheme =
      parse_interpolation_scheme(name, SchemeAliases::Canonical, SchemeMessage::Expected);
  if (!scheme) return unexpected(scheme.error());
  return plain_interpolator(*scheme);
}

Interpolator plain_interpolator(InterpolationScheme scheme) {
  switch (scheme) {
    case InterpolationScheme::LogLinear:
    case InterpolationScheme::Spline:
      return LogLinear{};
    case InterpolationScheme::Linear:
      return Linear{};
    case InterpolationScheme::LinearZeroRate:
      return LinearZeroRate{};
    case InterpolationScheme::FlatForward:
      return FlatForward{};
    case InterpolationScheme::FlatBackward:
      return FlatBackward{};
    case InterpolationScheme::NaturalCubic:
      return NaturalCubic{};
    case InterpolationScheme::LogCubic:
      return LogCubic{};
    case InterpolationScheme::Hermite:
      return Hermite{};
    case InterpolationScheme::MonotoneCubic:
      return MonotoneCubic{};
    case InterpolationScheme::ConvexMonotone:
      return ConvexMonotone{};
  }
  return LogLinear{};
}

InterpolationScheme scheme_of(const Interpolator& interpolator) {
  using S = InterpolationScheme;
  return std::visit(Overloaded{
                        [](const LogLinear&) { return S::LogLinear; },
                        [](const Linear&) { return S::Linear; },
                        [](const LinearZeroRate&) { return S::LinearZeroRate; },
                        [](const FlatForward&) { return S::FlatForward; },
                        [](const FlatBackward&) { return S::FlatBackward; },
                        [](const Spline&) { return S::Spline; },
                        [](const NaturalCubic&) { return S::NaturalCubic; },
                        [](const LogCubic&) { return S::LogCubic; },
                        [](const Hermite&) { return S::Hermite; },
                        [](const MonotoneCubic&) { return S::MonotoneCubic; },
                        [](const ConvexMonotone&) { return S::ConvexMonotone; },
                    },
                    interpolator);
}

std::string interpolator_name(const Interpolator& interpolator) {
  return std::string(to_string(scheme_of(interpolator)));
}

Result<void> check_spline_input(const Nodes& nodes, const std::optional<std::vector<Date>>& knots) {
  if (nodes.size() < kSplineMinNodes)
    return unexpected(too_few_nodes(InterpolationScheme::Spline, kSplineMinNodes, nodes.size()));
  if (!knots) return {};
  const std::vector<Date>& dates = *knots;
  for (std::size_t i = 1; i < dates.size(); ++i) {
    if (dates[i] < dates[i - 1])
      return unexpected("spline knot dates t must be in ascending order: " + dates[i].to_string() +
                        " after " + dates[i - 1].to_string());
  }
  // The dates lay their first and last date 4 times and k - 4 of the others: one basis function
  // per date, as many as nodes.
  if (dates.size() != nodes.size()) {
    return unexpected(
        "spline knot dates t must be as many as the nodes (len(t) == len(nodes)), "
        "got " +
        std::to_string(dates.size()) + " for " + std::to_string(nodes.size()) + " nodes");
  }
  // Knot dates lay the first and the last date 4 times and n - 4 of the others between.
  if (dates.size() < 4) {
    return unexpected(
        "spline knot dates t need at least 4 nodes (on 2 or 3 nodes the spline is one "
        "polynomial and takes no knots: leave t out), got " +
        std::to_string(nodes.size()) + " nodes");
  }
  return {};
}

Spline build_spline(const Nodes& nodes, const std::optional<std::vector<Date>>& knot_dates,
                    SplineEndpoint endpoint, Interpolator fallback, bool log) {
  if (Result<void> fits = check_spline_input(nodes, knot_dates); !fits)
    internal_error(fits.error());
  const std::size_t k = knot_dates ? 4 : spline_order(nodes.size(), endpoint);
  std::vector<double> t = knot_dates ? knot_sequence_of_dates(*knot_dates, k)
                                     : auto_knot_sequence(nodes.day_numbers(), endpoint);
  ValueColumn y = nodes.values();
  if (log) {
    std::visit(
        [](auto& values) {
          for (auto& v : values) v = detail::ln(v);
        },
        y);
  }
  return Spline{log, Indirect<Interpolator>(std::move(fallback)),
                PPSpline::build(k, std::move(t), nodes.day_numbers(), y, endpoint), knot_dates};
}

// The collocation system of the automatic knots is well conditioned: about 6 on monthly nodes
// however many (28 with natural ends), 12 (56) on yearly nodes after quarterly ones; it grows
// with the square of the ratio of neighbouring node intervals (1.7e9 at one day beside a
// hundred years), so it passes 1e11 only at ratios of some 300,000. The knots that given knot dates
// lay (evenly by position) can make a system that grows worse by a factor of about 2 with each
// node: on the node dates themselves 3e10 at 40 nodes (7e10 with natural ends), 2e13 at 50, 2e16 at
// 60, 1e22 at 80. The solve may cost the coefficients up to the condition number times 1.1e-16 of
// their size. On flat curves of 0.3% and 3.6% on monthly and quarterly nodes, the discount factors
// are within 6e-7 of the exact ones up to 40 nodes, off by 1.5e-6 at 1.3e11, 1e-5 at 2e12, 5e-4
// at 2.5e13 and past 1 at 1e19: 1e11 refuses each system that costs more than a few units in the
// seventh digit.
Result<void> check_spline_conditioning(const Interpolator& interpolator, std::size_t node_count) {
  const Spline* spline = std::get_if<Spline>(&interpolator);
  if (spline == nullptr || spline->spline.condition <= kMaxSplineCondition) return {};
  const std::string remedy =
      spline->knot_dates
          ? "the knot dates t lay knots these nodes cannot fix: leave t out (the knots then "
            "follow the end condition) or give knot dates between the node dates"
          : "the node dates are spaced too unevenly for it: 'log_linear', 'log_cubic', "
            "'natural_cubic', 'monotone_cubic', 'convex_monotone' or 'hermite' take them";
  return unexpected("spline interpolation on " + std::to_string(node_count) +
                    " nodes is too ill-conditioned to give accurate values (condition number " +
                    format_exp(spline->spline.condition, 2) + ", more than " +
                    format_exp(kMaxSplineCondition, 0) + "); " + remedy);
}

Interpolator rebuild_interpolator(const Interpolator& interpolator, const Nodes& nodes) {
  return std::visit(Overloaded{
                        [&](const Spline& s) -> Interpolator {
                          if (!s.fallback.has_value())
                            internal_error("spline has no fallback interpolator");
                          return build_spline(nodes, s.knot_dates, s.spline.endpoint, *s.fallback,
                                              s.log);
                        },
                        [&](const NaturalCubic&) -> Interpolator {
                          return NaturalCubic{CubicSplineCoeffs::build(nodes, false)};
                        },
                        [&](const LogCubic&) -> Interpolator {
                          return LogCubic{CubicSplineCoeffs::build(nodes, true)};
                        },
                        [&](const Hermite&) -> Interpolator {
                          return Hermite{HermiteInterpolator::build(nodes)};
                        },
                        [&](const MonotoneCubic&) -> Interpolator {
                          return MonotoneCubic{MonotoneCubicInterpolator::build(nodes)};
                        },
                        [](const LogLinear& s) -> Interpolator { return s; },
                        [](const Linear& s) -> Interpolator { return s; },
                        [](const LinearZeroRate& s) -> Interpolator { return s; },
                        [](const FlatForward& s) -> Interpolator { return s; },
                        [](const FlatBackward& s) -> Interpolator { return s; },
                        [](const ConvexMonotone& s) -> Interpolator { return s; },
                    },
                    interpolator);
}

Number interpolated_value(const Interpolator& interpolator, const Nodes& nodes, Date date) {
  return interpolated_at(interpolator, nodes, DayPoint{static_cast<double>(date.ordinal())});
}

Number interpolated_value_at(const Interpolator& interpolator, const Nodes& nodes,
                             const DayPoint& day) {
  return interpolated_at(interpolator, nodes, day);
}

}  // namespace korb::curves
