import math
from datetime import date, datetime, timedelta

import pytest

from conftest import is_internal_error
from korb._korb_ext import autodiff, curves
from option_names import COMPOUNDINGS, DAY_COUNT_NAMES, unknown

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
DC, LC = curves.DiscountCurve, curves.LineCurve
D0, D1 = date(2025, 1, 1), date(2026, 1, 1)


def test_module_and_signatures():
    assert curves.__all__[:2] == ["DiscountCurve", "LineCurve"]
    assert DC.__module__ == "korb._korb_ext.curves"
    assert DC.__text_signature__ == (
        '(nodes, /, interpolation="log_linear", id="curve", convention="act360", '
        'modifier="modified_following", calendar=None, t=None, endpoints="not_a_knot", '
        'node_type="df", compounding="continuous")')
    assert LC.__text_signature__.startswith('(nodes, /, interpolation="linear"')


def test_issue_examples():
    c = DC({date(2025, 7, 1): 0.97, date(2025, 1, 1): 0.99}, interpolation="Log-Linear",
           convention="ACT_360")
    assert repr(c) == "DiscountCurve(id='curve', nodes=2)" and c.discount_factor(D0) == 1.0
    assert math.isclose(c.zero_rate("0D", "6M"), -math.log(0.97) / (181 / 360), rel_tol=1e-14)
    with pytest.raises(TypeError):
        c.discount_factor("1Y")
    with pytest.raises(ValueError, match=r"^Business day tenor requires a calendar$"):
        c.zero_rate("0D", "5B")
    z = DC(([D0, D1], [0.03, 0.03]), node_type="ZERO", convention="act365f")
    assert math.isclose(z.discount_factor(D1), math.exp(-0.03), rel_tol=1e-14)
    dd = DC({D0: Dual("a", 1.0), D1: Dual("b", 0.95)})
    assert type(dd.discount_factor(date(2025, 6, 1))) is Dual
    line = LC({D0: 0.03, D1: 0.03}, convention="act365f")
    assert math.isclose(line.discount_factor(D1), math.exp(-0.03), rel_tol=1e-15)


def test_values_of_the_two_curves():
    c = DC({D0: 1.0, D1: 0.96}, convention="act365f")
    assert math.isclose(c.discount_factor(date(2025, 7, 2)), 0.96 ** (182 / 365), rel_tol=1e-14)
    assert math.isclose(c.zero_rate(D0, D1), -math.log(0.96), rel_tol=1e-14)
    assert c.discount_factor(date(2027, 1, 1)) == 0.96
    line = LC({D0: 0.03, D1: 0.04}, convention="act365f")
    assert math.isclose(line.discount_factor(D1), math.exp(-0.04), rel_tol=1e-15)
    v = 0.03 + 0.01 * 182 / 365
    assert math.isclose(line.discount_factor(date(2025, 7, 2)), math.exp(-v * 182 / 365), rel_tol=1e-15)
    assert math.isclose(line.zero_rate(D0, D1), 0.04, rel_tol=1e-14)
    assert line.discount_factor(D0) == 1.0
    for curve in (c, line):
        for s, e in ((D0, D1), (date(2025, 3, 3), date(2025, 9, 9)), ("1M", "3M")):
            assert curve.forward_rate(s, e) == curve.zero_rate(s, e)
        with pytest.raises(ValueError, match="counts no time from"):
            curve.zero_rate(D0, D0)
    one = DC({D0: 1.0, D1: 0.96}, convention="one")
    assert one.zero_rate(D0, D0) == 0.0


def test_dual_nodes_carry_derivatives():
    a, b = Dual("a", 1.0), Dual("b", 0.95)
    dd = DC({D0: a, D1: b}, convention="act365f")
    e = date(2025, 9, 1)
    w = (e - D0).days / 365
    df = dd.discount_factor(e)
    grad = dict(zip(df.vars, df.gradient()))
    assert sorted(df.vars) == ["a", "b"]
    assert math.isclose(grad["a"], df.real * (1 - w), rel_tol=1e-12)  # a first value of 1 is kept
    assert math.isclose(grad["b"], w * 0.95 ** (w - 1), rel_tol=1e-12)
    zr = dd.zero_rate(D0, e)
    # -(dB/B - dA/A) / f, with A = the first node.
    zgrad = dict(zip(zr.vars, zr.gradient()))
    assert math.isclose(zgrad["b"], -(grad["b"] / df.real) / w, rel_tol=1e-12)
    assert math.isclose(zgrad["a"], -(grad["a"] / df.real - 1.0) / w, rel_tol=1e-12)
    reset = DC({D0: Dual("a", 0.99), D1: b}).discount_factor(e)
    assert dict(zip(reset.vars, reset.gradient()))["a"] == 0.0
    q = DC({D0: Dual2("a", 1.0), D1: Dual2("b", 0.95)})
    assert type(q.zero_rate(D0, e)) is Dual2
    with pytest.raises(ValueError, match="^nodes must all be of one kind"):
        DC({D0: Dual("a", 1.0), D1: 0.95})


def test_first_node_and_sorting():
    c = DC({D1: 0.97, D0: 0.99})
    assert c.discount_factor(D0) == 1.0 and c.discount_factor(D1) == 0.97
    near = DC({D0: 1.0000000000000002, D1: 0.97})
    assert near.discount_factor(D0) == 1.0000000000000002
    # A date and a datetime on one day are one node holding the later value.
    two = LC({D0: 0.01, datetime(2025, 1, 1, 12): 0.02, D1: 0.03})
    assert repr(two) == "LineCurve(id='curve', nodes=2)" and two.discount_factor(D0) == 1.0


def test_tenors_measure_from_the_first_node():
    c = DC({D0: 1.0, date(2030, 1, 1): 0.8}, convention="act365f")
    s, e = date(2026, 1, 1), date(2028, 1, 1)
    assert c.zero_rate("1Y", "2Y") == c.zero_rate(s, e)


def test_year_fractions_without_a_calendar_refuse_the_query():
    c = DC({D0: 1.0, D1: 0.96}, convention="bus252")
    assert c.discount_factor(date(2025, 6, 1)) > 0.96
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar, which zero_rate "
                       "does not pass to its year fractions$"):
        c.zero_rate(D0, D1)
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar"):
        LC({D0: 0.01, D1: 0.02}, convention="bus252").discount_factor(D1)
    with pytest.raises(ValueError, match="^nodes: 'log_linear' interpolation needs at least 2 "
                       "nodes, got 1$"):
        DC({D0: 1.0})


@pytest.mark.parametrize("kwargs, message", [
    (dict(nodes={}), "nodes dict must not be empty"),
    (dict(nodes=None), "nodes must be a dict {date: value, ...} or a tuple/list of (dates, values)"),
    (dict(nodes=([D0], [1.0], [2.0])), "nodes must be a dict {date: value, ...} or a tuple/list of (dates, values)"),
    (dict(nodes=([], [])), "dates list must not be empty"),
    (dict(nodes=([D0, D1], [1.0])),
     "dates and values must have the same length (nodes: 2 dates, 1 values)"),
    (dict(nodes={D0: 1.0, D1: Dual("x", 0.99)}), "nodes must all be of one kind (float, Dual or "
     "Dual2): the first value is a float, the value on 2026-01-01 a Dual"),
    (dict(nodes={D0: 1.0, D1: "x"}), "Node value must be float, Dual, or Dual2"),
    (dict(interpolation="log__linear"), "Unknown interpolation: 'log__linear'. Use: 'log_linear', "
     "'linear', 'linear_zero_rate', 'flat_forward', 'flat_backward', 'spline', 'natural_cubic', "
     "'log_cubic', 'hermite', 'monotone_cubic', 'convex_monotone'"),
    (dict(convention="Act/360"),
     unknown("day count convention", "Act/360", DAY_COUNT_NAMES)),
    (dict(modifier="Modified Following"), "Unknown adjuster: 'Modified Following'. Use: 'actual', "
     "'following', 'modified_following', 'preceding', 'modified_preceding'"),
    (dict(endpoints="Natural"), "Unknown spline endpoint: 'Natural'. Use: 'not_a_knot', 'natural'"),
    (dict(node_type="dfs"), "Unknown node_type: 'dfs'. Use: 'df', 'zero'"),
    (dict(node_type="zero", compounding="Continuous"),
     unknown("compounding convention", "Continuous", COMPOUNDINGS)),
    (dict(nodes={D0: Dual("a", 0.01), D1: Dual("b", 0.02)}, node_type="zero"),
     "node_type='zero' is only supported for float nodes, not Dual/Dual2"),
])
def test_constructor_messages(kwargs, message):
    nodes = kwargs.pop("nodes", {D0: 1.0, D1: 0.9})
    with pytest.raises(ValueError) as e:
        DC(nodes, **kwargs)
    assert str(e.value) == message


@pytest.mark.parametrize("call", [
    lambda: DC(nodes={D0: 1.0, D1: 0.9}),
    lambda: DC({D0: 1.0, D1: 0.9}, id=None),
    lambda: DC({D0: 1.0, D1: 0.9}, calendar=3),
    lambda: DC({D0: 1.0, D1: 0.9}, t="2025-01-01"),
    lambda: DC({"2025-01-01": 1.0}),
    lambda: DC({D0: 1.0, D1: 0.9}, bogus=1),
    lambda: DC(),
])
def test_binding_type_errors(call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("kwargs, named", [
    (dict(interpolation=1, node_type=2), "'interpolation'"),
    (dict(interpolation="bogus", compounding=3), "'compounding'"),
    (dict(convention="bogus", t=[1]), "'t'"),
])
def test_argument_types_are_read_before_any_text_is_parsed(kwargs, named):
    with pytest.raises(TypeError, match=named):
        DC({D0: 1.0, D1: 0.9}, **kwargs)


@pytest.mark.parametrize("method, doc", [
    ("discount_factor", "discount_factor($self, date)"),
    ("zero_rate", "zero_rate($self, start, end)"),
    ("forward_rate", "forward_rate($self, start, end)"),
    ("shift", "shift($self, bp)"),
    ("translate", "translate($self, days)"),
    ("roll", "roll($self, days)"),
    ("to_json", "to_json($self)"),
    ("from_json", "from_json(s)"),
])
def test_method_signatures(method, doc):
    for cls in (DC, LC):
        assert getattr(cls, method).__doc__.startswith(doc + "\n\n")


@pytest.mark.parametrize("text, ok", [
    ("Log-Linear", True), ("log linear", True), ("LOGLINEAR", True), ("Hagan West", True),
    ("hagan-west", True), ("haganwest", True), ("linear_zerorate", False),
    ("flat forward", True), ("FlatBackward", True),
])
def test_interpolation_aliases(text, ok):
    # Three nodes: convex monotone (Hagan-West) interpolates no fewer.
    nodes = {D0: 1.0, D1: 0.9, D1 + timedelta(days=365): 0.8}
    if ok:
        DC(nodes, interpolation=text)
    else:
        with pytest.raises(ValueError):
            DC(nodes, interpolation=text)


@pytest.mark.parametrize("text, same_as", [
    ("ACT_360", "act360"), ("Act 365 F", "act365f"), ("ACT-365-F", "act365f"),
    ("30E/360 ISDA", "30e360isda"), ("30E/360_ISDA", "30e360isda"), ("1", "one"), ("1/1", "one"),
    ("Actual/Actual", None), ("act/360", None), ("act365.25", "act36525"),
])
def test_day_count_aliases(text, same_as):
    nodes = {D0: 1.0, D1: 0.9}
    e = date(2025, 8, 31)
    if same_as is None:
        with pytest.raises(ValueError):
            DC(nodes, convention=text)
    else:
        assert DC(nodes, convention=text).zero_rate(D0, e) == DC(nodes, convention=same_as).zero_rate(D0, e)


@pytest.mark.parametrize("text, ok", [("MF", True), ("Mod_Following", True), ("none", True),
                                      ("fol", True), ("mp", True), ("modified-following", False)])
def test_adjuster_aliases(text, ok):
    if ok:
        DC({D0: 1.0, D1: 0.9}, modifier=text)
    else:
        with pytest.raises(ValueError):
            DC({D0: 1.0, D1: 0.9}, modifier=text)


def test_tenors_use_the_curve_calendar_and_modifier():
    from korb._korb_ext import calendar as cal
    nyc = cal.BusinessCalendar("NYC")
    c = DC({D0: 1.0, date(2030, 1, 1): 0.8}, convention="act365f", calendar=nyc, modifier="following")
    # 2025-01-01 + 5B on NYC is 2025-01-08; a 6M tenor from 2025-01-04 (a Saturday) rolls on.
    assert c.zero_rate(D0, "5B") == c.zero_rate(D0, date(2025, 1, 8))
    sat = date(2025, 1, 4)
    assert c.zero_rate(sat, "6M") == c.zero_rate(sat, date(2025, 7, 7))
    # A calendar's name reads as calendar.BusinessCalendar reads it.
    named = DC({D0: 1.0, date(2030, 1, 1): 0.8}, convention="act365f", calendar="nyc",
               modifier="following")
    assert named.zero_rate(sat, "6M") == c.zero_rate(sat, "6M")
    assert named.zero_rate(D0, "5B") == c.zero_rate(D0, "5B")
