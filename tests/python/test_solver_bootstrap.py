from datetime import date

import pytest

from conftest import interrupted_inside, node_values
from korb._korb_ext import curves
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

IRS, DEP = I.PyInterestRateSwap, I.PyDeposit
DC, LC = curves.DiscountCurve, curves.LineCurve
BASE = date(2025, 1, 2)
DEP_ENDS = [date(2025, 4, 2), date(2025, 7, 2)]
DEP_RATES = [0.030, 0.031]  # decimals
# Swap ends that are business days, so that each swap ends on its node.
SWAP_ENDS = [date(2026, 1, 2), date(2027, 1, 4), date(2028, 1, 3), date(2030, 1, 2),
             date(2035, 1, 2)]
SWAP_RATES = [3.1, 3.25, 3.4, 3.55, 3.7]  # percent
ENDS = DEP_ENDS + SWAP_ENDS
INSTRUMENTS = [DEP(BASE, e) for e in DEP_ENDS] + [IRS(BASE, e) for e in SWAP_ENDS]
TARGETS = DEP_RATES + SWAP_RATES
DF_BRACKET = {"bracket_low": 0.2, "bracket_high": 1.5}


def dicts(insts=INSTRUMENTS, targets=TARGETS, **extra):
    return [{"instrument": x, "target": t, **extra} for x, t in zip(insts, targets)]


def rate(inst, curve):
    return float(inst.rate(curve))


def residuals(curve, insts=INSTRUMENTS, targets=TARGETS):
    """Rate minus target of each instrument on `curve`, from a solver that takes no step."""
    return S.PySolver([curve], list(zip(insts, targets)), func_tol=1e300).iterate().residuals


def dc(dates, **kwargs):
    return DC({BASE: 1.0, **{d: 1.0 for d in dates}}, id="usd", **kwargs)


@pytest.mark.parametrize("make, bracket", [
    (lambda: dc(ENDS), DF_BRACKET),
    # Nodes that move the rates of earlier instruments: several passes.
    (lambda: dc(ENDS, interpolation="log_cubic"), DF_BRACKET),
    # Daily forwards, each node holding until the next: the last one serves the last instrument.
    (lambda: curves.ForwardCurve({d: 0.0001 for d in [BASE] + ENDS[:-1]}, id="usd",
                                 interpolation="flat_forward"),
     {"bracket_low": -0.001, "bracket_high": 0.01}),
])
def test_reprices_every_target_and_matches_the_solver(make, bracket):
    curve = make()
    out = S.bootstrap([curve], dicts(), 0, **bracket)
    assert type(out) is type(curve) and out is not curve
    assert max(map(abs, residuals(out))) < 1e-12
    assert all(type(v) is float for v in node_values(out))
    # The input object keeps its nodes.
    assert node_values(curve) == node_values(make())
    # An exactly determined solve reaches the same nodes.
    slv = S.PySolver([make()], list(zip(INSTRUMENTS, TARGETS)), func_tol=1e-26, grad_tol=0.0)
    res = slv.iterate()
    assert res.converged, res.status
    assert node_values(out) == pytest.approx(node_values(slv.get_curve(0)), abs=1e-10)


def test_calibrates_the_target_against_other_curves():
    # Curve 0 discounts, the target curve 1 forecasts; node 0 of the discount target is fixed.
    disc = S.bootstrap([DC({BASE: 1.0, **{e: 1.0 for e in ENDS}}, id="ois")],
                       dicts(), 0, **DF_BRACKET)
    fwd = DC({BASE: 1.0, date(2026, 1, 2): 1.0, date(2028, 1, 3): 1.0}, id="fwd")
    swaps = [IRS(BASE, date(2026, 1, 2)), IRS(BASE, date(2028, 1, 3))]
    out = S.bootstrap([disc, fwd], dicts(swaps, [3.3, 3.6], forecast_curve_idx=1), 1,
                      **DF_BRACKET)
    assert node_values(out)[0] == 1.0
    assert [rate(s, [out, disc]) for s in swaps] == pytest.approx([3.3, 3.6], abs=1e-12)


def test_no_instruments_and_lenient_optional_keys():
    # Every curve has a free node (one node answers no query), so no instruments fit none.
    with pytest.raises(ValueError, match="^Bootstrap instrument count mismatch: 0 instruments "
                       "vs 1 nodes$"):
        S.bootstrap([DC({BASE: 1.0, DEP_ENDS[0]: 0.99}, id="x")], [], 0)
    # disc_curve_idx as a float or a string falls back to curve 0; a label that is no str gives
    # the position's label.
    curve = dc(DEP_ENDS)
    entries = [{"instrument": DEP(BASE, DEP_ENDS[0]), "target": 0.03, "disc_curve_idx": 1.0,
                "label": 5, "other": "ignored"},
               {"instrument": DEP(BASE, DEP_ENDS[1]), "target": 0.031, "disc_curve_idx": "1",
                "forecast_curve_idx": None}]
    out = S.bootstrap([curve], entries, 0, **DF_BRACKET)
    assert [rate(DEP(BASE, e), out) for e in DEP_ENDS] == pytest.approx([0.03, 0.031], abs=1e-12)
    # A rate no discount factor in the bracket reaches names the instrument by position.
    with pytest.raises(ValueError, match=r"^Bootstrap node 1 \(inst_1\) failed: No sign change"):
        S.bootstrap([curve], [entries[0], {**entries[1], "target": -5.0}], 0, **DF_BRACKET)


def test_failure_texts():
    curve = dc(ENDS)
    # The default brackets hold rates: negative discount factors price NaN, and no search ends;
    # its bracket closes on two neighbouring floats after 52 of the 100 iterations it may run,
    # which the error counts.
    with pytest.raises(ValueError, match=r"^Bootstrap node 0 \(dep3m\) failed: Brent's method did "
                       r"not converge after 52 iterations \(\|f\(b\)\|=9\.30e0\)$"):
        S.bootstrap([curve], [{**dicts()[0], "label": "dep3m"}] + dicts()[1:], 0)
    # A budget no search could use up: the bracket closes within a few dozen steps, which ends
    # the search with the same error at once rather than after 2**31 repeats of the last step.
    with pytest.raises(ValueError, match=r"^Bootstrap node 0 \(dep3m\) failed: Brent's method did "
                       r"not converge after 52 iterations \(\|f\(b\)\|=9\.30e0\)$"):
        S.bootstrap([curve], [{**dicts()[0], "label": "dep3m"}] + dicts()[1:], 0,
                    max_brent=2**31 - 1)
    with pytest.raises(ValueError, match=r"^Bootstrap node 2 \(inst_2\) failed: No sign change in "
                       r"bracket: f\(a\) and f\(b\) have the same sign$"):
        S.bootstrap([curve], dicts(targets=TARGETS[:2] + [-50.0] + TARGETS[3:]), 0, **DF_BRACKET)
    with pytest.raises(ValueError, match=r"^Bootstrap node 0 \(inst_0\) failed: Brent's method did "
                       r"not converge after 2 iterations \(\|f\(b\)\|=\d\.\d\de-\d+\)$"):
        S.bootstrap([curve], dicts(), 0, max_brent=2, **DF_BRACKET)
    # No pass at all, even when every instrument already reprices.
    done = S.bootstrap([curve], dicts(), 0, **DF_BRACKET)
    with pytest.raises(ValueError, match=r"^Bootstrap outer iteration failed: max residual "
                       r"\d\.\d\de-\d+ at node \d$"):
        S.bootstrap([done], dicts(), 0, max_outer=0, **DF_BRACKET)
    # On the flat curve every rate is 0: the largest target is the largest residual.
    with pytest.raises(ValueError, match=r"^Bootstrap outer iteration failed: max residual "
                       r"3\.70e0 at node 6$"):
        S.bootstrap([curve], dicts(), 0, max_outer=0)


def test_count_mismatch_comes_before_any_pricing():
    three = DC({BASE: 1.0, ENDS[0]: 1.0, ENDS[1]: 1.0}, id="usd")
    # A curve index out of range is refused after the count, before any pricing.
    entries = dicts(INSTRUMENTS[:3], TARGETS[:3], disc_curve_idx=7)
    with pytest.raises(ValueError, match=r"^Bootstrap instrument count mismatch: 3 instruments "
                       r"vs 2 nodes$"):
        S.bootstrap([three], entries, 0)
    with pytest.raises(ValueError, match=r"^Instrument 'inst_0': curve index 7 out of range "
                       r"\(have 1 curves\)$"):
        S.bootstrap([three], entries[:2], 0, **DF_BRACKET)


@pytest.mark.parametrize("args, kwargs, exc, message", [
    (((), [], 0), {}, TypeError, "argument 'curves'"),
    (([], (), 0), {}, TypeError, "argument 'instruments'"),
    (([], [], -1), {}, OverflowError, "target_curve_idx"),
    (([], [], 1.0), {}, TypeError, "target_curve_idx"),
    (([], [], 0), {"tol": "x"}, TypeError, "argument 'tol'"),
    (([], [], 0), {"max_outer": -1}, OverflowError, "max_outer"),
    (([], [], 0), {"max_brent": 1.5}, TypeError, "max_brent"),
    (([], [], 0), {"bracket_low": "x"}, TypeError, "bracket_low"),
    (([], [], 0), {"bracket_high": [1]}, TypeError, "bracket_high"),
    (([], [], 0), {}, ValueError, r"^target_curve_idx 0 out of range \(have 0 curves\)$"),
    (([LC({BASE: 0.0, DEP_ENDS[0]: 0.0})], [], 1), {}, ValueError,
     r"^target_curve_idx 1 out of range \(have 1 curves\)$"),
    (([curves.NelsonSiegel(0.03, 0.0, 0.0, 1.0, BASE)], [], 0), {}, ValueError,
     "^curve must be a DiscountCurve, LineCurve, CreditImpliedCurve, or ForwardCurve$"),
    (([LC({BASE: 0.0, DEP_ENDS[0]: 0.0})], [(DEP(BASE, DEP_ENDS[0]), 0.03)], 0), {}, ValueError,
     "^Each bootstrap instrument must be a dict with keys: instrument, target, disc_curve_idx$"),
    (([LC({BASE: 0.0, DEP_ENDS[0]: 0.0})], [{"target": 0.03}], 0), {}, ValueError,
     "^Bootstrap instrument dict must have 'instrument' key$"),
    (([LC({BASE: 0.0, DEP_ENDS[0]: 0.0})], [{"instrument": DEP(BASE, DEP_ENDS[0])}], 0), {}, ValueError,
     "^Bootstrap instrument dict must have 'target' key$"),
    (([LC({BASE: 0.0, DEP_ENDS[0]: 0.0})], [{"instrument": "swap", "target": "x"}], 0), {}, TypeError, "target"),
    (([LC({BASE: 0.0, DEP_ENDS[0]: 0.0})], [{"instrument": "swap", "target": 0.03}], 0), {}, ValueError,
     "^instrument must be a supported instrument type"),
])
def test_argument_errors(args, kwargs, exc, message):
    with pytest.raises(exc, match=message):
        S.bootstrap(*args, **kwargs)


def test_signature_and_keywords():
    assert S.bootstrap.__text_signature__ == (
        "(curves, instruments, target_curve_idx, tol=None, max_outer=None, max_brent=None, "
        "bracket_low=None, bracket_high=None)")
    assert "same type as the input curve" in S.bootstrap.__doc__
    curve = dc(DEP_ENDS)
    out = S.bootstrap(instruments=dicts(INSTRUMENTS[:2], DEP_RATES), curves=[curve],
                      target_curve_idx=0, tol=None, max_outer=None, max_brent=None,
                      bracket_low=1.5, bracket_high=None)
    assert [rate(d, out) for d in INSTRUMENTS[:2]] == pytest.approx(DEP_RATES, abs=1e-12)
    with pytest.raises(TypeError):
        S.bootstrap([curve], [])


def test_a_signal_stops_the_passes():
    # Two quotes of one 18-month deposit a little apart: each pass meets one quote by moving the
    # node that meets the other, so the passes run to max_outer.
    mid = date(2026, 7, 2)
    curve = dc([date(2026, 1, 2), date(2027, 1, 4)])
    quotes = [{"instrument": DEP(BASE, mid), "target": 0.03},
              {"instrument": DEP(BASE, mid), "target": 0.03 + 1e-9}]
    with pytest.raises(ValueError, match="^Bootstrap outer iteration failed: max residual 1.00e-9 "
                                         "at node 0$"):
        S.bootstrap([curve], quotes, 0, max_outer=1000, **DF_BRACKET)

    # Run to its end (some seconds) the bootstrap raises that ValueError.
    assert interrupted_inside(S.bootstrap, [curve], quotes, 0, max_outer=1_000_000,
                              **DF_BRACKET)
    assert node_values(curve) == [1.0] * 3
