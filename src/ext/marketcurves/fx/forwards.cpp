// SPDX-License-Identifier: MIT
#include "marketcurves/fx/forwards.hpp"

#include "core/internal_error.hpp"

namespace korb::fx {

namespace {

// Builds the message shared by curve_of, which raises it as the internal error, and check, which
// returns it with " in curves" appended; side is "domestic" for the first code of the pair and
// "foreign" for the second.
std::string missing_curve(const std::string& code, const char* side) {
  return std::string("Missing discount curve for ") + side + " currency '" + code + "'";
}

// An absent key and a null CurveBox are treated alike as a missing curve, so this lookup refuses
// exactly what check refuses.
const curves::CurveQuery& curve_of(const CurveMap& curves, const std::string& code,
                                   const char* side) {
  const auto it = curves.find(code);
  if (it == curves.end() || !it->second) {
    internal_error(missing_curve(code, side));
  }
  return *it->second;
}

}  // namespace

// Both curves are looked up before either discount factor is taken. Example: spot 1.10, DF_lhs
// 0.98, DF_rhs 0.99 gives 1.10 x 0.98 / 0.99 = 1.0889.
Number FXForwards::rate(const FXPair& pair, Date delivery, const CurveMap& curves) const {
  Number spot = fx_rates_.rate(pair);
  const curves::CurveQuery& lhs_curve = curve_of(curves, pair.lhs(), "domestic");
  const curves::CurveQuery& rhs_curve = curve_of(curves, pair.rhs(), "foreign");
  Number df_lhs = lhs_curve.discount_factor(delivery);
  Number df_rhs = rhs_curve.discount_factor(delivery);
  return (std::move(spot) * std::move(df_lhs)) / std::move(df_rhs);
}

// Runs the tests in the same order as rate: the spot link first, then the first currency's curve,
// then the second's.
Result<void> FXForwards::check(const FXPair& pair, const CurveMap& curves) const {
  if (auto linked = fx_rates_.check_rate(pair); !linked) return linked;
  for (const auto& [code, side] : {std::pair{&pair.lhs(), "domestic"}, {&pair.rhs(), "foreign"}}) {
    const auto it = curves.find(*code);
    if (it == curves.end() || !it->second) return Error{missing_curve(*code, side) + " in curves"};
  }
  return {};
}

// The spot is priced twice, once inside rate and once here. Example: a forward of 1.0889 on a spot
// of 1.10 gives points of -0.0111.
Number FXForwards::points(const FXPair& pair, Date delivery, const CurveMap& curves) const {
  Number forward = rate(pair, delivery, curves);
  return std::move(forward) - fx_rates_.rate(pair);
}

}  // namespace korb::fx
