import math
from datetime import date, datetime, timedelta

import pytest

from korb._korb_ext import autodiff, calendar, curves

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
FC = curves.ForwardCurve
D0, D1, D2 = date(2025, 1, 1), date(2025, 7, 1), date(2026, 1, 1)
SCHEMES = ["log_linear", "linear", "linear_zero_rate", "flat_forward", "flat_backward", "spline",
           "natural_cubic", "log_cubic", "hermite", "monotone_cubic", "convex_monotone"]
TWENTY = [D0 + timedelta(days=37 * i - 40) for i in range(20)]


def is_internal_error(exc):
    return isinstance(exc, BaseException) and not isinstance(exc, Exception)


def fwd_nodes():
    return {D0: 0.0001, date(2025, 3, 1): 0.00012, D1: 0.00011, date(2025, 10, 1): 0.00013,
            D2: 0.00014}


# ---- ForwardCurve -------------------------------------------------------------------------

def test_forward_curve_class_and_defaults():
    order = curves.__all__
    assert order.index("SmithWilson") < order.index("ForwardCurve")
    assert FC.__module__ == "korb._korb_ext.curves"
    assert FC.__text_signature__ == (
        '(nodes, /, interpolation="flat_forward", id="forward_curve", convention="act365f", '
        'modifier="modified_following", calendar=None, t=None, endpoints="not_a_knot")')
    c = FC({D1: 0.0002, D0: 0.0001})
    assert repr(c) == "ForwardCurve(id='forward_curve', nodes=2)"
    # Flat forward by default, per calendar day; act365f zero rates.
    assert c.discount_factor(date(2025, 2, 1)) == math.exp(-31 * 0.0001)
    assert c.discount_factor(D0) == 1.0 and c.discount_factor(date(2024, 5, 5)) == 1.0
    df = c.discount_factor(D2)
    assert math.isclose(df, math.exp(-(181 * 0.0001 + 184 * 0.0002)), rel_tol=1e-15)
    assert math.isclose(c.zero_rate(D0, D2), -math.log(df), rel_tol=1e-14)
    for name in ("shift", "translate", "roll"):
        assert not hasattr(c, name)


def test_forward_curve_queries_and_tenors():
    c = FC(fwd_nodes(), interpolation="linear")
    assert c.zero_rate(D1, D1) == 0.0 and type(c.zero_rate(D1, D1)) is float
    assert c.zero_rate(D0, "1Y") == c.zero_rate(D0, D2)
    assert c.zero_rate("1M", "1Y") == c.zero_rate(date(2025, 2, 1), date(2026, 2, 1))
    for s, e in ((D0, D2), ("3M", "6M"), (D1, date(2027, 3, 3))):
        assert c.forward_rate(s, e) == c.zero_rate(s, e)
    # A calendar with a "following" modifier rolls a month-end tenor date into the next month.
    cal = calendar.BusinessCalendar("LDN")
    start = date(2025, 4, 30)  # 2025-05-31 is a Saturday
    f = FC({start: 0.0001, D2: 0.0001}, modifier="following", calendar=cal)
    mf = FC({start: 0.0001, D2: 0.0001}, calendar=cal)
    days = {"following": 33, "modified_following": 30}
    for curve, key in ((f, "following"), (mf, "modified_following")):
        assert math.isclose(curve.zero_rate(start, "1M"), 365 * 0.0001, rel_tol=1e-12)
        assert math.isclose(-math.log(curve.discount_factor(start + timedelta(days[key]))),
                            days[key] * 0.0001, rel_tol=1e-12)
    with pytest.raises(TypeError):
        c.discount_factor("1Y")
    with pytest.raises(ValueError, match=r"^Expected a date or a tenor string"):
        c.zero_rate(1.5, D2)


@pytest.mark.parametrize("scheme", SCHEMES)
def test_forward_curve_schemes_float_and_dual(scheme):
    nodes = fwd_nodes()
    c = FC(nodes, interpolation=scheme)
    duals = {d: Dual(f"v{i}", v) for i, (d, v) in enumerate(nodes.items())}
    d = FC(duals, interpolation=scheme)
    for q in (date(2025, 2, 10), D1, date(2025, 11, 11), date(2026, 6, 1)):
        x, y = c.discount_factor(q), d.discount_factor(q)
        assert type(x) is float and type(y) is Dual
        assert abs(float(y) - x) < 5e-5
    assert type(d.discount_factor(D0)) is float


def test_forward_curve_dual_gradients():
    # Flat forward: DF(d) = exp(-sum of forward x days), so dDF/dv_i = -days_i x DF.
    d = FC({D0: Dual("a", 0.0001), D1: Dual("b", 0.0002)})
    q = date(2025, 8, 1)
    df = d.discount_factor(q)
    assert math.isclose(float(df), math.exp(-(181 * 0.0001 + 31 * 0.0002)), rel_tol=1e-14)
    grad = dict(zip(df.vars, df.gradient()))
    grad = [grad["a"], grad["b"]]
    assert math.isclose(grad[0], -181 * float(df), rel_tol=1e-12)
    assert math.isclose(grad[1], -31 * float(df), rel_tol=1e-12)
    d2 = FC({D0: Dual2("a", 0.0001), D1: Dual2("b", 0.0002)})
    assert type(d2.discount_factor(q)) is Dual2


@pytest.mark.parametrize("kwargs, exc, message", [
    ({"interpolation": "cubic"}, ValueError, r"^Unknown interpolation: 'cubic'\."),
    ({"convention": "act/360"}, ValueError, r"^Unknown day count convention: 'act/360'"),
    ({"modifier": "nope", "endpoints": "Natural"}, ValueError, r"^Unknown adjuster: 'nope'"),
    ({"endpoints": "Natural"}, ValueError,
     r"^Unknown spline endpoint: 'Natural'\. Expected 'not_a_knot' or 'natural'$"),
    ({"id": 3}, TypeError, None),
    ({"calendar": "LDN"}, TypeError, None),
    ({"t": "2025-01-01"}, TypeError, None),
])
def test_forward_curve_argument_errors(kwargs, exc, message):
    with pytest.raises(exc, match=message):
        FC(fwd_nodes(), **kwargs)


def test_forward_curve_bus252_zero_rate_is_internal_error():
    c = FC(fwd_nodes(), convention="bus252")
    with pytest.raises(BaseException) as e:
        c.zero_rate(D0, D1)
    assert is_internal_error(e.value)
