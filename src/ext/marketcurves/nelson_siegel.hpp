// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::curves {

/// The stored fields of a Nelson-Siegel curve, in document order.
struct NelsonSiegelFields {
  Number beta0 = 0.0;  ///< long-run level of the zero rate
  Number beta1 = 0.0;  ///< short-end loading
  Number beta2 = 0.0;  ///< curvature loading
  Number tau = 1.0;    ///< decay time in years, greater than 0 for a curve from `build`
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  Date base_date;
  std::string id;
};

/// Refuses the fields of a Nelson-Siegel curve whose `tau` has a real part not greater than 0
/// ("tau must be positive, got {tau}" for a float, "tau must be positive" for a dual) or whose
/// parameters are not finite ("beta0 must be finite, got NaN"). The constructor, the document
/// reader and the transforms check through it.
Result<void> check(const NelsonSiegelFields& fields);

/// A Nelson-Siegel curve: the zero rate from `base_date` is
/// beta0 + beta1 f1(t / tau) + beta2 f2(t / tau), continuously compounded, t in years.
///
/// The parameters keep the kind they were given (float, Dual or Dual2); the queries carry the
/// derivatives of the formula to their variables.
class NelsonSiegel final : public CurveQuery {
 public:
  NelsonSiegel() = default;

  /// Builds the curve; parameters of both dual kinds, a parameter that is not finite ("beta0
  /// must be finite, got NaN") and a `tau` whose real part is not greater than 0 are the error
  /// ("tau must be positive, got {tau}" for a float, "tau must be positive" for a dual).
  static Result<NelsonSiegel> build(NelsonSiegelFields fields);
  /// Makes a curve of stored fields; what `check` refuses is the error (the parameters' kinds
  /// are not tested).
  static Result<NelsonSiegel> from_fields(NelsonSiegelFields fields);
  /// Makes a curve of a fit's trial parameters: `tau` tested as `build` tests it, the others
  /// taken as they are (the fit judges a trial by its prices).
  static Result<NelsonSiegel> trial(NelsonSiegelFields fields);

  const Number& beta0() const { return fields_.beta0; }
  const Number& beta1() const { return fields_.beta1; }
  const Number& beta2() const { return fields_.beta2; }
  const Number& tau() const { return fields_.tau; }
  calendar::DayCountConvention convention() const { return fields_.convention; }
  Date base_date() const { return fields_.base_date; }
  const std::string& id() const { return fields_.id; }
  /// Returns all stored fields (for documents and transforms).
  const NelsonSiegelFields& fields() const { return fields_; }

  /// Returns the plain float 1.0 within 1e-14 years of the base date, else exp(-y t).
  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / dcf(start, end); the plain float 0.0 for a year
  /// fraction below 1e-14 in magnitude.
  Number zero_rate(Date start, Date end) const override;
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the base date.
  std::optional<Date> first_date() const override { return fields_.base_date; }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<NelsonSiegel>(*this);
  }

  /// Made by the factories alone, in place in their result.
  NelsonSiegel(FactoryKey<NelsonSiegel>, NelsonSiegelFields&& fields)
      : fields_(std::move(fields)) {}

 private:
  NelsonSiegelFields fields_;
};

/// The stored fields of a Nelson-Siegel-Svensson curve, in document order.
struct NelsonSiegelSvenssonFields {
  Number beta0 = 0.0;
  Number beta1 = 0.0;
  Number beta2 = 0.0;
  Number beta3 = 0.0;  ///< loading of the second curvature term
  Number tau1 = 1.0;   ///< decay time of the first three terms, in years
  Number tau2 = 1.0;   ///< decay time of the second curvature term, in years
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  Date base_date;
  std::string id;
};

/// Refuses the fields of a Nelson-Siegel-Svensson curve whose `tau1`, then `tau2`, has a real
/// part not greater than 0 ("tau1 must be positive") or whose parameters are not finite.
Result<void> check(const NelsonSiegelSvenssonFields& fields);

/// A Nelson-Siegel-Svensson curve: Nelson-Siegel on `tau1` plus a second curvature term
/// beta3 f2(t / tau2).
class NelsonSiegelSvensson final : public CurveQuery {
 public:
  NelsonSiegelSvensson() = default;

  /// Builds the curve; parameters of both dual kinds and a parameter that is not finite are the
  /// error, and `tau1`, then `tau2`, must have a real part greater than 0, else the error "tau1
  /// must be positive" or "tau2 must be positive".
  static Result<NelsonSiegelSvensson> build(NelsonSiegelSvenssonFields fields);
  /// Makes a curve of stored fields; what `check` refuses is the error (the parameters' kinds
  /// are not tested).
  static Result<NelsonSiegelSvensson> from_fields(NelsonSiegelSvenssonFields fields);
  /// Makes a curve of a fit's trial parameters: `tau1` and `tau2` tested as `build` tests them,
  /// the others taken as they are (the fit judges a trial by its prices).
  static Result<NelsonSiegelSvensson> trial(NelsonSiegelSvenssonFields fields);

  const Number& beta0() const { return fields_.beta0; }
  const Number& beta1() const { return fields_.beta1; }
  const Number& beta2() const { return fields_.beta2; }
  const Number& beta3() const { return fields_.beta3; }
  const Number& tau1() const { return fields_.tau1; }
  const Number& tau2() const { return fields_.tau2; }
  calendar::DayCountConvention convention() const { return fields_.convention; }
  Date base_date() const { return fields_.base_date; }
  const std::string& id() const { return fields_.id; }
  /// Returns all stored fields (for documents and transforms).
  const NelsonSiegelSvenssonFields& fields() const { return fields_; }

  /// Returns the plain float 1.0 within 1e-14 years of the base date, else exp(-y t).
  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / dcf(start, end); the plain float 0.0 for a year
  /// fraction below 1e-14 in magnitude.
  Number zero_rate(Date start, Date end) const override;
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the base date.
  std::optional<Date> first_date() const override { return fields_.base_date; }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<NelsonSiegelSvensson>(*this);
  }

  /// Made by the factories alone, in place in their result.
  NelsonSiegelSvensson(FactoryKey<NelsonSiegelSvensson>, NelsonSiegelSvenssonFields&& fields)
      : fields_(std::move(fields)) {}

 private:
  NelsonSiegelSvenssonFields fields_;
};

}  // namespace korb::curves
