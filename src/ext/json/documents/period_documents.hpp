// SPDX-License-Identifier: MIT
// Documents of the cashflow periods, the overnight fixing and spread methods, and the legs that
// hold the periods. None stands at the top of a text: they nest in instrument documents.
#pragma once

#include <string>
#include <string_view>

#include "cashflows/credit.hpp"
#include "cashflows/fixing_method.hpp"
#include "cashflows/legs.hpp"
#include "cashflows/periods.hpp"
#include "cashflows/rfr_rate.hpp"
#include "core/input_rules.hpp"
#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"

namespace korb::json {

/// A fixing method: "RFRPaymentDelay" or "RFRPaymentDelayAverage", or {"Name": days}.
/// Warning: the averaged lockout is named "RFRLookoutAverage" in documents.
constexpr auto json_tagged_enum(Tag<cashflows::FixingMethod>) {
  using cashflows::FixingMethod;
  namespace f = cashflows::fixing;
  return tagged_enum<FixingMethod>(
      "FixingMethod",
      {unit_variant<FixingMethod, f::RFRPaymentDelay>("RFRPaymentDelay"),
       newtype_variant<FixingMethod, &f::RFRObservationShift::days>("RFRObservationShift"),
       newtype_variant<FixingMethod, &f::RFRLockout::days>("RFRLockout"),
       newtype_variant<FixingMethod, &f::RFRLookback::days>("RFRLookback"),
       unit_variant<FixingMethod, f::RFRPaymentDelayAverage>("RFRPaymentDelayAverage"),
       newtype_variant<FixingMethod, &f::RFRObservationShiftAverage::days>(
           "RFRObservationShiftAverage"),
       newtype_variant<FixingMethod, &f::RFRLookoutAverage::days>("RFRLookoutAverage"),
       newtype_variant<FixingMethod, &f::RFRLookbackAverage::days>("RFRLookbackAverage")});
}

namespace detail {

// The six keys of a fixed period and of its zero-coupon twin, whose documents are identical.
template <class P>
constexpr auto fixed_period_record(std::string_view name) {
  return record(name, required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("notional", &P::notional),
                required("fixed_rate", &P::fixed_rate), required("convention", &P::convention));
}

// The nine keys of an overnight period and of its zero-coupon twin.
template <class P>
constexpr auto float_period_record(std::string_view name) {
  return record(name, required("start", &P::start), required("end", &P::end),
                required("payment", &P::payment), required("notional", &P::notional),
                required("spread", &P::spread), required("convention", &P::convention),
                required("fixing_method", &P::fixing_method),
                required("spread_method", &P::spread_method), required("calendar", &P::calendar));
}

}  // namespace detail

constexpr auto json_record(Tag<cashflows::FixedPeriod>) {
  return detail::fixed_period_record<cashflows::FixedPeriod>("FixedPeriod");
}

constexpr auto json_record(Tag<cashflows::ZeroFixedPeriod>) {
  return detail::fixed_period_record<cashflows::ZeroFixedPeriod>("ZeroFixedPeriod");
}

constexpr auto json_record(Tag<cashflows::FloatPeriod>) {
  return detail::float_period_record<cashflows::FloatPeriod>("FloatPeriod");
}

constexpr auto json_record(Tag<cashflows::ZeroFloatPeriod>) {
  return detail::float_period_record<cashflows::ZeroFloatPeriod>("ZeroFloatPeriod");
}

// A period is refused when read as when built: each period kind declares its `check` (a period
// that ends before it starts, an overnight period whose lookback or observation shift would
// observe a day outside the date range or whose rate counts no time), which the record codec
// runs.

constexpr auto json_record(Tag<cashflows::CashflowPeriod>) {
  using cashflows::CashflowPeriod;
  return record("CashflowPeriod", required("payment", &CashflowPeriod::payment),
                required("notional", &CashflowPeriod::notional),
                required("currency", &CashflowPeriod::currency));
}

constexpr auto json_record(Tag<cashflows::CreditPremiumPeriod>) {
  using cashflows::CreditPremiumPeriod;
  return record("CreditPremiumPeriod", required("start", &CreditPremiumPeriod::start),
                required("end", &CreditPremiumPeriod::end),
                required("payment", &CreditPremiumPeriod::payment),
                required("notional", &CreditPremiumPeriod::notional),
                required("convention", &CreditPremiumPeriod::convention),
                required("premium_accrued", &CreditPremiumPeriod::premium_accrued),
                required("fixed_rate", &CreditPremiumPeriod::fixed_rate),
                required("recovery_rate", &CreditPremiumPeriod::recovery_rate));
}

constexpr auto json_record(Tag<cashflows::CreditProtectionPeriod>) {
  using cashflows::CreditProtectionPeriod;
  return record("CreditProtectionPeriod", required("start", &CreditProtectionPeriod::start),
                required("end", &CreditProtectionPeriod::end),
                required("payment", &CreditProtectionPeriod::payment),
                required("notional", &CreditProtectionPeriod::notional),
                required("convention", &CreditProtectionPeriod::convention),
                required("recovery_rate", &CreditProtectionPeriod::recovery_rate));
}

constexpr auto json_record(Tag<cashflows::FixedLeg>) {
  using cashflows::FixedLeg;
  return record("FixedLeg", required("periods", &FixedLeg::periods),
                required("cashflow_periods", &FixedLeg::cashflow_periods),
                required("currency", &FixedLeg::currency));
}

constexpr auto json_record(Tag<cashflows::FloatLeg>) {
  using cashflows::FloatLeg;
  return record("FloatLeg", required("periods", &FloatLeg::periods),
                required("cashflow_periods", &FloatLeg::cashflow_periods),
                required("currency", &FloatLeg::currency));
}

constexpr auto json_record(Tag<cashflows::ZeroFixedLeg>) {
  using cashflows::ZeroFixedLeg;
  return record("ZeroFixedLeg", required("period", &ZeroFixedLeg::period),
                required("cashflow_periods", &ZeroFixedLeg::cashflow_periods),
                required("currency", &ZeroFixedLeg::currency));
}

constexpr auto json_record(Tag<cashflows::ZeroFloatLeg>) {
  using cashflows::ZeroFloatLeg;
  return record("ZeroFloatLeg", required("period", &ZeroFloatLeg::period),
                required("cashflow_periods", &ZeroFloatLeg::cashflow_periods),
                required("currency", &ZeroFloatLeg::currency));
}

constexpr auto json_record(Tag<cashflows::CreditPremiumLeg>) {
  using cashflows::CreditPremiumLeg;
  return record("CreditPremiumLeg", required("periods", &CreditPremiumLeg::periods),
                required("notional", &CreditPremiumLeg::notional),
                required("fixed_rate", &CreditPremiumLeg::fixed_rate),
                required("currency", &CreditPremiumLeg::currency));
}

constexpr auto json_record(Tag<cashflows::CreditProtectionLeg>) {
  using cashflows::CreditProtectionLeg;
  return record("CreditProtectionLeg", required("periods", &CreditProtectionLeg::periods),
                required("notional", &CreditProtectionLeg::notional),
                required("recovery_rate", &CreditProtectionLeg::recovery_rate),
                required("currency", &CreditProtectionLeg::currency));
}

}  // namespace korb::json
