// SPDX-License-Identifier: MIT
// Documents of the bond, its kinds and payloads, its coupon periods and the caplet model.
#pragma once

#include "instruments/credit/bond.hpp"
#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"
#include "models/black.hpp"

namespace korb::json {

// ---- coupon periods: every key written; `fixing_rate` (and a capped/floored period's
// `sub_periods`) may be left out or null, which reads as absent --------------------------------

constexpr auto json_record(Tag<instruments::credit::BondCouponPeriod>) {
  using P = instruments::credit::BondCouponPeriod;
  // The stored dcf is read back as written, not derived from the dates. The bond's check later
  // compares it with its convention.
  return record("BondCouponPeriod", required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("dcf", &P::dcf));
}

// Only fixing_rate may be left out, so a period without a fixing reads back with fixing_rate
// empty.
constexpr auto json_record(Tag<instruments::credit::BondFloatPeriod>) {
  using P = instruments::credit::BondFloatPeriod;
  return record("BondFloatPeriod", required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("dcf", &P::dcf),
                optional("fixing_rate", &P::fixing_rate));
}

// Each step-up period carries its own coupon_rate; the bond-level payload holds no coupon.
constexpr auto json_record(Tag<instruments::credit::StepUpCouponPeriod>) {
  using P = instruments::credit::StepUpCouponPeriod;
  return record("StepUpCouponPeriod", required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("dcf", &P::dcf),
                required("coupon_rate", &P::coupon_rate));
}

// Each amortizing period carries its own notional, repayment and rate. When the whole bond is
// read, its check compares the rates with the bond's own.
constexpr auto json_record(Tag<instruments::credit::AmortizingCouponPeriod>) {
  using P = instruments::credit::AmortizingCouponPeriod;
  return record("AmortizingCouponPeriod", required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("dcf", &P::dcf),
                required("notional", &P::notional),
                required("principal_repayment", &P::principal_repayment),
                required("coupon_rate", &P::coupon_rate));
}

// The per-period coupon_rate and pik_fraction repeat the bond's own values, and the bond's check
// compares them.
constexpr auto json_record(Tag<instruments::credit::PIKCouponPeriod>) {
  using P = instruments::credit::PIKCouponPeriod;
  return record("PIKCouponPeriod", required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("dcf", &P::dcf),
                required("notional", &P::notional), required("coupon_rate", &P::coupon_rate),
                required("pik_fraction", &P::pik_fraction));
}

// A sub-period has no payment key: only its dates, its dcf and an optional fixing are read.
constexpr auto json_record(Tag<instruments::credit::SubPeriod>) {
  using P = instruments::credit::SubPeriod;
  return record("SubPeriod", required("start", &P::start), required("end", &P::end),
                required("dcf", &P::dcf), optional("fixing_rate", &P::fixing_rate));
}

// There is no dcf key here. The year fractions of this period are those of its required
// sub_periods.
constexpr auto json_record(Tag<instruments::credit::SubPeriodCouponPeriod>) {
  using P = instruments::credit::SubPeriodCouponPeriod;
  return record("SubPeriodCouponPeriod", required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("sub_periods", &P::sub_periods));
}

// Unlike SubPeriodCouponPeriod, sub_periods is optional here, as is fixing_rate.
constexpr auto json_record(Tag<instruments::credit::CappedFlooredCouponPeriod>) {
  using P = instruments::credit::CappedFlooredCouponPeriod;
  return record("CappedFlooredCouponPeriod", required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("dcf", &P::dcf),
                optional("sub_periods", &P::sub_periods), optional("fixing_rate", &P::fixing_rate));
}

// ---- the nine payloads -----------------------------------------------------------------------

/// The coupon periods of a scheduled bond: a list of period documents, at least one, since a
/// scheduled bond always has a period.
struct PeriodsOf {
  // Writing is the plain list form; the at-least-one rule is applied only when reading.
  template <class P>
  static void write(Writer& w, const std::vector<P>& v) {
    ListOf<>::write(w, v);
  }
  template <class P>
  static Status read(Reader& r, std::vector<P>& v) {
    // Any failure inside an element, or in the array itself, is returned before the length is
    // looked at.
    if (auto s = ListOf<>::read(r, v); !s) return s;
    // An array such as "[]" passes ListOf but is refused here, with a message in the reader's
    // "invalid length" style.
    if (v.empty()) return r.error("invalid length 0, expected at least one coupon period");
    return {};
  }
};

// The periods go through PeriodsOf, so an empty list is refused while the document is read.
constexpr auto json_record(Tag<instruments::credit::FixedRateBondData>) {
  using D = instruments::credit::FixedRateBondData;
  return record("FixedRateBondData", required("coupon", &D::coupon),
                required("frequency", &D::frequency), required<PeriodsOf>("periods", &D::periods));
}

// A bill holds no period list, only its maturity and face value.
constexpr auto json_record(Tag<instruments::credit::BillData>) {
  using D = instruments::credit::BillData;
  return record("BillData", required("maturity", &D::maturity),
                required("face_value", &D::face_value));
}

// All four keys are required, including the stored fixing_lag that the bond's check tests against
// the date range.
constexpr auto json_record(Tag<instruments::credit::FloatRateNoteData>) {
  using D = instruments::credit::FloatRateNoteData;
  return record("FloatRateNoteData", required("spread", &D::spread),
                required("frequency", &D::frequency), required<PeriodsOf>("periods", &D::periods),
                required("fixing_lag", &D::fixing_lag));
}

// A zero-coupon payload holds no periods; only issue_price and frequency are stored.
constexpr auto json_record(Tag<instruments::credit::ZeroCouponBondData>) {
  using D = instruments::credit::ZeroCouponBondData;
  return record("ZeroCouponBondData", required("issue_price", &D::issue_price),
                required("frequency", &D::frequency));
}

// No bond-level coupon is stored, as the rates live in each StepUpCouponPeriod.
constexpr auto json_record(Tag<instruments::credit::StepUpBondData>) {
  using D = instruments::credit::StepUpBondData;
  return record("StepUpBondData", required("frequency", &D::frequency),
                required<PeriodsOf>("periods", &D::periods));
}

// The bond-level coupon and final_redemption sit beside the per-period repayments.
constexpr auto json_record(Tag<instruments::credit::AmortizingBondData>) {
  using D = instruments::credit::AmortizingBondData;
  return record("AmortizingBondData", required("coupon", &D::coupon),
                required("frequency", &D::frequency), required<PeriodsOf>("periods", &D::periods),
                required("final_redemption", &D::final_redemption));
}

// coupon and pik_fraction are stored both here and on every period.
constexpr auto json_record(Tag<instruments::credit::PIKBondData>) {
  using D = instruments::credit::PIKBondData;
  return record("PIKBondData", required("coupon", &D::coupon), required("frequency", &D::frequency),
                required("pik_fraction", &D::pik_fraction),
                required<PeriodsOf>("periods", &D::periods),
                required("final_notional", &D::final_notional));
}

// Unlike in CappedFlooredData, fixing_frequency is required here.
constexpr auto json_record(Tag<instruments::credit::SubPeriodFRNData>) {
  using D = instruments::credit::SubPeriodFRNData;
  return record("SubPeriodFRNData", required("spread", &D::spread),
                required("frequency", &D::frequency),
                required("fixing_frequency", &D::fixing_frequency),
                required<PeriodsOf>("periods", &D::periods));
}

// fixing_frequency, cap_rate and floor_rate may be absent, but vol, vol_model and periods are
// required.
constexpr auto json_record(Tag<instruments::credit::CappedFlooredData>) {
  using D = instruments::credit::CappedFlooredData;
  return record(
      "CappedFlooredData", required("spread", &D::spread), required("frequency", &D::frequency),
      optional("fixing_frequency", &D::fixing_frequency), optional("cap_rate", &D::cap_rate),
      optional("floor_rate", &D::floor_rate), required("vol", &D::vol),
      required("vol_model", &D::vol_model), required<PeriodsOf>("periods", &D::periods));
}

/// The kind of a bond: {"Name": payload}; a bare name is refused, since every kind has a payload.
constexpr auto json_tagged_enum(Tag<instruments::credit::BondVariant>) {
  using namespace instruments::credit;
  using V = BondVariant;
  // There are nine names, each wrapping exactly one payload type. A name such as "FixedRate"
  // selects FixedRateBondData, so the document names differ from the type names.
  return tagged_enum<V>(
      "BondVariant",
      {newtype_variant<V, FixedRateBondData>("FixedRate"), newtype_variant<V, BillData>("Bill"),
       newtype_variant<V, FloatRateNoteData>("FloatRateNote"),
       newtype_variant<V, ZeroCouponBondData>("ZeroCoupon"),
       newtype_variant<V, StepUpBondData>("StepUp"),
       newtype_variant<V, AmortizingBondData>("Amortizing"), newtype_variant<V, PIKBondData>("PIK"),
       newtype_variant<V, SubPeriodFRNData>("SubPeriodFRN"),
       newtype_variant<V, CappedFlooredData>("CappedFloored")});
}

/// A bond: all twelve fields required. Reading restores the stored periods, fixings and
/// evaluation date as written.
constexpr auto json_record(Tag<instruments::credit::BondInstrument>) {
  using B = instruments::credit::BondInstrument;
  // The variant is read through the BondVariant tagged enum above, and the calendar through the
  // calendar documents.
  return record("BondInstrument", required("variant", &B::variant),
                required("effective", &B::effective), required("termination", &B::termination),
                required("settlement_days", &B::settlement_days),
                required("ex_div_days", &B::ex_div_days), required("calendar", &B::calendar),
                required("currency", &B::currency), required("convention", &B::convention),
                required("accrued_convention", &B::accrued_convention),
                required("face_value", &B::face_value), required("modifier", &B::modifier),
                required("eval_date", &B::eval_date));
}

/// A bond that construction would refuse (a capped/floored note without cap or floor, a lag
/// that moves one of its dates outside the date range) or whose copies disagree (a period year
/// fraction other than its convention's, periods other than its schedule's, a PIK or amortizing
/// period's rates other than the bond's own) is refused when read by the bond's `check`. A
/// written bond always agrees.
template <>
struct Codec<instruments::credit::BondInstrument> {
  using B = instruments::credit::BondInstrument;
  // The layout is built once as a constant and shared by write and read.
  static constexpr auto layout = json_record(Tag<B>{});
  // Writing applies no check; the bond in memory is written as it stands.
  static void write(Writer& w, const B& v) { write_record(w, v, layout); }
  // read_checked reads the record with the same layout, then runs the bond's check on the result.
  static Status read(Reader& r, B& v) { return read_checked(r, v, layout); }
};

}  // namespace korb::json
