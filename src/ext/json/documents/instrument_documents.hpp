// SPDX-License-Identifier: MIT
// The instrument document: any calibrating product as a one-member object whose key is its
// kind and whose value is the document of the record it holds.
#pragma once

#include "instruments/instrument.hpp"
#include "json/codec.hpp"
#include "json/documents/bond_documents.hpp"
#include "json/documents/credit_documents.hpp"
#include "json/documents/fx_instrument_documents.hpp"
#include "json/documents/rates_documents.hpp"
#include "json/enum.hpp"

namespace korb::json {

/// The tags in the variant's order. The non-deliverable kinds share the payload document of their
/// deliverable kind; only the tag tells them apart, and the payload's settlement fields are kept
/// as they stand under either tag.
constexpr auto json_tagged_enum(Tag<instruments::Instrument>) {
  using instruments::Instrument;
  namespace rates = instruments::rates;
  namespace credit = instruments::credit;
  namespace fx = instruments::fx;
  return tagged_enum<Instrument>(
      "Instrument", {newtype_variant<Instrument, rates::InterestRateSwap>("IRS"),
                     newtype_variant<Instrument, rates::ForwardRateAgreement>("FRA"),
                     newtype_variant<Instrument, rates::ZeroCouponSwap>("ZCS"),
                     newtype_variant<Instrument, rates::SingleBasisSwap>("SBS"),
                     newtype_variant<Instrument, rates::OvernightIndexedSwap>("OIS"),
                     newtype_variant<Instrument, rates::DepositInstrument>("Deposit"),
                     newtype_variant<Instrument, rates::IRFutureInstrument>("IRFuture"),
                     newtype_variant<Instrument, credit::BondInstrument>("Bond"),
                     newtype_variant<Instrument, credit::CreditDefaultSwap>("CDS"),
                     newtype_variant<Instrument, fx::CrossCurrencySwap>("XCS"),
                     newtype_variant<Instrument, fx::FXForwardInstrument>("FXForward"),
                     newtype_variant<Instrument, credit::AssetSwapInstrument>("AssetSwap"),
                     newtype_variant<Instrument, credit::CallableBondInstrument>("CallableBond"),
                     newtype_variant<Instrument, &fx::NDFKind::record>("NDF"),
                     newtype_variant<Instrument, &fx::NDIRSKind::record>("NDIRS"),
                     newtype_variant<Instrument, &fx::NDXCSKind::record>("NDXCS")});
}

}  // namespace korb::json
