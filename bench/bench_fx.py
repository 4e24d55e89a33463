"""FX instruments from Python beside QuantLib, in one run.

FX forward: FXForward.rate and FXForward.npv on two 35-node log-linear discount curves, beside
the floor of one bare DiscountCurve.discount_factor call and beside a covered-interest-parity
forward written by hand over QuantLib's DiscountCurve.discount (spot x df_d / df_f).
FX lookups: FXRates.rate of a cross through two quoted pairs, FXRates.convert and
FXForwards.rate on two 35-node curves, beside the same floor and beside QuantLib's
ExchangeRateManager lookup of the derived cross.
Cross-currency swap: a 5Y quarterly EUR/USD float-float CrossCurrencySwap with notional
exchanges, CrossCurrencySwap.npv; QuantLib: the same two overnight legs (OvernightLeg on
relinkable handles, plus the exchanges) valued with CashFlows.npv and converted at spot.
"""

import math
import time
from datetime import date, timedelta

import QuantLib as ql

from korb._korb_ext import curves, fx, instruments

BASE = date(2025, 1, 2)
NODES = [BASE] + [BASE + timedelta(days=int(30.44 * m)) for m in (3, 6, 9)] + \
    [BASE.replace(year=BASE.year + y) for y in range(1, 32)]
SPOT = 1.1


def dfs(r):
    return [math.exp(-(r + 0.0004 * i) * (d - BASE).days / 360) for i, d in enumerate(NODES)]


def per_call(fn, n):
    fn()
    best = math.inf
    for _ in range(5):
        t = time.perf_counter()
        for _ in range(n):
            fn()
        best = min(best, (time.perf_counter() - t) / n)
    return best


def ql_date(d):
    return ql.Date(d.day, d.month, d.year)


def bench_forward():
    eur = curves.DiscountCurve(dict(zip(NODES, dfs(0.025))), convention="act360")
    usd = curves.DiscountCurve(dict(zip(NODES, dfs(0.045))), convention="act360")
    rates = fx.FXRates({"eurusd": SPOT}, BASE)
    delivery = date(2027, 7, 1)
    fwd = instruments.FXForward("eurusd", 1e6, delivery)
    ql.Settings.instance().evaluationDate = ql_date(BASE)
    qd = ql.DiscountCurve([ql_date(d) for d in NODES], dfs(0.025), ql.Actual360())
    qf = ql.DiscountCurve([ql_date(d) for d in NODES], dfs(0.045), ql.Actual360())
    t = ql_date(delivery)
    ql_forward = SPOT * qd.discount(t) / qf.discount(t)
    assert abs(fwd.rate(eur, usd, rates).real - ql_forward) < 1e-12 * ql_forward
    n = 50_000
    floor = per_call(lambda: eur.discount_factor(delivery), n)
    k_rate = per_call(lambda: fwd.rate(eur, usd, rates), n)
    k_npv = per_call(lambda: fwd.npv(eur, usd, rates), n)
    q_cip = per_call(lambda: SPOT * qd.discount(t) / qf.discount(t), n)
    print("FX forward (35-node curves), per call:")
    print(f"  bare DiscountCurve.discount_factor   {floor * 1e6:8.3f} us")
    print(f"  korb FXForward.rate (Dual result)    {k_rate * 1e6:8.3f} us   "
          f"{k_rate / floor:5.2f}x the floor")
    print(f"  korb FXForward.npv                   {k_npv * 1e6:8.3f} us   "
          f"{k_npv / floor:5.2f}x the floor")
    print(f"  QuantLib CIP spot*df_d/df_f          {q_cip * 1e6:8.3f} us   "
          f"korb rate {q_cip / k_rate:5.2f}x faster")


def bench_lookups():
    rates = fx.FXRates({"eurusd": SPOT, "gbpusd": 1.3}, BASE)
    eur = curves.DiscountCurve(dict(zip(NODES, dfs(0.025))), convention="act360")
    gbp = curves.DiscountCurve(dict(zip(NODES, dfs(0.045))), convention="act360")
    forwards = fx.FXForwards(rates, {})
    by_code = {"eur": eur, "gbp": gbp}
    delivery = date(2027, 7, 1)
    manager = ql.ExchangeRateManager.instance()
    manager.add(ql.ExchangeRate(ql.EURCurrency(), ql.USDCurrency(), SPOT))
    manager.add(ql.ExchangeRate(ql.GBPCurrency(), ql.USDCurrency(), 1.3))
    e, g, day = ql.EURCurrency(), ql.GBPCurrency(), ql_date(BASE)
    ql_cross = manager.lookup(e, g, day, ql.ExchangeRate.Derived).rate()
    assert abs(rates.rate("eurgbp").real - ql_cross) < 1e-15
    n = 50_000
    floor = per_call(lambda: eur.discount_factor(delivery), n)
    k_rate = per_call(lambda: rates.rate("eurgbp"), n)
    k_convert = per_call(lambda: rates.convert(100.0, "eur", "usd"), n)
    k_forward = per_call(lambda: forwards.rate("eurgbp", delivery, by_code), n)
    q_cross = per_call(lambda: manager.lookup(e, g, day, ql.ExchangeRate.Derived).rate(), 2_000)
    print("FX lookups, per call:")
    print(f"  bare DiscountCurve.discount_factor   {floor * 1e6:8.3f} us")
    print(f"  korb FXRates.rate, eurgbp cross      {k_rate * 1e6:8.3f} us   "
          f"{k_rate / floor:5.2f}x the floor")
    print(f"  korb FXRates.convert                 {k_convert * 1e6:8.3f} us   "
          f"{k_convert / floor:5.2f}x the floor")
    print(f"  korb FXForwards.rate (35-node)       {k_forward * 1e6:8.3f} us   "
          f"{k_forward / floor:5.2f}x the floor")
    print(f"  QuantLib derived cross lookup        {q_cross * 1e6:8.3f} us   "
          f"korb rate {q_cross / k_rate:5.1f}x faster")


def bench_xcs():
    start, end = date(2025, 3, 3), date(2030, 3, 4)
    swap = instruments.CrossCurrencySwap(start, end, spread=0.1)
    eur = curves.DiscountCurve(dict(zip(NODES, dfs(0.025))), convention="act360")
    usd = curves.DiscountCurve(dict(zip(NODES, dfs(0.045))), convention="act360")
    rates = fx.FXRates({"eurusd": SPOT}, BASE)
    korb_value = swap.npv(eur, eur, usd, usd, rates).real

    ql.Settings.instance().evaluationDate = ql_date(BASE)
    sched = ql.Schedule(ql_date(start), ql_date(end), ql.Period(ql.Quarterly), ql.WeekendsOnly(),
                        ql.ModifiedFollowing, ql.ModifiedFollowing, ql.DateGeneration.Backward,
                        False)
    legs = []
    for r, notional, spread in ((0.025, 1e6, 0.001), (0.045, -1.1e6, 0.0)):
        h = ql.RelinkableYieldTermStructureHandle()
        h.linkTo(ql.DiscountCurve([ql_date(d) for d in NODES], dfs(r), ql.Actual360()))
        index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), ql.WeekendsOnly(), ql.Actual360(), h)
        leg = ql.OvernightLeg([notional], sched, index, ql.Actual360(), ql.ModifiedFollowing,
                              [1.0], [spread])
        # A positive notional pays the coupons: it receives the principal at the start and pays
        # it back at the end.
        cash = [ql.SimpleCashFlow(notional, sched[0]),
                ql.SimpleCashFlow(-notional, sched[len(sched) - 1])]
        legs.append((h, r, list(leg), cash))

    def ql_value():
        total = []
        for h, r, leg, cash in legs:
            # Receiving the coupons of -N (QuantLib counts received flows positive).
            coupons = -ql.CashFlows.npv(leg, h, False, ql_date(BASE), ql_date(BASE))
            exchanges = ql.CashFlows.npv(cash, h, True, ql_date(BASE), ql_date(BASE))
            total.append(coupons + exchanges)
        return total[0] + total[1] / SPOT

    # The same flows; QuantLib's overnight coupons round their day walk apart (about 1e-5 of
    # the notional over five years).
    assert abs(ql_value() - korb_value) < 1e-4 * 1.1e6, (ql_value(), korb_value)

    def ql_reprice():
        for h, r, _, _ in legs:
            h.linkTo(ql.DiscountCurve([ql_date(d) for d in NODES], dfs(r + 1e-6), ql.Actual360()))
        return ql_value()

    n = 500
    k = per_call(lambda: swap.npv(eur, eur, usd, usd, rates), n)
    q = per_call(ql_reprice, n)
    q_value = per_call(ql_value, n)
    print("5Y quarterly EUR/USD float-float cross-currency swap with exchanges, per value:")
    print(f"  korb CrossCurrencySwap.npv           {k * 1e6:8.1f} us")
    print(f"  QuantLib two OvernightLegs, relinked {q * 1e6:8.1f} us   korb {q / k:5.2f}x faster")
    print(f"  QuantLib the same, no curve change   {q_value * 1e6:8.1f} us   "
          f"korb {q_value / k:5.2f}x faster")


if __name__ == "__main__":
    bench_forward()
    bench_lookups()
    bench_xcs()
