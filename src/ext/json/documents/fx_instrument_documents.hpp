// SPDX-License-Identifier: MIT
// Documents of the FX instrument records: the FX forward (also the NDF's record) and the
// cross-currency swap (also the NDXCS's record) with its legs.
#pragma once

#include <variant>

#include "instruments/fx/fx_forward.hpp"
#include "instruments/fx/xcs.hpp"
#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/documents/fx_documents.hpp"
#include "json/documents/period_documents.hpp"
#include "json/enum.hpp"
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

/// A cross-currency leg: {"Fixed": fixed leg} or {"Float": float leg}.
constexpr auto json_tagged_enum(Tag<instruments::fx::XCSLeg>) {
  using instruments::fx::XCSLeg;
  return tagged_enum<XCSLeg>("XCSLeg", {newtype_variant<XCSLeg, cashflows::FixedLeg>("Fixed"),
                                        newtype_variant<XCSLeg, cashflows::FloatLeg>("Float")});
}

/// A cross-currency swap: its thirteen fields in declared order. "mtm_leg" may be left out of
/// the object form only; the last three fields may be left out of either form (absent).
constexpr auto xcs_layout() {
  using instruments::fx::CrossCurrencySwap;
  return record("CrossCurrencySwap", required("leg1", &CrossCurrencySwap::leg1),
                required("leg2", &CrossCurrencySwap::leg2),
                required("leg1_currency", &CrossCurrencySwap::leg1_currency),
                required("leg2_currency", &CrossCurrencySwap::leg2_currency),
                required("notional_exchange", &CrossCurrencySwap::notional_exchange),
                required("leg1_notional", &CrossCurrencySwap::leg1_notional),
                required("leg2_notional", &CrossCurrencySwap::leg2_notional),
                required("initial_fx_rate", &CrossCurrencySwap::initial_fx_rate),
                optional("mtm_leg", &CrossCurrencySwap::mtm_leg),
                required("fx_fixings", &CrossCurrencySwap::fx_fixings),
                defaulted("settlement_currency", &CrossCurrencySwap::settlement_currency),
                defaulted("nd_leg", &CrossCurrencySwap::nd_leg),
                defaulted("nd_fx_fixings", &CrossCurrencySwap::nd_fx_fixings));
}

/// The swap (also the NDXCS's record); its `check` refuses what its constructor would not build.
constexpr auto json_record(Tag<instruments::fx::CrossCurrencySwap>) { return xcs_layout(); }

}  // namespace korb::json
