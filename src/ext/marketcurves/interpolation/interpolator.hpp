// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/interpolation/bspline.hpp"
#include "marketcurves/interpolation/cubic_spline.hpp"
#include "marketcurves/interpolation/hermite.hpp"
#include "marketcurves/interpolation/monotone_cubic.hpp"
#include "marketcurves/interpolation/scheme.hpp"
#include "marketcurves/interpolation/simple.hpp"
#include "marketcurves/nodes.hpp"
#include "marketcurves/spline_endpoint.hpp"

namespace korb::curves {

struct LogLinear {};
struct Linear {};
struct LinearZeroRate {};
struct FlatForward {};
struct FlatBackward {};
struct Spline;
/// The natural cubic spline through the node values.
struct NaturalCubic {
  CubicSplineCoeffs table;
};
/// The natural cubic spline through the logarithms of the node values, read through exp.
struct LogCubic {
  CubicSplineCoeffs table;
};
/// The cubic Hermite curve with finite-difference tangents; evaluation reads the nodes.
struct Hermite {
  HermiteInterpolator table;
};
/// The cubic Hermite curve with monotonicity-preserving tangents.
struct MonotoneCubic {
  MonotoneCubicInterpolator table;
};
/// The convex monotone forward scheme on discount-factor nodes; it keeps no tables.
struct ConvexMonotone {};

/// An interpolation scheme with whatever tables it builds from a node set. The order of the
/// kinds is the order of their names (and of their JSON tags).
using Interpolator =
    std::variant<LogLinear, Linear, LinearZeroRate, FlatForward, FlatBackward, Spline, NaturalCubic,
                 LogCubic, Hermite, MonotoneCubic, ConvexMonotone>;

/// An owned value held through a pointer, copied deeply (for recursive records).
template <class T>
class Indirect {
 public:
  Indirect() = default;
  explicit Indirect(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Indirect(const Indirect& other)
      : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  Indirect(Indirect&&) noexcept = default;
  Indirect& operator=(const Indirect& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  Indirect& operator=(Indirect&&) noexcept = default;

  bool has_value() const { return value_ != nullptr; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }

 private:
  std::unique_ptr<T> value_;
};

/// The B-spline scheme (cubic; on 2 or 3 nodes with not-a-knot ends the line or the parabola
/// through them): the spline from the first to the last knot, the fallback before it and the
/// last node value after it.
struct Spline {
  bool log = false;                 ///< fitted to logarithms of the values, read through exp
  Indirect<Interpolator> fallback;  ///< a plain scheme on the same nodes
  PPSpline spline;
  /// The knot dates the spline was given (one per node), kept so that a rebuild for new node
  /// values lays the same knots; none: the knots of the end condition on the node dates.
  std::optional<std::vector<Date>> knot_dates;
};

/// Returns the interpolator named exactly `name` ("spline" gives log_linear; the spline is
/// attached by `build_spline`; the cubic schemes come with empty tables), or the
/// unknown-method message.
Result<Interpolator> interpolator_from_str(std::string_view name);

/// Returns the interpolator of a scheme without tables ("spline" gives log_linear; the spline
/// is attached by `build_spline`).
Interpolator plain_interpolator(InterpolationScheme scheme);

/// Returns the scheme of an interpolator.
InterpolationScheme scheme_of(const Interpolator& interpolator);

/// Returns the canonical name of an interpolator.
std::string interpolator_name(const Interpolator& interpolator);

/// The fewest nodes of a spline.
inline constexpr std::size_t kSplineMinNodes = 2;

/// Refuses what a spline cannot be built from: fewer than 2 nodes, or knot dates `knots` (when
/// given) that do not ascend, do not number as many as the nodes, or number fewer than 4.
Result<void> check_spline_input(const Nodes& nodes, const std::optional<std::vector<Date>>& knots);

/// Builds the spline scheme for `nodes`, fitted to the logarithms of the values when `log` is
/// set. Without knot dates the spline is the textbook spline of `endpoint` through the nodes
/// (`spline_order`, `auto_knot_sequence`); with knot dates, the cubic spline on the knots the
/// dates lay (`knot_sequence_of_dates`). Input that `check_spline_input` refuses is the
/// internal error.
Spline build_spline(const Nodes& nodes, const std::optional<std::vector<Date>>& knot_dates,
                    SplineEndpoint endpoint, Interpolator fallback, bool log);

/// The largest condition number of a spline's collocation system that the scheme accepts.
inline constexpr double kMaxSplineCondition = 1e11;

/// Returns the error of a spline on `node_count` nodes whose collocation system is too
/// ill-conditioned (condition number above `kMaxSplineCondition`) to give accurate values;
/// nothing for any other interpolator.
Result<void> check_spline_conditioning(const Interpolator& interpolator, std::size_t node_count);

/// Returns `interpolator` with its tables built anew from `nodes` (a spline lays the knot dates
/// it was given, else the knots of its end condition on the node dates); schemes without tables
/// are returned unchanged.
Interpolator rebuild_interpolator(const Interpolator& interpolator, const Nodes& nodes);

/// Returns the interpolated value of `nodes` at `date`, of the nodes' kind.
Number interpolated_value(const Interpolator& interpolator, const Nodes& nodes, Date date);
/// Returns the interpolated value of `nodes` at the day number `day`, which need not be a whole
/// date (the schemes are functions of the day number), of the nodes' kind. The table schemes
/// read the point through its distances to the nodes and knots, to the precision of its offset.
Number interpolated_value_at(const Interpolator& interpolator, const Nodes& nodes,
                             const DayPoint& day);

}  // namespace korb::curves
