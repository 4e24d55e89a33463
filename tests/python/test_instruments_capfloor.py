"""Caps and floors: caplets against QuantLib's Black and Bachelier formulas, parity, rows."""

import math
from datetime import date

import pytest
import QuantLib as ql

from curve_helpers import BASE, NODE_DATES, RATES, sloped
from finite_diff import check_node_derivatives
from korb._korb_ext import autodiff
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


# 2025-05-31 is a Saturday that rolls back to Friday 30 May under modified following, so the
# first period fixes one day before `effective` (T < 0); the others start on it (T = 0).
@pytest.mark.parametrize("effective", [date(2025, 1, 2), date(2025, 5, 31)])
@pytest.mark.parametrize("model,vol", [("black76", 0.3), ("bachelier", 0.009)])
@pytest.mark.parametrize("kind", ["cap", "floor"])
@pytest.mark.parametrize("strike", [2.0, 3.6, 5.0])
def test_caplets_match_quantlib(effective, model, vol, kind, strike):
    cap = CAP(effective, date(2030, 3, 1), strike=strike, vol=vol, notional=1.0, frequency="q",
              cap_floor_type=kind, model=model, convention="act365f")
    rows = cap.cashflows(DC, FC)
    assert len(rows) >= 20 and rows[0].start <= effective
    for r in rows:
        t = (r.start - effective).days / 365
        expected = ql_caplet(model, kind == "cap", strike / 100, r.rate, vol, t) * r.dcf
        assert r.cashflow == pytest.approx(expected, rel=2e-14, abs=1e-18), (r.start, t)
        assert r.npv == pytest.approx(r.df * r.cashflow, rel=1e-15)
        assert r.df == DC.discount_factor(r.end) and r.rate == FC.forward_rate(r.start, r.end)
        assert (r.period_type, r.payment, r.spread, r.notional, r.currency, r.fixing_rate) == (
            "Caplet" if kind == "cap" else "Floorlet", r.end, vol, 1.0, "USD", None)
    assert cap.npv(DC, FC) == pytest.approx(sum(r.npv for r in rows), rel=1e-13)


@pytest.mark.parametrize("model,vol", [("black76", 0.2), ("Normal", 0.01)])
def test_cap_minus_floor_is_the_forward_strip(model, vol):
    kw = dict(strike=3.0, vol=vol, model=model, frequency="s")
    cap = CAP(BASE, date(2029, 7, 2), **kw)
    flo = CAP(BASE, date(2029, 7, 2), cap_floor_type="Floor", **kw)
    rows = cap.cashflows(DC, FC)
    fwd = sum(r.df * r.dcf * r.notional * (r.rate - 0.03) for r in rows)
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
