"""Delta and gamma against calibrating quotes, and the node-by-node bootstrap, beside QuantLib.

The curve of bench/bench_solver.py: a log-linear discount curve with the reference date and 35
pillar nodes calibrated to 3 deposits (3M, 6M, 9M) and 32 par overnight swaps (1Y to 30Y, 40Y,
50Y; annual, act360, the float leg compounding every business day).

Delta: of one 10Y off-market swap to each of the 35 quotes. korb: PySolver.delta, one valuation
on dual nodes mapped through the calibration Jacobian. QuantLib: PiecewiseLogLinearDiscount with
DepositRateHelper and OISRateHelper, each quote bumped by 1 bp, the curve re-bootstrapped and the
OvernightIndexedSwap repriced (35 re-bootstraps).
Gamma: the 35 x 35 second derivatives. korb: PySolver.gamma. QuantLib: second differences of the
re-bootstrapped price, 2 bumps for each diagonal entry and 4 for each pair above it.
Bootstrap: a curve of 10 free nodes (3M and 6M deposits, 1Y to 10Y swaps but 4Y and 6Y). korb:
solver.bootstrap with a bracket of discount factors; QuantLib: a new PiecewiseLogLinearDiscount
built and queried.
"""

import math
import time
from datetime import date

import numpy as np
import QuantLib as ql

from korb._korb_ext import curves, instruments
from korb._korb_ext import solver as S

BASE = date(2025, 1, 2)
DEPOSIT_MONTHS = [3, 6, 9]
SWAP_YEARS = list(range(1, 31)) + [40, 50]
BOOT_DEPOSIT_MONTHS = [3, 6]
BOOT_SWAP_YEARS = [1, 2, 3, 5, 7, 8, 9, 10]
BUMP = 1e-4  # decimal, 1 bp
REPEAT = 15


def add_months(d, m):
    y, mo = divmod(d.month - 1 + m, 12)
    return d.replace(year=d.year + y, month=mo + 1)


def adjusted(d):
    """Modified following on a weekend-only calendar (no month end is reached from the 2nd)."""
    return date.fromordinal(d.toordinal() + {5: 2, 6: 1}.get(d.weekday(), 0))


def qd(d):
    return ql.Date(d.day, d.month, d.year)


def best(fn, repeat=REPEAT):
    times = []
    out = None
    for _ in range(repeat):
        t = time.perf_counter()
        out = fn()
        times.append(time.perf_counter() - t)
    return min(times), out


def ms(t):
    return f"{t * 1e3:10.3f} ms"


def quotes_of(months, years):
    deposits = [0.0300 + 0.0005 * i for i in range(len(months))]
    swaps = [3.15 + 0.03 * math.log(y) for y in years]
    return deposits + swaps


def korb_setup(months, years):
    dep_ends = [add_months(BASE, m) for m in months]
    swap_ends = [BASE.replace(year=BASE.year + y) for y in years]
    nodes = [BASE] + [adjusted(d) for d in dep_ends + swap_ends]
    insts = ([instruments.PyDeposit(BASE, e) for e in dep_ends] +
             [instruments.PyInterestRateSwap(BASE, e) for e in swap_ends])
    return nodes, insts


class QuantLibCurve:
    """Deposit and OIS helpers on SimpleQuotes (decimals) and their log-linear bootstrap."""

    def __init__(self, months, years, targets):
        ql.Settings.instance().evaluationDate = qd(BASE)
        cal, dc = ql.WeekendsOnly(), ql.Actual360()
        self.quotes = [ql.SimpleQuote(t if i < len(months) else t / 100)
                       for i, t in enumerate(targets)]
        self.index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), cal, dc)
        helpers = [ql.DepositRateHelper(ql.QuoteHandle(q), ql.Period(m, ql.Months), 0, cal,
                                        ql.ModifiedFollowing, False, dc)
                   for q, m in zip(self.quotes, months)]
        helpers += [ql.OISRateHelper(0, ql.Period(y, ql.Years), ql.QuoteHandle(q), self.index)
                    for q, y in zip(self.quotes[len(months):], years)]
        self.helpers = helpers
        self.curve = ql.PiecewiseLogLinearDiscount(qd(BASE), helpers, dc)
        self.curve.enableExtrapolation()
        self.handle = ql.YieldTermStructureHandle(self.curve)

    def swap(self, end, fixed_rate):
        index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), ql.WeekendsOnly(), ql.Actual360(),
                                  self.handle)
        sched = ql.Schedule(qd(BASE), qd(end), ql.Period(ql.Annual), ql.WeekendsOnly(),
                            ql.ModifiedFollowing, ql.ModifiedFollowing,
                            ql.DateGeneration.Backward, False)
        sw = ql.OvernightIndexedSwap(ql.Swap.Payer, 1e6, sched, fixed_rate / 100, ql.Actual360(),
                                     index)
        sw.setPricingEngine(ql.DiscountingSwapEngine(self.handle))
        return sw

    def price_with(self, bumps):
        """The swap's value with quote i moved by bumps[i] (decimals), restored afterwards."""
        base = [q.value() for q in self.quotes]
        for i, b in bumps:
            self.quotes[i].setValue(base[i] + b)
        v = self.sw.NPV()
        for i, _ in bumps:
            self.quotes[i].setValue(base[i])
        return v


def main():
    targets = quotes_of(DEPOSIT_MONTHS, SWAP_YEARS)
    nodes, insts = korb_setup(DEPOSIT_MONTHS, SWAP_YEARS)
    n = len(insts)
    default = curves.DiscountCurve({d: 1.0 for d in nodes}, id="usd", convention="act360")
    slv = S.PySolver([default], list(zip(insts, targets)))
    res = slv.iterate()
    assert res.converged, res.status
    jac = res.jacobian.tolist()
    end = BASE.replace(year=BASE.year + 10)
    swap = instruments.PyInterestRateSwap(BASE, end, fixed_rate=3.2)

    # ---- delta ----------------------------------------------------------------------------
    t_delta, delta = best(lambda: slv.delta(swap, jac))
    t_delta_np, _ = best(lambda: slv.delta(swap, res.jacobian.tolist()))

    q = QuantLibCurve(DEPOSIT_MONTHS, SWAP_YEARS, targets)
    q.sw = q.swap(end, 3.2)
    q.sw.NPV()

    def ql_delta():
        base = q.sw.NPV()
        # Per unit of the quote as korb quotes it: decimals for deposits, percent for swaps.
        return [(q.price_with([(i, BUMP)]) - base) / (BUMP if i < 3 else BUMP * 100)
                for i in range(n)]

    t_ql_delta, ql_d = best(ql_delta, repeat=3)
    scale = max(map(abs, delta))
    delta_gap = max(abs(a - b) for a, b in zip(delta, ql_d)) / scale

    # ---- gamma ----------------------------------------------------------------------------
    t_gamma, gamma = best(lambda: slv.gamma(swap, jac), repeat=3)
    gamma = np.array(gamma)

    def ql_gamma():
        h = [BUMP if i < 3 else BUMP * 100 for i in range(n)]
        g = np.zeros((n, n))
        base = q.sw.NPV()
        for r in range(n):
            up, down = q.price_with([(r, BUMP)]), q.price_with([(r, -BUMP)])
            g[r, r] = (up - 2 * base + down) / (h[r] * h[r])
            for c in range(r + 1, n):
                pp = q.price_with([(r, BUMP), (c, BUMP)])
                pm = q.price_with([(r, BUMP), (c, -BUMP)])
                mp = q.price_with([(r, -BUMP), (c, BUMP)])
                mm = q.price_with([(r, -BUMP), (c, -BUMP)])
                g[r, c] = g[c, r] = (pp - pm - mp + mm) / (4 * h[r] * h[c])
        return g

    t_ql_gamma, ql_g = best(ql_gamma, repeat=1)
    gamma_scale = np.max(np.abs(gamma))
    gamma_gap = np.max(np.abs(gamma - ql_g)) / gamma_scale

    # ---- bootstrap ------------------------------------------------------------------------
    boot_targets = quotes_of(BOOT_DEPOSIT_MONTHS, BOOT_SWAP_YEARS)
    boot_nodes, boot_insts = korb_setup(BOOT_DEPOSIT_MONTHS, BOOT_SWAP_YEARS)
    boot_default = curves.DiscountCurve({d: 1.0 for d in boot_nodes}, id="usd",
                                        convention="act360")
    entries = [{"instrument": x, "target": t} for x, t in zip(boot_insts, boot_targets)]

    def korb_boot():
        return S.bootstrap([boot_default], entries, 0, bracket_low=0.2, bracket_high=1.5)

    t_boot, booted = best(korb_boot)
    t_boot_solver, _ = best(
        lambda: S.PySolver([boot_default], list(zip(boot_insts, boot_targets))).iterate())
    last = qd(boot_nodes[-1])

    def ql_boot():
        c = QuantLibCurve(BOOT_DEPOSIT_MONTHS, BOOT_SWAP_YEARS, boot_targets)
        return c.curve.discount(last)

    t_ql_boot, _ = best(ql_boot)
    ql_c = QuantLibCurve(BOOT_DEPOSIT_MONTHS, BOOT_SWAP_YEARS, boot_targets)
    zero_gap = max(
        abs(math.log(booted.discount_factor(d)) - math.log(ql_c.curve.discount(qd(d)))) /
        ((d - BASE).days / 365) for d in boot_nodes[1:]) * 1e4

    print(f"risk of a 10Y swap against {n} calibrating quotes (best of the runs):")
    print(f"  korb delta (Jacobian as a list)             {ms(t_delta)}")
    print(f"  korb delta (Jacobian from the result array) {ms(t_delta_np)}")
    print(f"  QuantLib bump and re-bootstrap, {n} bumps    {ms(t_ql_delta)}   "
          f"(agrees to {delta_gap:.1e} of the largest delta)")
    print(f"  QuantLib / korb delta                       {t_ql_delta / t_delta:10.1f}x")
    print(f"  korb gamma {n}x{n}                            {ms(t_gamma)}")
    print(f"  QuantLib second differences, {2 * n + 2 * n * (n - 1)} re-bootstraps "
          f"{ms(t_ql_gamma)}   (agrees to {gamma_gap:.1e} of the largest entry)")
    print(f"  QuantLib / korb gamma                       {t_ql_gamma / t_gamma:10.1f}x")
    print(f"bootstrap of a curve of {len(boot_nodes) - 1} free nodes to 2 deposits and "
          f"{len(BOOT_SWAP_YEARS)} swaps:")
    print(f"  korb solver.bootstrap                       {ms(t_boot)}")
    print(f"  korb PySolver from default nodes            {ms(t_boot_solver)}")
    print(f"  QuantLib PiecewiseLogLinearDiscount, built  {ms(t_ql_boot)}   "
          f"(zero rates agree to {zero_gap:.2f} bp)")
    print(f"  QuantLib / korb bootstrap                   {t_ql_boot / t_boot:10.2f}x")


if __name__ == "__main__":
    main()
