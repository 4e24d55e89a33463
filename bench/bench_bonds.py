"""Bond cashflow table and accrued interest from Python beside QuantLib, in one run.

A 30-year semi-annual 4.5% fixed-rate bond on a weekend-only calendar (61 rows: 60 coupons and
the redemption). korb: PyBondInstrument.cashflows(curve) (every row with its discount factor and
present value) and accrued_interest(settlement). QuantLib: FixedRateBond.cashflows(), alone and
with each flow's date and amount read, and accruedAmount(settlement); the same schedule.
"""

import math
import sys
import time
from datetime import date, timedelta

import QuantLib as ql

from korb._korb_ext import curves, instruments

REPEAT = int(sys.argv[1]) if len(sys.argv) > 1 else 2_000
N_DATES = 10_000
EFFECTIVE, TERMINATION = date(2025, 1, 15), date(2055, 1, 15)


def per_call(fn, n):
    fn()
    best = math.inf
    for _ in range(3):
        t = time.perf_counter()
        for _ in range(n):
            fn()
        best = min(best, (time.perf_counter() - t) / n)
    return best


def per_item(fn, items):
    fn(items)
    best = math.inf
    for _ in range(3):
        t = time.perf_counter()
        fn(items)
        best = min(best, (time.perf_counter() - t) / len(items))
    return best


def main():
    nodes = {EFFECTIVE.replace(year=EFFECTIVE.year + y): math.exp(-0.035 * y) for y in range(0, 32)}
    curve = curves.DiscountCurve(nodes, convention="act365f")
    bond = instruments.PyBondInstrument("fixed", EFFECTIVE, TERMINATION, coupon=0.045,
                                        convention="actactisda")

    ql_date = lambda d: ql.Date(d.day, d.month, d.year)  # noqa: E731
    ql.Settings.instance().evaluationDate = ql_date(EFFECTIVE)
    schedule = ql.Schedule(ql_date(EFFECTIVE), ql_date(TERMINATION), ql.Period(ql.Semiannual),
                           ql.WeekendsOnly(), ql.Unadjusted, ql.Unadjusted,
                           ql.DateGeneration.Backward, False)
    ql_bond = ql.FixedRateBond(0, 100.0, schedule, [0.045], ql.ActualActual(ql.ActualActual.ISDA),
                               ql.Unadjusted)
    assert len(bond.cashflows(curve)) == len(ql_bond.cashflows()) == 61

    t_korb = per_call(lambda: bond.cashflows(curve), REPEAT)
    t_ql = per_call(lambda: ql_bond.cashflows(), REPEAT)
    t_ql_read = per_call(lambda: [(c.date(), c.amount()) for c in ql_bond.cashflows()], REPEAT)
    print(f"cashflows of a 30Y semi-annual bond (61 rows), per call:")
    print(f"  korb cashflows(curve), rows with df and npv  {t_korb * 1e6:9.2f} us")
    print(f"  QuantLib cashflows()                         {t_ql * 1e6:9.2f} us"
          f"   ratio {t_ql / t_korb:6.2f}x")
    print(f"  QuantLib cashflows(), dates and amounts read {t_ql_read * 1e6:9.2f} us"
          f"   ratio {t_ql_read / t_korb:6.2f}x")

    days = [EFFECTIVE + timedelta(days=(i * 1097) % 10950) for i in range(N_DATES)]
    ql_days = [ql_date(d) for d in days]
    for d, q in zip(days[:200], ql_days[:200]):
        assert abs(bond.accrued_interest(d) - ql_bond.accruedAmount(q)) < 1e-12
    t_acc = per_item(lambda ds: [bond.accrued_interest(d) for d in ds], days)
    t_ql_acc = per_item(lambda ds: [ql_bond.accruedAmount(q) for q in ds], ql_days)
    t_floor = per_item(lambda ds: [bond.accrued_days(d) for d in ds], days)
    print(f"accrued interest at {N_DATES} settlement dates, per call:")
    print(f"  korb accrued_interest                        {t_acc * 1e9:9.0f} ns")
    print(f"  QuantLib accruedAmount                       {t_ql_acc * 1e9:9.0f} ns"
          f"   ratio {t_ql_acc / t_acc:6.2f}x")
    print(f"  korb accrued_days (same lookup, int result)  {t_floor * 1e9:9.0f} ns")


def yields():
    """ytm and z_spread of 10Y and 30Y semi-annual bonds beside BondFunctions.bondYield/zSpread."""
    ql_date = lambda d: ql.Date(d.day, d.month, d.year)  # noqa: E731
    settle = date(2025, 4, 3)
    ql.Settings.instance().evaluationDate = ql_date(settle)
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    nodes = {EFFECTIVE.replace(year=EFFECTIVE.year + y): math.exp(-0.035 * y) for y in range(0, 32)}
    curve = curves.DiscountCurve(nodes, convention="act365f")
    ql_curve = ql.DiscountCurve([ql_date(d) for d in nodes], list(nodes.values()),
                                ql.Actual365Fixed())
    print("yield from clean price 97.5 and z-spread at 97.5, per call:")
    for years in (10, 30):
        end = EFFECTIVE.replace(year=EFFECTIVE.year + years)
        bond = instruments.PyBondInstrument("fixed", EFFECTIVE, end, coupon=0.045,
                                            convention="30/360")
        schedule = ql.Schedule(ql_date(EFFECTIVE), ql_date(end), ql.Period(ql.Semiannual),
                               ql.WeekendsOnly(), ql.Unadjusted, ql.Unadjusted,
                               ql.DateGeneration.Backward, False)
        ql_bond = ql.FixedRateBond(0, 100.0, schedule, [0.045], dc, ql.Unadjusted)
        price = ql.BondPrice(97.5, ql.BondPrice.Clean)
        y_ql = ql.BondFunctions.bondYield(ql_bond, price, dc, ql.Compounded, ql.Semiannual,
                                          ql_date(settle), 1e-12, 200)
        assert abs(bond.ytm(97.5, settle) - y_ql) < 1e-9
        n = REPEAT
        t_k = per_call(lambda: bond.ytm(97.5, settle), n)
        t_q = per_call(lambda: ql.BondFunctions.bondYield(
            ql_bond, price, dc, ql.Compounded, ql.Semiannual, ql_date(settle), 1e-12, 200), n)
        t_pk = per_call(lambda: bond.price_from_ytm(0.05, settle), n)
        t_zk = per_call(lambda: bond.z_spread(curve, 97.5, settle, "continuous"), n)
        t_zq = per_call(lambda: ql.BondFunctions.zSpread(
            ql_bond, price, ql_curve, ql.Actual365Fixed(), ql.Continuous, ql.Annual,
            ql_date(settle), 1e-12, 200), n)
        print(f"  {years}Y korb ytm                               {t_k * 1e6:9.2f} us")
        print(f"  {years}Y QuantLib bondYield                     {t_q * 1e6:9.2f} us"
              f"   ratio {t_q / t_k:6.2f}x")
        print(f"  {years}Y korb price_from_ytm                    {t_pk * 1e6:9.2f} us")
        print(f"  {years}Y korb z_spread                          {t_zk * 1e6:9.2f} us")
        print(f"  {years}Y QuantLib zSpread                       {t_zq * 1e6:9.2f} us"
              f"   ratio {t_zq / t_zk:6.2f}x")


if __name__ == "__main__":
    main()
    yields()
