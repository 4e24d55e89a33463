"""DiscountCurve.discount_factor from Python beside QuantLib's DiscountCurve.discount; curve
construction from Python (DiscountCurve beside LineCurve and QuantLib's DiscountCurve) and the
construction of the cubic and B-spline schemes as the node count grows."""

import math
import random
import timeit
from datetime import date, timedelta

import QuantLib as ql

from korb._korb_ext import autodiff, curves


def best(fn, number=100_000, repeat=5):
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number * 1e9


def main():
    d0 = date(2025, 1, 2)
    dates = [d0] + [d0 + timedelta(days=int(30.4 * m)) for m in range(1, 35)]
    dfs = [math.exp(-0.03 * (d - d0).days / 365.0) for d in dates]
    korb_curve = curves.DiscountCurve(dict(zip(dates, dfs)), convention="act365f")
    ql_dates = [ql.Date(d.day, d.month, d.year) for d in dates]
    ql_curve = ql.DiscountCurve(ql_dates, dfs, ql.Actual365Fixed())
    ql_curve.enableExtrapolation()

    random.seed(1)
    queries = [d0 + timedelta(days=random.randint(0, 1000)) for _ in range(64)]
    ql_queries = [ql.Date(d.day, d.month, d.year) for d in queries]
    for q, qq in zip(queries, ql_queries):
        assert abs(korb_curve.discount_factor(q) - ql_curve.discount(qq)) < 1e-12

    df = korb_curve.discount_factor
    qdf = ql_curve.discount
    floor_obj = autodiff.Dual("x", 1.0)
    floor = best(lambda: floor_obj.__float__())
    t_korb = best(lambda: df(queries[7]))
    t_ql = best(lambda: qdf(ql_queries[7]))
    print("discount factor on a 35-node log-linear curve, per call from Python:")
    print(f"  korb DiscountCurve.discount_factor(date)  {t_korb:7.1f} ns")
    print(f"  QuantLib DiscountCurve.discount(Date)     {t_ql:7.1f} ns   korb is {t_ql / t_korb:.1f}x faster")
    print(f"  bare extension call (Dual.__float__)      {floor:7.1f} ns   korb / floor = {t_korb / floor:.2f}")

    # The table schemes on the same nodes; QuantLib's natural log-cubic curve is the same curve
    # as "log_cubic" (a natural spline does not change when time is rescaled).
    ql_cubic = ql.NaturalLogCubicDiscountCurve(ql_dates, dfs, ql.Actual365Fixed())
    ql_cubic.enableExtrapolation()
    t_ql_cubic = best(lambda: ql_cubic.discount(ql_queries[7]))
    print("discount factor on the same nodes with the table schemes, per call from Python:")
    for scheme in ("log_cubic", "spline", "monotone_cubic", "hermite", "convex_monotone"):
        c = curves.DiscountCurve(dict(zip(dates, dfs)), interpolation=scheme, convention="act365f")
        t = best(lambda: c.discount_factor(queries[7]))
        print(f"  korb {scheme:<16}{t:7.1f} ns   QuantLib NaturalLogCubicDiscountCurve / korb = "
              f"{t_ql_cubic / t:.1f}")

    # Forward curves: korb's forwards are per calendar day; QuantLib's ForwardCurve holds annual
    # act365f forwards, flat backward between its dates, so flat_backward gives the same curve.
    fwds = [0.03 + 0.0004 * i for i in range(len(dates))]
    korb_fwd = curves.ForwardCurve(dict(zip(dates, [f / 365.0 for f in fwds])),
                                   interpolation="flat_backward")
    ql_fwd = ql.ForwardCurve(ql_dates, fwds, ql.Actual365Fixed())
    ql_fwd.enableExtrapolation()
    for q, qq in zip(queries, ql_queries):
        assert abs(korb_fwd.discount_factor(q) - ql_fwd.discount(qq)) < 1e-12
    t_fwd = best(lambda: korb_fwd.discount_factor(queries[7]))
    t_ql_fwd = best(lambda: ql_fwd.discount(ql_queries[7]))
    print("discount factor on a 35-node forward curve, per call from Python:")
    print(f"  korb ForwardCurve.discount_factor(date)   {t_fwd:7.1f} ns")
    print(f"  QuantLib ForwardCurve.discount(Date)      {t_ql_fwd:7.1f} ns   korb is "
          f"{t_ql_fwd / t_fwd:.1f}x faster")
    for scheme in ("linear", "log_linear", "natural_cubic"):
        c = curves.ForwardCurve(dict(zip(dates, [f / 365.0 for f in fwds])), interpolation=scheme)
        t = best(lambda: c.discount_factor(queries[7]))
        print(f"  korb ForwardCurve {scheme:<16}{t:7.1f} ns")

    # Construction from Python: a discount curve costs what a line curve costs.
    nodes = dict(zip(dates, dfs))
    t_dc = best(lambda: curves.DiscountCurve(nodes, convention="act365f"), number=20_000)
    t_lc = best(lambda: curves.LineCurve(nodes, convention="act365f"), number=20_000)
    t_qc = best(lambda: ql.DiscountCurve(ql_dates, dfs, ql.Actual365Fixed()), number=20_000)
    print("construction of a 35-node log-linear curve from Python:")
    print(f"  korb DiscountCurve                        {t_dc / 1e3:7.2f} us")
    print(f"  korb LineCurve                            {t_lc / 1e3:7.2f} us   DiscountCurve / "
          f"LineCurve = {t_dc / t_lc:.2f}")
    print(f"  QuantLib DiscountCurve                    {t_qc / 1e3:7.2f} us   korb is "
          f"{t_qc / t_dc:.1f}x faster")

    # The cubic and B-spline schemes solve banded systems: construction grows linearly.
    print("construction of the table schemes by node count (ms; linear growth is 10x per row):")
    for n in (1_000, 10_000, 100_000):
        big = {d0 + timedelta(days=i): math.exp(-0.03 * i / 365.0 - 1e-9 * math.sin(i))
               for i in range(n)}
        row = []
        for scheme in ("natural_cubic", "log_cubic", "spline"):
            t = best(lambda: curves.DiscountCurve(big, interpolation=scheme), number=1, repeat=3)
            row.append(f"{scheme} {t / 1e6:8.1f}")
        print(f"  {n:>7} nodes   " + "   ".join(row))
    t_spline = best(lambda: curves.DiscountCurve(nodes, interpolation="spline"), number=2_000)
    print(f"construction of a 35-node spline curve from Python: {t_spline / 1e3:7.2f} us")


if __name__ == "__main__":
    main()
