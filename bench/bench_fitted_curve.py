"""Fitting a Nelson-Siegel curve to 20 bond prices from Python beside QuantLib, in one run.

Twenty semi-annual fixed-rate bonds maturing every year from 1 to 20 years, coupons 2% to 5.8%,
priced on a known Nelson-Siegel curve. korb: FittedBondCurve(bonds, prices, settlement, "NS")
from its default start. QuantLib: FittedBondDiscountCurve with FixedRateBondHelpers and
NelsonSiegelFitting (its default simplex search, accuracy 1e-10, at most 10,000 evaluations),
built and fitted anew each time. Both report the root-mean-square clean-price error of the fit.
"""

import math
import sys
import time
from datetime import date

import QuantLib as ql

from korb._korb_ext import curves, instruments

REPEAT = int(sys.argv[1]) if len(sys.argv) > 1 else 20
SETTLE = date(2025, 1, 15)
TRUE = [0.045, -0.015, 0.01, math.log(2.5)]


def per_call(fn, n):
    fn()
    best = math.inf
    for _ in range(3):
        t = time.perf_counter()
        for _ in range(n):
            fn()
        best = min(best, (time.perf_counter() - t) / n)
    return best


def main():
    coupons = [0.02 + 0.002 * k for k in range(20)]
    maturities = [SETTLE.replace(year=SETTLE.year + k + 1) for k in range(20)]
    bonds = [instruments.PyBondInstrument("fixed", SETTLE, m, coupon=c, convention="actactisda")
             for m, c in zip(maturities, coupons)]
    # With no iteration and zero market prices the pricing errors are the model's prices.
    prices = curves.FittedBondCurve(bonds, [0.0] * 20, SETTLE, max_iter=0,
                                    initial_params=TRUE).pricing_errors()

    fit = lambda: curves.FittedBondCurve(bonds, prices, SETTLE, "NS")  # noqa: E731
    c = fit()
    t_korb = per_call(fit, REPEAT)

    ql_date = lambda d: ql.Date(d.day, d.month, d.year)  # noqa: E731
    ql.Settings.instance().evaluationDate = ql_date(SETTLE)
    dc = ql.ActualActual(ql.ActualActual.ISDA)
    helpers = []
    for m, cpn, p in zip(maturities, coupons, prices):
        schedule = ql.Schedule(ql_date(SETTLE), ql_date(m), ql.Period(ql.Semiannual),
                               ql.WeekendsOnly(), ql.Unadjusted, ql.Unadjusted,
                               ql.DateGeneration.Backward, False)
        helpers.append(ql.FixedRateBondHelper(ql.QuoteHandle(ql.SimpleQuote(p)), 0, 100.0,
                                              schedule, [cpn], dc, ql.Unadjusted))

    def ql_fit():
        curve = ql.FittedBondDiscountCurve(0, ql.WeekendsOnly(), helpers, dc,
                                           ql.NelsonSiegelFitting(), 1e-10, 10_000)
        curve.discount(1.0)  # runs the fit
        return curve

    q = ql_fit()
    t_ql = per_call(ql_fit, max(1, REPEAT // 10))
    handle = ql.YieldTermStructureHandle(q)
    engine = ql.DiscountingBondEngine(handle)
    ql_errors = []
    for h, p in zip(helpers, prices):
        bond = h.bond()
        bond.setPricingEngine(engine)
        ql_errors.append(bond.cleanPrice() - p)
    ql_rmse = math.sqrt(sum(e * e for e in ql_errors) / len(ql_errors))

    print("Nelson-Siegel fit to 20 bonds (per fit)")
    print(f"  korb FittedBondCurve         {t_korb * 1e3:9.3f} ms  rmse {c.rmse:.2e}  "
          f"iterations {c.iterations}")
    print(f"  QuantLib FittedBondDiscount  {t_ql * 1e3:9.3f} ms  rmse {ql_rmse:.2e}  "
          f"iterations {q.fitResults().numberOfIterations()}")
    print(f"  ratio QuantLib / korb        {t_ql / t_korb:9.1f}x")


if __name__ == "__main__":
    main()
