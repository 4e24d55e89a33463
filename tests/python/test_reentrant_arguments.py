"""Arguments whose conversion changes the container they were taken from.

Every reader that takes a dict, list or tuple meets an argument whose `__float__`, `__index__`
or `__eq__` (a dict key with the hash of a key the reader looks up) removes entries from that
container, often the only reference to an object the reader took out before. The reader must
hold what it took (or have copied its value) before any Python code runs: the call gives the
value it gives with a plain container, or an ordinary exception, and never reads freed memory
(run under `make sanitize`, a use after free is an AddressSanitizer failure).
"""

from datetime import date

import pytest

from korb._korb_ext import calendar, curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

D0, D1, D2, D5 = date(2025, 1, 2), date(2026, 1, 2), date(2027, 1, 4), date(2030, 1, 2)


class Strike:
    """A number whose first conversion runs `action` before answering."""

    def __init__(self, value, action):
        self.value, self.action = value, action

    def strike(self):
        action, self.action = self.action, None
        if action is not None:
            action()


class HostileFloat(Strike):
    def __float__(self):
        self.strike()
        return float(self.value)


class HostileIndex(Strike):
    def __index__(self):
        self.strike()
        return int(self.value)


class Collider:
    """A dict key with the hash of `text`: a lookup of `text` that meets it first compares the
    two, and the first comparison after `arm` runs `action`; it never equals `text` unless told
    to, so the lookup goes on to the real key."""

    def __init__(self, text, action, equal=False):
        self.text, self.action, self.equal, self.armed = text, action, equal, False

    def __hash__(self):
        return hash(self.text)

    def __eq__(self, other):
        if not self.armed:
            return self is other
        self.armed = False
        self.action()
        return self.equal


def collided(pairs, text, action, equal=False):
    """A dict of `pairs` with a Collider for `text` placed before the real key (so that lookups
    of `text` meet it first) and armed once the dict is built."""
    key = Collider(text, lambda: action(d), equal)
    d = {}
    for k, v in pairs:
        if k == text:
            d[key] = v if equal else None
            if equal:
                continue
        d[k] = v
    key.armed = True
    return d


def scrub(*keys):
    """An action on a dict that removes `keys` (the objects only the dict held are freed)."""
    return lambda d: [d.pop(k, None) for k in keys]


# ---- market data and instruments, each built fresh so that a container holds the only
# reference to it ----

def disc():
    return curves.DiscountCurve({D0: 1.0, D1: 0.97, D2: 0.94, D5: 0.86}, id="disc")


def forecast():
    return curves.DiscountCurve({D0: 1.0, D1: 0.96, D2: 0.92, D5: 0.83}, id="fore")


def one_free_node():
    return curves.DiscountCurve({D0: 1.0, D5: 0.86}, id="disc")


def irs():
    return I.PyInterestRateSwap(D0, D5, fixed_rate=3.0)


def bond():
    return I.PyBondInstrument("fixed_rate_bond", D0, D5, coupon=0.04, frequency="a")


def callable_bond():
    return I.PyCallableBond(bond(), [(date(2028, 1, 3), 100.0)])


def solved(solver):
    solver.iterate()
    return solver.get_curve(0).to_json()


def entry(target_action=None, index_action=None):
    """A solver entry dict whose target or curve index strikes the dict itself."""
    d = {}
    d["instrument"] = irs()
    d["target"] = HostileFloat(3.0, target_action and (lambda: target_action(d)))
    d["disc_curve_idx"] = HostileIndex(0, index_action and (lambda: index_action(d)))
    return d


def solver_entry_dict(action_on="target"):
    e = entry(**{f"{action_on}_action": scrub("instrument", "target", "disc_curve_idx")})
    return solved(S.PySolver([one_free_node()], [e]))


def solver_entry_collider():
    e = collided([("instrument", irs()), ("target", 3.0)], "target", scrub("instrument"))
    return solved(S.PySolver([one_free_node()], [e]))


def solver_entry_tuple():
    entries = []
    entries.append((irs(), HostileFloat(3.0, entries.clear), 0))
    return solved(S.PySolver([one_free_node()], entries))


def bootstrap_dict(action_on):
    e = entry(**{f"{action_on}_action": scrub("instrument", "target", "disc_curve_idx")})
    return S.bootstrap([one_free_node()], [e], 0, bracket_low=0.2, bracket_high=1.5).to_json()


def bootstrap_collider():
    e = collided([("instrument", irs()), ("target", 3.0)], "target", scrub("instrument"))
    return S.bootstrap([one_free_node()], [e], 0, bracket_low=0.2, bracket_high=1.5).to_json()


def curves_dict(method, instrument):
    """`method` of `instrument` on a {"disc", "forecast"} dict whose forecast lookup meets a key
    that removes the discount curve (its only reference) and then stands for "forecast"."""
    d = collided([("disc", disc()), ("forecast", forecast())], "forecast", scrub("disc"),
                 equal=True)
    return getattr(instrument, method)(d)


def curves_pair(method, instrument, kind):
    """`method` of `instrument` on a [forecast, disc] list or tuple (nothing runs Python code
    there; the pair's objects must still be held for the call)."""
    return getattr(instrument, method)(kind([forecast(), disc()]))


def nodes_dict():
    d = {}
    d[D0] = 1.0
    d[D1] = HostileFloat(0.97, lambda: d.clear())
    d[D2] = 0.94
    return curves.DiscountCurve(d).to_json()


def nodes_lists(hostile):
    dates, values = [D0, D1, D2], []
    if hostile:
        values.extend([1.0, HostileFloat(0.97, lambda: (dates.clear(), values.clear())), 0.94])
    else:
        values.extend([1.0, 0.97])
    return curves.DiscountCurve((dates, values)).to_json()


def smith_wilson(hostile):
    rates = []
    rates.extend([0.03, HostileFloat(0.035, rates.clear), 0.04] if hostile else [0.03, 0.035])
    return curves.SmithWilson([D1, D2, D5], rates, 0.042, 0.1, D0).to_json()


def fx_rates_dict(hostile):
    d = {}
    d["eurusd"] = HostileFloat(1.1, d.clear) if hostile else 1.1
    d["gbpusd"] = 1.3
    return fx.FXRates(d, D0).rate("eurgbp")


def set_fixings_dict(hostile):
    frn = I.PyBondInstrument("float_rate_note", D0, D5, spread=0.001, frequency="a")
    d = {}
    d[D0] = HostileFloat(0.03, d.clear) if hostile else 0.03
    d[D1] = 0.032
    frn.set_fixings(d)
    return [r.rate for r in frn.cashflows(disc())]


def delta_rows(hostile):
    s = S.PySolver([one_free_node()], [(irs(), 3.0)])
    rows = s.iterate().jacobian.tolist()
    if hostile:
        rows[0][0] = HostileFloat(rows[0][0], rows.clear)
    return s.delta(irs(), rows)


def amortization_list(hostile):
    amounts = []
    amounts.extend([1e5, HostileFloat(1e5, amounts.clear), 1e5] if hostile else [1e5, 1e5])
    return I.PyInterestRateSwap(D0, D5, fixed_rate=3.0, fixed_amortization=amounts).npv(disc())


def call_schedule(hostile):
    calls = []
    calls.append((date(2028, 1, 3), HostileFloat(100.0, calls.clear) if hostile else 100.0))
    if hostile:
        calls.append((date(2029, 1, 2), 100.0))
    return repr(I.PyCallableBond(bond(), calls))


def coupon_rates(hostile):
    rates = []
    rates.append((D0, HostileFloat(0.04, rates.clear) if hostile else 0.04))
    rates.append((D2, 0.05))
    return I.PyBondInstrument("step_up", D0, D5, frequency="a", coupon_rates=rates).price(disc())


def weekmask(hostile):
    days = []
    days.extend([5, HostileIndex(6, days.clear), 0] if hostile else [5, 6])
    cal = calendar.BusinessCalendar.new_custom([], days)
    return [cal.is_business_day(date(2025, 1, d)) for d in range(2, 9)]


def fitted_bonds(hostile):
    bonds = []

    class Wrapped:
        @property
        def _inner(self):
            bonds.clear()
            return bond()

    bonds.extend([Wrapped(), bond(), bond(), bond()] if hostile else [bond()])
    return curves.FittedBondCurve(bonds, [100.0] * 4, D0).rmse


def fixings_of_period(hostile):
    from korb._korb_ext import cashflows as cf

    weekends = calendar.BusinessCalendar.new_custom([], [5, 6])
    period = cf.FloatPeriod(D0, D1, D1, 1e6, weekends)
    d = {}
    d[D0] = HostileFloat(3.0, d.clear) if hostile else 3.0
    return period.npv(disc(), fixings=d)


def spread_nodes():
    d = {}
    d[D0] = HostileFloat(0.001, d.clear)
    d[D1] = 0.001
    return curves.SpreadCurve(disc().to_json(), d).discount_factor(D2)


def turn_of_year_bumps(hostile):
    d = {}
    d[date(2025, 12, 31)] = HostileFloat(10.0, d.clear) if hostile else 10.0
    d[date(2026, 12, 31)] = 10.0
    return curves.TurnOfYearCurve(disc().to_json(), d).discount_factor(D2)


def plain_solver_entry(entry):
    return lambda: solved(S.PySolver([one_free_node()], [entry()]))


def plain_bootstrap_entry():
    e = {"instrument": irs(), "target": 3.0}
    return S.bootstrap([one_free_node()], [e], 0, bracket_low=0.2, bracket_high=1.5).to_json()


def twin(f):
    """The hostile call and the plain call of what the reader reads from it."""
    return lambda: f(True), lambda: f(False)


# (label, hostile call, the plain call that must give the same outcome, or the exception (type,
# text) that the change of the container itself raises)
CASES = [
    ("PySolver dict entry: target empties the entry", lambda: solver_entry_dict("target"),
     plain_solver_entry(lambda: {"instrument": irs(), "target": 3.0})),
    ("PySolver dict entry: curve index empties the entry", lambda: solver_entry_dict("index"),
     plain_solver_entry(lambda: {"instrument": irs(), "target": 3.0})),
    ("PySolver dict entry: a key's __eq__ removes the instrument", solver_entry_collider,
     plain_solver_entry(lambda: {"instrument": irs(), "target": 3.0})),
    ("PySolver tuple entry: target empties the instrument list", solver_entry_tuple,
     plain_solver_entry(lambda: (irs(), 3.0, 0))),
    ("bootstrap dict: target empties the entry", lambda: bootstrap_dict("target"),
     plain_bootstrap_entry),
    ("bootstrap dict: curve index empties the entry", lambda: bootstrap_dict("index"),
     plain_bootstrap_entry),
    ("bootstrap dict: a key's __eq__ removes the instrument", bootstrap_collider,
     plain_bootstrap_entry),
    *[(f"{cls}.{m} curves dict: a key's __eq__ removes 'disc'",
       lambda m=m, make=make: curves_dict(m, make()),
       lambda m=m, make=make: getattr(make(), m)({"disc": disc(), "forecast": forecast()}))
      for cls, make, methods in [("PyInterestRateSwap", irs, ["npv", "rate", "float_leg_npv"]),
                                 ("PyBondInstrument", bond, ["price", "npv"]),
                                 ("PyCallableBond", callable_bond, ["npv", "rate"])]
      for m in methods],
    *[(f"PyInterestRateSwap.npv curves {kind.__name__}",
       lambda kind=kind: curves_pair("npv", irs(), kind),
       lambda: irs().npv({"disc": disc(), "forecast": forecast()})) for kind in (list, tuple)],
    ("DiscountCurve nodes dict emptied by a value",
     nodes_dict, (RuntimeError, "dictionary changed size during iteration")),
    ("SpreadCurve spread nodes emptied by a value", spread_nodes,
     (RuntimeError, "dictionary changed size during iteration")),
    ("DiscountCurve (dates, values) emptied by a value", *twin(nodes_lists)),
    ("SmithWilson rates list emptied by a rate", *twin(smith_wilson)),
    ("FXRates dict emptied by a rate", *twin(fx_rates_dict)),
    ("PyBondInstrument.set_fixings dict emptied by a rate", *twin(set_fixings_dict)),
    ("PySolver.delta rows emptied by an entry", *twin(delta_rows)),
    ("swap amortization list emptied by an amount", *twin(amortization_list)),
    ("PyCallableBond call schedule emptied by a price", *twin(call_schedule)),
    ("step-up bond coupon_rates emptied by a rate", *twin(coupon_rates)),
    ("BusinessCalendar.new_custom weekmask emptied by a day", *twin(weekmask)),
    ("FittedBondCurve bonds emptied by an _inner property", *twin(fitted_bonds)),
    ("FloatPeriod.npv fixings emptied by a fixing", *twin(fixings_of_period)),
    ("TurnOfYearCurve bumps emptied by a bump", *twin(turn_of_year_bumps)),
]


def outcome(call):
    """What a call gives: its value, or the type and text of what it raises (the module's
    internal error included)."""
    try:
        x = call()
    except BaseException as e:  # noqa: B036 - the internal error is a BaseException
        if isinstance(e, (KeyboardInterrupt, SystemExit)):
            raise
        return ("raises", type(e).__name__, str(e))
    if hasattr(x, "real") and hasattr(x, "vars"):
        return ("dual", x.real, list(x.vars))
    return ("value", x)


@pytest.mark.parametrize("hostile,expected", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_reader_holds_what_it_took(hostile, expected):
    if isinstance(expected, tuple):
        assert outcome(hostile) == ("raises", expected[0].__name__, expected[1])
    else:
        assert outcome(hostile) == outcome(expected)
