// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::curves {

/// A Smith-Wilson curve: exact through market zero rates at its maturities, tending to the
/// ultimate forward rate beyond them. Plain floats only: its answers carry no derivatives.
class SmithWilson final : public CurveQuery {
 public:
  /// Fits the Wilson weights to continuously compounded zero `rates` at `dates` (year fractions
  /// from `base_date` under `convention`, in input order). Unequal lengths, no dates or an
  /// `alpha` not greater than 0 are the internal error; a singular system is not detected.
  static SmithWilson create(const std::vector<Date>& dates, const std::vector<double>& rates,
                            double ufr, double alpha, calendar::DayCountConvention convention,
                            Date base_date, std::string id);

  /// Returns 1.0 on and before the base date, else exp(-ufr t) + sum_j zeta_j W(t, t_j).
  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / dcf(start, end); 0.0 for a year fraction below 1e-14
  /// in magnitude.
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<SmithWilson>(*this);
  }

  /// Returns the float discount factor at year fraction `t` from the base date.
  double discount_factor_at(double t) const;
  /// Returns the Wilson kernel W(t, u) of this curve's ufr and alpha.
  double wilson(double t, double u) const;

  double ufr = 0.0;                ///< ultimate forward rate, continuously compounded
  double alpha = 0.1;              ///< convergence speed, greater than 0 for a fitted curve
  std::vector<double> maturities;  ///< year fractions of the market dates, in input order
  std::vector<double> zeta;        ///< Wilson weights, one per maturity
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  Date base_date;
  std::string id;
};

/// Returns x truncated toward zero and saturated to the signed 64-bit range; NaN gives 0.
int64_t saturating_trunc(double x);

}  // namespace korb::curves
