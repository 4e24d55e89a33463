"""Cap and floor pricing from Python beside QuantLib's Black and Bachelier formulas, in one run.

korb: PyCapFloor.npv per cap (the schedule, each period's forward rate and discount factor,
the caplet and the discounted sum, in one call), on a 35-node log-linear discount curve.
QuantLib: a Python loop over the same caplets calling ql.blackFormula or
ql.bachelierBlackFormula with the forward, the standard deviation and the discount factor
already known (the formula alone, no curve work), summed per cap.
"""

import math
import random
import sys
import time
from datetime import date, timedelta

import QuantLib as ql

from korb._korb_ext import curves, instruments

N_CAPS = int(sys.argv[1]) if len(sys.argv) > 1 else 2_000
BASE = date(2025, 1, 2)


def seconds(fn, repeat=3):
    best, out = float("inf"), None
    for _ in range(repeat):
        t = time.perf_counter()
        out = fn()
        best = min(best, time.perf_counter() - t)
    return best, out


def main():
    node_dates = [BASE] + [BASE + timedelta(days=int(30.44 * m)) for m in (3, 6, 9)] + \
        [BASE.replace(year=BASE.year + y) for y in range(1, 32)]
    dfs = [math.exp(-(0.03 + 0.0004 * i) * (d - BASE).days / 360) for i, d in enumerate(node_dates)]
    disc = curves.DiscountCurve(dict(zip(node_dates, dfs)), convention="act360")
    forecast = curves.DiscountCurve(
        dict(zip(node_dates, [v ** 1.1 for v in dfs])), convention="act360")

    random.seed(11)
    for model, vol, formula in (("black76", 0.25, ql.blackFormula),
                                ("bachelier", 0.009, ql.bachelierBlackFormula)):
        terms = []
        for _ in range(N_CAPS):
            start = BASE + timedelta(days=random.randint(0, 60))
            years = random.randint(1, 10)
            terms.append((start, start.replace(year=start.year + years),
                          random.uniform(2.0, 5.0), random.choice(["cap", "floor"])))
        caps = [instruments.PyCapFloor(s, e, strike=k, vol=vol, model=model, cap_floor_type=t)
                for s, e, k, t in terms]
        # The caplets QuantLib prices: forward, time from today (the curve's first date), discount
        # factor and year fraction of each.
        legs = []
        for cap, (_, _, k, t) in zip(caps, terms):
            kind = ql.Option.Call if t == "cap" else ql.Option.Put
            legs.append([(kind, k / 100, r.rate,
                          vol * math.sqrt(max((r.start - BASE).days, 0) / 365),
                          r.df * r.dcf * r.notional) for r in cap.cashflows(disc, forecast)])
        n_caplets = sum(len(x) for x in legs)

        t_korb, korb_npvs = seconds(lambda: [c.npv(disc, forecast) for c in caps])

        def quantlib():
            return [sum(formula(kind, k, f, sd) * w for kind, k, f, sd, w in leg) for leg in legs]

        t_ql, ql_npvs = seconds(quantlib)
        worst = max(abs(a - b) / max(1.0, abs(b)) for a, b in zip(korb_npvs, ql_npvs))
        print(f"{model}: {N_CAPS} random 1-10Y quarterly caps and floors, {n_caplets} caplets")
        print(f"  korb PyCapFloor.npv (curves included)  {t_korb / n_caplets * 1e9:8.0f} ns/caplet")
        print(f"  QuantLib {formula.__name__} loop     {t_ql / n_caplets * 1e9:8.0f} ns/caplet"
              f"   korb/QuantLib speed {t_ql / t_korb:.2f}x   (largest relative npv difference "
              f"{worst:.1e})")


if __name__ == "__main__":
    main()
