"""Trades valued after they started: a flow paid before today, the first date of the curve that
discounts it, counts nothing in any value, rate or spread; its row stays in the table with its
amount, no discount factor and an npv of 0, so the table still adds up."""

import math
from datetime import date, timedelta

import pytest
import QuantLib as ql

from curve_helpers import BASE, NODE_DATES, sloped
from korb._korb_ext import autodiff, curves, fx
from korb._korb_ext import calendar as C
from korb._korb_ext import cashflows as cf
from korb._korb_ext import instruments as I

T0 = date(2025, 1, 6)
EFF, TER = date(2024, 3, 6), date(2027, 3, 8)
CURVE = curves.DiscountCurve({T0: 1.0, date(2030, 1, 7): 0.82}, convention="act360")
# A second currency's curve, and its forecast curve, from the same first date.
OTHER = curves.DiscountCurve({T0: 1.0, date(2030, 1, 7): 0.70}, convention="act360")
FORECAST = curves.DiscountCurve({T0: 1.0, date(2026, 1, 6): 0.962, date(2030, 1, 7): 0.80},
                                convention="act360")
FXR = fx.FXRates({"usdbrl": 5.0, "eurusd": 1.1}, T0)
WEEKENDS = C.BusinessCalendar.new_custom([], [5, 6])
USD_PER_EUR = float(FXR.rate("eurusd"))


def df(curve, d):
    return float(curve.discount_factor(d))


def coupon_rows(rows):
    return [r for r in rows if r.period_type != "Cashflow"]


def all_rows(rows):
    return rows


def on_curve(curve, rows):
    """The value of the rows paid from today on, each discounted on `curve` here."""
    return sum(r.cashflow * df(curve, r.payment) for r in rows if r.payment >= T0)


def settled(rows):
    return sum(r.settlement_amount * df(CURVE, r.payment) for r in rows if r.payment >= T0)


def xcs_value(rows):
    # Leg 1 (USD, the pair's second code here) on CURVE, leg 2 (EUR) on OTHER, converted.
    return sum(r.cashflow * (df(CURVE, r.payment) if r.currency == "USD"
                             else df(OTHER, r.payment) * USD_PER_EUR)
               for r in rows if r.payment >= T0)


def ndxcs_value(rows, settlement_curve=CURVE):
    return sum((r.settlement_amount if r.settlement_amount is not None else r.cashflow)
               * df(settlement_curve, r.payment) for r in rows if r.payment >= T0)


SCHEDULE = C.Schedule(EFF, TER, "q", WEEKENDS)
FIXINGS = {date(2024, 12, 10): 4.4, date(2024, 12, 11): 4.45}

# (id, instrument, its value, its rows, the value of its rows paid from today on)
VALUES = [
    ("irs", I.PyInterestRateSwap(EFF, TER, "q", 4.0, 1e6), lambda s: s.npv(CURVE),
     lambda s: s.cashflows(CURVE), lambda rows: on_curve(CURVE, coupon_rows(rows))),
    ("ois two curves", I.PyOvernightIndexedSwap(EFF, TER, "q", 4.0, 1e6, payment_lag=2,
                                                fixing_method="rfr_lockout_2"),
     lambda s: s.npv([FORECAST, CURVE]), lambda s: s.cashflows([FORECAST, CURVE]),
     lambda rows: on_curve(CURVE, coupon_rows(rows))),
    ("irs fixed leg", I.PyInterestRateSwap(EFF, TER, "q", 4.0, 1e6),
     lambda s: s.fixed_leg_npv(CURVE), lambda s: s.cashflows(CURVE),
     lambda rows: on_curve(CURVE, [r for r in rows if r.period_type == "Fixed"])),
    ("sbs", I.PySingleBasisSwap(EFF, TER, "q", "s", spread=0.1), lambda s: s.npv(CURVE),
     lambda s: s.cashflows(CURVE), lambda rows: on_curve(CURVE, rows)),
    ("zcs", I.PyZeroCouponSwap(EFF, TER, 3.5, 1e6), lambda s: s.npv([FORECAST, CURVE]),
     lambda s: s.cashflows([FORECAST, CURVE]), lambda rows: on_curve(CURVE, rows)),
    ("ndirs", I.NDIRS(EFF, TER, "q", 12.5, 1e6, "act360", "act360", "rfr_payment_delay", 0.0,
                      "USD", "usdbrl", "BRL"),
     lambda s: s.npv(CURVE, FORECAST, OTHER, FXR), lambda s: s.cashflows(CURVE, FORECAST, OTHER, FXR),
     lambda rows: settled(coupon_rows(rows))),
    ("xcs", I.CrossCurrencySwap(EFF, TER, "q", "USD", "EUR", 1.1e6, 1e6, fixed_rate=4.0),
     lambda s: s.npv(CURVE, CURVE, OTHER, OTHER, FXR),
     lambda s: s.cashflows(CURVE, CURVE, OTHER, OTHER), xcs_value),
    ("ndxcs", I.NDXCS(EFF, TER), lambda s: s.npv(CURVE, CURVE, OTHER, OTHER, FXR),
     lambda s: s.cashflows(CURVE, CURVE, OTHER, OTHER, FXR), ndxcs_value),
    ("fixed leg", cf.FixedLeg(SCHEDULE, 4.0, 1e6, payment_lag=1, amortization="constant_50000"),
     lambda s: s.npv(CURVE), lambda s: s.cashflows(CURVE), lambda rows: on_curve(CURVE, rows)),
    ("float leg", cf.FloatLeg(SCHEDULE, -1e6, WEEKENDS, spread=0.1),
     lambda s: s.npv(CURVE, FIXINGS), lambda s: s.cashflows(CURVE, FIXINGS),
     lambda rows: on_curve(CURVE, rows)),
    ("zero float leg", cf.ZeroFloatLeg(EFF, TER, TER, 1e6, WEEKENDS),
     lambda s: s.npv(CURVE), lambda s: s.cashflows(CURVE), lambda rows: on_curve(CURVE, rows)),
    ("custom leg", cf.CustomLeg([cf.FixedPeriod(EFF, T0 - timedelta(days=3), T0 - timedelta(days=3),
                                                1e6, 4.0),
                                 cf.IborPeriod(T0 - timedelta(days=3), TER, TER, 1e6, WEEKENDS),
                                 cf.CashflowPeriod(EFF, 1e6), cf.CashflowPeriod(T0, 2e6)]),
     lambda s: s.npv(CURVE), lambda s: s.cashflows(CURVE), lambda rows: on_curve(CURVE, rows)),
]


@pytest.mark.parametrize("inst,value,table,remaining", [v[1:] for v in VALUES],
                         ids=[v[0] for v in VALUES])
def test_a_value_is_that_of_the_rows_paid_from_today_on(inst, value, table, remaining):
    rows = table(inst)
    past = [r for r in rows if r.payment < T0]
    assert past and any(r.payment >= T0 for r in rows)
    # The past rows keep their amounts, without a discount factor and worth nothing.
    assert all(r.df is None and r.npv == 0.0 and r.cashflow != 0.0 for r in past)
    assert all(r.df == df(CURVE, r.payment) or r.df == df(OTHER, r.payment)
               for r in rows if r.payment >= T0)
    assert float(value(inst)) == pytest.approx(float(remaining(rows)), rel=1e-11, abs=1e-8)


def test_the_seasoned_swap_of_the_example():
    swap = I.PyInterestRateSwap(EFF, TER, "q", 4.0, 1e6)
    rows = swap.cashflows(CURVE)
    assert [r.payment for r in rows if r.period_type == "Fixed" and r.payment < T0] == [
        date(2024, 6, 10), date(2024, 9, 9), date(2024, 12, 9)]
    assert swap.npv(CURVE) == pytest.approx(-1534.81, abs=0.005)
    assert swap.npv(CURVE) == pytest.approx(swap.fixed_leg_npv(CURVE) + swap.float_leg_npv(CURVE),
                                            rel=1e-14)


def test_a_seasoned_ois_against_quantlib():
    # QuantLib values on its evaluation date, the curve's first date, with the past nights of the
    # running period given as fixings: the overnight forwards korb reads from the curve.
    curve = sloped()
    qd = lambda d: ql.Date(d.day, d.month, d.year)  # noqa: E731
    ql.Settings.instance().evaluationDate = qd(BASE)
    handle = ql.YieldTermStructureHandle(
        ql.DiscountCurve([qd(d) for d in NODE_DATES], [df(curve, d) for d in NODE_DATES],
                         ql.Actual360()))
    index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), ql.WeekendsOnly(), ql.Actual360(), handle)
    nights = []
    d = EFF
    while d < TER:
        n = d + timedelta(days=3 if d.weekday() == 4 else 1)
        nights.append((d, n, float(curve.forward_rate(d, n))))
        d = n
    for d, _, r in nights:
        if d < BASE:
            index.addFixing(qd(d), r)
    schedule = ql.Schedule(qd(EFF), qd(TER), ql.Period(ql.Quarterly), ql.WeekendsOnly(),
                           ql.ModifiedFollowing, ql.ModifiedFollowing, ql.DateGeneration.Backward,
                           False)
    theirs = ql.OvernightIndexedSwap(ql.Swap.Payer, 1e6, schedule, 0.04, ql.Actual360(), index)
    theirs.setPricingEngine(ql.DiscountingSwapEngine(handle))
    try:
        npv, fixed_npv, fair = theirs.NPV(), theirs.fixedLegNPV(), theirs.fairRate()
    finally:
        index.clearFixings()
    ours = I.PyOvernightIndexedSwap(EFF, TER, "q", 4.0, 1e6)
    assert ours.fixed_leg_npv(curve) == pytest.approx(fixed_npv, rel=1e-12)
    # A night from today on accrues r dt in korb, where QuantLib compounds the ratio of discount
    # factors, exp(r dt): each leaves korb's float leg short by about (r dt)^2 / 2 of the
    # notional, some 7.0 in all here (the gap is 6.76, discounting taking a little off).
    convention = sum(1e6 * (r * (n - d).days / 360) ** 2 / 2 for d, n, r in nights if d >= BASE)
    assert 0.9 * convention < npv - ours.npv(curve) < convention
    assert ours.rate(curve) == pytest.approx(fair * 100, abs=5e-4)


def value_of_rows(curve, rows, kinds):
    return sum(r.cashflow * df(curve, r.payment) for r in rows
               if r.payment >= T0 and r.period_type in kinds)


COUPONS, ALL = ("Fixed", "Float"), ("Fixed", "Float", "Cashflow")

# (id, the trade at a fixed rate or spread x, x, the par figure, the x it gives, the value of the
# rows paid from today on)
PAR = [
    ("irs rate", lambda x: I.PyInterestRateSwap(EFF, TER, "q", x, 1e6, payment_lag=2), 4.0,
     lambda s: s.rate(CURVE), lambda x, p: p, lambda s: value_of_rows(CURVE, s.cashflows(CURVE),
                                                                      COUPONS)),
    ("ois spread", lambda x: I.PyOvernightIndexedSwap(EFF, TER, "s", 4.0, 1e6, spread=x), 0.1,
     lambda s: s.spread(CURVE), lambda x, p: x + p,
     lambda s: value_of_rows(CURVE, s.cashflows(CURVE), COUPONS)),
    ("sbs rate", lambda x: I.PySingleBasisSwap(EFF, TER, "q", "s", spread=x), 0.0,
     lambda s: s.rate([FORECAST, CURVE]), lambda x, p: p,
     lambda s: value_of_rows(CURVE, s.cashflows([FORECAST, CURVE]), ALL)),
    ("zcs rate", lambda x: I.PyZeroCouponSwap(EFF, TER, x, 1e6), 3.0, lambda s: s.rate(CURVE),
     lambda x, p: p, lambda s: value_of_rows(CURVE, s.cashflows(CURVE), ALL)),
    ("ndirs rate", lambda x: I.NDIRS(EFF, TER, "q", x, 1e6, "act360", "act360",
                                     "rfr_payment_delay", 0.0, "USD", "usdbrl", "BRL"), 12.0,
     lambda s: s.rate(CURVE, FORECAST, OTHER, FXR), lambda x, p: p,
     lambda s: settled(coupon_rows(s.cashflows(CURVE, FORECAST, OTHER, FXR)))),
    ("xcs leg1 spread", lambda x: I.CrossCurrencySwap(EFF, TER, "q", "USD", "EUR", 1.1e6, 1e6,
                                                      spread=x), 0.0,
     lambda s: s.rate(CURVE, CURVE, OTHER, OTHER, FXR, "leg1"), lambda x, p: x + p / 100,
     lambda s: xcs_value(s.cashflows(CURVE, CURVE, OTHER, OTHER))),
    ("ndxcs leg1 rate", lambda x: I.NDXCS(EFF, TER, "q", "USD", "BRL", fixed_rate=x, nd_leg=1,
                                          settlement_currency="brl"), 9.0,
     lambda s: s.rate(CURVE, CURVE, OTHER, OTHER, FXR), lambda x, p: x + p,
     lambda s: ndxcs_value(s.cashflows(CURVE, CURVE, OTHER, OTHER, FXR), OTHER)),
]


@pytest.mark.parametrize("make,x,par,update,remaining", [p[1:] for p in PAR],
                         ids=[p[0] for p in PAR])
def test_a_seasoned_par_figure_makes_the_remaining_flows_worth_zero(make, x, par, update,
                                                                   remaining):
    at_par = make(update(x, float(par(make(x)))))
    assert float(remaining(at_par)) == pytest.approx(0.0, abs=1e-6)


@pytest.mark.parametrize("delivery,counts", [(T0 - timedelta(days=3), False), (T0, True)])
def test_an_fx_forward_delivered_before_today_is_settled(delivery, counts):
    spot = fx.FXRates({"usdbrl": 5.0}, T0)
    ndf = I.NDF("usdbrl", 1e6, delivery, "brl", 5.2)
    forward = I.FXForward("usdbrl", 1e6, delivery)
    for inst in (ndf, forward):
        rows = inst.cashflows(CURVE, OTHER, spot)
        assert all((r.df is None and r.npv == 0.0) != counts for r in rows)
    value = ndf.npv(CURVE, OTHER, spot)
    gradient = list(forward.npv(CURVE, OTHER, spot).gradient())
    if counts:
        assert float(value) == pytest.approx((5.0 - 5.2) * 1e6)
        assert gradient and max(map(abs, gradient)) > 1e5
    else:
        assert value == 0.0 and not any(gradient)


@pytest.mark.parametrize("period", [
    lambda paid: cf.FixedPeriod(EFF, paid, paid, 1e6, 4.0),
    lambda paid: cf.FloatPeriod(EFF, paid, paid, 1e6, WEEKENDS),
    lambda paid: cf.IborPeriod(EFF, paid, paid, 1e6, WEEKENDS),
    lambda paid: cf.ZeroFixedPeriod(EFF, paid, paid, 1e6, 4.0),
    lambda paid: cf.ZeroFloatPeriod(EFF, paid, paid, 1e6, WEEKENDS),
    lambda paid: cf.CashflowPeriod(paid, 1e6),
])
def test_a_period_paid_before_today_is_worth_nothing(period):
    before, today = period(T0 - timedelta(days=1)), period(T0)
    assert before.npv(CURVE) == 0.0
    # Paid today, the amount counts undiscounted.
    amount = before.cashflow() if hasattr(before, "cashflow") else None
    assert today.npv(CURVE) != 0.0
    if amount is not None:
        assert today.npv(CURVE) == today.cashflow()
    if hasattr(before, "analytic_delta"):
        assert before.analytic_delta(CURVE) == 0.0 and today.analytic_delta(CURVE) != 0.0


def test_dual_nodes_carry_no_sensitivity_to_flows_paid_before_today():
    nodes = {T0: 1.0, date(2026, 1, 6): 0.96, date(2030, 1, 7): 0.82}
    dual = curves.DiscountCurve({d: autodiff.Dual(f"n{i}", v) for i, (d, v) in
                                 enumerate(nodes.items())}, convention="act360")
    rows = I.PyInterestRateSwap(EFF, TER, "q", 4.0, 1e6).cashflows(dual)
    assert all(r.npv == 0.0 and type(r.npv) is float for r in rows if r.payment < T0)
    assert all(type(r.npv) is autodiff.Dual for r in rows if r.payment >= T0)
