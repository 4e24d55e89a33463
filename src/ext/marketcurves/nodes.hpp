// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "core/result.hpp"

namespace korb::curves {

/// The node set of a node curve: dates in entry order with one value each, all values of one
/// kind (float, Dual or Dual2). Curves hold their nodes in ascending date order.
class Nodes {
 public:
  using Values = std::variant<std::vector<double>, std::vector<Dual>, std::vector<Dual2>>;

  Nodes() = default;
  /// Builds a node set by inserting the pairs in order; a repeated date replaces the value of
  /// its first entry. The lengths must match (else the internal error). Dual values whose set
  /// names the first value's variables in the same order come to share the first value's set.
  Nodes(std::vector<Date> dates, Values values);

  std::size_t size() const { return dates_.size(); }
  bool empty() const { return dates_.empty(); }
  /// Returns 0 for float, 1 for Dual, 2 for Dual2 values.
  std::size_t kind() const { return values_.index(); }
  Date date(std::size_t i) const;
  /// Returns the date of the first entry; nothing without entries.
  std::optional<Date> first_date() const {
    if (dates_.empty()) return std::nullopt;
    return dates_.front();
  }
  const std::vector<Date>& dates() const { return dates_; }
  const Values& values() const { return values_; }
  /// Returns the day numbers (ordinals) of the dates, in entry order.
  const std::vector<double>& day_numbers() const { return x_; }
  /// Returns true when the dates are strictly increasing.
  bool strictly_increasing() const { return increasing_; }
  /// Returns nothing when the dates are strictly increasing, else the error naming the first
  /// date that is not after the one before it.
  Result<void> check_ascending() const;
  /// What `check_values` asks of each value besides being finite.
  enum class Rule { Finite, AboveZero, AtLeastZero, OneSign };
  /// Returns nothing when every value is finite, its derivatives included, and meets `rule`
  /// (its real part greater than zero, not below zero, or not zero and of the first value's
  /// sign); else the error naming `what` and the first date whose value is not: "{what} must be
  /// finite: the value on {date} is {value}", "{what} must be finite and above zero: ...",
  /// "{what} must be finite and at least zero: ...", "{what} must be finite, not zero and all
  /// of one sign: the value on {first date} is {value} and the value on {date} is {value}" (the
  /// first value alone when it is the one at zero), or "... the derivatives of the value on
  /// {date} are not all finite".
  Result<void> check_values(std::string_view what, Rule rule) const;
  /// The same with the rule AboveZero when `above_zero` is set, else Finite.
  Result<void> check_values(std::string_view what, bool above_zero) const {
    return check_values(what, above_zero ? Rule::AboveZero : Rule::Finite);
  }
  /// Returns the natural logarithms of float values, or of the real parts of first-order dual
  /// values (empty for second-order nodes).
  const std::vector<double>& log_values() const { return ln_; }
  /// Returns true when the values are first-order duals that all share one variable set object
  /// and have one derivative per variable of it.
  bool duals_on_one_set() const { return one_set_; }
  /// Returns, for first-order dual values, the position of each value's one derivative when its
  /// gradient is a unit vector (1 there, 0 elsewhere), else npos; empty for other values.
  const std::vector<std::size_t>& unit_positions() const { return unit_; }
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// Returns a copy of entry i's value; a dual shares the entry's variable set.
  Number get_value_at_index(std::size_t i) const;
  /// Replaces the set by float nodes on the same dates (the internal error on a length mismatch).
  void set_values_as_f64(const std::vector<double>& values);
  /// Replaces the values by `values` of any kind on the same dates (the internal error on a
  /// length mismatch); dual values share sets as in the constructor.
  void set_values(Values values);
  /// Replaces the real parts of the values on the same dates (float values themselves), each
  /// dual keeping its variable set and derivatives (the internal error on a length mismatch).
  void set_real_parts(std::span<const double> reals);
  /// Sets the first value to exactly 1 when it differs from 1 by more than 2^-52.
  void ensure_first_df_one();
  /// Stable-sorts the entries by ascending date.
  void sort_keys();

 private:
  void rebuild_tables();
  // Rebuilds the tables derived from the values only (the dates unchanged).
  void rebuild_value_tables();
  // Rebuilds the logarithms of the real parts alone (the derivatives unchanged).
  void rebuild_log_table();

  std::vector<Date> dates_;
  Values values_{std::vector<double>{}};
  // Tables derived from the dates and values, rebuilt whenever they change.
  std::vector<double> x_;
  std::vector<double> ln_;
  bool increasing_ = true;
  bool one_set_ = false;
  std::vector<std::size_t> unit_;
};

}  // namespace korb::curves
