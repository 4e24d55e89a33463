// SPDX-License-Identifier: MIT
// The instrument document: any calibrating product as a one-member object whose key is its
// kind and whose value is the document of the record it holds.
#pragma once

#include <string>

#include "instruments/instrument.hpp"
#include "json/codec.hpp"
#include "json/documents/bond_documents.hpp"
#include "json/documents/credit_documents.hpp"
#include "json/documents/fx_instrument_documents.hpp"
#include "json/documents/rates_documents.hpp"
#include "json/enum.hpp"

namespace korb::json {

/// The payload of a non-deliverable kind: the document of its deliverable record, refused when
/// it lacks what the non-deliverable valuation reads or holds a settlement currency that is no
/// currency code, with the messages of the valuation and the constructors.
template <class Record, const char* Kind>
struct NonDeliverableCodec {
  static void write(Writer& w, const Record& v) { Codec<Record>::write(w, v); }
  static Status read(Reader& r, Record& v) {
    if (auto s = Codec<Record>::read(r, v); !s) return s;
    if (auto missing = missing_field(v)) return r.error(std::string(Kind) + " requires " + missing);
    if (v.settlement_currency) {
      if (auto code = instruments::fx::check_settlement_currency(*v.settlement_currency); !code)
        return r.error(code.error());
    }
    return {};
  }

 private:
  // The field the valuation of the kind cannot do without, when the record lacks it.
  static const char* missing_field(const instruments::fx::FXForwardInstrument& v) {
    return v.settlement_currency ? nullptr : "settlement_currency";
  }
  static const char* missing_field(const instruments::rates::InterestRateSwap& v) {
    return v.pair ? nullptr : "pair";
  }
  static const char* missing_field(const instruments::fx::CrossCurrencySwap& v) {
    return v.nd_leg ? nullptr : "nd_leg";
  }
};

inline constexpr char kNDFName[] = "NDF";
inline constexpr char kNDIRSName[] = "NDIRS";
inline constexpr char kNDXCSName[] = "NDXCS";

/// The tags in the variant's order. The non-deliverable kinds share the payload document of their
/// deliverable kind; only the tag tells them apart, and the payload's settlement fields are kept
/// as they stand under either tag (the non-deliverable tags check them).
constexpr auto json_tagged_enum(Tag<instruments::Instrument>) {
  using instruments::Instrument;
  namespace rates = instruments::rates;
  namespace credit = instruments::credit;
  namespace fx = instruments::fx;
  return tagged_enum<Instrument>(
      "Instrument",
      {newtype_variant<Instrument, rates::InterestRateSwap>("IRS"),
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
       newtype_variant<Instrument, &fx::NDFKind::record,
                       NonDeliverableCodec<fx::FXForwardInstrument, kNDFName>>("NDF"),
       newtype_variant<Instrument, &fx::NDIRSKind::record,
                       NonDeliverableCodec<rates::InterestRateSwap, kNDIRSName>>("NDIRS"),
       newtype_variant<Instrument, &fx::NDXCSKind::record,
                       NonDeliverableCodec<fx::CrossCurrencySwap, kNDXCSName>>("NDXCS")});
}

}  // namespace korb::json
