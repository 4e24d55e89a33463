import math
import re
from datetime import date, timedelta

import numpy as np
import pytest

from conftest import interrupted_inside, node_values
from korb._korb_ext import autodiff, curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

IRS = I.PyInterestRateSwap
BASE = date(2025, 1, 2)
YEARS = [1, 2, 3, 5, 7, 10]
ENDS = [BASE.replace(year=2025 + y) for y in YEARS]
TARGETS = [3.0, 3.2, 3.35, 3.5, 3.6, 3.7]  # par rates in percent
QUOTE_BUMP = 1e-4
# Off-market swaps ending between the curve's nodes, paying and receiving fixed.
BOOK = [(date(2027, 7, 2), 2.5, 1e6), (date(2029, 4, 2), 4.0, -2e6), (date(2031, 10, 2), 3.1, 5e5),
        (date(2033, 1, 3), 3.9, 3e6), (date(2028, 3, 2), 1.0, 1e6)]


def solve(targets=TARGETS, ends=ENDS, **kwargs):
    curve = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="usd")
    slv = S.PySolver([curve], list(zip([IRS(BASE, e) for e in ends], targets)), func_tol=1e-24,
                     grad_tol=0.0, **kwargs)
    res = slv.iterate()
    assert res.converged, res.status
    return slv, res.jacobian.tolist()


@pytest.fixture(scope="module")
def calibrated():
    return solve()


def book():
    return [IRS(BASE, end, fixed_rate=rate, notional=notional) for end, rate, notional in BOOK]


def central_differences(f, calibrate=solve, quotes=TARGETS):
    """(f(quotes + h e_i) - f(quotes - h e_i)) / 2h for each quote i, where f takes what
    `calibrate` returns for the bumped quotes (re-calibrating each time)."""
    out = []
    for i in range(len(quotes)):
        up, down = list(quotes), list(quotes)
        up[i] += QUOTE_BUMP
        down[i] -= QUOTE_BUMP
        out.append((np.asarray(f(*calibrate(up))) - np.asarray(f(*calibrate(down))))
                   / (2 * QUOTE_BUMP))
    return np.array(out)


def test_par_swap_delta_is_its_annuity_against_its_own_quote(calibrated):
    slv, jac = calibrated
    cal = slv.get_curve(0)
    for k, (end, quote) in enumerate(zip(ENDS, TARGETS)):
        swap = IRS(BASE, end, fixed_rate=quote)
        delta = slv.delta(swap, jac)
        # The fixed leg pays quote x annuity: a unit move of the par quote moves the value by
        # the annuity per unit rate, with the sign of the fixed leg reversed.
        annuity = -swap.fixed_leg_npv(cal) / quote
        assert delta[k] == pytest.approx(annuity, rel=1e-6)
        others = [d for i, d in enumerate(delta) if i != k]
        assert max(map(abs, others)) < 1e-9 * annuity


def test_delta_matches_recalibration(calibrated):
    slv, jac = calibrated
    deltas = np.array([slv.delta(s, jac) for s in book()])
    expected = central_differences(
        lambda s, _: [swap.npv(s.get_curve(0)) for swap in book()]).T
    assert np.max(np.abs(deltas - expected)) < 1e-5 * np.max(np.abs(deltas))


def test_gamma_matches_the_change_of_delta_and_is_symmetric(calibrated):
    slv, jac = calibrated
    # The swap curve's Jacobian is far from symmetric: each swap depends on the nodes before its
    # own, hardly on those after it.
    j = np.array(jac)
    off_diagonal = j - np.diag(np.diag(j))
    assert np.max(np.abs(j - j.T)) > 0.9 * np.max(np.abs(off_diagonal))
    for swap in book():
        gamma = np.array(slv.gamma(swap, jac))
        assert gamma.shape == (6, 6)
        expected = central_differences(lambda s, jc: s.delta(swap, jc))
        assert np.max(np.abs(gamma - expected)) < 1e-5 * np.max(np.abs(gamma))
        assert np.array_equal(gamma, gamma.T)


def test_identity_jacobian_gives_the_node_gradient(calibrated):
    slv, _ = calibrated
    names = [f"usd{i}" for i in range(6)]
    values = node_values(slv.get_curve(0))
    duals = [autodiff.Dual.new_multi_py(values[0], names, [0.0] * 6)] + [
        autodiff.Dual.new_multi_py(v, names, list(np.eye(6)[i])) for i, v in enumerate(values[1:])]
    dual_curve = curves.DiscountCurve(dict(zip([BASE] + ENDS, duals)), id="usd")
    swap = book()[1]
    delta = slv.delta(swap, np.eye(6).tolist())
    assert delta == pytest.approx(list(swap.npv(dual_curve).gradient()), rel=1e-12)


def test_two_curves_discount_with_curve_0_and_forecast_with_curve_1():
    ends = ENDS[:2]
    disc = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="disc")
    fwd = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="fwd")

    def calibrate(targets):
        entries = [(IRS(BASE, e), t) for e, t in zip(ends, targets[:2])] + [
            {"instrument": IRS(BASE, e), "target": t, "forecast_curve_idx": 1}
            for e, t in zip(ends, targets[2:])]
        slv = S.PySolver([disc, fwd], entries, func_tol=1e-24, grad_tol=0.0)
        res = slv.iterate()
        assert res.converged, res.status
        return slv, res.jacobian.tolist()

    quotes = [3.0, 3.2, 3.3, 3.6]
    slv, jac = calibrate(quotes)
    swap = IRS(BASE, date(2026, 7, 2), fixed_rate=3.4)
    delta = slv.delta(swap, jac)
    expected = []
    for i in range(4):
        up, down = list(quotes), list(quotes)
        up[i] += QUOTE_BUMP
        down[i] -= QUOTE_BUMP
        npv = [swap.npv([s.get_curve(1), s.get_curve(0)]) for s, _ in (calibrate(up), calibrate(down))]
        expected.append((npv[0] - npv[1]) / (2 * QUOTE_BUMP))
    assert delta == pytest.approx(expected, rel=1e-5, abs=1e-6 * max(map(abs, expected)))


def test_delta_and_gamma_leave_the_solver_unchanged(calibrated):
    slv, jac = calibrated
    before = node_values(slv.get_curve(0))
    slv.delta(book()[0], jac)
    slv.gamma(book()[0], jac)
    after = node_values(slv.get_curve(0))
    assert after == before and all(type(v) is float for v in after)


@pytest.mark.parametrize("method", ["delta", "gamma"])
def test_unknowns_must_match_instruments(method):
    # Least squares: three free nodes against six quotes.
    curve = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ENDS[1::2]}}, id="usd")
    slv = S.PySolver([curve], list(zip([IRS(BASE, e) for e in ENDS], TARGETS)))
    jac = slv.iterate().jacobian.tolist()
    with pytest.raises(ValueError, match=r"^" + method + r" needs as many unknowns as calibrating "
                       r"instruments: 3 unknowns \(3 curve nodes, 0 FX rates\), 6 instruments$"):
        getattr(slv, method)(book()[0], jac)
    # Each FX pair is an unknown of its own.
    rates = fx.FXRates({"eurusd": 1.1}, BASE)
    slv, jac = solve(fx_rates=rates)
    assert len(jac[0]) == 7
    with pytest.raises(ValueError) as e:
        getattr(slv, method)(book()[0], jac)
    assert str(e.value) == (
        f"{method} needs as many unknowns as calibrating instruments: 7 unknowns (6 curve nodes, "
        "1 FX rates), 6 instruments; each FX rate of the solver is an unknown too: one FX "
        "instrument among the entries for each FX rate squares the system, such as an FXForward "
        "delivered on the FX rates' settlement date with the spot rate as its target")


def test_an_fx_forward_on_the_settlement_date_squares_a_solver_with_fx_rates():
    # Two deposit curves and the EURUSD rate: three unknowns, which the deposits and a forward
    # delivered today, quoted at spot, fix. The forward's delta is the risk to the spot rate.
    end, spot = ENDS[3], 1.04
    curves_given = [curves.DiscountCurve({BASE: 1.0, end: 1.0}, id=i) for i in ("eur", "usd")]
    entries = [{"instrument": I.PyDeposit(BASE, end), "target": q, "disc_curve_idx": c}
               for c, q in ((0, 0.02), (1, 0.04))]
    entries.append({"instrument": I.FXForward("eurusd", 1e6, BASE), "target": spot,
                    "disc_curve_idx": 0, "forecast_curve_idx": 1})
    slv = S.PySolver(curves_given, entries, fx_rates=fx.FXRates({"eurusd": spot}, BASE))
    res = slv.iterate()
    assert res.converged, res.status
    ndf = I.NDF("eurusd", 1e6, ENDS[0], "usd", 1.08)
    delta = slv.delta(ndf, res.jacobian.tolist())
    eur, usd = slv.get_curve(0), slv.get_curve(1)
    h = 1e-6
    bumped = [float(ndf.npv(eur, usd, fx.FXRates({"eurusd": spot + s}, BASE))) for s in (h, -h)]
    assert delta[2] == pytest.approx((bumped[0] - bumped[1]) / (2 * h), rel=1e-6)


@pytest.mark.parametrize("method", ["delta", "gamma"])
def test_argument_errors(calibrated, method):
    slv, jac = calibrated
    call = getattr(slv, method)
    assert call.__doc__.startswith(f"{method}($self, instrument, jacobian)\n\n")
    for bad in (np.array(jac), "abc", [np.array(row) for row in jac], [[1.0, "x"]], None):
        with pytest.raises(TypeError, match="jacobian"):
            call(book()[0], bad)
    # The Jacobian is read before the instrument.
    with pytest.raises(TypeError, match="jacobian"):
        call("not an instrument", np.array(jac))
    with pytest.raises(ValueError, match="instrument must be a supported instrument type"):
        call("not an instrument", jac)
    assert call(jacobian=tuple(map(tuple, jac)), instrument=book()[0]) == call(book()[0], jac)
    with pytest.raises(TypeError):
        call(book()[0])


@pytest.mark.parametrize("method", ["delta", "gamma"])
def test_inputs_the_risk_cannot_take_are_value_errors(calibrated, method):
    slv, jac = calibrated
    n = len(jac)
    with pytest.raises(ValueError, match=f"^jacobian has 5 rows, fewer than the {n} calibrating "
                       "instruments$"):
        getattr(slv, method)(book()[0], jac[:5])
    with pytest.raises(ValueError, match=f"^jacobian row 0 has 5 entries, fewer than the {n} "
                       "calibrating instruments$"):
        getattr(slv, method)(book()[0], [row[:5] for row in jac])
    with pytest.raises(ValueError, match=f"^{method} needs a solver with a curve to value the "
                       "instrument on$"):
        getattr(S.PySolver([], []), method)(book()[0], [])
    # Two curves with one id would name one variable for two unknowns.
    twins = [curves.DiscountCurve({BASE: 1.0, ENDS[0]: 0.97}, id="a") for _ in range(2)]
    deposits = [(I.PyDeposit(BASE, ENDS[0]), 0.03), (I.PyDeposit(BASE, ENDS[0]), 0.03)]
    with pytest.raises(ValueError, match=f"^{method} needs curves with distinct ids: curves 0 "
                       "and 1 are both 'a'$"):
        getattr(S.PySolver(twins, deposits), method)(book()[0], np.eye(2).tolist())


def credit_solver():
    """Annual swaps fixing a discount curve and credit default swaps fixing a credit curve, whose
    last hazard rate holds from 2029-12-20 on, after every premium and protection period: no
    quote moves it."""
    start = date(2025, 1, 15)
    disc = curves.DiscountCurve({start: 1.0, date(2030, 1, 15): math.exp(-0.15),
                                 date(2035, 1, 15): math.exp(-0.3)}, id="usd")
    hazard = curves.CreditImpliedCurve({start: 0.02, date(2026, 12, 20): 0.02,
                                        date(2029, 12, 20): 0.02}, id="cr")
    entries = [(IRS(start, date(2030, 1, 15), "a"), 3.0), (IRS(start, date(2035, 1, 15), "a"), 3.5)]
    entries += [{"instrument": I.CreditDefaultSwap(effective=date(2024, 12, 20), termination=end),
                 "target": quote, "forecast_curve_idx": 1}
                for end, quote in ((date(2025, 12, 20), 80), (date(2026, 12, 20), 100),
                                   (date(2029, 12, 20), 120))]
    return S.PySolver([disc, hazard], entries)


def test_iterate_says_when_its_system_is_singular():
    slv = credit_solver()
    res = slv.iterate()
    # The solve ends as the tolerances say; the status adds that the quotes leave a node free.
    assert res.converged and math.isinf(res.condition_number)
    assert not np.array(res.jacobian)[:, 4].any()
    assert re.fullmatch(r"Converged: improvement \S+ < grad_tol 1\.00e-14; the system is singular "
                        r"\(condition number inf\): no instrument's rate moves the node of curve "
                        r"'cr' on 2029-12-20 \(variable 'cr2'\)", res.status), res.status


def rank_short_solver():
    # One swap quoted twice: two equal rows, each moved by both nodes.
    curve = curves.DiscountCurve({BASE: 1.0, ENDS[4]: 1.0, ENDS[5]: 1.0}, id="usd")
    slv = S.PySolver([curve], [(IRS(BASE, ENDS[5]), 3.6), (IRS(BASE, ENDS[5]), 3.7)])
    res = slv.iterate()
    jac = res.jacobian.tolist()
    assert np.all(np.array(jac) != 0.0) and jac[0] == jac[1]
    return slv, jac


def credit_jacobian():
    slv = credit_solver()
    return slv, slv.iterate().jacobian.tolist()


def row_of_zeros():
    slv, jac = solve()
    jac[3] = [0.0] * 6
    return slv, jac


def nan_entry():
    slv, jac = solve()
    jac[1][2] = math.nan
    return slv, jac


SINGULAR = {
    "node no quote moves": (credit_jacobian, r"no calibrating instrument's rate moves the node of "
                                             r"curve 'cr' on 2029-12-20 \(variable 'cr2'\)"),
    "equal rows": (rank_short_solver, r"it is singular: the calibrating instruments do not fix "
                                      r"the unknowns one by one"),
    "rate moved by nothing": (row_of_zeros, r"the rate of instrument 'inst_3' moves with none of "
                                            r"the unknowns"),
    "not finite": (nan_entry, r"its entry \[1\]\[2\], the derivative of the rate of instrument "
                              r"'inst_1' by the node of curve 'usd' on 2028-01-02 \(variable "
                              r"'usd2'\), is NaN"),
}


@pytest.mark.parametrize("method", ["delta", "gamma"])
@pytest.mark.parametrize("make, message", SINGULAR.values(), ids=SINGULAR.keys())
def test_a_jacobian_without_inverse_is_refused(method, make, message):
    slv, jac = make()
    cds = I.CreditDefaultSwap(effective=date(2024, 12, 20), termination=date(2027, 6, 20))
    with pytest.raises(ValueError, match=f"^{method} cannot invert the Jacobian: {message}$"):
        getattr(slv, method)(cds, jac)


def test_a_signal_stops_gamma_within_its_valuations():
    # Twenty swaps on a log-cubic curve: each second-order valuation varies every node, some
    # tenths of a second in all.
    ends = [BASE + timedelta(days=91 * (k + 1)) for k in range(20)]
    curve = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, interpolation="log_cubic",
                                 id="usd")
    slv = S.PySolver([curve], [(IRS(BASE, e), 3.0 + 0.01 * k) for k, e in enumerate(ends)])
    jac = slv.iterate().jacobian.tolist()
    swap = IRS(BASE, ends[10], fixed_rate=2.5)
    assert interrupted_inside(slv.gamma, swap, jac)
    # The solver is free again and answers as a copy of it does.
    assert slv.gamma(swap, jac) == S.PySolver.from_json(slv.to_json()).gamma(swap, jac)


@pytest.mark.parametrize("make", [
    lambda: I.PyOvernightIndexedSwap(BASE, date(2030, 7, 2), fixed_rate=3.3, notional=-4e6),
    lambda: I.PyBondInstrument("fixed", date(2025, 1, 15), date(2032, 1, 15), coupon=0.05),
], ids=["ois", "fixed_bond"])
def test_other_kinds_join_through_the_instrument_dispatch(calibrated, make):
    slv, jac = calibrated
    inst = make()
    gamma = np.array(slv.gamma(inst, jac))
    expected = central_differences(lambda s, jc: s.delta(inst, jc))
    assert np.max(np.abs(expected)) > 0
    assert np.max(np.abs(gamma - expected)) < 1e-5 * np.max(np.abs(gamma))


# Floating notes whose unfixed coupons are forecast on the solver's curve.
FLOATERS = {
    "frn": lambda: I.PyBondInstrument("frn", date(2025, 1, 15), date(2031, 7, 15), spread=0.003,
                                      frequency="q", face_value=1e6),
    "sub_period_frn": lambda: I.PyBondInstrument(
        "sub_period_frn", date(2025, 1, 15), date(2030, 1, 15), spread=0.001, frequency="q",
        fixing_frequency="m", face_value=1e6),
    "capped_floored": lambda: I.PyBondInstrument(
        "capped_floored", date(2025, 1, 15), date(2032, 1, 15), cap_rate=0.036,
        floor_rate=0.031, vol=0.2, frequency="q", face_value=1e6),
}


@pytest.mark.parametrize("make", FLOATERS.values(), ids=FLOATERS.keys())
def test_floating_note_delta_and_gamma_match_recalibration(calibrated, make):
    slv, jac = calibrated
    note = make()
    delta = np.array(slv.delta(note, jac))
    expected = central_differences(lambda s, _: note.npv(s.get_curve(0)).real)
    assert np.max(np.abs(delta - expected)) < 1e-5 * np.max(np.abs(delta))
    gamma = np.array(slv.gamma(note, jac))
    expected = central_differences(lambda s, jc: s.delta(note, jc))
    assert np.max(np.abs(gamma - expected)) < 1e-5 * np.max(np.abs(gamma))


def test_a_floating_note_calibrates_a_node():
    # The last node set by a 10-year floater's clean price instead of the 10-year swap: the
    # Jacobian holds the note's forecast coupons, and the solve meets every quote.
    note = I.PyBondInstrument("frn", BASE, ENDS[-1], spread=0.002, frequency="q")
    curve = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ENDS}}, id="usd")
    entries = [(IRS(BASE, e), t) for e, t in zip(ENDS[:-1], TARGETS)] + [(note, 101.0)]
    slv = S.PySolver([curve], entries, func_tol=1e-24, grad_tol=0.0)
    res = slv.iterate()
    assert res.converged, res.status
    calibrated_curve = slv.get_curve(0)
    assert note.rate(calibrated_curve).real == pytest.approx(101.0, abs=1e-9)
    for (swap, target) in entries[:-1]:
        assert swap.rate(calibrated_curve).real == pytest.approx(target, abs=1e-9)


def test_fx_rates_join_second_order_valuations():
    # EUR and USD curves fitted to two deposits each, and the spot EURUSD rate that makes a 9M
    # forward meet its quote: five quotes, four curve nodes and one FX rate.
    ends = [date(2025, 7, 2), date(2026, 1, 2)]
    delivery = date(2025, 10, 2)
    quotes = [0.025, 0.026, 0.040, 0.041, 1.10]

    def state(q):
        fitted = []
        for c, qs in enumerate((q[:2], q[2:4])):
            curve = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}},
                                         id=("eur", "usd")[c])
            slv = S.PySolver([curve], list(zip([I.PyDeposit(BASE, e) for e in ends], qs)),
                             func_tol=1e-26, grad_tol=0.0)
            assert slv.iterate().converged
            fitted.append(slv.get_curve(0))
        eur, usd = fitted
        forward = I.FXForward("eurusd", 1e6, delivery)
        # The forward rate is proportional to the spot rate.
        unit = float(forward.rate(eur, usd, fx.FXRates({"eurusd": 1.0}, BASE)))
        rates = fx.FXRates({"eurusd": q[4] / unit}, BASE)
        entries = [{"instrument": I.PyDeposit(BASE, e), "target": t, "disc_curve_idx": c}
                   for c in (0, 1) for e, t in zip(ends, q[2 * c:2 * c + 2])]
        entries.append({"instrument": forward, "target": q[4], "disc_curve_idx": 0,
                        "forecast_curve_idx": 1})
        slv = S.PySolver([eur, usd], entries, fx_rates=rates, func_tol=1e-20)
        res = slv.iterate()
        assert res.converged and res.iterations == 1, res.status
        return slv, res.jacobian.tolist(), (eur, usd, rates)

    ndf = I.NDF("eurusd", 1e6, date(2025, 11, 3), "usd", 1.08)
    slv, jac, _ = state(quotes)
    delta = np.array(slv.delta(ndf, jac))
    gamma = np.array(slv.gamma(ndf, jac))
    # The NDF's value moves with the spot rate, which the forward's quote sets.
    expected_delta = central_differences(lambda s, j, market: float(ndf.npv(*market)), state,
                                         quotes)
    assert abs(delta[4]) > 1e5
    assert np.max(np.abs(delta - expected_delta)) < 1e-5 * np.max(np.abs(delta))
    expected_gamma = central_differences(lambda s, j, market: s.delta(ndf, j), state, quotes)
    assert np.max(np.abs(gamma - expected_gamma)) < 1e-5 * np.max(np.abs(gamma))
    assert np.array_equal(gamma, gamma.T)

    # A deliverable forward pays the first currency that an NDF struck at today's forward and
    # settled in dollars buys: in dollars on the dollar curve, its risk is the NDF's negated.
    eur, usd, market = state(quotes)[2]
    forward = I.FXForward("eurusd", 1e6, delivery)
    struck = I.NDF("eurusd", 1e6, delivery, "usd", forward.rate(eur, usd, market).real)
    delta = np.array(slv.delta(forward, jac))
    assert abs(delta[4]) > 1e5
    np.testing.assert_allclose(delta, -np.array(slv.delta(struck, jac)), rtol=1e-12,
                               atol=1e-9 * np.max(np.abs(delta)))
