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

namespace detail {

// A period that ends before it starts is refused when read, as the period constructors refuse
// it ("end {date} is before start {date}"; a period of one day passes).
template <class P>
Status check_period_dates(Reader& r, const P& v) {
  if (auto ordered = check_date_order(v.start, v.end, "start", "end"); !ordered)
    return r.error(ordered.error());
  return {};
}

// A dated period: refused when it ends before it starts.
template <class P>
struct DatedPeriodCodec {
  static constexpr auto layout = json_record(Tag<P>{});
  static void write(Writer& w, const P& v) { write_record(w, v, layout); }
  static Status read(Reader& r, P& v) {
    if (auto s = read_checked(r, v, layout); !s) return s;
    return check_period_dates(r, v);
  }
};

// An overnight period that ends before it starts, or whose lookback or observation shift would
// observe a day outside the date range, is refused when read, as when built.
template <class P>
struct FloatPeriodCodec {
  static constexpr auto layout = json_record(Tag<P>{});
  static void write(Writer& w, const P& v) { write_record(w, v, layout); }
  static Status read(Reader& r, P& v) {
    if (auto s = read_checked(r, v, layout); !s) return s;
    if (auto s = check_period_dates(r, v); !s) return s;
    if (auto fits = cashflows::check_observation_lag(v.fixing_method, v.start, v.end, v.calendar);
        !fits)
      return r.error(fits.error());
    return {};
  }
};

}  // namespace detail

template <>
struct Codec<cashflows::FixedPeriod> : detail::DatedPeriodCodec<cashflows::FixedPeriod> {};
template <>
struct Codec<cashflows::ZeroFixedPeriod> : detail::DatedPeriodCodec<cashflows::ZeroFixedPeriod> {};
template <>
struct Codec<cashflows::FloatPeriod> : detail::FloatPeriodCodec<cashflows::FloatPeriod> {};
template <>
struct Codec<cashflows::ZeroFloatPeriod> : detail::FloatPeriodCodec<cashflows::ZeroFloatPeriod> {};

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

template <>
struct Codec<cashflows::CreditPremiumPeriod>
    : detail::DatedPeriodCodec<cashflows::CreditPremiumPeriod> {};
template <>
struct Codec<cashflows::CreditProtectionPeriod>
    : detail::DatedPeriodCodec<cashflows::CreditProtectionPeriod> {};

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

/// Refuses the legs of a swap whose constructor builds each with a period (from a schedule of
/// at least one): "{first}.periods and {second}.periods are both empty: {kind} needs at least one
/// period", or "{leg}.periods is empty: {kind} needs at least one period in each leg". `kind`
/// names the swap with its article ("a SingleBasisSwap").
inline Status check_leg_periods(Reader& r, std::string_view kind, std::string_view first,
                                bool first_empty, std::string_view second, bool second_empty) {
  if (first_empty && second_empty) {
    return r.error(std::string(first) + ".periods and " + std::string(second) +
                   ".periods are both empty: " + std::string(kind) + " needs at least one period");
  }
  if (first_empty || second_empty) {
    return r.error(std::string(first_empty ? first : second) + ".periods is empty: " +
                   std::string(kind) + " needs at least one period in each leg");
  }
  return {};
}

/// Refuses a swap leg whose periods differ in the terms its builder gives them all (see
/// `cashflows::check_uniform_periods`); `name` is the leg's key in the swap's document.
template <class Leg>
Status check_uniform_leg(Reader& r, std::string_view name, const Leg& leg) {
  if (auto ok = cashflows::check_uniform_periods(leg, name); !ok) return r.error(ok.error());
  return {};
}

}  // namespace korb::json
