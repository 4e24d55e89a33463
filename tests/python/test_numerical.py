import math
from collections import namedtuple
from decimal import Decimal, localcontext
from fractions import Fraction

import pytest
import QuantLib as ql

from korb._korb_ext import autodiff, curves, numerical as n
from conftest import internal_error_type
from option_names import COMPOUNDINGS, unknown

NAMES = ["continuous", "annual", "semi_annual", "quarterly", "daily", "simple"]
NOT_CONVERGED_NAN = r"did not converge after 200 iterations \(\|f\(b\)\|=NaN\)"
COMPOUNDING_LINE = ('    compounding: One of "continuous", "annual", "semi_annual", "quarterly", '
                    '"daily", "simple"')


def test_module_lists_five_functions_in_order():
    assert n.__all__ == ["brent_solve", "newton_raphson_solve", "discount_factor", "rate_from_df",
                         "convert_rate"]


@pytest.mark.parametrize("name, signature, doc", [
    ("brent_solve", "(f, a, b, tol=1e-12, max_iter=200)",
     "Brent's method root finder for Python callables.\n\n"
     "Finds x such that f(x) = 0, where f is a Python callable returning a float. An\n"
     "exception raised by f ends the search with ValueError naming it, a result without a\n"
     "float value with TypeError.\n\n"
     "The search returns the first point x it meets with |f(x)| < tol: tol bounds the value\n"
     "of f, not the distance to the root, so a flat f stops away from its root (x**9 on\n"
     "[-1, 1.1] stops at 0.025). tol must be finite and above 0, and a and b not NaN\n"
     "(ValueError)."),
    ("newton_raphson_solve", "(f, x0, tol=1e-12, max_iter=200)",
     "Newton-Raphson root finder for Python callables.\n\n"
     "Finds x such that f(x) = 0, where f is a Python callable that returns (value, derivative)."
     "\n\nThe iteration returns the first point x it meets with |f(x)| < tol: tol bounds the\n"
     "value of f, not the step nor the distance to the root. tol must be finite and above 0,\n"
     "and x0 not NaN (ValueError)."),
    ("discount_factor", "(rate, time, compounding)",
     "Compute discount factor from rate, time, and compounding convention.\n\n"
     "A rate that has no discount factor raises ValueError: a simple rate with\n"
     "1 + rate x time at or below 0, a rate compounded m times a year at or\n"
     "below -m; so does one whose discount factor is not finite and above 0\n"
     "(below the smallest float), and a rate or time that is not finite.\n\nArgs:\n"
     "    rate: Interest rate (e.g. 0.05 for 5%)\n    time: Time in years\n"
     + COMPOUNDING_LINE + "\n\nReturns:\n    Discount factor as float"),
    ("rate_from_df", "(df, time, compounding)",
     "Compute interest rate from discount factor, time, and compounding convention.\n\n"
     "A discount factor that is not finite and above 0 raises ValueError, and so does one\n"
     "that gives no finite rate (0.9 over a time of 0) or a time that is not finite.\n\nArgs:\n"
     "    df: Discount factor\n    time: Time in years\n"
     + COMPOUNDING_LINE + "\n\nReturns:\n    Interest rate as float"),
    ("convert_rate", "(rate, time, from_compounding, to_compounding)",
     "Convert rate between compounding conventions.\n\n"
     "The rate with the same discount factor over `time` years, in closed form: the same\n"
     "convention returns the rate; between the continuous and periodic conventions the time\n"
     "does not enter; a simple rate takes it, with the limit at time 0 (the simple rate\n"
     "equals the continuous one). A rate without a discount factor in the source convention\n"
     "raises ValueError as discount_factor does, and so does a result that is not finite.\n\n"
     "Args:\n"
     "    rate: Interest rate in the source convention\n    time: Time in years\n"
     "    from_compounding: Source compounding convention\n"
     "    to_compounding: Target compounding convention\n\n"
     "Returns:\n    Equivalent rate in the target convention"),
])
def test_docstrings_and_signatures(name, signature, doc):
    f = getattr(n, name)
    assert f.__text_signature__ == signature
    assert f.__doc__ == doc


# ---- brent_solve --------------------------------------------------------------------------

def test_brent_solve_finds_root_with_defaults_and_keywords():
    root = n.brent_solve(lambda x: x * x - 2, 0, 2)
    assert type(root) is float and abs(root * root - 2) < 1e-12
    assert n.brent_solve(b=2, a=0, f=lambda x: x * x - 2, max_iter=200, tol=1e-12) == root


@pytest.mark.parametrize("solve", [
    lambda f, tol: n.brent_solve(f, -1.0, 1.1, tol),
    lambda f, tol: n.newton_raphson_solve(lambda x: (f(x), 9 * x ** 8), 1.0, tol),
])
def test_searches_stop_on_the_value_of_f_not_on_the_distance_to_the_root(solve):
    # x^9 is flat around its root 0: |f| falls below tol while x is still far from it.
    for tol in (1e-12, 1e-6):
        x = solve(lambda x: x ** 9, tol)
        assert abs(x ** 9) < tol and abs(x) > 1e-3


def test_brent_solve_passes_floats_and_accepts_float_like_results():
    seen = []

    def f(x):
        seen.append(type(x))
        return autodiff.Dual("x", x - 0.5)  # converted through __float__

    assert abs(n.brent_solve(f, 0, True) - 0.5) < 1e-12
    assert set(seen) == {float}


def test_brent_solve_nan_objective_does_not_converge():
    # A NaN value is a value: the search bisects (an exception of f ends it: see
    # test_input_errors) until the bracket closes on two neighbouring floats, 53 halvings of
    # [0, 2] (2 / 2**53 is the spacing of the floats in [1, 2)); the message counts them.
    calls = []

    def f(x):
        calls.append(x)
        return math.nan

    with pytest.raises(ValueError) as e:
        n.brent_solve(f, 0, 2)
    assert len(calls) == 2 + 53
    assert str(e.value) == "Brent's method did not converge after 53 iterations (|f(b)|=NaN)"


@pytest.mark.parametrize("a, b, iterations", [
    # Already closed: no iteration can move the ends.
    (0.5, math.nextafter(0.5, 1.0), 0),
    # Halvings of [0, 1] to the spacing 2**-53 of the floats just below 0.5.
    (0.0, 1.0, 53),
])
@pytest.mark.parametrize("max_iter", [200, 2 ** 62])
def test_brent_solve_counts_the_iterations_it_ran(a, b, iterations, max_iter):
    # A step function has no root a float can reach; its bracket closes on the two floats
    # around 0.5 and the search ends there, whatever its budget.
    calls = []

    def f(x):
        calls.append(x)
        return 1.0 if x > 0.5 else -1.0

    with pytest.raises(ValueError) as e:
        n.brent_solve(f, a, b, max_iter=max_iter)
    assert str(e.value) == (f"Brent's method did not converge after {iterations} iterations "
                            "(|f(b)|=1.00e0)")
    assert len(calls) == 2 + iterations


def test_brent_solve_no_sign_change():
    with pytest.raises(ValueError, match="^No sign change in bracket: f\\(a\\) and f\\(b\\) have "
                                         "the same sign$"):
        n.brent_solve(lambda x: x * x + 1, -1, 1)


@pytest.mark.parametrize("exc", [KeyboardInterrupt, SystemExit])
def test_brent_solve_lets_interrupts_through_and_stops(exc):
    calls = []

    def f(x):
        calls.append(x)
        if len(calls) == 3:
            raise exc()
        return x - 1

    with pytest.raises(exc):
        n.brent_solve(f, 0, 2)
    assert len(calls) == 3


def test_brent_solve_lets_the_internal_error_of_a_nested_call_through():
    error = internal_error_type()

    def f(x):
        raise error("a nested fault")

    with pytest.raises(error, match="^a nested fault$"):
        n.brent_solve(f, -1, 1)


@pytest.mark.parametrize("fn, args, kwargs, exc, match", [
    (n.brent_solve, (abs, -1, 1), {"max_iter": -1}, OverflowError, "max_iter"),
    (n.brent_solve, (abs, -1, 1), {"max_iter": 2 ** 64}, OverflowError, "max_iter"),
    (n.brent_solve, (abs, -1, 1), {"max_iter": 2.0}, TypeError, "max_iter"),
    (n.brent_solve, (abs, "0", 1), {}, TypeError, "argument 'a'"),
    (n.brent_solve, (abs, 0, 1), {"tol": None}, TypeError, "argument 'tol'"),
    (n.brent_solve, (abs, 0), {}, TypeError, r"missing required argument 'b' \(pos 3\)"),
    (n.brent_solve, (abs, 0, 1), {"a": 0}, TypeError, "given by name"),
    (n.brent_solve, (abs, 0, 1), {"c": 0}, TypeError, "unexpected keyword argument 'c'"),
    (n.newton_raphson_solve, (abs, 1.0), {"max_iter": -1}, OverflowError, "max_iter"),
    (n.newton_raphson_solve, (abs, [1.0]), {}, TypeError, "argument 'x0'"),
    (n.newton_raphson_solve, (abs, 1.0, 1e-12, 200, 0), {}, TypeError, "at most 4 arguments"),
    (n.discount_factor, (0.05, 1.0, b"annual"), {}, TypeError, "argument 'compounding'"),
    (n.discount_factor, (0.05, "1", "annual"), {}, TypeError, "argument 'time'"),
    (n.rate_from_df, (None, 1.0, "annual"), {}, TypeError, "argument 'df'"),
    (n.convert_rate, (0.05, 1.0, "annual", 1), {}, TypeError, "argument 'to_compounding'"),
])
def test_argument_errors(fn, args, kwargs, exc, match):
    with pytest.raises(exc, match=match):
        fn(*args, **kwargs)


# ---- newton_raphson_solve -----------------------------------------------------------------

def test_newton_raphson_solve_finds_root_and_accepts_tuple_subclasses():
    Pair = namedtuple("Pair", "value derivative")
    root = n.newton_raphson_solve(lambda x: Pair(x * x - 2, 2 * x), 1.0)
    assert abs(root - math.sqrt(2)) < 1e-12
    assert n.newton_raphson_solve(lambda x: (x - 3, 1), x0=0, max_iter=5) == 3.0


def test_newton_raphson_solve_stops_where_a_step_leaves_the_point_and_counts_the_steps():
    # Two steps of 1e-3, then one of 1e-3 / 1e300, which leaves the point where it is: every
    # later step would repeat it. Each step calls f once.
    calls = []

    def f(x):
        calls.append(x)
        return (1e-3, 1.0) if len(calls) < 3 else (1e-3, 1e300)

    with pytest.raises(ValueError) as e:
        n.newton_raphson_solve(f, 0.5, max_iter=2 ** 62)
    assert str(e.value) == "Newton-Raphson did not converge after 3 iterations (|f(x)|=1.00e-3)"
    assert calls == [0.5, 0.5 - 1e-3, 0.5 - 1e-3 - 1e-3]


@pytest.mark.parametrize("f, message", [
    (lambda x: (1.0, 0.0), r"^Newton-Raphson: zero derivative at x=1\.000000e0 \(f=1\.000000e0, "
                           r"f'=0\.000000e0\)$"),
    (lambda x: (1.0, 1e-20), r"^Newton-Raphson: diverged at x=1\.000000e0 "
                             r"\(x_new=-1\.000000e20\)$"),
    (lambda x: (math.atan(x) + 2, 1.0), r"^Newton-Raphson did not converge after 200 "
                                        r"iterations \(\|f\(x\)\|=\d\.\d\de-1\)$"),
])
def test_newton_raphson_solve_errors_are_value_errors(f, message):
    with pytest.raises(ValueError, match=message):
        n.newton_raphson_solve(f, 1.0)


@pytest.mark.parametrize("f, error, text", [
    (lambda x: 1.0, TypeError, "f must return a tuple (value, derivative), not float"),
    (lambda x: [1.0, 1.0], TypeError, "f must return a tuple (value, derivative), not list"),
    (lambda x: (1.0, 1.0, 1.0), TypeError, "f must return a tuple of 2 items, not 3"),
    (lambda x: (1.0, "d"), TypeError, "the derivative from f is not a float: TypeError"),
    (lambda x: 1 / 0, ValueError, "f raised ZeroDivisionError: division by zero"),
    (None, ValueError, "f raised TypeError"),
])
def test_newton_raphson_solve_bad_objective_is_a_catchable_error(f, error, text, capfd):
    with pytest.raises(error) as e:
        n.newton_raphson_solve(f, 1.0)
    assert str(e.value).startswith("newton_raphson_solve: ") and text in str(e.value)
    assert capfd.readouterr().err == ""


def test_newton_raphson_solve_lets_interrupts_through():
    def f(x):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        n.newton_raphson_solve(f, 1.0)


# ---- compounding --------------------------------------------------------------------------

QL_CONVENTIONS = {
    "continuous": (ql.Continuous, ql.Annual),
    "annual": (ql.Compounded, ql.Annual),
    "semi_annual": (ql.Compounded, ql.Semiannual),
    "quarterly": (ql.Compounded, ql.Quarterly),
    "daily": (ql.Compounded, ql.Daily),
    "simple": (ql.Simple, ql.Annual),
}


@pytest.mark.parametrize("name", NAMES)
@pytest.mark.parametrize("rate, time", [(0.05, 2.0), (-0.01, 0.5), (0.2, 7.25)])
def test_discount_factor_matches_quantlib_and_round_trips(name, rate, time):
    comp, freq = QL_CONVENTIONS[name]
    expected = ql.InterestRate(rate, ql.Actual365Fixed(), comp, freq).discountFactor(time)
    df = n.discount_factor(rate, time, name)
    assert df == pytest.approx(expected, rel=1e-14)
    assert n.rate_from_df(df, time, name) == pytest.approx(rate, rel=1e-12)
    assert n.convert_rate(rate, time, name, name) == pytest.approx(rate, rel=1e-12)


@pytest.mark.parametrize("name", NAMES)
def test_time_zero(name):
    assert n.discount_factor(0.05, 0.0, name) == 1.0
    # Over no time a discount factor below 1 has an infinite rate: refused, not handed back.
    with pytest.raises(ValueError) as e:
        n.rate_from_df(0.9, 0.0, name)
    assert str(e.value) == "df is 0.9: the rate it gives over 0 years is inf; it must be finite"
    # A discount factor of 1 fits any rate: the periodic forms give 0 (1^-inf - 1), the others
    # 0 / 0, which is refused.
    if name in PERIODS:
        assert n.rate_from_df(1.0, 0.0, name) == 0.0
    else:
        with pytest.raises(ValueError, match="^df is 1: the rate it gives over 0 years is NaN;"):
            n.rate_from_df(1.0, 0.0, name)


def test_spot_values():
    # (1 + r)^-2 for the float r = 0.05, correctly rounded (1.05 ** -2 rounds 1 + r first).
    assert n.discount_factor(0.05, 2.0, "annual") == float(1 / (1 + Fraction(0.05)) ** 2)
    assert n.discount_factor(0.05, 1.0, "simple") == 1 / 1.05
    assert abs(n.convert_rate(0.05, 1.0, "annual", "continuous") - math.log(1.05)) < 1e-15


@pytest.mark.parametrize("name, m", [("annual", 1), ("semi_annual", 2), ("quarterly", 4),
                                     ("daily", 365)])
def test_periodic_compounding_is_accurate_over_many_periods(name, m):
    # Against 50-digit arithmetic on the same float inputs: (1 + r/m)^(-m t) and its inverse
    # m (D^(-1/(m t)) - 1). Rounding 1 + r/m before the power would cost about 1e-12 over
    # decades of daily periods.
    for r in (0.05, -0.01, 0.2, 0.0421, 0.001, 0.5):
        for years in (0.5, 2.0, 7.25, 10.0, 30.0, 50.0):
            t = max(1, round(years * m)) / m
            df = n.discount_factor(r, t, name)
            rate = n.rate_from_df(df, t, name)
            with localcontext() as ctx:
                ctx.prec = 50
                periods = Decimal(m) * Decimal(t)
                exact_df = (-periods * (1 + Decimal(r) / m).ln()).exp()
                exact_rate = m * ((-Decimal(df).ln() / periods).exp() - 1)
                assert abs(Decimal(df) - exact_df) <= Decimal(4e-15) * exact_df, (r, t)
                assert abs(Decimal(rate) - exact_rate) <= Decimal(1e-15) * abs(exact_rate), (r, t)


def test_simple_rate_keeps_its_digits_near_a_discount_factor_of_one():
    # Against exact rational arithmetic on the same float inputs: (1 - D) / (D t). Near D = 1
    # forming 1/D - 1 first would leave only the rounding of 1/D, up to 7e-9 relative.
    worst = 0.0
    for df in (1 - 2**-52, 1 - 1e-12, 1 - 1e-8, 1 - 3e-6, 0.9999, 0.97, 0.5, 1 + 2**-52,
               1 + 1e-9, 1.02, 2.5, 1e-300):
        for t in (1 / 365, 0.25, 1.0, 7.3, 30.0):
            exact = (1 - Fraction(df)) / (Fraction(df) * Fraction(t))
            rate = n.rate_from_df(df, t, "simple")
            worst = max(worst, abs(Fraction(rate) - exact) / abs(exact))
    assert worst <= 4e-16
    assert n.rate_from_df(1.0, 2.0, "simple") == 0.0


PERIODS = {"annual": 1, "semi_annual": 2, "quarterly": 4, "daily": 365}


def ln1p(x):
    # The series where 1 + x would round away x at this precision.
    return x - x * x / 2 + x * x * x / 3 if abs(x) < Decimal("1e-30") else (1 + x).ln()


def expm1(x):
    return x + x * x / 2 + x * x * x / 6 if abs(x) < Decimal("1e-30") else x.exp() - 1


def equivalent_rate(rate, time, source, target):
    """The rate of `target` compounding with the growth of `rate` compounded as `source` over
    `time` years, and the growth's exponent (continuous rate x time), in 80-digit arithmetic: a
    periodic rate r grows as (1 + r/m)^(m t), a simple rate as 1 + r t (at t = 0 its limit, the
    continuous rate)."""
    with localcontext() as ctx:
        ctx.prec = 80
        r, t = Decimal(rate), Decimal(time)
        if source == "continuous":
            c = r
        elif source == "simple":
            c = ln1p(r * t) / t if t else r
        else:
            c = PERIODS[source] * ln1p(r / PERIODS[source])
        if source == target:
            return r, c * t
        if target == "continuous":
            return c, c * t
        if target == "simple":
            return (expm1(c * t) / t if t else c), c * t
        return PERIODS[target] * expm1(c / PERIODS[target]), c * t


@pytest.mark.parametrize("source", NAMES)
@pytest.mark.parametrize("target", NAMES)
def test_convert_rate_is_exact_to_rounding_at_every_time(source, target):
    # Within two units in the last place of the exact equivalent rate; where a simple rate
    # takes the time, times the growth's exponent, by which a rounding of the rate grows.
    times = (0.0, 1e-300, 1e-12, 1e-8, 1e-6, 1 / 365, 0.25, 1.0, 7.3, 30.0)
    for time in times:
        for rate in (0.05, -0.01, 0.3, 1e-9, 2.0):
            got = n.convert_rate(rate, time, source, target)
            exact, exponent = equivalent_rate(rate, time, source, target)
            scale = 1 + abs(exponent) if "simple" in (source, target) else 1
            ulp = Decimal(math.ulp(float(exact)))
            assert abs(Decimal(got) - exact) <= 2 * ulp * scale, (rate, time)
            if "simple" not in (source, target):
                assert got == n.convert_rate(rate, 1.0, source, target), (rate, time)
    assert n.convert_rate(0.05, 1e-6, "annual", "annual") == 0.05


# The rates that have no discount factor: a simple rate with 1 + r t <= 0, a periodic one with
# 1 + r / m <= 0; the words are those in which a bond refuses such a yield.
@pytest.mark.parametrize("rate, time, name, message", [
    (-0.3, 30.0, "simple", 'rate is -0.3: under "simple" compounding 1 + rate x t must be above 0, '
                           "and the flow 30 years away has -8"),
    (-0.5, 2.0, "simple", 'rate is -0.5: under "simple" compounding 1 + rate x t must be above 0, '
                          "and the flow 2 years away has 0"),
    (0.05, -20.0, "simple", 'rate is 0.05: under "simple" compounding 1 + rate x t must be above '
                            "0, and the flow -20 years away has 0"),
    # (1 - 2)^-2 would be 1: a finite, positive figure with no meaning.
    (-2.0, 2.0, "annual", 'rate is -2: under "annual" compounding 1 + rate must be above 0'),
    (-1.0, 0.0, "annual", 'rate is -1: under "annual" compounding 1 + rate must be above 0'),
    (-3.0, 1.5, "semi_annual",
     'rate is -3: under "semi_annual" compounding 1 + rate / 2 must be above 0'),
    (-4.0, 1.0, "quarterly",
     'rate is -4: under "quarterly" compounding 1 + rate / 4 must be above 0'),
    (-400.0, 1.0, "daily", 'rate is -400: under "daily" compounding 1 + rate / 365 must be above 0'),
])
def test_a_rate_without_a_discount_factor_is_refused(rate, time, name, message):
    calls = [lambda: n.discount_factor(rate, time, name)]
    calls += [lambda to=to: n.convert_rate(rate, time, name, to) for to in NAMES]
    for call in calls:
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == message


@pytest.mark.parametrize("call, message", [
    # Too small for a float: e^-1000, 1.05^-20000.
    (lambda: n.discount_factor(5.0, 200.0, "continuous"),
     "rate is 5: the discount factor it gives over 200 years is 0; it must be finite and above 0"),
    (lambda: n.discount_factor(0.05, 20000.0, "annual"),
     "rate is 0.05: the discount factor it gives over 20000 years is 0; it must be finite and "
     "above 0"),
    (lambda: n.discount_factor(-5.0, 200.0, "continuous"),
     "rate is -5: the discount factor it gives over 200 years is inf; it must be finite and "
     "above 0"),
    (lambda: n.discount_factor(math.nan, 1.0, "annual"), "rate must be finite, got NaN"),
    (lambda: n.discount_factor(0.05, math.inf, "annual"), "time must be finite, got inf"),
    (lambda: n.rate_from_df(-0.5, 2.0, "annual"), "df must be finite and above 0, got -0.5"),
    (lambda: n.rate_from_df(0.0, 2.0, "continuous"), "df must be finite and above 0, got 0"),
    (lambda: n.rate_from_df(math.inf, 2.0, "simple"), "df must be finite and above 0, got inf"),
    (lambda: n.rate_from_df(1e-300, 1e-310, "continuous"),
     "df is 1e-300: the rate it gives over 1e-310 years is inf; it must be finite"),
    (lambda: n.convert_rate(1000.0, 1.0, "continuous", "annual"),
     'rate is 1000: as "annual" over 1 years it is inf; it must be finite'),
    (lambda: n.convert_rate(math.nan, 1.0, "continuous", "annual"), "rate must be finite, got NaN"),
])
def test_conversions_refuse_what_has_no_finite_answer(call, message):
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value) == message


def exact_discount_factor(rate, time, name):
    """The discount factor in 50-digit arithmetic, or None where the rate has none."""
    with localcontext() as ctx:
        ctx.prec = 50
        ctx.Emax, ctx.Emin = 10 ** 8, -10 ** 8
        r, t = Decimal(rate), Decimal(time)
        if name == "continuous":
            return (-r * t).exp()
        if name == "simple":
            return 1 / (1 + r * t) if 1 + r * t > 0 else None
        m = PERIODS[name]
        return (-m * t * (1 + r / m).ln()).exp() if 1 + r / m > 0 else None


def test_every_discount_factor_given_is_finite_and_above_zero():
    # Over a grid that crosses every edge, each figure handed back is a discount factor (finite,
    # above 0) equal to its exact value; each refusal is of a rate without a discount factor or
    # of one outside the floats.
    accepted = 0
    for name in NAMES:
        for rate in (-400.0, -5.0, -2.0, -1.0, -0.5, -0.3, -1e-9, 0.0, 0.05, 5.0, 1000.0):
            for time in (-30.0, -1.0, 0.0, 0.25, 1.0, 2.0, 30.0, 1e4):
                exact = exact_discount_factor(rate, time, name)
                try:
                    df = n.discount_factor(rate, time, name)
                except ValueError:
                    assert exact is None or not Decimal("2.5e-324") < exact < Decimal("1.8e308")
                    continue
                accepted += 1
                assert 0.0 < df < math.inf and exact is not None, (name, rate, time)
                assert abs(Decimal(df) - exact) <= Decimal(1e-13) * exact, (name, rate, time)
    assert accepted > 300


@pytest.mark.parametrize("name", ["Annual", "semi-annual", "semiannual", "", " annual", "daily\0"])
def test_unknown_compounding_names(name):
    message = unknown("compounding convention", name, COMPOUNDINGS)
    for call in (lambda: n.discount_factor(0.05, 1.0, name),
                 lambda: n.rate_from_df(0.95, 1.0, name),
                 lambda: n.convert_rate(0.05, 1.0, name, "annual"),
                 lambda: n.convert_rate(0.05, 1.0, "annual", name)):
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == message


def test_convert_rate_reports_the_source_name_first():
    with pytest.raises(ValueError,
                       match="^Unknown compounding convention: 'from'\\. Use: 'continuous',"):
        n.convert_rate(0.05, 1.0, "from", "to")
