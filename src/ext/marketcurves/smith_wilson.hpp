// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "core/stop_check.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::curves {

/// The choices of a Smith-Wilson fit besides its market points.
struct SmithWilsonSetup {
  double ufr = 0.0;    ///< ultimate forward rate, continuously compounded
  double alpha = 0.1;  ///< convergence speed, greater than 0
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  Date base_date;
  std::string id;
};

/// The stored fields of a fitted Smith-Wilson curve, in document order.
struct SmithWilsonFields {
  double ufr = 0.0;                ///< ultimate forward rate, continuously compounded
  double alpha = 0.1;              ///< convergence speed, greater than 0 for a fitted curve
  std::vector<double> maturities;  ///< year fractions of the market dates, in input order
  std::vector<double> zeta;        ///< Wilson weights, one per maturity
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  Date base_date;
  std::string id;
};

/// Refuses the fields of a fitted Smith-Wilson curve whose weights are not one per maturity,
/// that have no maturity, an `alpha` not greater than 0, a number that is not finite, the
/// convention bus252 (whose year fractions need a calendar the curve does not have), a
/// maturity at time 0 or two at one time (which no fit gives: their Wilson system is singular),
/// or weights that take the discount factor to 0 or below at some time after the base date.
/// The constructor (on the fields it fits), the document reader and the transforms check
/// through it.
Result<void> check(const SmithWilsonFields& fields);

/// A Smith-Wilson curve: exact through market zero rates at its maturities, tending to the
/// ultimate forward rate beyond them. Plain floats only: its answers carry no derivatives.
class SmithWilson final : public CurveQuery {
 public:
  SmithWilson() = default;

  /// Fits the Wilson weights to continuously compounded zero `rates` at `dates` (year fractions
  /// from the setup's base date under its convention, in input order). Unequal lengths, no
  /// dates, an `alpha` not greater than 0, a rate, `ufr` or `alpha` that is not finite, dates
  /// `check_dates` refuses, and fitted fields `check` refuses are the error.
  static Result<SmithWilson> build(const std::vector<Date>& dates, const std::vector<double>& rates,
                                   SmithWilsonSetup setup);
  /// Fits as `build` does to a fit's trial rates, which are taken as they are (the fit judges a
  /// trial by its prices); the rest is tested as `build` tests it. `stop`, when given, is asked
  /// before each row of the Wilson system and each step of its solve; stopped, the error is
  /// "stopped" and the caller that stopped it reports the stop.
  static Result<SmithWilson> trial(const std::vector<Date>& dates, const std::vector<double>& rates,
                                   SmithWilsonSetup setup, StopCheck stop = {});
  /// Refuses an ultimate forward rate or an `alpha` that is not finite ("ufr must be finite,
  /// got NaN").
  static Result<void> check_setup(double ufr, double alpha);
  /// Refuses market dates at time 0 from `base_date` or two at one time (the Wilson system is
  /// then singular), naming them "{what}[i] {date}".
  static Result<void> check_dates(const std::vector<Date>& dates,
                                  calendar::DayCountConvention convention, Date base_date,
                                  std::string_view what);
  /// Makes a curve of stored fields without refitting; what `check` refuses is the error.
  static Result<SmithWilson> from_fields(SmithWilsonFields fields);

  double ufr() const { return fields_.ufr; }
  double alpha() const { return fields_.alpha; }
  const std::vector<double>& maturities() const { return fields_.maturities; }
  const std::vector<double>& zeta() const { return fields_.zeta; }
  calendar::DayCountConvention convention() const { return fields_.convention; }
  Date base_date() const { return fields_.base_date; }
  const std::string& id() const { return fields_.id; }
  /// Returns all stored fields (for documents).
  const SmithWilsonFields& fields() const { return fields_; }

  /// Returns 1.0 on and before the base date, else exp(-ufr t) + sum_j zeta_j W(t, t_j).
  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / dcf(start, end); 0.0 for a year fraction below 1e-14
  /// in magnitude.
  Number zero_rate(Date start, Date end) const override;
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the base date.
  std::optional<Date> first_date() const override { return fields_.base_date; }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<SmithWilson>(*this);
  }

  /// Returns the float discount factor at year fraction `t` from the base date.
  double discount_factor_at(double t) const;
  /// Returns the Wilson kernel W(t, u) of this curve's ufr and alpha.
  double wilson(double t, double u) const;

  /// Made by the factories alone, in place in their result.
  SmithWilson(FactoryKey<SmithWilson>, SmithWilsonFields&& fields) : fields_(std::move(fields)) {}

 private:
  SmithWilsonFields fields_;
};

/// Returns x truncated toward zero and saturated to the signed 64-bit range; NaN gives 0.
int64_t saturating_trunc(double x);

}  // namespace korb::curves
