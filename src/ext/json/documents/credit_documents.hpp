// SPDX-License-Identifier: MIT
// Documents of the credit default swap with its premium and protection periods and legs.
#pragma once

#include "cashflows/credit.hpp"
#include "instruments/credit/cds.hpp"
#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/record.hpp"

namespace korb::json {

constexpr auto json_record(Tag<cashflows::CreditPremiumPeriod>) {
  using P = cashflows::CreditPremiumPeriod;
  return record(
      "CreditPremiumPeriod", required("start", &P::start), required("end", &P::end),
      required("payment", &P::payment), required("notional", &P::notional),
      required("convention", &P::convention), required("premium_accrued", &P::premium_accrued),
      required("fixed_rate", &P::fixed_rate), required("recovery_rate", &P::recovery_rate));
}

constexpr auto json_record(Tag<cashflows::CreditProtectionPeriod>) {
  using P = cashflows::CreditProtectionPeriod;
  return record("CreditProtectionPeriod", required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("notional", &P::notional),
                required("convention", &P::convention),
                required("recovery_rate", &P::recovery_rate));
}

constexpr auto json_record(Tag<cashflows::CreditPremiumLeg>) {
  using L = cashflows::CreditPremiumLeg;
  return record("CreditPremiumLeg", required("periods", &L::periods),
                required("notional", &L::notional), required("fixed_rate", &L::fixed_rate),
                required("currency", &L::currency));
}

constexpr auto json_record(Tag<cashflows::CreditProtectionLeg>) {
  using L = cashflows::CreditProtectionLeg;
  return record("CreditProtectionLeg", required("periods", &L::periods),
                required("notional", &L::notional), required("recovery_rate", &L::recovery_rate),
                required("currency", &L::currency));
}

/// The swap with both legs as written; the copies of notional, rates and currency in the legs
/// and periods are read as they stand and not compared.
constexpr auto json_record(Tag<instruments::credit::CreditDefaultSwap>) {
  using S = instruments::credit::CreditDefaultSwap;
  return record("CreditDefaultSwap", required("premium_leg", &S::premium_leg),
                required("protection_leg", &S::protection_leg),
                required("recovery_rate", &S::recovery_rate), required("notional", &S::notional),
                required("fixed_rate", &S::fixed_rate), required("currency", &S::currency));
}

}  // namespace korb::json
