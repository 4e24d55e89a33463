// SPDX-License-Identifier: MIT
// Documents of the FX instrument records: the FX forward (also the NDF's record).
#pragma once

#include "instruments/fx/fx_forward.hpp"
#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/documents/fx_documents.hpp"
#include "json/record.hpp"

namespace korb::json {

/// An FX forward or NDF record: pair, notional, delivery and currency, then the four optional
/// NDF fields, which may be left out (absent). Texts keep their case; a non-finite optional
/// rate is written as null and reads back absent.
constexpr auto json_record(Tag<instruments::fx::FXForwardInstrument>) {
  using instruments::fx::FXForwardInstrument;
  return record("FXForwardInstrument", required("pair", &FXForwardInstrument::pair),
                required("notional", &FXForwardInstrument::notional),
                required("delivery", &FXForwardInstrument::delivery),
                required("currency", &FXForwardInstrument::currency),
                defaulted("settlement_currency", &FXForwardInstrument::settlement_currency),
                defaulted("contracted_rate", &FXForwardInstrument::contracted_rate),
                defaulted("fx_fixing", &FXForwardInstrument::fx_fixing),
                defaulted("leg2_fx_fixing", &FXForwardInstrument::leg2_fx_fixing));
}

}  // namespace korb::json
