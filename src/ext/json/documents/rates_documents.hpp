// SPDX-License-Identifier: MIT
// Documents of the interest-rate instrument records and the IR future's quote convention. They
// nest in the instrument document.
#pragma once

#include "core/input_rules.hpp"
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
  return record("InterestRateSwap", required("fixed_leg", &InterestRateSwap::fixed_leg),
                required("float_leg", &InterestRateSwap::float_leg),
                defaulted("settlement_currency", &InterestRateSwap::settlement_currency),
                defaulted("pair", &InterestRateSwap::pair),
                defaulted("fx_fixings", &InterestRateSwap::fx_fixings));
}

/// The swap (also the NDIRS's record); a document with a leg without periods, or whose periods
/// in a leg differ in rate, spread or day count, is refused.
template <>
struct Codec<instruments::rates::InterestRateSwap> {
  using S = instruments::rates::InterestRateSwap;
  static constexpr auto layout = irs_layout();
  static void write(Writer& w, const S& v) { write_record(w, v, layout); }
  static Status read(Reader& r, S& v) {
    if (auto s = read_checked(r, v, layout); !s) return s;
    if (auto s =
            check_leg_periods(r, "an InterestRateSwap", "fixed_leg", v.fixed_leg.periods.empty(),
                              "float_leg", v.float_leg.periods.empty());
        !s)
      return s;
    if (auto s = check_uniform_leg(r, "fixed_leg", v.fixed_leg); !s) return s;
    return check_uniform_leg(r, "float_leg", v.float_leg);
  }
};

constexpr auto ois_layout() {
  using instruments::rates::OvernightIndexedSwap;
  return record("OvernightIndexedSwap", required("fixed_leg", &OvernightIndexedSwap::fixed_leg),
                required("float_leg", &OvernightIndexedSwap::float_leg));
}

/// The swap; a document with a leg without periods, or whose periods in a leg differ in rate,
/// spread or day count, is refused.
template <>
struct Codec<instruments::rates::OvernightIndexedSwap> {
  using S = instruments::rates::OvernightIndexedSwap;
  static constexpr auto layout = ois_layout();
  static void write(Writer& w, const S& v) { write_record(w, v, layout); }
  static Status read(Reader& r, S& v) {
    if (auto s = read_checked(r, v, layout); !s) return s;
    if (auto s = check_leg_periods(r, "an OvernightIndexedSwap", "fixed_leg",
                                   v.fixed_leg.periods.empty(), "float_leg",
                                   v.float_leg.periods.empty());
        !s)
      return s;
    if (auto s = check_uniform_leg(r, "fixed_leg", v.fixed_leg); !s) return s;
    return check_uniform_leg(r, "float_leg", v.float_leg);
  }
};

constexpr auto json_record(Tag<instruments::rates::ZeroCouponSwap>) {
  using instruments::rates::ZeroCouponSwap;
  return record("ZeroCouponSwap", required("fixed_leg", &ZeroCouponSwap::fixed_leg),
                required("float_leg", &ZeroCouponSwap::float_leg));
}

constexpr auto sbs_layout() {
  using instruments::rates::SingleBasisSwap;
  return record("SingleBasisSwap", required("leg1", &SingleBasisSwap::leg1),
                required("leg2", &SingleBasisSwap::leg2));
}

/// The swap; a document with a leg without periods is refused (the swap's pillar date is the
/// last period's end, and its spread is paid on leg 2's periods), as is one whose periods in a
/// leg differ in spread or day count.
template <>
struct Codec<instruments::rates::SingleBasisSwap> {
  using S = instruments::rates::SingleBasisSwap;
  static constexpr auto layout = sbs_layout();
  static void write(Writer& w, const S& v) { write_record(w, v, layout); }
  static Status read(Reader& r, S& v) {
    if (auto s = read_checked(r, v, layout); !s) return s;
    if (auto s = check_leg_periods(r, "a SingleBasisSwap", "leg1", v.leg1.periods.empty(), "leg2",
                                   v.leg2.periods.empty());
        !s)
      return s;
    if (auto s = check_uniform_leg(r, "leg1", v.leg1); !s) return s;
    return check_uniform_leg(r, "leg2", v.leg2);
  }
};

constexpr auto json_record(Tag<instruments::rates::ForwardRateAgreement>) {
  using instruments::rates::ForwardRateAgreement;
  return record("ForwardRateAgreement",
                required("fixed_period", &ForwardRateAgreement::fixed_period),
                required("float_period", &ForwardRateAgreement::float_period));
}

/// A deposit or IR future that ends before it starts is refused when read, as the constructors
/// refuse it (named by the document's keys: "end {date} is before start {date}").
template <class T>
struct DatedInstrumentCodec {
  static constexpr auto layout = json_record(Tag<T>{});
  static void write(Writer& w, const T& v) { write_record(w, v, layout); }
  static Status read(Reader& r, T& v) {
    if (auto s = read_checked(r, v, layout); !s) return s;
    if (auto ordered = check_date_order(v.start, v.end, "start", "end"); !ordered)
      return r.error(ordered.error());
    return {};
  }
};

constexpr auto json_record(Tag<instruments::rates::DepositInstrument>) {
  using instruments::rates::DepositInstrument;
  return record("DepositInstrument", required("start", &DepositInstrument::start),
                required("end", &DepositInstrument::end),
                required("notional", &DepositInstrument::notional),
                required("rate", &DepositInstrument::rate),
                required("convention", &DepositInstrument::convention));
}

/// The four stored-only numbers may be left out of the object form, not of the array form.
constexpr auto json_record(Tag<instruments::rates::IRFutureInstrument>) {
  using instruments::rates::IRFutureInstrument;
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

template <>
struct Codec<instruments::rates::DepositInstrument>
    : DatedInstrumentCodec<instruments::rates::DepositInstrument> {};
template <>
struct Codec<instruments::rates::IRFutureInstrument>
    : DatedInstrumentCodec<instruments::rates::IRFutureInstrument> {};

}  // namespace korb::json
