import math
from datetime import date, timedelta

import numpy as np
import pytest

from korb._korb_ext import autodiff, calendar, curves, fx, instruments

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
NS, NSS, SW = curves.NelsonSiegel, curves.NelsonSiegelSvensson, curves.SmithWilson
CR, FXI, IRI = curves.CreditImpliedCurve, curves.FXImpliedCurve, curves.IRImpliedCurve
DC, LC = curves.DiscountCurve, curves.LineCurve
B = date(2024, 1, 1)
D0, D1 = date(2025, 1, 1), date(2026, 1, 1)


def after(days, base=B):
    return base + timedelta(days)


def test_issue_examples():
    ns = NS(0.03, -0.01, 0.01, 1.5, date(2024, 1, 1))
    assert repr(ns) == "NelsonSiegel(id='')" and ns.discount_factor(date(2024, 1, 1)) == 1.0
    cr = CR({date(2025, 1, 1): 0.02})
    assert repr(cr) == "CreditImpliedCurve(id='credit_curve', nodes=1, recovery_rate=0.4)"
    assert math.isclose(cr.survival_probability(date(2025, 12, 27)), math.exp(-0.02), rel_tol=1e-15)


def test_classes_in_the_submodule():
    order = ["DiscountCurve", "LineCurve", "CreditImpliedCurve", "CompositeCurve",
             "FXImpliedCurve", "NelsonSiegel", "NelsonSiegelSvensson", "SmithWilson",
             "IRImpliedCurve"]
    assert [n for n in curves.__all__ if n in order] == order
    sigs = {
        NS: '(beta0, beta1, beta2, tau, base_date, convention="act365f", id="")',
        NSS: '(beta0, beta1, beta2, beta3, tau1, tau2, base_date, convention="act365f", id="")',
        SW: '(dates, rates, ufr, alpha, base_date, convention="act365f", id="")',
        CR: '(nodes, convention="act360", recovery_rate=0.4, id="credit_curve")',
        FXI: "(cashflow_ccy, collateral_ccy, fx_rates, fx_settlements, collateral_curve, "
             "cashflow_curve, id=None)",
        IRI: '(source, ref_date, tenors, calendar, convention="act365f")',
    }
    for cls, sig in sigs.items():
        assert cls.__module__ == "korb._korb_ext.curves"
        assert cls.__text_signature__ == sig
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})
    # Each method's docstring leads with its text signature; the text after it says what it does.
    assert NS.shift.__doc__.startswith("shift($self, bp)\n\nA new curve with bp/10000 added to beta0")
    assert NSS.roll.__doc__.startswith("roll($self, days)\n\nThe same as translate(days)")
    assert SW.shift.__doc__.startswith("shift($self, bp)\n\nA new curve refitted")
    assert CR.survival_probability.__doc__.startswith("survival_probability($self, date)\n\n")
    assert IRI.tenor_labels.__doc__.startswith("tenor_labels($self)\n\n")
    assert not hasattr(FXI, "roll") and not hasattr(CR, "roll") and not hasattr(IRI, "shift")


# ---- Nelson-Siegel and Svensson ----------------------------------------------------------


@pytest.mark.parametrize("curve, df", [
    (NS(0.04, -0.02, 0.02, 2, B), 0.9368006),
    (NSS(0.04, -0.02, 0.02, 0.01, 2, 5, B), 0.9339219),
    (NSS(0.04, -0.02, 0.02, 0.0, 2, 5, B), 0.9368006),
])
def test_nelson_siegel_values(curve, df):
    d = after(730)
    assert math.isclose(curve.discount_factor(d), df, abs_tol=5e-8)
    expected = -math.log(curve.discount_factor(d)) / 2
    assert math.isclose(curve.zero_rate(B, d), expected, rel_tol=1e-13)
    assert curve.forward_rate(B, d) == curve.zero_rate(B, d)
    assert curve.zero_rate(d, d) == 0.0 and type(curve.zero_rate(d, d)) is float
    assert curve.discount_factor(after(-365)) > 1.0


def test_nelson_siegel_duals_and_transforms():
    c = NS(Dual("b0", 0.04), -0.02, 0.02, Dual("tau", 2.0), B, id="x")
    assert type(c.discount_factor(B)) is float and c.discount_factor(B) == 1.0
    df = c.discount_factor(after(730))
    assert type(df) is Dual and sorted(df.vars) == ["b0", "tau"]
    g = dict(zip(df.vars, df.gradient()))
    assert math.isclose(g["b0"], -2 * df.real, rel_tol=1e-14)
    s = c.shift(25)
    assert s is not c and repr(s) == "NelsonSiegel(id='x')"
    assert math.isclose(s.zero_rate(B, after(730)).real, c.zero_rate(B, after(730)).real + 0.0025,
                        rel_tol=1e-12)
    assert type(s.discount_factor(after(1))) is Dual
    t = c.translate(10)
    pairs = ((t.discount_factor(after(740)), c.discount_factor(after(730))),
             (c.roll(-30).discount_factor(after(700)), c.translate(-30).discount_factor(after(700))))
    for a, b in pairs:
        assert (a.real, a.vars, list(a.gradient())) == (b.real, b.vars, list(b.gradient()))
    assert type(c.translate(0)) is NS and c.translate(0) is not c
    q = NSS(0.04, Dual2("b1", -0.02), 0.02, 0.01, 2, 5, B)
    assert type(q.shift(1).discount_factor(after(9))) is Dual2


def test_nelson_siegel_argument_errors():
    with pytest.raises(ValueError, match="^tau must be positive, got 0$"):
        NS(0.04, -0.02, 0.02, 0.0, B)
    with pytest.raises(ValueError, match="^tau must be positive$"):
        NS(0.04, -0.02, 0.02, Dual("t", -1.0), B)
    with pytest.raises(ValueError, match="^tau1 must be positive$"):
        NSS(0.04, -0.02, 0.02, 0.01, 0, 0, B)
    with pytest.raises(ValueError, match="^tau2 must be positive$"):
        NSS(0.04, -0.02, 0.02, 0.01, 1, -1, B)
    # The convention is parsed before the record is built, the base date before the parameters.
    with pytest.raises(ValueError, match="^Unknown day count convention: 'act/360'"):
        NS(0.04, -0.02, 0.02, 0.0, B, convention="act/360")
    with pytest.raises(ValueError, match="^Parameter must be float, Dual, or Dual2$"):
        NS("0.04", -0.02, 0.02, 2, B)
    with pytest.raises(TypeError):
        NS("0.04", -0.02, 0.02, 2, "2024-01-01")
    with pytest.raises(TypeError):
        NS(0.04, -0.02, 0.02, 2, B, convention=None)
    with pytest.raises(TypeError):
        NS(0.04, -0.02, 0.02, 2, B, 1.0, extra=1)
    c = NS(0.04, -0.02, 0.02, 2, B, convention="bus252")
    with pytest.raises(TypeError):
        c.zero_rate("1Y", "2Y")
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar, which "
                       "discount_factor does not pass to its year fractions$"):
        c.discount_factor(after(3))
    with pytest.raises(ValueError, match="^parameters cannot mix Dual and Dual2 values$"):
        NS(Dual("a", 0.04), Dual2("b", -0.02), 0.02, 2, B)


# ---- Smith-Wilson ------------------------------------------------------------------------


def test_smith_wilson_one_point():
    c = SW([after(730)], [0.03], 0.042, 0.1, B)
    assert repr(c) == "SmithWilson(id='', ufr=0.042, alpha=0.1)"
    whole = SW((after(30),), (0.01,), 0.042, 1.0, B, id="s")
    assert repr(whole) == "SmithWilson(id='s', ufr=0.042, alpha=1)"
    assert math.isclose(c.discount_factor(after(365)), 0.97078726, abs_tol=5e-9)
    assert math.isclose(c.zero_rate(B, after(3650)), 0.0336578, abs_tol=5e-8)
    assert math.isclose(c.zero_rate(B, after(18250)), 0.0394280, abs_tol=5e-8)
    assert c.discount_factor(B) == 1.0 and c.discount_factor(after(-9)) == 1.0
    assert c.forward_rate(B, after(99)) == c.zero_rate(B, after(99))
    assert c.zero_rate(after(5), after(5)) == 0.0
    for out in (c.shift(0), c.translate(3), c.roll(3)):
        assert type(out) is SW and out is not c
    assert c.roll(10).discount_factor(after(375)) == c.translate(10).discount_factor(after(375))
    assert math.isclose(c.shift(25).zero_rate(B, after(730)), 0.0325, rel_tol=1e-12)
    with pytest.raises(TypeError):
        c.zero_rate("1Y", "2Y")


def test_smith_wilson_is_the_textbook_wilson_fit():
    # Five market zero rates solved for the weights of the Wilson function
    # W(t, u) = e^(-ufr (t + u)) (alpha min - e^(-alpha max) (e^(alpha min) - e^(-alpha min)) / 2);
    # the curve reprices the market points and reaches the ultimate forward rate far out.
    days, rates = [365, 730, 1825, 3650, 7300], [0.02, 0.025, 0.03, 0.032, 0.035]
    ufr, alpha = 0.042, 0.12

    def w(t, u):
        lo, hi = min(t, u), max(t, u)
        return math.exp(-ufr * (t + u)) * (
            alpha * lo - math.exp(-alpha * hi) * (math.exp(alpha * lo) - math.exp(-alpha * lo)) / 2)

    ts = [d / 365 for d in days]
    weights = np.linalg.solve(np.array([[w(t, u) for u in ts] for t in ts]),
                              np.array([math.exp(-r * t) - math.exp(-ufr * t)
                                        for r, t in zip(rates, ts)]))
    c = SW([after(d) for d in days], rates, ufr, alpha, B, convention="act365f")
    for d in (100, 500, 1825, 4000, 9000, 20000, 40000):
        t = d / 365
        by_hand = math.exp(-ufr * t) + sum(z * w(t, u) for z, u in zip(weights, ts))
        assert c.discount_factor(after(d)) == pytest.approx(by_hand, rel=1e-14)
    for d, r in zip(days, rates):
        assert c.zero_rate(B, after(d)) == pytest.approx(r, rel=1e-12)
    assert c.forward_rate(after(54750), after(55115)) == pytest.approx(ufr, abs=1e-4)


@pytest.mark.parametrize("alpha", [24.0, 60.0, 1000.0])
def test_smith_wilson_of_fast_convergence_is_the_exact_wilson_fit(alpha):
    # alpha x 30 years is past the range of exp: the fit and its discount factors against the
    # textbook Wilson function taken to 50 digits.
    mpmath = pytest.importorskip("mpmath")
    days, rates, ufr = [365, 1826, 5479, 10958], [0.02, 0.022, 0.024, 0.025], 0.042
    with mpmath.workdps(50):
        a, u_ = mpmath.mpf(alpha), mpmath.mpf(ufr)

        def w(t, u):
            lo, hi = min(t, u), max(t, u)
            return mpmath.exp(-u_ * (t + u)) * (a * lo - mpmath.exp(-a * hi) * mpmath.sinh(a * lo))

        ts = [mpmath.mpf(d) / 365 for d in days]
        weights = mpmath.lu_solve(
            mpmath.matrix([[w(t, u) for u in ts] for t in ts]),
            mpmath.matrix([mpmath.exp(-mpmath.mpf(r) * t) - mpmath.exp(-u_ * t)
                           for r, t in zip(rates, ts)]))
        exact = {d: float(mpmath.exp(-u_ * (mpmath.mpf(d) / 365)) + sum(
                     z * w(mpmath.mpf(d) / 365, u) for z, u in zip(weights, ts)))
                 for d in (100, 1826, 9125, 10958, 27375, 40000)}
    c = SW([after(d) for d in days], rates, ufr, alpha, B, convention="act365f")
    for d, df in exact.items():
        assert c.discount_factor(after(d)) == pytest.approx(df, rel=1e-12, abs=0)


def test_smith_wilson_errors():
    with pytest.raises(ValueError, match="dates and rates must have same length"):
        SW([after(1), after(2), after(3)], [0.01, 0.02], 0.042, 0.1, B)
    with pytest.raises(ValueError, match="dates and rates must have same length"):
        SW([], [0.01], 0.042, 0.1, B)
    with pytest.raises(ValueError, match="^Must provide at least one market point$"):
        SW([], [], 0.042, 0.1, B)
    with pytest.raises(ValueError, match="^alpha must be positive$"):
        SW([after(1)], [0.01], 0.042, 0.0, B)
    with pytest.raises(TypeError):
        SW("2025-01-01", [0.01], 0.042, 0.1, B)
    with pytest.raises(TypeError):
        SW([after(1)], "1", 0.042, 0.1, B)
    with pytest.raises(ValueError, match="^Unknown day count"):
        SW([after(1)], [0.01], 0.042, 0.0, B, convention="x")
    assert SW([after(1)], [0.01], -0.01, 0.1, B).discount_factor(after(1)) > 0


def test_smith_wilson_weights_are_refused_exactly_where_the_curve_reaches_zero():
    # Random weights on three to five maturities: a document is read when the Wilson discount
    # factor, taken by hand every 0.01 years out to twice the last maturity, stays above 0, and is
    # refused otherwise; a refusal names a time at which the factor by hand is at or below 0.
    rng = np.random.default_rng(7)
    read = refused = 0
    for _ in range(250):
        n = int(rng.integers(3, 6))
        ts = sorted(float(t) for t in rng.choice(np.arange(1, 41) / 4, n, replace=False))
        ufr, alpha = float(rng.uniform(0.0, 0.1)), float(rng.choice([0.05, 0.1, 0.5, 1.0]))
        zeta = [float(z) for z in rng.uniform(-150, 150, n)]

        def df(t):
            return math.exp(-ufr * t) + sum(
                z * math.exp(-ufr * (t + u)) * (alpha * min(t, u) - math.exp(-alpha * max(t, u))
                                                * math.sinh(alpha * min(t, u)))
                for z, u in zip(zeta, ts))

        lowest = min(df(k / 100) for k in range(1, int(ts[-1] * 200) + 1))
        text = ('{"ufr": %r, "alpha": %r, "maturities": %r, "zeta": %r, "convention": "Act365F",'
                ' "base_date": "2024-01-01", "id": ""}' % (ufr, alpha, ts, zeta))
        try:
            SW.from_json(text)
        except ValueError as e:
            refused += 1
            if "at time" in str(e):
                t = float(str(e).split("at time ")[1].split(",")[0])
                assert df(t) <= 0.0, str(e)
            continue
        read += 1
        assert lowest > 0.0, text
    assert read > 40 and refused > 40
    # Market rates whose fit dips below 0 before the first market date, though above it there
    # and beyond the last: refused when built.
    with pytest.raises(ValueError, match=r"between the base date and maturities\[0\] 1:"):
        SW([after(365 * y) for y in (1, 2, 3, 5)], [0.02, 0.022, 0.024, 0.025], 2.0, 0.1, B)


def test_fx_curve_reader_accepts_parametric_curves():
    rates = fx.FXRates({"eurusd": 1.1}, D0)
    fwd = fx.FXForwards(rates, {})
    usd = NS(0.04, 0.0, 0.0, 1.0, D0)
    for eur in (NSS(0.02, 0.0, 0.0, 0.0, 1.0, 1.0, D0), SW([D1], [0.02], 0.04, 0.1, D0)):
        r = fwd.rate("eurusd", D1, {"eur": eur, "usd": usd})
        assert math.isclose(r.real, 1.1 * eur.discount_factor(D1) / usd.discount_factor(D1),
                            rel_tol=1e-14)


# ---- credit curve ------------------------------------------------------------------------


def test_credit_curve():
    c = CR({D1: 0.03, D0: 0.02}, convention="act360", recovery_rate=1.0, id="c")
    assert repr(c) == "CreditImpliedCurve(id='c', nodes=2, recovery_rate=1)"
    assert (c.id, c.recovery_rate) == ("c", 1.0)
    with pytest.raises(AttributeError):
        c.recovery_rate = 0.5
    d = date(2026, 7, 1)
    assert math.isclose(c.survival_probability(d), math.exp(-(0.02 * 365 + 0.03 * 181) / 360),
                        rel_tol=1e-15)
    assert c.discount_factor(d) == c.survival_probability(d)
    assert c.forward_rate(D0, d) == c.zero_rate(D0, d)
    with pytest.raises(ValueError, match="counts no time from"):
        c.zero_rate(d, d)
    with pytest.raises(TypeError):
        c.zero_rate("1Y", d)
    s = c.shift(10)
    assert repr(s) == repr(c) and s is not c
    assert math.isclose(s.zero_rate(date(2026, 3, 1), d), 0.031, rel_tol=1e-13)
    assert c.translate(-7).survival_probability(d - timedelta(7)) == c.survival_probability(d)
    q = CR({D0: Dual("h", 0.02)})
    assert type(q.survival_probability(D0)) is float
    assert type(q.survival_probability(D0 + timedelta(1))) is Dual
    assert type(q.shift(0).survival_probability(D1)) is float
    assert repr(CR(([D0], [0.01]), recovery_rate=-1.5)).endswith("recovery_rate=-1.5)")
    with pytest.raises(ValueError, match="^nodes dict must not be empty$"):
        CR({})
    with pytest.raises(ValueError, match="^Unknown day count"):
        CR({D0: 0.01}, convention="act/360")
    with pytest.raises(TypeError):
        CR({D0: 0.01}, recovery_rate="0.4")
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar, which "
                       "survival_probability does not pass"):
        CR({D0: 0.01}, convention="bus252").survival_probability(D1)


# ---- FX-implied curve --------------------------------------------------------------------


@pytest.fixture
def fx_parts():
    rates = fx.FXRates({"eurusd": 1.1}, D0)
    usd = DC({D0: 1.0, D1: 0.96}, convention="act365f")
    eur = DC({D0: 1.0, D1: 0.98})
    return rates, eur, usd


def test_fx_implied_curve(fx_parts):
    rates, eur, usd = fx_parts
    c = FXI("USD", "EUR", rates, {"USD": D0}, eur, usd)
    assert repr(c) == "FXImpliedCurve(cashflow='USD', collateral='EUR', id='proxy_USD_EUR')"
    d = date(2025, 8, 8)
    df = c.discount_factor(d)
    assert type(df) is Dual and "fx_eurusd" in df.vars
    assert math.isclose(df.real, usd.discount_factor(d), rel_tol=1e-15)
    same = FXI("usd", "usd", rates, {}, eur, usd, id="u")
    assert same.discount_factor(d) == usd.discount_factor(d)
    assert repr(same) == "FXImpliedCurve(cashflow='usd', collateral='usd', id='u')"
    # Rates take the collateral curve's day count (act360).
    assert math.isclose(c.zero_rate(D0, d).real,
                        -math.log(usd.discount_factor(d)) / ((d - D0).days / 360), rel_tol=1e-13)
    assert c.forward_rate(D0, d).real == c.zero_rate(D0, d).real
    with pytest.raises(ValueError, match="counts no time from"):
        same.zero_rate(d, d)
    shifted = c.shift(100)
    assert type(shifted) is FXI and repr(shifted) == repr(c)
    assert math.isclose(shifted.discount_factor(D1).real, 0.96 * math.exp(-0.01), rel_tol=1e-14)
    moved = c.translate(-30)
    assert math.isclose(moved.discount_factor(D1 - timedelta(30)).real, 0.96, rel_tol=1e-15)


def test_fx_implied_curve_errors(fx_parts):
    rates, eur, usd = fx_parts
    with pytest.raises(TypeError):
        FXI("usd", "eur", rates, {}, LC({D0: 0.01, D1: 0.01}), usd)
    with pytest.raises(TypeError):
        FXI("usd", "eur", {"eurusd": 1.1}, {}, eur, usd)
    with pytest.raises(TypeError):
        FXI("usd", "eur", rates, {"usd": "2025-01-01"}, eur, usd)
    with pytest.raises(TypeError):
        FXI("usd", "eur", rates, [], eur, usd)
    # The rate between the two currencies is checked when the curve is built.
    with pytest.raises(ValueError, match="^FXPair must have two distinct currencies, got 'usd'$"):
        FXI("USD", "usd", rates, {}, eur, usd)
    with pytest.raises(ValueError, match="^No path found from usd to gbp in fx_rates$"):
        FXI("usd", "gbp", rates, {}, eur, usd)


# ---- IR-implied curve --------------------------------------------------------------------


def test_ir_implied_curve_argument_types():
    src = DC({D0: 1.0, D1: 0.96})
    with pytest.raises(TypeError):
        IRI(src, "2025-01-01", ["1Y"], None)
    with pytest.raises(TypeError):
        IRI(src, D0, "1Y", None)
    with pytest.raises(TypeError, match="^argument 'calendar': expected str, BusinessCalendar or "
                                        "None, not int$"):
        IRI(src, D0, ["1Y"], 3)


# Friday 4 July 2025 is a New York holiday, not a London one.
JULY_3 = date(2025, 7, 3)


@pytest.mark.parametrize("cal, one_day_later", [
    (None, date(2025, 7, 4)),
    ("NYC", date(2025, 7, 7)),
    ("nyc", date(2025, 7, 7)),
    ("LDN", date(2025, 7, 4)),
    (calendar.BusinessCalendar("NYC"), date(2025, 7, 7)),
])
def test_ir_implied_curve_takes_a_calendar_as_the_instruments_do(cal, one_day_later):
    # The node of the one-business-day tenor sits on the next business day of the calendar, as an
    # instrument's payment would.
    src = DC({D0: 1.0, date(2030, 1, 1): 0.8})
    c = IRI(src, JULY_3, ["1B", "1Y"], cal)
    swap = instruments.PyInterestRateSwap(date(2025, 1, 3), JULY_3 + timedelta(1), "z",
                                          calendar=cal)
    assert max(r.payment for r in swap.cashflows(src)) == one_day_later
    deposit = instruments.PyDeposit(JULY_3, date(2026, 7, 3))
    assert c.bucket_delta(deposit)["date"].to_list() == [JULY_3, one_day_later, date(2026, 7, 3)]


@pytest.mark.parametrize("name", ["XYZ", "NYC ", "ta\u0131", "\u017fyd"])
def test_ir_implied_curve_refuses_what_the_instruments_refuse(name):
    with pytest.raises(ValueError) as e:
        IRI(DC({D0: 1.0, D1: 0.96}), D0, ["1Y"], name)
    assert str(e.value) == (
        f"Unknown calendar name: '{name}'. Use: 'NYC', 'LDN', 'TGT', 'TYO', 'SYD', 'ZUR', 'STK', "
        "'OSL', 'TRO', 'FED', 'WLG', 'MUM', 'MEX', 'BJS', 'NSW', 'SAO', 'SEL', 'TAI', 'MNL', "
        "'JAK', a BusinessCalendar, or None.")


needs_calendar = pytest.mark.skipif(not hasattr(calendar, "BusinessCalendar"),
                                    reason="needs the BusinessCalendar class")


@needs_calendar
def test_ir_implied_curve():
    cal = calendar.BusinessCalendar("NYC")
    src = DC({D0: Dual("a", 1.0), date(2028, 1, 1): Dual("b", 0.9)})
    c = IRI(src, D0, ["1Y", " 2y"], cal)
    assert c.tenor_labels() == ["0D", "1Y", " 2y"]
    assert repr(c) == "IRImpliedCurve(id='ir_implied', tenors=[\"0D\", \"1Y\", \" 2y\"])"
    assert c.discount_factor(D0) == 1.0 and type(c.discount_factor(D1)) is float
    assert math.isclose(c.discount_factor(D1), src.discount_factor(D1).real, rel_tol=1e-15)
    assert c.forward_rate(D0, D1) == c.zero_rate(D0, D1)
    # Without a tenor the curve would hold the reference date alone, and answer nothing.
    with pytest.raises(ValueError, match="^tenors must hold at least one tenor, got none$"):
        IRI(LC({D0: 0.02, D1: 0.02}), D0, [], cal)
    with pytest.raises(ValueError,
                       match="^Unknown tenor suffix: X\\. Use: 'Y', 'M', 'W', 'D', 'B'$"):
        IRI(src, D0, ["1X"], cal)
    with pytest.raises(ValueError, match="^Tenor dates must be strictly increasing"):
        IRI(src, D0, ["1Y", "12M"], cal)
    with pytest.raises(ValueError, match="^source must be a DiscountCurve or LineCurve$"):
        IRI(NS(0.04, 0, 0, 1, D0), D0, ["1Y"], cal)
    with pytest.raises(ValueError, match="^Unknown day count"):
        IRI(NS(0.04, 0, 0, 1, D0), D0, ["1Y"], cal, convention="x")


@pytest.mark.parametrize("kind, params", [
    (NS, (0.031, -0.012, 0.017, 1.7)),
    (NSS, (0.029, -0.011, 0.023, -0.008, 0.9, 7.3)),
])
@pytest.mark.parametrize("convention", ["act365f", "30360", "actactisda"])
def test_float_parameters_price_as_the_real_parts_of_dual_ones(kind, params, convention):
    # Float parameters take a path of plain floats; its discount factors must be the real parts
    # of those of the same parameters as duals, bit for bit, on every day including the base.
    plain = kind(*params, B, convention=convention)
    names = [f"p{i}" for i in range(len(params))]
    dual = kind(*(Dual(n, p) for n, p in zip(names, params)), B, convention=convention)
    for days in [-40, 0, 1, 29, 30, 31, 365, 1827, 3653, 10958, 21915]:
        d = after(days)
        assert plain.discount_factor(d) == dual.discount_factor(d).real
        assert plain.zero_rate(after(10), d) == dual.zero_rate(after(10), d).real
