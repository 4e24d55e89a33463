// SPDX-License-Identifier: MIT
#pragma once

#include <iterator>
#include <string_view>
#include <variant>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "instruments/credit/asset_swap.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/callable_bond.hpp"
#include "instruments/credit/cds.hpp"
#include "instruments/fx/fx_forward.hpp"
#include "instruments/fx/ndirs.hpp"
#include "instruments/fx/xcs.hpp"
#include "instruments/rates/deposit.hpp"
#include "instruments/rates/fra.hpp"
#include "instruments/rates/future.hpp"
#include "instruments/rates/irs.hpp"
#include "instruments/rates/ois.hpp"
#include "instruments/rates/sbs.hpp"
#include "instruments/rates/zcs.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/rates.hpp"

namespace korb::instruments {

/// Every product that can calibrate a curve or carry risk, each holding its own copy of the
/// record; in declared order: IRS, FRA, ZCS, SBS, OIS, Deposit, IRFuture, Bond, CDS, XCS,
/// FXForward, AssetSwap, CallableBond, NDF, NDIRS, NDXCS. The non-deliverable kinds wrap the
/// record of their deliverable kind, so that the variant, not the record, decides how an
/// instrument is priced.
// clang-format off
using Instrument = std::variant<
    rates::InterestRateSwap,         // IRS
    rates::ForwardRateAgreement,     // FRA
    rates::ZeroCouponSwap,           // ZCS
    rates::SingleBasisSwap,          // SBS
    rates::OvernightIndexedSwap,     // OIS
    rates::DepositInstrument,        // Deposit
    rates::IRFutureInstrument,       // IRFuture
    credit::BondInstrument,          // Bond
    credit::CreditDefaultSwap,       // CDS
    fx::CrossCurrencySwap,           // XCS
    fx::FXForwardInstrument,         // FXForward
    credit::AssetSwapInstrument,     // AssetSwap
    credit::CallableBondInstrument,  // CallableBond
    fx::NDFKind,                     // NDF
    fx::NDIRSKind,                   // NDIRS
    fx::NDXCSKind>;                  // NDXCS
// clang-format on

/// The Python class of each kind of `Instrument`, in the variant's order.
inline constexpr const char* kInstrumentClassNames[] = {"PyInterestRateSwap",
                                                        "PyForwardRateAgreement",
                                                        "PyZeroCouponSwap",
                                                        "PySingleBasisSwap",
                                                        "PyOvernightIndexedSwap",
                                                        "PyDeposit",
                                                        "PyIRFuture",
                                                        "PyBondInstrument",
                                                        "CreditDefaultSwap",
                                                        "CrossCurrencySwap",
                                                        "FXForward",
                                                        "PyAssetSwap",
                                                        "PyCallableBond",
                                                        "NDF",
                                                        "NDIRS",
                                                        "NDXCS"};
static_assert(std::size(kInstrumentClassNames) == std::variant_size_v<Instrument>);

/// Returns the Python class of the instrument's kind.
inline const char* class_name(const Instrument& inst) {
  return kInstrumentClassNames[inst.index()];
}

/// The market inputs of one pricing: the discount and forecast curves (the credit curve of a
/// credit default swap takes the forecast place), and the FX rates and
/// second-leg curves that only cross-currency kinds read (null when absent).
struct PricingCurves {
  const curves::CurveQuery& disc;
  const curves::CurveQuery& forecast;
  const fx::FXRates* fx_rates = nullptr;
  const curves::CurveQuery* leg2_disc = nullptr;
  const curves::CurveQuery* leg2_forecast = nullptr;
};

/// Returns the present value of the instrument.
Number npv(const Instrument& inst, const PricingCurves& curves);
/// Returns the quoted level that calibration matches: percent for swaps, a decimal for FRAs,
/// deposits and futures.
Number rate(const Instrument& inst, const PricingCurves& curves);
/// What a pricing computes of an instrument: its value (`npv`) or its quoted level (`rate`).
enum class Pricing { Npv, Rate };

/// Returns whether the kind prices with FX rates (the cross-currency and FX kinds).
bool needs_fx_rates(const Instrument& inst);
/// Returns whether the kind prices with a second leg's discount curve (XCS, NDIRS, NDXCS).
bool needs_second_leg(const Instrument& inst);

/// Refuses market inputs with which `npv` (or `rate`, as `what` says) cannot price the
/// instrument: no FX rates for a cross-currency kind ("{kind} requires fx_rates"), no second
/// leg's discount curve for XCS, NDXCS or NDIRS ("{kind} requires leg2_disc_curve"), or FX
/// rates that cannot give a rate the kind reads; and the rate of a bond (or callable bond)
/// whose accrued interest on the date it settles on meets an unfixed coupon (its evaluation date
/// on the discount curve `disc`, `credit::evaluation_date`, or its `eval_date` when the curve is
/// not known yet); and a deposit, FRA,
/// IR future or credit default swap whose own year fraction in the figure its day count cannot
/// give without a calendar or a termination date (calendar::check_dcf_without_options). Every
/// other kind is accepted.
Result<void> check_market(const Instrument& inst, Pricing what, const fx::FXRates* fx_rates,
                          bool has_leg2_disc, const curves::CurveQuery* disc = nullptr);
/// Refuses an instrument whose own year fraction in the figure `what` its day count cannot give
/// without a calendar or a termination date, as `check_market` does; the error is that of
/// calendar::check_dcf_without_options, naming the instrument's class. Then refuses what
/// `check_accrual_time` refuses.
Result<void> check_year_fractions(const Instrument& inst, Pricing what);
/// Refuses a figure that the instrument has none of on `curves`, valued on the discount curve's
/// first date: the par rate or spread (`Pricing::Rate`) of a swap whose coupons that it divides
/// by are all paid by then, or all of notional 0 (rates::check_left_to_price and its
/// cross-currency forms, with the messages of each kind's own method), and the par spread of a
/// credit default swap whose premium periods have all ended by then, or whose notional is 0
/// (credit::check_par_spread), and the price of a bond or callable bond of face value 0, which
/// is 0 on every curve (credit::check_face_value). Every other kind and figure, and a
/// cross-currency kind without its FX rates or second leg's curve, is accepted. Callers check
/// once per set of curves, not per pricing: the curves' first dates stay as they are while a
/// solve moves their nodes.
Result<void> check_figure(const Instrument& inst, Pricing what, const PricingCurves& curves);
/// Refuses a rate that the instrument has none of at the node values of `curves`, unlike
/// `check_figure` a refusal that moves with the nodes: the par rate of a zero-coupon swap that
/// no fixed rate gives a value of 0 (rates::checked_rate). Every other kind is accepted. Call
/// it on an instrument that `check_figure` accepts, to say why a rate is not finite.
Result<void> check_rate_value(const Instrument& inst, const PricingCurves& curves);
/// Refuses a figure that would divide by a year fraction counting no time in one of the
/// instrument's own day counts (calendar::check_rate_fraction: the same dates, or a night the
/// 30/360 family counts as none), naming the class `who`; `what` is the figure: the value, spread
/// and rows (Npv), or the rate (Rate). So refused: a deposit's rate; an FRA's or IR future's
/// rate over no days, whatever its day count (cashflows::check_rate_days); an overnight coupon's
/// rate, wherever a value, rate or row reads it (an FRA, a swap's or cross-currency swap's
/// overnight leg, a zero-coupon swap's); the par rate of a swap whose fixed leg, of a zero-coupon
/// swap whose fixed amount, of a credit default swap whose premiums, count no time. What has a
/// value keeps it (a same-day deposit's npv).
Result<void> check_accrual_time(const rates::DepositInstrument& x, Pricing what,
                                std::string_view who);
Result<void> check_accrual_time(const rates::ForwardRateAgreement& x, Pricing what,
                                std::string_view who);
Result<void> check_accrual_time(const rates::IRFutureInstrument& x, Pricing what,
                                std::string_view who);
Result<void> check_accrual_time(const rates::ZeroCouponSwap& x, Pricing what, std::string_view who);
Result<void> check_accrual_time(const rates::SingleBasisSwap& x, Pricing what,
                                std::string_view who);
Result<void> check_accrual_time(const cashflows::FixedLeg& fixed,
                                const cashflows::FloatLeg& floating, Pricing what,
                                std::string_view who);
Result<void> check_accrual_time(const credit::CreditDefaultSwap& x, Pricing what,
                                std::string_view who);
Result<void> check_accrual_time(const fx::CrossCurrencySwap& x, Pricing what, std::string_view who);
/// Refuses the par rate on the leg of `metric` of a cross-currency swap whose leg 1 is fixed and
/// counts no time (the rate divides by its annuity), naming the class `who`.
Result<void> check_accrual_time(const fx::CrossCurrencySwap& x, fx::XCSMetric metric,
                                std::string_view who);
/// Returns the date that labels the instrument's tenor.
Date pillar_date(const Instrument& inst);

}  // namespace korb::instruments
