import functools
import math
from datetime import date, timedelta

import pytest
import QuantLib as ql

import curve_helpers
from korb._korb_ext import autodiff, curves
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S
from finite_diff import check_derivatives
from option_names import DAY_COUNT_NAMES, FREQUENCIES, unknown

Dual = autodiff.Dual
CDS = I.CreditDefaultSwap
BASE = date(2025, 1, 2)


flat = functools.partial(curve_helpers.flat, id="c")


DISC, CREDIT = flat(0.03), flat(0.02)


def five_year(**kw):
    return CDS(date(2025, 3, 20), date(2030, 3, 20), **kw)


# ---- credit default swap --------------------------------------------------------------------


def test_par_spread_prices_to_zero_and_the_upfronts_agree():
    par = five_year().rate(DISC, CREDIT)
    at_par = five_year(fixed_rate=par)
    assert abs(at_par.npv(DISC, CREDIT)) < 1e-6
    assert abs(at_par.spread(DISC, CREDIT)) < 1e-10
    assert abs(at_par.upfront(DISC, CREDIT)) < 1e-12
    assert abs(at_par.to_upfront_spread(DISC, CREDIT)) < 1e-2
    for kw in ({}, {"notional": -2.5e6}, {"fixed_rate": 500.0, "premium_accrued": False}):
        c = five_year(**kw)
        v = c.npv(DISC, CREDIT)
        assert c.upfront(DISC, CREDIT) * c_notional(c) / 100 == pytest.approx(v, rel=1e-13)
        assert c.to_upfront_spread(DISC, CREDIT) == pytest.approx(v * 1e4, rel=1e-12)
        assert c.spread(DISC, CREDIT) == pytest.approx(c.rate(DISC, CREDIT) - fixed(c), abs=1e-12)


def c_notional(c):
    return float(repr(c).split("notional=")[1].split(",")[0])


def fixed(c):
    return float(repr(c).split("fixed_rate=")[1].split("bp")[0])


def test_signs_follow_the_notional():
    buy, sell = five_year(notional=1e7), five_year(notional=-1e7)
    for m in ("npv", "to_upfront_spread", "analytic_rec_risk"):
        assert getattr(sell, m)(DISC, CREDIT) == pytest.approx(-getattr(buy, m)(DISC, CREDIT))
    for m in ("rate", "spread", "upfront"):
        assert getattr(sell, m)(DISC, CREDIT) == pytest.approx(getattr(buy, m)(DISC, CREDIT))
    assert buy.analytic_rec_risk(DISC, CREDIT) > 0
    inside = date(2025, 5, 1)
    assert sell.accrued(inside) == -buy.accrued(inside) < 0


def test_no_default_curve():
    survive = curves.DiscountCurve({BASE: 1.0, date(2040, 1, 2): 1.0})
    c = five_year()
    assert c.rate(DISC, survive) == 0.0 and c.analytic_rec_risk(DISC, survive) == 0.0
    premiums = sum(r.npv for r in c.cashflows(DISC, survive) if r.period_type == "CreditPremium")
    assert c.npv(DISC, survive) == pytest.approx(premiums) and premiums < 0


def test_recovery_risk_is_the_fall_of_value_per_unit_of_recovery():
    lo, hi = five_year(recovery_rate=0.40), five_year(recovery_rate=0.41)
    d = lo.npv(DISC, CREDIT) - hi.npv(DISC, CREDIT)
    assert d == pytest.approx(0.01 * lo.analytic_rec_risk(DISC, CREDIT), rel=1e-12)


def test_accrued_jtd_and_ead():
    c = five_year(notional=1e7, fixed_rate=100.0, recovery_rate=0.4)
    start = c.cashflows(DISC, CREDIT)[0].start
    assert start == date(2025, 3, 20)
    for today in (start, date(2030, 3, 20), date(2024, 1, 1), date(2031, 1, 1)):
        assert c.accrued(today) == 0.0
        assert c.jtd(today) == c.ead() == (1 - 0.4) * 1e7
    today = date(2025, 5, 1)
    assert c.accrued(today) == (today - start).days / 360 * 1e7 * 100 / 10000
    assert c.jtd(today) == pytest.approx(c.ead() - c.accrued(today))


def test_cashflows_premium_row_first_on_a_shared_payment_date():
    rows = five_year().cashflows(DISC, CREDIT)
    assert len(rows) == 40
    kinds = [r.period_type for r in rows]
    assert kinds[:4] == ["CreditPremium", "CreditProtection"] * 2
    assert [r.payment for r in rows] == sorted(r.payment for r in rows)
    prem, prot = rows[0], rows[1]
    assert prem.rate == 0.01 and prem.spread == 0.0 and prem.fixing_rate is None
    assert prem.cashflow == pytest.approx(-1e7 * prem.dcf * 0.01)
    # The protection buyer receives the loss given default.
    assert prot.cashflow == (1 - 0.4) * 1e7 and prot.df == DISC.discount_factor(prot.payment)
    assert prot.npv > 0 and prem.npv < 0


@pytest.mark.parametrize("notional", [1e7, -5e6])
def test_cashflow_rows_add_up_to_the_value_on_two_curves(notional):
    d, c = flat(0.03), flat(0.02)
    cds = five_year(notional=notional)
    rows = cds.cashflows(d, c)
    # Each protection row is the loss given default times the chance of default within its
    # period, discounted near the middle of the period.
    for r in rows:
        if r.period_type == "CreditProtection":
            mid = r.start + (r.end - r.start) / 2
            expected = (1 - 0.4) * notional * (c.discount_factor(r.start)
                                               - c.discount_factor(r.end)) * d.discount_factor(mid)
            assert r.npv == pytest.approx(expected, rel=2e-3)
    assert sum(r.npv for r in rows) == pytest.approx(cds.npv(d, c), rel=1e-12)


def test_dual_curves_give_gradients_except_accrued():
    d, c = flat(0.03, dual="d"), flat(0.02, dual="h")
    cds = five_year()
    for m in ("npv", "rate", "spread", "upfront", "to_upfront_spread", "analytic_rec_risk"):
        x = getattr(cds, m)(d, c)
        assert isinstance(x, Dual) and "h3" in x.vars and any(g != 0 for g in x.gradient())
        assert x.real == pytest.approx(getattr(cds, m)(DISC, CREDIT), rel=1e-12, abs=1e-12)
    assert type(cds.accrued(date(2025, 5, 1))) is float


def test_par_spread_agrees_with_quantlib_midpoint_engine():
    # Trading on a CDS date, the curves start where the protection does.
    trade = date(2024, 12, 20)
    for r, h, rec, tenor in ((0.03, 0.02, 0.4, "5Y"), (0.05, 0.01, 0.25, "3Y"),
                             (0.01, 0.06, 0.4, "10Y"), (0.04, 0.002, 0.4, "1Y")):
        c = CDS(trade_date=trade, tenor=tenor, recovery_rate=rec)
        end = c.cashflows(DISC, CREDIT)[-1].end
        korb = c.rate(flat(r, base=trade), flat(h, base=trade))
        assert abs(korb - quantlib_par_spread(trade, end, r, h, rec)) < 0.5


def quantlib_par_spread(trade, end, r, h, rec):
    return quantlib_cds(trade, end, r, h, rec, 100.0).fairSpread() * 1e4


def quantlib_cds(trade, end, r, h, rec, fixed_rate):
    today = ql.Date(trade.day, trade.month, trade.year)
    ql.Settings.instance().evaluationDate = today
    disc = ql.YieldTermStructureHandle(ql.FlatForward(today, r, ql.Actual365Fixed(), ql.Continuous))
    hazard = ql.DefaultProbabilityTermStructureHandle(
        ql.FlatHazardRate(today, ql.QuoteHandle(ql.SimpleQuote(h)), ql.Actual365Fixed()))
    sched = ql.MakeSchedule(today, ql.Date(end.day, end.month, end.year), ql.Period(3, ql.Months),
                            calendar=ql.WeekendsOnly(), convention=ql.Following,
                            terminalDateConvention=ql.Unadjusted, rule=ql.DateGeneration.CDS)
    cds = ql.CreditDefaultSwap(ql.Protection.Buyer, 1e7, fixed_rate / 1e4, sched, ql.Following,
                               ql.Actual360(), True, True, today)
    cds.setPricingEngine(ql.MidPointCdsEngine(hazard, rec, disc))
    return cds


@pytest.mark.parametrize("r, h, rec, tenor, fixed_rate", [
    (0.03, 0.02, 0.4, "5Y", 100.0), (0.05, 0.01, 0.25, "3Y", 500.0),
    (0.01, 0.06, 0.4, "10Y", 100.0), (0.04, 0.002, 0.4, "1Y", 25.0),
])
def test_legs_agree_with_quantlib_midpoint_engine(r, h, rec, tenor, fixed_rate):
    # Each leg within 1e-4 of QuantLib's (korb discounts the protection at the midpoints of 90-day
    # steps, QuantLib at the period midpoints). QuantLib's value and fair spread also hold a rebate
    # of the premium accrued to the day after the trade date, one day's on a CDS date, where
    # korb's is nothing; its par spread without it is -protection x coupon / premium leg.
    trade = date(2024, 12, 20)
    c = CDS(trade_date=trade, tenor=tenor, recovery_rate=rec, fixed_rate=fixed_rate)
    disc, credit = flat(r, base=trade), flat(h, base=trade)
    rows = c.cashflows(disc, credit)
    ref = quantlib_cds(trade, rows[-1].end, r, h, rec, fixed_rate)
    for kind, theirs in (("CreditProtection", ref.defaultLegNPV()),
                         ("CreditPremium", ref.couponLegNPV())):
        assert sum(x.npv for x in rows if x.period_type == kind) == pytest.approx(theirs, rel=1e-4)
    par = -ref.defaultLegNPV() * fixed_rate / ref.couponLegNPV()
    assert c.rate(disc, credit) == pytest.approx(par, rel=1e-4)


ROLL = date(2024, 12, 20)  # the start of the coupon period 2024-12-20 to 2025-03-20


def quantlib_rebating_cds(trade, end, r, h, rec, fixed_rate, credit_start):
    """QuantLib's CDS traded on `trade` as the market trades it: the buyer pays the full first
    coupon and is paid back the premium accrued before the trade, the last period counts its end
    date (Actual360(True)); flat curves, the hazard rate's from `credit_start`."""
    today = ql.Date(trade.day, trade.month, trade.year)
    ql.Settings.instance().evaluationDate = today
    disc = ql.YieldTermStructureHandle(ql.FlatForward(today, r, ql.Actual365Fixed(), ql.Continuous))
    hazard = ql.DefaultProbabilityTermStructureHandle(ql.FlatHazardRate(
        ql.Date(credit_start.day, credit_start.month, credit_start.year),
        ql.QuoteHandle(ql.SimpleQuote(h)), ql.Actual365Fixed()))
    sched = ql.MakeSchedule(today, ql.Date(end.day, end.month, end.year), ql.Period(3, ql.Months),
                            calendar=ql.WeekendsOnly(), convention=ql.Following,
                            terminalDateConvention=ql.Unadjusted, rule=ql.DateGeneration.CDS)
    cds = ql.CreditDefaultSwap(ql.Protection.Buyer, 1e7, fixed_rate / 1e4, sched, ql.Following,
                               ql.Actual360(), True, True, today, ql.FaceValueClaim(),
                               ql.Actual360(True), True, today)
    cds.setPricingEngine(ql.MidPointCdsEngine(hazard, rec, disc))
    return cds


def hazard_curve(h, start, kind):
    if kind == "hazard":
        return curves.CreditImpliedCurve({start: h}, convention="act365f")
    return flat(h, base=start)


@pytest.mark.parametrize("trade", [ROLL, date(2024, 12, 23), date(2025, 1, 15), date(2025, 2, 3),
                                   date(2025, 3, 17), date(2025, 3, 18)])
@pytest.mark.parametrize("fixed_rate, credit_from, kind", [
    (100.0, "trade", "hazard"), (500.0, "trade", "discount"),
    # Survival curves from the period's start, read before the trade date: the days already
    # past are no protection.
    (100.0, "roll", "hazard"), (100.0, "roll", "discount"),
])
def test_a_swap_traded_inside_a_coupon_period_agrees_with_quantlib(trade, fixed_rate,
                                                                   credit_from, kind):
    # The buyer pays the full first coupon and is paid back the premium accrued before the trade:
    # the par spread stays where it is through the period, and the value is QuantLib's within a
    # day's premium (QuantLib's rebate runs to the day after the trade, and its last period counts
    # its end date).
    r, h, rec = 0.04, 0.02, 0.4
    credit_start = trade if credit_from == "trade" else ROLL
    c = CDS(trade_date=trade, tenor="5Y", recovery_rate=rec, fixed_rate=fixed_rate)
    disc, credit = flat(r, base=trade), hazard_curve(h, credit_start, kind)
    end = c.cashflows(disc, credit)[-1].end
    ref = quantlib_rebating_cds(trade, end, r, h, rec, fixed_rate, credit_start)
    assert abs(c.rate(disc, credit) - ref.fairSpread() * 1e4) < 0.15
    a_day = 1e7 * fixed_rate / 1e4 / 360
    assert abs(c.npv(disc, credit) - ref.NPV()) < a_day
    assert c.upfront(disc, credit) == pytest.approx(c.npv(disc, credit) / 1e5, rel=1e-13)
    assert c.to_upfront_spread(disc, credit) == pytest.approx(c.npv(disc, credit) * 1e4, rel=1e-11)
    assert c.analytic_rec_risk(disc, credit) == pytest.approx(ref.defaultLegNPV() / (1 - rec),
                                                              rel=2e-4)


@pytest.mark.parametrize("kind", ["hazard", "discount"])
def test_a_swap_traded_years_ago_is_worth_the_same_swap_traded_today(kind):
    # Periods paid before today count nothing, and the running one counts from today, so a swap
    # from 2022 is the swap traded today on the same dates.
    today = date(2025, 2, 3)
    disc, credit = flat(0.04, base=today), hazard_curve(0.02, date(2022, 12, 20), kind)
    new = CDS(trade_date=today, tenor="5Y")
    old = CDS(date(2022, 12, 20), new.cashflows(disc, credit)[-1].end)
    for m in ("npv", "rate", "spread", "upfront", "to_upfront_spread", "analytic_rec_risk"):
        assert getattr(old, m)(disc, credit) == pytest.approx(getattr(new, m)(disc, credit),
                                                              rel=1e-13), m
    rows = old.cashflows(disc, credit)
    assert [r.npv for r in rows if r.end <= today] == [0.0] * 16
    assert sum(r.npv for r in rows) == pytest.approx(old.npv(disc, credit), rel=1e-12)
    assert sum(r.npv for r in new.cashflows(disc, credit)) == pytest.approx(new.npv(disc, credit),
                                                                            rel=1e-12)


@pytest.mark.parametrize("cls", [autodiff.Dual, autodiff.Dual2])
def test_a_running_period_has_the_derivatives_of_its_value(cls):
    # Both curves of nodes, the credit curve's from before today: the derivatives of a swap from
    # 2022 to the nodes, the running period's rebate and protection from today included, are
    # those of central differences and those of the same swap traded today.
    today = date(2025, 2, 3)
    new = CDS(trade_date=today, tenor="3Y")  # to Monday 2027-12-20, a business day
    old = CDS(date(2022, 12, 20), new.cashflows(flat(0.04, base=today), CREDIT)[-1].end)

    def value(d1, d2, q1, q2, cds=old):
        one = d1 - d1 + 1.0  # of the kind of the other nodes
        disc = curves.DiscountCurve({today: one, date(2026, 2, 3): d1, date(2028, 2, 3): d2},
                                    convention="act365f")
        credit = curves.DiscountCurve({ROLL: one, date(2025, 3, 1): q1, date(2027, 12, 20): q2},
                                      convention="act365f")
        return cds.npv(disc, credit) / 1e4 + cds.rate(disc, credit)

    point = [0.96, 0.92, 0.996, 0.95]
    check_derivatives(value, point, cls, rel=1e-5, h=1e-4)
    seeded = [cls.new_multi_py(p, [f"v{i}"]) for i, p in enumerate(point)]
    theirs, ours = value(*seeded, cds=new), value(*seeded, cds=old)
    assert ours.real == pytest.approx(theirs.real, rel=1e-13)
    assert ours.gradient() == pytest.approx(theirs.gradient(), rel=1e-12)


def test_trade_date_construction():
    trade = date(2025, 5, 14)
    a = CDS(trade_date=trade, tenor="5Y")
    rows = a.cashflows(DISC, CREDIT)
    assert rows[0].start == date(2025, 3, 20) and rows[-1].end == date(2030, 6, 20)
    assert {r.start.day for r in rows[1:]} <= {20, 21, 22}
    for tenor in ("60m", " 5y ", "+5Y"):
        assert CDS(trade_date=trade, tenor=tenor).npv(DISC, CREDIT) == a.npv(DISC, CREDIT)
    # Options of the other way are not read.
    CDS(trade_date=trade, tenor="5Y", frequency="bad", modifier="bad", stub="bad")


@pytest.mark.parametrize("tenor,message", [
    ("5X", "Unknown tenor unit: 'X'. Use 'Y' (years) or 'M' (months)."),
    ("5x", "Unknown tenor unit: 'X'. Use 'Y' (years) or 'M' (months)."),
    ("5", "Invalid tenor: '5'. Expected format like '5Y', '3M'."),
    ("Y", "Invalid tenor: 'Y'. Expected format like '5Y', '3M'."),
    ("5.5Y", "Invalid tenor: '5.5Y'. Expected format like '5Y', '3M'."),
    (" 2147483648M", "Invalid tenor: ' 2147483648M'. Expected format like '5Y', '3M'."),
    ("200000000Y", "Invalid tenor: '200000000Y'. Expected format like '5Y', '3M'."),
    ("", "Tenor string is empty"),
    ("  ", "Tenor string is empty"),
    ("5é", "Unknown tenor unit: 'é'. Use 'Y' (years) or 'M' (months)."),
])
def test_tenor_messages(tenor, message):
    with pytest.raises(ValueError) as e:
        CDS(trade_date=BASE, tenor=tenor)
    assert str(e.value) == message


@pytest.mark.parametrize("kw,message", [
    ({"trade_date": BASE, "tenor": "5Y", "effective": BASE},
     "Cannot specify both trade_date and effective/termination"),
    ({"trade_date": BASE}, "When trade_date is provided, tenor must also be provided"),
    ({"tenor": "5Y"},
     "When tenor is provided for CDS trade_date construction, trade_date must also be provided"),
    ({"effective": BASE}, "Either (effective, termination) or (trade_date, tenor) must be provided"),
    ({}, "Either (effective, termination) or (trade_date, tenor) must be provided"),
    ({"effective": BASE, "termination": date(2030, 1, 2), "frequency": "x", "modifier": "y"},
     unknown("frequency", "x", FREQUENCIES)),
    ({"convention": "nope"}, unknown("day count convention", "nope", DAY_COUNT_NAMES)),
    ({"effective": date(2030, 1, 2), "termination": BASE},
     None),
])
def test_construction_messages(kw, message):
    with pytest.raises(ValueError) as e:
        CDS(**kw)
    if message is None:
        assert str(e.value).startswith("Schedule error: ")
    else:
        assert str(e.value) == message


def test_registration():
    order = ["PyInterestRateSwap", "PyDeposit", "CreditDefaultSwap"]
    assert [n for n in I.__all__ if n in order] == order
    assert CDS.__module__ == "korb._korb_ext.instruments"


def test_argument_types_and_repr():
    with pytest.raises(TypeError, match="notional"):
        CDS(BASE, date(2030, 1, 2), notional="x")
    with pytest.raises(TypeError, match="trade_date"):
        CDS(trade_date="2025-01-02", tenor="5Y")
    with pytest.raises(TypeError, match="today"):
        five_year().accrued("2025-01-02")
    assert repr(five_year()) == "CreditDefaultSwap(notional=10000000, fixed_rate=100bp)"
    assert repr(five_year(notional=2.5e6, fixed_rate=62.5)) == \
        "CreditDefaultSwap(notional=2500000, fixed_rate=62.5bp)"
    assert CDS.__text_signature__ == (
        '(effective=None, termination=None, frequency="q", notional=10000000.0, recovery_rate=0.4, '
        'fixed_rate=100.0, convention="act360", currency="USD", premium_accrued=True, modifier="mf", '
        'stub="shortfront", trade_date=None, tenor=None)')
    assert CDS.npv.__text_signature__ == "($self, disc_curve, credit_curve)"
    assert CDS.ead.__text_signature__ == "($self)"
    with pytest.raises(ValueError, match="curve must be a DiscountCurve"):
        five_year().npv(DISC, None)


def test_day_count_failure_is_a_value_error_naming_the_convention():
    c = CDS(date(2025, 3, 20), date(2026, 3, 20), convention="bus252")
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar"):
        c.npv(DISC, CREDIT)
    assert c.analytic_rec_risk(DISC, CREDIT) > 0


def test_cds_joins_instrument_and_calibrates_a_credit_curve_beside_swaps():
    ends = [date(2027, 1, 4), date(2030, 1, 2), date(2032, 1, 2)]
    disc0 = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="usd",
                                 convention="act365f")
    credit0 = curves.DiscountCurve({BASE: 1.0, date(2028, 1, 3): 1.0, date(2032, 1, 3): 1.0},
                                   id="cr", convention="act365f")
    swaps = [(I.PyInterestRateSwap(BASE, e), t) for e, t in zip(ends, [3.0, 3.3, 3.5])]
    cdss = [{"instrument": CDS(trade_date=BASE, tenor=t), "target": s, "disc_curve_idx": 0,
             "forecast_curve_idx": 1} for t, s in (("3Y", 90.0), ("7Y", 140.0))]
    slv = S.PySolver([disc0, credit0], swaps + cdss)
    res = slv.iterate()
    assert res.converged, res.status
    disc, credit = slv.get_curve(0), slv.get_curve(1)
    for e in cdss:
        assert e["instrument"].rate(disc, credit) == pytest.approx(e["target"], abs=1e-6)
    for sw, t in swaps:
        assert sw.rate(disc) == pytest.approx(t, abs=1e-6)
    assert slv.instrument_tenors()[3:] == ["2027-12-20", "2031-12-20"]


# ---- callable bond ----------------------------------------------------------------------------

CB = I.PyCallableBond


def semi_annual_bond(coupon=0.05, end=date(2035, 1, 2)):
    return I.PyBondInstrument("fixed_rate_bond", BASE, end, coupon=coupon, frequency="s",
                              convention="act365f", settlement_days=0)


def coupon_dates(bond):
    return [r.payment for r in bond.cashflows(DISC)[:-1]]


def test_callable_construction_and_repr():
    bond = semi_annual_bond()
    calls = [(date(2030, 1, 2), 100.0), (date(2027, 1, 2), 101.0)]
    cb = CB(bond, calls)
    assert repr(cb) == "CallableBond(calls=2, puts=0)"
    assert repr(CB(bond, [], put_schedule=[(date(2028, 1, 2), 99.0)])) == \
        "CallableBond(calls=0, puts=1)"
    assert repr(CB(bond, calls, [])) == "CallableBond(calls=2, puts=0)"
    assert CB.__text_signature__ == "(bond, call_schedule, put_schedule=None)"
    assert CB.tree_price.__text_signature__ == "($self, curves, a, sigma, spread=0.0)"
    assert CB.oas.__text_signature__ == "($self, curves, market_price, a, sigma)"
    assert CB.vega.__text_signature__ == "($self, curves, a, sigma, oas=0.0, bump=0.0001)"
    for puts in (None, []):
        with pytest.raises(ValueError) as e:
            CB(bond, [], puts)
        assert str(e.value) == "call_schedule or put_schedule must not be empty"
    with pytest.raises(TypeError, match="call_schedule"):
        CB(bond, "2027-01-02")
    with pytest.raises(TypeError, match="call_schedule"):
        CB(bond, [date(2027, 1, 2)])
    with pytest.raises(TypeError, match="put_schedule"):
        CB(bond, calls, [(date(2027, 1, 2), "par")])
    with pytest.raises(TypeError, match="bond"):
        CB(five_year(), calls)
    with pytest.raises(TypeError, match="sigma"):
        cb.tree_price(DISC, 0.03, "x")
    # Floats are read before the curves.
    with pytest.raises(TypeError, match="market_price"):
        cb.oas(None, None, 0.03, 0.01)


def test_out_of_order_calls_are_sorted():
    bond = semi_annual_bond()
    a = CB(bond, [(date(2030, 1, 2), 100.0), (date(2027, 1, 2), 101.0)])
    b = CB(bond, [(date(2027, 1, 2), 101.0), (date(2030, 1, 2), 100.0)])
    assert a.tree_price(DISC, 0.03, 0.01) == b.tree_price(DISC, 0.03, 0.01)


def test_zero_volatility_and_calls_that_never_bind():
    bond = semi_annual_bond(0.025)
    never = CB(bond, [(d, 1000.0) for d in coupon_dates(bond)[4:]])
    straight = sum(r.cashflow * DISC.discount_factor(r.payment) for r in bond.cashflows(DISC))
    assert never.tree_price(DISC, 0.03, 0.0) == pytest.approx(straight, rel=1e-14)
    assert never.tree_price(DISC, 0.03, 0.01) == pytest.approx(never.npv(DISC), rel=1e-12)
    assert never.npv(DISC) == pytest.approx(straight, rel=1e-14)
    # Zero volatility is a model: its vega bumps it both ways, and the calls never bind.
    assert never.vega(DISC, 0.03, 0.0) == pytest.approx(0.0, abs=1e-8)
    # Called at par on the first call date: the coupons until then and par with the last coupon.
    high = semi_annual_bond(0.06)
    called = CB(high, [(d, 100.0) for d in coupon_dates(high)[3:]])
    rows = high.cashflows(DISC)
    first = rows[3].payment
    want = sum(r.cashflow * DISC.discount_factor(r.payment) for r in rows[:4]) + \
        100.0 * DISC.discount_factor(first)
    assert called.tree_price(DISC, 0.03, 0.0) == pytest.approx(want, rel=1e-14)


def test_calls_lower_and_puts_raise_the_price():
    bond = semi_annual_bond(0.03)
    dates = coupon_dates(bond)[3:]
    plain = CB(bond, [(dates[-1], 1000.0)]).tree_price(DISC, 0.03, 0.01)
    callable_ = CB(bond, [(d, 100.0) for d in dates]).tree_price(DISC, 0.03, 0.01)
    lower_call = CB(bond, [(d, 99.0) for d in dates]).tree_price(DISC, 0.03, 0.01)
    puttable = CB(bond, [], [(d, 100.0) for d in dates]).tree_price(DISC, 0.03, 0.01)
    higher_put = CB(bond, [], [(d, 101.0) for d in dates]).tree_price(DISC, 0.03, 0.01)
    assert lower_call < callable_ < plain < puttable < higher_put


def test_oas_inverts_tree_price_and_risk_measures():
    bond = semi_annual_bond(0.04)
    cb = CB(bond, [(d, 100.0) for d in coupon_dates(bond)[3:]])
    for s in (-0.015, 0.0, 0.004, 0.12):
        p = cb.tree_price(DISC, 0.03, 0.01, s)
        assert cb.oas(DISC, p, 0.03, 0.01) == pytest.approx(s, abs=1e-9)
    with pytest.raises(ValueError, match="^market_price 1000 is out of the tree's reach"):
        cb.oas(DISC, 1000.0, 0.03, 0.01)
    p0 = cb.tree_price(DISC, 0.03, 0.01, 0.002)
    pu, pd = cb.tree_price(DISC, 0.03, 0.01, 0.0021), cb.tree_price(DISC, 0.03, 0.01, 0.0019)
    assert cb.effective_duration(DISC, 0.03, 0.01, oas=0.002) == \
        pytest.approx((pd - pu) / (2e-4 * p0), rel=1e-12)
    assert cb.effective_convexity(DISC, 0.03, 0.01, 0.002) == \
        pytest.approx((pu + pd - 2 * p0) / (1e-8 * p0), rel=1e-9)
    vu, vd = cb.tree_price(DISC, 0.03, 0.0101), cb.tree_price(DISC, 0.03, 0.0099)
    assert cb.vega(DISC, 0.03, 0.01) == pytest.approx((vu - vd) / 2e-4, rel=1e-12)
    assert cb.vega(DISC, 0.03, 0.01) < 0  # the issuer's option is worth more


def test_tree_price_agrees_with_quantlib_tree_engine():
    # Coupons on 30/360 in QuantLib give the equal coupons of the korb bond; both trees are fitted
    # to the same flat curve. At a tiny volatility both give the deterministic exercise value;
    # at 0.1 % they agree within 0.01 per 100 of face.
    for coupon in (0.05, 0.03, 0.025):
        bond = semi_annual_bond(coupon)
        calls = [(d, 100.0) for d in coupon_dates(bond)[3:-1]]
        cb = CB(bond, calls)
        for sigma, tol in ((1e-6, 1e-9), (0.001, 0.01)):
            ref = quantlib_callable(coupon, calls, sigma)
            assert abs(cb.tree_price(DISC, 0.03, sigma) - ref) < tol, (coupon, sigma)


@pytest.mark.parametrize("coupon, sigma, right", [(0.05, 0.01, "call"), (0.03, 0.02, "call"),
                                                   (0.03, 0.01, "put")])
def test_tree_on_a_fine_grid_converges_to_quantlib_at_market_volatilities(coupon, sigma, right):
    # The tree steps from event to event only, half a year here, which at a volatility of 1-2 %
    # leaves it up to 0.2 per 100 from the converged value. Calls that never bind (at 1e9) every
    # fifteen days refine the grid without changing the bond: it then agrees with QuantLib's tree
    # of 1000 steps within 0.003 per 100.
    bond = semi_annual_bond(coupon)
    rights = [(d, 100.0) for d in coupon_dates(bond)[3:-1]]
    coupons = coupon_dates(bond)
    grid = [date.fromordinal(BASE.toordinal() + 15 * k) for k in range(1, 243)]
    never = [(d, 1e9) for d in grid if all(abs((d - c).days) > 8 for c in coupons)]
    if right == "call":
        ours = CB(bond, rights + never).tree_price(DISC, 0.03, sigma)
    else:
        ours = CB(bond, never, rights).tree_price(DISC, 0.03, sigma)
    theirs = quantlib_callable(coupon, rights, sigma, steps=1000,
                               right=ql.Callability.Call if right == "call" else ql.Callability.Put)
    assert ours == pytest.approx(theirs, abs=3e-3)


# A 10-year 3% semi-annual bond from 2025-01-15 on a flat 3% curve from that date, with one
# right on a coupon date, and calls at a price no exercise reaches every five days, which refine
# the tree without changing the bond.
ISSUE, RIGHT_DATE = date(2025, 1, 15), date(2030, 1, 15)
FLAT_3 = flat(0.03, base=ISSUE)
NEVER = [(ISSUE + timedelta(days=5 * k), 1e9) for k in range(1, 731)]


def ten_year(today=ISSUE):
    bond = I.PyBondInstrument("fixed_rate_bond", ISSUE, date(2035, 1, 15), coupon=0.03,
                              frequency="s", convention="act365f", settlement_days=0)
    bond.set_eval_date(today)
    return bond


def with_right(bond, right, extra_calls=()):
    if right == "call":
        return CB(bond, [(RIGHT_DATE, 100.0), *extra_calls])
    return CB(bond, list(extra_calls) or [(RIGHT_DATE, 1e9)], [(RIGHT_DATE, 100.0)])


def hull_white_closed_form(right, sigma, today, a=0.03):
    """Dirty price on `today` of the bond with a European right at par on RIGHT_DATE: QuantLib's
    Hull-White model on the flat curve from ISSUE, the option on the flows after RIGHT_DATE by
    Jamshidian's decomposition, the value today divided by the discount factor of `today`."""
    qd = lambda d: ql.Date(d.day, d.month, d.year)  # noqa: E731
    ql.Settings.instance().evaluationDate = qd(ISSUE)
    dc = ql.Actual365Fixed()
    ts = ql.YieldTermStructureHandle(ql.FlatForward(qd(ISSUE), 0.03, dc, ql.Continuous))
    model = ql.HullWhite(ts, a, sigma)
    flows = [(r.payment, r.cashflow) for r in ten_year().cashflows(FLAT_3) if r.payment > today]
    expiry = dc.yearFraction(qd(ISSUE), qd(RIGHT_DATE))
    after = [(dc.yearFraction(qd(ISSUE), qd(d)), c) for d, c in flows if d > RIGHT_DATE]
    lo, hi = -1.0, 1.0  # the short rate at which the flows after the right are worth par
    for _ in range(100):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if sum(c * model.discountBond(expiry, t, mid)
                                  for t, c in after) > 100.0 else (lo, mid)
    kind = ql.Option.Call if right == "call" else ql.Option.Put
    option = sum(c * model.discountBondOption(kind, model.discountBond(expiry, t, lo), expiry, t)
                 for t, c in after)
    straight = sum(c * ts.discount(qd(d)) for d, c in flows)
    return (straight - option if right == "call" else straight + option) / ts.discount(qd(today))


@pytest.mark.parametrize("right", ["call", "put"])
def test_a_date_no_exercise_reaches_leaves_the_tree_price_alone(right):
    # A call at 1000 the day before the right's date (a coupon date) adds a time point and
    # nothing else: the right acts at its own date only, on the value after that date's coupon.
    bond = ten_year()
    alone = with_right(bond, right)
    extra = with_right(bond, right, [(RIGHT_DATE - timedelta(days=1), 1000.0)])
    assert extra.tree_price(FLAT_3, 0.03, 0.0) == pytest.approx(
        alone.tree_price(FLAT_3, 0.03, 0.0), rel=1e-14)
    assert extra.tree_price(FLAT_3, 0.03, 0.02) == pytest.approx(
        alone.tree_price(FLAT_3, 0.03, 0.02), abs=0.01)


@pytest.mark.parametrize("right, sigma, today", [
    ("call", 0.01, ISSUE), ("call", 0.02, ISSUE), ("put", 0.01, ISSUE),
    # Seasoned: the tree starts today, so the rate is uncertain before the evaluation date too.
    ("call", 0.02, date(2027, 1, 15)), ("put", 0.02, date(2026, 4, 10))])
def test_a_refined_tree_converges_to_the_hull_white_closed_form(right, sigma, today):
    ours = with_right(ten_year(today), right, NEVER).tree_price(FLAT_3, 0.03, sigma)
    assert ours == pytest.approx(hull_white_closed_form(right, sigma, today), abs=0.005)


def test_a_seasoned_bond_prices_and_spreads_from_its_evaluation_date():
    today = date(2027, 3, 10)
    # Calls that never bind: the price at a spread is the flows after the evaluation date, each
    # discounted to it on the curve and by the spread compounded from it (whatever sigma).
    straight = CB(ten_year(today), [(RIGHT_DATE, 1e9)])
    rows = [r for r in ten_year().cashflows(FLAT_3) if r.payment > today]
    for s in (-0.01, 0.02):
        want = sum(r.cashflow * FLAT_3.discount_factor(r.payment) / FLAT_3.discount_factor(today)
                   * math.exp(-s * (r.payment - today).days / 365) for r in rows)
        assert straight.tree_price(FLAT_3, 0.03, 0.01, s) == pytest.approx(want, rel=1e-10)
    # With calls at par that bind, oas gives back the spread of the tree price.
    cb = CB(ten_year(today), [(d, 100.0) for d in coupon_dates(ten_year())[6:-1]])
    for s in (-0.01, 0.0, 0.02):
        price = cb.tree_price(FLAT_3, 0.03, 0.01, s)
        assert cb.oas(FLAT_3, price, 0.03, 0.01) == pytest.approx(s, abs=1e-9)


def quantlib_callable(coupon, calls, sigma, steps=40, right=ql.Callability.Call, today=BASE):
    """QuantLib's dirty price on `today` of the bond issued on BASE, on a curve from BASE."""
    issue = ql.Date(BASE.day, BASE.month, BASE.year)
    ql.Settings.instance().evaluationDate = ql.Date(today.day, today.month, today.year)
    ts = ql.YieldTermStructureHandle(ql.FlatForward(issue, 0.03, ql.Actual365Fixed(),
                                                    ql.Continuous))
    sched = ql.Schedule(issue, ql.Date(2, 1, 2035), ql.Period(ql.Semiannual), ql.NullCalendar(),
                        ql.Unadjusted, ql.Unadjusted, ql.DateGeneration.Backward, False)
    cs = ql.CallabilitySchedule()
    for d, p in calls:
        cs.append(ql.Callability(ql.BondPrice(p, ql.BondPrice.Clean), right,
                                 ql.Date(d.day, d.month, d.year)))
    bond = ql.CallableFixedRateBond(0, 100.0, sched, [coupon], ql.Thirty360(ql.Thirty360.BondBasis),
                                    ql.Unadjusted, 100.0, issue, cs)
    engine = ql.TreeCallableFixedRateBondEngine(ql.HullWhite(ts, 0.03, sigma), steps)
    bond.setPricingEngine(engine)
    return bond.dirtyPrice()


@pytest.mark.parametrize("today", [date(2026, 1, 2), date(2026, 4, 10), date(2027, 7, 2)])
def test_a_seasoned_callable_bond_equals_quantlib_with_the_evaluation_date_moved(today):
    # The curve starts on BASE; the bond is valued later. QuantLib's dirty price is a value on
    # its evaluation date (the settlement), and so is the tree price: the tree is fitted to the
    # curve's discount factors from the bond's evaluation date. Calls at par bind.
    bond = semi_annual_bond(0.05)
    bond.set_eval_date(today)
    calls = [(d, 100.0) for d in coupon_dates(bond)[5:-1]]
    cb = CB(bond, calls)
    for sigma in (1e-6, 0.001):
        ref = quantlib_callable(0.05, calls, sigma, today=today)
        assert cb.tree_price(DISC, 0.03, sigma) == pytest.approx(ref, rel=1e-12), sigma


def test_a_seasoned_bermudan_bond_on_a_refined_tree_agrees_with_quantlibs_tree_engine():
    # Both trees start on the curve's first date; QuantLib's dirty price on its settlement (the
    # evaluation date) is its value today over the discount factor there. Calls at par on the
    # coupon dates, at 2% volatility; calls that never bind every five days refine ours.
    today = date(2026, 4, 10)
    bond = semi_annual_bond(0.05)
    bond.set_eval_date(today)
    calls = [(d, 100.0) for d in coupon_dates(bond)[5:-1]]
    never = [(BASE + timedelta(days=5 * k), 1e9) for k in range(1, 730)]
    ours = CB(bond, calls + never).tree_price(DISC, 0.03, 0.02)
    assert ours == pytest.approx(quantlib_callable(0.05, calls, 0.02, steps=200, today=today),
                                 abs=0.01)


@pytest.mark.parametrize("today", [BASE, date(2025, 6, 15), date(2026, 1, 2), date(2027, 3, 10)])
def test_oas_of_a_bond_whose_options_never_bind_at_its_own_price_is_zero(today):
    # A 5% annual bond issued a year before the curve's first date, called at 200 (never): its
    # dirty price on the curve, settled on the evaluation date, is the tree's price at no spread.
    bond = I.PyBondInstrument("fixed", date(2024, 1, 2), date(2034, 1, 2), coupon=0.05,
                              frequency="a", convention="act365f")
    bond.set_eval_date(today)
    c = flat(0.05)
    cb = CB(bond, [(date(2030, 1, 2), 200.0)])
    dirty = bond.dirty_price(c)
    assert cb.tree_price(c, 0.03, 0.0001) == pytest.approx(dirty, rel=1e-13)
    for sigma in (0.0001, 0.01):
        assert cb.oas(c, dirty, 0.03, sigma) == pytest.approx(0.0, abs=1e-12)
    # A quote near par is within the tree's reach.
    assert abs(cb.oas(c, 100.0, 0.03, 0.01)) < 0.01


def test_a_bond_evaluated_before_the_curves_first_date_is_valued_today_on_the_tree():
    # Left at its effective date, a year before the curve's first date, the bond is valued
    # today: every tree figure is that of the bond with its evaluation date set to today, and
    # with calls that never bind the tree price is its dirty price today.
    def callable_(*evaluated_on, call=100.0):
        bond = I.PyBondInstrument("fixed", date(2024, 1, 2), date(2034, 1, 2), coupon=0.05,
                                  frequency="a", convention="act365f")
        for d in evaluated_on:
            bond.set_eval_date(d)
        return CB(bond, [(date(2027 + k, 1, 2), call) for k in range(5)])

    c = flat(0.04)
    figures = {"tree_price": lambda cb: cb.tree_price(c, 0.03, 0.01, 0.002),
               "oas": lambda cb: cb.oas(c, 101.0, 0.03, 0.01),
               "effective_duration": lambda cb: cb.effective_duration(c, 0.03, 0.01),
               "effective_convexity": lambda cb: cb.effective_convexity(c, 0.03, 0.01),
               "vega": lambda cb: cb.vega(c, 0.03, 0.01)}
    for name, figure in figures.items():
        assert figure(callable_()) == figure(callable_(BASE)), name
    never = callable_(call=1e9)
    dirty = I.PyBondInstrument("fixed", date(2024, 1, 2), date(2034, 1, 2), coupon=0.05,
                               frequency="a", convention="act365f").dirty_price(c)
    assert never.tree_price(c, 0.03, 0.01) == pytest.approx(dirty, rel=1e-12)


def test_oas_says_what_it_cannot_price():
    bond = semi_annual_bond(0.04)
    bond.set_eval_date(date(2035, 1, 2))
    with pytest.raises(ValueError) as e:
        CB(bond, [(date(2030, 1, 2), 100.0)]).oas(DISC, 100.0, 0.03, 0.01)
    assert str(e.value) == ("the bond pays nothing after its evaluation date 2035-01-02: "
                            "nothing is left to price")
    cb = CB(semi_annual_bond(0.04), [(date(2030, 1, 2), 100.0)])
    low, high = cb.tree_price(DISC, 0.03, 0.01, -0.2), cb.tree_price(DISC, 0.03, 0.01, 0.2)
    for price in (1000.0, 1.0):
        with pytest.raises(ValueError) as e:
            cb.oas(DISC, price, 0.03, 0.01)
        assert str(e.value) == (f"market_price {price:g} is out of the tree's reach: spreads "
                                f"from -0.2 to 0.2 price the bond from {low!r} to {high!r}")


def test_callable_bond_is_its_bond_as_an_instrument():
    bond = semi_annual_bond(0.04)
    cb = CB(bond, [(date(2028, 1, 2), 100.0)])
    assert cb.npv(DISC) == bond_npv(bond)
    assert cb.rate(DISC) == cb.rate([CREDIT, DISC])
    assert [r.npv for r in cb.cashflows(DISC)] == [r.npv for r in bond.cashflows(DISC)]
    # In a solver the callable bond calibrates like its bond: the clean price.
    curve0 = curves.DiscountCurve({BASE: 1.0, date(2036, 1, 2): 1.0}, id="b", convention="act365f")
    target = cb.rate(DISC)
    slv = S.PySolver([curve0], [(cb, target)])
    assert slv.iterate().converged
    assert cb.rate(slv.get_curve(0)) == pytest.approx(target, abs=1e-8)
    assert slv.instrument_tenors() == ["2035-01-02"]
    # Changing the Python bond afterwards leaves the callable bond alone.
    bond.set_eval_date(date(2030, 1, 2))
    assert cb.npv(DISC) == bond_npv(semi_annual_bond(0.04))


def bond_npv(bond):
    return CB(bond, [(date(2028, 1, 2), 100.0)]).npv(DISC)


def test_oversized_trees_and_nan_parameters_end_cleanly():
    bond = semi_annual_bond(0.04)
    cb = CB(bond, [(d, 100.0) for d in coupon_dates(bond)[3:]])
    level = r"^Hull-White tree too large: level \d+ needs \d+ nodes, more than 1000000$"
    for call in (lambda: cb.tree_price(DISC, -40.0, 0.01),
                 lambda: cb.oas(DISC, 98.0, -40.0, 0.01),
                 lambda: cb.effective_duration(DISC, -40.0, 0.01),
                 lambda: cb.effective_convexity(DISC, -40.0, 0.01),
                 lambda: cb.vega(DISC, -40.0, 0.01)):
        with pytest.raises(ValueError, match=level):
            call()
    # Thirty years of daily call dates: some 100 million nodes, refused before any is built.
    long_bond = semi_annual_bond(0.04, end=date(2055, 1, 2))
    daily = [(date.fromordinal(d), 100.0)
             for d in range(BASE.toordinal() + 1, date(2055, 1, 2).toordinal() + 1)]
    with pytest.raises(ValueError, match=r"^Hull-White tree too large: \d+ nodes by level \d+ of "
                       r"10957, more than 10000000$"):
        CB(long_bond, daily).tree_price(DISC, 0.03, 0.01)
    with pytest.raises(ValueError, match="^a must be finite, got NaN$"):
        cb.tree_price(DISC, float("nan"), float("nan"))
