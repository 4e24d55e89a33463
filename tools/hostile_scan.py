#!/usr/bin/env python3
"""A hostile scan of korb's Python surface and of its documents.

Every public class, method and function of every submodule of korb._korb_ext is found by
introspection (its text signature) and called with valid arguments and then, one or a few at a
time, with hostile ones (NaN, infinities, zero, negative, huge and tiny numbers, wrong types,
None, empty and long lists, dates at the ends of the range, reversed or equal, February's last
day, the bus252 and 30e/360isda day counts, calendar names). Every document kind that `to_json`
writes (a solver holding each instrument kind, each curve class) is mutated (periods dropped,
duplicated and moved, dates, numbers, names and lengths changed) and read back; what reads is
used (a solver iterates, a curve answers) and must write and read back again.

The scan counts, per call or document: the internal error (a BaseException that is neither an
Exception nor KeyboardInterrupt), a crash or hang of the process running it, every line written
to standard error, a figure that is not finite (NaN or infinite) from inputs that all are, and a
document that reads but does not read back after writing. Each finding is listed with what
reproduces it.

Not part of `make test`: it takes minutes. Run it on a build (`.venv/bin/python
tools/hostile_scan.py`), or on the sanitizer build with AddressSanitizer preloaded, for example

    LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)" \\
      ASAN_OPTIONS=detect_leaks=0 build/sanitize-venv/bin/python tools/hostile_scan.py

Options: --calls N (hostile calls, default 200000), --documents N (mutated documents, default
40000), --seed S, --jobs J (worker processes, default 2), --timeout T (seconds a worker may run
one case before it counts as hung, default 30), --report FILE (the findings as JSON lines).
"""

import argparse
import datetime as dt
import inspect
import json
import math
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

HOSTILE_DATES = [D(1, 1, 1), D(9999, 12, 31), D(9999, 12, 30), D(1, 1, 2), D(2025, 2, 28),
                 D(2024, 2, 29), D(2026, 2, 28), D(2025, 1, 4), D(1900, 1, 1), D(2200, 1, 1),
                 D(2025, 1, 6), D(2024, 12, 31), D(2025, 1, 31), D(2025, 3, 30),
                 "2025-01-06", 20250106, None, 1.5, dt.datetime(2025, 1, 6, 12), [],
                 "not a date"]
HOSTILE_FLOATS = [math.nan, math.inf, -math.inf, 0.0, -0.0, -1.0, 1e300, -1e300, 5e-324,
                  1e-12, 1e12, 2.0, 100.0, -100.0, 0.9999999999, 1.0, 1.5, True, "1.0", None,
                  10 ** 400, [], "nan"]
HOSTILE_INTS = [0, -1, 1, 2 ** 31 - 1, -2 ** 31, 2 ** 31, 2 ** 63, -2 ** 63 - 1, 10 ** 6, 1.5,
                "2", None, True, -10 ** 6, 365]
HOSTILE_STRS = ["", " ", "x", "bus252", "30e/360isda", "one", "act365.25", "NYC", "tgt", "bjs",
                "z", "d", "m", "1y", "0m", "-1y", "100000y", "\u00e9", "\x00", "a" * 10000,
                None, 5, b"act360", "rfr_lookback_-5", "rfr_lockout_100000", "percentage_100",
                "constant_1e300", "eurusd", "usdusd", "USD", "nan"]
HOSTILE_BOOLS = [True, False, None, 0, 1, "true", math.nan]
HOSTILE_LISTS = [[], None, [math.nan], {}, [None], "x", [[]], 5, [0.0] * 2000, [math.inf],
                 [-1.0], [1e300]]


def dual(name, x):
    return load().autodiff.Dual(name, x)


def curves_pool():
    """Curves of every kind a pricing method may meet."""
    C, A, F = load().curves, load().autodiff, load().fx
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
        "forward": C.ForwardCurve({d: 0.03 for d in NODE_DATES}, id="f"),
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


class Pools:
    """The objects the arguments are made of, built once per worker."""

    def __init__(self):
        L = load()
        I, C, CF, Kc, S = L.instruments, L.curves, L.cashflows, L.calendar, L.solver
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
        c = self.curves["discount"]
        self.entries = [{"instrument": I.PyInterestRateSwap(D0, d, "a", 3.0), "target": 3.0,
                         "label": str(d)} for d in NODE_DATES[1:]]
        self.fixings = {D(2025, 1, 2): 4.0, D(2024, 12, 31): 4.1}
        EXTREME.update({id(self.curves["steep"]), id(self.fx["tiny"])})


def base_value(pools, callable_name, name, default):
    """A valid value of the argument `name` of `callable_name`, or `default`."""
    p = pools
    c = p.curves["discount"]
    by_callable = {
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
        ("ForwardCurve", "nodes"): dict(zip(NODE_DATES, [0.03] * 10)),
        ("CreditImpliedCurve", "nodes"): dict(zip(NODE_DATES, [0.02] * 10)),
        ("SmithWilson", "dates"): NODE_DATES[1:5],
        ("SmithWilson", "rates"): [0.02, 0.022, 0.024, 0.025],
        ("FittedBondCurve", "bonds"): [load().instruments.PyBondInstrument(
            "fixed", D0, d, coupon=0.03) for d in NODE_DATES[2:7]],
        ("FittedBondCurve", "clean_prices"): [100.0, 99.0, 98.0, 97.5, 97.0],
        ("FittedBondCurve", "settlement"): D0,
        ("SpreadCurve", "base_json"): c.to_json(),
        ("SpreadCurve", "spread_nodes"): {D0: 10.0, D(2030, 1, 6): 20.0},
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
        ("new_custom", "holidays"): [D(2025, 12, 25)],
        ("new_custom", "weekmask"): [5, 6],
        ("union_cal", "other"): p.calendars["tgt"],
        ("Schedule", "frequency"): "Q",
        ("PyAssetSwap", "bond"): p.bond,
        ("PyCallableBond", "bond"): p.bond,
        ("PyCallableBond", "call_schedule"): [(D(2028, 1, 6), 100.0)],
        ("PyBondInstrument", "variant"): "fixed",
        ("PyBondInstrument", "coupon"): 0.03,
        ("Dual", "var"): "x",
        ("Dual2", "var"): "x",
        ("new_multi_py", "vars"): ["a", "b"],
        ("new_multi_py", "real"): 1.0,
        ("brent_solve", "f"): lambda x: x - 0.5,
        ("newton_raphson_solve", "f"): lambda x: x * x - 2.0,
        ("delta", "jacobian"): None,
        ("gamma", "jacobian"): None,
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
    if (callable_name, name) in by_callable:
        return by_callable[(callable_name, name)]
    by_name = {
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
        "spread": 0.0, "target": 0.0, "dual": None, "dual2": None,
    }
    if name in by_name:
        return by_name[name]
    return default


NO_DEFAULT = object()


def parse_signature(text):
    """The parameters of a text signature: (name, default or NO_DEFAULT), `$self` dropped."""
    if not text:
        return None
    text = text.strip()
    if text.startswith("($self"):
        text = "(" + text[len("($self"):].lstrip(", ")
    text = text.replace("/, ", "").replace(", /", "").replace("*, ", "")
    try:
        sig = inspect.signature(eval("lambda " + text[1:-1] + ": None", {}, {}))
    except Exception:  # noqa: BLE001
        return None
    out = []
    for p in sig.parameters.values():
        if p.kind in (p.VAR_POSITIONAL, p.VAR_KEYWORD):
            return None
        out.append((p.name, NO_DEFAULT if p.default is p.empty else p.default))
    return out


def hostile_values(pools, name, default):
    """Hostile values for the argument `name`, by what it holds."""
    if name in ("curve", "curves", "disc_curve", "forecast_curve", "credit_curve", "leg1_disc",
                "leg1_forecast", "leg2_disc", "leg2_forecast", "leg2_disc_curve",
                "collateral_curve", "cashflow_curve", "source"):
        cv = pools.curves
        return list(cv.values()) + [None, 5, "curve", [], [cv["discount"]],
                                    [cv["dual"], cv["dual2"]], [cv["dual2"], cv["dual"]],
                                    {"disc": cv["dual"], "forecast": cv["dual2"]},
                                    [cv["discount"], cv["bus252"]], (cv["isda"], cv["line"]),
                                    {"disc": cv["discount"]}, [cv["discount"]] * 3]
    if name in ("fx_rates",):
        return list(pools.fx.values()) + [None, {}, 1.0, pools.curves["discount"]]
    if name == "calendar":
        return list(pools.calendars.values()) + [None, "NYC", "xyz", "", 5, "bjs", "a" * 10000]
    if name in ("instrument", "bond"):
        I = load().instruments
        return [pools.swap, pools.bond, pools.frn, None, 5, pools.period,
                I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
                I.CrossCurrencySwap(D0, D(2027, 1, 6)), I.FXForward("eurusd", 1e6, D(2026, 1, 6))]
    if name == "schedule":
        Kc = load().calendar
        return [pools.schedule, None, 5, Kc.Schedule(D(2025, 2, 28), D(2035, 2, 28), "M", None),
                Kc.Schedule(D0, D(2025, 1, 7), "Z", None)]
    if isinstance(default, bool) or name in ("premium_accrued", "notional_exchange",
                                              "future_only"):
        return HOSTILE_BOOLS
    if name in ("effective", "termination", "start", "end", "payment", "delivery", "trade_date",
                "today", "date", "base_date", "ref_date", "settlement", "settle", "maturity"):
        return HOSTILE_DATES
    if isinstance(default, float) or name in (
            "notional", "fixed_rate", "spread", "rate", "recovery_rate", "price", "coupon",
            "contracted_rate", "fx_fixing", "leg2_fx_fixing", "sigma", "tick_size", "strike",
            "vol", "bp", "dirty_price", "target", "ufr", "alpha", "tau", "tau1", "tau2",
            "beta0", "beta1", "beta2", "beta3", "x", "real", "initial_fx_rate", "face_value",
            "leg1_notional", "leg2_notional", "pik_fraction", "cap_rate", "floor_rate",
            "issue_price", "convexity_adjustment", "notional_multiplier", "contract_size",
            "learning_rate", "func_tol", "grad_tol", "tol", "bracket_low", "bracket_high",
            "ytm", "z_spread"):
        return HOSTILE_FLOATS
    if isinstance(default, int) or name in ("days", "payment_lag", "lockout", "lookback",
                                            "fixing_lag", "settlement_days", "ex_div_days",
                                            "nd_leg", "mtm_leg", "max_iter", "index",
                                            "target_curve_idx", "max_outer", "max_brent"):
        return HOSTILE_INTS
    if isinstance(default, str) or name in ("frequency", "convention", "currency", "pair",
                                            "tenor", "settlement_currency", "variant", "id",
                                            "modifier", "stub", "name", "pair_str", "var",
                                            "date_string", "format", "s"):
        return HOSTILE_STRS
    return HOSTILE_LISTS + [D0, 1.0, "x"]


class Target:
    """One callable of the surface: a class, a module function, or a method of a receiver."""

    def __init__(self, path, fn, params, receiver=None):
        self.path, self.fn, self.params, self.receiver = path, fn, params, receiver


def surface(pools):
    """Every callable of every submodule with a readable signature, and receivers for the
    methods of each class."""
    L = load()
    targets, skipped = [], []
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
    return targets, skipped


# Constructions that give each class's methods receivers of several shapes.
RECEIVER_VARIANTS = [
    {},
    {"effective": D(2025, 2, 28), "termination": D(2030, 2, 28), "convention": "30e/360"},
    {"effective": D(2025, 1, 31), "termination": D(2026, 1, 31), "frequency": "m",
     "payment_lag": 2, "calendar": "nyc"},
    {"notional": -1e6, "fixed_rate": -1.0, "spread": 0.5, "effective": D(2019, 1, 6)},
]


def call_with(target, pools, overrides):
    args = {}
    cname = target.path.split(".")[-1].split("[")[0]
    for name, default in target.params:
        if name in overrides:
            args[name] = overrides[name]
            continue
        value = base_value(pools, cname, name, default)
        if value is NO_DEFAULT:
            raise LookupError(f"no base value for {name}")
        if value is not default or default is NO_DEFAULT:
            args[name] = value
    return target.fn(**args)


def receivers(pools, cls, params):
    """Receivers of `cls`'s methods, built from valid arguments in several shapes."""
    out = []
    special = {"FXRates": [("base", pools.fx["eurusd"])],
               "BusinessCalendar": [("tgt", pools.calendars["tgt"])],
               "Schedule": [("base", pools.schedule)],
               "Dual": [("base", dual("x", 2.0))],
               "Dual2": [("base", load().autodiff.Dual2("x", 2.0))]}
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


# ---- cases -------------------------------------------------------------------------------------

def call_cases(targets, pools, total, seed):
    """(target index, overrides) cases: the valid call, each argument alone through its hostile
    values, then random mixes of two or three hostile arguments up to `total`."""
    cases = []
    for t, target in enumerate(targets):
        cases.append((t, ()))
        for p, (name, default) in enumerate(target.params):
            for h in range(len(hostile_values(pools, name, default))):
                cases.append((t, ((p, h),)))
        # Pairs of dates the other way round or equal, the usual hostile pairs.
        names = [n for n, _ in target.params]
        for a, b in (("effective", "termination"), ("start", "end")):
            if a in names and b in names:
                cases.append((t, (("swap", a, b),)))
                cases.append((t, (("same", a, b),)))
    rng = random.Random(seed)
    weighted = [t for t, target in enumerate(targets) if target.params]
    while len(cases) < total and weighted:
        t = rng.choice(weighted)
        params = targets[t].params
        k = min(len(params), rng.choice((1, 2, 2, 3)))
        picks = rng.sample(range(len(params)), k)
        cases.append((t, tuple((p, rng.randrange(len(hostile_values(pools, *params[p]))))
                               for p in picks)))
    return cases


def overrides_of(target, pools, case_mutations):
    out = {}
    for m in case_mutations:
        if m[0] == "swap":
            _, a, b = m
            va = base_value(pools, "", a, None)
            vb = base_value(pools, "", b, None)
            out[a], out[b] = vb, va
        elif m[0] == "same":
            _, a, b = m
            out[a] = out[b] = base_value(pools, "", a, None)
        else:
            p, h = m
            name, default = target.params[p]
            out[name] = hostile_values(pools, name, default)[h]
    return out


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
        return v != 0 and (abs(v) >= 1e100 or abs(v) <= 1e-100)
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
        g = [float(x) for x in value.gradient()]
        if not all(math.isfinite(x) for x in g):
            return "gradient"
        return None
    if isinstance(value, (list, tuple)):
        for x in value:
            w = non_finite(x, depth + 1)
            if w:
                return w
        return None
    if type(value).__name__ in ("CashflowRow", "PySolverResult"):
        for f in ("cashflow", "npv", "df", "rate", "dcf", "notional", "fx_rate", "objective"):
            x = getattr(value, f, None)
            w = non_finite(x, depth + 1) if x is not None else None
            if w:
                return f"{f} {w}"
        return None
    if hasattr(value, "shape") and hasattr(value, "dtype"):
        try:
            import numpy as np
            if value.dtype.kind == "f" and not np.isfinite(value).all():
                return "array"
        except Exception:  # noqa: BLE001
            return None
    return None


def short(v):
    text = repr(v)
    return text if len(text) <= 80 else text[:77] + "..."


# ---- documents ---------------------------------------------------------------------------------

def document_seeds(pools):
    """(kind, class, text) of every document kind: a solver holding each instrument kind, and
    each curve class that writes one."""
    L = load()
    I, C, S = L.instruments, L.curves, L.solver
    c = pools.curves["discount"]
    flat = C.DiscountCurve(dict(zip(NODE_DATES, [1.0] * 10)), id="usd")
    credit = C.CreditImpliedCurve(dict(zip(NODE_DATES, [0.02] * 10)), id="cr")
    instruments = {
        "IRS": I.PyInterestRateSwap(D0, D(2027, 1, 6), "q", 3.0, payment_lag=2,
                                    amortization="constant_10000"),
        "OIS": I.PyOvernightIndexedSwap(D0, D(2026, 1, 6), "q", 3.0, lookback=2),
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
        solver = S.PySolver(curves, [entry], fx_rates=pools.fx["eurusd"], max_iter=8)
        seeds.append((f"solver:{kind}", "PySolver", solver.to_json()))
    pre = S.PySolver([flat], pools.entries[:3], max_iter=8)
    seeds.append(("solver:pre_solvers", "PySolver",
                  S.PySolver([C.DiscountCurve(dict(zip(NODE_DATES, [1.0] * 10)), id="eur")],
                             [{"instrument": I.PyInterestRateSwap(D0, D(2027, 1, 6)),
                               "target": 3.0, "disc_curve_idx": 0}], pre_solvers=[pre],
                             max_iter=8).to_json()))
    for name, curve in pools.curves.items():
        if hasattr(curve, "to_json"):
            seeds.append((f"curve:{name}", type(curve).__name__, curve.to_json()))
    extra = [lambda: C.DiscountCurve(
                 dict(zip(NODE_DATES, [math.exp(-0.03 * k) for k in range(10)])),
                 interpolation="spline", t=NODE_DATES),
             lambda: C.SpreadCurve(c.to_json(), {D0: 10.0, D(2030, 1, 6): 20.0}),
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


DATE_RE = re.compile(r"^\d{4}-\d{2}-\d{2}$")


def paths(node, prefix=()):
    yield prefix, node
    if isinstance(node, dict):
        for k, v in node.items():
            yield from paths(v, prefix + (k,))
    elif isinstance(node, list):
        for i, v in enumerate(node):
            yield from paths(v, prefix + (i,))


def mutate(doc, rng, names):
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
    if isinstance(node, str) and DATE_RE.match(node):
        try:
            d = D.fromisoformat(node)
        except ValueError:
            d = D0
        choice = rng.choice([D(1, 1, 1), D(9999, 12, 31), D(2025, 2, 28), D(2024, 2, 29),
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
        parent[key] = rng.choice(names + ["", "x", "Bus252", "ThirtyE360ISDA", "One"])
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


def use_document(cls_name, obj):
    """Uses what a document read: the figures it answers, then its own document read back."""
    out = []
    if cls_name == "PySolver":
        r = obj.iterate()
        out.append(r.objective)
        out.extend(list(r.residuals))
    else:
        for d in (D0, D(2025, 7, 7), D(2030, 1, 6), D(2060, 1, 6)):
            out.append(obj.discount_factor(d))
        out.append(obj.zero_rate(D0, D(2030, 1, 6)))
        out.append(obj.forward_rate(D(2026, 1, 6), D(2027, 1, 6)))
    return out


# ---- the worker --------------------------------------------------------------------------------

def worker(mode, start, stop, seed, calls, documents, progress_path):
    """Runs cases [start, stop) and writes one JSON line per finding and a progress mark before
    each case, so that the parent names the case that ended the process."""
    pools = Pools()
    err_file = tempfile.TemporaryFile()
    os.dup2(err_file.fileno(), 2)
    progress = open(progress_path, "w", buffering=1)
    findings = open(progress_path + ".findings", "w", buffering=1)
    err_seen = 0

    def stderr_lines():
        nonlocal err_seen
        size = os.fstat(2).st_size
        if size == err_seen:
            return None
        os.lseek(2, err_seen, os.SEEK_SET)
        text = os.read(2, size - err_seen).decode(errors="replace")
        err_seen = size
        os.lseek(2, 0, os.SEEK_END)
        return text

    stats = {"cases": 0, "raised": 0, "accepted": 0}
    if mode == "calls":
        targets, _ = surface(pools)
        cases = call_cases(targets, pools, calls, seed)
        for i in range(start, min(stop, len(cases))):
            t, muts = cases[i]
            target = targets[t]
            progress.write(f"{i}\n")
            try:
                overrides = overrides_of(target, pools, muts)
            except Exception:  # noqa: BLE001
                continue
            where = f"{target.path}({', '.join(f'{k}={short(v)}' for k, v in overrides.items())})"
            stats["cases"] += 1
            try:
                result = call_with(target, pools, overrides)
                stats["accepted"] += 1
                progress.write("a\n")
                bad = non_finite(result)
                if bad and all(finite_input(v) for v in overrides.values()):
                    extreme = any(extreme_input(v) for v in overrides.values())
                    findings.write(json.dumps({"kind": "nonfinite_extreme" if extreme else
                                               "nonfinite", "case": i, "where": where,
                                               "result": bad}) + "\n")
            except LookupError:
                stats["cases"] -= 1
            except Exception:  # noqa: BLE001
                stats["raised"] += 1
                progress.write("r\n")
            except KeyboardInterrupt:
                raise
            except BaseException as e:  # noqa: BLE001
                findings.write(json.dumps({"kind": "internal", "case": i, "where": where,
                                           "error": f"{type(e).__name__}: {e}"}) + "\n")
            text = stderr_lines()
            if text:
                findings.write(json.dumps({"kind": "stderr", "case": i, "where": where,
                                           "lines": text.count("\n") or 1,
                                           "text": text[:300]}) + "\n")
    else:
        seeds = document_seeds(pools)
        names = sorted({v for _, _, text in seeds for _, v in paths(json.loads(text))
                        if isinstance(v, str) and not DATE_RE.match(v) and len(v) < 40})
        classes = {"PySolver": load().solver.PySolver}
        for m in (load().curves,):
            for n in dir(m):
                if hasattr(getattr(m, n), "from_json"):
                    classes[n] = getattr(m, n)
        for i in range(start, min(stop, documents)):
            rng = random.Random(f"{seed}:{i}")
            kind, cls_name, text = seeds[i % len(seeds)]
            doc = json.loads(text)
            did = [mutate(doc, rng, names) for _ in range(rng.choice((1, 1, 2, 3)))]
            mutated = json.dumps(doc)
            where = f"{kind}: {'; '.join(did)}"
            progress.write(f"{i}\n")
            stats["cases"] += 1
            cls = classes[cls_name]
            try:
                obj = cls.from_json(mutated)
                stats["accepted"] += 1
                progress.write("a\n")
                try:
                    again = cls.from_json(obj.to_json())
                    del again
                except Exception as e:  # noqa: BLE001
                    findings.write(json.dumps({"kind": "no_read_back", "case": i,
                                               "where": where,
                                               "error": f"{type(e).__name__}: {e}"}) + "\n")
                try:
                    bad = non_finite(use_document(cls_name, obj))
                    if bad:
                        findings.write(json.dumps({"kind": "nonfinite_document", "case": i,
                                                   "where": where, "result": bad}) + "\n")
                except Exception:  # noqa: BLE001
                    pass
            except Exception:  # noqa: BLE001
                stats["raised"] += 1
                progress.write("r\n")
            except KeyboardInterrupt:
                raise
            except BaseException as e:  # noqa: BLE001
                findings.write(json.dumps({"kind": "internal", "case": i, "where": where,
                                           "error": f"{type(e).__name__}: {e}"}) + "\n")
            text = stderr_lines()
            if text:
                findings.write(json.dumps({"kind": "stderr", "case": i, "where": where,
                                           "lines": text.count("\n") or 1,
                                           "text": text[:300]}) + "\n")
    progress.write("done " + json.dumps(stats) + "\n")


def worker_main(*args):
    try:
        worker(*args)
    except Exception:  # noqa: BLE001
        import traceback
        with open(args[-1] + ".fatal", "w") as f:
            f.write(traceback.format_exc())
        raise


# ---- the parent --------------------------------------------------------------------------------

def run_part(mode, start, stop, args, tmp):
    """Runs cases [start, stop) in workers, restarting after a crash or hang; returns the
    findings and the counts."""
    findings, stats = [], {"cases": 0, "raised": 0, "accepted": 0}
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
                with open(progress) as f:
                    lines = f.read().splitlines()
                mark = len(lines)
            except FileNotFoundError:
                mark = None
            if mark != last_mark:
                last_mark, last_change = mark, time.time()
            elif time.time() - last_change > args.timeout:
                proc.kill()
                proc.wait()
                break
        err = proc.stderr.read().decode(errors="replace") if proc.stderr else ""
        try:
            with open(progress) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            lines = []
        try:
            with open(progress + ".findings") as f:
                findings.extend(json.loads(line) for line in f if line.strip())
        except FileNotFoundError:
            pass
        if lines and lines[-1].startswith("done "):
            part = json.loads(lines[-1][5:])
            for k in stats:
                stats[k] += part[k]
            break
        if os.path.exists(progress + ".fatal"):
            with open(progress + ".fatal") as f:
                raise RuntimeError("the scan's worker failed:\n" + f.read())
        # The case in progress ended the worker: a crash, or a hang past the timeout.
        cases_run = [int(x) for x in lines if x.isdigit()]
        culprit = cases_run[-1] if cases_run else i
        hung = proc.returncode in (-9,) and not err
        findings.append({"kind": "hang" if hung else "crash", "case": culprit, "mode": mode,
                         "returncode": proc.returncode, "stderr": err[-2000:]})
        stats["cases"] += len(cases_run)
        stats["accepted"] += lines.count("a")
        stats["raised"] += lines.count("r")
        i = culprit + 1
    return findings, stats


def describe(mode, case, args):
    """The reproducer of a case that ended its worker."""
    out = subprocess.run([sys.executable, os.path.abspath(__file__), "--describe", mode,
                          str(case), str(args.seed), str(args.calls), str(args.documents)],
                         capture_output=True, text=True, timeout=600)
    return out.stdout.strip()


def describe_case(mode, case, seed, calls, documents):
    pools = Pools()
    if mode == "calls":
        targets, _ = surface(pools)
        t, muts = call_cases(targets, pools, calls, seed)[case]
        overrides = overrides_of(targets[t], pools, muts)
        print(f"{targets[t].path}({', '.join(f'{k}={short(v)}' for k, v in overrides.items())})")
    else:
        seeds = document_seeds(pools)
        names = sorted({v for _, _, text in seeds for _, v in paths(json.loads(text))
                        if isinstance(v, str) and not DATE_RE.match(v) and len(v) < 40})
        rng = random.Random(f"{seed}:{case}")
        kind, _, text = seeds[case % len(seeds)]
        doc = json.loads(text)
        did = [mutate(doc, rng, names) for _ in range(rng.choice((1, 1, 2, 3)))]
        print(f"{kind}: {'; '.join(did)}")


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
    ap.add_argument("--timeout", type=float, default=30.0)
    ap.add_argument("--report", default=None)
    ap.add_argument("--modes", default="calls,documents",
                    help="which parts to run: calls, documents or both")
    args = ap.parse_args()

    pools = Pools()
    targets, skipped = surface(pools)
    n_calls = len(call_cases(targets, pools, args.calls, args.seed))
    started = time.time()
    parts = []
    modes = args.modes.split(",")
    for mode, total in (("calls", n_calls), ("documents", args.documents)):
        if mode not in modes:
            continue
        step = max(1, -(-total // max(1, args.jobs * 4)))
        parts.extend((mode, a, min(total, a + step)) for a in range(0, total, step))

    from concurrent.futures import ThreadPoolExecutor
    findings, totals = [], {m: {"cases": 0, "raised": 0, "accepted": 0}
                            for m in ("calls", "documents")}
    with tempfile.TemporaryDirectory() as tmp, ThreadPoolExecutor(args.jobs) as pool:
        for (mode, _, _), (found, stats) in zip(parts, pool.map(
                lambda p: run_part(p[0], p[1], p[2], args, tmp), parts)):
            for f in found:
                f.setdefault("mode", mode)
            findings.extend(found)
            for k in stats:
                totals[mode][k] += stats[k]
    for f in findings:
        if f["kind"] in ("crash", "hang"):
            f["where"] = describe(f["mode"], f["case"], args)

    count = {k: sum(1 for f in findings if f["kind"] == k) for k in
             ("internal", "crash", "hang", "nonfinite", "nonfinite_extreme",
              "nonfinite_document", "no_read_back")}
    stderr_lines = sum(f.get("lines", 0) for f in findings if f["kind"] == "stderr")
    print(f"targets: {len(targets)} callables ({len(skipped)} without a readable signature: "
          f"{', '.join(skipped) or 'none'})")
    for mode in ("calls", "documents"):
        t = totals[mode]
        print(f"{mode}: {t['cases']} run, {t['accepted']} accepted, {t['raised']} refused")
    print(f"internal errors: {count['internal']}; crashes: {count['crash']}; hangs over "
          f"{args.timeout:g} s: {count['hang']}; lines on standard error: {stderr_lines}")
    print(f"non-finite figures from finite inputs: {count['nonfinite']} (and "
          f"{count['nonfinite_extreme']} from inputs of magnitude 1e100 and more or 1e-100 and "
          f"less); non-finite figures of documents read: {count['nonfinite_document']}; "
          f"documents read that do not read back: {count['no_read_back']}")
    print(f"time: {time.time() - started:.0f} s")
    shown = {}
    for f in findings:
        key = (f["kind"], re.sub(r"\(.*", "", f.get("where", "")).split(":")[0])
        shown.setdefault(key, []).append(f)
    for (kind, _), group in sorted(shown.items()):
        f = group[0]
        print(f"- {kind} x{len(group)}: {f.get('where', '')} -> "
              f"{f.get('error') or f.get('result') or f.get('text') or f.get('stderr', '')}"[:400])
    if args.report:
        with open(args.report, "w") as out:
            for f in findings:
                out.write(json.dumps(f) + "\n")
    bad = count["internal"] + count["crash"] + stderr_lines + count["no_read_back"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
