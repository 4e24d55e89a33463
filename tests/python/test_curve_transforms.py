import json
import math
from datetime import date, timedelta

import pytest

from korb._korb_ext import autodiff, curves, fx

Dual = autodiff.Dual
DC, LC = curves.DiscountCurve, curves.LineCurve
D0, D1, D2 = date(2025, 1, 1), date(2025, 7, 1), date(2026, 1, 1)


def test_roll_example():
    c = DC({date(2025, 7, 1): 0.97, date(2025, 1, 1): 0.99})
    r = c.roll(30)
    assert r.discount_factor(date(2025, 1, 31)) == 1.0
    assert repr(r) == "DiscountCurve(id='curve', nodes=2)"
    assert math.isclose(r.discount_factor(D1), 0.97 / c.discount_factor(date(2025, 1, 31)),
                        rel_tol=1e-15)


@pytest.mark.parametrize("cls", [DC, LC])
def test_transforms_return_new_float_curves(cls):
    c = cls({D0: Dual("a", 1.0), D2: Dual("b", 0.95)}, id="src", convention="act365f",
            interpolation="linear")
    for method, arg in (("shift", 0.0), ("shift", 7), ("translate", 0), ("translate", -30),
                        ("roll", 0), ("roll", 45)):
        out = getattr(c, method)(arg)
        assert type(out) is cls and out is not c
        assert repr(out) == f"{cls.__name__}(id='src', nodes=2)"
        assert type(out.discount_factor(date(2025, 5, 5))) is float
    # The receiver is unchanged and keeps its dual nodes.
    assert type(c.discount_factor(date(2025, 5, 5))) is Dual
    assert c.translate(-30).discount_factor(D2 - timedelta(30)) == c.discount_factor(D2).real
    # Rolled past its second node the curve would keep one node, which answers no query.
    with pytest.raises(ValueError, match="^nodes: 'linear' interpolation needs at least 2 nodes, "
                       "got 1$"):
        c.roll(400)
    assert cls.shift.__doc__.startswith("shift($self, bp)\n\n")
    assert cls.translate.__doc__.startswith("translate($self, days)\n\n")
    assert cls.roll.__doc__.startswith("roll($self, days)\n\n")


def test_shift_values():
    c = DC({D0: 1.0, D2: 0.95}, convention="act365f")
    assert c.shift(100).discount_factor(D2) == 0.95 * math.exp(-0.01)
    assert c.shift(100).discount_factor(D0) == 1.0
    line = LC({D0: Dual("a", 0.02), D2: Dual("b", 0.03)}, convention="act365f")
    assert math.isclose(line.shift(10).zero_rate(D0, D2), 0.031, rel_tol=1e-14)
    # A roll onto a node date anchors there and divides the later nodes by its value.
    three = DC({D0: 1.0, D1: 0.98, D2: 0.95}, convention="act365f")
    rolled = three.roll((D1 - D0).days)
    assert repr(rolled) == "DiscountCurve(id='curve', nodes=2)"
    assert rolled.discount_factor(D1) == 1.0 and rolled.discount_factor(D2) == 0.95 / 0.98


@pytest.mark.parametrize("method", ["translate", "roll"])
def test_day_arguments(method):
    c = DC({D0: 1.0, D2: 0.95})
    f = getattr(c, method)
    with pytest.raises(TypeError):
        f(1.0)
    with pytest.raises(TypeError):
        f("1")
    with pytest.raises(OverflowError):
        f(2**63)
    # A move out of the date range names the argument; to the first or last date is a move.
    with pytest.raises(ValueError, match=r"^days moves 2025-01-01 by 9223372036854775807 days, "
                       r"outside the dates 0001-01-01 to 9999-12-31$"):
        f(2**63 - 1)
    first = -(D0 - date(1, 1, 1)).days
    with pytest.raises(ValueError, match=r"^days moves 2025-01-01 by %d days" % (first - 1)):
        f(first - 1)
    assert f(first).discount_factor(date(1, 1, 1)) == 1.0
    if method == "translate":
        assert f((date(9999, 12, 31) - D2).days).discount_factor(date(9999, 12, 31)) == 0.95
    assert repr(f(days=1)) == "DiscountCurve(id='curve', nodes=2)"


def test_shift_arguments():
    c = LC({D0: 0.01, D2: 0.02})
    with pytest.raises(TypeError):
        c.shift("1")
    with pytest.raises(TypeError):
        c.shift(None)
    assert c.shift(bp=True).zero_rate(D0, D2) == c.shift(1.0).zero_rate(D0, D2)


@pytest.mark.parametrize("bp", [10000.0, -10000.0])
def test_shift_takes_a_move_of_100_percent_either_way_on_every_curve(bp):
    # The ends of the range bp must lie in, whatever the curve: a zero rate from the first date
    # moved by exactly 1.0 (as a decimal a year).
    d = DC({D0: 1.0, D2: 0.97}, convention="act365f")
    for c in (d, LC({D0: 0.01, D2: 0.02}, convention="act365f"),
              curves.CreditImpliedCurve({D0: 1.0, D2: 1.5}, convention="act365f"),
              curves.CompositeCurve([d]), curves.NelsonSiegel(0.03, -0.01, 0.01, 2.0, D0),
              curves.NelsonSiegelSvensson(0.03, -0.01, 0.01, 0.01, 2.0, 5.0, D0),
              curves.SmithWilson([D2], [0.03], 0.04, 2.0, D0),
              curves.FXImpliedCurve("eur", "usd", fx.FXRates({"eurusd": 1.1}, D0), {}, d, d)):
        moved = float(c.shift(bp).zero_rate(D0, D2)) - float(c.zero_rate(D0, D2))
        assert moved == pytest.approx(bp / 10000, rel=1e-9), type(c).__name__


@pytest.mark.parametrize("scheme", ["spline", "natural_cubic", "log_cubic", "monotone_cubic"])
def test_schemes_with_tables_are_rebuilt(scheme):
    dates = [date(2025, 1, 1), date(2025, 4, 1), date(2025, 9, 1), date(2026, 6, 1),
             date(2027, 1, 1)]
    dfs = [1.0, 0.99, 0.975, 0.95, 0.93]
    c = DC(dict(zip(dates, dfs)), interpolation=scheme, convention="act365f")
    t = [(d - dates[0]).days / 365 for d in dates]
    shifted = DC({d: v * math.exp(-0.0001 * s) if s else v for d, v, s in zip(dates, dfs, t)},
                 interpolation=scheme, convention="act365f")
    moved = DC({d + timedelta(10): v for d, v in zip(dates, dfs)}, interpolation=scheme,
               convention="act365f")
    probe = date(2025, 11, 17)
    assert math.isclose(c.shift(1).discount_factor(probe), shifted.discount_factor(probe),
                        rel_tol=1e-14)
    assert c.shift(1).discount_factor(probe) < c.discount_factor(probe)
    assert math.isclose(c.translate(10).discount_factor(probe), moved.discount_factor(probe),
                        rel_tol=1e-14)


def through(points, x):
    """The polynomial through `points` (the line through two, the parabola through three)."""
    return sum(y * math.prod((x - xj) / (xi - xj) for j, (xj, _) in enumerate(points) if j != i)
               for i, (xi, y) in enumerate(points))


def log_parabola(curve):
    """The discount factors of the polynomial through the logarithms of a curve's nodes."""
    points = [(date.fromisoformat(d).toordinal(), math.log(v))
              for d, v in json.loads(curve.to_json())["nodes"].items()]
    return lambda d: math.exp(through(points, d.toordinal()))


@pytest.mark.parametrize("make", [
    lambda c: c.roll(100),  # three nodes left of four
    lambda c: c.roll(300),  # two
    lambda c: c.roll(100).translate(10),
    lambda c: c.roll(100).shift(25),
    lambda c: DC.from_json(c.roll(100).to_json()),
], ids=["roll-3", "roll-2", "translate", "shift", "json"])
def test_spline_transformed_to_fewer_than_four_nodes(make):
    # With not-a-knot ends the spline through 2 or 3 nodes is the line or the parabola through
    # the logarithms of the discount factors.
    dates = [date(2025, 1, 1), date(2025, 4, 1), date(2025, 9, 1), date(2026, 6, 1)]
    c = DC(dict(zip(dates, [1.0, 0.99, 0.975, 0.95])), interpolation="spline")
    out = make(c)
    expected = log_parabola(out)
    node_dates = [date.fromisoformat(d) for d in json.loads(out.to_json())["nodes"]]
    for k in range(0, (node_dates[-1] - node_dates[0]).days + 1, 7):
        d = node_dates[0] + timedelta(days=k)
        assert math.isclose(out.discount_factor(d), expected(d), rel_tol=1e-14), d


SCHEMES = ["log_linear", "linear", "linear_zero_rate", "flat_forward", "flat_backward", "spline",
           "natural_cubic", "log_cubic", "hermite", "monotone_cubic", "convex_monotone"]
NODE_DAYS = (0, 30, 91, 182, 365, 730, 1095, 1826, 3652)
NODE_DFS = (1.0, 0.9975, 0.991, 0.982, 0.963, 0.925, 0.888, 0.815, 0.66)
NODE_RATES = (0.030, 0.031, 0.0315, 0.032, 0.033, 0.035, 0.036, 0.037, 0.038)


def node_curve(cls, scheme, convention="act365f"):
    values = NODE_DFS if cls is DC else NODE_RATES
    return cls({D0 + timedelta(days=d): v for d, v in zip(NODE_DAYS, values)},
               interpolation=scheme, convention=convention)


def named_schemes(doc, pattern):
    """The scheme names in the part of a help text that `pattern` captures."""
    import re
    text = " ".join(doc.split())
    found = re.search(pattern, text)
    assert found, text
    return {s for s in SCHEMES if re.search(rf"\b{s}\b", found.group(1))}


def days_between_nodes(step=3):
    return [D0 + timedelta(days=k) for k in range(1, NODE_DAYS[-1], step)
            if k not in NODE_DAYS]


@pytest.mark.parametrize("cls", [DC, LC])
def test_roll_keeps_the_forwards_its_help_names(cls):
    # The rolled curve restates the nodes as forward discount factors from its new start; its
    # scheme interpolates the new node set, which keeps the forwards between the nodes only
    # where the help says.
    keeps = named_schemes(cls.roll.__doc__, r"forwards hold there under (.*?);") if cls is DC \
        else set()
    if cls is LC:
        assert "so the forwards there move" in " ".join(cls.roll.__doc__.split())
    assert keeps == ({"log_linear", "linear", "flat_forward", "flat_backward"}
                     if cls is DC else set())
    for scheme in SCHEMES:
        curve = node_curve(cls, scheme)
        for days in (45, 91):
            start = D0 + timedelta(days=days)
            rolled = curve.roll(days)
            base = curve.discount_factor(start)

            def moved(d):
                return abs(rolled.discount_factor(d) * base / curve.discount_factor(d) - 1)

            nodes = [D0 + timedelta(days=d) for d in NODE_DAYS if d > days]
            assert max(map(moved, nodes)) < 1e-15, (scheme, days)
            between = max(moved(d) for d in days_between_nodes() if d > start)
            if scheme in keeps:
                assert between < 1e-15, (scheme, days)
            else:
                assert between > 1e-6, (scheme, days)


@pytest.mark.parametrize("cls", [DC, LC])
@pytest.mark.parametrize("convention", ["act365f", "30e360"])
def test_shift_moves_the_rates_between_nodes_where_its_help_says(cls, convention):
    doc = cls.shift.__doc__
    if cls is DC:
        exact = named_schemes(doc, r"as well under (.*?) where the day count counts actual")
        about = named_schemes(doc, r"days \(act360.*?\); under (.*?), or another day count")
        held = named_schemes(doc, r"it moves by about `bp`; (.*?) hold a node's")
        if convention != "act365f":
            exact, about = set(), about | exact
    else:
        about = named_schemes(doc, r"as well under every scheme but (.*?), which")
        exact, held = set(SCHEMES) - about, set()
    assert exact | about | held == set(SCHEMES) and not (exact & about)
    queries = days_between_nodes()
    for scheme in SCHEMES:
        curve = node_curve(cls, scheme, convention)
        shifted = curve.shift(10.0)
        moves = [(shifted.zero_rate(D0, d) - curve.zero_rate(D0, d)) * 1e4 for d in queries]
        nodes = [(shifted.zero_rate(D0, D0 + timedelta(days=k)) -
                  curve.zero_rate(D0, D0 + timedelta(days=k))) * 1e4 for k in NODE_DAYS[1:]]
        assert max(abs(m - 10) for m in nodes) < 1e-9, scheme
        worst = max(abs(m - 10) for m in moves)
        if scheme in exact:
            assert worst < 1e-8, (scheme, worst)
        elif scheme in about and cls is DC:
            assert 1e-4 < worst < 2.5, (scheme, worst)
        elif scheme in about:  # interpolated logarithms of the rates
            assert worst > 1e-4, (scheme, worst)
        else:  # a node's shifted discount factor, held over the interval
            assert worst > 1.0, (scheme, worst)
