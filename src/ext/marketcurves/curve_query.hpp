// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "autodiff/number.hpp"
#include "core/date.hpp"

namespace korb::curves {

class Nodes;

/// The first derivatives of a curve figure as a short combination of node values: the figure
/// moves by `weight[i]` per unit of the value of node `index[i]` of `nodes`, for i < `count`.
/// `nodes` is null for a figure without derivatives.
struct NodeTerms {
  const Nodes* nodes = nullptr;
  std::array<std::size_t, 2> index{};
  std::array<double, 2> weight{};
  std::size_t count = 0;
};

/// A curve figure as a float with its node terms.
struct TermsValue {
  double value = 0.0;
  NodeTerms terms;
};

/// A stretch of dates on which a curve's forward rate is one constant: `forward_rate(a, b)` is
/// `rate` (up to rounding) for every a < b from the queried date up to `end`.
struct ConstantRate {
  Date end;     ///< the last date of the stretch (Date::max() when it never ends)
  Number rate;  ///< of the kind of the curve's numbers
};

/// A stretch of constant forward rate (see ConstantRate) with the rate as a float and its node
/// terms.
struct ConstantRateTerms {
  Date end;
  double rate = 0.0;
  NodeTerms terms;
};

/// The interface every curve answers: discount factors, zero rates and forward rates.
class CurveQuery {
 public:
  virtual ~CurveQuery() = default;
  /// Returns the discount factor from the curve's reference point to `date`.
  virtual Number discount_factor(Date date) const = 0;
  /// Returns the continuously compounded rate between two dates, as a decimal.
  virtual Number zero_rate(Date start, Date end) const = 0;
  /// Returns the forward rate between two dates (the zero rate for every curve type).
  virtual Number forward_rate(Date start, Date end) const = 0;
  /// Returns the stretch of constant forward rate that starts at `date`, when the curve knows
  /// one (a log-linear discount curve or a flat forward curve that counts actual days);
  /// nothing otherwise. A walk over consecutive dates may then take the stretch in one piece.
  virtual std::optional<ConstantRate> constant_rate_from(Date date) const {
    (void)date;
    return std::nullopt;
  }
  /// The figures of discount_factor and constant_rate_from as floats with node terms, offered
  /// by curves of first-order dual nodes on one variable set whose figures depend on at most two
  /// nodes (a log-linear discount curve): the value has the bits of the Number form's real part,
  /// and the Number form's gradient is the weighted sum of the nodes' gradients. Nothing
  /// otherwise; a sum over many figures can then collect their derivatives node by node.
  virtual std::optional<TermsValue> discount_factor_terms(Date date) const {
    (void)date;
    return std::nullopt;
  }
  virtual std::optional<ConstantRateTerms> constant_rate_terms(Date date) const {
    (void)date;
    return std::nullopt;
  }
  /// Returns a deep copy of this curve.
  virtual std::unique_ptr<CurveQuery> clone() const = 0;
};

/// An owned curve reached through CurveQuery; copying deep-copies the curve.
class CurveBox {
 public:
  CurveBox() = default;
  explicit CurveBox(std::unique_ptr<CurveQuery> curve) : curve_(std::move(curve)) {}
  CurveBox(const CurveBox& other) : curve_(other.curve_ ? other.curve_->clone() : nullptr) {}
  CurveBox(CurveBox&&) noexcept = default;
  CurveBox& operator=(const CurveBox& other) {
    if (this != &other) curve_ = other.curve_ ? other.curve_->clone() : nullptr;
    return *this;
  }
  CurveBox& operator=(CurveBox&&) noexcept = default;

  explicit operator bool() const { return curve_ != nullptr; }
  const CurveQuery& operator*() const { return *curve_; }
  const CurveQuery* operator->() const { return curve_.get(); }
  const CurveQuery* get() const { return curve_.get(); }

 private:
  std::unique_ptr<CurveQuery> curve_;
};

}  // namespace korb::curves
