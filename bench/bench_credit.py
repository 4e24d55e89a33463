"""Credit default swap and callable bond pricing from Python beside QuantLib, in one run.

CDS: a 5Y quarterly CreditDefaultSwap.npv on a discount and a credit curve (flat 3 % rate and
2 % hazard, traded on a CDS date), against ql.CreditDefaultSwap with ql.MidPointCdsEngine on the same flat curves,
its recalculation forced before each NPV.

Callable bond: a 10Y semi-annual 4 % bond callable at par on its coupon dates from year 2,
PyCallableBond.tree_price on a Hull-White tree (a = 3 %, sigma = 1 %) built for each call, and its
option-adjusted spread search, against ql.CallableFixedRateBond with
ql.TreeCallableFixedRateBondEngine (40 time steps), recalculated, and its OAS method.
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


def bench_callable():
    base = date(2025, 1, 2)
    nodes = {base: 1.0}
    for y in range(1, 13):
        d = base.replace(year=base.year + y)
        nodes[d] = math.exp(-0.03 * (d - base).days / 365)
    curve = curves.DiscountCurve(nodes, convention="act365f")
    bond = instruments.PyBondInstrument("fixed_rate_bond", base, date(2035, 1, 2), coupon=0.04,
                                        frequency="s", convention="act365f", settlement_days=0)
    calls = [(r.payment, 100.0) for r in bond.cashflows(curve)[3:-2]]
    cb = instruments.PyCallableBond(bond, calls)
    n = max(N // 10, 200)
    korb = per_call(lambda: cb.tree_price(curve, 0.03, 0.01), n)

    today = ql.Date(base.day, base.month, base.year)
    ql.Settings.instance().evaluationDate = today
    ts = ql.YieldTermStructureHandle(ql.FlatForward(today, 0.03, ql.Actual365Fixed(),
                                                    ql.Continuous))
    sched = ql.Schedule(today, ql.Date(2, 1, 2035), ql.Period(ql.Semiannual), ql.NullCalendar(),
                        ql.Unadjusted, ql.Unadjusted, ql.DateGeneration.Backward, False)
    cs = ql.CallabilitySchedule()
    for d, p in calls:
        cs.append(ql.Callability(ql.BondPrice(p, ql.BondPrice.Clean), ql.Callability.Call,
                                 ql.Date(d.day, d.month, d.year)))
    q = ql.CallableFixedRateBond(0, 100.0, sched, [0.04], ql.Thirty360(ql.Thirty360.BondBasis),
                                 ql.Unadjusted, 100.0, today, cs)
    q.setPricingEngine(ql.TreeCallableFixedRateBondEngine(ql.HullWhite(ts, 0.03, 0.01), 40))

    def ql_price():
        q.recalculate()
        return q.dirtyPrice()

    ref = per_call(ql_price, n)
    report("10Y callable tree price (40-step tree engine)", korb, ref)
    print(f"  price korb {cb.tree_price(curve, 0.03, 0.01):.6f}, QuantLib {q.dirtyPrice():.6f}")

    market = cb.tree_price(curve, 0.03, 0.01, 0.0050)
    korb_oas = per_call(lambda: cb.oas(curve, market, 0.03, 0.01), max(n // 10, 20))
    ref_oas = per_call(lambda: q.OAS(market, ts, ql.Actual365Fixed(), ql.Continuous, ql.Annual),
                       max(n // 10, 20))
    report("10Y callable option-adjusted spread", korb_oas, ref_oas)
    print(f"  oas korb {cb.oas(curve, market, 0.03, 0.01) * 1e4:.4f} bp, QuantLib "
          f"{q.OAS(market, ts, ql.Actual365Fixed(), ql.Continuous, ql.Annual) * 1e4:.4f} bp")


if __name__ == "__main__":
    bench_cds()
    bench_callable()
