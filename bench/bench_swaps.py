"""Swap repricing, node gradients and bucket deltas from Python beside QuantLib, in one run.

korb: PyInterestRateSwap.npv per swap on a 35-node log-linear discount curve (the float leg
compounds the overnight rate of every business day); a Dual curve gives every swap's node
gradient in the same call; IRImpliedCurve.bucket_delta gives a swap's 35 bucket deltas as a polars DataFrame, beside the
bare cost of building such a DataFrame from Python lists.
QuantLib: OvernightIndexedSwap on a DiscountCurve behind a relinkable handle, same schedules and
conventions, repriced after the handle is relinked; bucket deltas by bump-and-revalue.
"""

import math
import random
import sys
import time
from datetime import date, timedelta

import polars as pl
import QuantLib as ql

from korb._korb_ext import autodiff, calendar, curves, instruments

N_SWAPS = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000
N_GRADIENT = 1_000
N_BUCKET = 1_000
BASE = date(2025, 1, 2)
# With the reference date, 35 nodes reaching past the longest swap (the curves extrapolate
# differently: korb keeps the last discount factor, QuantLib the last forward).
TENORS = ["3M", "6M", "9M"] + [f"{y}Y" for y in range(1, 32)]


def seconds(fn):
    t = time.perf_counter()
    out = fn()
    return time.perf_counter() - t, out


def main():
    node_dates = [BASE] + [BASE + timedelta(days=int(30.44 * m)) for m in (3, 6, 9)] + \
        [BASE.replace(year=BASE.year + y) for y in range(1, 32)]
    assert len(node_dates) == 35

    def dfs(shift):
        return [math.exp(-(0.03 + 0.0004 * i + shift) * (d - BASE).days / 360)
                for i, d in enumerate(node_dates)]

    random.seed(7)
    terms = []
    for _ in range(N_SWAPS):
        start = BASE + timedelta(days=random.randint(0, 30))
        years = random.randint(1, 30)
        terms.append((start, start.replace(year=start.year + years), random.uniform(2.5, 4.5)))
    swaps = [instruments.PyInterestRateSwap(s, e, fixed_rate=k) for s, e, k in terms]
    print(f"{N_SWAPS} random 1-30Y annual swaps, 35-node curve; mean term "
          f"{sum((e - s).days for s, e, _ in terms) / N_SWAPS / 365:.1f} years")

    # QuantLib: the same swaps on a relinkable curve handle.
    ql.Settings.instance().evaluationDate = ql.Date(BASE.day, BASE.month, BASE.year)
    ql_dates = [ql.Date(d.day, d.month, d.year) for d in node_dates]
    handle = ql.RelinkableYieldTermStructureHandle()

    def relink(shift):
        c = ql.DiscountCurve(ql_dates, dfs(shift), ql.Actual360())
        c.enableExtrapolation()
        handle.linkTo(c)

    relink(0.0)
    index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), ql.WeekendsOnly(), ql.Actual360(), handle)
    engine = ql.DiscountingSwapEngine(handle)
    ql_swaps = []
    for s, e, k in terms:
        sched = ql.Schedule(ql.Date(s.day, s.month, s.year), ql.Date(e.day, e.month, e.year),
                            ql.Period(ql.Annual), ql.WeekendsOnly(), ql.ModifiedFollowing,
                            ql.ModifiedFollowing, ql.DateGeneration.Backward, False)
        sw = ql.OvernightIndexedSwap(ql.Swap.Payer, 1e6, sched, k / 100, ql.Actual360(), index)
        sw.setPricingEngine(engine)
        ql_swaps.append(sw)
    for sw in ql_swaps:
        sw.NPV()

    # 1. Reprice after a curve change: both libraries have priced every swap once before.
    first = curves.DiscountCurve(dict(zip(node_dates, dfs(0.0))), convention="act360")
    for s in swaps:
        s.npv(first)
    curve = curves.DiscountCurve(dict(zip(node_dates, dfs(0.0001))), convention="act360")
    t_korb, korb_npvs = seconds(lambda: [s.npv(curve) for s in swaps])
    relink(0.0001)
    t_ql, ql_npvs = seconds(lambda: [sw.NPV() for sw in ql_swaps])
    worst = max(abs(a - b) for a, b in zip(korb_npvs, ql_npvs))
    print("reprice after a curve change (npv per swap from Python):")
    print(f"  korb      {t_korb / N_SWAPS * 1e6:8.1f} us/swap")
    print(f"  QuantLib  {t_ql / N_SWAPS * 1e6:8.1f} us/swap   korb/QuantLib speed "
          f"{t_ql / t_korb:.2f}x   (largest npv difference {worst:.1f} on 1e6)")

    # 2. A Dual curve: every swap's gradient to the 35 nodes from one npv call each.
    names = [f"n{i}" for i in range(35)]
    dual_nodes = [autodiff.Dual.new_multi_py(v, names, [float(i == j) for j in range(35)])
                  for i, v in enumerate(dfs(0.0001))]
    dual_curve = curves.DiscountCurve(dict(zip(node_dates, dual_nodes)), convention="act360")
    sub = swaps[:N_GRADIENT]
    t_dual, grads = seconds(lambda: [s.npv(dual_curve) for s in sub])
    print(f"node gradients with a Dual curve ({N_GRADIENT} swaps):")
    print(f"  korb Dual npv {t_dual / N_GRADIENT * 1e6:8.1f} us/swap "
          f"({t_dual / t_korb * N_SWAPS / N_GRADIENT:.2f}x a float npv)")

    # 3. Bucket delta of 1,000 swaps against 35 nodes.
    implied = curves.IRImpliedCurve(curve, BASE, TENORS, calendar.BusinessCalendar("NYC"),
                                    convention="act360")
    book = swaps[:N_BUCKET]
    t_bucket, frames = seconds(lambda: [implied.bucket_delta(s) for s in book])
    ql_book = ql_swaps[:N_BUCKET]
    quotes_dates = [ql.Date(d.day, d.month, d.year) for d in implied_dates(implied)]
    base_dfs = [implied.discount_factor(d) for d in implied_dates(implied)]

    def bump_and_revalue():
        # The reference date's discount factor stays 1.0 in QuantLib: 34 bumped nodes.
        h = 1e-6
        out = [None, None]
        for i in range(1, len(base_dfs)):
            for sign in (1, -1):
                v = list(base_dfs)
                v[i] += sign * h
                c = ql.DiscountCurve(quotes_dates, v, ql.Actual360())
                c.enableExtrapolation()
                handle.linkTo(c)
                out.append([sw.NPV() for sw in ql_book])
        return out

    # The floor: the same 35-row DataFrame built from Python lists, once per swap.
    sample = frames[0]
    tenors, when, deltas = (sample[c].to_list() for c in sample.columns)
    t_floor, _ = seconds(lambda: [pl.DataFrame({"tenor": tenors, "date": when, "delta": deltas})
                                  for _ in book])
    t_bump, bumped = seconds(bump_and_revalue)
    ql_delta = [(bumped[2 * 5][k] - bumped[2 * 5 + 1][k]) / 2e-6 for k in range(N_BUCKET)]
    korb_delta = [f["delta"][5] for f in frames]
    rel = max(abs(a - b) / max(1.0, abs(b)) for a, b in zip(korb_delta, ql_delta))
    print(f"bucket delta of {N_BUCKET} swaps against 35 nodes:")
    print(f"  korb IRImpliedCurve.bucket_delta       {t_bucket:8.3f} s")
    print(f"  polars DataFrame of 35 rows, bare      {t_floor:8.3f} s   korb / floor "
          f"{t_bucket / t_floor:.2f}x")
    print(f"  QuantLib bump-and-revalue (central)    {t_bump:8.3f} s   korb/QuantLib speed "
          f"{t_bump / t_bucket:.2f}x   (largest relative difference at node 5: {rel:.1e})")


def implied_dates(implied):
    return implied.bucket_delta(instruments.PyDeposit(BASE, BASE + timedelta(days=30)))["date"] \
        .to_list()


if __name__ == "__main__":
    main()
