import math
from datetime import date, datetime, timedelta

import numpy as np
import pytest

from korb._korb_ext import autodiff, calendar, curves
from finite_diff import check_derivatives
from option_names import DAY_COUNT_NAMES, unknown

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
FC = curves.ForwardCurve
D0, D1, D2 = date(2025, 1, 1), date(2025, 7, 1), date(2026, 1, 1)
SCHEMES = ["log_linear", "linear", "linear_zero_rate", "flat_forward", "flat_backward", "spline",
           "natural_cubic", "log_cubic", "hermite", "monotone_cubic", "convex_monotone"]
TWENTY = [D0 + timedelta(days=37 * i - 40) for i in range(20)]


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
    # Dual nodes integrate the forward as float nodes do: the same real part to the last bit.
    nodes = fwd_nodes()
    c = FC(nodes, interpolation=scheme)
    duals = {d: Dual(f"v{i}", v) for i, (d, v) in enumerate(nodes.items())}
    d = FC(duals, interpolation=scheme)
    for q in (date(2025, 2, 10), D1, date(2025, 11, 11), date(2026, 6, 1)):
        x, y = c.discount_factor(q), d.discount_factor(q)
        assert type(x) is float and type(y) is Dual
        assert float(y) == x
    assert type(d.discount_factor(D0)) is float


@pytest.mark.parametrize("scheme", SCHEMES)
def test_forward_curve_node_gradients_match_central_differences(scheme):
    dates, values = list(fwd_nodes()), list(fwd_nodes().values())

    def df(*v):
        return FC(dict(zip(dates, v)), interpolation=scheme).discount_factor(date(2025, 8, 20))

    check_derivatives(df, values, Dual, rel=1e-7, h=1e-7)


# The forward of a scheme is a cubic (or the exponential of one) between neighbouring breaks, and
# a LineCurve of the same scheme and nodes in the day count "one" shows it at every whole date as
# -ln(DF): four such dates fix the cubic, whose integral is then exact.
def sampled_integral(scheme, nodes, breaks, end, t=None, log=False):
    line = curves.LineCurve(nodes, interpolation=scheme, convention="one", t=t)
    breaks = sorted(set(breaks))
    total = 0.0
    for a, b in zip(breaks, breaks[1:]):
        if a >= end:
            break
        xs = [round(i * (b - a).days / 3) for i in range(4)]
        ys = [-math.log(line.discount_factor(a + timedelta(days=x))) for x in xs]
        cubic = np.polynomial.Polynomial.fit(xs, np.log(ys) if log else ys, 3).convert()
        part = (min(b, end) - a).days
        if log:
            z, w = np.polynomial.legendre.leggauss(40)
            total += part / 2 * float(np.sum(w * np.exp(cubic(part / 2 * (z + 1)))))
        else:
            total += float(cubic.integ()(part))
    return total


def closed_form_integral(scheme, nodes, end):
    dates, values = list(nodes), list(nodes.values())
    total = 0.0
    for (a, fa), (b, fb) in zip(zip(dates, values), zip(dates[1:], values[1:])):
        if a >= end:
            break
        days, part = (b - a).days, (min(b, end) - a).days
        slope = (fb - fa) / days
        if scheme in ("linear", "linear_zero_rate"):
            total += part * (fa + (fa + slope * part)) / 2
        elif scheme == "flat_forward":
            total += part * fa
        elif scheme == "flat_backward":
            total += part * fb
        else:  # log_linear: the exponential of a line, integrated in closed form
            k = math.log(fb / fa) / days
            total += fa * math.expm1(k * part) / k
    return total


QUERIES = [date(2025, 1, 26), date(2025, 3, 1), date(2025, 5, 17), D1, date(2025, 12, 30)]


@pytest.mark.parametrize("scheme", SCHEMES)
def test_forward_curve_integrates_the_scheme_exactly(scheme):
    nodes = fwd_nodes()
    c = FC(nodes, interpolation=scheme)
    for q in QUERIES:
        if scheme in ("linear", "linear_zero_rate", "flat_forward", "flat_backward", "log_linear"):
            exact = closed_form_integral(scheme, nodes, q)
        else:
            exact = sampled_integral(scheme, nodes, list(nodes), q,
                                     log=scheme in ("log_cubic", "convex_monotone"))
        assert math.isclose(-math.log(c.discount_factor(q)), exact, rel_tol=1e-9), q


def test_forward_curve_spline_integrates_from_knot_to_knot():
    # Knot dates inside the node intervals: the spline's pieces end at knots, not at nodes.
    nodes = fwd_nodes()
    t = [D0, date(2025, 2, 1), date(2025, 4, 15), date(2025, 8, 15), D2]
    c = FC(nodes, interpolation="spline", t=t)
    for q in QUERIES:
        exact = sampled_integral("spline", nodes, list(nodes) + t, q, t=t)
        assert math.isclose(-math.log(c.discount_factor(q)), exact, rel_tol=1e-9), q


def test_forward_curve_natural_cubic_matches_quantlib():
    ql = pytest.importorskip("QuantLib")
    nodes = fwd_nodes()
    qd = [ql.Date(d.day, d.month, d.year) for d in nodes]
    ql.Settings.instance().evaluationDate = qd[0]
    # QuantLib's forwards are per year of act365f, the curve's per day.
    ref = ql.NaturalCubicForwardCurve(qd, [365 * v for v in nodes.values()], ql.Actual365Fixed())
    c = FC(nodes, interpolation="natural_cubic")
    for q in QUERIES:
        assert math.isclose(c.discount_factor(q), ref.discount(ql.Date(q.day, q.month, q.year)),
                            rel_tol=1e-14), q
    # A 25-day zero rate: 0.0374562 before the integral took the real quadrature points.
    q = D0 + timedelta(days=25)
    assert math.isclose(c.zero_rate(D0, q),
                        ref.zeroRate(ql.Date(q.day, q.month, q.year), ql.Actual365Fixed(),
                                     ql.Continuous).rate(), rel_tol=1e-12)


# Nodes days apart beside nodes years apart, with smooth forwards, forwards alternating 0.1% and
# 7% a year, and forwards that differ in the ninth digit (a log-linear slope near 0).
HARD_DAYS = (0, 10, 45, 120, 300, 730, 1826)
HARD_FORWARDS = {
    "smooth": (1e-4, 1.2e-4, 0.8e-4, 1.1e-4, 1.3e-4, 1.25e-4, 1.4e-4),
    "alternating": tuple((0.001 if i % 2 == 0 else 0.07) / 365 for i in range(7)),
    "near-flat": tuple(1e-4 * (1 + 1e-9 * (i % 3)) for i in range(7)),
}
HARD_ENDS = HARD_DAYS[1:] + (1, 5, 77, 200, 500, 1500)


@pytest.mark.parametrize("scheme, ulps", [("log_linear", 2), ("convex_monotone", 2),
                                          ("natural_cubic", 2), ("log_cubic", 48)])
@pytest.mark.parametrize("case", list(HARD_FORWARDS))
def test_forward_curve_integral_is_exact_to_rounding(scheme, ulps, case):
    # Against the integral of the scheme's forward in 40 digits: a discount factor a few units
    # of the float spacing (times the integral, where above 1) from exp(-integral). The
    # log_cubic forward is the exponential of a spline that swings far on the alternating
    # forwards (its integral reaches 96), whose own values lose some 40 units to rounding.
    fi = pytest.importorskip("forward_integrals")
    forwards = HARD_FORWARDS[case]
    c = FC({D0 + timedelta(d): v for d, v in zip(HARD_DAYS, forwards)}, interpolation=scheme)
    for end in HARD_ENDS:
        exact = fi.exact_integral(scheme, HARD_DAYS, forwards, end)
        assert fi.ulps_off(c.discount_factor(D0 + timedelta(end)), exact) < ulps, end


@pytest.mark.parametrize("forwards", [(1e-4, 1e-4 * (1 + 1e-9), 1.3e-4), (1e-4, 3e-3, 1e-5)],
                         ids=["near-flat", "steep"])
@pytest.mark.parametrize("dual_cls", [Dual, Dual2])
def test_forward_curve_log_linear_derivatives(forwards, dual_cls):
    # The closed form's derivatives, near a slope of 0 and far from it.
    def df(*v):
        return FC(dict(zip([D0, D1, D2], v)), interpolation="log_linear").discount_factor(
            date(2025, 9, 1))

    check_derivatives(df, list(forwards), dual_cls, rel=1e-7, h=1e-8)


@pytest.mark.parametrize("scheme", SCHEMES)
def test_dual_forward_curves_have_the_float_curves_real_parts(scheme):
    # Every day of ten years: Dual and Dual2 nodes give the float curve's discount factor to the
    # last bit.
    days = (0, 7, 30, 91, 365, 1095, 3650)
    forwards = (3e-6, 2e-4, 2e-5, 1.5e-4, 1e-5, 1.2e-4, 3e-4)
    dates = [D0 + timedelta(d) for d in days]
    c = FC(dict(zip(dates, forwards)), interpolation=scheme)
    duals = [FC({d: kind(f"v{i}", v) for i, (d, v) in enumerate(zip(dates, forwards))},
                interpolation=scheme) for kind in (Dual, Dual2)]
    for k in range(1, days[-1] + 29):
        q = D0 + timedelta(k)
        x = c.discount_factor(q)
        assert [d.discount_factor(q).real for d in duals] == [x, x], q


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
     r"^Unknown spline endpoint: 'Natural'\. Use: 'not_a_knot', 'natural'$"),
    ({"id": 3}, TypeError, None),
    ({"calendar": 3}, TypeError, r"^argument 'calendar'"),
    ({"t": "2025-01-01"}, TypeError, None),
])
def test_forward_curve_argument_errors(kwargs, exc, message):
    with pytest.raises(exc, match=message):
        FC(fwd_nodes(), **kwargs)


def test_convex_monotone_forward_curve_needs_three_nodes():
    # Its integrals evaluate the scheme between the nodes, which takes three of them.
    two = {D0: 0.0001, D1: 0.0002}
    too_few = "^nodes: 'convex_monotone' interpolation needs at least 3 nodes, got 2"
    with pytest.raises(ValueError, match=too_few + "$"):
        FC(two, interpolation="hagan_west")
    text = FC(two).to_json().replace('"flat_forward"', '"convex_monotone"')
    with pytest.raises(ValueError, match=too_few + r" at line 1 column \d+$"):
        FC.from_json(text)
    # Nested as the forward base of a spread curve.
    spread = SC(FC(two).to_json(), spreads()).to_json().replace('{"Discount"', '{"Forward"')
    assert SC.from_json(spread).discount_factor(D2) > 0.0
    with pytest.raises(ValueError, match=too_few + r" at line 1 column \d+$"):
        SC.from_json(spread.replace('"flat_forward"', '"convex_monotone"'))
    # One node has no interval to evaluate; three are enough.
    one = FC({D0: 0.0001}, interpolation="convex_monotone")
    assert one.discount_factor(D1) == math.exp(-181 * 0.0001)
    three = FC(dict(list(fwd_nodes().items())[:3]), interpolation="convex_monotone")
    assert FC.from_json(three.to_json()).discount_factor(D2) == three.discount_factor(D2)


def test_forward_curve_bus252_zero_rate_is_a_value_error():
    c = FC(fwd_nodes(), convention="bus252")
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar, which zero_rate"):
        c.zero_rate(D0, D1)


# ---- SpreadCurve and TurnOfYearCurve -------------------------------------------------------

SC, TY = curves.SpreadCurve, curves.TurnOfYearCurve
BASE_MESSAGE = ("Could not parse base curve JSON. Must be a valid DiscountCurve, LineCurve, or "
                "ForwardCurve JSON.")


def base():
    return curves.DiscountCurve({D0: 1.0, D1: 0.985, D2: 0.97}, convention="act365f")


def spreads():
    return {D2: 0.002, D0: 0.001}


def test_issue_examples():
    c = curves.DiscountCurve({date(2025, 1, 1): 0.99, date(2025, 7, 1): 0.97})
    s = SC(c.to_json(), {date(2025, 1, 1): 0.001, date(2026, 1, 1): 0.001})
    assert repr(s) == "SpreadCurve(id='spread_curve', mode='additive')"
    a = curves.DiscountCurve({date(2025, 1, 1): 1.0, date(2026, 1, 1): 0.97})
    b = curves.DiscountCurve({date(2025, 1, 1): 1.0, date(2026, 1, 1): 0.99})
    cc = curves.CompositeCurve([a, b])
    dm = date(2025, 6, 1)
    assert repr(cc) == "CompositeCurve(id='composite', n_curves=2)"
    assert abs(cc.discount_factor(dm) - a.discount_factor(dm) * b.discount_factor(dm)) < 1e-15


def test_spread_curve_values_and_modes():
    assert SC.__text_signature__ == (
        '(base_json, spread_nodes, /, mode="additive", spread_interpolation="linear", '
        'convention="act365f", id="spread_curve")')
    b = base()
    add = SC(b.to_json(), spreads())
    q = date(2025, 9, 9)
    s = 0.001 + 0.001 * (q - D0).days / (D2 - D0).days
    assert math.isclose(add.discount_factor(q), b.discount_factor(q) * math.exp(-s * (q - D0).days / 365),
                        rel_tol=1e-15)
    for text in ("ADD", "Mult", "MULTIPLICATIVE", "mul"):
        other = SC(b.to_json(), spreads(), mode=text, id="x")
        assert other.discount_factor(q) == add.discount_factor(q)
        assert other.zero_rate(D0, q) == add.zero_rate(D0, q)
    assert repr(SC(b.to_json(), spreads(), mode="Mult", id="x")) == (
        "SpreadCurve(id='x', mode='multiplicative')")
    with pytest.raises(ValueError, match="counts no time from"):
        add.zero_rate(q, q)
    assert add.forward_rate(D0, q) == add.zero_rate(D0, q)
    doc = add.to_json()
    assert '"id":"spread_curve_spread"' in doc and '"modifier":"ModifiedFollowing"' in doc
    # Dual spread nodes carry their derivatives through.
    dual = SC(b.to_json(), {D0: Dual("s0", 0.001), D2: Dual("s1", 0.002)})
    assert type(dual.discount_factor(q)) is Dual and float(dual.discount_factor(q)) == add.discount_factor(q)


def test_base_reader_kinds():
    line = curves.LineCurve({D0: 0.03, D2: 0.03}, convention="act365f")
    fwd = FC({D0: 0.0001, D2: 0.0001})
    q = date(2025, 5, 5)
    zero = {D0: 0.0, D2: 0.0}
    # An untagged document is read as discount factors whatever wrote it.
    as_df = SC(line.to_json(), zero)
    assert as_df.discount_factor(q) == 0.03
    assert '"base":{"Discount"' in SC.from_json(as_df.to_json()).to_json()
    # The tagged forms keep the kind.
    tagged_line = SC('{"Line": ' + line.to_json() + "}", zero)
    assert tagged_line.discount_factor(q) == line.discount_factor(q)
    tagged_fwd = TY('{"Forward": ' + fwd.to_json() + "}", {})
    assert tagged_fwd.discount_factor(q) == fwd.discount_factor(q)
    assert '"inner":{"Forward"' in tagged_fwd.to_json()
    for text in ("{}", "not json", '"Discount"', '{"Curve": ' + line.to_json() + "}"):
        for make in (lambda t: SC(t, zero, mode="bogus"), lambda t: TY(t, {1: 2})):
            with pytest.raises((ValueError, TypeError)) as e:
                make(text)
            if e.type is ValueError:
                assert str(e.value) == BASE_MESSAGE


@pytest.mark.parametrize("kwargs, exc, message", [
    ({"mode": "additive "}, ValueError,
     "Unknown spread mode: 'additive '. Use: 'additive', 'multiplicative'"),
    ({"mode": "multiply", "convention": "bogus"}, ValueError,
     "Unknown spread mode: 'multiply'. Use: 'additive', 'multiplicative'"),
    ({"convention": "act/360", "spread_interpolation": "bogus"}, ValueError,
     unknown("day count convention", "act/360", DAY_COUNT_NAMES)),
    ({"spread_interpolation": "cubic"}, ValueError, None),
    ({"id": 1}, TypeError, None),
    ({"mode": None}, TypeError, None),
])
def test_spread_curve_argument_errors(kwargs, exc, message):
    with pytest.raises(exc) as e:
        SC(base().to_json(), spreads(), **kwargs)
    if message is not None:
        assert str(e.value) == message


def test_spread_nodes_are_read_after_mode_and_convention():
    with pytest.raises(ValueError, match="^nodes dict must not be empty$"):
        SC(base().to_json(), {})
    with pytest.raises(TypeError):
        SC(base(), spreads())  # base_json must be a str


FRI, SAT, MON = date(2025, 12, 26), date(2025, 12, 27), date(2025, 12, 29)


def test_turn_of_year_bumps():
    assert TY.__text_signature__ == (
        '(inner_json, bumps, /, convention="act365f", calendar=None, id="toy_curve")')
    b = base()
    t = TY(b.to_json(), {FRI: 10})
    assert repr(t) == "TurnOfYearCurve(id='toy_curve', bumps=1)"
    for d, days in ((date(2025, 12, 1), 0), (FRI, 0), (SAT, 1), (MON, 3), (date(2026, 3, 1), 3)):
        assert t.discount_factor(d) == b.discount_factor(d) * math.exp(-(10 / 10000 * (days / 365)))
    empty = TY(b.to_json(), {}, id="e")
    assert repr(empty) == "TurnOfYearCurve(id='e', bumps=0)"
    assert all(empty.discount_factor(d) == b.discount_factor(d) for d in TWENTY)
    with pytest.raises(ValueError, match="counts no time from"):
        t.zero_rate(MON, MON)
    # A holiday on the day after the turn extends the period to the next business day.
    cal = calendar.BusinessCalendar.new_custom(["2025-12-30"], [5, 6])
    h = TY(b.to_json(), {MON: 10}, calendar=cal)
    q = date(2026, 1, 5)
    assert h.discount_factor(q) == b.discount_factor(q) * math.exp(-(10 / 10000 * (2 / 365)))


@pytest.mark.parametrize("bumps", [{"2025-12-26": 10}, {FRI: "10"}, [(FRI, 10)]])
def test_turn_of_year_bump_type_errors(bumps):
    with pytest.raises(TypeError, match="bumps"):
        TY(base().to_json(), bumps)


def test_layered_queries_take_dates_only():
    for c in (SC(base().to_json(), spreads()), TY(base().to_json(), {FRI: 1})):
        with pytest.raises(TypeError):
            c.zero_rate(D0, "1Y")
        with pytest.raises(TypeError):
            c.discount_factor("1Y")
        assert not hasattr(c, "shift")


# ---- JSON round trips -----------------------------------------------------------------------

def round_trip_cases():
    fwd_cases = [FC(fwd_nodes(), interpolation=s) for s in SCHEMES]
    cubic = ["spline", "natural_cubic", "log_cubic", "hermite", "monotone_cubic"]
    dcs = {s: curves.DiscountCurve({D0: 1.0, date(2025, 4, 1): 0.99, D1: 0.985,
                                    date(2025, 10, 1): 0.978, D2: 0.97}, interpolation=s)
           for s in ["log_linear"] + cubic}
    lcs = {s: curves.LineCurve({D0: 0.02, date(2025, 4, 1): 0.021, D1: 0.022,
                                date(2025, 10, 1): 0.0215, D2: 0.023}, interpolation=s)
           for s in ["linear"] + cubic}
    five = {D0: 0.001, date(2025, 4, 1): 0.0012, D1: 0.0015, date(2025, 10, 1): 0.0014, D2: 0.002}
    spread_cases = [SC(dcs[s].to_json(), five, spread_interpolation=s) for s in cubic]
    spread_cases.append(SC('{"Forward": ' + fwd_cases[6].to_json() + "}", spreads(), mode="mult"))
    # An untagged text reads as a discount curve, whose spline runs through logarithms: a line
    # curve's spline text is tagged (below), so the spline base here is a discount curve's.
    toy_cases = [TY((dcs if s == "spline" else lcs)[s].to_json(), {FRI: 5, date(2025, 3, 31): 2})
                 for s in cubic]
    toy_cases.append(TY('{"Line": ' + lcs["spline"].to_json() + "}", {FRI: 5},
                        calendar=calendar.BusinessCalendar("LDN")))
    comp_cases = [curves.CompositeCurve(list(dcs.values())),
                  curves.CompositeCurve(list(lcs.values()), id="lines")]
    return fwd_cases + spread_cases + toy_cases + comp_cases


@pytest.mark.parametrize("curve", round_trip_cases(), ids=repr)
def test_json_round_trip(curve):
    back = type(curve).from_json(curve.to_json())
    assert back.to_json() == curve.to_json() and repr(back) == repr(curve)
    for d in TWENTY:
        assert back.discount_factor(d) == curve.discount_factor(d)
    assert back.zero_rate(D0, D2) == curve.zero_rate(D0, D2)


def test_json_documents_edge_cases():
    # Dual nodes are written as real parts and read back as floats.
    d = FC({D0: Dual("a", 0.0001), D1: Dual("b", 0.0002)})
    back = FC.from_json(d.to_json())
    assert type(back.discount_factor(D2)) is float
    assert math.isclose(back.discount_factor(D2), float(d.discount_factor(D2)), rel_tol=1e-14)
    # An empty composite document reads; it answers 1.0 and 0.0.
    empty = curves.CompositeCurve.from_json('{"curves": {"Discount": []}, "id": "e"}')
    assert empty.discount_factor(D1) == 1.0 and empty.zero_rate(D0, D1) == 0.0
    # A turn-of-year document without its calendar key, and with an empty bump list.
    inner = '{"Discount": ' + base().to_json() + "}"
    t = TY.from_json('{"inner": ' + inner + ', "bumps": [], "convention": "Act365F", "id": "t"}')
    assert t.discount_factor(D2) == base().discount_factor(D2) and '"calendar":null' in t.to_json()


@pytest.mark.parametrize("cls, text, message", [
    (SC, '{"base": "Discount", "spread": {}, "mode": "Additive", "convention": "Act365F", "id": "x"}',
     "invalid type: unit variant, expected newtype variant"),
    (SC, '{"base": {"Curve": {}}}', "unknown variant `Curve`, expected one of `Discount`, `Line`, `Forward`"),
    (SC, '[{"Discount": %s}]' % base().to_json(),
     "invalid length 1, expected struct SpreadCurve with 5 elements"),
    (TY, '[{"Line": %s}]' % base().to_json(),
     "invalid length 1, expected struct TurnOfYearCurve with 5 elements"),
    (curves.CompositeCurve, '[{"Line": []}]',
     "invalid length 1, expected struct CompositeCurve with 2 elements"),
    (curves.CompositeCurve, '{"id": "x"}', "missing field `curves`"),
    (curves.CompositeCurve, '{"curves": {"Forward": []}, "id": "x"}',
     "unknown variant `Forward`, expected `Discount` or `Line`"),
])
def test_json_reading_errors(cls, text, message):
    with pytest.raises(ValueError) as e:
        cls.from_json(text)
    assert str(e.value).startswith(message + " at line 1 column")


def test_json_mode_and_bump_forms_are_strict():
    s = SC(base().to_json(), spreads()).to_json()
    with pytest.raises(ValueError, match="^unknown variant `multiplicative`, expected `Additive` or `Multiplicative`"):
        SC.from_json(s.replace('"Additive"', '"multiplicative"'))
    t = TY(base().to_json(), {FRI: 10}).to_json()
    for bad in ('[["2025-12-26",10.0,1]]', '[{"2025-12-26":10.0}]'):
        with pytest.raises(ValueError):
            TY.from_json(t.replace('[["2025-12-26",10.0]]', bad))
