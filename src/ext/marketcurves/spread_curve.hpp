// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/option_table.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_container.hpp"

namespace korb::curves {

/// How a spread curve's spread factor is formed: both modes take exp(-s(d) x tau) from the
/// first spread node date; Additive measures tau under the spread curve's own `convention`
/// field, Multiplicative under the spread line curve's convention.
enum class SpreadMode { Additive, Multiplicative };

/// Parses a spread mode after lower-casing ("additive", "add", "multiplicative", "mult", "mul").
Result<SpreadMode> parse_spread_mode(std::string_view text);
/// Returns the canonical name of a spread mode ("additive", "multiplicative").
std::string_view to_string(SpreadMode mode);
/// Returns the JSON tags of the SpreadMode values, in document order.
std::span<const JsonTag<SpreadMode>> json_tags(EnumTags<SpreadMode>);

/// The stored fields of a spread curve, in document order.
struct SpreadCurveFields {
  CurveContainer base;
  LineCurve spread;  ///< continuously compounded spreads as decimals
  SpreadMode mode = SpreadMode::Additive;
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  std::string id;
};

/// A base node curve whose discount factors are multiplied by those of a curve of spreads.
class SpreadCurve final : public CurveQuery {
 public:
  /// Makes a curve without spread nodes (its queries fail with the internal error).
  SpreadCurve() = default;

  /// Makes a curve of its fields; a spread curve without nodes is the error.
  static Result<SpreadCurve> from_fields(SpreadCurveFields fields);
  /// Builds a curve on `base` whose spread line curve has `spread_nodes` (in any order),
  /// interpolated by `interpolation`, under `convention`, with the id `id` followed by
  /// "_spread"; spread values `check_line_values` refuses (named "spread_nodes") and the errors
  /// of the line curve and of from_fields.
  static Result<SpreadCurve> build(CurveContainer base, Nodes spread_nodes,
                                   InterpolationScheme interpolation, SpreadMode mode,
                                   calendar::DayCountConvention convention, std::string id);

  const CurveContainer& base() const { return fields_.base; }
  const LineCurve& spread() const { return fields_.spread; }
  SpreadMode mode() const { return fields_.mode; }
  calendar::DayCountConvention convention() const { return fields_.convention; }
  const std::string& id() const { return fields_.id; }
  /// Returns all stored fields (for documents).
  const SpreadCurveFields& fields() const { return fields_; }

  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / tau; no guard, so start == end gives NaN.
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the base curve's first node date.
  std::optional<Date> first_date() const override { return curves::first_date(fields_.base); }
  /// A discount factor takes the base curve's year fractions, then the spread's (the spread
  /// line curve's, multiplied, or one from the first spread node date in the curve's own day
  /// count, added); a rate takes the one from start to end, then both discount factors'.
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<SpreadCurve>(*this);
  }

  /// Made by the factories alone, in place in their result.
  SpreadCurve(FactoryKey<SpreadCurve>, SpreadCurveFields&& fields) : fields_(std::move(fields)) {}

 private:
  SpreadCurveFields fields_;
};

}  // namespace korb::curves
