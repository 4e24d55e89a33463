import math
from datetime import date

import pytest
import QuantLib as ql

from conftest import internal_error, real
from finite_diff import check_derivatives
from korb._korb_ext import autodiff, curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S
from option_names import ADJUSTERS, DAY_COUNT_NAMES, FREQUENCIES, INSTRUMENT_FIXING_METHODS, unknown

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
BASE = date(2025, 1, 2)
DATES = [BASE] + [BASE.replace(year=2025 + y) for y in (1, 2, 3, 5, 7, 10)]
DELIVERY = date(2026, 7, 1)
CURVE_MESSAGE = ("curve must be a DiscountCurve, LineCurve, CreditImpliedCurve, CompositeCurve, "
                 "FXImpliedCurve, NelsonSiegel, NelsonSiegelSvensson, SmithWilson, or "
                 "FittedBondCurve")


def dfs(r, dates=DATES):
    return [math.exp(-r * (d - BASE).days / 360) for d in dates]


def curve(r, id="c"):
    return curves.DiscountCurve(dict(zip(DATES, dfs(r))), convention="act360", id=id)


EUR, USD, BRL = curve(0.025, "eur"), curve(0.045, "usd"), curve(0.11, "brl")
EUR_FC, USD_FC, BRL_FC = curve(0.027), curve(0.047), curve(0.115)


def rates(spots=None):
    return fx.FXRates(spots or {"eurusd": 1.1, "usdbrl": 5.3}, BASE)


def grad(x, name):
    return dict(zip(x.vars, x.gradient())).get(name, 0.0)


def test_fx_forward_is_covered_interest_parity_and_matches_quantlib():
    fwd = I.FXForward("EURUSD", 1e6, DELIVERY)
    assert repr(fwd) == "FXForward(pair='eurusd', delivery=2026-07-01)"
    f = fwd.rate(EUR, USD, rates())
    pd, pf = real(EUR.discount_factor(DELIVERY)), real(USD.discount_factor(DELIVERY))
    assert f.real == (1.1 * pd) / pf
    # The same discount factors from QuantLib's log-linear curves.
    ql_dates = [ql.Date(d.day, d.month, d.year) for d in DATES]
    qd = ql.DiscountCurve(ql_dates, dfs(0.025), ql.Actual360())
    qf = ql.DiscountCurve(ql_dates, dfs(0.045), ql.Actual360())
    t = ql.Date(DELIVERY.day, DELIVERY.month, DELIVERY.year)
    assert f.real == pytest.approx(1.1 * qd.discount(t) / qf.discount(t), rel=1e-13)
    assert f.vars == ["fx_eurusd", "fx_usdbrl"] and grad(f, "fx_eurusd") == pytest.approx(pd / pf)
    # Struck at today's forward, the forward is worth nothing on any curves.
    for other in (USD, EUR):
        assert abs(real(fwd.npv(EUR, other, rates()))) <= 1e-6
    # The spot through a chain of quotes: gbp/usd and eur/usd give eur/gbp.
    cross = I.FXForward("eurgbp", 1.0, DELIVERY).rate(EUR, USD, rates({"eurusd": 1.1,
                                                                        "gbpusd": 1.25}))
    assert cross.real == pytest.approx(1.1 / 1.25 * pd / pf, rel=1e-15)


@pytest.mark.parametrize("cls,method", [(I.FXForward, "rate"), (I.NDF, "npv"), (I.NDF, "spread")])
def test_derivatives_to_both_curves_and_the_spot(cls, method):
    args = ("eurusd", 1e6, DELIVERY) + (("usd", 1.12) if cls is I.NDF else ())
    inst = cls(*args)
    points = dfs(0.025)[1:5] + dfs(0.045)[1:5]

    def f(*v):
        kind = type(v[0])
        one = kind.new_multi_py(1.0, []) if kind in (Dual, Dual2) else 1.0
        v = [x if kind in (Dual, Dual2) else float(x) for x in v]
        d = curves.DiscountCurve(dict(zip(DATES[:5], [one, *v[:4]])), convention="act360")
        g = curves.DiscountCurve(dict(zip(DATES[:5], [one, *v[4:]])), convention="act360")
        value = getattr(inst, method)(d, g, rates())
        return value if kind is Dual else real(value)

    # The spot rates are first-order variables, so the curves take Dual nodes.
    check_derivatives(f, points, Dual, rel=1e-5, h=1e-5)
    # The spot's derivative against a bump of the quote.
    h = 1e-6
    up = real(getattr(inst, method)(EUR, USD, rates({"eurusd": 1.1 + h, "usdbrl": 5.3})))
    down = real(getattr(inst, method)(EUR, USD, rates({"eurusd": 1.1 - h, "usdbrl": 5.3})))
    value = getattr(inst, method)(EUR, USD, rates())
    assert grad(value, "fx_eurusd") == pytest.approx((up - down) / (2 * h), rel=1e-6, abs=1e-6)


@pytest.mark.parametrize("pair, spots, notional", [
    ("eurusd", {"eurusd": 1.1, "usdbrl": 5.3}, 1e6),
    ("eurusd", {"eurusd": 1.1, "usdbrl": 5.3}, -2.5e7),
    ("usdbrl", {"eurusd": 1.1, "usdbrl": 5.3}, 1e7),
    ("eurgbp", {"eurusd": 1.1, "gbpusd": 1.25}, 3e6),  # the spot through two quotes
])
def test_fx_forward_value_is_its_rows_in_the_second_currency(pair, spots, notional):
    fwd = I.FXForward(pair, notional, DELIVERY)
    r = rates(spots)
    spot = r.rate(pair)
    pd = real(EUR.discount_factor(DELIVERY))
    value = fwd.npv(EUR, USD, r)
    assert abs(value.real) <= 1e-6 * abs(notional)
    # The table, its first-currency row converted at spot, gives the value.
    rows = fwd.cashflows(EUR, USD, r)
    assert real(rows[1].npv) + real(rows[0].npv) * spot.real == pytest.approx(
        value.real, abs=1e-6 * abs(notional))
    # The spot delta: -N x P_d per unit of the pair's spot, through its quotes.
    for name in spot.vars:
        assert grad(value, name) == pytest.approx(-notional * pd * grad(spot, name), rel=1e-13)
    if pair == "eurusd":
        assert grad(value, "fx_eurusd") == pytest.approx(-notional * pd, rel=1e-14)

    # The curve sensitivities against the forward struck at today's forward, repriced on bumped
    # curves: that is the opposite of an NDF struck there and settled in the second currency.
    strike = I.NDF(pair, notional, DELIVERY, pair[3:], fwd.rate(EUR, USD, r).real)
    points = dfs(0.025)[1:5] + dfs(0.045)[1:5]

    def f(*v):
        kind = type(v[0])
        one = kind.new_multi_py(1.0, []) if kind is Dual else 1.0
        v = [x if kind is Dual else float(x) for x in v]
        d = curves.DiscountCurve(dict(zip(DATES[:5], [one, *v[:4]])), convention="act360")
        g = curves.DiscountCurve(dict(zip(DATES[:5], [one, *v[4:]])), convention="act360")
        return fwd.npv(d, g, r) if kind is Dual else -real(strike.npv(d, g, r))

    check_derivatives(f, points, Dual, rel=1e-5, h=1e-5)
    assert abs(real(strike.npv(EUR, USD, r))) <= 1e-6 * abs(notional)


@pytest.mark.parametrize("fixing", [None, 1.15])
def test_ndf_settlement_currency_folds_case(fixing):
    pd, pf = real(EUR.discount_factor(DELIVERY)), real(USD.discount_factor(DELIVERY))
    f = fixing or I.FXForward("eurusd", 1e6, DELIVERY).rate(EUR, USD, rates()).real
    values = []
    for settlement in ("usd", "USD", "Usd"):
        ndf = I.NDF("eurusd", 1e6, DELIVERY, settlement, 1.12, fx_fixing=fixing)
        assert repr(ndf) == ("NDF(pair='eurusd', delivery=2026-07-01, settlement_currency='%s')"
                             % settlement)
        values.append(real(ndf.npv(EUR, USD, rates())))
    assert values[0] == values[1] == values[2]
    assert values[0] == pytest.approx((f - 1.12) * 1e6 * pf, rel=1e-14)
    # Settled in the pair's first currency, in any case.
    eur = I.NDF("eurusd", 1e6, DELIVERY, "EUR", 1.12, fx_fixing=fixing)
    assert real(eur.npv(EUR, USD, rates())) == pytest.approx((f - 1.12) * 1e6 / f * pd, rel=1e-14)


@pytest.mark.parametrize("notional, k", [(1e6, 1.12), (-2.5e7, 1.05), (1e7, 0.0)])
@pytest.mark.parametrize("pair, spots", [
    ("eurusd", {"eurusd": 1.1, "usdbrl": 5.3}),
    ("usdbrl", {"eurusd": 1.1, "usdbrl": 5.3}),
    ("eurgbp", {"eurusd": 1.1, "gbpusd": 1.25}),  # the spot through two quotes
])
def test_ndf_rows_at_spot_add_up_to_its_value(pair, spots, notional, k):
    r = rates(spots)
    spot = r.rate(pair).real
    first, second = pair[:3], pair[3:]
    # The holder receives the first currency and pays the contracted amount of the second.
    to_settlement = {second.upper(): lambda a, b: a * spot + b, first: lambda a, b: a + b / spot}
    for settlement, convert in to_settlement.items():
        ndf = I.NDF(pair, notional, DELIVERY, settlement, k)
        rows = ndf.cashflows(EUR, USD, r)
        assert [(x.currency, x.notional, real(x.cashflow)) for x in rows] == [
            (first, notional, notional), (second, -notional * k, -notional * k)]
        total = convert(real(rows[0].npv), real(rows[1].npv))
        assert real(ndf.npv(EUR, USD, r)) == pytest.approx(total, rel=0, abs=1e-9 * abs(notional))


@pytest.mark.parametrize("settlement", ["usd", "EUR", "gbp"])
def test_ndf_struck_at_the_forward_is_worth_nothing(settlement):
    r = rates({"eurusd": 1.1, "usdgbp": 0.8})
    k = I.FXForward("eurusd", 1e7, DELIVERY).rate(EUR, USD, r).real
    assert abs(real(I.NDF("eurusd", 1e7, DELIVERY, settlement, k).npv(EUR, USD, r))) <= 1e-9 * 1e7


@pytest.mark.parametrize("settlement", ["usd", "eur"])
def test_ndf_on_two_flat_curves_by_hand(settlement):
    # Continuous 2.5% on euros and 4.5% on dollars, act360: discount factors, forward and value
    # written out with no curve code.
    t = (DELIVERY - BASE).days / 360
    pd, pf = math.exp(-0.025 * t), math.exp(-0.045 * t)
    f = 1.1 * math.exp((0.045 - 0.025) * t)
    expected = {"usd": (f - 1.12) * 1e6 * pf, "eur": (f - 1.12) * 1e6 / f * pd}[settlement]
    ndf = I.NDF("eurusd", 1e6, DELIVERY, settlement, 1.12)
    assert real(ndf.npv(EUR, USD, rates())) == pytest.approx(expected, rel=1e-12)


def named_curve(r, name):
    nodes = [Dual.new_multi_py(1.0, [])] + [Dual(f"{name}{i}", v) for i, v in enumerate(dfs(r)[1:])]
    return curves.DiscountCurve(dict(zip(DATES, nodes)), convention="act360")


@pytest.mark.parametrize("settlement", ["USD", "eur"])
def test_fixed_ndf_depends_on_its_settlement_curve_only(settlement):
    eur, usd = named_curve(0.025, "eur"), named_curve(0.045, "usd")
    ndf = I.NDF("eurusd", 1e6, DELIVERY, settlement, 1.12, fx_fixing=1.15)
    value = ndf.npv(eur, usd, rates())
    if settlement == "USD":
        df = usd.discount_factor(DELIVERY)
        assert value.real == ((1.15 - 1.12) * 1e6) * df.real
        amount = (1.15 - 1.12) * 1e6
    else:
        df = eur.discount_factor(DELIVERY)
        amount = (1.15 - 1.12) * 1e6 / 1.15
        assert value.real == pytest.approx(amount * df.real, rel=1e-15)
    assert value.vars == df.vars and all(v.startswith(settlement.lower()) for v in value.vars)
    assert list(value.gradient()) == pytest.approx(list(amount * df.gradient()), rel=1e-14)


def test_ndf_third_currency_spread_and_rows():
    r = rates({"eurusd": 1.1, "usdgbp": 0.8})
    fwd = I.FXForward("eurusd", 1e6, DELIVERY).rate(EUR, USD, r).real
    pd = real(EUR.discount_factor(DELIVERY))
    at_spot = I.NDF("eurusd", 1e6, DELIVERY, "GBP", 1.12)
    assert real(at_spot.npv(EUR, USD, r)) == pytest.approx((fwd - 1.12) * 1e6 * 0.8 * pd)
    # A fixing is the pair's rate, whatever the settlement currency: the second currency's
    # amount at the fixing, converted at the spot rate usd/gbp.
    fixed = I.NDF("eurusd", 1e6, DELIVERY, "gbp", 1.12, fx_fixing=1.15)
    assert real(fixed.npv(EUR, USD, r)) == pytest.approx((1.15 - 1.12) * 1e6 * 0.8 * pd,
                                                         rel=1e-15)
    with pytest.raises(ValueError, match="^settlement_currency must be a 3-character currency "
                       "code, got 'pounds'$"):
        I.NDF("eurusd", 1e6, DELIVERY, "pounds", 1.12)
    assert I.NDF("eurusd", 1e6, DELIVERY, "usd", 1.12).spread(EUR, USD, r).real == pytest.approx(
        1.12 - fwd, rel=1e-15)
    ndf = I.NDF("eurusd", 1e6, DELIVERY, "usd", 1.12, fx_fixing=None, leg2_fx_fixing=None)
    assert ndf.pillar_date() == DELIVERY
    assert not hasattr(I.FXForward, "pillar_date") and not hasattr(I.FXForward, "spread")
    rows = ndf.cashflows(EUR, USD, r)
    assert [x.period_type for x in rows] == ["NDF_Domestic", "NDF_Foreign"]
    assert [x.notional for x in rows] == [1e6, -1e6 * 1.12]
    assert real(rows[1].fixing_rate) == pytest.approx(fwd, rel=1e-15)
    rows = I.FXForward("eurusd", 1e6, DELIVERY).cashflows(EUR, USD, r)
    assert [(x.period_type, x.currency) for x in rows] == [("FXForward_Domestic", "eur"),
                                                          ("FXForward_Foreign", "usd")]
    assert rows[1].rate == pytest.approx(fwd, rel=1e-15) and rows[0].payment == DELIVERY


@pytest.mark.parametrize("fixing", [5.2, 5.5, 4.75])
def test_ndf_fixing_settled_in_a_third_currency(fixing):
    # usdbrl settled in EUR on flat act360 curves (USD 4.3%, BRL 11%), eurusd 1.085, usdbrl 5.0:
    # the payoff (fixing - K) x N in BRL, converted into EUR at spot, discounted on the USD curve.
    today, delivery = date(2025, 1, 6), date(2026, 1, 6)

    def flat(rate):
        return curves.DiscountCurve({today: 1.0, date(2027, 1, 6): math.exp(-rate * 730 / 360)},
                                    convention="act360")

    usd, brl = flat(0.043), flat(0.11)
    spot = fx.FXRates({"eurusd": 1.085, "usdbrl": 5.0}, today)
    brl_to_eur = 1 / (5.0 * 1.085)
    expected = (fixing - 5.2) * 1e6 * brl_to_eur * math.exp(-0.043 * 365 / 360)
    for leg2 in (None, 1.1, 0.2):
        ndf = I.NDF("usdbrl", 1e6, delivery, "EUR", 5.2, fx_fixing=fixing, leg2_fx_fixing=leg2)
        value = ndf.npv(usd, brl, spot)
        assert real(value) == pytest.approx(expected, rel=1e-14, abs=1e-9)
        # The fixing carries no FX risk of the pair: only the conversion's remains.
        grad = dict(zip(value.vars, value.gradient()))
        assert grad["fx_usdbrl"] == pytest.approx(-expected / 5.0, rel=1e-12, abs=1e-12)


@pytest.mark.parametrize("call,exc,message", [
    (lambda: I.FXForward("eurusdx", 1.0, DELIVERY), ValueError,
     "FXPair string must be 6 characters, got 'eurusdx' (7)"),
    (lambda: I.FXForward("EURusd", 1.0, DELIVERY) and I.FXForward("EUReur", 1.0, DELIVERY),
     ValueError, "FXPair must have two distinct currencies, got 'EUReur'"),
    (lambda: I.FXForward("eurusd", "1", DELIVERY), TypeError, "notional"),
    (lambda: I.FXForward("eurusd", 1.0, DELIVERY, currency=None), TypeError, "currency"),
    (lambda: I.NDF("eurusd", 1.0, DELIVERY, "usd"), TypeError, "contracted_rate"),
    (lambda: I.FXForward("eurusd", 1.0, DELIVERY).npv([], "x", []), TypeError, "fx_rates"),
    (lambda: I.FXForward("eurusd", 1.0, DELIVERY).npv(EUR, curves.ForwardCurve(
        {BASE: 0.03, DATES[3]: 0.03}), rates()), ValueError, CURVE_MESSAGE),
    (lambda: I.FXForward("eurjpy", 1.0, DELIVERY).rate(EUR, USD, rates()), BaseException,
     "No path found from eur to jpy"),
])
def test_forward_argument_errors(call, exc, message):
    with pytest.raises(exc) as info:
        call()
    assert message in str(info.value)
    if exc is ValueError:
        assert str(info.value) == message


def test_text_signatures():
    assert I.FXForward.__text_signature__ == '(pair, notional, delivery, currency="USD")'
    assert I.NDF.__text_signature__ == ('(pair, notional, delivery, settlement_currency, '
                                        'contracted_rate, currency="USD", fx_fixing=None, '
                                        'leg2_fx_fixing=None)')
    assert I.NDF.spread.__text_signature__ == "($self, disc_curve, forecast_curve, fx_rates)"
    assert I.NDF.pillar_date.__text_signature__ == "($self)"
    assert I.__all__.index("CrossCurrencySwap") + 4 == I.__all__.index("NDXCS")
    assert I.__all__[I.__all__.index("CrossCurrencySwap"):][:5] == [
        "CrossCurrencySwap", "FXForward", "NDF", "NDIRS", "NDXCS"]
    for cls in (I.CrossCurrencySwap, I.NDXCS, I.NDIRS):
        assert "a 'bus252' day count, or\n'30e/360isda' with a coupon ending on the last day " \
            "of February, raises ValueError" in cls.__doc__
        assert cls.__module__ == "korb._korb_ext.instruments"


XCS_CURVES = (EUR, EUR_FC, USD, USD_FC)


def test_cross_currency_swap_value_is_the_sum_of_its_rows_converted_at_forwards():
    s = I.CrossCurrencySwap(date(2025, 3, 3), date(2028, 3, 3), spread=0.1)
    assert repr(s) == "CrossCurrencySwap(EUR/USD, notional_exchange=true)"
    r = rates()
    # Rows take a float leg's discount factors from its forecast curve: one curve per leg here.
    rows = s.cashflows(EUR, EUR, USD, USD)
    spot = 1.1
    total = 0.0
    for row in rows:
        t = row.payment
        if row.currency == "EUR":
            total += real(row.cashflow) * real(EUR.discount_factor(t))
        else:  # a USD amount at its forward rate, discounted in EUR
            forward = spot * real(EUR.discount_factor(t)) / real(USD.discount_factor(t))
            total += real(row.cashflow) / forward * real(EUR.discount_factor(t))
    assert real(s.npv(EUR, EUR, USD, USD, r)) == pytest.approx(total, rel=1e-12)
    # Quarterly periods of both legs, two exchanges each, leg 1 first on equal dates.
    assert len(rows) == 2 * (12 + 2)
    assert [(x.period_type, x.currency) for x in rows[:4]] == [
        ("Cashflow", "EUR"), ("Cashflow", "USD"), ("Float", "EUR"), ("Float", "USD")]


def test_cross_currency_rates_zero_the_value_on_their_leg():
    s = I.CrossCurrencySwap(date(2025, 3, 3), date(2030, 3, 4), spread=0.05)
    r = rates()
    bp1 = s.rate(*XCS_CURVES, r, "leg1")
    bp2 = s.rate(*XCS_CURVES, r)
    assert bp1.real != pytest.approx(bp2.real)
    moved = I.CrossCurrencySwap(date(2025, 3, 3), date(2030, 3, 4), spread=0.05 + bp1.real / 100)
    assert abs(real(moved.npv(*XCS_CURVES, r))) < 1e-6
    with pytest.raises(ValueError, match="^metric must be 'leg1' or 'leg2', got 'LEG1'$"):
        s.rate(*XCS_CURVES, r, metric="LEG1")
    with pytest.raises(TypeError, match="metric"):
        s.rate(*XCS_CURVES, r, metric=1)


# Each leg's side borrows its own notional and pays its coupons on it, so a float/float swap at
# spot on curves without basis is worth nothing, deliverable or not; what is left is the simple
# compounding of each day's overnight rate (a few units per million a year, here 161 EUR).
XCS_AT_SPOT = dict(leg1_currency="EUR", leg2_currency="USD", leg1_notional=10e6,
                   leg2_notional=10.85e6, initial_fx_rate=1.085)


def test_float_float_swap_at_spot_without_basis_is_worth_nothing():
    d0, d1 = date(2025, 1, 2), date(2030, 1, 2)
    r = rates({"eurusd": 1.085})
    own = (EUR, EUR, USD, USD)
    s = I.CrossCurrencySwap(d0, d1, **XCS_AT_SPOT)
    assert abs(real(s.npv(*own, r))) < 500.0
    assert abs(real(s.rate(*own, r))) < 0.1 and abs(real(s.rate(*own, r, "leg1"))) < 0.1
    for nd_leg in (1, 2):
        nd = I.NDXCS(d0, d1, nd_leg=nd_leg, settlement_currency="EUR", **XCS_AT_SPOT)
        assert abs(real(nd.npv(*own, r))) < 500.0
        assert abs(real(nd.rate(*own, r))) < 1e-3  # percent
    # Leg 1 receives its euros first and pays them back; leg 2 lends its dollars.
    ex = [(x.currency, x.cashflow) for x in s.cashflows(*own) if x.period_type == "Cashflow"]
    assert ex == [("EUR", 10e6), ("USD", -10.85e6), ("EUR", -10e6), ("USD", 10.85e6)]


def test_cross_currency_construction():
    d0, d1 = date(2025, 3, 3), date(2027, 3, 3)
    base = I.CrossCurrencySwap(d0, d1)
    # Stored-only fields change no price; there are no notional resets.
    for kwargs in ({"mtm_leg": 1}, {"mtm_leg": 3}, {"initial_fx_rate": 9.0},
                   {"notional_exchange": False}):
        other = I.CrossCurrencySwap(d0, d1, **kwargs)
        assert real(other.npv(*XCS_CURVES, rates())) == real(base.npv(*XCS_CURVES, rates()))
    # A zero fixed rate makes leg 1 fixed: its spread has no effect.
    fixed = I.CrossCurrencySwap(d0, d1, fixed_rate=0.0)
    assert real(fixed.npv(*XCS_CURVES, rates())) == real(
        I.CrossCurrencySwap(d0, d1, fixed_rate=0.0, spread=1.0).npv(*XCS_CURVES, rates()))
    assert [x.period_type for x in fixed.cashflows(EUR, EUR, USD, USD)[:4]] == [
        "Cashflow", "Cashflow", "Fixed", "Float"]
    with pytest.raises(OverflowError):
        I.CrossCurrencySwap(d0, d1, mtm_leg=256)
    with pytest.raises(OverflowError):
        I.NDXCS(d0, d1, nd_leg=-1)
    for kwargs, message in [
            ({"frequency": "x"}, unknown("frequency", "x", FREQUENCIES)),
            ({"leg2_convention": "nope"}, unknown("day count convention", "nope", DAY_COUNT_NAMES)),
            ({"fixing_method": "ibor"},
             unknown("fixing method", "ibor", INSTRUMENT_FIXING_METHODS)),
            ({"modifier": "x"}, unknown("adjuster", "x", ADJUSTERS))]:
        with pytest.raises(ValueError) as info:
            I.CrossCurrencySwap(d0, d1, **kwargs)
        assert str(info.value) == message
    with pytest.raises(ValueError, match="^Schedule error: "):
        I.CrossCurrencySwap(d1, d0)
    with pytest.raises(ValueError, match="^" + CURVE_MESSAGE.replace(".", r"\.") + "$"):
        base.npv(EUR, EUR, USD, curves.ForwardCurve({BASE: 0.03, DATES[3]: 0.03}), rates())


@pytest.mark.parametrize("fixed_rate", [None, 4.2])
@pytest.mark.parametrize("nd_leg", [2, 1, 0, 7])
def test_ndxcs_without_fixings_is_the_deliverable_swap(nd_leg, fixed_rate):
    kw = dict(leg1_currency="USD", leg2_currency="BRL", leg1_notional=1e6, leg2_notional=5.3e6,
              fixed_rate=fixed_rate, spread=0.2)
    d0, d1 = date(2025, 3, 3), date(2028, 3, 3)
    nd = I.NDXCS(d0, d1, nd_leg=nd_leg, **kw)
    xcs = I.CrossCurrencySwap(d0, d1, **kw)
    curves4 = (USD, USD_FC, BRL, BRL_FC)
    r = rates()
    assert real(nd.npv(*curves4, r)) == pytest.approx(real(xcs.npv(*curves4, r)), rel=1e-12,
                                                      abs=1e-6)
    assert real(nd.rate(*curves4, r)) == real(nd.spread(*curves4, r))
    assert repr(nd) == "NDXCS(settlement_currency='USD', nd_leg=%d, USDxBRL)" % nd_leg


def test_ndxcs_fixings_change_only_their_date():
    d0, d1 = date(2025, 3, 3), date(2027, 3, 3)
    curves4 = (USD, USD_FC, BRL, BRL_FC)
    plain = I.NDXCS(d0, d1, settlement_currency="usd")
    rows = plain.cashflows(*curves4, rates())
    brl = [x for x in rows if x.currency == "BRL"]
    assert all(x.settlement_currency_label == "USD" for x in brl)
    assert all(x.settlement_amount is None for x in rows if x.currency == "USD")
    paid = brl[3].payment
    fixed = I.NDXCS(d0, d1, nd_fx_fixings={paid: 6.0})
    again = [x for x in fixed.cashflows(*curves4, rates()) if x.currency == "BRL"]
    for a, b in zip(brl, again):
        assert (b.fx_rate == 6.0) if a.payment == paid else (b.fx_rate == a.fx_rate)
        assert real(b.settlement_amount) == pytest.approx(real(b.cashflow) / b.fx_rate, rel=1e-14)
    value = fixed.npv(*curves4, rates())
    assert value.real != real(plain.npv(*curves4, rates()))
    with pytest.raises(TypeError, match="nd_fx_fixings"):
        I.NDXCS(d0, d1, nd_fx_fixings=[(paid, 6.0)])


NDIRS_ARGS = (date(2025, 2, 3), date(2030, 2, 4), "q", 3.4, 1e6, "act360", "act360",
              "rfr_payment_delay", 0.1, "usd", "USDBRL", "BRL")


def test_ndirs_with_unit_spot_and_equal_curves_is_the_plain_swap():
    nd = I.NDIRS(*NDIRS_ARGS)
    assert repr(nd) == "NDIRS(settlement_currency='usd', pair='usdbrl')"
    irs = I.PyInterestRateSwap(date(2025, 2, 3), date(2030, 2, 4), frequency="q", fixed_rate=3.4,
                               spread=0.1)
    one = rates({"usdbrl": 1.0})
    assert real(nd.npv(USD, USD_FC, USD, one)) == pytest.approx(real(irs.npv([USD_FC, USD])),
                                                                 abs=1e-8)
    assert real(nd.rate(USD, USD_FC, USD, one)) == pytest.approx(real(irs.rate([USD_FC, USD])),
                                                                  rel=1e-13)
    # Par rate and spread move the converted value to zero; the coupons are divided by the rate.
    r = rates()
    par = nd.rate(USD, USD_FC, BRL, r).real
    at_par = I.NDIRS(*NDIRS_ARGS[:3], par, *NDIRS_ARGS[4:])
    assert abs(real(at_par.npv(USD, USD_FC, BRL, r))) < 1e-7
    assert abs(real(at_par.spread(USD, USD_FC, BRL, r))) < 1e-12
    rows = nd.cashflows(USD, USD_FC, BRL, r)
    assert all(x.settlement_currency_label == "usd" for x in rows)
    assert all(real(x.settlement_amount) == pytest.approx(real(x.cashflow) / x.fx_rate)
               for x in rows)
    assert nd.pillar_date() == date(2030, 2, 4)


def test_ndirs_fixings_payment_lag_and_errors():
    nd = I.NDIRS(*NDIRS_ARGS)
    r = rates()
    paid = [x.payment for x in nd.cashflows(USD, USD_FC, BRL, r) if x.period_type == "Fixed"]
    fixed = I.NDIRS(*NDIRS_ARGS, fx_fixings={paid[2]: 5.0})
    a = nd.cashflows(USD, USD_FC, BRL, r)
    b = fixed.cashflows(USD, USD_FC, BRL, r)
    assert [x.fx_rate == 5.0 for x in b] == [x.payment == paid[2] for x in a]
    assert [x.fx_rate for x in a if x.payment != paid[2]] == [
        x.fx_rate for x in b if x.payment != paid[2]]
    lagged = I.NDIRS(*NDIRS_ARGS, payment_lag=2)
    rows = [x for x in lagged.cashflows(USD, USD_FC, BRL, r) if x.period_type != "Cashflow"]
    assert rows[0].payment == rows[1].payment == date(2025, 5, 7)  # 2025-05-05 (Monday) plus two business days
    for kwargs, exc, message in [
            ({"amortization": "constant_1000", "float_amortization": [1.0]}, ValueError,
             "Cannot specify both 'amortization' and 'fixed_amortization'/'float_amortization'. "
             "Use one style."),
            ({"payment_lag": 2 ** 31}, OverflowError, None)]:
        with pytest.raises(exc) as info:
            I.NDIRS(*NDIRS_ARGS, **kwargs)
        assert message is None or str(info.value) == message
    for pair, message in [("usdusd", "FXPair must have two distinct currencies, got 'usdusd'"),
                          ("usd", "FXPair string must be 6 characters, got 'usd' (3)")]:
        with pytest.raises(ValueError) as info:
            I.NDIRS(*NDIRS_ARGS[:10], pair, "BRL")
        assert str(info.value) == message
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar, which NDIRS "
                       "does not pass to its year fractions$"):
        I.NDIRS(*NDIRS_ARGS[:5], "bus252", *NDIRS_ARGS[6:])
    with pytest.raises(TypeError, match="fx_rates"):
        nd.npv(USD, USD_FC, BRL, {"usdbrl": 5.3})


def test_fx_forward_calibrates_a_foreign_curve_beside_domestic_swaps():
    ends = [date(2026, 1, 2), date(2027, 1, 4), date(2030, 1, 2)]
    usd0 = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="usd")
    eur0 = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="eur")
    swaps = [I.PyInterestRateSwap(BASE, e) for e in ends]
    forwards = [I.FXForward("eurusd", 1e6, e) for e in ends]
    spot = rates({"eurusd": 1.1})
    # Market forwards from a known euro curve against the calibrated dollar curve.
    fwd_targets = [1.12, 1.16, 1.25]
    entries = [(s, t) for s, t in zip(swaps, [3.0, 3.3, 3.6])]
    entries += [{"instrument": f, "target": t, "disc_curve_idx": 1, "forecast_curve_idx": 0,
                 "currency": "EUR"} for f, t in zip(forwards, fwd_targets)]
    slv = S.PySolver([usd0, eur0], entries, fx_rates=spot)
    res = slv.iterate()
    assert res.converged and max(map(abs, res.residuals)) < 1e-6
    usd, eur = slv.get_curve(0), slv.get_curve(1)
    assert [real(s.rate(usd)) for s in swaps] == pytest.approx([3.0, 3.3, 3.6], abs=1e-7)
    assert [real(f.rate(eur, usd, spot)) for f in forwards] == pytest.approx(fwd_targets,
                                                                             abs=1e-6)
    # The swaps do not depend on the euro nodes.
    assert not res.jacobian[:3, 3:].any()


def test_basis_swaps_calibrate_a_curve_that_keeps_forwards_within_the_basis_of_parity():
    # Dollar and euro overnight curves from their swaps, and a euro discount curve from EUR/USD
    # float/float swaps quoted as a spread on the euro leg (basis points): euros discounted at
    # the overnight rate plus the basis, so FX forwards sit by exp(-basis x t) off covered
    # interest parity on the overnight curves.
    ends = [date(2026, 1, 2), date(2027, 1, 4), date(2030, 1, 2)]
    basis = [-10.0, -15.0, -20.0]

    def start(id):
        return curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, convention="act360",
                                    id=id)

    spot = rates({"eurusd": 1.085})
    entries = [(I.PyInterestRateSwap(BASE, e), I.PyInterestRateSwap(BASE, e).rate(USD))
               for e in ends]
    entries += [{"instrument": I.PyInterestRateSwap(BASE, e, currency="EUR"),
                 "target": I.PyInterestRateSwap(BASE, e).rate(EUR), "disc_curve_idx": 1}
                for e in ends]
    xcs = [I.CrossCurrencySwap(BASE, e, leg1_currency="USD", leg2_currency="EUR",
                               leg1_notional=1.085e6, leg2_notional=1e6,
                               initial_fx_rate=1 / 1.085) for e in ends]
    entries += [{"instrument": x, "target": b, "disc_curve_idx": 0, "leg2_disc_curve_idx": 2,
                 "leg2_forecast_curve_idx": 1} for x, b in zip(xcs, basis)]
    slv = S.PySolver([start("usd"), start("estr"), start("eurx")], entries, fx_rates=spot)
    res = slv.iterate()
    assert res.converged and max(map(abs, res.residuals)) < 1e-6, res.status
    usd, estr, eurx = (slv.get_curve(i) for i in range(3))
    for x, b in zip(xcs, basis):
        assert real(x.rate(usd, usd, eurx, estr, spot)) == pytest.approx(b, abs=1e-6)
    for e, b in zip(ends, basis):
        t = (e - BASE).days / 360
        forward = real(I.FXForward("eurusd", 1e6, e).rate(eurx, usd, spot))
        parity = 1.085 * real(estr.discount_factor(e)) / real(usd.discount_factor(e))
        assert parity == pytest.approx(1.085 * math.exp(0.02 * t), rel=1e-4)
        assert math.log(forward / parity) == pytest.approx(-b / 1e4 * t, rel=0.05)


SWAP_CASES = [
    (lambda: I.CrossCurrencySwap(date(2025, 3, 3), date(2028, 3, 3), spread=0.1), "npv", 4),
    (lambda: I.CrossCurrencySwap(date(2025, 3, 3), date(2028, 3, 3)), "rate", 4),
    (lambda: I.NDXCS(date(2025, 3, 3), date(2028, 3, 3), leg1_currency="EUR",
                     leg2_currency="USD"), "npv", 4),
    (lambda: I.NDXCS(date(2025, 3, 3), date(2028, 3, 3), leg1_currency="EUR",
                     leg2_currency="USD", nd_leg=1, fixed_rate=3.0), "rate", 4),
    (lambda: I.NDIRS(date(2025, 3, 3), date(2028, 3, 3), "q", 3.0, 1e6, "act360", "act360",
                     "rfr_payment_delay", 0.0, "eur", "eurusd", "USD"), "npv", 3),
    (lambda: I.NDIRS(date(2025, 3, 3), date(2028, 3, 3), "q", 3.0, 1e6, "act360", "act360",
                     "rfr_payment_delay", 0.0, "eur", "eurusd", "USD"), "spread", 3),
]


@pytest.mark.parametrize("make,method,n_curves", SWAP_CASES)
def test_swap_derivatives_to_every_curve(make, method, n_curves):
    inst = make()
    dates = DATES[:5]
    rates_by_curve = [0.025, 0.027, 0.045, 0.047]
    points = [x for r in rates_by_curve[:n_curves] for x in dfs(r, dates)[1:]]

    def f(*v):
        kind = type(v[0])
        one = kind.new_multi_py(1.0, []) if kind is Dual else 1.0
        v = [x if kind is Dual else float(x) for x in v]
        cs = [curves.DiscountCurve(dict(zip(dates, [one, *v[4 * i:4 * i + 4]])),
                                   convention="act360") for i in range(n_curves)]
        value = getattr(inst, method)(*cs, rates())
        return value if kind is Dual else real(value)

    check_derivatives(f, points, Dual, rel=1e-5, h=1e-5)


@pytest.mark.parametrize("inst,kind", [
    (I.FXForward("eurusd", 1e6, DELIVERY), "FXForward"),
    (I.NDF("eurusd", 1e6, DELIVERY, "usd", 1.1), "NDF"),
    (I.CrossCurrencySwap(date(2025, 3, 3), date(2027, 3, 3)), "XCS"),
    (I.NDXCS(date(2025, 3, 3), date(2027, 3, 3)), "NDXCS"),
    (I.NDIRS(*NDIRS_ARGS), "NDIRS"),
])
def test_solver_takes_every_fx_kind_and_requires_its_inputs(inst, kind):
    c = curves.DiscountCurve({BASE: 1.0, DATES[3]: 1.0}, id="c")
    entry = {"instrument": inst, "target": 1.0, "disc_curve_idx": 0, "label": "e"}
    # Refused when the solver is built, naming the entry.
    with pytest.raises(ValueError, match="^Instrument 'e': %s requires fx_rates$" % kind):
        S.PySolver([c], [entry])
    if kind in ("XCS", "NDXCS", "NDIRS"):
        with pytest.raises(ValueError,
                           match="^Instrument 'e': %s requires leg2_disc_curve$" % kind):
            S.PySolver([c], [entry], fx_rates=rates())
