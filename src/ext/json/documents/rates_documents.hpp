// SPDX-License-Identifier: MIT
// Documents of the interest-rate instrument records and the IR future's quote convention. They
// nest in the instrument document.
#pragma once

#include "instruments/rates/deposit.hpp"
#include "instruments/rates/fra.hpp"
#include "instruments/rates/future.hpp"
#include "instruments/rates/irs.hpp"
#include "instruments/rates/ois.hpp"
#include "instruments/rates/quote_convention.hpp"
#include "instruments/rates/sbs.hpp"
#include "instruments/rates/zcs.hpp"
#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/documents/fx_documents.hpp"
#include "json/documents/period_documents.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"

namespace korb::json {

/// The swap's non-deliverable fields may be left out, also at the end of the array form.
constexpr auto irs_layout() {
  using instruments::rates::InterestRateSwap;
  // The three non-deliverable fields are defaulted and placed after the legs, so a deliverable
  // swap's document may stop after "float_leg"; under the NDIRS tag the instrument codec reads
  // this same layout and then refuses a swap with no "pair".
  return record("InterestRateSwap", required("fixed_leg", &InterestRateSwap::fixed_leg),
                required("float_leg", &InterestRateSwap::float_leg),
                defaulted("settlement_currency", &InterestRateSwap::settlement_currency),
                defaulted("pair", &InterestRateSwap::pair),
                defaulted("fx_fixings", &InterestRateSwap::fx_fixings));
}

/// The swap (also the NDIRS's record); its `check` refuses what its constructor would not build.
template <>
struct Codec<instruments::rates::InterestRateSwap> {
  using S = instruments::rates::InterestRateSwap;
  // Built once at compile time and used by both write and read, so the keys written are the keys
  // expected back.
  static constexpr auto layout = irs_layout();
  static void write(Writer& w, const S& v) { write_record(w, v, layout); }
  // read_checked reads all fields and then runs the swap's check; either failure comes back as the
  // reader's error status.
  static Status read(Reader& r, S& v) { return read_checked(r, v, layout); }
};

// Only the two legs are stored; the leg documents carry the periods and the currency.
constexpr auto ois_layout() {
  using instruments::rates::OvernightIndexedSwap;
  return record("OvernightIndexedSwap", required("fixed_leg", &OvernightIndexedSwap::fixed_leg),
                required("float_leg", &OvernightIndexedSwap::float_leg));
}

constexpr auto json_record(Tag<instruments::rates::OvernightIndexedSwap>) { return ois_layout(); }

constexpr auto json_record(Tag<instruments::rates::ZeroCouponSwap>) {
  using instruments::rates::ZeroCouponSwap;
  // The same two keys as the OIS; which leg kinds they hold is decided by the record's field
  // types, not by this layout.
  return record("ZeroCouponSwap", required("fixed_leg", &ZeroCouponSwap::fixed_leg),
                required("float_leg", &ZeroCouponSwap::float_leg));
}

constexpr auto sbs_layout() {
  using instruments::rates::SingleBasisSwap;
  // The keys are leg1 then leg2; this order is also the order of the array form, so swapping them
  // changes stored documents.
  return record("SingleBasisSwap", required("leg1", &SingleBasisSwap::leg1),
                required("leg2", &SingleBasisSwap::leg2));
}

constexpr auto json_record(Tag<instruments::rates::SingleBasisSwap>) { return sbs_layout(); }

constexpr auto json_record(Tag<instruments::rates::ForwardRateAgreement>) {
  using instruments::rates::ForwardRateAgreement;
  // Two periods, the fixed one first; each is read through its own period document.
  return record("ForwardRateAgreement",
                required("fixed_period", &ForwardRateAgreement::fixed_period),
                required("float_period", &ForwardRateAgreement::float_period));
}

constexpr auto json_record(Tag<instruments::rates::DepositInstrument>) {
  using instruments::rates::DepositInstrument;
  // All five keys are required in either form; a document missing any of them is refused.
  return record("DepositInstrument", required("start", &DepositInstrument::start),
                required("end", &DepositInstrument::end),
                required("notional", &DepositInstrument::notional),
                required("rate", &DepositInstrument::rate),
                required("convention", &DepositInstrument::convention));
}

/// The four stored-only numbers may be left out of the object form, not of the array form.
constexpr auto json_record(Tag<instruments::rates::IRFutureInstrument>) {
  using instruments::rates::IRFutureInstrument;
  // The seven required fields come first so that the four optional ones can only trail; moving an
  // optional key before a required one would change the array form.
  return record("IRFutureInstrument", required("start", &IRFutureInstrument::start),
                required("end", &IRFutureInstrument::end),
                required("notional", &IRFutureInstrument::notional),
                required("price", &IRFutureInstrument::price),
                required("convexity_adjustment", &IRFutureInstrument::convexity_adjustment),
                required("convention", &IRFutureInstrument::convention),
                required("quote_convention", &IRFutureInstrument::quote_convention),
                optional("sigma", &IRFutureInstrument::sigma),
                optional("tick_size", &IRFutureInstrument::tick_size),
                optional("notional_multiplier", &IRFutureInstrument::notional_multiplier),
                optional("contract_size", &IRFutureInstrument::contract_size));
}

}  // namespace korb::json
