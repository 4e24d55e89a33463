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
  /// lower-casing (`lhs` tested first) or two equal codes are the internal error.
  static FXPair from_codes(std::string_view lhs, std::string_view rhs);
  /// Parses a 6-byte pair text such as "EURUSD"; a wrong length or two equal codes are errors,
  /// a text whose cut after byte 3 falls inside a multi-byte character the internal error.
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

/// Returns the variable name of each pair's rate, "fx_" followed by the pair text, in order.
std::vector<std::string> fx_variable_names(const std::vector<FXPair>& pairs);

}  // namespace korb::fx
