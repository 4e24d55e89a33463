import math
import re
from datetime import date, timedelta
from pathlib import Path

import pytest

from conftest import interrupted_inside
from korb._korb_ext import curves, numerical, solver
from korb._korb_ext import instruments as I

FBC = curves.FittedBondCurve
SETTLE = date(2024, 1, 15)
TRUE = [0.045, -0.015, 0.01, math.log(2.5)]
README = (Path(__file__).resolve().parents[2] / "README.md").read_text()


def ladder(n=10):
    return [I.PyBondInstrument("fixed", date(2023, 7, 15), date(2024 + k, 7, 15),
                               coupon=0.02 + 0.002 * k) for k in range(1, n + 1)]


def model_prices(bonds, params=TRUE):
    # With no iteration and zero market prices the pricing errors are the model prices.
    return FBC(bonds, [0.0] * len(bonds), SETTLE, max_iter=0, initial_params=params).pricing_errors()


BONDS = ladder()
PRICES = model_prices(BONDS)


class Holder:
    """An object of the package's Python layer that wraps a bond."""

    def __init__(self, bond):
        self._inner = bond


def test_class_shape():
    assert curves.__all__[-1] == "FittedBondCurve"
    assert FBC.__module__ == "korb._korb_ext.curves"
    assert FBC.__text_signature__ == (
        '(bonds, clean_prices, settlement, model="NS", *, convention="act365f", base_date=None, '
        'weights=None, initial_params=None, max_iter=None, func_tol=None, ufr=None, alpha=None, '
        'id="")')
    assert FBC.pricing_errors.__doc__.startswith("pricing_errors($self)\n\n")
    assert FBC.curve.__doc__.startswith("curve($self)\n\n")
    for name in ("shift", "translate", "roll", "to_json", "from_json"):
        assert not hasattr(FBC, name)
    with pytest.raises(TypeError):
        type("Sub", (FBC,), {})


def test_perfect_start_converges_at_once():
    c = FBC(BONDS, PRICES, SETTLE, initial_params=TRUE)
    assert c.converged and c.iterations == 1 and c.objective < 1e-10
    assert repr(c) == "FittedBondCurve(model='NS', rmse=0.000000, converged=true)"
    inner = c.curve()
    assert isinstance(inner, curves.NelsonSiegel) and repr(inner) == "NelsonSiegel(id='fitted')"
    assert inner.to_json() == (
        '{"beta0":0.045,"beta1":-0.015,"beta2":0.01,"tau":2.5,"convention":"Act365F",'
        '"base_date":"2024-01-15","id":""}'.replace('"id":""', '"id":"fitted"'))
    assert c.curve() is not inner


@pytest.mark.parametrize("model, kwargs, cls", [
    ("NS", {}, curves.NelsonSiegel),
    ("nss", {}, curves.NelsonSiegelSvensson),
    ("Sw", {"ufr": 0.042, "alpha": 0.1}, curves.SmithWilson),
])
def test_fit_reprices_its_bonds(model, kwargs, cls):
    c = FBC(BONDS, PRICES, SETTLE, model, **kwargs)
    assert c.converged and 1 <= c.iterations < 200
    errors = c.pricing_errors()
    assert len(errors) == len(BONDS) and max(map(abs, errors)) < 1e-4
    assert c.rmse == pytest.approx(math.sqrt(sum(e * e for e in errors) / len(errors)), rel=1e-12)
    inner = c.curve()
    assert isinstance(inner, cls)
    a, b = date(2026, 3, 1), date(2031, 3, 1)
    assert c.zero_rate(a, b) == c.forward_rate(a, b) == inner.zero_rate(a, b)
    assert c.discount_factor(b) == inner.discount_factor(b)
    assert c.discount_factor(SETTLE) == 1.0
    assert repr(c) == f"FittedBondCurve(model='{model.upper()}', rmse={c.rmse:.6f}, converged=true)"


def test_ns_fit_recovers_the_curve():
    c = FBC(BONDS, PRICES, SETTLE, func_tol=1e-14)
    truth = curves.NelsonSiegel(TRUE[0], TRUE[1], TRUE[2], math.exp(TRUE[3]), SETTLE)
    for years in (1, 3, 5, 10):
        end = SETTLE + timedelta(365 * years)
        assert c.zero_rate(SETTLE, end) == pytest.approx(truth.zero_rate(SETTLE, end), abs=2e-6)


def test_no_iteration_and_defaults():
    one = [I.PyBondInstrument("fixed", date(2023, 7, 15), SETTLE + timedelta(1461), coupon=0.05)]
    c = FBC(one, [98.0], SETTLE, max_iter=0, id="x", ufr=0.5, alpha=-1.0)
    assert c.iterations == 0 and not c.converged and c.objective == 1.7976931348623157e308
    ns = c.curve()
    y = ((100 - 98) / 4 + 5) / 99
    assert (ns.to_json() == '{"beta0":%r,"beta1":0.0,"beta2":0.0,"tau":1.5,"convention":"Act365F",'
            '"base_date":"2024-01-15","id":"fitted"}' % y)
    assert c.rmse == pytest.approx(abs(c.pricing_errors()[0]), rel=1e-15)
    # A base date of its own, and the day count handed to the model.
    d = FBC(one, [98.0], SETTLE, max_iter=0, base_date=date(2024, 1, 1), convention="act360")
    assert '"convention":"Act360","base_date":"2024-01-01"' in d.curve().to_json()


def test_weights_and_bond_holders():
    market = [p + 0.3 * (-1) ** i for i, p in enumerate(PRICES)]
    even = FBC(BONDS, market, SETTLE, weights=[1.0] * 10)
    errors = even.pricing_errors()
    assert even.objective == pytest.approx(sum(e * e for e in errors), rel=1e-9)
    held = FBC([Holder(b) for b in BONDS], market, SETTLE, weights=[1.0] * 10)
    assert held.pricing_errors() == errors
    # An `_inner` that is not a bond, on an object that is not one either.
    BondHolder = type("BondHolder", (), {"_inner": 5})
    with pytest.raises(ValueError, match="^Each bond must be a FixedRateBond, ZeroCouponBond, "
                       "Bill, FloatRateNote, StepUpBond, AmortizingBond, PIKBond, SubPeriodFRN, "
                       "CappedFloatRateNote, or PyBondInstrument$"):
        FBC([BONDS[0], BondHolder()], [99.0, 99.0], SETTLE)


def test_argument_errors():
    with pytest.raises(ValueError, match="^model must be 'NS', 'NSS', or 'SW', got 'Xy'$"):
        FBC([object()], [99.0], SETTLE, "Xy", convention="bad")
    for kwargs in ({"alpha": 0.1}, {}):
        with pytest.raises(ValueError, match="^ufr is required for SmithWilson model$"):
            FBC(BONDS, PRICES, SETTLE, "SW", **kwargs)
    with pytest.raises(ValueError, match="^alpha is required for SmithWilson model$"):
        FBC(BONDS, PRICES, SETTLE, "sw", ufr=0.04)
    # Bonds are read before the day count.
    with pytest.raises(ValueError, match="^Each bond"):
        FBC([object()], [99.0], SETTLE, convention="bad")
    with pytest.raises(ValueError):
        FBC(BONDS, PRICES, SETTLE, convention="bad")
    with pytest.raises(OverflowError):
        FBC(BONDS, PRICES, SETTLE, max_iter=-1)
    with pytest.raises(TypeError):
        FBC(BONDS, PRICES, SETTLE, "NS", "act365f")
    with pytest.raises(TypeError, match="clean_prices"):
        FBC(BONDS, "abc", SETTLE)
    with pytest.raises(TypeError, match="bonds"):
        FBC("abc", PRICES, SETTLE)
    c = FBC(BONDS, PRICES, SETTLE)
    with pytest.raises(TypeError, match="date"):
        c.discount_factor("1Y")


def test_fit_errors():
    with pytest.raises(ValueError, match="^bonds and market_prices must have same length"):
        FBC(BONDS, PRICES[:-1], SETTLE)
    with pytest.raises(ValueError, match="^bonds and market_prices must have same length"):
        FBC([], [99.0], SETTLE)
    with pytest.raises(ValueError, match="^Must provide at least one bond$"):
        FBC([], [], SETTLE)
    with pytest.raises(ValueError, match="^weights must match number of bonds"):
        FBC(BONDS, PRICES, SETTLE, weights=[1.0])
    with pytest.raises(ValueError, match="^alpha must be positive$"):
        FBC(BONDS, PRICES, SETTLE, "SW", ufr=0.04, alpha=0.0)
    with pytest.raises(ValueError, match=f"^initial_params has 1 entries, fewer than the "
                       f"{len(BONDS)} parameters of model 'SW'$"):
        FBC(BONDS, PRICES, SETTLE, "SW", ufr=0.04, alpha=0.1, initial_params=[0.03])
    for params in ([], [0.03, 0.0, 0.0]):
        with pytest.raises(ValueError, match=f"^initial_params has {len(params)} entries, fewer "
                           "than the 4 parameters of model 'NS'$"):
            FBC(BONDS, PRICES, SETTLE, initial_params=params)


def test_repr_of_an_infinite_fit_and_any_max_iter():
    # Prices whose squared errors overflow.
    far = FBC(BONDS, [1e300] * len(BONDS), SETTLE, max_iter=0)
    assert far.rmse == math.inf
    assert repr(far) == "FittedBondCurve(model='NS', rmse=inf, converged=false)"
    # Any count up to the largest of 64 bits is a pass limit, however large.
    for limit in (2**32, 2**63, 2**64 - 1):
        c = FBC(BONDS, PRICES, SETTLE, max_iter=limit, initial_params=TRUE)
        assert c.converged and c.iterations == 1


@pytest.mark.parametrize("limit", [2**64, 10**30, 2**200])
def test_a_pass_limit_past_64_bits_is_refused_as_the_solvers_and_root_finders_are(limit):
    start = curves.DiscountCurve({SETTLE: 1.0, date(2030, 1, 15): 0.8})
    for make in (lambda: FBC(BONDS, PRICES, SETTLE, max_iter=limit),
                 lambda: solver.PySolver([start], [], max_iter=limit),
                 lambda: numerical.brent_solve(lambda x: x, -1.0, 1.0, max_iter=limit),
                 lambda: solver.bootstrap([start], [], 0, max_brent=limit)):
        with pytest.raises(OverflowError, match=r"^argument 'max_(iter|brent)': integer out of "
                           r"range$"):
            make()


@pytest.mark.parametrize("model, kwargs, count", [
    ("NS", {}, 4),
    ("nss", {}, 6),
    ("SW", {"ufr": 0.042, "alpha": 0.1}, len(BONDS)),
])
def test_initial_params_longer_than_the_model(model, kwargs, count):
    start = (TRUE + [0.0, math.log(5.0)])[:count] if count <= 6 else [0.03] * count
    c = FBC(BONDS, PRICES, SETTLE, model, initial_params=start, max_iter=0, **kwargs)
    assert c.iterations == 0
    for longer in (start + [0.0], start * 500):
        with pytest.raises(ValueError, match=(
                f"^initial_params has {len(longer)} entries, more than the {count} parameters "
                f"of model '{model.upper()}'$")):
            FBC(BONDS, PRICES, SETTLE, model, initial_params=longer, **kwargs)


def test_instruments_price_on_a_fitted_curve():
    c = FBC(BONDS, PRICES, SETTLE)
    swap = I.PyInterestRateSwap(date(2024, 3, 1), date(2029, 3, 1), fixed_rate=3.0)
    assert swap.npv(c) == swap.npv(c.curve())
    assert swap.npv([c, c.curve()]) == swap.npv(c)


def test_a_signal_stops_a_smith_wilson_fit_within_its_pass():
    # A Smith-Wilson curve has a parameter per bond: one pass over 120 bonds builds 240 candidate
    # curves, each solving a 120 x 120 system, for some seconds. The stop is asked per parameter,
    # so the interrupt ends the one pass allowed.
    n = 120
    bonds = [I.PyBondInstrument("fixed", date(2023, 7, 15), date(2025 + k // 4, 1 + 3 * (k % 4), 15),
                                coupon=0.03) for k in range(n)]
    assert interrupted_inside(FBC, bonds, [100.0] * n, SETTLE, "SW", ufr=0.042, alpha=0.1,
                              max_iter=1, func_tol=0.0)


def test_a_signal_stops_the_fit():
    # A tolerance no iteration meets: without a stop the fit runs to max_iter, some seconds.
    assert interrupted_inside(FBC, BONDS, PRICES, SETTLE, max_iter=1_000_000, func_tol=0.0)


def exp_text(x):
    """`x` as the statuses write it: two decimals, a bare exponent ("1.34e4", "1.00e-10")."""
    mantissa, exponent = f"{x:.2e}".split("e")
    return f"{mantissa}e{int(exponent)}"


def test_the_status_says_which_test_ended_the_search():
    perfect = FBC(BONDS, PRICES, SETTLE, initial_params=TRUE)
    assert perfect.status == (f"Converged: objective {exp_text(perfect.objective)} < func_tol "
                              "1.00e-10")
    slow = FBC(BONDS, [p + 0.3 * (-1) ** i for i, p in enumerate(PRICES)], SETTLE)
    assert slow.converged and re.fullmatch(
        r"Converged: improvement \d\.\d\de-\d+ < func_tol 1\.00e-10", slow.status)
    cut = FBC(BONDS, PRICES, SETTLE, max_iter=2, func_tol=0.0)
    assert cut.status == f"Max iterations (2) reached, objective = {exp_text(cut.objective)}"
    assert FBC(BONDS, PRICES, SETTLE, max_iter=0).status == (
        "Max iterations (0) reached: the fit is the model at the initial parameters")


# Eight bonds settled 2026-06-01 on a curve based a year later: their flows before the base date
# take the Nelson-Siegel terms at t < 0, which grow as exp(-t / tau), and the first step from
# this start shrinks tau to 0.04 years, where those terms overflow and the prices are NaN.
LATE_BASE, EARLY = date(2027, 6, 1), date(2026, 6, 1)
EARLY_BONDS = [I.PyBondInstrument("fixed", EARLY, end, coupon=c) for end, c in zip(
    [date(2026, 12, 1), date(2027, 6, 1), date(2027, 12, 1), date(2028, 6, 1), date(2029, 6, 1),
     date(2031, 6, 1), date(2033, 6, 1), date(2036, 6, 1)],
    [0.02, 0.025, 0.03, 0.035, 0.04, 0.04, 0.045, 0.05])]
LATE_START = [0.04, -0.01, 0.01, 0.5]


def test_a_nan_objective_ends_the_fit_at_the_parameters_it_accepted_last():
    fit = FBC(EARLY_BONDS, [100.0] * 8, EARLY, base_date=LATE_BASE, weights=[100.0] * 8,
              initial_params=LATE_START)
    assert not fit.converged and fit.iterations == 2
    assert fit.status == ("Objective not finite (NaN) at iteration 2; the fit keeps iteration 1, "
                          "objective = 1.34e4")
    assert f'"{fit.status}"' in " ".join(README.split())
    # Iteration 1 priced the start: the fit is the Nelson-Siegel curve of the start, and its
    # figures are that curve's prices less the market's.
    start = curves.NelsonSiegel(0.04, -0.01, 0.01, math.exp(0.5), LATE_BASE)
    errors = [b.price(start, settlement=EARLY) - 100.0 for b in EARLY_BONDS]
    assert fit.pricing_errors() == pytest.approx(errors, rel=1e-14)
    assert all(map(math.isfinite, errors))
    assert fit.objective == pytest.approx(sum(100.0 * e * e for e in errors), rel=1e-14)
    assert fit.rmse == pytest.approx(math.sqrt(sum(e * e for e in errors) / 8), rel=1e-14)
    assert fit.discount_factor(date(2030, 6, 1)) == start.discount_factor(date(2030, 6, 1))
    # A start that prices to NaN keeps the start, and says that no iteration had a finite
    # objective.
    nowhere = FBC(EARLY_BONDS, [100.0] * 8, EARLY, base_date=LATE_BASE,
                  initial_params=[0.04, -0.01, 0.01, -4.0])
    assert nowhere.iterations == 1 and nowhere.status == (
        "Objective not finite (NaN) at iteration 1; no iteration had a finite objective, so the "
        "fit keeps the initial parameters, objective = NaN")
