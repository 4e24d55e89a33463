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
     "Compute discount factor from rate, time, and compounding convention.\n\nArgs:\n"
     "    rate: Interest rate (e.g. 0.05 for 5%)\n    time: Time in years\n"
     + COMPOUNDING_LINE + "\n\nReturns:\n    Discount factor as float"),
    ("rate_from_df", "(df, time, compounding)",
     "Compute interest rate from discount factor, time, and compounding convention.\n\nArgs:\n"
     "    df: Discount factor\n    time: Time in years\n"
     + COMPOUNDING_LINE + "\n\nReturns:\n    Interest rate as float"),
    ("convert_rate", "(rate, time, from_compounding, to_compounding)",
     "Convert rate between compounding conventions.\n\n"
     "The rate with the same discount factor over `time` years, in closed form: the same\n"
     "convention returns the rate; between the continuous and periodic conventions the time\n"
     "does not enter; a simple rate takes it, with the limit at time 0 (the simple rate\n"
     "equals the continuous one).\n\nArgs:\n"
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
    # A NaN value is a value: the search runs its iterations (an exception of f ends it: see
    # test_input_errors).
    with pytest.raises(ValueError, match=NOT_CONVERGED_NAN):
        n.brent_solve(lambda x: math.nan, 0, 2)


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
    r = n.rate_from_df(0.9, 0.0, name)  # no error: the division by zero shows in the value
    assert math.isinf(r) or math.isnan(r)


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
