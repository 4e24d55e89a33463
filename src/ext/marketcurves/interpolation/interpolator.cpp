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
  // The common case of every discount factor: float nodes, log-linear, logarithms prebuilt.
  if (nodes.kind() == 0 && std::holds_alternative<LogLinear>(interpolator)) {
    const auto& x = nodes.day_numbers();
    const auto& y = *std::get_if<std::vector<double>>(&nodes.values());
    const auto& ln_y = nodes.log_values();
    const std::size_t n = x.size();
    if (n >= 2 && d < x[n - 1]) {
      const std::size_t lo = index_left(x, d);
      const double w = (d - x[lo]) / (x[lo + 1] - x[lo]);
      return log_linear_from_logs(ln_y[lo], ln_y[lo + 1], w);
    }
    if (n >= 2) return y[n - 1];
  }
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
