"""Construction and one query of the curve classes from Python (all but the node curves, which
bench_curves.py covers), beside QuantLib's ForwardCurve, HazardRateCurve and ZeroSpreadedTermStructure
where it has a like class. Times are per call, best of five runs."""

import math
import timeit
from datetime import date, timedelta

import QuantLib as ql

from korb._korb_ext import calendar, curves, fx


def best(fn, number=20_000, repeat=5):
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number * 1e9


def ql_date(d):
    return ql.Date(d.day, d.month, d.year)


def main():
    d0 = date(2025, 1, 2)
    dates = [d0] + [d0 + timedelta(days=int(30.4 * m)) for m in range(1, 13)]
    dfs = [math.exp(-0.03 * (d - d0).days / 365.0) for d in dates]
    fwds = [0.03 + 0.001 * i for i in range(len(dates))]
    hazards = [0.01 + 0.0005 * i for i in range(len(dates))]
    q = d0 + timedelta(days=200)
    disc = curves.DiscountCurve(dict(zip(dates, dfs)), convention="act365f")
    line = curves.LineCurve(dict(zip(dates, fwds)))
    base_json = disc.to_json()
    spread_nodes = {dates[0]: 0.001, dates[-1]: 0.002}
    rates = fx.FXRates({"eurusd": 1.1}, d0)
    cal = calendar.BusinessCalendar("tgt")

    cases = [
        ("ForwardCurve", lambda: curves.ForwardCurve(dict(zip(dates, fwds)))),
        ("SpreadCurve", lambda: curves.SpreadCurve(base_json, spread_nodes)),
        ("TurnOfYearCurve", lambda: curves.TurnOfYearCurve(base_json, {date(2025, 12, 31): 10.0})),
        ("CompositeCurve", lambda: curves.CompositeCurve([line, line])),
        ("CreditImpliedCurve", lambda: curves.CreditImpliedCurve(dict(zip(dates, hazards)))),
        ("NelsonSiegel", lambda: curves.NelsonSiegel(0.04, -0.01, 0.01, 2.0, d0)),
        ("NelsonSiegelSvensson",
         lambda: curves.NelsonSiegelSvensson(0.04, -0.01, 0.01, 0.005, 2.0, 5.0, d0)),
        ("SmithWilson", lambda: curves.SmithWilson(dates[1:6], fwds[1:6], 0.042, 0.1, d0)),
        ("FXImpliedCurve",
         lambda: curves.FXImpliedCurve("eur", "usd", rates, {"eurusd": d0}, disc, disc)),
        ("IRImpliedCurve", lambda: curves.IRImpliedCurve(disc, d0, ["1M", "6M", "1Y"], cal)),
    ]
    print("curve classes from Python, per call (ns): construction, then discount_factor(date)")
    for name, make in cases:
        curve = make()
        t_make = best(make)
        t_df = best(lambda: curve.discount_factor(q), number=100_000)
        print(f"  korb {name:<22}{t_make:9.0f}   {t_df:7.1f}")

    ql_dates = [ql_date(d) for d in dates]
    dc = ql.Actual365Fixed()
    t_ql_fwd = best(lambda: ql.ForwardCurve(ql_dates, fwds, dc))
    t_ql_hz = best(lambda: ql.HazardRateCurve(ql_dates, hazards, dc))
    t_fwd = best(lambda: curves.ForwardCurve(dict(zip(dates, fwds))))
    t_hz = best(lambda: curves.CreditImpliedCurve(dict(zip(dates, hazards))))
    print("construction beside QuantLib (ns):")
    print(f"  korb ForwardCurve {t_fwd:9.0f}   QuantLib ForwardCurve {t_ql_fwd:9.0f}   "
          f"korb is {t_ql_fwd / t_fwd:.1f}x faster")
    print(f"  korb CreditImpliedCurve {t_hz:9.0f}   QuantLib HazardRateCurve {t_ql_hz:9.0f}   "
          f"korb is {t_ql_hz / t_hz:.1f}x faster")


if __name__ == "__main__":
    main()
