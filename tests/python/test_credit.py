import math
from datetime import date

import pytest
import QuantLib as ql

from korb._korb_ext import autodiff, curves
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

Dual = autodiff.Dual
CDS = I.CreditDefaultSwap
BASE = date(2025, 1, 2)


def internal_error(match=None):
    """Expects the module's internal error: a BaseException that is not an Exception."""

    class Check:
        def __enter__(self):
            self.ctx = pytest.raises(BaseException, match=match)
            self.info = self.ctx.__enter__()
            return self.info

        def __exit__(self, *exc):
            suppressed = self.ctx.__exit__(*exc)
            assert not isinstance(self.info.value, Exception), repr(self.info.value)
            return suppressed

    return Check()


def flat(r, base=BASE, years=12, id="c", dual=None):
    """Flat continuously compounded rate (or hazard rate) on Act365F, nodes yearly."""
    nodes = {base: 1.0}
    for y in range(1, years + 1):
        d = base.replace(year=base.year + y)
        nodes[d] = math.exp(-r * (d - base).days / 365)
    if dual:
        nodes = {d: Dual(f"{dual}{i}", v) for i, (d, v) in enumerate(nodes.items())}
    return curves.DiscountCurve(nodes, convention="act365f", id=id)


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
    assert prot.cashflow == -(1 - 0.4) * 1e7 and prot.df == DISC.discount_factor(prot.payment)
    prem = sum(r.npv for r in rows if r.period_type == "CreditPremium")
    prot = sum(r.npv for r in rows if r.period_type == "CreditProtection")
    assert prem - prot == pytest.approx(five_year().npv(DISC, CREDIT), rel=1e-12)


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
    today = ql.Date(trade.day, trade.month, trade.year)
    ql.Settings.instance().evaluationDate = today
    disc = ql.YieldTermStructureHandle(ql.FlatForward(today, r, ql.Actual365Fixed(), ql.Continuous))
    hazard = ql.DefaultProbabilityTermStructureHandle(
        ql.FlatHazardRate(today, ql.QuoteHandle(ql.SimpleQuote(h)), ql.Actual365Fixed()))
    sched = ql.MakeSchedule(today, ql.Date(end.day, end.month, end.year), ql.Period(3, ql.Months),
                            calendar=ql.WeekendsOnly(), convention=ql.Following,
                            terminalDateConvention=ql.Unadjusted, rule=ql.DateGeneration.CDS)
    cds = ql.CreditDefaultSwap(ql.Protection.Buyer, 1e7, 0.01, sched, ql.Following, ql.Actual360(),
                               True, True, today)
    cds.setPricingEngine(ql.MidPointCdsEngine(hazard, rec, disc))
    return cds.fairSpread() * 1e4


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
     "Unknown frequency: 'x'. Use: 'd', 'm', 'q', 's', 'a', 'z'."),
    ({"convention": "nope"}, "Unknown day count convention: 'nope'."),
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


def test_day_count_failure_is_an_internal_error():
    c = CDS(date(2025, 3, 20), date(2026, 3, 20), convention="bus252")
    with internal_error("calendar"):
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
