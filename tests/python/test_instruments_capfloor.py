"""Caps and floors: caplets against QuantLib's Black and Bachelier formulas and cap engines, a
hand sum of the caplet formulas, parity, rows. Every option time runs from the discount curve's
first date, today; a caplet paid before today is left out."""

import math
from datetime import date
from statistics import NormalDist

import pytest
import QuantLib as ql

from curve_helpers import BASE, NODE_DATES, RATES, flat, sloped
from finite_diff import check_node_derivatives
from korb._korb_ext import autodiff, curves, fx
from korb._korb_ext import instruments as I
from option_names import DAY_COUNT_NAMES, FREQUENCIES, unknown

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
CAP = I.PyCapFloor
FC, DC = sloped(nodes=7), sloped(-0.005, nodes=7)


def ql_caplet(model, is_cap, k, f, vol, t):
    kind = ql.Option.Call if is_cap else ql.Option.Put
    std = vol * math.sqrt(t) if t > 0 else 0.0
    formula = ql.blackFormula if model == "black76" else ql.bachelierBlackFormula
    return formula(kind, k, f, std)


# Today is BASE, the discount curve's first date. A cap starting today (its first caplet fixes
# today, T = 0), a forward-starting one (2025-05-31 is a Saturday that rolls back to Friday 30
# May under modified following) and a seasoned one: its short stub from 15 Nov 2024 was paid
# on 2 Dec 2024, before today, and is left out; the next period started before today.
@pytest.mark.parametrize("effective", [BASE, date(2025, 5, 31), date(2024, 11, 15)])
@pytest.mark.parametrize("model,vol", [("black76", 0.3), ("bachelier", 0.009)])
@pytest.mark.parametrize("kind", ["cap", "floor"])
@pytest.mark.parametrize("strike", [2.0, 3.6, 5.0])
def test_caplets_match_quantlib(effective, model, vol, kind, strike):
    cap = CAP(effective, date(2030, 3, 1), strike=strike, vol=vol, notional=1.0, frequency="q",
              cap_floor_type=kind, model=model, convention="act365f")
    rows = cap.cashflows(DC, FC)
    assert len(rows) >= 20 and rows[0].start <= max(effective, BASE) <= rows[0].end
    for r in rows:
        t = (r.start - BASE).days / 365
        expected = ql_caplet(model, kind == "cap", strike / 100, r.rate, vol, t) * r.dcf
        assert r.cashflow == pytest.approx(expected, rel=2e-14, abs=1e-18), (r.start, t)
        assert r.npv == pytest.approx(r.df * r.cashflow, rel=1e-15)
        assert r.df == DC.discount_factor(r.end) and r.rate == FC.forward_rate(r.start, r.end)
        assert (r.period_type, r.payment, r.spread, r.notional, r.currency, r.fixing_rate) == (
            "Caplet" if kind == "cap" else "Floorlet", r.end, vol, 1.0, "USD", None)
    assert cap.npv(DC, FC) == pytest.approx(sum(r.npv for r in rows), rel=1e-13)


NORMAL = NormalDist()


def caplet(model, is_cap, f, k, vol, t):
    """A Black-76 or Bachelier caplet (floorlet) per unit of notional and year fraction; its
    intrinsic value once it has fixed (t <= 0)."""
    w = 1.0 if is_cap else -1.0
    if t <= 0:
        return max(w * (f - k), 0.0)
    s = vol * math.sqrt(t)
    if model == "black76":
        d1 = (math.log(f / k) + 0.5 * s * s) / s
        return w * (f * NORMAL.cdf(w * d1) - k * NORMAL.cdf(w * (d1 - s)))
    d = (f - k) / s
    return w * (f - k) * NORMAL.cdf(w * d) + s * math.exp(-0.5 * d * d) / math.sqrt(2 * math.pi)


# Forward-starting (every caplet fixes after today), seasoned (the first period started on
# 15 Nov 2024 and fixed before today) and starting today; quarterly act/360 periods.
STARTS = {"forward": (date(2026, 1, 2), date(2029, 1, 2)),
          "seasoned": (date(2024, 11, 15), date(2027, 11, 15)),
          "spot": (BASE, date(2028, 1, 3))}


@pytest.mark.parametrize("start", STARTS)
@pytest.mark.parametrize("model,vol", [("black76", 0.25), ("bachelier", 0.009)])
@pytest.mark.parametrize("kind", ["cap", "floor"])
@pytest.mark.parametrize("strike", [3.0, 4.5])
def test_value_is_the_hand_sum_of_caplets_fixing_after_today(start, model, vol, kind, strike):
    effective, termination = STARTS[start]
    cap = CAP(effective, termination, strike=strike, vol=vol, notional=1e7, cap_floor_type=kind,
              model=model)
    rows = cap.cashflows(DC, FC)
    assert rows[0].start == effective and len(rows) >= 12
    total = 0.0
    for r in rows:
        f, df, dcf = FC.forward_rate(r.start, r.end), DC.discount_factor(r.end), (r.end - r.start).days / 360
        c = caplet(model, kind == "cap", f, strike / 100, vol, (r.start - BASE).days / 365)
        assert r.cashflow == pytest.approx(c * 1e7 * dcf, rel=1e-12, abs=1e-7), r.start
        total += df * dcf * 1e7 * c
    assert cap.npv(DC, FC) == pytest.approx(total, rel=1e-12)
    if start == "seasoned":  # the first caplet has fixed: its intrinsic value alone
        f = FC.forward_rate(rows[0].start, rows[0].end)
        assert rows[0].cashflow == max((f - strike / 100) * (1 if kind == "cap" else -1), 0) * (
            1e7 * rows[0].dcf)


# Which curve gives today: the discount curve's first date (a parametric curve's base date),
# whatever its class and wherever the forecast curve starts.
TODAY = date(2025, 3, 3)
DISC_CURVES = {
    "discount": lambda: flat(0.035, base=TODAY),
    "line": lambda: curves.LineCurve({TODAY: 0.03, date(2035, 3, 3): 0.04}),
    "nelson_siegel": lambda: curves.NelsonSiegel(0.04, -0.01, 0.01, 2.0, TODAY),
    "svensson": lambda: curves.NelsonSiegelSvensson(0.04, -0.01, 0.01, 0.005, 2.0, 5.0, TODAY),
    "smith_wilson": lambda: curves.SmithWilson([date(2026, 3, 3), date(2030, 3, 3)], [0.03, 0.035],
                                               0.042, 0.1, TODAY),
    "credit": lambda: curves.CreditImpliedCurve({TODAY: 0.02, date(2035, 3, 3): 0.03}),
    "composite": lambda: curves.CompositeCurve([flat(0.03, base=TODAY), flat(0.002, base=TODAY)]),
    "fx_implied": lambda: curves.FXImpliedCurve("eur", "usd", fx.FXRates({"eurusd": 1.1}, TODAY),
                                                {}, flat(0.04, base=TODAY), flat(0.03, base=TODAY)),
    "fitted": lambda: curves.FittedBondCurve(
        [I.PyBondInstrument("fixed", date(2024, 7, 15), date(2030, 7, 15), coupon=0.03)], [0.0],
        TODAY, max_iter=0, initial_params=[0.04, -0.01, 0.01, 0.7]),
}


@pytest.mark.parametrize("name", DISC_CURVES)
def test_today_is_the_discount_curves_first_date(name):
    disc = DISC_CURVES[name]()
    cap = CAP(date(2026, 3, 3), date(2028, 3, 3), strike=3.5, vol=0.01, model="bachelier")
    total = sum(
        disc.discount_factor(r.end).real * r.dcf * r.notional
        * caplet("bachelier", True, FC.forward_rate(r.start, r.end), 0.035, 0.01,
                 (r.start - TODAY).days / 365)
        for r in cap.cashflows(disc, FC))
    # `.real`: the FX-implied curve's discount factors carry the FX rate's variables.
    assert cap.npv(disc, FC).real == pytest.approx(total, rel=1e-12)


def ql_date(d):
    return ql.Date(d.day, d.month, d.year)


# Seasoned further: the periods paid on 15 Jul and 15 Oct 2024 are over, the one paid on 15 Jan
# 2025 fixed before today. (QuantLib's engines also drop a caplet paid on today, which korb
# counts, as a bond's flow on its evaluation date: no period here is paid on today.)
PAID = {"paid": (date(2024, 4, 15), date(2027, 4, 15))}


# The 1Y-forward 3Y cap of 10 million at a 4% strike and 25% volatility, and its neighbours,
# on a flat 4% curve, against QuantLib's cap engines: the option time runs from today on
# act/365F, each caplet fixes at its period start and pays at its end. QuantLib's index
# forward is a simple act/360 rate; its forecast curve is built so that it equals korb's
# forward over each period. A caplet that fixed before today takes that forward as its fixing;
# one paid before today is in QuantLib's leg but not valued, and is not one of korb's rows.
@pytest.mark.parametrize("start", ["forward", "seasoned", "paid"])
@pytest.mark.parametrize("model,vol", [("black76", 0.25), ("bachelier", 0.01)])
@pytest.mark.parametrize("kind", ["cap", "floor"])
@pytest.mark.parametrize("strike", [3.5, 4.0, 4.5])
def test_caps_match_quantlib_cap_engines(start, model, vol, kind, strike):
    effective, termination = {**STARTS, **PAID}[start]
    curve = flat(0.04)
    cap = CAP(effective, termination, strike=strike, vol=vol, notional=1e7, model=model,
              cap_floor_type=kind)
    rows = cap.cashflows(curve, curve)
    ql.Settings.instance().evaluationDate = ql_date(BASE)
    index = ql.IborIndex("korb3M", ql.Period(3, ql.Months), 0, ql.USDCurrency(), ql.WeekendsOnly(),
                         ql.ModifiedFollowing, False, ql.Actual360())
    index.clearFixings()
    dates, dfs = [ql_date(BASE)], [1.0]
    for r in rows:
        if r.start <= BASE:
            index.addFixing(ql_date(r.start), r.rate)
            continue
        if ql_date(r.start) != dates[-1]:
            dates.append(ql_date(r.start))
            dfs.append(curve.discount_factor(r.start))
        dates.append(ql_date(r.end))
        dfs.append(dfs[-1] / (1 + r.rate * (r.end - r.start).days / 360))
    forecast = ql.YieldTermStructureHandle(ql.DiscountCurve(dates, dfs, ql.Actual365Fixed()))
    index = index.clone(forecast)
    schedule = ql.Schedule(ql_date(effective), ql_date(termination), ql.Period(ql.Quarterly),
                           ql.WeekendsOnly(), ql.ModifiedFollowing, ql.ModifiedFollowing,
                           ql.DateGeneration.Backward, False)
    leg = ql.IborLeg([1e7], schedule, index, ql.Actual360())
    coupons = [ql.as_floating_rate_coupon(c) for c in leg]
    paid = sum(c.date() < ql_date(BASE) for c in coupons)
    assert paid == (2 if start == "paid" else 0)
    coupons = coupons[paid:]
    assert [(c.accrualStartDate(), c.accrualEndDate()) for c in coupons] == [
        (ql_date(r.start), ql_date(r.end)) for r in rows]
    assert [c.indexFixing() for c in coupons] == pytest.approx([r.rate for r in rows], rel=1e-14)
    option = (ql.Cap if kind == "cap" else ql.Floor)(leg, [strike / 100])
    vols = ql.OptionletVolatilityStructureHandle(ql.ConstantOptionletVolatility(
        ql_date(BASE), ql.NullCalendar(), ql.Following, vol, ql.Actual365Fixed(),
        ql.ShiftedLognormal if model == "black76" else ql.Normal))
    disc = ql.YieldTermStructureHandle(
        ql.FlatForward(ql_date(BASE), 0.04, ql.Actual365Fixed(), ql.Continuous))
    engine = ql.BlackCapFloorEngine if model == "black76" else ql.BachelierCapFloorEngine
    option.setPricingEngine(engine(disc, vols))
    try:
        assert cap.npv(curve, curve) == pytest.approx(option.NPV(), rel=1e-12)
    finally:
        index.clearFixings()


@pytest.mark.parametrize("start", STARTS)
@pytest.mark.parametrize("model,vol", [("black76", 0.2), ("Normal", 0.01)])
def test_cap_minus_floor_is_the_forward_strip(start, model, vol):
    effective, termination = STARTS[start]
    kw = dict(strike=3.0, vol=vol, model=model, frequency="s")
    cap = CAP(effective, termination, **kw)
    flo = CAP(effective, termination, cap_floor_type="Floor", **kw)
    rows = cap.cashflows(DC, FC)
    fwd = sum(DC.discount_factor(r.end) * (r.end - r.start).days / 360 * 1e6
              * (FC.forward_rate(r.start, r.end) - 0.03) for r in rows)
    assert cap.npv(DC, FC) - flo.npv(DC, FC) == pytest.approx(fwd, rel=1e-12)
    for c, f in zip(rows, flo.cashflows(DC, FC)):
        assert c.cashflow - f.cashflow == pytest.approx(c.notional * c.dcf * (c.rate - 0.03),
                                                        rel=1e-11, abs=1e-9)


def test_first_period_is_intrinsic():
    F = FC.forward_rate(BASE, date(2025, 4, 2))
    out = CAP(BASE, date(2026, 1, 2), strike=100 * F + 1.0, vol=0.5).cashflows(DC, FC)[0]
    assert type(out.cashflow) is float and out.cashflow == 0.0
    inside = CAP(BASE, date(2026, 1, 2), strike=100 * F - 1.0, vol=0.5).cashflows(DC, FC)[0]
    assert inside.cashflow == pytest.approx(0.01 * 1e6 * inside.dcf, rel=1e-9)


def test_model_and_type_names():
    ref = CAP(BASE, date(2027, 1, 4), strike=3.0, vol=0.25).npv(DC, FC)
    for model in ("BLACK76", "Black", "lognormal"):
        assert CAP(BASE, date(2027, 1, 4), strike=3.0, vol=0.25, model=model).npv(DC, FC) == ref
    assert CAP(BASE, date(2027, 1, 4), strike=3.0, vol=0.25, cap_floor_type="CAP").npv(DC, FC) == ref
    b = CAP(BASE, date(2027, 1, 4), strike=3.0, vol=0.01, model="bachelier").npv(DC, FC)
    assert CAP(BASE, date(2027, 1, 4), strike=3.0, vol=0.01, model="NORMAL").npv(DC, FC) == b
    assert repr(CAP(BASE, date(2027, 1, 4))) == "CapFloor(...)"


@pytest.mark.parametrize("kwargs,message", [
    ({"model": "sabr"}, "Unknown model: 'sabr'. Use: 'black76', 'bachelier'"),
    ({"model": "SABR", "cap_floor_type": "collar"},
     "Unknown cap_floor_type: 'collar'. Use: 'cap', 'floor'"),
    ({"cap_floor_type": "x", "convention": "y"},
     unknown("day count convention", "y", DAY_COUNT_NAMES)),
    ({"convention": "y", "frequency": "w"}, unknown("frequency", "w", FREQUENCIES)),
])
def test_option_errors(kwargs, message):
    with pytest.raises(ValueError) as e:
        CAP(BASE, date(2027, 1, 4), **kwargs)
    assert str(e.value) == message


def test_argument_and_curve_errors():
    cap = CAP(BASE, date(2027, 1, 4), strike=3.0, vol=0.2)
    with pytest.raises(TypeError):
        cap.npv(DC)
    with pytest.raises(TypeError):
        CAP(BASE, date(2027, 1, 4), strike="3")
    with pytest.raises(ValueError, match="curve must be a DiscountCurve"):
        cap.npv(DC, [FC, FC])
    assert CAP.__text_signature__ == (
        '(effective, termination, strike=0.0, vol=0.0, notional=1000000.0, frequency="q", '
        'cap_floor_type="cap", model="black76", convention="act360", currency="USD")')
    assert CAP.npv.__doc__.startswith("npv($self, disc_curve, forecast_curve)")
    assert CAP.cashflows.__doc__.startswith("cashflows($self, disc_curve, forecast_curve)")
    # Dates that make no schedule are refused when the cap is built.
    with pytest.raises(ValueError, match="^CapFloor: failed to build schedule: "):
        CAP(date(2027, 1, 4), BASE)


@pytest.mark.parametrize("model,vol", [("black76", 0.3), ("bachelier", 0.009)])
@pytest.mark.parametrize("dual_cls", [Dual, Dual2])
def test_dual_curves_give_node_gradients(model, vol, dual_cls):
    cap = CAP(BASE, date(2028, 1, 3), strike=3.5, vol=vol, model=model, notional=1.0, frequency="s")
    # Option curvature needs a finer step than the swaps' for the second differences.
    check_node_derivatives(lambda c: cap.npv(c, c), NODE_DATES[:5], RATES[:5], dual_cls,
                           rel=1e-5, h=5e-5)


@pytest.mark.parametrize("model", ["black76", "bachelier"])
@pytest.mark.parametrize("dual_cls", [Dual, Dual2])
@pytest.mark.parametrize("strike, vol", [(0.0, 0.3), (-0.5, 0.3), (3.5, 0.0)])
def test_formula_limits_keep_finite_node_gradients(model, dual_cls, strike, vol):
    # A 0% floor (common on floating notes), a negative strike and a zero volatility: a
    # lognormal forward stays above zero, so Black-76 caps a strike at or below zero at the
    # forward less the strike and floors it at nothing; without variance every caplet is worth
    # its intrinsic value. Their derivatives are those of that value, not NaN.
    if model == "bachelier" and vol == 0.3:
        vol = 0.009
    for kind in ("cap", "floor"):
        cap = CAP(BASE, date(2028, 1, 3), strike=strike, vol=vol, model=model, notional=1.0,
                  frequency="s", cap_floor_type=kind)
        curve = sloped()
        if (model == "black76" and strike <= 0.0) or vol == 0.0:
            rows = cap.cashflows(curve, curve)
            hand = sum(max(r.rate - strike / 100 if kind == "cap" else strike / 100 - r.rate, 0.0)
                       * r.dcf * r.df for r in rows)
            assert cap.npv(curve, curve) == pytest.approx(hand, rel=1e-13, abs=1e-16)
        check_node_derivatives(lambda c: cap.npv(c, c), NODE_DATES[:5], RATES[:5], dual_cls,
                               rel=1e-5, h=5e-5)
