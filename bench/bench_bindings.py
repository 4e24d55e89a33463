"""The fixed cost of the bindings: small objects built from Python and trivial calls, beside a
plain Python class taking the same arguments and, where it has a like object, QuantLib's.

Every korb row goes through the class builder's argument binding (parameter table, slot of each
argument, defaults) and the instance allocation; the references show what a Python-level object
of the same shape costs in the same interpreter. Times are per call, best of five runs.
"""

import math
import timeit
from datetime import date, timedelta

import QuantLib as ql

from korb._korb_ext import autodiff, calendar, curves, fx


def best(stmt, ns, number=50_000, repeat=5):
    return min(timeit.repeat(stmt, globals=ns, number=number, repeat=repeat)) / number * 1e9


class PlainPair:
    """A Python object holding what FXPair parses (the two lower-case codes)."""

    def __init__(self, pair_str):
        text = pair_str.lower()
        self.lhs, self.rhs = text[:3], text[3:]

    @property
    def left(self):
        return self.lhs

    def invert(self):
        return PlainPair(self.rhs + self.lhs)


class PlainVariable:
    """A Python object holding a variable: its name, value and unit gradient."""

    def __init__(self, var, real):
        self.vars, self.real, self.dual = [var], float(real), [1.0]


class PlainNelsonSiegel:
    """A Python object holding the Nelson-Siegel arguments, with their defaults."""

    def __init__(self, beta0, beta1, beta2, tau, base_date, convention="act365f", id=""):
        self.params = (float(beta0), float(beta1), float(beta2), float(tau))
        self.base_date, self.convention, self.id = base_date, convention.lower(), id


class PlainRates:
    """Two quotes against one currency; a cross rate divides them."""

    def __init__(self, quotes):
        self.usd = {k[:3]: v for k, v in quotes.items()}

    def rate(self, pair):
        return self.usd[pair[:3]] / self.usd[pair[3:]]


def main():
    d0 = date(2025, 1, 2)
    dates = [d0] + [d0 + timedelta(days=int(30.4 * m)) for m in range(1, 13)]
    dfs = [math.exp(-0.03 * (d - d0).days / 365.0) for d in dates]
    fwds = [0.03 + 0.001 * i for i in range(len(dates))]
    hazards = [0.01 + 0.0005 * i for i in range(len(dates))]
    ns = dict(
        autodiff=autodiff, fx=fx, curves=curves, ql=ql, d0=d0,
        PlainPair=PlainPair, PlainVariable=PlainVariable, PlainNelsonSiegel=PlainNelsonSiegel,
        hz=dict(zip(dates, hazards)), sw_d=dates[1:6], sw_f=fwds[1:6], tenors=["1M", "6M", "1Y"],
        disc=curves.DiscountCurve(dict(zip(dates, dfs)), convention="act365f"),
        cal=calendar.BusinessCalendar("tgt"),
        rates=fx.FXRates({"eurusd": 1.1, "gbpusd": 1.3}, d0),
        plain_rates=PlainRates({"eurusd": 1.1, "gbpusd": 1.3}),
        pair=fx.FXPair("eurusd"), plain_pair=PlainPair("eurusd"),
        ql_dates=[ql.Date(d.day, d.month, d.year) for d in dates], hazards=hazards,
        ql_dc=ql.Actual365Fixed(),
    )
    rows = [
        ("Dual('x', 1.5)", "autodiff.Dual('x', 1.5)", "PlainVariable('x', 1.5)"),
        ("FXPair('eurusd')", "fx.FXPair('eurusd')", "PlainPair('eurusd')"),
        ("NelsonSiegel(4 params, date)", "curves.NelsonSiegel(0.04, -0.01, 0.01, 2.0, d0)",
         "PlainNelsonSiegel(0.04, -0.01, 0.01, 2.0, d0)"),
        ("NelsonSiegelSvensson(6 params, date)",
         "curves.NelsonSiegelSvensson(0.04, -0.01, 0.01, 0.005, 2.0, 5.0, d0)", None),
        ("SmithWilson(5 nodes)", "curves.SmithWilson(sw_d, sw_f, 0.042, 0.1, d0)", None),
        ("CreditImpliedCurve(13 nodes)", "curves.CreditImpliedCurve(hz)",
         "ql.HazardRateCurve(ql_dates, hazards, ql_dc)"),
        ("IRImpliedCurve(3 tenors)", "curves.IRImpliedCurve(disc, d0, tenors, cal)", None),
        ("FXRates.rate('eurgbp') (cross)", "rates.rate('eurgbp')", "plain_rates.rate('eurgbp')"),
        ("FXRates.rate('eurusd') (quoted)", "rates.rate('eurusd')", None),
        ("FXPair.invert()", "pair.invert()", "plain_pair.invert()"),
        ("FXPair.lhs (property)", "pair.lhs", "plain_pair.left"),
    ]
    print("bindings: per call (ns), korb beside a reference of the same shape")
    for label, stmt, ref in rows:
        t = best(stmt, ns)
        line = f"  {label:38s} {t:9.1f}"
        if ref is not None:
            r = best(ref, ns)
            kind = "QuantLib" if ref.startswith("ql.") else "plain Python"
            line += f"   {kind} {r:9.1f}   ratio {t / r:5.2f}"
        print(line)


if __name__ == "__main__":
    main()
