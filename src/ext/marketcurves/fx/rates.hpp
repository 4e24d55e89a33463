// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "marketcurves/fx/pair.hpp"

namespace korb::fx {

/// A set of FX spot rates, one per quoted pair, whose pairs link every currency they name.
///
/// A set built by `from_quotes` holds a spanning tree: one pair fewer than currencies, all
/// currencies connected, each rate a `Dual` variable "fx_" + pair text on one shared variable
/// set, so every derived rate carries its sensitivities to the quoted rates.
class FXRates {
 public:
  /// Makes an empty set, to be replaced by a reader.
  FXRates() = default;
  /// Builds the set of quoted pairs and rates in order; pairs that do not form a spanning tree
  /// (none, a wrong count, a currency not connected, a pair given twice) are errors.
  /// A rate that is not finite or not above zero is the error (`check_rates`).
  static Result<FXRates> try_from_quotes(const std::vector<std::pair<FXPair, double>>& quotes,
                                         Date settlement);
  /// Returns `try_from_quotes` of quotes known to form a spanning tree; a failure is the
  /// internal error.
  static FXRates from_quotes(const std::vector<std::pair<FXPair, double>>& quotes, Date settlement);
  /// Builds a set from pairs and rates of any kind without testing the tree; the currencies
  /// and the adjacency follow the pairs. A rate count that differs from the pair count is the
  /// internal error.
  static FXRates from_parts(std::vector<FXPair> pairs, std::vector<Number> rates, Date settlement);
  /// Builds a set as stored in a document: `currencies` kept in their order, followed by any
  /// code of the pairs they lack, and the adjacency built from the pairs; neither the tree nor
  /// the currencies are tested. A rate count that differs from the pair count is the internal
  /// error.
  static FXRates from_stored(std::vector<FXPair> pairs, std::vector<Number> rates, Date settlement,
                             std::vector<std::string> currencies);

  /// Refuses the first rate whose real part is not finite or not above zero, or whose
  /// derivatives are not finite: "fx_rates: the rate of {pair} must be finite and above zero,
  /// got {rate}" (every rate derived from it, or its inverse, would be infinite or NaN); or
  /// whose inverse is not finite (a rate below about 5.6e-309): "fx_rates: the rate of {pair}
  /// must have a finite inverse, got {rate}".
  Result<void> check_rates() const;

  const std::vector<FXPair>& pairs() const { return pairs_; }
  const std::vector<Number>& rates() const { return rates_; }
  /// Returns the codes of the pairs in order of first appearance, each `lhs` before its `rhs`.
  const std::vector<std::string>& currencies() const { return currencies_; }
  /// Returns the settlement date of the spot rates; no computation here reads it.
  Date settlement() const { return settlement_; }

  /// Returns the rate of any pair of the set's currencies through the chain of quoted pairs
  /// (the plain float 1.0 for two equal codes); an unlinked pair is the internal error
  /// "No path found from {lhs} to {rhs}".
  Number rate(const FXPair& pair) const;
  /// Refuses a pair that `rate` cannot give: "No path found from {lhs} to {rhs} in fx_rates".
  Result<void> check_rate(const FXPair& pair) const;
  /// Returns 1.0 for two byte-equal codes, else the rate of the pair `FXPair::from_codes` makes.
  Number rate_for_ccy(std::string_view lhs, std::string_view rhs) const;
  /// Refuses two codes that `rate_for_ccy` cannot convert between: codes `FXPair` refuses, or
  /// a pair `check_rate` refuses.
  Result<void> check_rate_for_ccy(std::string_view lhs, std::string_view rhs) const;
  /// Refuses two codes that `convert` cannot convert between, as `check_rate_for_ccy` but for
  /// byte-equal codes, which `convert` refuses too.
  Result<void> check_convert(std::string_view domestic, std::string_view foreign) const;
  /// Returns an amount in `domestic` as an amount in `foreign`: value x rate(domestic/foreign).
  Number convert(const Number& value, std::string_view domestic, std::string_view foreign) const;
  /// Returns the sum of amounts by currency code in the `base` currency, adding in the given
  /// order; an amount whose code equals `base` byte for byte is added unchanged.
  Number convert_positions(const std::vector<std::pair<std::string, Number>>& positions,
                           std::string_view base) const;
  /// Returns a set over `new_pairs` whose rates are this set's rates of those pairs (functions
  /// of this set's variables, no new variables); the tree is not tested.
  FXRates restate(const std::vector<FXPair>& new_pairs) const;

 private:
  // Pair `pair` walked from one currency to `to`, against its quoted direction when `inverted`.
  struct Edge {
    std::size_t to;
    std::size_t pair;
    bool inverted;
  };

  FXRates(std::vector<FXPair> pairs, std::vector<Number> rates, Date settlement,
          std::vector<std::string> currencies = {});
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t find_currency(std::string_view code) const;
  std::size_t reachable_from_first() const;
  bool links(std::size_t from, std::size_t to) const;

  std::vector<FXPair> pairs_;
  std::vector<Number> rates_;
  Date settlement_;
  std::vector<std::string> currencies_;
  // Edge lists by currency position, each in pair order.
  std::vector<std::vector<Edge>> adjacency_;
};

}  // namespace korb::fx
