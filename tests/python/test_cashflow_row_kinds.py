"""What each column of a CashflowRow holds on each kind of row, as the column's help() says: the
rows of every class that has cashflows(), checked against the rule its docstring states."""
import math
from datetime import date, timedelta

import pytest

from conftest import real
from curve_helpers import BASE, flat
from korb._korb_ext import calendar as C
from korb._korb_ext import cashflows as cf
from korb._korb_ext import curves, fx
from korb._korb_ext import instruments as I

END = date(2026, 7, 2)
DISC, OTHER = flat(0.03), flat(0.045)
HAZARD = curves.CreditImpliedCurve({BASE: 0.02, date(2035, 1, 2): 0.025}, recovery_rate=0.4)
EURUSD = fx.FXRates({"eurusd": 1.1}, BASE)
USDBRL = fx.FXRates({"usdbrl": 5.3}, BASE)
NYC = C.BusinessCalendar("NYC")


def bond(variant, **kw):
    return I.PyBondInstrument(variant, BASE, END, **kw)


# (name, the rows); every class with cashflows(), and each bond variant.
TABLES = {
    "FixedLeg": cf.FixedLeg(C.Schedule(BASE, END, "S"), 3.0, 1e6).cashflows(DISC),
    "FloatLeg": cf.FloatLeg(C.Schedule(BASE, END, "S"), 1e6, NYC, spread=10.0).cashflows(DISC),
    "CustomLeg": cf.CustomLeg([cf.IborPeriod(BASE, END, END, 1e6, NYC, spread=5.0),
                               cf.CashflowPeriod(END, 5e5, "EUR")]).cashflows(DISC),
    "ZeroFloatLeg": cf.ZeroFloatLeg(BASE, END, END, 1e6, NYC).cashflows(DISC),
    "IRS": I.PyInterestRateSwap(BASE, END, "s", 3.0, spread=10.0).cashflows([OTHER, DISC]),
    "OIS": I.PyOvernightIndexedSwap(BASE, END, "s", 3.0).cashflows(DISC),
    "SBS": I.PySingleBasisSwap(BASE, END, spread=5.0).cashflows(DISC),
    "ZCS": I.PyZeroCouponSwap(BASE, END, 3.0).cashflows(DISC),
    "FRA": I.PyForwardRateAgreement(BASE, END, fixed_rate=3.0).cashflows(DISC),
    "Deposit": I.PyDeposit(BASE, END, 0.03).cashflows(DISC),
    "IRFuture": I.PyIRFuture(date(2025, 3, 19), date(2025, 6, 18), 96.0,
                             convexity_adjustment=0.001).cashflows(DISC),
    "Cap": I.PyCapFloor(BASE, END, 3.0, 0.2).cashflows(DISC, OTHER),
    "Floor": I.PyCapFloor(BASE, END, 3.0, 0.01, cap_floor_type="floor",
                          model="bachelier").cashflows(DISC, OTHER),
    "XCS": I.CrossCurrencySwap(BASE, END, "s", fixed_rate=2.0).cashflows(DISC, DISC, OTHER, OTHER),
    "FXForward": I.FXForward("EURUSD", 1e6, END).cashflows(DISC, OTHER, EURUSD),
    "NDF": I.NDF("eurusd", 1e6, END, "EUR", 1.12).cashflows(DISC, OTHER, EURUSD),
    "NDF fixed": I.NDF("eurusd", -2e6, END, "USD", 1.12, fx_fixing=1.15).cashflows(DISC, OTHER,
                                                                                 EURUSD),
    "NDIRS": I.NDIRS(BASE, END, "s", 3.4, 1e6, "act360", "act360", "rfr_payment_delay", 0.1,
                     "usd", "USDBRL", "BRL").cashflows(DISC, DISC, OTHER, USDBRL),
    "NDXCS": I.NDXCS(BASE, END, "s").cashflows(DISC, DISC, OTHER, OTHER, USDBRL),
    "NDXCS leg 1": I.NDXCS(BASE, END, "s", leg1_currency="BRL", leg2_currency="USD",
                           leg2_notional=2e5, initial_fx_rate=0.2, settlement_currency="usd",
                           nd_leg=1).cashflows(OTHER, OTHER, DISC, DISC, USDBRL),
    "CDS": I.CreditDefaultSwap(BASE, END).cashflows(DISC, HAZARD),
    "CDS no accrual": I.CreditDefaultSwap(BASE, END, premium_accrued=False).cashflows(DISC, HAZARD),
    "fixed": bond("fixed", coupon=0.04).cashflows(DISC),
    "bill": bond("bill").cashflows(DISC),
    "frn": bond("frn", spread=0.002).cashflows(DISC),
    "zero_coupon_bond": bond("zero_coupon_bond", issue_price=90.0).cashflows(DISC),
    "step_up_bond": bond("step_up_bond", coupon_rates=[(BASE, 0.03), (date(2026, 1, 2), 0.05)])
    .cashflows(DISC),
    "amortizing_bond": bond("amortizing_bond", coupon=0.04,
                            amortization_schedule=[(date(2026, 1, 2), 40.0)]).cashflows(DISC),
    "pik_bond": bond("pik_bond", coupon=0.06, pik_fraction=0.5).cashflows(DISC),
    "sub_period_frn": bond("sub_period_frn", spread=0.002, fixing_frequency="q").cashflows(DISC),
    "capped_floored": bond("capped_floored", spread=0.002, cap_rate=0.035, vol=0.2)
    .cashflows(DISC),
    "asset swap": I.PyAssetSwap(bond("fixed", coupon=0.04)).cashflows(DISC),
    "callable bond": I.PyCallableBond(bond("fixed", coupon=0.04), [(date(2026, 1, 2), 100.0)])
    .cashflows(DISC),
}
ROWS = [(name, r) for name, rows in TABLES.items() for r in rows]
CREDIT = ("CreditPremium", "CreditProtection")
UNDISCOUNTED = ("IRFuture", "PIKAccrual")
FX_ROWS = ("FXForward_Domestic", "FXForward_Foreign", "NDF_Domestic", "NDF_Foreign")
BONDS = ("fixed", "bill", "frn", "zero_coupon_bond", "step_up_bond", "amortizing_bond", "pik_bond",
         "sub_period_frn", "capped_floored", "asset swap", "callable bond")


def doc(column):
    return " ".join(getattr(cf.CashflowRow, column).__doc__.split())


def test_period_type_names_every_kind_of_row():
    kinds = {r.period_type for _, r in ROWS}
    assert len(kinds) == 20
    assert {k for k in kinds if f'"{k}"' not in doc("period_type")} == set()


def test_npv_is_cashflow_times_df_but_where_its_help_says():
    assert "settlement_amount x df" in doc("npv")
    for name, r in ROWS:
        if r.period_type in UNDISCOUNTED:
            assert r.npv is None and f'"{r.period_type}"' in doc("npv"), name
        elif r.settlement_amount is not None:
            assert real(r.npv) == pytest.approx(real(r.settlement_amount) * real(r.df),
                                                rel=1e-15, abs=1e-9), name
        elif r.period_type not in CREDIT:
            assert real(r.npv) == pytest.approx(real(r.cashflow) * real(r.df), rel=1e-15,
                                                abs=1e-9), (name, r.period_type)
    # Settled rows are those of NDIRS and of an NDXCS's non-deliverable leg; not an NDF's.
    settled = {name for name, r in ROWS if r.settlement_amount is not None}
    assert settled == {"NDIRS", "NDXCS", "NDXCS leg 1"}
    for name in ("NDXCS", "NDXCS leg 1"):
        currencies = {r.currency.upper() for r in TABLES[name] if r.settlement_amount is None}
        assert currencies == {"USD"}, name


def test_credit_rows_weight_the_flow_by_the_survival_or_default_probability():
    q = HAZARD.survival_probability
    for name, r in ROWS:
        if r.period_type == "CreditProtection":
            # The loss given default times the probability of default in the period, discounted.
            assert r.cashflow == pytest.approx(0.6 * 1e7, rel=1e-15)
            assert r.npv == pytest.approx(r.cashflow * (q(r.start) - q(r.end)) * r.df, rel=1e-2)
            assert r.npv < 0.01 * r.cashflow * r.df
        elif r.period_type == "CreditPremium":
            survived = r.cashflow * q(r.end) * r.df
            if name == "CDS no accrual":
                assert r.npv == pytest.approx(survived, rel=1e-12)
            else:
                # The premium accrued up to a default is paid too.
                assert survived > r.npv > survived * 1.01
    for word in ("CreditPremium", "survival probability", "CreditProtection",
                 "probability of default"):
        assert word in doc("npv")


def test_notional_holds_what_its_help_says_on_each_kind():
    for name, r in ROWS:
        if r.period_type == "Cashflow" and name in BONDS:
            # A bond's redemption, or a bill's or zero-coupon bond's one flow.
            assert r.notional == r.cashflow > 0, name
        elif r.period_type == "Cashflow":
            # An exchange of notional or a cash amount.
            assert r.notional == -real(r.cashflow), name
        elif r.period_type == "FXForward_Domestic":
            assert r.notional == -r.cashflow == 1e6
        elif r.period_type in FX_ROWS:
            assert r.notional == real(r.cashflow), (name, r.period_type)
    # The outstanding notional of an amortizing bond, before and after its repayment.
    amortizing = [(r.period_type, r.notional, r.cashflow) for r in TABLES["amortizing_bond"]]
    assert amortizing[2] == ("Principal", 100.0, 40.0)
    assert [n for kind, n, _ in amortizing if kind == "Amortizing"] == [100.0, 100.0, 60.0]
    # A swap's receiving leg is built on minus the notional.
    assert {r.notional for r in TABLES["IRS"] if r.period_type == "Float"} == {-1e6}
    for word in ('"FXForward_Domestic"', '"NDF_Foreign"', "minus its amount", "redemption"):
        assert word in doc("notional")


def test_spread_holds_the_volatility_on_option_rows_and_the_adjustment_on_futures():
    by_name = {name: rows for name, rows in TABLES.items()}
    assert {r.spread for r in by_name["Cap"]} == {0.2}
    assert {r.spread for r in by_name["Floor"]} == {0.01}
    assert {r.spread for r in by_name["IRFuture"]} == {0.001}
    assert {r.spread for r in by_name["FloatLeg"] if r.period_type == "Float"} == {0.1}
    assert {r.spread for r in by_name["frn"] if r.period_type == "Float"} == {0.002}
    float_kinds = ("Float", "SubPeriodFloat", "CappedFloored", "Caplet", "Floorlet", "IRFuture")
    assert all(r.spread == 0.0 for _, r in ROWS if r.period_type not in float_kinds)
    for word in ('"Caplet"', "volatility", '"IRFuture"', "convexity adjustment"):
        assert word in doc("spread")


def test_the_other_columns_on_the_rows_their_help_names():
    for name, r in ROWS:
        kind = r.period_type
        if kind in FX_ROWS or (kind == "Cashflow" and r.dcf == 0.0):
            # A flow that accrues nothing starts and ends on its payment date.
            assert r.start == r.end == r.payment, (name, kind)
        if kind in ("CreditProtection", "Principal") or kind in FX_ROWS:
            assert r.dcf == 0.0
        if kind == "PIKAccrual":
            assert r.df is None
        if kind == "IRFuture":
            assert r.df == 1.0 and r.rate == pytest.approx(0.041, rel=1e-15)
        if kind == "Deposit":
            assert r.cashflow == pytest.approx(0.03 * 1e6 * r.dcf, rel=1e-15) and r.cashflow > 0
        if name in ("FRA", "Deposit", "IRFuture"):
            assert r.currency == ""
        if kind in FX_ROWS:
            assert r.currency in ("eur", "usd")
        if kind == "FXForward_Foreign":
            assert real(r.fixing_rate) == r.rate == pytest.approx(r.cashflow / 1e6, rel=1e-15)
        if kind == "NDF_Foreign":
            assert r.rate == 1.12 and (name != "NDF fixed" or r.fixing_rate == 1.15)
        if r.settlement_amount is not None:
            # The rate as the instrument quotes it: BRL per USD, or USD per BRL for a
            # non-deliverable leg 1 in BRL.
            ratio = real(r.settlement_amount) / real(r.cashflow)
            assert ratio == pytest.approx(r.fx_rate if name == "NDXCS leg 1" else 1 / r.fx_rate,
                                          rel=1e-14)
            assert r.settlement_currency_label.upper() == "USD"
        else:
            assert r.fx_rate is None and r.settlement_currency_label is None
    assert all(math.isfinite(real(r.cashflow)) for _, r in ROWS)
    for column, words in (("df", ['"PIKAccrual"', '"IRFuture"']),
                          ("cashflow", ['"Deposit"', '"IRFuture"', '"PIKAccrual"']),
                          ("currency", ["empty", "lower-case"]),
                          ("rate", ['"NDF_Foreign" the contracted rate']),
                          ("fx_rate", ["settlement_amount"]),
                          ("settlement_amount", ["NDIRS", "NDXCS", "NDF"])):
        assert all(word in doc(column) for word in words), column


def test_fixing_rate_on_float_and_capped_rows():
    for name in ("FloatLeg", "IRS", "frn"):
        rows = [r for r in TABLES[name] if r.period_type == "Float"]
        assert rows and all(r.fixing_rate == pytest.approx(r.rate - r.spread, rel=1e-14)
                            for r in rows), name
    leg = cf.FloatLeg(C.Schedule(BASE, END, "S"), 1e6, NYC).cashflows()
    assert {r.fixing_rate for r in leg} == {None}
    capped = bond("capped_floored", spread=0.002, cap_rate=0.035, vol=0.2)
    capped.set_fixings({BASE + timedelta(days=i): 0.05 for i in range(-10, 10)})
    first, *others = [(r.fixing_rate, r.rate) for r in capped.cashflows(DISC)
                      if r.period_type == "CappedFloored"]
    # The fixing with the spread, then capped; the unfixed periods carry none.
    assert first == (pytest.approx(0.052, rel=1e-14), 0.035)
    assert others and all(f is None for f, _ in others)
    assert '"CappedFloored" row of a fixed period, its fixing with the spread' in doc("fixing_rate")
