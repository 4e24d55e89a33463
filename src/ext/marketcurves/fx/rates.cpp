// SPDX-License-Identifier: MIT
#include "marketcurves/fx/rates.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "core/format.hpp"
#include "core/internal_error.hpp"

namespace korb::fx {

// Currencies given are kept in their order, and each pair then appends any code not yet present,
// lhs before rhs; each pair adds two edges, forward from lhs and inverted from rhs, so every
// currency's edge list is in pair order.
FXRates::FXRates(std::vector<FXPair> pairs, std::vector<Number> rates, Date settlement,
                 std::vector<std::string> currencies)
    : pairs_(std::move(pairs)),
      rates_(std::move(rates)),
      settlement_(settlement),
      currencies_(std::move(currencies)) {
  // rate and check_rates index rates_ by pair position, so the counts must agree before any edge
  // is built.
  if (rates_.size() != pairs_.size()) {
    internal_error("FXRates needs one rate per pair, got " + std::to_string(rates_.size()) +
                   " rates for " + std::to_string(pairs_.size()) + " pairs");
  }
  for (const FXPair& p : pairs_) {
    // find_currency is a linear search, so building the list costs the square of the currency
    // count, cheap for the few currencies a set holds.
    if (find_currency(p.lhs()) == npos) currencies_.push_back(p.lhs());
    if (find_currency(p.rhs()) == npos) currencies_.push_back(p.rhs());
  }
  adjacency_.resize(currencies_.size());
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    const std::size_t l = find_currency(pairs_[i].lhs());
    const std::size_t r = find_currency(pairs_[i].rhs());
    adjacency_[l].push_back({r, i, false});
    adjacency_[r].push_back({l, i, true});
  }
}

Result<FXRates> FXRates::try_from_quotes(const std::vector<std::pair<FXPair, double>>& quotes,
                                         Date settlement) {
  // Reaching this through from_quotes makes the empty case an internal error.
  if (quotes.empty()) return unexpected("fx_rates: FXRates needs at least one quoted pair");
  std::vector<FXPair> pairs;
  pairs.reserve(quotes.size());
  for (const auto& q : quotes) pairs.push_back(q.first);

  // The currencies are counted before the rates are built so that the count test comes first.
  std::vector<std::string> currencies;
  // Currencies are counted in order of first appearance, lhs before rhs, the same order the
  // constructor builds.
  for (const FXPair& p : pairs) {
    for (const std::string* code : {&p.lhs(), &p.rhs()}) {
      if (std::find(currencies.begin(), currencies.end(), *code) == currencies.end())
        currencies.push_back(*code);
    }
  }
  // Example: eurusd, usdjpy, eurgbp name four currencies, and three pairs pass; eurusd, usdjpy
  // alone with eurgbp missing would give two pairs for three currencies and pass too, but one pair
  // short of four currencies fails.
  if (pairs.size() + 1 != currencies.size()) {
    return unexpected("fx_rates: Expected " + std::to_string(currencies.size() - 1) +
                      " pairs for " + std::to_string(currencies.size()) +
                      " currencies (spanning tree), got " + std::to_string(pairs.size()));
  }
  // Connectivity is tested on the pairs alone, before any rate is built: a pair given twice
  // passes the count only beside a currency that no pair links, and is refused here.
  const std::size_t n = pairs.size();
  // A throwaway set with zero rates supplies the adjacency. Example: eurusd, usdeur, gbpjpy pass
  // the count (three pairs, four currencies), but from eur only usd is reached, 2 rather than 4,
  // so the set is refused.
  if (FXRates(pairs, std::vector<Number>(n, 0.0), settlement).reachable_from_first() != n + 1)
    return unexpected(
        "fx_rates: FX rate graph is not connected -- currencies are not all reachable");

  const autodiff::VarsPtr vars = autodiff::VarSet::from_names(fx_variable_names(pairs));
  // The gradient of each rate below has one slot per variable, so the variable set must hold
  // exactly one name per pair.
  if (vars->size() != n) internal_error(autodiff::kLengthMismatch);
  std::vector<Number> rates;
  rates.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<double> gradient(n, 0.0);
    // Rate i has a unit gradient in slot i: with quotes eurusd and usdjpy, the first gets (1, 0)
    // and the second (0, 1).
    gradient[i] = 1.0;
    rates.emplace_back(Dual{vars, std::move(gradient), quotes[i].second});
  }
  FXRates out(std::move(pairs), std::move(rates), settlement);
  // Rates are checked only after the tree passes, so a set with both faults reports the tree
  // error.
  if (Result<void> checked = out.check_rates(); !checked) return unexpected(checked.error());
  return out;
}

Result<void> FXRates::check_rates() const {
  // The loop stops at the shorter of the two vectors, so no index is read past either one.
  for (std::size_t i = 0; i < rates_.size() && i < pairs_.size(); ++i) {
    const double r = autodiff::real(rates_[i]);
    const std::string pair = pairs_[i].lhs() + pairs_[i].rhs();
    // The negated comparison also refuses a NaN real part, because NaN > 0.0 is false.
    if (!autodiff::is_finite(rates_[i]) || !(r > 0.0)) {
      return unexpected("fx_rates: the rate of " + pair + " must be finite and above zero, got " +
                        format_plain(r));
    }
    // A rate is read against its quoted direction too, through its inverse.
    if (!std::isfinite(1.0 / r)) {
      return unexpected("fx_rates: the rate of " + pair + " must have a finite inverse, got " +
                        format_plain(r));
    }
  }
  return {};
}

FXRates FXRates::from_quotes(const std::vector<std::pair<FXPair, double>>& quotes,
                             Date settlement) {
  return value_or_internal(try_from_quotes(quotes, settlement));
}

// Neither the tree nor the rates are tested; a rate count that differs from the pair count still
// fails in the constructor.
FXRates FXRates::from_parts(std::vector<FXPair> pairs, std::vector<Number> rates, Date settlement) {
  return FXRates(std::move(pairs), std::move(rates), settlement);
}

FXRates FXRates::from_stored(std::vector<FXPair> pairs, std::vector<Number> rates, Date settlement,
                             std::vector<std::string> currencies) {
  return FXRates(std::move(pairs), std::move(rates), settlement, std::move(currencies));
}

// Returns the position of the first byte-equal code, or npos when no code matches.
std::size_t FXRates::find_currency(std::string_view code) const {
  for (std::size_t i = 0; i < currencies_.size(); ++i)
    if (currencies_[i] == code) return i;
  return npos;
}

// Breadth-first from currency 0; an empty set gives 0, and a connected set gives its currency
// count.
std::size_t FXRates::reachable_from_first() const {
  if (currencies_.empty()) return 0;
  std::vector<bool> seen(currencies_.size(), false);
  std::deque<std::size_t> queue{0};
  seen[0] = true;
  std::size_t count = 1;
  while (!queue.empty()) {
    const std::size_t c = queue.front();
    queue.pop_front();
    for (const Edge& e : adjacency_[c]) {
      if (seen[e.to]) continue;
      seen[e.to] = true;
      ++count;
      queue.push_back(e.to);
    }
  }
  return count;
}

Number FXRates::rate(const FXPair& pair) const {
  // Two equal codes give 1.0 even when the code is not in the set.
  if (pair.lhs() == pair.rhs()) return 1.0;
  // A quoted pair is a path of one edge, the first that the search below would walk: its rate,
  // or 1.0 over it, without the search's tables (1.0 x rate is the rate itself).
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].lhs() == pair.lhs() && pairs_[i].rhs() == pair.rhs()) return rates_[i];
    if (pairs_[i].lhs() == pair.rhs() && pairs_[i].rhs() == pair.lhs())
      return Number(1.0) / rates_[i];
  }
  const std::size_t from = find_currency(pair.lhs());
  const std::size_t to = find_currency(pair.rhs());
  // A code outside the set cannot be on a path; check_rate refuses such a pair first for callers
  // that check.
  if (from == npos || to == npos)
    internal_error("No path found from " + pair.lhs() + " to " + pair.rhs());
  // A breadth-first search from `from`, each currency reached once. Its tables (how each
  // currency was reached, and the queue, whose room the path reuses afterwards) live on the
  // stack for the usual few currencies.
  struct Arrival {
    std::size_t prev = npos;
    std::size_t pair = npos;
    bool inverted = false;
    bool seen = false;
  };
  const std::size_t n = currencies_.size();
  // Up to 16 currencies the search tables stay on the stack; a larger set uses the two vectors
  // instead.
  constexpr std::size_t kInline = 16;
  std::array<Arrival, kInline> inline_arrival;
  std::array<std::size_t, kInline> inline_queue;
  std::vector<Arrival> more_arrival;
  std::vector<std::size_t> more_queue;
  Arrival* arrival = inline_arrival.data();
  std::size_t* queue = inline_queue.data();
  if (n > kInline) {
    more_arrival.resize(n);
    more_queue.resize(n);
    arrival = more_arrival.data();
    queue = more_queue.data();
  }
  bool found = false;
  std::size_t head = 0;
  std::size_t tail = 0;
  queue[tail++] = from;
  arrival[from].seen = true;
  // The search stops as soon as `to` is reached; `to` itself is never queued, since the search has
  // no use for its neighbours.
  while (head < tail && !found) {
    const std::size_t c = queue[head++];
    for (const Edge& e : adjacency_[c]) {
      // checked_index guards against an edge naming a currency outside the n tables.
      Arrival& a = arrival[checked_index(e.to, n)];
      if (a.seen) continue;
      a = {c, e.pair, e.inverted, true};
      if (e.to == to) {
        found = true;
        break;
      }
      queue[tail++] = e.to;
    }
  }
  if (!found) internal_error("No path found from " + pair.lhs() + " to " + pair.rhs());

  // The path from `to` back to `from`, then walked forwards.
  std::size_t length = 0;
  // The path from `to` back to `from` is written over the queue, which the search no longer needs
  // and which has room for n entries, more than any path of at most n - 1 steps.
  for (std::size_t c = to; c != from; c = arrival[c].prev) queue[length++] = c;
  Number result = 1.0;
  for (std::size_t k = length; k-- > 0;) {
    const Arrival& a = arrival[queue[k]];
    const Number& r = rates_[checked_index(a.pair, rates_.size())];
    // Example: quotes eurusd 1.1 and eurjpy 160 give usdjpy by usd to eur (inverted, 1 / 1.1) then
    // eur to jpy (x 160), about 145.45.
    result = a.inverted ? result / r : result * r;
  }
  return result;
}

// A breadth-first search that returns true as soon as it dequeues `to`; `from` must be a valid
// position, and from == to returns true at once.
bool FXRates::links(std::size_t from, std::size_t to) const {
  std::vector<bool> seen(currencies_.size(), false);
  std::deque<std::size_t> queue{from};
  seen[from] = true;
  while (!queue.empty()) {
    const std::size_t c = queue.front();
    queue.pop_front();
    if (c == to) return true;
    for (const Edge& e : adjacency_[c]) {
      if (seen[e.to]) continue;
      seen[e.to] = true;
      queue.push_back(e.to);
    }
  }
  return false;
}

Result<void> FXRates::check_rate(const FXPair& pair) const {
  // Two equal codes pass even when the code is not in the set, matching rate's shortcut.
  if (pair.lhs() == pair.rhs()) return {};
  const std::size_t from = find_currency(pair.lhs());
  const std::size_t to = find_currency(pair.rhs());
  // A code outside the set is refused here rather than reaching rate's internal error.
  if (from != npos && to != npos && links(from, to)) return {};
  return unexpected("No path found from " + pair.lhs() + " to " + pair.rhs() + " in fx_rates");
}

Result<void> FXRates::check_rate_for_ccy(std::string_view lhs, std::string_view rhs) const {
  // Equal codes are accepted here before check_convert is reached, which is the one difference
  // between the two checks.
  if (lhs == rhs) return {};
  return check_convert(lhs, rhs);
}

Result<void> FXRates::check_convert(std::string_view domestic, std::string_view foreign) const {
  Result<FXPair> pair = FXPair::try_from_codes(domestic, foreign);
  // A refusal from try_from_codes is passed on unchanged, before any path test.
  if (!pair) return Error{pair.error()};
  return check_rate(*pair);
}

Number FXRates::rate_for_ccy(std::string_view lhs, std::string_view rhs) const {
  // Equal codes skip from_codes, matching check_rate_for_ccy's shortcut.
  if (lhs == rhs) return 1.0;
  return rate(FXPair::from_codes(lhs, rhs));
}

Number FXRates::convert(const Number& value, std::string_view domestic,
                        std::string_view foreign) const {
  return value * rate(FXPair::from_codes(domestic, foreign));
}

Number FXRates::convert_positions(const std::vector<std::pair<std::string, Number>>& positions,
                                  std::string_view base) const {
  Number total = 0.0;
  for (const auto& [code, amount] : positions) {
    // A position whose code equals base is added as given; any other position goes through convert
    // and so through rate, whose path each code must have.
    total = code == base ? total + amount : total + convert(amount, code, base);
  }
  return total;
}

FXRates FXRates::restate(const std::vector<FXPair>& new_pairs) const {
  std::vector<Number> rates;
  rates.reserve(new_pairs.size());
  // Each new rate is this set's rate of that pair, built from the existing Dual variables, so no
  // new variables are created.
  for (const FXPair& p : new_pairs) rates.push_back(rate(p));
  // The currencies are rebuilt from the new pairs alone.
  return FXRates(new_pairs, std::move(rates), settlement_);
}

}  // namespace korb::fx
