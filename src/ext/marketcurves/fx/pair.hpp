// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace korb::fx {

/// An ordered pair of two distinct currency codes in lower case; the pair eurusd quotes the price
/// of one unit of `lhs` in units of `rhs`.
///
/// Codes are 3 bytes after lower-casing and are not tested for being letters or known currencies.
class FXPair {
 public:
  /// Makes the pair of two empty codes, to be replaced by a reader.
  FXPair() = default;
  /// Returns the pair of two codes, both lower-cased; a code that is not 3 bytes after
  /// lower-casing (`lhs` tested first) or two equal codes are errors.
  static Result<FXPair> try_from_codes(std::string_view lhs, std::string_view rhs);
  /// Returns `try_from_codes` of codes the caller has already checked; a failure is the
  /// internal error.
  static FXPair from_codes(std::string_view lhs, std::string_view rhs);
  /// Parses a 6-byte pair text such as "EURUSD"; a wrong length, a cut after byte 3 that falls
  /// inside a multi-byte character and two equal codes are errors.
  static Result<FXPair> from_str(std::string_view text);
  /// Returns the pair of two codes taken as they are, neither lower-cased nor tested (for
  /// document readers, which restore what was written).
  static FXPair from_stored(std::string lhs, std::string rhs) {
    return FXPair(std::move(lhs), std::move(rhs));
  }

  const std::string& lhs() const { return lhs_; }
  const std::string& rhs() const { return rhs_; }
  /// Returns the pair with the two codes exchanged.
  FXPair inverted() const { return FXPair(rhs_, lhs_); }
  /// Returns `lhs` followed directly by `rhs`, as "eurusd".
  std::string to_string() const { return lhs_ + rhs_; }

  bool operator==(const FXPair&) const = default;

 private:
  FXPair(std::string lhs, std::string rhs) : lhs_(std::move(lhs)), rhs_(std::move(rhs)) {}

  std::string lhs_;
  std::string rhs_;
};

/// Refuses a currency code that is not 3 bytes after lower-casing, naming the argument it came
/// from: "{argument} must be a 3-character currency code, got '{code}'".
Result<void> check_currency_code(std::string_view code, std::string_view argument);

/// Returns the variable name of each pair's rate, "fx_" followed by the pair text, in order.
std::vector<std::string> fx_variable_names(const std::vector<FXPair>& pairs);

}  // namespace korb::fx
