"""Curve sensitivities of floating-rate bonds: the coupons forecast on the curve move with its
nodes, so the derivatives of a floater's value hold the forecast part as well as discounting."""

import math
from datetime import date

import numpy as np
import pytest

from finite_diff import check_derivatives
from korb._korb_ext import autodiff, curves
from korb._korb_ext import instruments as I

BASE = date(2025, 1, 2)
NODES = [BASE.replace(year=2025 + y) for y in (1, 2, 3, 5, 7)]
RATES = [0.030, 0.034, 0.037, 0.040, 0.043]
# The second curve of a composite: a small spread on nodes of its own.
SPREADS = [0.001, 0.002, 0.0015, 0.0025, 0.003]
E, T = date(2025, 1, 15), date(2030, 1, 15)
FACE = 100.0  # the bonds' default face value


def discount_factors(rates):
    return [math.exp(-r * (d - BASE).days / 360) for r, d in zip(rates, NODES)]


def node_curve(values, curve_id):
    """An act360 DiscountCurve on NODES with the given values after its base node."""
    kind = type(values[0])
    one = kind.new_multi_py(1.0, []) if kind in (autodiff.Dual, autodiff.Dual2) else 1.0
    return curves.DiscountCurve(dict(zip([BASE, *NODES], [one, *values])), convention="act360",
                                id=curve_id)


def one_curve(*values):
    return node_curve(list(values), "a")


def two_curves(*values):
    n = len(NODES)
    return curves.CompositeCurve([node_curve(list(values[:n]), "a"),
                                  node_curve(list(values[n:]), "b")])


SETTINGS = {
    "one_curve": (one_curve, discount_factors(RATES)),
    "two_curves": (two_curves, discount_factors(RATES) + discount_factors(SPREADS)),
}


def fixed_first(bond):
    """The bond with the fixing of its first coupon (2025-01-13 is two business days before the
    start, 2025-01-14 one)."""
    bond.set_fixings({date(2025, 1, 13): 0.031, date(2025, 1, 14): 0.031})
    return bond


FLOATERS = {
    "frn": lambda: I.PyBondInstrument("frn", E, T, spread=0.002, frequency="q"),
    "frn_fixed_first": lambda: fixed_first(I.PyBondInstrument("frn", E, T, spread=0.002)),
    "sub_period_frn": lambda: I.PyBondInstrument("sub_period_frn", E, T, spread=0.001,
                                                 frequency="q", fixing_frequency="m"),
    "cap_black76": lambda: I.PyBondInstrument("capped_floored", E, T, spread=0.002,
                                              cap_rate=0.038, vol=0.2, vol_model="black76"),
    "collar_bachelier": lambda: I.PyBondInstrument(
        "capped_floored", E, T, cap_rate=0.042, floor_rate=0.033, vol=0.008,
        vol_model="bachelier", frequency="s", fixing_frequency="q"),
    "floor_fixed_first": lambda: fixed_first(I.PyBondInstrument(
        "capped_floored", E, T, spread=0.001, floor_rate=0.036, vol=0.25, frequency="q")),
    # A 0% floor under Black-76: the floorlets are worth nothing, and so are their derivatives.
    "zero_floor_black76": lambda: I.PyBondInstrument("capped_floored", E, T, spread=0.002,
                                                     cap_rate=0.05, floor_rate=0.0, vol=0.2),
}

FIGURES = {
    # From the effective date, every flow; the caplets are timed from the curve's first date,
    # today, 13 days before the first coupon period starts.
    "npv": lambda bond, curve: bond.npv(curve, future_only=False),
    "dirty_price": lambda bond, curve: bond.dirty_price(curve, settlement=date(2026, 3, 10)),
}


@pytest.mark.parametrize("figure", FIGURES)
@pytest.mark.parametrize("dual_cls", [autodiff.Dual, autodiff.Dual2], ids=["dual", "dual2"])
@pytest.mark.parametrize("setting", SETTINGS)
@pytest.mark.parametrize("floater", FLOATERS)
def test_floater_derivatives_match_central_differences(floater, setting, dual_cls, figure):
    make_curve, point = SETTINGS[setting]
    bond = FLOATERS[floater]()
    value = FIGURES[figure]

    def f(*values):
        return value(bond, make_curve(*values))

    assert isinstance(f(*[dual_cls(f"v{i}", x) for i, x in enumerate(point)]), dual_cls)
    # Caplets close to their fixing curve sharply: a small step keeps the differences' own
    # error (of order h^2 for the second derivatives) inside the tolerance.
    check_derivatives(f, point, dual_cls, rel=1e-6, h=2e-5)


@pytest.mark.parametrize("months", [3, 1])
def test_par_floater_is_worth_its_face_on_its_own_curve(months):
    # Valued on its curve's first date, a floater paying the forward DF(s) / DF(e) - 1 over each
    # period and its face at the end is worth its face whatever the curve: the flows telescope.
    # The note pays the continuously compounded forward x = ln(DF(s) / DF(e)) (act360 as the
    # curve), so its value falls short of the face by face x sum DF(e) (e^x - 1 - x).
    bond = I.PyBondInstrument("frn", BASE, date(2030, 1, 2), frequency={3: "q", 1: "m"}[months],
                              convention="act360")
    nodes = {BASE: autodiff.Dual.new_multi_py(1.0, [])}
    nodes.update({d: autodiff.Dual(f"n{i}", v)
                  for i, (d, v) in enumerate(zip(NODES, discount_factors(RATES)))})
    curve = curves.DiscountCurve(nodes, convention="act360")
    shortfall = 0.0
    for row in bond.cashflows(curve):
        if row.period_type != "Float":
            continue
        start, end = curve.discount_factor(row.start), curve.discount_factor(row.payment)
        x = start.log() - end.log()
        shortfall = end * (x.exp() - 1.0 - x) * FACE + shortfall
    value = bond.npv(curve, future_only=False)
    par = value + shortfall
    assert shortfall.real < 2e-3 * FACE
    assert par.real == pytest.approx(FACE, rel=1e-13)
    # No node moves it: the forecast coupons offset the discounting of every flow.
    assert sorted(par.vars) == ["n0", "n1", "n2", "n3"]  # the nodes up to the maturity
    assert max(abs(g) for g in par.gradient()) < 1e-10


# The capped/floored rows show the bounds at their intrinsic level while npv prices the options,
# so only the other floaters' tables add up to npv.
TABLE_ADDS_UP = ["frn", "frn_fixed_first", "sub_period_frn"]


def row_npvs(bond, curve):
    return [row.npv for row in bond.cashflows(curve)]


@pytest.mark.parametrize("dual_cls", [autodiff.Dual, autodiff.Dual2], ids=["dual", "dual2"])
@pytest.mark.parametrize("setting", SETTINGS)
@pytest.mark.parametrize("floater", FLOATERS)
def test_floater_rows_carry_the_forecast_derivatives(floater, setting, dual_cls):
    # Each row's npv moves with the nodes as central differences of that row on float curves
    # say: a forecast coupon through its forward rate as well as its discount factor.
    make_curve, point = SETTINGS[setting]
    bond = FLOATERS[floater]()
    names = [f"v{i}" for i in range(len(point))]
    rows = bond.cashflows(make_curve(*[dual_cls(n, x) for n, x in zip(names, point)]))
    h = 3e-5

    def at(shift):
        return np.array(row_npvs(bond, make_curve(*[p + s for p, s in zip(point, shift)])))

    e = np.eye(len(point)) * h
    grads = np.array([(8 * (at(e[i]) - at(-e[i])) - (at(2 * e[i]) - at(-2 * e[i]))) / (12 * h)
                      for i in range(len(point))]).T
    for row, expected in zip(rows, grads, strict=True):
        got = dict(zip(row.npv.vars, row.npv.gradient()))
        np.testing.assert_allclose([got.get(v, 0.0) for v in names], expected, rtol=1e-6,
                                   atol=1e-6, err_msg=f"{row.period_type} paid {row.payment}")
        assert row.npv.real == row.df.real * row.cashflow.real
    if dual_cls is autodiff.Dual2:
        # Second derivatives of every row at once, to a few nodes about the first coupons.
        for i, j in [(0, 0), (0, 1), (1, 1)]:
            expected = (at(e[i] + e[j]) - at(e[i] - e[j]) - at(-e[i] + e[j])
                        + at(-e[i] - e[j])) / (4 * h * h)
            for row, second in zip(rows, expected, strict=True):
                pos = {v: k for k, v in enumerate(row.npv.vars)}
                g2 = row.npv.gradient2()
                got = g2[pos[names[i]], pos[names[j]]] if {names[i], names[j]} <= pos.keys() \
                    else 0.0
                assert got == pytest.approx(second, rel=1e-4, abs=1e-4)
    if floater in TABLE_ADDS_UP:
        total = sum(row.npv for row in rows)
        value = bond.npv(make_curve(*[dual_cls(n, x) for n, x in zip(names, point)]),
                         future_only=False)
        assert total.real == pytest.approx(value.real, rel=1e-14)
        got = dict(zip(total.vars, total.gradient()))
        want = dict(zip(value.vars, value.gradient()))
        assert got.keys() == want.keys()
        assert [got[v] for v in want] == pytest.approx(list(want.values()), rel=1e-12, abs=1e-12)
