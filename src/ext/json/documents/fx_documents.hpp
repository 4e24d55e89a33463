// SPDX-License-Identifier: MIT
// Documents of FX pairs and FX spot-rate sets.
#pragma once

#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "marketcurves/fx/pair.hpp"
#include "marketcurves/fx/rates.hpp"

namespace korb::json {

/// A pair: its two codes, read back as written (no lower-casing, no tests).
template <>
struct Codec<fx::FXPair> {
  static void write(Writer& w, const fx::FXPair& v);
  static Status read(Reader& r, fx::FXPair& v);
};

/// A rate set: its pairs, the real parts of its rates, its settlement and its currencies. The
/// rates read back as plain floats (no "fx_" variables) and the adjacency is rebuilt from the
/// pairs; a rate count that differs from the pair count fails at the record's end.
template <>
struct Codec<fx::FXRates> {
  static void write(Writer& w, const fx::FXRates& v);
  static Status read(Reader& r, fx::FXRates& v);
};

}  // namespace korb::json
