// SPDX-License-Identifier: MIT
#include "json/documents/fx_documents.hpp"

#include <string>
#include <vector>

#include "json/record.hpp"

namespace korb::json {

namespace {

// The pair's raw codes; they are checked only after the whole record is read.
struct PairDocument {
  std::string lhs;
  std::string rhs;
};

constexpr auto json_record(Tag<PairDocument>) {
  return record("FXPair", required("lhs", &PairDocument::lhs), required("rhs", &PairDocument::rhs));
}

// Mirrors the record's fields in written order: pairs, rates, settlement, currencies.
struct RatesDocument {
  std::vector<fx::FXPair> pairs;
  std::vector<autodiff::Number> rates;
  Date settlement;
  std::vector<std::string> currencies;
};

constexpr auto json_record(Tag<RatesDocument>) {
  return record("FXRates", required("pairs", &RatesDocument::pairs),
                required("rates", &RatesDocument::rates),
                required("settlement", &RatesDocument::settlement),
                required("currencies", &RatesDocument::currencies));
}

}  // namespace

void Codec<fx::FXPair>::write(Writer& w, const fx::FXPair& v) {
  Codec<PairDocument>::write(w, PairDocument{v.lhs(), v.rhs()});
}

Status Codec<fx::FXPair>::read(Reader& r, fx::FXPair& v) {
  PairDocument doc;
  if (auto s = Codec<PairDocument>::read(r, doc); !s) return s;
  // Codes the constructor refuses (not 3 characters, or one currency twice) are refused here too;
  // the codes are kept as they stand.
  if (auto pair = fx::FXPair::try_from_codes(doc.lhs, doc.rhs); !pair) return r.error(pair.error());
  // The pair built by try_from_codes is discarded, since only its error matters; the stored pair
  // is built from the texts as they were read.
  v = fx::FXPair::from_stored(std::move(doc.lhs), std::move(doc.rhs));
  return {};
}

void Codec<fx::FXRates>::write(Writer& w, const fx::FXRates& v) {
  Codec<RatesDocument>::write(w,
                              RatesDocument{v.pairs(), v.rates(), v.settlement(), v.currencies()});
}

Status Codec<fx::FXRates>::read(Reader& r, fx::FXRates& v) {
  RatesDocument doc;
  if (auto s = Codec<RatesDocument>::read(r, doc); !s) return s;
  // A rate lookup walks the pairs and reads the rate of each: every pair needs its rate.
  if (doc.rates.size() != doc.pairs.size()) {
    return r.error("invalid length " + std::to_string(doc.rates.size()) +
                   ", expected one rate for each of the " + std::to_string(doc.pairs.size()) +
                   " pairs");
  }
  v = fx::FXRates::from_stored(std::move(doc.pairs), std::move(doc.rates), doc.settlement,
                               std::move(doc.currencies));
  // check_rates runs on the built value, so v has already been assigned when this error returns.
  if (Result<void> checked = v.check_rates(); !checked) return r.error(checked.error());
  return {};
}

}  // namespace korb::json
