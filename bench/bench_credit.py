"""Credit default swap and callable bond pricing from Python beside QuantLib, in one run.

CDS: a 5Y quarterly CreditDefaultSwap.npv on a discount and a credit curve (flat 3 % rate and
2 % hazard, traded on a CDS date), against ql.CreditDefaultSwap with ql.MidPointCdsEngine on the same flat curves,
its recalculation forced before each NPV.
"""

import math
import sys
import time
from datetime import date

import QuantLib as ql

from korb._korb_ext import curves, instruments

N = int(sys.argv[1]) if len(sys.argv) > 1 else 20_000
TRADE = date(2024, 12, 20)  # a CDS date: the curves start where the protection does


def per_call(fn, n):
    """Best of five runs of n calls, in microseconds per call."""
    best = math.inf
    for _ in range(5):
        t = time.perf_counter()
        for _ in range(n):
            fn()
        best = min(best, time.perf_counter() - t)
    return best / n * 1e6


def flat(r, years=12):
    nodes = {TRADE: 1.0}
    for y in range(1, years + 1):
        d = TRADE.replace(year=TRADE.year + y)
        nodes[d] = math.exp(-r * (d - TRADE).days / 365)
    return curves.DiscountCurve(nodes, convention="act365f")


def report(name, korb_us, ql_us):
    print(f"{name:<44} korb {korb_us:8.2f} us   QuantLib {ql_us:8.2f} us   ratio {ql_us / korb_us:6.1f}x")


def bench_cds():
    disc, credit = flat(0.03), flat(0.02)
    cds = instruments.CreditDefaultSwap(trade_date=TRADE, tenor="5Y")
    korb = per_call(lambda: cds.npv(disc, credit), N)

    today = ql.Date(TRADE.day, TRADE.month, TRADE.year)
    ql.Settings.instance().evaluationDate = today
    d = ql.YieldTermStructureHandle(ql.FlatForward(today, 0.03, ql.Actual365Fixed(), ql.Continuous))
    h = ql.DefaultProbabilityTermStructureHandle(
        ql.FlatHazardRate(today, ql.QuoteHandle(ql.SimpleQuote(0.02)), ql.Actual365Fixed()))
    sched = ql.MakeSchedule(today, ql.Date(20, 12, 2029), ql.Period(3, ql.Months),
                            calendar=ql.WeekendsOnly(), convention=ql.Following,
                            terminalDateConvention=ql.Unadjusted, rule=ql.DateGeneration.CDS)
    q = ql.CreditDefaultSwap(ql.Protection.Buyer, 1e7, 0.01, sched, ql.Following, ql.Actual360(),
                             True, True, today)
    q.setPricingEngine(ql.MidPointCdsEngine(h, 0.4, d))

    def ql_npv():
        q.recalculate()
        return q.NPV()

    ref = per_call(ql_npv, N)
    report("5Y CDS npv (MidPointCdsEngine, recalculated)", korb, ref)
    print(f"  par spread korb {cds.rate(disc, credit):.4f} bp, QuantLib {q.fairSpread() * 1e4:.4f} bp")


if __name__ == "__main__":
    bench_cds()
