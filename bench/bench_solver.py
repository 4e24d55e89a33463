"""Curve calibration from Python beside QuantLib and a hand-written Gauss-Newton loop, in one run.

The curve: a log-linear discount curve with the reference date and 35 pillar nodes, calibrated to
3 deposits (3M, 6M, 9M) and 32 par overnight swaps (1Y to 30Y, 40Y, 50Y; annual, act360, the float
leg compounding every business day).

korb: PySolver.iterate (Levenberg-Marquardt), which returns the 35 x 35 Jacobian of the rates to
the nodes; timed from default nodes (cold) and from the calibrated curve after a 1 bp change of
one quote (warm), construction of the solver included.
QuantLib: PiecewiseLogLinearDiscount with DepositRateHelper and OISRateHelper on SimpleQuotes,
re-bootstrapped after a 1 bp change of one quote (no Jacobian).
Hand-written: a Python Gauss-Newton loop on the same korb instruments, each pass a new curve of
Dual nodes and one numpy solve of the Jacobian; the reference for the solver's own overhead.
"""

import json
import math
import time
from datetime import date

import numpy as np
import QuantLib as ql

from korb._korb_ext import autodiff, curves, instruments
from korb._korb_ext import solver as S

BASE = date(2025, 1, 2)
DEPOSIT_MONTHS = [3, 6, 9]
SWAP_YEARS = list(range(1, 31)) + [40, 50]
REPEAT = 15


def add_months(d, m):
    y, mo = divmod(d.month - 1 + m, 12)
    return d.replace(year=d.year + y, month=mo + 1)


def adjusted(d):
    """Modified following on a weekend-only calendar (no month end is reached from the 2nd)."""
    return date.fromordinal(d.toordinal() + {5: 2, 6: 1}.get(d.weekday(), 0))


def best_and_median(fn, repeat=REPEAT):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        out = fn()
        times.append(time.perf_counter() - t)
    times.sort()
    return times[0], times[len(times) // 2], out


def ms(t):
    return f"{t * 1e3:8.2f} ms"


def main():
    deposit_ends = [add_months(BASE, m) for m in DEPOSIT_MONTHS]
    swap_ends = [BASE.replace(year=BASE.year + y) for y in SWAP_YEARS]
    nodes = [BASE] + [adjusted(d) for d in deposit_ends + swap_ends]
    insts = ([instruments.PyDeposit(BASE, e) for e in deposit_ends] +
             [instruments.PyInterestRateSwap(BASE, e) for e in swap_ends])
    # Deposit rates are decimals, swap par rates percent.
    targets = [0.0300, 0.0305, 0.0310] + [3.15 + 0.03 * math.log(y) for y in SWAP_YEARS]
    n = len(insts)
    print(f"calibrating a log-linear discount curve of {len(nodes)} nodes ({n} free) to "
          f"3 deposits and {n - 3} par swaps (1-30Y, 40Y, 50Y)")

    # ---- korb solver -------------------------------------------------------------------
    default = curves.DiscountCurve({d: 1.0 for d in nodes}, id="usd", convention="act360")

    def korb_cold():
        slv = S.PySolver([default], list(zip(insts, targets)))
        return slv.iterate(), slv

    t_cold, m_cold, (res, slv) = best_and_median(korb_cold)
    t_gn, m_gn, res_gn = best_and_median(
        lambda: S.PySolver([default], list(zip(insts, targets)), algorithm="gauss_newton").iterate())
    assert res_gn.converged, res_gn.status
    assert res.converged, res.status
    assert res.jacobian.shape == (n, n)
    calibrated = slv.get_curve(0)
    bumped = list(targets)
    bumped[20] += 0.01

    def korb_warm():
        slv = S.PySolver([calibrated], list(zip(insts, bumped)))
        return slv.iterate()

    t_warm, m_warm, res_warm = best_and_median(korb_warm)
    assert res_warm.converged, res_warm.status

    # ---- hand-written Gauss-Newton loop on dual nodes ---------------------------------------
    names = [f"usd{i}" for i in range(n)]
    unit = np.eye(n)
    g = sum(targets) / n / 100
    start = [1.0] + [math.exp(-g * (d - BASE).days / 365.25) for d in nodes[1:]]

    def hand_written():
        values = list(start)
        for passes in range(1, 101):
            duals = [autodiff.Dual.new_multi_py(values[0], names, [0.0] * n)] + [
                autodiff.Dual.new_multi_py(v, names, unit[i]) for i, v in enumerate(values[1:])]
            curve = curves.DiscountCurve(dict(zip(nodes, duals)), convention="act360")
            rates = [inst.rate(curve) for inst in insts]
            r = np.array([float(x) - t for x, t in zip(rates, targets)])
            jac = np.array([x.gradient() for x in rates])
            if r @ r < 1e-14:
                return passes, values, jac
            step = np.linalg.solve(jac.T @ jac, -(jac.T @ r))
            values = values[:1] + [v + s for v, s in zip(values[1:], step)]
        raise RuntimeError("no convergence")

    t_hand, m_hand, (hand_passes, hand_values, hand_jac) = best_and_median(hand_written)
    korb_values = list(json.loads(calibrated.to_json())["nodes"].values())
    node_gap = max(abs(a - b) for a, b in zip(korb_values, hand_values))
    jac_gap = np.max(np.abs(res.jacobian - hand_jac))

    # ---- QuantLib re-bootstrap --------------------------------------------------------------
    ql_base = ql.Date(BASE.day, BASE.month, BASE.year)
    ql.Settings.instance().evaluationDate = ql_base
    cal, dc = ql.WeekendsOnly(), ql.Actual360()
    quotes = [ql.SimpleQuote(t if i < 3 else t / 100) for i, t in enumerate(targets)]
    index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), cal, dc)
    helpers = [ql.DepositRateHelper(ql.QuoteHandle(q), ql.Period(m, ql.Months), 0, cal,
                                    ql.ModifiedFollowing, False, dc)
               for q, m in zip(quotes, DEPOSIT_MONTHS)]
    helpers += [ql.OISRateHelper(0, ql.Period(y, ql.Years), ql.QuoteHandle(q), index)
                for q, y in zip(quotes[3:], SWAP_YEARS)]
    ql_curve = ql.PiecewiseLogLinearDiscount(ql_base, helpers, dc)
    ql_curve.enableExtrapolation()
    last = ql.Date(nodes[-1].day, nodes[-1].month, nodes[-1].year)
    ql_curve.discount(last)
    flip = [0]

    def ql_rebootstrap():
        flip[0] ^= 1
        quotes[20].setValue(targets[20] / 100 + 1e-4 * flip[0])
        return ql_curve.discount(last)

    t_ql, m_ql, _ = best_and_median(ql_rebootstrap, repeat=2 * REPEAT)
    quotes[20].setValue(targets[20] / 100)
    # The same curve up to the daily compounding convention: QuantLib compounds the discount
    # factor ratio of each day, korb each day's continuously compounded rate simply.
    zero_gap = max(
        abs(-math.log(calibrated.discount_factor(d)) -
            -math.log(ql_curve.discount(ql.Date(d.day, d.month, d.year)))) /
        ((d - BASE).days / 365) for d in nodes[1:]) * 1e4

    print("one calibration from Python (best / median of the runs):")
    print(f"  korb PySolver, from default nodes       {ms(t_cold)} {ms(m_cold)}   "
          f"{res.iterations} passes, Jacobian {res.jacobian.shape[0]}x{res.jacobian.shape[1]}")
    print(f"  korb PySolver Gauss-Newton, default     {ms(t_gn)} {ms(m_gn)}   "
          f"{res_gn.iterations} passes")
    print(f"  korb PySolver, 1 bp change, warm start  {ms(t_warm)} {ms(m_warm)}   "
          f"{res_warm.iterations} passes")
    print(f"  hand-written Gauss-Newton, dual nodes   {ms(t_hand)} {ms(m_hand)}   "
          f"{hand_passes} passes   (nodes agree to {node_gap:.0e}, Jacobians to {jac_gap:.0e})")
    print(f"  QuantLib re-bootstrap, 1 bp change      {ms(t_ql)} {ms(m_ql)}   no Jacobian   "
          f"(zero rates agree to {zero_gap:.2f} bp)")
    print(f"  QuantLib re-bootstrap / korb warm       {t_ql / t_warm:8.2f}x")
    print(f"  QuantLib re-bootstrap / korb cold       {t_ql / t_cold:8.2f}x")
    print(f"  korb cold / hand-written                {t_cold / t_hand:8.2f}x")
    print(f"  korb Gauss-Newton / hand-written        {t_gn / t_hand:8.2f}x   (same passes)")


if __name__ == "__main__":
    main()
