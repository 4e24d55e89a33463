import json
import math
from datetime import date, timedelta

import pytest

from finite_diff import check_derivatives
from korb._korb_ext import autodiff, curves
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
DC, LC = curves.DiscountCurve, curves.LineCurve
D0 = date(2025, 1, 1)
DATES = [D0 + timedelta(days=d) for d in (0, 91, 182, 365, 730, 1826)]
DFS = [1.0, 0.992, 0.984, 0.968, 0.935, 0.84]
RATES = [0.030, 0.031, 0.032, 0.033, 0.035, 0.036]
SCHEMES = ["log_linear", "linear", "linear_zero_rate", "flat_forward", "flat_backward", "spline",
           "natural_cubic", "log_cubic", "hermite", "monotone_cubic", "convex_monotone"]
QUERIES = [D0 + timedelta(days=d) for d in (-10, 40, 200, 500, 1000, 2000)]


@pytest.mark.parametrize("scheme", SCHEMES)
def test_every_scheme_answers_and_meets_its_nodes(scheme):
    dc = DC(dict(zip(DATES, DFS)), interpolation=scheme, convention="act365f")
    lc = LC(dict(zip(DATES, RATES)), interpolation=scheme, convention="act365f")
    for q in QUERIES:
        for curve in (dc, lc):
            df, zr = curve.discount_factor(q), curve.zero_rate(D0 + timedelta(days=5), q)
            assert type(df) is float and math.isfinite(df) and math.isfinite(zr)
            assert curve.forward_rate(D0 + timedelta(days=5), q) == zr
    for d, df, r in zip(DATES, DFS, RATES):
        assert math.isclose(dc.discount_factor(d), df, rel_tol=1e-14)
        t = (d - D0).days / 365
        assert math.isclose(lc.discount_factor(d), math.exp(-r * t), rel_tol=1e-14)
    # Flat after the last node.
    assert dc.discount_factor(DATES[-1] + timedelta(days=400)) == DFS[-1]


@pytest.mark.parametrize("scheme", SCHEMES)
def test_dual_nodes_have_the_float_curves_real_parts(scheme):
    # Steep and alternating nodes, every day of ten years: the discount factors of Dual and Dual2
    # nodes have the float curve's real part to the last bit.
    days = (0, 7, 30, 91, 365, 1095, 3650)
    dates = [D0 + timedelta(days=d) for d in days]
    rates = (0.001, 0.07, 0.008, 0.055, 0.004, 0.045, 0.11)
    dfs = [math.exp(-r * d / 365) for r, d in zip(rates, days)]
    for cls, values in ((DC, dfs), (LC, rates)):
        c = cls(dict(zip(dates, values)), interpolation=scheme)
        duals = [cls({d: kind(f"v{i}", v) for i, (d, v) in enumerate(zip(dates, values))},
                     interpolation=scheme) for kind in (Dual, Dual2)]
        for k in range(-5, days[-1] + 29):
            q = D0 + timedelta(days=k)
            x = c.discount_factor(q)
            assert [d.discount_factor(q).real for d in duals] == [x, x], (cls.__name__, q)


# Values some schemes cannot take the logarithms of: a zero, a change of sign, all below zero.
AWKWARD = {"zero": [0.01, 0.0, 0.02, 0.03], "sign change": [-0.001, 0.001, 0.002, 0.003],
           "below zero": [-0.01, -0.02, -0.02, -0.03]}
AWKWARD_CURVES = {
    "line": lambda scheme, v: LC(dict(zip(DATES, v)), interpolation=scheme),
    "dual line": lambda scheme, v: LC({d: Dual(f"v{i}", x) for i, (d, x) in
                                       enumerate(zip(DATES, v))}, interpolation=scheme),
    "spread": lambda scheme, v: curves.SpreadCurve(
        DC({D0: 1.0, DATES[-1]: 0.8}).to_json(), dict(zip(DATES, v)), spread_interpolation=scheme),
    # Forwards a day.
    "forward": lambda scheme, v: curves.ForwardCurve({d: x / 365 for d, x in zip(DATES, v)},
                                                     interpolation=scheme),
}


@pytest.mark.parametrize("scheme", SCHEMES)
@pytest.mark.parametrize("values", AWKWARD.values(), ids=AWKWARD)
@pytest.mark.parametrize("kind", AWKWARD_CURVES)
def test_a_scheme_refuses_values_it_cannot_take_the_logarithms_of(scheme, values, kind):
    # ln v for each value (above 0), ln(v[k + 1] / v[k]) for convex monotone (no zero, one
    # sign); a forward curve integrates linear_zero_rate linearly in its forwards.
    takes_logs = {"log_linear", "log_cubic", *(["linear_zero_rate"] if kind != "forward" else [])}
    ratios_refused = scheme == "convex_monotone" and values != AWKWARD["below zero"]
    refused = scheme in takes_logs or ratios_refused
    if refused:
        with pytest.raises(ValueError, match=rf"^(spread_)?nodes \('{scheme}' interpolation takes "
                                             r"(their logarithms|the logarithms of their ratios)"):
            AWKWARD_CURVES[kind](scheme, values)
        return
    # What is built answers finite figures everywhere, derivatives included.
    curve = AWKWARD_CURVES[kind](scheme, values)
    for q in [D0 + timedelta(days=d) for d in range(-30, 2200, 17)]:
        for x in (curve.discount_factor(q), curve.zero_rate(D0 + timedelta(days=3), q)):
            assert math.isfinite(float(x))
            assert all(math.isfinite(g) for g in (x.gradient() if kind == "dual line" else []))


@pytest.mark.parametrize("scheme", SCHEMES)
@pytest.mark.parametrize("cls, values", [(DC, DFS), (LC, RATES)], ids=["discount", "line"])
@pytest.mark.parametrize("dual_cls", [Dual, Dual2])
def test_dual_nodes_match_finite_differences(scheme, cls, values, dual_cls):
    def curve(v):
        if cls is DC:  # the first discount factor is pinned to 1: a constant on v[0]'s set
            v = [v[0] * 0.0 + 1.0] + list(v)
        return cls(dict(zip(DATES, v)), interpolation=scheme, convention="act365f")

    point = values[1:] if cls is DC else values
    for q in (QUERIES[0], QUERIES[2], QUERIES[4]):
        check_derivatives(lambda *v: curve(v).discount_factor(q), point, dual_cls)
    check_derivatives(lambda *v: curve(v).zero_rate(QUERIES[1], QUERIES[3]), point, dual_cls)


@pytest.mark.parametrize("scheme, days, dfs, queries", [
    # Tangents limited on the first segment (beta = 50 before limiting).
    ("monotone_cubic", [0, 30, 60, 90], [1.0, 0.9999, 0.99, 0.985], [10, 20, 45, 75]),
    # Interval forwards 0.01, 0.0001, 0.01 per day: the middle forward is scaled (lambda ~ 0.04).
    ("convex_monotone", [0, 10, 20, 30], [1.0, math.exp(-0.1), math.exp(-0.101), math.exp(-0.201)],
     [5, 12, 15, 18, 25]),
])
@pytest.mark.parametrize("dual_cls", [Dual, Dual2])
def test_limited_shapes_carry_the_derivatives_of_their_limits(scheme, days, dfs, queries, dual_cls):
    dates = [D0 + timedelta(days=d) for d in days]

    def df_at(q):
        def f(*v):
            nodes = dict(zip(dates, [v[0] * 0.0 + 1.0] + list(v)))
            return DC(nodes, interpolation=scheme).discount_factor(D0 + timedelta(days=q))
        return f

    for q in queries:
        check_derivatives(df_at(q), dfs[1:], dual_cls, h=3e-6)


def test_spline_end_conditions_and_knots():
    nodes = dict(zip(DATES, DFS))
    knot = DC(nodes, interpolation="spline")
    natural = DC(nodes, interpolation="spline", endpoints="natural")
    # Both end conditions meet every node; "natural" is the log_cubic curve.
    log_cubic = DC(nodes, interpolation="log_cubic")
    for d, df in zip(DATES, DFS):
        assert math.isclose(knot.discount_factor(d), df, rel_tol=1e-15)
        assert math.isclose(natural.discount_factor(d), df, rel_tol=1e-15)
    for q in QUERIES[1:-1]:
        assert math.isclose(natural.discount_factor(q), log_cubic.discount_factor(q),
                            rel_tol=1e-14)
        assert abs(knot.discount_factor(q) - natural.discount_factor(q)) > 1e-9
    assert natural.discount_factor(DATES[-1] + timedelta(days=1)) == DFS[-1]
    # Before the first node the log-linear fallback extrapolates.
    log_linear = DC(nodes)
    before = D0 - timedelta(days=3)
    assert knot.discount_factor(before) == log_linear.discount_factor(before)
    moved = DC(nodes, interpolation="spline", t=DATES[:1] + [D0 + timedelta(days=30)] + DATES[2:])
    assert moved.discount_factor(DATES[1] - timedelta(days=20)) != knot.discount_factor(
        DATES[1] - timedelta(days=20))
    # Knot dates with natural ends trade the end values for flat ends.
    given = DC(nodes, interpolation="spline", t=DATES, endpoints="natural")
    assert abs(given.discount_factor(D0) - 1.0) > 1e-5
    assert DC(nodes, t=DATES[:3]).discount_factor(D0) == 1.0  # t serves the spline only


# Discount factors of a curve calibrated on the spline scheme (3M deposit, two FRAs, OIS 1Y to
# 10Y, act360): the knots of the end condition leave no swing between its short-end nodes.
CALIBRATED = dict(zip(
    [date(2025, 1, 2), date(2025, 4, 2), date(2025, 7, 2), date(2025, 10, 2), date(2026, 1, 2),
     date(2027, 1, 4), date(2028, 1, 3), date(2030, 1, 2), date(2032, 1, 2), date(2035, 1, 2)],
    [1.0, 0.98936, 0.97892, 0.96871, 0.96101, 0.92612, 0.89413, 0.83195, 0.77171, 0.68423]))


def ql_date(d):
    import QuantLib as ql
    return ql.Date(d.day, d.month, d.year)


def quantlib_spline(ql, nodes, endpoints, line):
    """QuantLib's cubic spline curve of one end condition through ln DF (or the zero rates)."""
    c = ql.CubicInterpolation
    condition = c.NotAKnot if endpoints == "not_a_knot" else c.SecondDerivative
    args = (c.Spline, False, condition, 0.0, condition, 0.0)
    dates, values = [ql_date(d) for d in nodes], list(nodes.values())
    if line:
        return ql.CubicZeroCurve(dates, values, ql.Actual365Fixed(), ql.NullCalendar(),
                                 ql.Cubic(*args), ql.Continuous)
    return ql.LogCubicDiscountCurve(dates, values, ql.Actual365Fixed(), ql.NullCalendar(),
                                    ql.LogCubic(*args))


@pytest.mark.parametrize("endpoints", ["not_a_knot", "natural"])
@pytest.mark.parametrize("cls, nodes", [
    (DC, CALIBRATED),
    (DC, dict(zip(DATES, DFS))),
    (LC, dict(zip(DATES, RATES))),
    (LC, dict(zip(list(CALIBRATED)[1:], [0.042, 0.0425, 0.043, 0.0405, 0.0385, 0.0375,
                                         0.0368, 0.0372, 0.038]))),
], ids=["calibrated", "discount", "line", "line-ten"])
def test_spline_is_the_textbook_spline_of_its_end_condition(cls, nodes, endpoints):
    # A cubic spline does not change when time is rescaled, so day numbers and QuantLib's
    # act365f times give one curve: not-a-knot, or natural (QuantLib's SecondDerivative 0).
    ql = pytest.importorskip("QuantLib")
    reference = quantlib_spline(ql, nodes, endpoints, cls is LC)
    curve = cls(nodes, interpolation="spline", endpoints=endpoints, convention="act365f")
    first, last = min(nodes), max(nodes)
    for k in range(0, (last - first).days + 1, 7):
        d = first + timedelta(days=k)
        assert math.isclose(curve.discount_factor(d), reference.discount(ql_date(d)),
                            rel_tol=1e-13, abs_tol=1e-15), d


SHORT = dict(zip([date(2025, 1, 2), date(2025, 5, 2), date(2026, 1, 2)], [1.0, 0.985, 0.955]))
SHORT_RATES = [0.031, 0.034, 0.0325]


def through(points, x):
    """The polynomial through `points` (the line through two, the parabola through three)."""
    return sum(y * math.prod((x - xj) / (xi - xj) for j, (xj, _) in enumerate(points) if j != i)
               for i, (xi, y) in enumerate(points))


@pytest.mark.parametrize("count", [2, 3])
@pytest.mark.parametrize("cls", [DC, LC])
def test_spline_on_two_or_three_nodes(cls, count):
    # Not-a-knot ends leave the polynomial through the nodes (through ln DF on a discount curve):
    # the line or the parabola; natural ends the natural cubic spline (QuantLib's, which has no
    # not-a-knot spline on so few nodes), the same curve as log_cubic (natural_cubic).
    ql = pytest.importorskip("QuantLib")
    values = list(SHORT.values()) if cls is DC else SHORT_RATES
    nodes = dict(list(zip(SHORT, values))[:count])
    points = [(d.toordinal(), math.log(v) if cls is DC else v) for d, v in nodes.items()]
    not_a_knot = cls(nodes, interpolation="spline", convention="act365f")
    natural = cls(nodes, interpolation="spline", endpoints="natural", convention="act365f")
    cubic = cls(nodes, interpolation="log_cubic" if cls is DC else "natural_cubic",
                convention="act365f")
    reference = quantlib_spline(ql, nodes, "natural", cls is LC)
    first, last = min(nodes), max(nodes)
    for k in range(0, (last - first).days + 1, 5):
        d = first + timedelta(days=k)
        y = through(points, d.toordinal())
        expected = math.exp(y) if cls is DC else math.exp(-y * k / 365)
        assert math.isclose(not_a_knot.discount_factor(d), expected, rel_tol=1e-14), d
        assert math.isclose(natural.discount_factor(d), reference.discount(ql_date(d)),
                            rel_tol=1e-14), d
        assert math.isclose(natural.discount_factor(d), cubic.discount_factor(d),
                            rel_tol=1e-14), d


@pytest.mark.parametrize("count", [2, 3])
def test_forward_and_spread_splines_on_two_or_three_nodes(count):
    # A forward curve integrates the polynomial through its forwards (Simpson's rule is exact
    # for it); a spread curve's spread is that polynomial.
    forwards = dict(list(zip(SHORT, [1.0e-4, 1.3e-4, 0.9e-4]))[:count])
    points = [(d.toordinal(), v) for d, v in forwards.items()]
    fc = curves.ForwardCurve(forwards, interpolation="spline")
    spreads = dict(list(zip(SHORT, [0.001, 0.003, 0.002]))[:count])
    base = DC({D0: 1.0, date(2027, 1, 1): 0.94})
    sc = curves.SpreadCurve(base.to_json(), spreads, spread_interpolation="spline")
    s_points = [(d.toordinal(), v) for d, v in spreads.items()]
    first, last = min(forwards), max(forwards)
    for k in range(1, (last - first).days + 1, 5):
        d = first + timedelta(days=k)
        a, b = first.toordinal(), d.toordinal()
        integral = (b - a) / 6 * (through(points, a) + 4 * through(points, (a + b) / 2)
                                  + through(points, b))
        assert math.isclose(fc.discount_factor(d), math.exp(-integral), rel_tol=1e-14), d
        spread = through(s_points, b)
        assert math.isclose(sc.discount_factor(d),
                            base.discount_factor(d) * math.exp(-spread * k / 365),
                            rel_tol=1e-14), d


def test_calibrated_spline_has_no_swing_between_its_nodes():
    ql = pytest.importorskip("QuantLib")
    curve = DC(CALIBRATED, interpolation="spline")
    # 0.99458 on 2025-02-16, where the old knots gave 0.98176 (a one-day rate of 36.5%); the
    # log-linear curve gives 0.99467.
    day = date(2025, 2, 16)
    assert curve.discount_factor(day) == pytest.approx(0.994581685687478, abs=1e-12)
    assert curve.discount_factor(day) == pytest.approx(DC(CALIBRATED).discount_factor(day),
                                                       abs=1e-4)
    assert DC(CALIBRATED, interpolation="spline", endpoints="natural").discount_factor(
        day) == pytest.approx(ql.NaturalLogCubicDiscountCurve(
            [ql_date(d) for d in CALIBRATED], list(CALIBRATED.values()),
            ql.Actual365Fixed()).discount(ql_date(day)), rel=1e-14)
    # Every overnight forward between the first and the last node lies between 2% and 6%.
    first, last = min(CALIBRATED), max(CALIBRATED)
    nights = [curve.forward_rate(first + timedelta(days=k), first + timedelta(days=k + 1))
              for k in range((last - first).days)]
    assert 0.02 < min(nights) and max(nights) < 0.06


@pytest.mark.parametrize("call, message", [
    (lambda: DC(dict(zip(DATES[:1], DFS[:1])), interpolation="spline"),
     "nodes: 'spline' interpolation needs at least 2 nodes, got 1"),
    (lambda: DC(dict(zip(DATES[:3], DFS[:3])), interpolation="spline", t=DATES[:3]),
     "spline knot dates t need at least 4 nodes (on 2 or 3 nodes the spline is one polynomial "
     "and takes no knots: leave t out), got 3 nodes"),
    (lambda: DC(dict(zip(DATES, DFS)), interpolation="spline", t=DATES[:5]),
     "spline knot dates t must be as many as the nodes (len(t) == len(nodes)), got 5 for 6 "
     "nodes"),
    (lambda: DC(dict(zip(DATES, DFS)), interpolation="spline", t=DATES[::-1]),
     f"spline knot dates t must be in ascending order: {DATES[-2]} after {DATES[-1]}"),
    *[(lambda name=name: LC({D0: 0.01}, interpolation=name),
       f"nodes: '{canonical}' interpolation needs at least 2 nodes, got 1")
      for name, canonical in [("Natural Cubic", "natural_cubic"), ("logcubic", "log_cubic"),
                              ("hermite", "hermite"), ("monotone-cubic", "monotone_cubic")]],
    (lambda: DC({D0: 1.0, DATES[1]: 0.99}, interpolation="hagan_west"),
     "nodes: 'convex_monotone' interpolation needs at least 3 nodes, got 2"),
])
def test_too_few_nodes_and_bad_knots(call, message):
    # Refused when the curve is built, as the caller's mistake.
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value) == message


@pytest.mark.filterwarnings("ignore::FutureWarning")
@pytest.mark.parametrize("scheme, ql_curve", [("natural_cubic", "NaturalCubicDiscountCurve"),
                                              ("log_cubic", "NaturalLogCubicDiscountCurve")])
def test_natural_cubics_agree_with_quantlib(scheme, ql_curve):
    # A natural cubic spline is unchanged by rescaling time, so day numbers and Act365F
    # year fractions give one curve.
    ql = pytest.importorskip("QuantLib")
    ql_dates = [ql.Date(d.day, d.month, d.year) for d in DATES]
    reference = getattr(ql, ql_curve)(ql_dates, DFS, ql.Actual365Fixed())
    curve = DC(dict(zip(DATES, DFS)), interpolation=scheme)
    for q in QUERIES[1:-1]:
        expected = reference.discount(ql.Date(q.day, q.month, q.year))
        assert math.isclose(curve.discount_factor(q), expected, rel_tol=1e-13)


def monthly_nodes(count, rate=0.003):
    """Nodes on the first of `count` months from D0 on the flat curve exp(-rate t)."""
    dates = [date(2025 + m // 12, 1 + m % 12, 1) for m in range(count)]
    return {d: math.exp(-rate * (d - D0).days / 365) for d in dates}


def with_nodes_of(curve, other):
    """The document of `curve` with the nodes of `other`."""
    doc = json.loads(curve.to_json())
    doc["nodes"] = json.loads(other.to_json())["nodes"]
    return json.dumps(doc)


def refusal(count):
    return (f"spline interpolation on {count} nodes is too ill-conditioned to give accurate "
            "values (condition number ")


@pytest.mark.parametrize("endpoints", ["not_a_knot", "natural"])
def test_spline_on_forty_monthly_nodes_is_accurate(endpoints):
    curve = DC(monthly_nodes(40), interpolation="spline", convention="act365f",
               endpoints=endpoints)
    day15 = D0 + timedelta(days=15)
    assert curve.discount_factor(day15) == pytest.approx(math.exp(-0.003 * 15 / 365), abs=1e-6)
    # The same figures after the rebuild of a document read.
    again = DC.from_json(curve.to_json())
    assert again.discount_factor(day15) == curve.discount_factor(day15)


@pytest.mark.parametrize("count", [60, 80, 400])
@pytest.mark.parametrize("make", [
    lambda nodes: DC(nodes, interpolation="spline"),
    lambda nodes: DC(nodes, interpolation="spline", endpoints="natural"),
    lambda nodes: LC({d: 0.003 for d in nodes}, interpolation="spline", convention="act365f"),
    lambda nodes: curves.ForwardCurve({d: 0.003 / 365 for d in nodes}, interpolation="spline"),
    lambda nodes: DC.from_json(with_nodes_of(DC(monthly_nodes(40), interpolation="spline"),
                                             DC(nodes))),
], ids=["discount", "natural", "line", "forward", "document"])
def test_spline_of_many_nodes_is_exact_on_a_flat_curve(count, make):
    # On the knots of the end condition a flat curve stays flat whatever the node count: the
    # old knots were refused from about 41 nodes, and 60 gave 1.01 at day 15.
    curve = make(monthly_nodes(count))
    for k in (15, 400, 30 * count - 45):
        assert curve.discount_factor(D0 + timedelta(days=k)) == pytest.approx(
            math.exp(-0.003 * k / 365), abs=1e-14)


def test_spline_on_knot_dates_too_ill_conditioned_is_refused():
    # Knot dates lay their knots evenly by position; on the node dates of 60 monthly nodes the
    # system is past use.
    nodes = monthly_nodes(60)
    with pytest.raises(ValueError) as e:
        DC(nodes, interpolation="spline", t=list(nodes))
    assert str(e.value).startswith(refusal(60)), str(e.value)
    assert str(e.value).endswith(
        "the knot dates t lay knots these nodes cannot fix: leave t out (the knots then follow "
        "the end condition) or give knot dates between the node dates")


def test_a_spline_on_its_own_knots_stays_sound_where_its_tables_are_rebuilt():
    # Knots between the nodes make a sound system of 60 nodes, and every rebuild (document,
    # transform, solver step) lays the same knots; only roll, which makes a new node set, lays
    # the knots of its end condition.
    nodes = monthly_nodes(60)
    dates = list(nodes)
    knots = dates[:1] + [d + timedelta(days=15) for d in dates[1:-1]] + dates[-1:]
    curve = DC(nodes, interpolation="spline", t=knots, convention="act365f")
    days = (15, 400, 1700)
    for k in days:
        assert curve.discount_factor(D0 + timedelta(days=k)) == pytest.approx(
            math.exp(-0.003 * k / 365), abs=1e-14)
    deposit = I.PyDeposit(D0, dates[1])
    for rebuilt in [curve.shift(0.0), DC.from_json(curve.to_json()),
                    curves.CompositeCurve([curve]).shift(0.0),
                    S.PySolver([curve], [(deposit, deposit.rate(curve))]).get_curve(0)]:
        assert [rebuilt.discount_factor(D0 + timedelta(days=k)) for k in days] == \
            [curve.discount_factor(D0 + timedelta(days=k)) for k in days]
    assert curve.translate(3).discount_factor(D0 + timedelta(days=403)) == pytest.approx(
        curve.discount_factor(D0 + timedelta(days=400)), abs=1e-14)
    # The bootstrap takes the curve: it goes on to count the instruments against the nodes.
    with pytest.raises(ValueError, match="^Bootstrap instrument count mismatch"):
        S.bootstrap([curve], [{"instrument": deposit, "target": 0.3}], 0)
    # roll lays the knots of the end condition on the new node dates.
    rolled = curve.roll(10)
    assert rolled.discount_factor(D0 + timedelta(days=400)) == pytest.approx(
        math.exp(-0.003 * 390 / 365), abs=1e-14)
