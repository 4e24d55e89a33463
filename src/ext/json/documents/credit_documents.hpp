// SPDX-License-Identifier: MIT
// Documents of the credit default swap, the asset swap and the callable bond.
#pragma once

#include "instruments/credit/asset_swap.hpp"
#include "instruments/credit/callable_bond.hpp"
#include "instruments/credit/cds.hpp"
#include "json/codec.hpp"
#include "json/documents/bond_documents.hpp"
#include "json/documents/period_documents.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"

namespace korb::json {

/// The swap with both legs as written.
constexpr auto cds_layout() {
  using S = instruments::credit::CreditDefaultSwap;
  return record("CreditDefaultSwap", required("premium_leg", &S::premium_leg),
                required("protection_leg", &S::protection_leg),
                required("recovery_rate", &S::recovery_rate), required("notional", &S::notional),
                required("fixed_rate", &S::fixed_rate), required("currency", &S::currency));
}

/// The swap; its `check` refuses what its constructor would not build.
constexpr auto json_record(Tag<instruments::credit::CreditDefaultSwap>) { return cds_layout(); }

/// The callable bond with its own copy of the bond; exercise schedules are arrays of
/// [date, price] pairs in stored order (the reader does not sort them), and an absent put
/// schedule is null.
constexpr auto callable_layout() {
  using C = instruments::credit::CallableBondInstrument;
  return record("CallableBondInstrument", required("bond", &C::bond),
                required("call_schedule", &C::call_schedule),
                optional("put_schedule", &C::put_schedule));
}

/// The callable bond; a document without a call and without a put entry is refused, as the
/// constructor refuses it.
template <>
struct Codec<instruments::credit::CallableBondInstrument> {
  using C = instruments::credit::CallableBondInstrument;
  static constexpr auto layout = callable_layout();
  static void write(Writer& w, const C& v) { write_record(w, v, layout); }
  static Status read(Reader& r, C& v) {
    if (auto s = read_checked(r, v, layout); !s) return s;
    if (auto ok = instruments::credit::check_exercise_entries(
            v.call_schedule, v.put_schedule, instruments::credit::CallableBondMessage::Instrument);
        !ok)
      return r.error(ok.error());
    return {};
  }
};

/// The asset swap with its own copy of the bond; the dirty price and the spread are null when
/// absent.
constexpr auto asset_swap_layout() {
  using A = instruments::credit::AssetSwapInstrument;
  return record("AssetSwapInstrument", required("bond", &A::bond),
                required("asw_type", &A::asw_type), optional("dirty_price", &A::dirty_price),
                optional("fixed_spread", &A::fixed_spread));
}

/// The asset swap; a MarketValue swap without a dirty price, or a dirty price not above 0, is
/// refused by its `check`, as the constructor refuses it.
template <>
struct Codec<instruments::credit::AssetSwapInstrument> {
  using A = instruments::credit::AssetSwapInstrument;
  static constexpr auto layout = asset_swap_layout();
  static void write(Writer& w, const A& v) { write_record(w, v, layout); }
  static Status read(Reader& r, A& v) { return read_checked(r, v, layout); }
};

}  // namespace korb::json
