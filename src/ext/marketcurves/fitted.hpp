// SPDX-License-Identifier: MIT
#pragma once

// A curve fitted to bond prices. This is where the market curves reach up to the credit
// instruments: the fit prices the closed bond type on its candidate curves.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "autodiff/linalg.hpp"
#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "core/stop_check.hpp"
#include "instruments/credit/bond.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/smith_wilson.hpp"

namespace korb::curves {

namespace fitted {

/// Parameters [beta0, beta1, beta2, ln tau].
struct NelsonSiegelModel {};
/// Parameters [beta0, beta1, beta2, beta3, ln tau1, ln tau2].
struct NelsonSiegelSvenssonModel {};
/// One continuously compounded zero rate per bond, at the bond's termination date.
struct SmithWilsonModel {
  double ufr = 0.0;
  double alpha = 0.1;
};

}  // namespace fitted

/// The kinds of model, in the order of the model's alternatives.
enum class FittedModelKind { NelsonSiegel, NelsonSiegelSvensson, SmithWilson };

/// Parses a model name after ASCII upper-casing ("NS", "NSS", "SW"); any other text fails with
/// "model must be 'NS', 'NSS', or 'SW', got '{text}'".
Result<FittedModelKind> parse_fitted_model_kind(std::string_view text);
/// Returns the name of a model kind ("NS", "NSS", "SW").
std::string_view to_string(FittedModelKind kind);
/// Returns the names `parse_fitted_model_kind` accepts, in kind order.
std::vector<std::string_view> fitted_model_names();

/// The model a fit searches, in kind order: Nelson-Siegel, Nelson-Siegel-Svensson, Smith-Wilson.
using FittedModel = std::variant<fitted::NelsonSiegelModel, fitted::NelsonSiegelSvenssonModel,
                                 fitted::SmithWilsonModel>;

namespace fitted {

/// Returns the length of the model's parameter vector: 4, 6, or one per bond for Smith-Wilson.
std::size_t parameter_count(const FittedModel& model, std::size_t bonds);

/// Returns the model of a kind. Smith-Wilson requires its ultimate forward rate, then its
/// alpha ("ufr is required for SmithWilson model"); the other kinds never read them.
Result<FittedModel> model_of(FittedModelKind kind, std::optional<double> ufr,
                             std::optional<double> alpha);

/// Refuses a start vector with an entry that is not finite ("initial_params must be finite:
/// item {i} is {x}"), or of another length than the model's parameters for `bonds` bonds: its
/// extra entries would be searched in vain, and missing ones leave no candidate curve.
Result<void> check_initial_params(const FittedModel& model, std::size_t bonds,
                                  const std::optional<std::vector<double>>& initial_params);

}  // namespace fitted

/// The fitted model curve, of plain float parameters.
using FittedCurveInner = std::variant<NelsonSiegel, NelsonSiegelSvensson, SmithWilson>;

/// The choices of a fit besides its bonds and their prices.
struct FitTerms {
  Date settlement;  ///< of the bonds' clean prices
  FittedModel model;
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  /// Of the model curve; the settlement date when none is given.
  std::optional<Date> base_date;
  /// One per bond, finite and at least 0, not all 0 (check_fit_weights); default to the
  /// inverse years to maturity scaled to average 1.
  std::optional<std::vector<double>> weights;
  /// Default to a start vector built from approximate yields (0.03 per bond for Smith-Wilson).
  std::optional<std::vector<double>> initial_params;
  std::optional<std::size_t> max_iter;  ///< 200 when none is given
  /// 1e-10 when none is given; finite and at least 0 (0 stops at no pass: max_iter passes run).
  std::optional<double> func_tol;
  std::string id;
};

/// A curve fitted to the clean prices of a set of bonds by a Levenberg-Marquardt search over
/// the parameters of a model; answers every query through the fitted model.
class FittedBondCurve final : public CurveQuery {
 public:
  FittedBondCurve() = default;

  /// Fits the model of `terms` to `market_prices` (clean, in the units of `credit::price`) of
  /// `bonds`. A func_tol that is not finite or is below 0 ("func_tol must be finite and at least
  /// 0, got {value}"), unequal counts of bonds and prices or weights, weights that
  /// check_fit_weights refuses, no bonds and a bond of face value 0, whose price no curve moves
  /// ("bonds[{i}]: " and the refusal of credit::check_face_value), are the error; the errors of the
  /// candidate curves are the internal error; failing to converge is neither. A pass whose
  /// objective is NaN ends the search, which keeps the parameters last accepted and says so in
  /// `status`. `stop` is asked before each iteration and within every part of one whose work grows
  /// with the bond count: before each parameter's step of a Jacobian, each bond priced, each row
  /// and elimination step of a Smith-Wilson candidate's system and of the search's step; stopped,
  /// the fit returns at once a result of no use (no converged flag, the pricing errors left as
  /// they were), which the caller drops to report the stop.
  static Result<FittedBondCurve> fit(const std::vector<instruments::credit::BondInstrument>& bonds,
                                     const std::vector<double>& market_prices,
                                     const FitTerms& terms, StopCheck stop = {});

  /// Returns the n x p central-difference Jacobian (step 1e-6) of the bonds' clean prices with
  /// respect to the parameters `x`.
  static autodiff::Matrix compute_jacobian(
      const std::vector<double>& x, const FittedModel& model,
      calendar::DayCountConvention convention, Date base_date,
      const std::vector<Date>& maturity_dates,
      const std::vector<instruments::credit::BondInstrument>& bonds, Date settlement);

  Number discount_factor(Date date) const override;
  /// The model's zero rate.
  Number zero_rate(Date start, Date end) const override;
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  /// The model's zero rate, as `zero_rate`.
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the fitted model's base date.
  std::optional<Date> first_date() const override { return model_curve().first_date(); }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<FittedBondCurve>(*this);
  }

  /// Returns the fitted model as a curve.
  const CurveQuery& model_curve() const;

  /// Returns the model at the final parameters, id "fitted".
  const FittedCurveInner& curve() const { return curve_; }
  /// Returns the model minus the market clean price, per bond.
  const std::vector<double>& pricing_errors() const { return pricing_errors_; }
  /// Returns the iterations run, the converging one included.
  std::size_t iterations() const { return iterations_; }
  /// Returns the weighted sum of squared errors at the final parameters.
  double objective() const { return objective_; }
  /// Returns the root mean square of the unweighted pricing errors.
  double rmse() const { return rmse_; }
  /// Returns true only when a tolerance test stopped the search.
  bool converged() const { return converged_; }
  /// Returns how the search ended, in the solver's words: the tolerance met, the iterations
  /// run out, or the iteration whose objective was NaN and the one the fit keeps.
  const std::string& status() const { return status_; }
  const std::string& id() const { return id_; }
  Date base_date() const { return base_date_; }

 private:
  FittedCurveInner curve_;
  std::vector<double> pricing_errors_;
  std::size_t iterations_ = 0;
  double objective_ = 0.0;
  double rmse_ = 0.0;
  bool converged_ = false;
  std::string status_;
  std::string id_;
  Date base_date_;
};

namespace fitted {

/// Returns the model curve of parameter vector `x` (id "fitted"); a vector shorter than a
/// Nelson-Siegel form reads is the internal error.
FittedCurveInner build_candidate(const std::vector<double>& x, const FittedModel& model,
                                 calendar::DayCountConvention convention, Date base_date,
                                 const std::vector<Date>& maturity_dates);
/// As above, asking `stop` within a Smith-Wilson candidate's system (see `SmithWilson::build`);
/// stopped, returns nothing.
std::optional<FittedCurveInner> build_candidate(
    const std::vector<double>& x, const FittedModel& model, calendar::DayCountConvention convention,
    Date base_date, const std::vector<Date>& maturity_dates, StopCheck stop);

/// Returns the damped Gauss-Newton step: (J' W J + lambda I) step = -J' W r, with p unknowns.
std::vector<double> lm_step(const autodiff::Matrix& jacobian, const std::vector<double>& residuals,
                            const std::vector<double>& weights, double lambda, std::size_t p);
/// As above, asking `stop` before each row of J added and each elimination step of the solve;
/// stopped, returns nothing.
std::optional<std::vector<double>> lm_step(const autodiff::Matrix& jacobian,
                                           const std::vector<double>& residuals,
                                           const std::vector<double>& weights, double lambda,
                                           std::size_t p, StopCheck stop);

/// Returns the real part of a number.
double extract_f64(const Number& x);

}  // namespace fitted

}  // namespace korb::curves
