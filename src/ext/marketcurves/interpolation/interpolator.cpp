// SPDX-License-Identifier: MIT
#include "marketcurves/interpolation/interpolator.hpp"

namespace korb::curves {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

SimpleScheme simple_scheme(const Interpolator& interpolator) {
  return std::visit(Overloaded{
                        [](const LogLinear&) { return SimpleScheme::LogLinear; },
                        [](const Linear&) { return SimpleScheme::Linear; },
                        [](const LinearZeroRate&) { return SimpleScheme::LinearZeroRate; },
                        [](const FlatForward&) { return SimpleScheme::FlatForward; },
                        [](const FlatBackward&) { return SimpleScheme::FlatBackward; },
                    },
                    interpolator);
}

}  // namespace

Result<Interpolator> interpolator_from_str(std::string_view name) {
  if (name == "log_linear" || name == "spline") return Interpolator{LogLinear{}};
  if (name == "linear") return Interpolator{Linear{}};
  if (name == "linear_zero_rate") return Interpolator{LinearZeroRate{}};
  if (name == "flat_forward") return Interpolator{FlatForward{}};
  if (name == "flat_backward") return Interpolator{FlatBackward{}};
  return unexpected("Unknown interpolation method: '" + std::string(name) +
                    "'. Expected one of: " + kInterpolatorNames);
}

std::string interpolator_name(const Interpolator& interpolator) {
  return std::visit(Overloaded{
                        [](const LogLinear&) { return "log_linear"; },
                        [](const Linear&) { return "linear"; },
                        [](const LinearZeroRate&) { return "linear_zero_rate"; },
                        [](const FlatForward&) { return "flat_forward"; },
                        [](const FlatBackward&) { return "flat_backward"; },
                    },
                    interpolator);
}

Number interpolated_value(const Interpolator& interpolator, const Nodes& nodes, Date date) {
  const double d = static_cast<double>(date.ordinal());
  const SimpleScheme scheme = simple_scheme(interpolator);
  const auto& x = nodes.day_numbers();
  return std::visit(
      [&](const auto& values) -> Number {
        using V = typename std::decay_t<decltype(values)>::value_type;
        if constexpr (std::is_same_v<V, double>) {
          return interpolate_simple<double>(scheme, x, values, d, nodes.log_values());
        } else {
          return interpolate_simple<V>(scheme, x, values, d);
        }
      },
      nodes.values());
}

}  // namespace korb::curves
