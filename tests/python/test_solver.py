import json
import math
import re
from datetime import date, timedelta

import numpy as np
import pytest
import QuantLib as ql

from conftest import internal_error, interrupted_inside, node_values
from korb._korb_ext import curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

IRS, DEP = I.PyInterestRateSwap, I.PyDeposit
DC, LC = curves.DiscountCurve, curves.LineCurve
BASE = date(2025, 1, 2)
YEARS = [1, 2, 3, 5, 7, 10]
ENDS = [BASE.replace(year=2025 + y) for y in YEARS]
TARGETS = [3.0, 3.2, 3.35, 3.5, 3.6, 3.7]  # par rates in percent


def default_curve(interpolation="log_linear", id="usd", ends=ENDS):
    return DC({BASE: 1.0, **{e: 1.0 for e in ends}}, interpolation=interpolation, id=id)


def swaps(ends=ENDS):
    return [IRS(BASE, e) for e in ends]


def entries(ends=ENDS, targets=TARGETS):
    return list(zip(swaps(ends), targets))


def with_nodes(curve, values):
    doc = json.loads(curve.to_json())
    doc["nodes"] = dict(zip(doc["nodes"], values))
    return type(curve).from_json(json.dumps(doc))


def test_calibrates_par_swaps():
    ends, tg = [date(2026, 1, 2), date(2028, 1, 2), date(2030, 1, 2)], [3.0, 3.3, 3.6]
    c0 = DC({date(2025, 1, 2): 1.0, **{e: 1.0 for e in ends}}, id="usd")
    sw = [IRS(date(2025, 1, 2), e) for e in ends]
    slv = S.PySolver([c0], list(zip(sw, tg)))
    res = slv.iterate()
    assert res.converged and res.algorithm == "levenberg_marquardt"
    assert res.jacobian.shape == (3, 3) and res.jacobian.dtype == np.float64
    assert res.status.startswith("Converged: ") and res.objective < 1e-14
    assert len(res.residuals) == 3 and max(map(abs, res.residuals)) < 1e-7
    cal = slv.get_curve(0)
    assert all(abs(s.rate(cal) - t) < 1e-6 for s, t in zip(sw, tg))
    assert slv.curve_ids() == ["usd"] and slv.instrument_labels() == ["inst_0", "inst_1", "inst_2"]
    # 2028-01-02 is a Sunday: the pillar is the adjusted end of the last period.
    assert slv.instrument_tenors() == ["2026-01-02", "2028-01-03", "2030-01-02"]
    assert slv.instrument_currencies() == ["USD"] * 3
    assert repr(slv) == "Solver(curves=1, instruments=3)"
    assert res.time_seconds > 0 and math.isfinite(res.condition_number)
    # The caller's curve is untouched; each get_curve is a new, equal copy with float nodes.
    assert node_values(c0) == [1.0] * 4
    again = slv.get_curve(0)
    assert again is not cal and node_values(again) == node_values(cal)
    assert all(type(v) is float for v in node_values(cal))
    # A second solve starts from the calibrated nodes and converges at once.
    res2 = slv.iterate()
    assert res2.converged and res2.iterations == 1


def test_module_contract():
    assert S.__all__ == ["PySolver", "PySolverResult", "bootstrap"]
    assert S.PySolver.__module__ == S.PySolverResult.__module__ == "korb._korb_ext.solver"
    assert S.PySolver.__text_signature__ == (
        "(curves, instruments, weights=None, func_tol=1e-14, grad_tol=1e-14, max_iter=100, "
        "ini_lambda=None, pre_solvers=None, fx_rates=None, algorithm=None, learning_rate=None)")
    docs = {"iterate": "iterate($self)", "get_curve": "get_curve($self, index)",
            "get_curve_by_id": "get_curve_by_id($self, id)",
            "curve_ids": "curve_ids($self)\n\nReturn the string IDs of all curves in the solver.",
            "instrument_labels": "instrument_labels($self)\n\nReturn the labels of calibrating "
                                 "instruments (for DataFrame construction)."}
    for name, doc in docs.items():
        assert getattr(S.PySolver, name).__doc__.startswith(doc)
    with pytest.raises(TypeError):
        S.PySolverResult()


@pytest.mark.parametrize("kwargs,message", [
    ({"algorithm": "gauss_newton", "ini_lambda": (1.0, 0.5, 2.0)},
     "ini_lambda is not valid for gauss_newton algorithm"),
    ({"algorithm": "gauss_newton", "learning_rate": 0.5},
     "learning_rate is not valid for gauss_newton algorithm"),
    ({"algorithm": "gauss_newton", "ini_lambda": (1.0, 0.5, 2.0), "learning_rate": 0.5},
     "ini_lambda is not valid for gauss_newton algorithm"),
    ({"algorithm": "gradient_descent", "ini_lambda": (1.0, 0.5, 2.0)},
     "ini_lambda is not valid for gradient_descent algorithm"),
    ({"learning_rate": 0.5}, "learning_rate is not valid for levenberg_marquardt algorithm"),
    ({"algorithm": "levenberg_marquardt", "learning_rate": 0.5},
     "learning_rate is not valid for levenberg_marquardt algorithm"),
    ({"algorithm": "Gauss_Newton"},
     "Unknown algorithm: 'Gauss_Newton'. Use: 'levenberg_marquardt', 'gauss_newton', "
     "'gradient_descent'"),
])
def test_algorithm_option_refusals(kwargs, message):
    # The algorithm is read first: the bad curve after it is never reached.
    with pytest.raises(ValueError) as info:
        S.PySolver([curves.NelsonSiegel(0.03, 0.0, 0.0, 1.0, BASE)], [], **kwargs)
    assert str(info.value) == message


@pytest.mark.parametrize("kwargs,name", [
    ({"algorithm": "gauss_newton"}, "gauss_newton"),
    ({"algorithm": "gradient_descent", "learning_rate": 0.5}, "gradient_descent"),
    ({"algorithm": "gradient_descent"}, "gradient_descent"),
    ({"ini_lambda": (0.1, 0.5, 3.0)}, "levenberg_marquardt"),
    ({"algorithm": None, "ini_lambda": None, "learning_rate": None}, "levenberg_marquardt"),
])
def test_accepted_algorithm_options(kwargs, name):
    res = S.PySolver([default_curve()], entries(), max_iter=0, **kwargs).iterate()
    assert res.algorithm == name


def test_levenberg_marquardt_and_gauss_newton_reach_the_same_nodes():
    nodes = {}
    for algorithm in ("levenberg_marquardt", "gauss_newton"):
        slv = S.PySolver([default_curve()], entries(), algorithm=algorithm)
        res = slv.iterate()
        assert res.converged, res.status
        nodes[algorithm] = node_values(slv.get_curve(0))
    # Both stop once the objective is below 1e-14, residuals of about 1e-7 percent.
    assert nodes["levenberg_marquardt"] == pytest.approx(nodes["gauss_newton"], abs=1e-8)


def test_gradient_descent_lowers_the_objective():
    start = DC({BASE: 1.0, **{e: math.exp(-0.03 * y) for e, y in zip(ENDS, YEARS)}}, id="usd")
    objectives = [S.PySolver([start], entries(), algorithm="gradient_descent", max_iter=k,
                             learning_rate=1e-4).iterate().objective for k in range(1, 7)]
    # Each objective is that of a pass before its step: every accepted step lowers it.
    assert all(b < a for a, b in zip(objectives, objectives[1:])), objectives


def test_gradient_descent_left_short_of_the_quotes_names_the_algorithm_to_use():
    # Deposits (decimals) beside overnight swaps (percent): after its 100 iterations gradient
    # descent leaves the deposits more than a percent off; Levenberg-Marquardt meets every quote.
    ends = [date(2025, 4, 2), date(2025, 7, 2), date(2026, 1, 2), date(2027, 1, 4),
            date(2030, 1, 2), date(2035, 1, 2)]
    quotes = [0.043, 0.0425, 4.15, 3.95, 3.8, 3.85]
    insts = [DEP(BASE, e) for e in ends[:2]] + [I.PyOvernightIndexedSwap(BASE, e) for e in ends[2:]]
    misses = {}
    for algorithm in ("gradient_descent", "levenberg_marquardt"):
        slv = S.PySolver([default_curve(ends=ends)], list(zip(insts, quotes)), algorithm=algorithm)
        res = slv.iterate()
        misses[algorithm] = (res, max(abs(res.residuals[0]), abs(res.residuals[1])))
    slow, miss = misses["gradient_descent"]
    assert not slow.converged and miss > 0.01
    assert re.fullmatch(r"Max iterations \(100\) reached, objective = \S+; gradient descent moves "
                        r"slowly on curve calibrations: 'levenberg_marquardt' \(the default\) "
                        r"calibrates curves in a few iterations", slow.status), slow.status
    fast, miss = misses["levenberg_marquardt"]
    assert fast.converged and fast.iterations < 10 and miss < 1e-8


def test_max_iter_zero_reports_the_initial_guess():
    slv = S.PySolver([default_curve(), LC({BASE: 0.0, ENDS[0]: 0.0}, id="line")],
                     entries(), max_iter=0)
    res = slv.iterate()
    assert not res.converged and res.iterations == 0 and res.objective == math.inf
    assert res.status == "Max iterations (0) reached, objective = inf"
    assert res.residuals == [0.0] * 6 and res.condition_number == math.inf
    assert res.jacobian.shape == (6, 8) and not res.jacobian.any()
    assert repr(res) == ("SolverResult(converged=false, iterations=0, objective=inf, "
                         "algorithm='levenberg_marquardt')")
    g = sum(TARGETS) / len(TARGETS) / 100
    expected = [1.0] + [math.exp(-g * (e - BASE).days / 365.25) for e in ENDS]
    assert node_values(slv.get_curve(0)) == pytest.approx(expected, rel=1e-15)
    assert node_values(slv.get_curve_by_id("line")) == [g, g]


def test_moved_curves_keep_their_values_and_small_targets_are_decimals():
    moved = DC({BASE: 1.0, ENDS[0]: 1.0, ENDS[1]: 0.95}, id="moved")
    dep = [DEP(BASE, date(2025, 7, 2)), DEP(BASE, ENDS[0])]
    slv = S.PySolver([moved, default_curve(id="fresh", ends=ENDS[:2])],
                     [(d, 0.03) for d in dep], max_iter=0)
    slv.iterate()
    assert node_values(slv.get_curve(0)) == [1.0, 1.0, 0.95]
    assert node_values(slv.get_curve(1))[1] == math.exp(-0.03 * 365 / 365.25)


@pytest.mark.parametrize("interpolation", ["log_linear", "log_cubic", "spline"])
def test_jacobian_matches_finite_differences(interpolation):
    ends = [BASE.replace(year=2025 + y) for y in (1, 2, 3, 4, 5, 7, 10)]
    # Nodes on the swaps' adjusted ends (2027-01-02 and 2028-01-02 fall on weekends).
    nodes = [e + timedelta(days=max(0, 7 - e.weekday())) for e in ends]
    targets = [3.0, 3.15, 3.3, 3.4, 3.5, 3.6, 3.7]
    slv = S.PySolver([default_curve(interpolation, ends=nodes)], entries(ends, targets))
    res = slv.iterate()
    assert res.converged, res.status
    cal = slv.get_curve(0)
    assert [s.rate(cal) for s in swaps(ends)] == pytest.approx(targets, abs=1e-7)
    v, h = node_values(cal), 1e-6
    fd = np.empty((len(ends), len(ends)))
    for j in range(1, len(v)):
        up = with_nodes(cal, [x + h * (i == j) for i, x in enumerate(v)])
        dn = with_nodes(cal, [x - h * (i == j) for i, x in enumerate(v)])
        fd[:, j - 1] = [(a.rate(up) - a.rate(dn)) / (2 * h) for a in swaps(ends)]
    np.testing.assert_allclose(res.jacobian, fd, rtol=1e-6, atol=1e-6)
    # Swap i ends at node i + 1: log-linear gives it no derivative to later nodes, a spline,
    # whose pieces depend on the nodes around them, does.
    upper = res.jacobian[np.triu_indices(len(ends), 1)]
    if interpolation == "log_linear":
        assert not upper.any()
    else:
        assert np.count_nonzero(upper) >= len(upper) // 2


def test_other_curve_kinds_calibrate():
    dep_ends = [date(2025, 4, 2), date(2025, 7, 2), ENDS[0]]
    deps = [DEP(BASE, e) for e in dep_ends]
    targets = [0.030, 0.031, 0.032]
    kinds = [
        LC({BASE: 0.0, **{e: 0.0 for e in dep_ends}}, id="line"),
        curves.CreditImpliedCurve({BASE: 0.0, **{e: 0.0 for e in dep_ends}}, id="hazard"),
        curves.ForwardCurve({BASE: 0.0001, **{e: 0.0001 for e in dep_ends}}, id="fwd"),
    ]
    for c in kinds:
        slv = S.PySolver([c], list(zip(deps, targets)))
        res = slv.iterate()
        assert res.converged, (c, res.status)
        assert type(slv.get_curve(0)) is type(c)
        assert res.residuals == pytest.approx([0.0] * 3, abs=1e-7)
        assert res.jacobian.shape == (3, 4)
        if not isinstance(c, curves.ForwardCurve):  # deposits price on the other two alone
            assert [d.rate(slv.get_curve(0)) for d in deps] == pytest.approx(targets, abs=1e-7)


# Deposits (decimal rates) and annual swaps (percent) on one forward curve: their mean target,
# 2.19, reads as percent, a first guess of 2.19 % a year.
FORWARD_DATES = [date(2025, 1, 15), date(2025, 7, 15), date(2026, 1, 15), date(2027, 1, 15),
                 date(2030, 1, 15), date(2035, 1, 15)]


def forward_quotes():
    start = FORWARD_DATES[0]
    deposits = [(DEP(start, date(2025, 4, 15)), 0.0305), (DEP(start, FORWARD_DATES[1]), 0.031)]
    return deposits + [(IRS(start, end, "a"), q)
                       for end, q in zip(FORWARD_DATES[2:], [3.05, 3.1, 3.3, 3.6])]


def test_a_forward_curve_starts_at_the_discount_factors_of_a_discount_curve():
    # A forward curve's nodes are forwards a calendar day: it starts at g / 365.25 a day, whose
    # discount factors are the exp(-g x days / 365.25) a discount curve starts at.
    quotes = forward_quotes()
    g = sum(q for _, q in quotes) / len(quotes) / 100
    started = []
    for curve in (curves.ForwardCurve({d: 0.0 for d in FORWARD_DATES}, id="f"),
                  DC({d: 1.0 for d in FORWARD_DATES}, id="d")):
        slv = S.PySolver([curve], quotes, max_iter=0)
        slv.iterate()
        started.append(slv.get_curve(0))
    assert node_values(started[0]) == [g / 365.25] * 6
    for d in FORWARD_DATES:
        days = (d - FORWARD_DATES[0]).days
        assert started[1].discount_factor(d) == math.exp(-g * days / 365.25)
        assert started[0].discount_factor(d) == pytest.approx(math.exp(-g * days / 365.25),
                                                              rel=1e-15)


@pytest.mark.parametrize("interpolation", ["linear", "flat_forward"])
def test_a_forward_curve_calibrates_from_its_default_start(interpolation):
    quotes = forward_quotes()
    slv = S.PySolver([curves.ForwardCurve({d: 0.0 for d in FORWARD_DATES},
                                          interpolation=interpolation, id="f")], quotes)
    res = slv.iterate()
    assert res.converged and res.iterations <= 6, res.status
    # The calibrated discount factors on every day, in the curve's day count, which instruments
    # price on.
    fitted = slv.get_curve(0)
    days = [FORWARD_DATES[0] + timedelta(days=k)
            for k in range((FORWARD_DATES[-1] - FORWARD_DATES[0]).days + 1)]
    daily = DC({d: fitted.discount_factor(d) for d in days}, convention="act365f")
    # The swaps, each with a forward of its own, reprice.
    for inst, quote in quotes[2:]:
        assert inst.rate(daily) == pytest.approx(quote, abs=1e-9)
    if interpolation == "linear":
        # Every node moves some quote: all six reprice.
        assert res.residuals == pytest.approx([0.0] * 6, abs=1e-11)
        for inst, quote in quotes[:2]:
            assert inst.rate(daily) == pytest.approx(quote, abs=1e-11)
        assert math.isfinite(res.condition_number)
    else:
        # A flat forward holds from its node on: both deposits read the first forward alone, and
        # the last, from the last swap's end on, moves nothing.
        assert math.isinf(res.condition_number)
        assert res.status.endswith("; the system is singular (condition number inf): no "
                                   "instrument's rate moves the node of curve 'f' on 2035-01-15 "
                                   "(variable 'f5')")


def test_entry_forms_and_lenient_optional_values():
    a, b = default_curve(id="a", ends=ENDS[:3]), default_curve(id="b", ends=ENDS[:3])
    sw = swaps(ENDS[:3])
    slv = S.PySolver([a, b], [
        (sw[0], 3.0, 1, "one", "EUR", "ignored"),
        (sw[1], 3.1, None, 7, b"GBP"),
        {"instrument": sw[2], "target": 3.2, "disc_curve_idx": -1, "forecast_curve_idx": None,
         "label": "three", "currency": "JPY", "other": 1},
        {"instrument": sw[0], "target": 3.0, "disc_curve_idx": 1, "forecast_curve_idx": 1.0},
        {"instrument": sw[1], "target": 3.1, "disc_curve_idx": True},
        {"instrument": sw[2], "target": 3.2, "disc_curve_idx": 1, "leg2_disc_curve_idx": 0},
    ])
    assert slv.instrument_labels() == ["one", "inst_1", "three", "inst_3", "inst_4", "inst_5"]
    assert slv.instrument_currencies() == ["EUR", "USD", "JPY", "USD", "USD", "USD"]
    res = slv.iterate()
    # Entries 1 and 2 fall back to curve 0; the others price on curve 1 alone.
    assert res.converged and res.jacobian.shape == (6, 6)
    assert not res.jacobian[[1, 2]][:, 3:].any() and not res.jacobian[[0, 3, 4, 5]][:, :3].any()
    assert sw[1].rate(slv.get_curve(0)) == pytest.approx(3.1, abs=1e-7)
    assert sw[0].rate(slv.get_curve(1)) == pytest.approx(3.0, abs=1e-7)


@pytest.mark.parametrize("curve_list,instruments,exc,message", [
    ([curves.NelsonSiegel(0.03, 0.0, 0.0, 1.0, BASE)], [], ValueError,
     "curve must be a DiscountCurve, LineCurve, CreditImpliedCurve, or ForwardCurve"),
    ([default_curve(), "usd"], [], ValueError,
     "curve must be a DiscountCurve, LineCurve, CreditImpliedCurve, or ForwardCurve"),
    ([], [{"target": 3.0}], ValueError, "Dict instrument entry must have 'instrument' key"),
    ([], [{"instrument": IRS(BASE, ENDS[0])}], ValueError,
     "Dict instrument entry must have 'target' key"),
    ([], [(IRS(BASE, ENDS[0]),)], ValueError,
     "Each instrument tuple must have at least 2 elements: (instrument, target_rate)"),
    ([], [[IRS(BASE, ENDS[0]), 3.0]], ValueError,
     "Each instrument must be a tuple (instrument, target_rate) or a dict"),
    ([], [(default_curve(), 3.0)], ValueError,
     "instrument must be a supported instrument type (PyInterestRateSwap, PyForwardRateAgreement, "
     "PyZeroCouponSwap, PySingleBasisSwap, PyOvernightIndexedSwap, PyDeposit, PyIRFuture, "
     "PyBondInstrument, CreditDefaultSwap, CrossCurrencySwap, FXForward, PyAssetSwap, "
     "PyCallableBond, NDF, NDIRS or NDXCS)"),
    ([], [(IRS(BASE, ENDS[0]), "3.0")], TypeError, "target"),
    ([], [{"instrument": None, "target": None}], TypeError, "target"),
    ((default_curve(),), [], TypeError, "curves"),
    ([], None, TypeError, "instruments"),
])
def test_construction_refusals(curve_list, instruments, exc, message):
    with pytest.raises(exc) as info:
        S.PySolver(curve_list, instruments)
    if exc is ValueError:
        assert str(info.value) == message
    else:
        assert message in str(info.value)


@pytest.mark.parametrize("kwargs,name", [
    ({"weights": 1.0}, "weights"), ({"func_tol": "0"}, "func_tol"), ({"grad_tol": None}, "grad_tol"),
    ({"max_iter": -1}, "max_iter"), ({"max_iter": None}, "max_iter"),
    ({"max_iter": 2.0}, "max_iter"), ({"ini_lambda": [1.0, 0.5, 2.0]}, "ini_lambda"),
    ({"ini_lambda": (1.0, 0.5)}, "ini_lambda"), ({"fx_rates": {"eurusd": 1.1}}, "fx_rates"),
    ({"algorithm": 1}, "algorithm"), ({"pre_solvers": [1]}, "pre_solvers"),
])
def test_argument_types(kwargs, name):
    with pytest.raises((TypeError, OverflowError), match=name):
        S.PySolver([], [], **kwargs)


@pytest.mark.parametrize("curve_list,instruments", [([], entries()), ([default_curve()], [])])
def test_empty_problem(curve_list, instruments):
    slv = S.PySolver(curve_list, instruments, max_iter=0)
    res = slv.iterate()
    assert res.converged and res.iterations == 0 and res.objective == 0.0
    assert res.status == "No instruments or variables" and res.residuals == []
    assert res.jacobian.shape == (0, 0) and res.condition_number == 0.0


def test_bad_curve_positions_are_value_errors():
    slv = S.PySolver([default_curve()], [(swaps()[0], 3.0, 1)])
    with pytest.raises(ValueError, match="curve index 1 out of range"):
        slv.iterate()
    assert type(slv.get_curve(0).discount_factor(ENDS[2])) is float
    with pytest.raises(ValueError, match="curve index 2 out of range"):
        S.PySolver([default_curve()], [{"instrument": swaps()[0], "target": 3.0,
                                        "forecast_curve_idx": 2}]).iterate()


@pytest.mark.parametrize("count", [0, 1, 5, 7, 9])
def test_weights_other_than_one_per_instrument_are_refused(count):
    with pytest.raises(ValueError,
                       match=f"^weights has {count} entries but the solver has 6 instruments$"):
        S.PySolver([default_curve()], entries(), weights=[1.0] * count)


@pytest.mark.parametrize("bad, shown", [
    (math.nan, "NaN"), (math.inf, "inf"), (-math.inf, "-inf"), (-1.0, "-1"), (-0.25, "-0.25")])
def test_weights_must_be_finite_and_at_least_zero(bad, shown):
    dates = ENDS[:2]
    # Three quotes on two nodes: no exact fit, unless a zero weight leaves one out.
    inst = entries(dates, [3.0, 3.2]) + [(IRS(BASE, ENDS[1], frequency="s"), 3.5)]
    with pytest.raises(ValueError, match=rf"^weights\[2\] is {shown}; a weight must be finite and "
                                         r"at least 0 \(0 leaves its instrument out\)$"):
        S.PySolver([default_curve(ends=dates)], inst, weights=[1.0, 2.0, bad])
    res = S.PySolver([default_curve(ends=dates)], inst, weights=[1.0, 2.0, 0.0]).iterate()
    assert res.converged
    assert abs(res.residuals[0]) < 1e-6 and abs(res.residuals[1]) < 1e-6
    assert abs(res.residuals[2]) > 0.3


def test_one_weight_per_instrument_or_none():
    assert S.PySolver([default_curve()], entries(), weights=[1.0] * 6).iterate().converged
    assert S.PySolver([default_curve()], entries(), weights=None).iterate().converged
    assert S.PySolver([default_curve()], [], weights=[]).iterate().converged


def test_weights_change_the_objective():
    dates = ENDS[:2]
    # Three quotes on two nodes: no exact fit, so the weights decide the compromise.
    inst = entries(dates, [3.0, 3.2]) + [(IRS(BASE, ENDS[1], frequency="s"), 3.5)]
    fits = {}
    for w in ([1.0, 1.0, 1.0], [1.0, 1.0, 100.0]):
        slv = S.PySolver([default_curve(ends=dates)], inst, weights=w)
        res = slv.iterate()
        assert res.converged
        assert res.objective == pytest.approx(sum(wi * r * r for wi, r in zip(w, res.residuals)))
        fits[w[2]] = abs(res.residuals[2])
    assert fits[100.0] < fits[1.0]


def test_fx_rates_add_columns_that_no_step_moves():
    rates = fx.FXRates({"eurusd": 1.1, "usdjpy": 150.0}, BASE)
    for algorithm in ("levenberg_marquardt", "gauss_newton"):
        slv = S.PySolver([default_curve()], entries(), fx_rates=rates, algorithm=algorithm)
        res = slv.iterate()
        assert res.converged, res.status
        assert res.jacobian.shape == (6, 8) and not res.jacobian[:, 6:].any()
        assert res.condition_number == math.inf
    assert float(rates.rate("eurusd")) == 1.1


def test_get_curve_and_pre_solvers():
    pre = S.PySolver([default_curve(id="pre")], entries())
    slv = S.PySolver([default_curve(id="a"), default_curve(id="c", ends=ENDS[:2])],
                     entries(), pre_solvers=[pre])
    assert slv.iterate().converged
    # The pre-solver was copied: the caller's object keeps its default nodes.
    assert node_values(pre.get_curve(0)) == [1.0] * 7
    # Of two curves with one id, the first answers to it.
    twins = S.PySolver([slv.get_curve(0), default_curve(id="a", ends=ENDS[:2])], entries())
    assert node_values(twins.get_curve_by_id("a")) == node_values(slv.get_curve(0))
    with pytest.raises(ValueError, match=r"^Curve index 2 out of range \(have 2 curves\)$"):
        slv.get_curve(2)
    with pytest.raises(ValueError, match="^No curve with id 'b' found in solver$"):
        slv.get_curve_by_id("b")
    with pytest.raises((TypeError, OverflowError)):
        slv.get_curve(-1)
    with pytest.raises(TypeError):
        slv.get_curve_by_id(0)


def test_gauss_newton_stops_on_a_singular_jacobian():
    # Two curves, the second priced by nothing: its columns are zero.
    slv = S.PySolver([default_curve(), default_curve(id="idle")], entries(),
                     algorithm="gauss_newton")
    res = slv.iterate()
    assert not res.converged and res.iterations == 1
    assert res.status == ("Gauss-Newton: J^T*J is singular or near-singular (condition number: "
                          "inf). Consider using LevenbergMarquardt instead. The system is singular "
                          "(condition number inf): no instrument's rate moves the node of curve "
                          "'idle' on 2026-01-02 (variable 'idle0'), nor 5 other unknowns.")
    # Levenberg-Marquardt damps the idle columns and converges.
    assert S.PySolver([default_curve(), default_curve(id="idle")], entries()).iterate().converged


def test_gradient_descent_without_a_gradient_converges_by_improvement():
    # Survival is the plain float 1.0 before a credit curve's first node: the deposit's rate
    # depends on no variable.
    hazard = curves.CreditImpliedCurve({ENDS[1]: 0.0, ENDS[2]: 0.0})
    slv = S.PySolver([hazard], [(DEP(BASE, ENDS[0]), 0.03)], algorithm="gradient_descent")
    res = slv.iterate()
    assert res.converged and res.iterations == 2 and res.objective == pytest.approx(0.03 ** 2)
    assert res.status == ("Converged: improvement 0.00e0 < grad_tol 1.00e-14; the system is "
                          "singular (condition number inf): no instrument's rate moves the node of "
                          "curve 'credit_curve' on 2027-01-02 (variable 'credit_curve0'), nor 1 "
                          "other unknown")
    assert not res.jacobian.any() and res.residuals == [-0.03]


def unreachable_quote_solver():
    # A deposit's rate is a decimal: -99 asks for a discount factor no curve reaches.
    usd = DC({BASE: 1.0, **{e: 1.0 for e in ENDS}}, id="usd")
    eur = DC({BASE: 1.0, **{e: 1.0 for e in ENDS}}, id="eur")
    return S.PySolver([usd, eur], [(DEP(BASE, ENDS[0]), -99.0),
                                   (I.PyOvernightIndexedSwap(BASE, ENDS[3]), 3.0)])


def test_a_non_finite_objective_ends_the_solve_at_the_last_finite_pass():
    slv = unreachable_quote_solver()
    res = slv.iterate()
    assert not res.converged
    # The idle curve 'eur' and the nodes of 'usd' past the swap leave eight columns zero.
    m = re.fullmatch(r"Objective not finite \((NaN|inf|-inf)\) at iteration (\d+); the curves keep "
                     r"iteration (\d+), objective = (\S+); the system is singular \(condition "
                     r"number inf\): no instrument's rate moves the node of curve 'usd' on "
                     r"2032-01-02 \(variable 'usd4'\), nor 7 other unknowns", res.status)
    assert m, res.status
    assert res.iterations == int(m[2]) == int(m[3]) + 1 < 100
    assert math.isfinite(res.objective) and float(m[4]) == pytest.approx(res.objective, rel=1e-2)
    for k in range(2):
        curve = slv.get_curve(k)
        assert all(math.isfinite(v) for v in node_values(curve))
        assert all(math.isfinite(curve.discount_factor(BASE + timedelta(days=d)))
                   for d in range(0, 3700, 30))
    # The result tells of the curves kept: residuals and objective are theirs.
    usd = slv.get_curve(0)
    assert res.residuals[0] == pytest.approx(float(DEP(BASE, ENDS[0]).rate(usd)) + 99.0)
    assert res.objective == pytest.approx(sum(r * r for r in res.residuals))
    assert np.isfinite(res.jacobian).all()


@pytest.mark.parametrize("curve", [DC({BASE: 1.0, **{e: 1.0 for e in ENDS[:3]}}, id="usd"),
                                   curves.ForwardCurve({BASE: 0.0, **{e: 0.0 for e in ENDS[:3]}},
                                                       id="usd")])
def test_without_a_finite_objective_the_curves_go_back_to_the_values_given(curve):
    # A slip of 1e6 percent: the first guess from the mean target (3333 a year) gives discount
    # factors of 0, on which every rate is NaN.
    slv = S.PySolver([curve], list(zip(swaps(ENDS[:3]), [4.0, 3.8, 1e6])))
    res = slv.iterate()
    assert not res.converged and res.iterations == 1
    assert res.status == ("Objective not finite (NaN) at iteration 1; no iteration had a finite "
                          "objective, so the curves keep the values they were given, objective = "
                          "1.00e12")
    back = slv.get_curve(0)
    assert node_values(back) == node_values(curve)
    # The result tells of those curves, on which every par rate is 0, and they read back.
    assert res.residuals == [-4.0, -3.8, -1e6] and res.objective == 16.0 + 3.8**2 + 1e12
    assert type(curve).from_json(back.to_json()).to_json() == back.to_json()
    assert S.PySolver.from_json(slv.to_json()).to_json() == slv.to_json()


@pytest.mark.parametrize("curve, rule", [
    (LC({BASE: 0.01, **{e: 0.01 for e in ENDS[:4]}}, interpolation="convex_monotone", id="c"),
     r"\('convex_monotone' interpolation takes the logarithms of their ratios\) must be finite, "
     r"not zero and all of one sign"),
    (curves.ForwardCurve({BASE: 0.01 / 365, **{e: 0.01 / 365 for e in ENDS[:4]}},
                         interpolation="log_linear", id="c"),
     r"\('log_linear' interpolation takes their logarithms\) must be finite and above zero"),
], ids=["line convex_monotone", "forward log_linear"])
def test_a_step_to_values_the_scheme_refuses_ends_the_solve_before_they_are_priced(curve, rule):
    # A quote below zero beside quotes above it: the first step takes values across zero.
    quotes = list(zip(swaps(ENDS[:4]), [-0.5, 0.5, 1.0, 2.0]))
    slv = S.PySolver([curve], quotes)
    res = slv.iterate()
    m = re.fullmatch(rf"Node values refused at iteration (\d+), curve 'c': nodes {rule}: .+; the "
                     r"curves keep iteration (\d+), objective = (\S+)", res.status)
    assert m and not res.converged, res.status
    assert res.iterations == int(m[1]) == int(m[2]) + 1
    # The curve kept is one its constructor builds, with finite figures, and the result tells of
    # it.
    kept = slv.get_curve(0)
    assert type(curve).from_json(kept.to_json()).to_json() == kept.to_json()
    assert all(math.isfinite(kept.discount_factor(BASE + timedelta(days=d)))
               for d in range(0, 3700, 30))
    priced = S.PySolver([kept], quotes, func_tol=1e300).iterate()
    assert priced.iterations == 1 and res.residuals == priced.residuals
    assert res.objective == priced.objective == sum(r * r for r in res.residuals)
    # Out of passes, the last step's values give way to the last iteration's: after one pass,
    # the values given.
    one = S.PySolver([curve], quotes, max_iter=1)
    res = one.iterate()
    assert res.status.startswith("Max iterations (1) reached, objective = ")
    assert res.status.endswith("), so the curves keep iteration 1")
    assert node_values(one.get_curve(0)) == node_values(curve)


def test_pre_solvers_hold_at_most_a_thousand_solvers():
    message = "^pre_solvers hold more than 1000 solvers at all depths together$"
    s = S.PySolver([], [])
    levels = 0
    with pytest.raises(ValueError, match=message):
        for _ in range(20):
            s = S.PySolver([], [], pre_solvers=[s, s])
            levels += 1
    # Each level doubles what it holds: 2 + 4 + ... + 2^9 = 1022 solvers at nine levels, so the
    # refusal comes at the ninth level, before the copies grow any further.
    assert levels == 8
    one = S.PySolver([], [])
    S.PySolver([], [], pre_solvers=[one] * 1000)
    with pytest.raises(ValueError, match=message):
        S.PySolver([], [], pre_solvers=[one] * 1001)
    with pytest.raises(ValueError, match=message):
        S.PySolver([], [], pre_solvers=[s, s, s, s, s])


@pytest.mark.parametrize("nested", [False, True])
def test_a_signal_stops_iterate_after_a_finished_pass(nested):
    # Tolerances that no pass meets: without a stop the passes run to max_iter, some seconds.
    slow = S.PySolver([default_curve()], entries(), func_tol=0.0, grad_tol=0.0,
                      max_iter=1_000_000, algorithm="gauss_newton")
    slv = S.PySolver([default_curve(id="eur")], entries(),
                     pre_solvers=[slow]) if nested else slow
    assert interrupted_inside(slv.iterate)
    # The solver is free again; its curves hold the float nodes of a finished pass.
    doc = json.loads(slv.to_json())
    inner = doc["pre_solvers"][0] if nested else doc
    nodes = list(inner["curves"][0]["Discount"]["nodes"].values())
    assert all(type(v) is float and 0.0 < v <= 1.0 for v in nodes)
    if nested:
        # The outer solver's own curve did not move.
        assert node_values(slv.get_curve(0)) == [1.0] * 7
    assert S.PySolver([slv.get_curve(0)], entries()).iterate().converged


def monthly_curve(nodes, interpolation):
    return DC({BASE: 1.0, **{BASE + timedelta(days=30 * (k + 1)): 1.0 for k in range(nodes)}},
              interpolation=interpolation, id="usd")


@pytest.mark.parametrize("nodes, swaps_to, swap, interpolation", [
    # Pricing: a hundred and twenty overnight swaps on a log-cubic curve of as many nodes.
    (120, 120, I.PyOvernightIndexedSwap, "log_cubic"),
    # The step: a system of 1500 unknowns to eliminate for one swap.
    (1500, 1, IRS, "log_linear"),
], ids=["pricing", "step"])
def test_a_signal_stops_iterate_within_its_pass(nodes, swaps_to, swap, interpolation):
    # One pass allowed, of some tenths of a second: the stop is asked within it.
    curve = monthly_curve(nodes, interpolation)
    ends = [BASE + timedelta(days=30 * (k * nodes // swaps_to + 1)) for k in range(swaps_to)]
    slv = S.PySolver([curve], [(swap(BASE, e), 3.0) for e in ends], max_iter=1, func_tol=0.0,
                     grad_tol=0.0)
    assert interrupted_inside(slv.iterate)
    # No pass finished: the curve holds the values it was given, not the first guess nor a step.
    assert node_values(slv.get_curve(0)) == node_values(curve)
    # The solver is free again and solves its pass.
    assert slv.iterate().iterations == 1


# Deposits and overnight swaps settling two business days after today (Monday 6 January 2025):
# quotes as korb reads them, decimals for deposits and percent for swaps.
SPOT_QUOTES = [("1W", ql.Period(1, ql.Weeks), 0.0430), ("1M", ql.Period(1, ql.Months), 0.0431),
               ("3M", ql.Period(3, ql.Months), 0.0429), ("6M", ql.Period(6, ql.Months), 4.25),
               ("1Y", ql.Period(1, ql.Years), 4.15), ("2Y", ql.Period(2, ql.Years), 3.95),
               ("5Y", ql.Period(5, ql.Years), 3.80)]


def ql_date(d):
    return ql.Date(d.day, d.month, d.year)


def quantlib_spot_curve(today):
    """QuantLib's log-linear bootstrap of the spot quotes: DepositRateHelpers and OISRateHelpers
    with two settlement days on a weekend-only calendar, Act360 throughout."""
    ql.Settings.instance().evaluationDate = ql_date(today)
    cal, dc = ql.WeekendsOnly(), ql.Actual360()
    index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), cal, dc)
    helpers = [ql.DepositRateHelper(ql.QuoteHandle(ql.SimpleQuote(q)), p, 2, cal,
                                    ql.ModifiedFollowing, False, dc)
               if q < 1 else ql.OISRateHelper(2, p, ql.QuoteHandle(ql.SimpleQuote(q / 100)), index)
               for _, p, q in SPOT_QUOTES]
    curve = ql.PiecewiseLogLinearDiscount(ql_date(today), helpers, dc)
    pillars = [date(h.pillarDate().year(), h.pillarDate().month(), h.pillarDate().dayOfMonth())
               for h in helpers]
    return curve, pillars


@pytest.mark.parametrize("method", ["solver", "bootstrap"])
def test_spot_deposits_and_swaps_calibrate_as_quantlib(method):
    today, spot = date(2025, 1, 6), date(2025, 1, 8)
    ql_curve, pillars = quantlib_spot_curve(today)
    # Each instrument runs from spot to the pillar QuantLib's helper reports.
    insts = [DEP(spot, p) if q < 1 else I.PyOvernightIndexedSwap(spot, p)
             for (_, _, q), p in zip(SPOT_QUOTES, pillars)]
    targets = [q for *_, q in SPOT_QUOTES]
    start = DC({today: 1.0, **{p: 1.0 for p in pillars}}, id="sofr")
    if method == "solver":
        slv = S.PySolver([start], list(zip(insts, targets)))
        assert slv.iterate().converged
        curve = slv.get_curve(0)
    else:
        curve = S.bootstrap([start], [{"instrument": i, "target": t}
                                      for i, t in zip(insts, targets)], 0,
                            bracket_low=0.5, bracket_high=1.2)
    for inst, target in zip(insts, targets):
        assert inst.rate(curve) == pytest.approx(target, abs=1e-8)
    for (tenor, _, q), p in zip(SPOT_QUOTES, pillars):
        t = (p - today).days / 365
        gap = abs(math.log(curve.discount_factor(p) / ql_curve.discount(ql_date(p)))) / t
        # The deposits fix the front end alone: the same curve. The swaps' nodes differ by the
        # overnight model (README, Limits): korb accrues each night's continuously compounded
        # rate simply, QuantLib compounds the ratio of discount factors.
        assert gap < (1e-8 if q < 1 else 1e-5), tenor

