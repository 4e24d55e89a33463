import math
from datetime import date

import pytest

from korb._korb_ext import curves

DC, LC, CC = curves.DiscountCurve, curves.LineCurve, curves.CompositeCurve
D0, D1, MID = date(2025, 1, 1), date(2027, 1, 1), date(2025, 9, 17)


def disc(v1):
    return DC({D0: 1.0, D1: v1}, convention="act365f")


def line(v):
    return LC({D0: v, D1: v}, convention="act365f")


def test_discount_composite_multiplies_members():
    a, b = disc(0.95), disc(0.97)
    one, two = CC([a]), CC((a, b), id="x")
    assert repr(two) == "CompositeCurve(id='x', n_curves=2)"
    assert repr(CC([a, b])) == "CompositeCurve(id='composite', n_curves=2)"
    assert one.discount_factor(MID) == a.discount_factor(MID)
    assert two.discount_factor(MID) == 1.0 * a.discount_factor(MID) * b.discount_factor(MID)
    expected = -math.log(two.discount_factor(D1)) / ((D1 - D0).days / 365)
    assert math.isclose(two.zero_rate(D0, D1), expected, rel_tol=1e-14)
    with pytest.raises(ValueError, match="counts no time from"):
        two.zero_rate(MID, MID)
    assert two.forward_rate(D0, MID) == two.zero_rate(D0, MID)


def test_line_composite_adds_rates():
    c = CC([line(0.02), line(0.01)])
    flat = line(0.03)
    assert math.isclose(c.discount_factor(MID), flat.discount_factor(MID), rel_tol=1e-15)
    assert math.isclose(c.zero_rate(D0, MID), 0.03, rel_tol=1e-12)
    assert c.discount_factor(D0) == 1.0
    assert c.forward_rate(MID, D1) == c.zero_rate(MID, D1)


@pytest.mark.parametrize("members, message", [
    ([], "curves list must not be empty"),
    ([disc(0.9), line(0.01)], "All curves in CompositeCurve must be the same type (DiscountCurve)"),
    ([line(0.01), disc(0.9)], "All curves in CompositeCurve must be the same type (LineCurve)"),
    ([1.0], "curves must contain DiscountCurve or LineCurve objects"),
])
def test_constructor_errors(members, message):
    with pytest.raises(ValueError) as e:
        CC(members)
    assert str(e.value) == message


@pytest.mark.parametrize("call", [lambda: CC("ab"), lambda: CC([disc(0.9)], id=3),
                                  lambda: CC([disc(0.9)]).discount_factor("1Y")])
def test_type_errors(call):
    with pytest.raises(TypeError):
        call()


def test_shift_and_translate_keep_kind_and_members():
    c = CC([disc(0.95), disc(0.97)], id="c")
    s = c.shift(0)
    assert s is not c and repr(s) == "CompositeCurve(id='c', n_curves=2)"
    assert math.isclose(s.discount_factor(MID), c.discount_factor(MID), rel_tol=1e-15)
    assert c.shift(10).discount_factor(MID) < c.discount_factor(MID)
    t = CC([line(0.02)]).translate(10)
    assert t.discount_factor(date(2025, 1, 11)) == 1.0
    with pytest.raises(TypeError):
        c.translate(1.5)
