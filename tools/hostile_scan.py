#!/usr/bin/env python3
"""A hostile scan of korb's Python surface and of its documents.

Every public class, method, function and arithmetic operator of every submodule of
korb._korb_ext is found by introspection (its text signature) and called with valid arguments
and then with hostile ones, chosen by what each argument holds:

- dates: the ends of the range (0001-01-01, 9999-12-31), a pair of dates equal or the other way
  round, a start at the range's first day or an end at its last, February's last day;
- numbers: NaN, infinities, zero (a notional of 0), negative, huge and tiny numbers, 10**30 and
  2**63 as counts, rates whose simple discount factor is not above zero;
- option names: every name the library lists for that argument (found by passing an unknown
  one and reading the names its refusal lists, with the business-day counts that some names
  take), an unknown name, and the bus252 and 30e/360isda day counts;
- node sets: zero, negative and mixed-sign values, one or two nodes, alternating forwards;
  tenor lists reaching 400 and 1000 years; calendars by object and by name, one with no
  business day; every curve of a pool in each curve argument.

Each argument goes alone through its values; then a grid crosses the kinds of each callable (a
date pair, a zero notional, a node set, a tenor list, a curve) with each other and with every
option name of each option argument (a period of no time under each fixing method, a curve of
negative values under each scheme); then random mixes of two or three hostile arguments fill up
to --calls. Every object a call builds is then used: each of its methods is called with valid
arguments and each property read (a period's npv, a curve's shift, a fitted curve's objective,
a solver's iterate with delta and gamma on the Jacobian it returns). The operators (+ - * / **
and the three-argument pow, with the reflected forms) combine Dual, Dual2 and plain numbers
and are held against the same operation on floats.

Every document kind that `to_json` writes (a solver holding each instrument kind and each curve
kind, each curve class) is mutated and read back: first a pass that, for each key of each
document, sets every place of that key to each value seen under that key in any document
written by the library (each day count, scheme and fixing method in the document's spelling,
Bus252 included) and to hostile values of its kind (a weekmask of 127, a count of 2**63, a date
at the range's ends), sets one date of a period equal to another, and gives a curve's nodes
zero, negative or mixed values under each of its schemes; then random mutations (periods
dropped, duplicated and moved, dates, numbers, names and lengths changed) up to --documents.
What reads is used as above (every method, a solver iterates) and must write and read back.

The scan counts, per call or document: the internal error (a BaseException that is neither an
Exception nor KeyboardInterrupt), a crash or hang of the process running it, every line written
to standard error, a figure that is not finite (NaN or infinite) from inputs that all are, a
discount factor below zero, an operator that accepts what floats refuse or whose real part
differs from the float's, an unknown option name that is accepted, a calendar name refused where
a calendar is taken, a refusal that prints a number in full (20 digits or more where the
shortest form that reads back is shorter) or names more passes of a root finder than its
function was called, and a document that reads but does not read back after writing. It lists besides, to be judged: a discount factor of exactly
zero (an honest exp underflows), an operator's non-finite figure where floats raise, figures
from inputs of magnitude 1e15 and more or 1e-100 and less (with --verbose), and the argument
values that some callables accept and others refuse under the same argument name (one rule or
two). Each finding is listed with what reproduces it; --report writes them all.

Not part of `make test`. With the defaults (about 200,000 calls and 240,000 uses of what they
build, 5,000 operator cases, 40,000 documents and 170,000 uses; --jobs 2) it runs about six
minutes on a build, sixteen under the sanitizers with --jobs 4 (eight cores, shared); a root
finder told to run 2**63 passes on a function that gives NaN counts as a hang after --timeout.
Run it on a build (`.venv/bin/python tools/hostile_scan.py`), or on the sanitizer build (`make
sanitize` makes it) with AddressSanitizer preloaded, for example

    LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)" \\
      ASAN_OPTIONS=detect_leaks=0 build/sanitize-venv/bin/python tools/hostile_scan.py --jobs 4

Options: --calls N (calls: the single hostile arguments and the grid always run, about 160,000;
random mixes fill up to N; default 200000), --documents N (documents: the systematic pass always
runs, about 32,000; random mutations fill up to N; default 40000), --seed S, --jobs J (worker
processes, default 2), --timeout T (seconds a worker may run one case before it counts as hung,
default 60), --modes (calls, operators, documents; default all three), --report FILE (the
findings as JSON lines), --groups N (groups of findings of one kind printed, default 40),
--rules N (rules that differ printed, default 30), --verbose. It exits 1 when it finds an
internal error, a crash, a line on standard error or a document that does not read back, else
0.
"""

import argparse
import datetime as dt
import inspect
import json
import math
import operator
import os
import random
import re
import subprocess
import sys
import tempfile
import time

D = dt.date

# ---- the library, imported lazily so that the parent process stays light --------------------

K = None


def load():
    global K
    if K is None:
        import korb._korb_ext as ext
        K = ext
    return K


# ---- values ------------------------------------------------------------------------------------

D0 = D(2025, 1, 6)
NODE_DATES = [D0] + [D(2025 + k, 1, 6) for k in (1, 2, 3, 5, 7, 10, 15, 20, 30)]
FIRST_DAY, LAST_DAY = D(1, 1, 1), D(9999, 12, 31)

HOSTILE_DATES = [FIRST_DAY, LAST_DAY, D(9999, 12, 30), D(1, 1, 2), D(2025, 2, 28),
                 D(2024, 2, 29), D(2026, 2, 28), D(2025, 1, 4), D(1900, 1, 1), D(2200, 1, 1),
                 D(2425, 1, 6), D(2025, 1, 6), D(2024, 12, 31), D(2025, 1, 31), D(2025, 3, 30),
                 "2025-01-06", 20250106, None, 1.5, dt.datetime(2025, 1, 6, 12), [],
                 "not a date"]
HOSTILE_FLOATS = [math.nan, math.inf, -math.inf, 0.0, -0.0, -1.0, 1e300, -1e300, 5e-324,
                  1e-320, 1e-12, 1e12, 1e30, 2.0, 100.0, -100.0, 0.9999999999, 1.0, 1.5, -0.3,
                  -0.5, 0.3, 30.0, 400.0, True, "1.0", None, 10 ** 30, 10 ** 400, [], "nan"]
HOSTILE_INTS = [0, -1, 1, 2 ** 31 - 1, -2 ** 31, 2 ** 31, 2 ** 62, 2 ** 63 - 1, 2 ** 63,
                -2 ** 63 - 1, 2 ** 64, 10 ** 30, 10 ** 6, 1.5, "2", None, True, -10 ** 6, 365]
HOSTILE_STRS = ["", " ", "x", "zzz", "bus252", "Bus252", "BUS252", "30e/360isda", "one",
                "act365.25", "NYC", "tgt", "bjs", "z", "d", "m", "1y", "0m", "-1y", "400y",
                "1000Y", "100000y", "0d", "\u00e9", "\x00", "a" * 10000, None, 5, b"act360",
                "rfr_lookback_-5", "rfr_lockout_100000", "rfr_lockout_0",
                "rfr_observation_shift_5", "percentage_100", "constant_1e300", "eurusd",
                "usdusd", "USD", "nan"]
HOSTILE_BOOLS = [True, False, None, 0, 1, "true", math.nan]
HOSTILE_LISTS = [[], None, [math.nan], {}, [None], "x", [[]], 5, [0.0] * 2000, [math.inf],
                 [-1.0], [1e300]]
TENOR_LISTS = [["1y", "400y"], ["400y"], ["1y", "1000y"], ["1y", "100000y"], ["1d"], ["0d"],
               [], ["1y", "1y"], ["5y", "1y"], ["-1y"], ["1y", "2y", "5y", "10y", "30y", "50y"],
               ["1b"], "1y", [1], None]
# Node values by what they hold: each a function of the number of nodes.
NODE_VALUES = {
    "zeros": lambda n: [0.0] * n,
    "negative": lambda n: [-0.01] * n,
    "mixed_sign": lambda n: [(-0.001 if k == 0 else 0.001 * k) for k in range(n)],
    "one_zero": lambda n: [0.0 if k == n // 2 else 0.03 for k in range(n)],
    "tiny": lambda n: [1e-300] * n,
    "huge": lambda n: [1e300] * n,
    "percent": lambda n: [4.0] * n,
    "alternating": lambda n: [(0.001 if k % 2 else 0.07) / 365.0 for k in range(n)],
    "a_day": lambda n: [0.03 / 365.0] * n,
    "falling": lambda n: [math.exp(-0.03 * k) for k in range(n)],
}
NODE_COUNTS = (1, 2, 3, 10)

# Arguments by what they hold.
CURVE_PARAMS = ("curve", "curves", "disc_curve", "forecast_curve", "credit_curve", "leg1_disc",
                "leg1_forecast", "leg2_disc", "leg2_forecast", "leg2_disc_curve",
                "collateral_curve", "cashflow_curve", "source")
DATE_PARAMS = ("effective", "termination", "start", "end", "payment", "delivery", "trade_date",
               "today", "date", "base_date", "ref_date", "settlement", "settle", "maturity")
DATE_PAIRS = (("effective", "termination"), ("start", "end"), ("start", "payment"),
              ("settlement", "base_date"), ("trade_date", "termination"))
FLOAT_PARAMS = (
    "notional", "fixed_rate", "spread", "rate", "recovery_rate", "price", "coupon",
    "contracted_rate", "fx_fixing", "leg2_fx_fixing", "sigma", "tick_size", "strike", "vol",
    "bp", "dirty_price", "target", "ufr", "alpha", "tau", "tau1", "tau2", "beta0", "beta1",
    "beta2", "beta3", "x", "real", "initial_fx_rate", "face_value", "leg1_notional",
    "leg2_notional", "pik_fraction", "cap_rate", "floor_rate", "issue_price",
    "convexity_adjustment", "notional_multiplier", "contract_size", "learning_rate", "func_tol",
    "grad_tol", "tol", "bracket_low", "bracket_high", "ytm", "z_spread", "time", "df", "a", "b",
    "x0", "clean_price", "amount", "value")
INT_PARAMS = ("days", "payment_lag", "lockout", "lookback", "fixing_lag", "settlement_days",
              "ex_div_days", "nd_leg", "mtm_leg", "max_iter", "index", "target_curve_idx",
              "max_outer", "max_brent")
STR_PARAMS = ("frequency", "convention", "currency", "pair", "tenor", "settlement_currency",
              "variant", "id", "modifier", "stub", "name", "pair_str", "var", "date_string",
              "format", "s", "compounding", "from_compounding", "to_compounding", "metric")
NOTIONAL_PARAMS = ("notional", "leg1_notional", "leg2_notional", "face_value")
NODE_PARAMS = ("nodes", "spread_nodes", "bumps")
# Text that names nothing the library chooses from: an unknown value is no fault.
FREE_TEXT = ("id", "label", "var", "currency", "leg1_currency", "leg2_currency",
             "settlement_currency", "cashflow_ccy", "collateral_ccy", "pair", "pair_str",
             "date_string", "format", "s", "tenor", "base_json", "inner_json", "other")
# Methods that change their receiver or build from nothing: not used on a built object.
NOT_USED = ("set_eval_date", "set_fixings", "from_json", "new_custom", "new_multi_py")


def dual(name, x):
    return load().autodiff.Dual(name, x)


def curves_pool():
    """Curves of every kind a pricing method may meet."""
    C, A = load().curves, load().autodiff
    flat = {d: math.exp(-0.03 * (d - D0).days / 365.0) for d in NODE_DATES}
    pool = {
        "discount": C.DiscountCurve(flat, id="d"),
        "discount_spline": C.DiscountCurve(flat, interpolation="log_cubic", id="s"),
        "dual": C.DiscountCurve({d: A.Dual(f"v{k}", v) for k, (d, v) in
                                 enumerate(flat.items())}, id="dual"),
        "dual2": C.DiscountCurve({d: A.Dual2(f"w{k}", v) for k, (d, v) in
                                  enumerate(flat.items())}, id="dual2"),
        "bus252": C.DiscountCurve(flat, convention="bus252", id="b"),
        "isda": C.DiscountCurve(flat, convention="30e/360isda", id="i"),
        "thirty": C.DiscountCurve(flat, convention="30/360", id="t"),
        "line": C.LineCurve({d: 0.03 for d in NODE_DATES}, id="l"),
        # Rates written as percents where the curve takes decimals (400 %).
        "line_percent": C.LineCurve({d: 4.0 for d in NODE_DATES}, id="lp"),
        "forward": C.ForwardCurve({d: 0.0001 for d in NODE_DATES}, id="f"),
        "credit": C.CreditImpliedCurve({d: 0.02 for d in NODE_DATES}, id="c"),
        "ns": C.NelsonSiegel(0.04, -0.02, 0.02, 2.0, D0),
        "late": C.DiscountCurve({D(2030, 1, 6): 1.0, D(2040, 1, 6): 0.7}, id="late"),
        "steep": C.DiscountCurve({D0: 1.0, D(2026, 1, 6): 1e-300, D(2027, 1, 6): 5e-324},
                                 id="steep"),
    }
    pool["composite"] = C.CompositeCurve([pool["discount"], pool["discount"]])
    return pool


def fx_pool():
    F = load().fx
    return {"eurusd": F.FXRates({"eurusd": 1.08, "usdbrl": 5.1, "gbpusd": 1.25, "usdjpy": 150.0},
                                D0),
            "dual": F.FXRates({"eurusd": dual("fx", 1.08)}, D0),
            "tiny": F.FXRates({"eurusd": 1e-300}, D0),
            "one": F.FXRates({"usdbrl": 5.0}, D0)}


def step(x):
    return 1.0 if x > 0.3 else -1.0


def raises(x):
    raise ValueError("from the caller's function")


# Functions handed to the root finders: a jump (the bracket closes on two neighbouring floats),
# NaN, infinity, a raise, a value that is not a number, a function with no root.
HOSTILE_FUNCTIONS = [step, lambda x: math.nan, lambda x: math.inf, raises, lambda x: "x",
                     lambda x: None, lambda x: 1.0 + x * x, lambda x: x ** 9,
                     lambda x: math.exp(-x), 5, None]


class Pools:
    """The objects the arguments are made of, built once per worker."""

    def __init__(self):
        L = load()
        I, CF, Kc = L.instruments, L.cashflows, L.calendar
        self.curves = curves_pool()
        self.fx = fx_pool()
        self.calendars = {"tgt": Kc.BusinessCalendar("tgt"),
                          "none": Kc.BusinessCalendar.new_custom([], [0, 1, 2, 3, 4, 5, 6]),
                          "weekends": Kc.BusinessCalendar.new_custom([], [5, 6])}
        self.schedule = Kc.Schedule(D0, D(2027, 1, 6), "Q", None)
        self.bond = I.PyBondInstrument("fixed", D0, D(2030, 1, 6), coupon=0.03)
        self.frn = I.PyBondInstrument("frn", D0, D(2030, 1, 6), spread=0.5)
        self.period = CF.FixedPeriod(D0, D(2025, 7, 7), D(2025, 7, 7), 1e6, 3.0)
        self.swap = I.PyInterestRateSwap(D0, D(2030, 1, 6), "a", 3.0)
        self.cds = I.CreditDefaultSwap(trade_date=D0, tenor="5Y")
        self.entries = [{"instrument": I.PyInterestRateSwap(D0, d, "a", 3.0), "target": 3.0,
                         "label": str(d)} for d in NODE_DATES[1:]]
        self.fixings = {D(2025, 1, 2): 4.0, D(2024, 12, 31): 4.1}
        EXTREME.update({id(self.curves["steep"]), id(self.fx["tiny"])})


def base_value(pools, callable_name, name, default):
    """A valid value of the argument `name` of `callable_name` (a class, function or method
    name, or Class.method), or `default`."""
    if not hasattr(pools, "by_callable"):
        pools.by_callable, pools.by_name = base_tables(pools)
    for key in (callable_name, callable_name.split(".")[-1]):
        if (key, name) in pools.by_callable:
            return pools.by_callable[(key, name)]
    return pools.by_name.get(name, default)


def base_jacobian(pools):
    """The Jacobian of the valid solver's calibration, as delta and gamma take it."""
    C = load().curves
    solver = load().solver.PySolver([C.DiscountCurve(dict(zip(NODE_DATES, [1.0] * 10)),
                                                     id="sol")], pools.entries)
    return solver.iterate().jacobian.tolist()


def base_tables(pools):
    """The valid values by (callable, argument) and by argument alone."""
    by_callable = callable_values(pools)
    for _, cls, text in document_seeds(pools):
        by_callable.setdefault((f"{cls}.from_json", "s"), text)
    return by_callable, argument_values(pools)


def callable_values(pools):
    """The valid values of the arguments that depend on the callable: {(callable, argument):
    value}."""
    return {**curve_values(pools), **other_values(pools)}


def curve_values(pools):
    """The valid values of the curves', the solver's, the FX and the calendar classes'
    arguments that depend on the callable."""
    p = pools
    c = p.curves["discount"]
    return {
        ("PySolver", "curves"): [c.__class__(dict(zip(NODE_DATES, [1.0] * 10)), id="sol")],
        ("PySolver", "instruments"): p.entries,
        ("bootstrap", "curves"): [c.__class__(dict(zip(NODE_DATES, [1.0] * 10)), id="sol")],
        ("bootstrap", "instruments"): p.entries,
        ("bootstrap", "target_curve_idx"): 0,
        ("CompositeCurve", "curves"): [c, p.curves["discount_spline"]],
        ("CustomLeg", "periods"): [p.period],
        ("DiscountCurve", "nodes"): dict(zip(NODE_DATES, [math.exp(-0.03 * k) for k in
                                                           range(10)])),
        ("LineCurve", "nodes"): dict(zip(NODE_DATES, [0.03] * 10)),
        ("ForwardCurve", "nodes"): dict(zip(NODE_DATES, [0.0001] * 10)),
        ("CreditImpliedCurve", "nodes"): dict(zip(NODE_DATES, [0.02] * 10)),
        ("SmithWilson", "dates"): NODE_DATES[1:5],
        ("SmithWilson", "rates"): [0.02, 0.022, 0.024, 0.025],
        ("FittedBondCurve", "bonds"): [load().instruments.PyBondInstrument(
            "fixed", D0, d, coupon=0.03) for d in NODE_DATES[2:7]],
        ("FittedBondCurve", "clean_prices"): [100.0, 99.0, 98.0, 97.5, 97.0],
        ("FittedBondCurve", "settlement"): D0,
        ("FittedBondCurve", "weights"): [1.0] * 5,
        ("FittedBondCurve", "initial_params"): [0.04, -0.01, 0.01, 0.5],
        ("SpreadCurve", "base_json"): c.to_json(),
        ("SpreadCurve", "spread_nodes"): {D0: 0.001, D(2030, 1, 6): 0.002},
        ("TurnOfYearCurve", "inner_json"): c.to_json(),
        ("TurnOfYearCurve", "bumps"): {D(2025, 12, 31): 10.0},
        ("FXImpliedCurve", "fx_rates"): p.fx["eurusd"],
        ("FXImpliedCurve", "fx_settlements"): {},
        ("FXImpliedCurve", "cashflow_ccy"): "eur",
        ("FXImpliedCurve", "collateral_ccy"): "usd",
        ("IRImpliedCurve", "source"): c,
        ("IRImpliedCurve", "tenors"): ["1y", "2y", "5y"],
        ("IRImpliedCurve", "calendar"): "tgt",
        ("FXForwards", "fx_rates"): p.fx["eurusd"],
        ("FXForwards", "settlements"): {"eur": c, "usd": c},
        ("FXRates", "fx_rates"): {"eurusd": 1.08},
        ("FXRates", "settlement"): D0,
        ("FXPair", "pair_str"): "eurusd",
        ("BusinessCalendar", "name"): "nyc",
        ("new_custom", "holidays"): ["2025-12-25"],
        ("new_custom", "weekmask"): [5, 6],
        ("union_cal", "other"): p.calendars["tgt"],
        ("Schedule", "frequency"): "Q",
    }


def other_values(pools):
    """The valid values of the instruments', the numbers' and the root finders' arguments that
    depend on the callable."""
    p = pools
    c = p.curves["discount"]
    return {
        ("PyAssetSwap", "bond"): p.bond,
        ("PyCallableBond", "bond"): p.bond,
        ("PyCallableBond", "call_schedule"): [(D(2028, 1, 6), 100.0)],
        ("PyBondInstrument", "variant"): "fixed",
        ("PyBondInstrument", "coupon"): 0.03,
        ("Dual", "var"): "x",
        ("Dual2", "var"): "x",
        ("Dual", "real"): 2.0,
        ("Dual2", "real"): 2.0,
        ("FXForwards", "settlements"): {"eur": D0, "usd": D0},
        ("convert", "value"): 100.0,
        ("convert", "domestic"): "eur",
        ("convert", "foreign"): "usd",
        ("convert_positions", "positions"): {"eur": 100.0, "usd": 50.0},
        ("convert_positions", "base"): "usd",
        ("rate", "pair"): "eurusd",
        ("restate", "new_pairs"): ["eurusd"],
        ("CreditDefaultSwap", "trade_date"): None,
        ("CreditDefaultSwap", "tenor"): None,
        ("PySolver", "fx_rates"): None,
        ("FXForwards.points", "pair"): "eurusd",
        ("FXForwards.points", "curves"): {"eur": c, "usd": c},
        ("FXForwards.rate", "pair"): "eurusd",
        ("FXForwards.rate", "curves"): {"eur": c, "usd": c},
        ("CreditDefaultSwap", "termination"): D(2030, 1, 6),
        **{(m, "convention"): "periodic" for m in ("ytm", "price_from_ytm", "duration_from_ytm",
                                                    "convexity_from_ytm")},
        ("get_curve", "index"): 0,
        ("get_curve_by_id", "id"): "sol",
        ("bootstrap", "bracket_low"): 0.2,
        ("bootstrap", "bracket_high"): 1.5,
        ("new_multi_py", "vars"): ["a", "b"],
        ("new_multi_py", "real"): 1.0,
        ("brent_solve", "f"): lambda x: x - 0.5,
        ("brent_solve", "a"): 0.0,
        ("brent_solve", "b"): 1.0,
        ("newton_raphson_solve", "f"): lambda x: (x * x - 2.0, 2.0 * x),
        ("newton_raphson_solve", "x0"): 1.0,
        ("discount_factor", "rate"): 0.03,
        ("discount_factor", "compounding"): "annual",
        ("convert_rate", "rate"): 0.03,
        ("convert_rate", "from_compounding"): "simple",
        ("convert_rate", "to_compounding"): "annual",
        ("rate_from_df", "df"): 0.95,
        ("rate_from_df", "compounding"): "annual",
        ("delta", "jacobian"): base_jacobian(p),
        ("gamma", "jacobian"): base_jacobian(p),
        ("bucket_delta", "instrument"): p.swap,
        ("delta", "instrument"): p.swap,
        ("gamma", "instrument"): p.swap,
        ("from_json", "s"): None,
        ("parse_date", "date_string"): "2025-01-06",
        ("NDIRS", "pair"): "usdbrl",
        ("NDIRS", "settlement_currency"): "USD",
        ("NDF", "pair"): "usdbrl",
        ("NDF", "settlement_currency"): "USD",
        ("NDF", "contracted_rate"): 5.2,
        ("FXForward", "pair"): "eurusd",
        ("NDIRS", "frequency"): "q",
        ("NDIRS", "fixed_rate"): 3.0,
        ("NDIRS", "notional"): 1e6,
        ("NDIRS", "convention"): "act360",
        ("NDIRS", "float_convention"): "act360",
        ("NDIRS", "fixing_method"): "rfr_payment_delay",
        ("NDIRS", "spread"): 0.0,
        ("NDIRS", "currency"): "BRL",
    }


def argument_values(pools):
    """The valid values of the arguments by their name alone."""
    p = pools
    c = p.curves["discount"]
    return {
        "effective": D0, "termination": D(2027, 1, 6), "start": D0, "end": D(2025, 7, 7),
        "payment": D(2025, 7, 7), "delivery": D(2026, 1, 6), "trade_date": D0,
        "today": D(2025, 6, 2), "date": D(2026, 1, 6), "base_date": D0, "ref_date": D0,
        "settlement": D0, "notional": 1e6, "fixed_rate": 3.0, "schedule": p.schedule,
        "calendar": p.calendars["tgt"], "curve": c, "curves": c, "disc_curve": c,
        "forecast_curve": c, "credit_curve": p.curves["credit"], "leg1_disc": c,
        "leg1_forecast": c, "leg2_disc": c, "leg2_forecast": c, "leg2_disc_curve": c,
        "collateral_curve": c, "cashflow_curve": c, "fx_rates": p.fx["eurusd"],
        "fixings": p.fixings, "days": 2, "bp": 1.0, "tenor": "1y", "instrument": p.swap,
        "convention": "act360", "beta0": 0.04, "beta1": -0.02, "beta2": 0.02, "beta3": 0.01,
        "tau": 2.0, "tau1": 2.0, "tau2": 5.0, "ufr": 0.042, "alpha": 0.1, "x": 1.0,
        "dirty_price": 101.0, "price": 99.0, "ytm": 0.03, "z_spread": 0.0, "settle": D0,
        "spread": 0.0, "target": 0.0, "dual": None, "dual2": None, "time": 2.0,
        "clean_price": 99.0, "swap_curve": c, "a": 0.03, "sigma": 0.01, "market_price": 99.0,
        "oas": 0.0,
    }


NO_DEFAULT = object()


class Params(list):
    """The parameters of a callable, (name, default or NO_DEFAULT) each; `positional` names
    those that are passed by position only."""

    positional = ()


def parse_signature(text):
    """The parameters of a text signature, `$self` dropped."""
    if not text:
        return None
    text = text.strip()
    if text.startswith("($self"):
        text = "(" + text[len("($self"):].lstrip(", ")
    try:
        sig = inspect.signature(eval("lambda " + text[1:-1] + ": None", {}, {}))
    except Exception:  # noqa: BLE001
        return None
    out = Params()
    for p in sig.parameters.values():
        if p.kind in (p.VAR_POSITIONAL, p.VAR_KEYWORD):
            return None
        out.append((p.name, NO_DEFAULT if p.default is p.empty else p.default))
    out.positional = tuple(p.name for p in sig.parameters.values()
                           if p.kind == p.POSITIONAL_ONLY)
    return out


def hostile_values(pools, name, default, base=None, options=()):
    """Hostile values for the argument `name`, by what it holds (`base` is its valid value,
    `options` the names the library lists for it)."""
    L = load()
    if name in CURVE_PARAMS:
        cv = pools.curves
        return list(cv.values()) + [None, 5, "curve", [], [cv["discount"]],
                                    [cv["dual"], cv["dual2"]], [cv["dual2"], cv["dual"]],
                                    {"disc": cv["dual"], "forecast": cv["dual2"]},
                                    [cv["discount"], cv["bus252"]], (cv["isda"], cv["line"]),
                                    {"disc": cv["discount"]}, [cv["discount"]] * 3]
    if name in ("fx_rates",):
        return list(pools.fx.values()) + [None, {}, 1.0, pools.curves["discount"]]
    if name == "calendar" or isinstance(base, L.calendar.BusinessCalendar):
        return list(pools.calendars.values()) + [None, "NYC", "nyc", "LDN", "xyz", "", 5,
                                                 "bjs", "a" * 10000]
    if name in ("instrument", "bond"):
        I = L.instruments
        return [pools.swap, pools.bond, pools.frn, None, 5, pools.period, pools.cds,
                I.CrossCurrencySwap(D0, D(2027, 1, 6)), I.FXForward("eurusd", 1e6, D(2026, 1, 6))]
    if name == "schedule":
        Kc = L.calendar
        return [pools.schedule, None, 5, Kc.Schedule(D(2025, 2, 28), D(2035, 2, 28), "M", None),
                Kc.Schedule(D0, D(2025, 1, 7), "Z", None)]
    if name == "f" and callable(base):
        return HOSTILE_FUNCTIONS + [lambda x: (x - 0.5, 0.0), lambda x: (math.nan, 1.0),
                                    lambda x: (x - 0.5, math.nan), lambda x: (1.0, 1e-300),
                                    lambda x: (x,), lambda x: (x, "x")]
    if name == "tenors":
        return TENOR_LISTS
    if name in NODE_PARAMS:
        return [dict(zip(NODE_DATES[:n], NODE_VALUES[k](n))) for k in NODE_VALUES
                for n in (2, 10)] + [{}, None, {D0: math.nan, D(2030, 1, 6): 1.0}, [1.0],
                                     {"2025-01-06": 1.0}]
    if isinstance(default, bool) or name in ("premium_accrued", "notional_exchange",
                                              "future_only"):
        return HOSTILE_BOOLS
    if name in DATE_PARAMS:
        return HOSTILE_DATES
    if (isinstance(default, float) or name in FLOAT_PARAMS) and not options:
        return HOSTILE_FLOATS
    if isinstance(default, int) or name in INT_PARAMS:
        return HOSTILE_INTS
    if isinstance(default, str) or name in STR_PARAMS or options:
        return HOSTILE_STRS + [o for o in options if o not in HOSTILE_STRS]
    return HOSTILE_LISTS + [D0, 1.0, "x"]


class Target:
    """One callable of the surface: a class, a module function, or a method of a receiver."""

    def __init__(self, path, fn, params, receiver=None):
        self.path, self.fn, self.params, self.receiver = path, fn, params, receiver

    @property
    def cname(self):
        """The callable's own name (the class, function or method), for its valid values."""
        return self.path.split(".")[-1].split("[")[0]

    @property
    def qualname(self):
        """Class.method for a method, else the callable's own name."""
        return ".".join(self.family.split(".")[1:]) or self.cname

    @property
    def family(self):
        """The path without the receiver's label: the same callable on any receiver."""
        return re.sub(r"\[[^\]]*\]", "", self.path)


def surface(pools):
    """Every callable of every submodule with a readable signature, receivers for the methods of
    each class, and each class's methods by its name (to use what a call builds)."""
    L = load()
    targets, skipped, methods_of = [], [], {}
    for mname in sorted(n for n in dir(L) if not n.startswith("_")):
        module = getattr(L, mname)
        if not inspect.ismodule(module):
            continue
        for name in sorted(n for n in dir(module) if not n.startswith("_")):
            obj = getattr(module, name)
            path = f"{mname}.{name}"
            if inspect.isclass(obj):
                params = parse_signature(getattr(obj, "__text_signature__", None))
                if params is None:
                    skipped.append(path)
                else:
                    targets.append(Target(path, obj, params))
                methods = []
                for mn in sorted(n for n in dir(obj) if not n.startswith("_")):
                    meth = getattr(obj, mn, None)
                    if not callable(meth):
                        continue
                    text = getattr(meth, "__text_signature__", None)
                    mparams = parse_signature(text)
                    if mparams is None:
                        skipped.append(f"{path}.{mn}")
                    elif text.startswith("($self"):
                        methods.append((mn, mparams))
                    else:
                        targets.append(Target(f"{path}.{mn}", meth, mparams))
                methods_of[name] = (path, methods)
                for receiver_label, receiver in receivers(pools, obj, params):
                    for mn, mparams in methods:
                        targets.append(Target(f"{path}[{receiver_label}].{mn}",
                                              getattr(receiver, mn), mparams, receiver_label))
            elif callable(obj):
                params = parse_signature(getattr(obj, "__text_signature__", None))
                if params is None:
                    skipped.append(path)
                else:
                    targets.append(Target(path, obj, params))
    return targets, skipped, methods_of


# Constructions that give each class's methods receivers of several shapes.
RECEIVER_VARIANTS = [
    {},
    {"effective": D(2025, 2, 28), "termination": D(2030, 2, 28), "convention": "30e/360"},
    {"effective": D(2025, 1, 31), "termination": D(2026, 1, 31), "frequency": "m",
     "payment_lag": 2, "calendar": "nyc"},
    {"notional": -1e6, "fixed_rate": -1.0, "spread": 0.5, "effective": D(2019, 1, 6)},
]


def call_with(target, pools, overrides):
    args, kwargs = [], {}
    positional = getattr(target.params, "positional", ())
    for name, default in target.params:
        if name in overrides:
            value = overrides[name]
        else:
            value = base_value(pools, target.qualname, name, default)
            if value is NO_DEFAULT:
                raise LookupError(f"no base value for {name}")
            if value is default and default is not NO_DEFAULT and name not in positional:
                continue
        if name in positional:
            args.append(value)
        else:
            kwargs[name] = value
    return target.fn(*args, **kwargs)


def receivers(pools, cls, params):
    """Receivers of `cls`'s methods, built from valid arguments in several shapes."""
    A = load().autodiff
    out = []
    special = {"FXRates": [("base", pools.fx["eurusd"])],
               "BusinessCalendar": [("tgt", pools.calendars["tgt"]),
                                    ("none", pools.calendars["none"])],
               "Schedule": [("base", pools.schedule)],
               "Dual": [("base", dual("x", 2.0)), ("zero", dual("x", 0.0)),
                        ("negative", dual("x", -1.0))],
               "Dual2": [("base", A.Dual2("x", 2.0)), ("zero", A.Dual2("x", 0.0)),
                         ("negative", A.Dual2("x", -1.0))]}
    if cls.__name__ in special:
        return special[cls.__name__]
    if cls.__name__ in ("PySolverResult", "CashflowRow"):
        return []
    if params is None:
        return []
    names = {n for n, _ in params}
    seen = []
    for k, variant in enumerate(RECEIVER_VARIANTS):
        usable = {n: v for n, v in variant.items() if n in names}
        if k and not usable:
            continue
        if usable in seen:
            continue
        seen.append(usable)
        try:
            obj = call_with(Target(cls.__name__, cls, params), pools, usable)
        except Exception:  # noqa: BLE001
            continue
        out.append((f"v{k}", obj))
    return out


# ---- option names ------------------------------------------------------------------------------

QUOTED = re.compile(r"'([^']*)'")
PLACEHOLDER = re.compile(r"_([A-Z]+)$")


def option_names(message):
    """The names an unknown option's refusal lists (after "Use:", or quoted in a refusal that
    echoes the unknown name), with the counts some of them take ("may end in _N") and the
    numbers put in for a placeholder (constant_AMOUNT)."""
    if "zzz" not in message:
        return []
    listed = message.split("Use:", 1)[1] if "Use:" in message else message
    listed = listed.split(";", 1)[0]
    names = [n for n in QUOTED.findall(listed) if n and n != "zzz"]
    out = []
    for n in names:
        m = PLACEHOLDER.search(n)
        if m:
            stem = n[:m.start()]
            out.extend(f"{stem}_{v}" for v in ("0", "5", "-1", "1e300", "100"))
        else:
            out.append(n)
    if "_N" in message:
        counted = [n for n in names if any(w in n for w in ("shift", "lockout", "lookback"))]
        out.extend(f"{n}_{k}" for n in counted for k in (0, 5, -1, 100000))
    return list(dict.fromkeys(out))


def discover_options(targets, pools, record=None):
    """{(target index, argument): the option names the library lists for it}. An unknown name
    that is accepted where the argument names a choice goes to `record`."""
    found, asked = {}, {}
    for t, target in enumerate(targets):
        for name, default in target.params:
            textual = isinstance(default, str) or name in STR_PARAMS or name in (
                "interpolation", "spread_interpolation", "endpoints", "node_type", "mode",
                "adjuster", "rule", "stub_inference", "fixing_method", "spread_method",
                "leg2_fixing_method", "asw_type", "model", "vol_model", "quote_convention",
                "compounding_method", "cap_floor_type", "algorithm", "amortization", "metric",
                "accrued_convention", "leg2_convention", "float_convention", "variant",
                "method", "yield_convention", "front_stub", "back_stub", "roll_day")
            if not textual or name in FREE_TEXT:
                continue
            key = (target.family, name)
            if key in asked:
                if asked[key]:
                    found[(t, name)] = asked[key]
                continue
            try:
                call_with(target, pools, {name: "zzz"})
                names = []
                if record is not None:
                    record(target, name)
            except LookupError:
                names = []
            except KeyboardInterrupt:
                raise
            except Exception as e:  # noqa: BLE001
                names = option_names(str(e))
            except BaseException:  # noqa: BLE001
                names = []
            asked[key] = names
            if names:
                found[(t, name)] = names
    return found


# ---- cases -------------------------------------------------------------------------------------

class Plan:
    """The surface, the option names of its arguments and the cases of each mode, the same in
    every process for the same seed and counts."""

    def __init__(self, pools, seed, calls, documents, record_option=None):
        self.pools, self.seed = pools, seed
        self.targets, self.skipped, self.methods_of = surface(pools)
        self.options = discover_options(self.targets, pools, record_option)
        self.n_calls, self.n_documents = calls, documents
        self._cases = {}

    def base(self, target, name):
        return base_value(self.pools, target.qualname, name, dict(target.params)[name])

    def values(self, t, p):
        target = self.targets[t]
        name, default = target.params[p]
        return hostile_values(self.pools, name, default, self.base(target, name),
                              self.options.get((t, name), ()))

    def cases(self, mode):
        if mode not in self._cases:
            make = {"calls": self.call_cases, "operators": operator_cases,
                    "documents": self.document_cases}[mode]
            self._cases[mode] = make()
        return self._cases[mode]

    def call_cases(self):
        """(target index, mutations) cases: the valid call, each argument alone through its
        hostile values, the grid of kinds and option names, then random mixes of two or three
        hostile arguments up to the number of calls asked for."""
        cases = []
        for t, target in enumerate(self.targets):
            cases.append((t, ()))
            for p in range(len(target.params)):
                cases.extend((t, ((p, h),)) for h in range(len(self.values(t, p))))
        for t, target in enumerate(self.targets):
            cases.extend((t, tuple(("set", n, v) for n, v in over.items()))
                         for over in self.grid(t))
        rng = random.Random(self.seed)
        weighted = [t for t, target in enumerate(self.targets) if target.params]
        while len(cases) < self.n_calls and weighted:
            t = rng.choice(weighted)
            params = self.targets[t].params
            k = min(len(params), rng.choice((1, 2, 2, 3)))
            picks = rng.sample(range(len(params)), k)
            cases.append((t, tuple((p, rng.randrange(len(self.values(t, p)))) for p in picks)))
        return cases

    def shape_families(self, target):
        """Families of overrides by the kind of the arguments: date pairs and single dates,
        notionals of zero, node sets, tenor lists, lists of numbers, curves, calendars, and for
        a small function the product of its numbers."""
        names = [n for n, _ in target.params]
        base = {n: self.base(target, n) for n in names}
        families, paired = [], set()
        dates = []
        for a, b in DATE_PAIRS:
            if a not in names or b not in names or not isinstance(base[a], D):
                continue
            paired.update((a, b))
            va, vb = base[a], base[b]
            if not isinstance(vb, D):
                dates += [{b: va}, {b: va + dt.timedelta(days=365)},
                          {b: va - dt.timedelta(days=365)}]
                continue
            # The range's ends with short spans: a span of thousands of years to the last day
            # costs seconds a call and is left to the single values.
            dates += [{a: va, b: va}, {a: vb, b: vb}, {a: vb, b: va}, {a: FIRST_DAY},
                      {a: FIRST_DAY, b: D(1, 1, 8)}, {a: D(9998, 12, 31), b: LAST_DAY},
                      {a: D(9999, 12, 20), b: LAST_DAY}]
        for n in names:
            if n in DATE_PARAMS and n not in paired and isinstance(base[n], D):
                dates += [{n: FIRST_DAY}, {n: LAST_DAY}, {n: base[n] + dt.timedelta(days=365)},
                          {n: base[n] - dt.timedelta(days=365)}]
        families.append(("dates", dates))
        if any(n in NOTIONAL_PARAMS for n in names):
            families.append(("zero", [{n: z for n in names if n in NOTIONAL_PARAMS}
                                      for z in (0.0, -0.0)]))
        for n in names:
            if n in NODE_PARAMS:
                families.append(("nodes", [{n: dict(zip(NODE_DATES[:c], NODE_VALUES[k](c)))}
                                           for k in NODE_VALUES for c in NODE_COUNTS]))
            elif n == "tenors":
                families.append(("tenors", [{n: v} for v in TENOR_LISTS]))
            elif n in CURVE_PARAMS:
                families.append(("curves", [{n: c} for c in self.pools.curves.values()]))
            elif n == "calendar" or isinstance(base[n], load().calendar.BusinessCalendar):
                families.append(("calendars", [{n: c} for c in list(
                    self.pools.calendars.values()) + ["NYC", "nyc"]]))
            elif (isinstance(base[n], list) and base[n] and
                  all(isinstance(x, float) for x in base[n])):
                xs = base[n]
                families.append(("numbers", [{n: v} for v in (
                    [x * 100 for x in xs], [0.0] * len(xs), [-x for x in xs], xs[:-1],
                    xs + xs[-1:], [1e300] * len(xs), [1e-300] * len(xs))]))
        numeric = [n for n in names if n in FLOAT_PARAMS and isinstance(base[n], float)]
        if len(names) <= 4 and 0 < len(numeric) <= 3:
            grid = [{}]
            for n in numeric:
                grid = [dict(g, **{n: v}) for g in grid
                        for v in (0.0, -0.3, -1.0, -5.0, 30.0, 400.0, 1e-9)]
            families.append(("product", grid))
        return [(kind, f) for kind, f in families if f]

    def grid(self, t):
        """Each kind's values alone and crossed with each other kind's, and each with every
        option name of each option argument."""
        target = self.targets[t]
        shapes = self.shape_families(target)
        options = [("option", [{n: v} for v in names])
                   for (tt, n), names in self.options.items() if tt == t]
        out = [o for _, f in shapes + options for o in f]
        for i, (ka, fa) in enumerate(shapes):
            for kb, fb in shapes[i + 1:] + options:
                if ka != kb:
                    out.extend({**a, **b} for a in fa for b in fb)
        return out

    def documents_seeds(self):
        if "seeds" not in self._cases:
            self._cases["seeds"] = document_seeds(self.pools)
        return self._cases["seeds"]

    def key_table(self):
        if "keys" not in self._cases:
            self._cases["keys"] = key_values(self.pools, self.documents_seeds())
        return self._cases["keys"]

    def document_classes(self):
        classes = {"PySolver": load().solver.PySolver}
        for n in dir(load().curves):
            if hasattr(getattr(load().curves, n), "from_json"):
                classes[n] = getattr(load().curves, n)
        return classes

    def document_cases(self):
        """(seed index, systematic mutation or None, random seed) cases: the systematic pass,
        then random mutations up to the number of documents asked for."""
        seeds, table = self.documents_seeds(), self.key_table()
        cases = [(s, m, None) for s, (_, _, text) in enumerate(seeds)
                 for m in systematic_mutations(json.loads(text), table)]
        i = 0
        while len(cases) < self.n_documents:
            cases.append((i % len(seeds), None, f"{self.seed}:{i}"))
            i += 1
        return cases


def overrides_of(plan, target_index, case_mutations):
    out = {}
    target = plan.targets[target_index]
    for m in case_mutations:
        if m[0] == "set":
            out[m[1]] = m[2]
        else:
            p, h = m
            out[target.params[p][0]] = plan.values(target_index, p)[h]
    return out


# ---- operators ---------------------------------------------------------------------------------

BINARY = {"+": operator.add, "-": operator.sub, "*": operator.mul, "/": operator.truediv,
          "**": operator.pow, "pow(a, b, 5)": lambda a, b: pow(a, b, 5)}
UNARY = {"-a": operator.neg, "float(a)": float, "a.exp()": lambda a: a.exp(),
         "a.log()": lambda a: a.log()}
DUAL_OPERANDS = [("x", 2.0), ("x", 0.0), ("x", -1.0), ("x", 0.5), ("y", 3.0), ("y", 1.0),
                 ("y", 0.0), ("y", -2.0)]
PLAIN_OPERANDS = [0, 0.0, -0.0, 1, -1, 2, 3, 0.5, -0.5, 1e300, 5e-324, math.nan, math.inf, True,
                  2 ** 63, 10 ** 400, "x", None]


def operand(label):
    """The operand a label names: ("Dual", var, x), ("Dual2", var, x) or ("plain", index)."""
    if label[0] == "plain":
        return PLAIN_OPERANDS[label[1]]
    return getattr(load().autodiff, label[0])(label[1], label[2])


def operator_cases():
    """(operator, left operand, right operand or None): every operator on Dual and Dual2 with
    each other and with plain numbers on either side, and the unary ones."""
    duals = [(cls, v, x) for cls in ("Dual", "Dual2") for v, x in DUAL_OPERANDS]
    plains = [("plain", i) for i in range(len(PLAIN_OPERANDS))]
    cases = []
    for op in BINARY:
        cases.extend((op, a, b) for a in duals for b in duals + plains)
        cases.extend((op, a, b) for a in plains for b in duals)
    for op in UNARY:
        cases.extend((op, a, None) for a in duals)
    return cases


def describe_operator(case):
    op, a, b = case

    def text(label):
        return repr(PLAIN_OPERANDS[label[1]]) if label[0] == "plain" else \
            f"{label[0]}({label[1]!r}, {label[2]!r})"

    if b is None:
        return op.replace("a", text(a), 1)
    if op == "pow(a, b, 5)":
        return f"pow({text(a)}, {text(b)}, 5)"
    return f"{text(a)} {op} {text(b)}"


def float_outcome(op, a, b, unary):
    """The same operation on the operands' real parts as floats: (value, None) or (None, the
    exception's name)."""
    def real(v):
        return float(v.real) if hasattr(v, "gradient") else (
            float(v) if isinstance(v, (int, float)) and not isinstance(v, bool) and
            abs(v) < 1e308 else v)
    try:
        if unary:
            fn = {"-a": operator.neg, "float(a)": float, "a.exp()": math.exp,
                  "a.log()": math.log}[op]
            value = fn(real(a))
        else:
            value = BINARY[op](real(a), real(b))
    except Exception as e:  # noqa: BLE001
        return None, type(e).__name__
    if isinstance(value, complex):
        return None, "complex"
    return value, None


# ---- what counts as a finding ------------------------------------------------------------------

def finite_input(v):
    if isinstance(v, float):
        return math.isfinite(v)
    if isinstance(v, (list, tuple)):
        return all(finite_input(x) for x in v)
    if isinstance(v, dict):
        return all(finite_input(x) for x in v.values())
    if hasattr(v, "real") and hasattr(v, "gradient") and not isinstance(v, (int, float)):
        return math.isfinite(v.real)
    return True


# Objects of the pools that hold numbers of extreme magnitude (a discount factor of 5e-324, an FX
# rate of 1e-300), whose figures may overflow as plain arithmetic does.
EXTREME = set()


def extreme_input(v):
    if id(v) in EXTREME:
        return True
    if isinstance(v, bool):
        return False
    if isinstance(v, (int, float)):
        return v != 0 and (abs(v) >= 1e15 or abs(v) <= 1e-100)
    if isinstance(v, (list, tuple)):
        return any(extreme_input(x) for x in v)
    if isinstance(v, dict):
        return any(extreme_input(x) for x in v.values())
    return False


def non_finite(value, depth=0):
    """Where a result holds a figure that is not finite, or None."""
    if depth > 4:
        return None
    if isinstance(value, float):
        return None if math.isfinite(value) else repr(value)
    A = load().autodiff
    if isinstance(value, (A.Dual, A.Dual2)):
        if not math.isfinite(value.real):
            return f"real {value.real!r}"
        if not all(math.isfinite(float(x)) for x in value.gradient()):
            return "gradient"
        if isinstance(value, A.Dual2):
            if not all(math.isfinite(float(x)) for row in value.gradient2() for x in row):
                return "second derivative"
        return None
    if isinstance(value, (list, tuple)):
        for x in value:
            w = non_finite(x, depth + 1)
            if w:
                return w
        return None
    if isinstance(value, dict):
        for k, x in value.items():
            w = non_finite(x, depth + 1)
            if w:
                return f"{k}: {w}"
        return None
    if type(value).__name__ in ("CashflowRow", "PySolverResult"):
        for f in ("cashflow", "npv", "df", "rate", "dcf", "notional", "fx_rate", "objective",
                  "residuals", "jacobian", "settlement_amount", "spread", "fixing_rate"):
            x = getattr(value, f, None)
            w = non_finite(x, depth + 1) if x is not None else None
            if w:
                return f"{f} {w}"
        return None
    if type(value).__name__ == "DataFrame":
        for column in value.columns:
            series = value[column]
            if series.dtype.is_float() and not series.is_finite().all():
                return f"column {column}"
        return None
    if hasattr(value, "shape") and hasattr(value, "dtype"):
        try:
            import numpy as np
            if value.dtype.kind == "f" and not np.isfinite(value).all():
                return "array"
        except Exception:  # noqa: BLE001
            return None
    return None


def below_zero_discount(name, value):
    """A discount factor below zero, which no rate gives ("invariant"), or one of zero, which
    an honest exp gives only by underflow ("zero_discount"): (kind, what) or None."""
    if name != "discount_factor":
        return None
    real = getattr(value, "real", value)
    if isinstance(real, float) and math.isfinite(real) and real <= 0.0:
        return ("invariant" if real < 0.0 else "zero_discount"), f"discount factor {real!r}"
    return None


NUMBER = re.compile(r"(?<![`\w.])\d+(?:\.\d+)?(?![`\w])")


def message_fault(text):
    """A refusal that prints a number in full: 20 or more digits where the shortest form that
    reads back is shorter (1e-320 printed as 0.000...01)."""
    for m in NUMBER.finditer(text):
        digits = m.group().replace(".", "")
        if len(digits) >= 20 and len(repr(float(m.group()))) < len(m.group()):
            return f"a number printed in {len(m.group())} characters"
    return None


def short(v):
    text = repr(v)
    return text if len(text) <= 80 else text[:77] + "..."


def is_library_object(value):
    return type(value).__module__.startswith("korb") and type(value).__name__ not in (
        "Dual", "Dual2", "CashflowRow", "PySolverResult")


class Recorder:
    """Runs one call and writes what it finds: the internal error, lines on standard error, a
    non-finite figure from finite inputs, a discount factor at or below zero, a refusal whose
    message prints a number in full; and each single hostile value's outcome for the rules."""

    def __init__(self, findings, rules, progress, case=None):
        self.findings, self.rules, self.progress, self.case = findings, rules, progress, case
        self.stats = {"cases": 0, "accepted": 0, "raised": 0, "uses": 0, "uses_accepted": 0,
                      "uses_raised": 0}
        self.err_seen = 0

    def write(self, kind, where, **more):
        self.findings.write(json.dumps({"kind": kind, "case": self.case, "where": where,
                                        **more}) + "\n")

    def stderr_text(self):
        size = os.fstat(2).st_size
        if size == self.err_seen:
            return None
        os.lseek(2, self.err_seen, os.SEEK_SET)
        text = os.read(2, size - self.err_seen).decode(errors="replace")
        self.err_seen = size
        os.lseek(2, 0, os.SEEK_END)
        return text

    def run(self, where, thunk, inputs=(), name="", use=False, check=True):
        """Runs `thunk`: ("accepted", result), ("refused", exception) or ("internal", None)."""
        prefix = "uses" if use else "cases"
        self.stats[prefix] += 1
        if use:
            self.progress.write(f"u {name}\n")
        outcome, result = "internal", None
        try:
            result = thunk()
            outcome = "accepted"
        except KeyboardInterrupt:
            raise
        except Exception as e:  # noqa: BLE001
            outcome, result = "refused", e
            fault = message_fault(str(e))
            if fault:
                self.write("message", where, error=f"{type(e).__name__}: {str(e)[:400]}",
                           result=fault)
        except BaseException as e:  # noqa: BLE001
            self.write("internal", where, error=f"{type(e).__name__}: {e}")
        self.stats[("uses_" if use else "") + ("accepted" if outcome == "accepted" else
                                               "raised")] += outcome != "internal"
        if not use:
            self.progress.write({"accepted": "a\n", "refused": "r\n"}.get(outcome, "i\n"))
        text = self.stderr_text()
        if text:
            self.write("stderr", where, lines=text.count("\n") or 1, text=text[:300])
        if outcome == "accepted" and check:
            self.check_figures(where, result, inputs, name)
        return outcome, result

    def check_figures(self, where, result, inputs, name):
        if not all(finite_input(v) for v in inputs):
            return
        extreme = any(extreme_input(v) for v in inputs)
        bad = non_finite(result)
        if bad:
            self.write("nonfinite_extreme" if extreme else "nonfinite", where, result=bad)
        low = below_zero_discount(name, result)
        if low and not extreme:
            self.write(low[0], where, result=low[1])


def use_object(rec, plan, obj, where, inputs):
    """Calls every method of an object a call built with valid arguments and reads every
    property; a solver iterates and gives delta and gamma on its Jacobian."""
    cls = type(obj).__name__
    if cls == "PySolver":
        use_solver(rec, plan, obj, where, inputs)
    path, methods = plan.methods_of.get(cls, (cls, []))
    for mn, params in methods:
        if mn in NOT_USED or (cls == "PySolver" and mn in ("iterate", "delta", "gamma")):
            continue
        target = Target(f"{path}.{mn}", getattr(obj, mn), params)
        rec.run(f"{where}.{mn}()", lambda: call_with(target, plan.pools, {}), inputs, mn,
                use=True)
    for attr in sorted(n for n in dir(type(obj)) if not n.startswith("_")):
        if type(getattr(type(obj), attr, None)).__name__ in ("getset_descriptor", "property",
                                                             "nb_property"):
            rec.run(f"{where}.{attr}", lambda: getattr(obj, attr), inputs, attr, use=True)
    if hasattr(obj, "discount_factor"):
        for d in PROBE_DATES:
            rec.run(f"{where}.discount_factor({d!r})", lambda: obj.discount_factor(d), inputs,
                    "discount_factor", use=True)


# Dates at which a curve a call built gives its discount factor: from a day after the first
# node to well past the last.
PROBE_DATES = [D0 + dt.timedelta(days=k) for k in (1, 30, 182, 365, 1826, 10957, 36525)]


def use_solver(rec, plan, solver, where, inputs):
    outcome, result = rec.run(f"{where}.iterate()", solver.iterate, inputs, "iterate",
                              use=True)
    if outcome != "accepted":
        return
    jacobian = result.jacobian.tolist()
    for instrument in (plan.pools.swap, plan.pools.cds):
        for risk in ("delta", "gamma"):
            if risk == "gamma" and len(jacobian) > 12:
                continue
            rec.run(f"{where}.{risk}({type(instrument).__name__}, result.jacobian.tolist())",
                    lambda: getattr(solver, risk)(instrument, jacobian), inputs, risk,
                    use=True)


# ---- documents ---------------------------------------------------------------------------------

def solver_of(curves, entries, **more):
    return load().solver.PySolver(curves, entries, max_iter=more.pop("max_iter", 8), **more)


def document_seeds(pools):
    """(kind, class, text) of every document kind: a solver holding each instrument kind, a
    solver of each curve kind calibrated by instruments as many as its nodes, and each curve
    class that writes one."""
    L = load()
    I, C = L.instruments, L.curves
    c = pools.curves["discount"]
    flat = C.DiscountCurve(dict(zip(NODE_DATES, [1.0] * 10)), id="usd")
    credit = C.CreditImpliedCurve(dict(zip(NODE_DATES, [0.02] * 10)), id="cr")
    instruments = {
        "IRS": I.PyInterestRateSwap(D0, D(2027, 1, 6), "q", 3.0, payment_lag=2,
                                    amortization="constant_10000"),
        "OIS": I.PyOvernightIndexedSwap(D0, D(2026, 1, 6), "q", 3.0, lookback=2),
        "OIS_lockout": I.PyOvernightIndexedSwap(D0, D(2026, 1, 6), "q", 3.0,
                                                fixing_method="rfr_lockout_2"),
        "SBS": I.PySingleBasisSwap(D0, D(2027, 1, 6), "q", "s", spread=0.1),
        "ZCS": I.PyZeroCouponSwap(D0, D(2030, 1, 6), 3.0),
        "FRA": I.PyForwardRateAgreement(D0, D(2025, 7, 7), fixed_rate=3.0),
        "Deposit": I.PyDeposit(D0, D(2025, 4, 7), 3.0),
        "IRFuture": I.PyIRFuture(D(2025, 3, 19), D(2025, 6, 18), price=96.5),
        "Bond": I.PyBondInstrument("fixed", D0, D(2030, 1, 6), coupon=0.03),
        "FRN": I.PyBondInstrument("frn", D0, D(2028, 1, 6), spread=0.5),
        "CDS": I.CreditDefaultSwap(trade_date=D0, tenor="3Y"),
        "XCS": I.CrossCurrencySwap(D0, D(2027, 1, 6), leg1_currency="EUR", leg2_currency="USD"),
        "FXForward": I.FXForward("eurusd", 1e6, D(2026, 1, 6)),
        "AssetSwap": I.PyAssetSwap(I.PyBondInstrument("fixed", D0, D(2030, 1, 6), coupon=0.03)),
        "CallableBond": I.PyCallableBond(I.PyBondInstrument("fixed", D0, D(2030, 1, 6),
                                                            coupon=0.03),
                                         [(D(2028, 1, 6), 100.0)]),
        "NDF": I.NDF("usdbrl", 1e6, D(2026, 1, 6), "USD", 5.2),
        "NDIRS": I.NDIRS(D0, D(2027, 1, 6), "q", 11.0, 1e6, "act360", "act360",
                         "rfr_payment_delay", 0.0, "USD", "usdbrl", "BRL",
                         fx_fixings={D(2025, 4, 8): 5.0}),
        "NDXCS": I.NDXCS(D0, D(2027, 1, 6), "q", "USD", "BRL", 1e6, 5.1e6, 5.1),
    }
    seeds = []
    for kind, inst in instruments.items():
        entry = {"instrument": inst, "target": 0.0, "label": kind, "leg2_disc_curve_idx": 0}
        curves = [flat, credit] if kind == "CDS" else [flat]
        if kind == "CDS":
            entry.update(disc_curve_idx=0, forecast_curve_idx=1)
        solver = solver_of(curves, [entry], fx_rates=pools.fx["eurusd"])
        seeds.append((f"solver:{kind}", "PySolver", solver.to_json()))
    pre = solver_of([flat], pools.entries[:3])
    seeds.append(("solver:pre_solvers", "PySolver",
                  solver_of([C.DiscountCurve(dict(zip(NODE_DATES, [1.0] * 10)), id="eur")],
                            [{"instrument": I.PyInterestRateSwap(D0, D(2027, 1, 6)),
                              "target": 3.0, "disc_curve_idx": 0}],
                            pre_solvers=[pre]).to_json()))
    seeds.extend(square_solver_seeds())
    for name, curve in pools.curves.items():
        if hasattr(curve, "to_json"):
            seeds.append((f"curve:{name}", type(curve).__name__, curve.to_json()))
    extra = [lambda: C.DiscountCurve(
                 dict(zip(NODE_DATES, [math.exp(-0.03 * k) for k in range(10)])),
                 interpolation="spline", t=NODE_DATES),
             lambda: C.SpreadCurve(c.to_json(), {D0: 0.001, D(2030, 1, 6): 0.002}),
             lambda: C.SpreadCurve(c.to_json(), {D0: 0.001, D(2030, 1, 6): 0.002},
                                   spread_interpolation="log_linear"),
             lambda: C.TurnOfYearCurve(c.to_json(), {D(2025, 12, 31): 10.0}),
             lambda: C.NelsonSiegelSvensson(0.04, -0.02, 0.02, 0.01, 2.0, 5.0, D0),
             lambda: C.SmithWilson(NODE_DATES[1:5], [0.02, 0.022, 0.024, 0.025], 0.042, 0.1, D0),
             lambda: C.FXImpliedCurve("eur", "usd", pools.fx["eurusd"], {}, c, c),
             lambda: C.IRImpliedCurve(c, D0, ["1y", "2y", "5y"], "tgt")]
    for make in extra:
        curve = make()
        if not hasattr(curve, "to_json"):
            continue
        seeds.append((f"curve:{type(curve).__name__}", type(curve).__name__, curve.to_json()))
    return seeds


def square_solver_seeds():
    """Solvers of a curve of six nodes left at their default values, calibrated by two deposits
    and four annual swaps, for each curve kind the solver calibrates; and a discount curve with a
    credit curve under swaps and CDS."""
    L = load()
    I, C = L.instruments, L.curves
    dates = [D(2025, 1, 15), D(2025, 7, 15), D(2026, 1, 15), D(2027, 1, 15), D(2030, 1, 15),
             D(2035, 1, 15)]
    entries = [{"instrument": I.PyDeposit(dates[0], end, r), "target": r}
               for end, r in ((D(2025, 4, 15), 0.0305), (dates[1], 0.031))]
    entries += [{"instrument": I.PyInterestRateSwap(dates[0], d, "a", r), "target": r,
                 "label": f"irs{d.year}"} for d, r in zip(dates[2:], (3.05, 3.1, 3.3, 3.6))]
    seeds = []
    for kind, make in (("discount", lambda: C.DiscountCurve(dict.fromkeys(dates, 1.0),
                                                              id="sq")),
                       ("log_cubic", lambda: C.DiscountCurve(dict.fromkeys(dates, 1.0),
                                                               interpolation="log_cubic",
                                                               id="sq")),
                       ("forward", lambda: C.ForwardCurve(dict.fromkeys(dates, 0.0), id="sq")),
                       ("line", lambda: C.LineCurve(dict.fromkeys(dates, 0.0), id="sq"))):
        seeds.append((f"solver:square_{kind}", "PySolver",
                      solver_of([make()], entries, max_iter=30).to_json()))
    disc = C.DiscountCurve({dates[0]: 1.0, D(2030, 1, 15): math.exp(-0.15),
                            D(2035, 1, 15): math.exp(-0.3)}, id="disc")
    hazard = C.CreditImpliedCurve({dates[0]: 0.02, D(2026, 12, 20): 0.02,
                                   D(2029, 12, 20): 0.02}, id="hz")
    entries = [{"instrument": I.PyInterestRateSwap(dates[0], d, "a", r), "target": r,
                "disc_curve_idx": 0} for d, r in ((D(2030, 1, 15), 3.0), (D(2035, 1, 15), 3.5))]
    entries += [{"instrument": I.CreditDefaultSwap(D(2024, 12, 20), d, fixed_rate=s),
                 "target": s, "disc_curve_idx": 0, "forecast_curve_idx": 1}
                for d, s in ((D(2025, 12, 20), 80.0), (D(2026, 12, 20), 100.0),
                             (D(2029, 12, 20), 120.0))]
    seeds.append(("solver:square_credit", "PySolver",
                  solver_of([disc, hazard], entries, max_iter=30).to_json()))
    return seeds


def harvest_documents(pools):
    """Documents written by objects built with every option name, so that the mutations know
    each name in the documents' own spelling."""
    L = load()
    I, C = L.instruments, L.curves
    out = []
    flat = C.DiscountCurve(dict(zip(NODE_DATES, [1.0] * 10)), id="usd")
    plan_options = {
        "interpolation": ("log_linear", "linear", "linear_zero_rate", "flat_forward",
                          "flat_backward", "spline", "natural_cubic", "log_cubic", "hermite",
                          "monotone_cubic", "convex_monotone"),
        "convention": ("act360", "act365f", "act365.25", "act364", "actactisda", "30/360",
                       "30e/360", "30e/360isda", "bus252", "one"),
        "modifier": ("actual", "following", "modified_following", "preceding",
                     "modified_preceding"),
        "endpoints": ("not_a_knot", "natural"),
    }
    for cls in (C.DiscountCurve, C.LineCurve, C.ForwardCurve):
        for name, values in plan_options.items():
            for v in values:
                try:
                    out.append(cls(dict(zip(NODE_DATES, [1.0] * 10)), **{name: v},
                                   t=NODE_DATES if v == "spline" else None).to_json())
                except Exception:  # noqa: BLE001
                    pass
    for fm in ("rfr_payment_delay", "rfr_observation_shift", "rfr_lockout", "rfr_lookback",
               "rfr_payment_delay_average", "rfr_observation_shift_average",
               "rfr_lockout_average", "rfr_lookback_average"):
        for sm in ("none_simple", "isda_compounding"):
            try:
                inst = I.PyInterestRateSwap(D0, D(2026, 1, 6), "q", 3.0, fixing_method=fm)
                out.append(solver_of([flat], [{"instrument": inst, "target": 3.0}]).to_json())
                period = L.cashflows.FloatPeriod(D0, D(2025, 4, 7), D(2025, 4, 7), 1e6, None,
                                                 fixing_method=fm, spread_method=sm)
                del period
            except Exception:  # noqa: BLE001
                pass
    return out


DATE_RE = re.compile(r"^\d{4}-\d{2}-\d{2}$")
# Hostile values by key, beside the values that key holds in any document.
KEY_EXTRA = {"weekmask": [0, 127, 128, 255, -1, 31, 1, 64, 2 ** 31],
             "max_iter": [0, 1, 2 ** 31, 2 ** 63, 10 ** 30, -1],
             "holidays": [[], ["2025-01-06"], ["9999-12-31", "0001-01-01"]]}
NUMBER_EXTRA = [0, 0.0, -1, 1e300, -1e300, 5e-324, 2 ** 63, 10 ** 30, 0.5]
DATE_EXTRA = [FIRST_DAY.isoformat(), LAST_DAY.isoformat(), "2025-02-30", "2425-01-06"]
STRING_EXTRA = ["", "zzz", "Bus252", "One"]


def paths(node, prefix=()):
    yield prefix, node
    if isinstance(node, dict):
        for k, v in node.items():
            yield from paths(v, prefix + (k,))
    elif isinstance(node, list):
        for i, v in enumerate(node):
            yield from paths(v, prefix + (i,))


def key_values(pools, seeds):
    """{key: the JSON texts of the values that key holds anywhere, and its hostile ones}."""
    seen = {}
    texts = [text for _, _, text in seeds] + harvest_documents(pools)
    for text in texts:
        for prefix, node in paths(json.loads(text)):
            if prefix and isinstance(prefix[-1], str) and not DATE_RE.match(prefix[-1]):
                if isinstance(node, (dict, list)) and len(json.dumps(node)) > 200:
                    continue
                seen.setdefault(prefix[-1], {})[json.dumps(node, sort_keys=True)] = None
    table = {}
    for key, values in seen.items():
        kinds = [json.loads(v) for v in values]
        extra = list(KEY_EXTRA.get(key, []))
        if any(isinstance(v, str) and DATE_RE.match(v) for v in kinds):
            extra += DATE_EXTRA
        elif any(isinstance(v, (int, float)) and not isinstance(v, bool) for v in kinds):
            extra += NUMBER_EXTRA
        elif any(isinstance(v, str) for v in kinds):
            extra += STRING_EXTRA
        table[key] = list(dict.fromkeys(list(values) + [json.dumps(v) for v in extra]))
    return table


def node_dicts(doc):
    """The places of `doc` holding nodes (a dict keyed by dates)."""
    return [p for p, n in paths(doc) if isinstance(n, dict) and n and
            all(isinstance(k, str) and DATE_RE.match(k) for k in n)]


def systematic_mutations(doc, table):
    """Mutations of one document: none, every place of a key set to each value of its table, one
    date of a record set equal to another of its dates, node values zero, negative or of mixed
    sign under each value of each of the document's option keys."""
    keys = {p[-1] for p, _ in paths(doc) if p and isinstance(p[-1], str) and
            not DATE_RE.match(p[-1])}
    out = [("as written",)] + [("every", k, v) for k in sorted(keys) for v in table.get(k, [])]
    pairs = set()
    for _, node in paths(doc):
        if isinstance(node, dict):
            dated = [k for k, v in node.items() if isinstance(v, str) and DATE_RE.match(v)]
            pairs.update((a, b) for a in dated for b in dated if a != b)
    out += [("equal", a, b) for a, b in sorted(pairs)]
    if node_dicts(doc):
        options = [k for k in sorted(keys) if any(
            isinstance(json.loads(v), str) and not DATE_RE.match(json.loads(v))
            for v in table.get(k, []))]
        for kind in ("zeros", "negative", "mixed_sign", "one_zero"):
            out.append(("nodes", kind, None, None))
            out.extend(("nodes", kind, k, v) for k in options for v in table[k]
                       if isinstance(json.loads(v), str))
    return out


def apply_systematic(doc, mutation):
    """Applies a systematic mutation to the parsed document in place; returns what it did."""
    if mutation[0] == "as written":
        return "as written"
    if mutation[0] == "every":
        _, key, value = mutation
        for prefix, node in list(paths(doc)):
            if isinstance(node, dict) and key in node:
                node[key] = json.loads(value)
        return f"every {key!r} -> {value}"
    if mutation[0] == "equal":
        _, a, b = mutation
        for _, node in list(paths(doc)):
            if isinstance(node, dict) and a in node and b in node:
                node[a] = node[b]
        return f"every {a!r} = its {b!r}"
    _, kind, key, value = mutation
    for prefix in node_dicts(doc):
        parent = doc
        for k in prefix:
            parent = parent[k]
        values = NODE_VALUES[kind](len(parent))
        for k, v in zip(list(parent), values):
            parent[k] = v
    text = f"nodes {kind}"
    if key is not None:
        apply_systematic(doc, ("every", key, value))
        text += f", every {key!r} -> {value}"
    return text


def mutate(doc, rng, table):
    """Changes one place of the parsed document `doc` in place; returns what it did."""
    places = list(paths(doc))
    prefix, node = rng.choice(places[1:] or places)
    parent = doc
    for k in prefix[:-1]:
        parent = parent[k]
    key = prefix[-1] if prefix else None
    op = rng.randrange(10)
    if isinstance(node, list) and node and op < 5:
        i = rng.randrange(len(node))
        what = ["drop", "duplicate", "move", "truncate", "reverse"][op]
        if what == "drop":
            node.pop(i)
        elif what == "duplicate":
            node.insert(i, json.loads(json.dumps(node[i])))
        elif what == "move":
            node.insert(rng.randrange(len(node)), node.pop(i))
        elif what == "truncate":
            del node[i:]
        else:
            node.reverse()
        return f"{what} {list(prefix)}[{i}]"
    if isinstance(key, str) and key in table and op < 7:
        parent[key] = json.loads(rng.choice(table[key]))
        return f"value {list(prefix)} {short(node)} -> {short(parent[key])}"
    if isinstance(node, str) and DATE_RE.match(node):
        try:
            d = D.fromisoformat(node)
        except ValueError:
            d = D0
        choice = rng.choice([FIRST_DAY, LAST_DAY, D(2025, 2, 28), D(2024, 2, 29),
                             min(d, D(9999, 12, 30)) + dt.timedelta(days=1),
                             max(d, D(1, 1, 2)) - dt.timedelta(days=1),
                             D0 + dt.timedelta(days=rng.randrange(-4000, 4000)), "2025-02-30",
                             "0000-01-01", "2025-1-6"])
        parent[key] = choice if isinstance(choice, str) else choice.isoformat()
        return f"date {list(prefix)} {node} -> {parent[key]}"
    if isinstance(node, bool):
        parent[key] = not node
        return f"flip {list(prefix)}"
    if isinstance(node, (int, float)):
        parent[key] = rng.choice([0, 0.0, -node, node * 2, node + 1, 1e300, -1e300, 5e-324,
                                  1e-12, 2 ** 31, -1, 2 ** 63, 0.5, 1.0, 2.0, 100.0, -0.0,
                                  node * (1 + 1e-15)])
        return f"number {list(prefix)} {node!r} -> {parent[key]!r}"
    if isinstance(node, str):
        parent[key] = rng.choice(["", "x", "Bus252", "ThirtyE360ISDA", "One"])
        return f"name {list(prefix)} {node!r} -> {parent[key]!r}"
    if isinstance(node, dict) and node and op < 6:
        k = rng.choice(list(node))
        if op < 3:
            del node[k]
            return f"drop key {list(prefix) + [k]}"
        node[k] = rng.choice([None, {}, [], "x", 0, -1.0, True])
        return f"replace {list(prefix) + [k]} -> {node[k]!r}"
    if key is not None:
        parent[key] = rng.choice([None, {}, [], "x", 0, 1e300])
        return f"replace {list(prefix)} -> {parent[key]!r}"
    return "none"


def document_of(plan, case):
    """The kind, class, mutated text and description of a document case."""
    seeds = plan.documents_seeds()
    s, systematic, rseed = case
    kind, cls_name, text = seeds[s]
    doc = json.loads(text)
    if systematic is not None:
        did = [apply_systematic(doc, systematic)]
    else:
        rng = random.Random(rseed)
        did = [mutate(doc, rng, plan.key_table()) for _ in range(rng.choice((1, 1, 2, 3)))]
    return kind, cls_name, json.dumps(doc), f"{kind}: {'; '.join(did)}"


# ---- running the cases -------------------------------------------------------------------------

class Counted:
    """A function handed to a root finder, counting its calls."""

    def __init__(self, fn):
        self.fn, self.calls = fn, 0

    def __call__(self, x):
        self.calls += 1
        return self.fn(x)


def run_call_case(rec, plan, case, rules):
    t, muts = case
    target = plan.targets[t]
    try:
        overrides = overrides_of(plan, t, muts)
    except Exception:  # noqa: BLE001
        return
    where = f"{target.path}({', '.join(f'{k}={short(v)}' for k, v in overrides.items())})"
    inputs = list(overrides.values())
    counted = None
    if any(n == "f" for n, _ in target.params):
        counted = Counted(overrides.get("f", plan.base(target, "f")))
        overrides = dict(overrides, f=counted if callable(counted.fn) else counted.fn)
    outcome, result = rec.run(where, lambda: call_with(target, plan.pools, overrides), inputs,
                              target.cname)
    if outcome == "refused" and isinstance(result, LookupError):
        rec.stats["cases"] -= 1
        rec.stats["raised"] -= 1
        return
    passes = re.search(r"after (\d+) iterations", str(result)) if outcome == "refused" else None
    if counted is not None and passes and int(passes.group(1)) > counted.calls:
        rec.write("message", where, error=f"{type(result).__name__}: {result}",
                  result=f"says {passes.group(1)} passes where f was called {counted.calls} "
                         f"times")
    if len(muts) == 1 and muts[0][0] != "set":
        name, value = next(iter(overrides.items()))
        calendar_taken = name == "calendar" or isinstance(
            plan.base(target, name), load().calendar.BusinessCalendar)
        if (calendar_taken and outcome == "refused" and isinstance(result, TypeError) and
                value in ("NYC", "nyc", "LDN")):
            rec.write("calendar_name", where, error=f"TypeError: {result}")
        if isinstance(value, (int, float)) and outcome != "internal":
            rules.write(json.dumps([target.family, name, repr(value), outcome]) + "\n")
    if outcome == "accepted" and is_library_object(result):
        use_object(rec, plan, result, where, inputs)


def run_operator_case(rec, plan, case):
    op, a_label, b_label = case
    a = operand(a_label)
    b = operand(b_label) if b_label is not None else None
    where = describe_operator(case)
    unary = b_label is None
    expected, float_error = float_outcome(op, a, b, unary)
    fn = UNARY[op] if unary else BINARY[op]
    inputs = [a] if unary else [a, b]
    outcome, result = rec.run(where, (lambda: fn(a)) if unary else (lambda: fn(a, b)),
                              inputs, op, check=False)
    finite = all(finite_input(v) and not extreme_input(v) for v in inputs) and all(
        isinstance(v, (int, float)) or hasattr(v, "gradient") for v in inputs)
    if outcome == "accepted" and float_error == "TypeError":
        rec.write("operator_accepts", where, result=f"{short(result)} where floats raise "
                                                    f"TypeError")
    elif outcome == "refused" and not isinstance(result, TypeError) and float_error is None \
            and finite and math.isfinite(expected):
        rec.write("operator_refuses", where, error=f"{type(result).__name__}: {result}",
                  result=f"floats give {expected!r}")
    elif outcome == "accepted" and finite:
        bad = non_finite(result)
        if bad and float_error is None:
            rec.write("nonfinite", where, result=f"{bad} where floats give {expected!r}")
        elif bad:
            rec.write("operator_nonfinite", where, result=f"{bad} where floats raise "
                                                          f"{float_error}")
        elif float_error is None and math.isfinite(expected):
            real = float(getattr(result, "real", result))
            if not math.isclose(real, expected, rel_tol=1e-13, abs_tol=1e-300):
                rec.write("operator_real", where, result=f"real {real!r}, floats give "
                                                         f"{expected!r}")


def run_document_case(rec, plan, case):
    kind, cls_name, text, where = document_of(plan, case)
    cls = plan.document_classes()[cls_name]
    numbers = [v for _, v in paths(json.loads(text))
               if isinstance(v, (int, float)) and not isinstance(v, bool)]
    outcome, obj = rec.run(where, lambda: cls.from_json(text), [numbers])
    if outcome != "accepted":
        return
    back, error = rec.run(f"{where} (written and read back)",
                          lambda: cls.from_json(obj.to_json()), use=True)
    if back == "refused":
        rec.write("no_read_back", where, error=f"{type(error).__name__}: {error}")
    use_object(rec, plan, obj, where, [numbers])


def worker(mode, start, stop, seed, calls, documents, progress_path):
    """Runs cases [start, stop) and writes one JSON line per finding and a progress mark before
    each case, so that the parent names the case that ended the process."""
    pools = Pools()
    err_file = tempfile.TemporaryFile()
    os.dup2(err_file.fileno(), 2)
    progress = open(progress_path, "w", buffering=1)
    findings = open(progress_path + ".findings", "w", buffering=1)
    rules = open(progress_path + ".rules", "w", buffering=1 << 16)
    plan = Plan(pools, seed, calls, documents)
    cases = plan.cases(mode)
    rec = Recorder(findings, rules, progress)
    rec.stderr_text()
    for i in range(start, min(stop, len(cases))):
        progress.write(f"{i}\n")
        rec.case = i
        if mode == "calls":
            run_call_case(rec, plan, cases[i], rules)
        elif mode == "operators":
            run_operator_case(rec, plan, cases[i])
        else:
            run_document_case(rec, plan, cases[i])
    rules.close()
    progress.write("done " + json.dumps(rec.stats) + "\n")


def worker_main(*args):
    try:
        worker(*args)
    except Exception:  # noqa: BLE001
        import traceback
        with open(args[-1] + ".fatal", "w") as f:
            f.write(traceback.format_exc())
        raise


# ---- the parent --------------------------------------------------------------------------------

STAT_KEYS = ("cases", "accepted", "raised", "uses", "uses_accepted", "uses_raised")


def run_part(mode, start, stop, args, tmp):
    """Runs cases [start, stop) in workers, restarting after a crash or hang; returns the
    findings, the counts and the single values' outcomes."""
    findings, stats, rules = [], dict.fromkeys(STAT_KEYS, 0), []
    i = start
    while i < stop:
        progress = os.path.join(tmp, f"{mode}-{i}")
        cmd = [sys.executable, os.path.abspath(__file__), "--worker", mode, str(i), str(stop),
               str(args.seed), str(args.calls), str(args.documents), progress]
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        last_mark, last_change = None, time.time()
        while proc.poll() is None:
            time.sleep(0.5)
            try:
                mark = os.path.getsize(progress)
            except OSError:
                mark = None
            if mark != last_mark:
                last_mark, last_change = mark, time.time()
            elif mark is not None and time.time() - last_change > args.timeout:
                proc.kill()
                proc.wait()
                break
        err = proc.stderr.read().decode(errors="replace") if proc.stderr else ""
        try:
            with open(progress) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            lines = []
        for suffix, into in ((".findings", findings), (".rules", rules)):
            try:
                with open(progress + suffix) as f:
                    into.extend(json.loads(line) for line in f if line.strip())
            except (FileNotFoundError, json.JSONDecodeError):
                pass
        if lines and lines[-1].startswith("done "):
            part = json.loads(lines[-1][5:])
            for k in stats:
                stats[k] += part[k]
            break
        if os.path.exists(progress + ".fatal"):
            with open(progress + ".fatal") as f:
                raise RuntimeError("the scan's worker failed:\n" + f.read())
        cases_run = [int(x) for x in lines if x.isdigit()]
        used = [x[2:] for x in lines if x.startswith("u ")]
        if not cases_run:
            raise RuntimeError(f"the scan's worker ended before its first case "
                               f"(return code {proc.returncode}):\n{err[-3000:]}")
        # The case in progress ended the worker: a crash, or a hang past the timeout.
        culprit = cases_run[-1]
        hung = proc.returncode in (-9,) and not err
        last = lines[-1] if lines else ""
        findings.append({"kind": "hang" if hung else "crash", "case": culprit, "mode": mode,
                         "returncode": proc.returncode, "stderr": err[-2000:],
                         "result": f"in .{last[2:]}" if last.startswith("u ") else ""})
        stats["cases"] += len(cases_run)
        stats["accepted"] += lines.count("a")
        stats["raised"] += lines.count("r")
        stats["uses"] += len(used)
        i = culprit + 1
    return findings, stats, rules


def describe(mode, case, args):
    """The reproducer of a case that ended its worker."""
    out = subprocess.run([sys.executable, os.path.abspath(__file__), "--describe", mode,
                          str(case), str(args.seed), str(args.calls), str(args.documents)],
                         capture_output=True, text=True, timeout=600)
    return out.stdout.strip()


def describe_case(mode, case, seed, calls, documents):
    plan = Plan(Pools(), seed, calls, documents)
    item = plan.cases(mode)[case]
    if mode == "calls":
        t, muts = item
        overrides = overrides_of(plan, t, muts)
        print(f"{plan.targets[t].path}("
              f"{', '.join(f'{k}={short(v)}' for k, v in overrides.items())})")
    elif mode == "operators":
        print(describe_operator(item))
    else:
        print(document_of(plan, item)[3])


def rule_differences(rules):
    """Argument values that some callables accept and others refuse under the same argument
    name: {(name, accepting families, refusing families): values}."""
    seen = {}
    for family, name, value, outcome in rules:
        seen.setdefault((name, value), ({}, {}))[outcome == "refused"][family] = None
    out = {}
    for (name, value), (accepting, refusing) in sorted(seen.items()):
        if accepting and refusing:
            out.setdefault((name, tuple(sorted(accepting)), tuple(sorted(refusing))),
                           []).append(value)
    return out


def group_of(finding):
    """Findings that are likely one fault: the same kind, callable or document kind, the method
    used last and the words of the outcome (numbers and quoted names left out)."""
    where = finding.get("where", "")
    head = re.split(r"[(]|: ", where, 1)[0]
    last = re.findall(r"\.(\w+)\(\)|\.(\w+)$", where)
    used = "".join(last[-1]) if last else ""
    words = re.sub(r"[-+0-9.e]+|'[^']*'|\[\d+\]", "#", str(finding.get("error") or
                                                          finding.get("result") or ""))[:80]
    if finding["kind"] == "message" or where.startswith(("solver:", "curve:")):
        head = ""
    return finding["kind"], head, used, words


def print_summary(plan, totals, findings, rules, args, started):
    kinds = ("internal", "crash", "hang", "nonfinite", "nonfinite_extreme", "invariant",
             "zero_discount",
             "operator_accepts", "operator_refuses", "operator_real", "operator_nonfinite",
             "unknown_option",
             "calendar_name", "message", "no_read_back")
    count = {k: sum(1 for f in findings if f["kind"] == k) for k in kinds}
    stderr_lines = sum(f.get("lines", 0) for f in findings if f["kind"] == "stderr")
    print(f"targets: {len(plan.targets)} callables ({len(plan.skipped)} without a readable "
          f"signature: {', '.join(plan.skipped) or 'none'}); "
          f"{len(plan.options)} arguments with option names")
    for mode, t in totals.items():
        print(f"{mode}: {t['cases']} run, {t['accepted']} accepted, {t['raised']} refused; "
              f"{t['uses']} uses of what they built, {t['uses_accepted']} accepted, "
              f"{t['uses_raised']} refused")
    print(f"internal errors: {count['internal']}; crashes: {count['crash']}; hangs over "
          f"{args.timeout:g} s: {count['hang']}; lines on standard error: {stderr_lines}")
    print(f"non-finite figures from finite inputs: {count['nonfinite']} (and "
          f"{count['nonfinite_extreme']} from inputs of magnitude 1e15 and more or 1e-100 and "
          f"less); discount factors below zero: {count['invariant']}, of zero (underflow, to "
          f"judge): {count['zero_discount']}; documents read "
          f"that do not read back: {count['no_read_back']}")
    print(f"operators that accept what floats refuse: {count['operator_accepts']}, refuse what "
          f"floats compute: {count['operator_refuses']}, differ from floats: "
          f"{count['operator_real']}, give a non-finite figure where floats raise (to judge): "
          f"{count['operator_nonfinite']}; unknown option names accepted: "
          f"{count['unknown_option']}; calendar names refused: {count['calendar_name']}; "
          f"refusals printing a number in full: {count['message']}")
    differences = rule_differences(rules)
    print(f"arguments whose values some callables accept and others refuse (to judge): "
          f"{len(differences)} groups")
    print(f"time: {time.time() - started:.0f} s")
    shown = {}
    for f in findings:
        if f["kind"] == "nonfinite_extreme" and not args.verbose:
            continue
        shown.setdefault(group_of(f), []).append(f)
    listed = {}
    for key, group in sorted(shown.items()):
        listed[key[0]] = listed.get(key[0], 0) + 1
        if listed[key[0]] == args.groups + 1:
            print(f"- {key[0]}: more groups in the report")
        if listed[key[0]] > args.groups:
            continue
        f = group[0]
        outcome = f.get('error') or f.get('result') or f.get('text') or f.get('stderr', '')
        print(f"- {key[0]} x{len(group)}: {f.get('where', '')} -> {outcome.strip()}"[:500])
    for (name, accepting, refusing), values in list(differences.items())[:args.rules]:
        print(f"- rule {name} = {', '.join(values)[:120]}: accepted by "
              f"{', '.join(accepting)[:200]}; refused by {', '.join(refusing)[:200]}")
    return count, stderr_lines, differences


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--worker":
        mode, start, stop, seed, calls, documents, progress = sys.argv[2:9]
        worker_main(mode, int(start), int(stop), seed, int(calls), int(documents), progress)
        return 0
    if len(sys.argv) > 1 and sys.argv[1] == "--describe":
        mode, case, seed, calls, documents = sys.argv[2:7]
        describe_case(mode, int(case), seed, int(calls), int(documents))
        return 0
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--calls", type=int, default=200000)
    ap.add_argument("--documents", type=int, default=40000)
    ap.add_argument("--seed", default="korb")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--report", default=None)
    ap.add_argument("--modes", default="calls,operators,documents",
                    help="which parts to run: calls, operators, documents")
    ap.add_argument("--rules", type=int, default=30,
                    help="how many rules that differ between callables to print")
    ap.add_argument("--groups", type=int, default=40,
                    help="how many groups of findings of one kind to print")
    ap.add_argument("--verbose", action="store_true",
                    help="also list the non-finite figures from inputs of extreme magnitude")
    args = ap.parse_args()

    findings = []

    def unknown_option(target, name):
        findings.append({"kind": "unknown_option", "mode": "calls",
                         "where": f"{target.family}({name}='zzz')",
                         "result": "an unknown name is accepted"})

    started = time.time()
    plan = Plan(Pools(), args.seed, args.calls, args.documents, unknown_option)
    parts = []
    modes = args.modes.split(",")
    for mode in ("calls", "operators", "documents"):
        if mode not in modes:
            continue
        total = len(plan.cases(mode))
        step = max(1, -(-total // max(1, args.jobs * 4)))
        parts.extend((mode, a, min(total, a + step)) for a in range(0, total, step))

    from concurrent.futures import ThreadPoolExecutor
    totals = {m: dict.fromkeys(STAT_KEYS, 0) for m in modes}
    rules = []
    with tempfile.TemporaryDirectory() as tmp, ThreadPoolExecutor(args.jobs) as pool:
        for (mode, _, _), (found, stats, part_rules) in zip(parts, pool.map(
                lambda p: run_part(p[0], p[1], p[2], args, tmp), parts)):
            for f in found:
                f.setdefault("mode", mode)
            findings.extend(found)
            rules.extend(part_rules)
            for k in stats:
                totals[mode][k] += stats[k]
    for f in findings:
        if f["kind"] in ("crash", "hang"):
            f["where"] = describe(f["mode"], f["case"], args)
    count, stderr_lines, differences = print_summary(plan, totals, findings, rules, args,
                                                     started)
    if args.report:
        with open(args.report, "w") as out:
            for f in findings:
                out.write(json.dumps(f) + "\n")
            for (name, accepting, refusing), values in differences.items():
                out.write(json.dumps({"kind": "rule", "where": name, "values": values,
                                      "accepted": accepting, "refused": refusing}) + "\n")
    bad = count["internal"] + count["crash"] + stderr_lines + count["no_read_back"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
