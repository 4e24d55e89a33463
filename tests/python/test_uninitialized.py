"""Objects made by `__new__` alone (their native value never built), passed anywhere.

Every class of every submodule (each submodule's `__all__`, so classes added later are
included) gives one such object; it goes through the object's own members and operators, every
argument of every callable of the modules, the one-argument methods of a valid instance of each
class, and every reader that looks inside containers or operators. Each use raises an ordinary
exception, never crashes; a reader of the object's own class raises TypeError.
"""

import inspect
import math
from datetime import date

import pytest

import korb._korb_ext as k
from conftest import is_internal_error
from korb._korb_ext import autodiff, calendar, cashflows as cf, curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

D0, D1, D2 = date(2025, 1, 2), date(2026, 1, 2), date(2027, 1, 4)
NOT_INITIALIZED = "object is not initialized"
# nanobind warns as it refuses a blank object as `self` of a bound method.
pytestmark = pytest.mark.filterwarnings("ignore:nanobind. attempted to access an uninitialized")


def public_members(module):
    return [getattr(module, name) for name in getattr(module, "__all__", [])]


def can_be_blank(cls):
    try:
        cls.__new__(cls)
    except TypeError:  # a class that Python code cannot instantiate at all
        return False
    return True


def classes():
    return [(f"{m}.{c.__name__}", c) for m in k.__all__ for c in public_members(getattr(k, m))
            if isinstance(c, type) and can_be_blank(c)]


def callables():
    """Every class and function of every submodule, by qualified name."""
    return [(f"{m}.{c.__name__}", c) for m in k.__all__ for c in public_members(getattr(k, m))
            if callable(c)]


def blank(cls):
    return cls.__new__(cls)


CLASSES = classes()
BLANK_IDS = [name for name, _ in CLASSES]


# ---- valid calls of each callable: every other argument valid, one replaced by the blank ----

def _dc():
    return curves.DiscountCurve({D0: 1.0, D1: 0.97, D2: 0.94}, id="usd")


def _two_nodes():
    return curves.DiscountCurve({D0: 1.0, D1: 0.97}, id="usd")


def _lc():
    return curves.LineCurve({D0: 0.02, D2: 0.025})


def _rates():
    return fx.FXRates({"eurusd": 1.1}, D0)


def _weekends():
    return calendar.BusinessCalendar.new_custom([], [5, 6])


def _schedule():
    return calendar.Schedule(D0, D1, "q")


def _irs():
    return I.PyInterestRateSwap(D0, D1)


VALID_CALLS = {
    "autodiff.Dual": lambda: (("x", 1.5), {}),
    "autodiff.Dual2": lambda: (("x", 1.5), {}),
    "calendar.BusinessCalendar": lambda: (("NYC",), {}),
    "calendar.Schedule": lambda: ((D0, D1, "q"), {"calendar": _weekends()}),
    "calendar.dcf": lambda: (("act360", D0, D1), {"calendar": _weekends(), "termination": D2}),
    "calendar.add_tenor": lambda: ((D0, "1M"), {"calendar": _weekends()}),
    "calendar.add_business_days": lambda: ((D0, 2, _weekends()), {}),
    "calendar.parse_date": lambda: (("2025-01-02",), {}),
    "calendar.previous_imm_cds_date": lambda: ((D0,), {}),
    "calendar.next_imm_cds_date": lambda: ((D0,), {}),
    "curves.DiscountCurve": lambda: (({D0: 1.0, D1: 0.97},), {"calendar": _weekends()}),
    "curves.LineCurve": lambda: (({D0: 0.02, D1: 0.025},), {"calendar": _weekends()}),
    "curves.CreditImpliedCurve": lambda: (({D0: 0.02},), {}),
    "curves.CompositeCurve": lambda: (([_dc(), _dc()],), {}),
    "curves.FXImpliedCurve": lambda: (("usd", "eur", _rates(), {"usd": D0}, _dc(), _dc()), {}),
    "curves.NelsonSiegel": lambda: ((0.03, -0.01, 0.01, 2.0, D0), {}),
    "curves.NelsonSiegelSvensson": lambda: ((0.03, -0.01, 0.01, 0.01, 2.0, 5.0, D0), {}),
    "curves.SmithWilson": lambda: (([D1, D2], [0.03, 0.035], 0.042, 0.1, D0), {}),
    "curves.ForwardCurve": lambda: (({D0: 0.0001, D1: 0.0001},), {"calendar": _weekends()}),
    "curves.SpreadCurve": lambda: ((_dc().to_json(), {D0: 0.001, D1: 0.001}), {}),
    "curves.TurnOfYearCurve": lambda: ((_dc().to_json(), {date(2025, 12, 31): 10}),
                                       {"calendar": _weekends()}),
    "curves.IRImpliedCurve": lambda: ((_dc(), D0, ["1Y"], _weekends()), {}),
    "cashflows.FixedPeriod": lambda: ((D0, D1, D1, 1e6, 4.0), {}),
    "cashflows.FloatPeriod": lambda: ((D0, D1, D1, 1e6, _weekends()), {}),
    "cashflows.IborPeriod": lambda: ((D0, D1, D1, 1e6, _weekends()), {}),
    "cashflows.ZeroFixedPeriod": lambda: ((D0, D1, D1, 1e6, 4.0), {}),
    "cashflows.ZeroFloatPeriod": lambda: ((D0, D1, D1, 1e6, _weekends()), {}),
    "cashflows.CashflowPeriod": lambda: ((D1, 1e6), {}),
    "cashflows.FixedLeg": lambda: ((_schedule(), 4.0, 1e6), {}),
    "cashflows.FloatLeg": lambda: ((_schedule(), 1e6, _weekends()), {}),
    "cashflows.ZeroFixedLeg": lambda: ((D0, D1, D1, 4.0, 1e6), {}),
    "cashflows.ZeroFloatLeg": lambda: ((D0, D1, D1, 1e6, _weekends()), {}),
    "cashflows.CustomLeg": lambda: (([cf.CashflowPeriod(D1, 1e6)],), {}),
    "instruments.PyInterestRateSwap": lambda: ((D0, D1), {"calendar": "nyc"}),
    "instruments.PyOvernightIndexedSwap": lambda: ((D0, D1), {"calendar": "nyc"}),
    "instruments.PyDeposit": lambda: ((D0, D1), {}),
    "instruments.PyForwardRateAgreement": lambda: ((D0, D1), {"calendar": "nyc"}),
    "instruments.PyZeroCouponSwap": lambda: ((D0, D2), {"calendar": "nyc"}),
    "instruments.PySingleBasisSwap": lambda: ((D0, D2), {"calendar": "nyc"}),
    "instruments.PyIRFuture": lambda: ((D0, D1), {}),
    "instruments.PyCapFloor": lambda: ((D0, D2), {"strike": 3.0, "vol": 20.0}),
    "instruments.PyBondInstrument": lambda: (("fixed", D0, D2), {"calendar": "nyc"}),
    "solver.PySolver": lambda: (([_dc()], [(_irs(), 3.0)]), {"fx_rates": _rates()}),
    "solver.bootstrap": lambda: (([_two_nodes()], [{"instrument": _irs(), "target": 3.0}], 0),
                                 {"bracket_low": 0.2, "bracket_high": 1.5}),
    "fx.FXPair": lambda: (("eurusd",), {}),
    "fx.FXRates": lambda: (({"eurusd": 1.1}, D0), {}),
    "fx.FXForwards": lambda: ((_rates(), {}), {}),
    "numerical.brent_solve": lambda: ((lambda x: x - 1.0, 0.0, 2.0), {}),
    "numerical.newton_raphson_solve": lambda: ((lambda x: (x - 1.0, 1.0), 0.0), {}),
    "numerical.discount_factor": lambda: ((0.03, 1.0, "continuous"), {}),
    "numerical.rate_from_df": lambda: ((0.97, 1.0, "continuous"), {}),
    "numerical.convert_rate": lambda: ((0.03, 1.0, "continuous", "annual"), {}),
}


def parameters(fn):
    try:
        return list(inspect.signature(fn).parameters.values())
    except (TypeError, ValueError):
        return []


def substituted_calls():
    """(label, thunk) for every parameter of every callable that has a valid call: the valid
    arguments with that one parameter given the blank object."""
    for name, fn in callables():
        if name not in VALID_CALLS:
            continue
        for position, p in enumerate(parameters(fn)):
            if p.kind in (p.VAR_POSITIONAL, p.VAR_KEYWORD):
                continue

            def call(x, name=name, fn=fn, p=p, position=position):
                args, kwargs = VALID_CALLS[name]()
                args = list(args)
                if position < len(args):
                    args[position] = x
                elif p.kind == p.POSITIONAL_ONLY:
                    return None
                else:
                    kwargs[p.name] = x
                return fn(*args, **kwargs)

            yield f"{name}({p.name}=...)", call


def valid_instances():
    """A valid instance of each class that has a valid call, by qualified name."""
    out = {}
    for name, cls in CLASSES:
        if name in VALID_CALLS:
            args, kwargs = VALID_CALLS[name]()
            out[name] = cls(*args, **kwargs)
    return out


# ---- readers inside containers and operators, with the classes whose blank they refuse -----

def _d():
    return autodiff.Dual("x", 1.5)


def _q():
    return autodiff.Dual2("x", 1.5)


ARITH = [("+", lambda a, b: a + b), ("-", lambda a, b: a - b), ("*", lambda a, b: a * b),
         ("/", lambda a, b: a / b)]
DUALS = ("autodiff.Dual", "autodiff.Dual2")
CURVE_CLASSES = ("curves.DiscountCurve", "curves.LineCurve")


def _solver():
    return S.PySolver([_dc()], [(_irs(), 3.0)])


def _jacobian():
    return _solver().iterate().jacobian


READERS = [
    # Dual and Dual2 operators, the blank on either side.
    *[(f"Dual {sym} blank", lambda x, op=op: op(_d(), x), DUALS) for sym, op in ARITH],
    *[(f"blank {sym} Dual", lambda x, op=op: op(x, _d()), DUALS) for sym, op in ARITH],
    *[(f"Dual2 {sym} blank", lambda x, op=op: op(_q(), x), DUALS) for sym, op in ARITH],
    *[(f"blank {sym} Dual2", lambda x, op=op: op(x, _q()), DUALS) for sym, op in ARITH],
    *[(f"float {sym} blank", lambda x, op=op: op(2.0, x), DUALS) for sym, op in ARITH],
    *[(f"blank {sym} float", lambda x, op=op: op(x, 2.0), DUALS) for sym, op in ARITH],
    ("blank ** 2", lambda x: x ** 2.0, DUALS),
    ("pow(blank, 2, 5)", lambda x: pow(x, 2.0, 5), DUALS),
    ("Dual ** blank", lambda x: _d() ** x, ()),
    ("pow(Dual, 2, blank)", lambda x: pow(_d(), 2.0, x), ()),
    # Node values and parameters.
    ("LineCurve node", lambda x: curves.LineCurve({D0: x, D1: 0.02}), DUALS),
    ("LineCurve second node", lambda x: curves.LineCurve({D0: _d(), D1: x}), ("autodiff.Dual",)),
    ("LineCurve Dual2 node", lambda x: curves.LineCurve({D0: _q(), D1: x}), ("autodiff.Dual2",)),
    ("DiscountCurve node", lambda x: curves.DiscountCurve({D0: 1.0, D1: x}), DUALS),
    ("DiscountCurve list nodes", lambda x: curves.DiscountCurve(([D0, D1], [x, x])), DUALS),
    ("DiscountCurve list second", lambda x: curves.DiscountCurve(([D0, D1], [_d(), x])),
     ("autodiff.Dual",)),
    ("ForwardCurve node", lambda x: curves.ForwardCurve({D0: x, D1: 0.0001}), DUALS),
    ("CreditImpliedCurve node", lambda x: curves.CreditImpliedCurve({D0: x}), DUALS),
    ("CreditImpliedCurve list", lambda x: curves.CreditImpliedCurve(([D0], [x])), DUALS),
    ("SpreadCurve node", lambda x: curves.SpreadCurve(_dc().to_json(), {D0: x}), DUALS),
    ("TurnOfYearCurve bump", lambda x: curves.TurnOfYearCurve(_dc().to_json(), {D1: x}), ()),
    *[(f"NelsonSiegel beta{i}", lambda x, i=i: curves.NelsonSiegel(
        *[x if j == i else v for j, v in enumerate((0.03, -0.01, 0.01))], 2.0, D0), DUALS)
      for i in range(3)],
    *[(f"NelsonSiegelSvensson beta{i}", lambda x, i=i: curves.NelsonSiegelSvensson(
        *[x if j == i else v for j, v in enumerate((0.03, -0.01, 0.01, 0.01))], 2.0, 5.0, D0),
       DUALS) for i in range(4)],
    ("SmithWilson rate", lambda x: curves.SmithWilson([D1], [x], 0.042, 0.1, D0), ()),
    ("FXRates rate", lambda x: fx.FXRates({"eurusd": x}, D0), ()),
    ("FXRates settlement", lambda x: fx.FXRates({"eurusd": 1.1}, x), ()),
    # Curves and FX rates read by other constructors.
    ("CompositeCurve first", lambda x: curves.CompositeCurve([x, _dc()]), CURVE_CLASSES),
    ("CompositeCurve second", lambda x: curves.CompositeCurve([_dc(), x]),
     ("curves.DiscountCurve",)),
    ("CompositeCurve of lines", lambda x: curves.CompositeCurve([_lc(), x]), ("curves.LineCurve",)),
    ("FXForwards rates", lambda x: fx.FXForwards(x, {}), ("fx.FXRates",)),
    ("FXForwards settlement", lambda x: fx.FXForwards(_rates(), {"usd": x}), ()),
    ("FXImpliedCurve fx_rates", lambda x: curves.FXImpliedCurve("usd", "eur", x, {}, _dc(), _dc()),
     ("fx.FXRates",)),
    ("FXImpliedCurve collateral", lambda x: curves.FXImpliedCurve("usd", "eur", _rates(), {}, x,
                                                                  _dc()), ("curves.DiscountCurve",)),
    ("FXImpliedCurve cashflow", lambda x: curves.FXImpliedCurve("usd", "eur", _rates(), {}, _dc(),
                                                                x), ("curves.DiscountCurve",)),
    ("IRImpliedCurve source", lambda x: curves.IRImpliedCurve(x, D0, ["1Y"], _weekends()),
     CURVE_CLASSES),
    ("PySolver curve", lambda x: S.PySolver([x], [(_irs(), 3.0)]), CURVE_CLASSES),
    ("PySolver instrument", lambda x: S.PySolver([_dc()], [(x, 3.0)]),
     ("instruments.PyInterestRateSwap", "instruments.PyOvernightIndexedSwap",
      "instruments.PyDeposit")),
    ("PySolver instrument dict", lambda x: S.PySolver([_dc()], [{"instrument": x, "target": 3.0}]),
     ("instruments.PyInterestRateSwap",)),
    ("PySolver fx_rates", lambda x: S.PySolver([_dc()], [(_irs(), 3.0)], fx_rates=x),
     ("fx.FXRates",)),
    ("PySolver pre_solvers", lambda x: S.PySolver([_dc()], [(_irs(), 3.0)], pre_solvers=[x]),
     ("solver.PySolver",)),
    ("bootstrap curve", lambda x: S.bootstrap([x], [{"instrument": _irs(), "target": 3.0}], 0),
     ("curves.DiscountCurve",)),
    ("bootstrap instrument",
     lambda x: S.bootstrap([_two_nodes()], [{"instrument": x, "target": 3.0}], 0),
     ("instruments.PyDeposit",)),
    ("PySolver.delta instrument", lambda x: _solver().delta(x, _jacobian().tolist()),
     ("instruments.PyInterestRateSwap",)),
    ("CustomLeg period", lambda x: cf.CustomLeg([cf.CashflowPeriod(D1, 1.0), x]),
     ("cashflows.FixedPeriod", "cashflows.CashflowPeriod")),
    ("FloatLeg calendar", lambda x: cf.FloatLeg(_schedule(), 1e6, x), ("calendar.BusinessCalendar",)),
    ("FixedLeg schedule", lambda x: cf.FixedLeg(x, 4.0, 1e6), ("calendar.Schedule",)),
    ("period npv", lambda x: cf.FixedPeriod(D0, D1, D1, 1e6, 4.0).npv(x), CURVE_CLASSES),
    ("leg npv", lambda x: cf.FixedLeg(_schedule(), 4.0, 1e6).npv(x), CURVE_CLASSES),
    ("swap npv list", lambda x: _irs().npv([_dc(), x]), ("curves.DiscountCurve",)),
    ("swap npv dict", lambda x: I.PyDeposit(D0, D1).npv({"disc": x, "forecast": _dc()}),
     ("curves.DiscountCurve",)),
    ("IRImpliedCurve bucket_delta",
     lambda x: curves.IRImpliedCurve(_dc(), D0, ["1Y"], _weekends()).bucket_delta(x),
     ("instruments.PyInterestRateSwap",)),
    ("union_cal", lambda x: _weekends().union_cal(x), ("calendar.BusinessCalendar",)),
    ("FXRates.convert value", lambda x: _rates().convert(x, "eur", "usd"), ()),
    ("FXRates.convert_positions", lambda x: _rates().convert_positions({"eur": x}, "usd"), ()),
]


class Foreign:
    """An object of no class of the module, to compare the blank with."""


def expect_ordinary_error_or_result(call):
    """Runs `call(blank)`: an error must be an ordinary exception, and one that names an object
    made by `__new__` alone must be a TypeError. An internal error is accepted only where a
    foreign object gives one too (a callable argument that is not callable, for one)."""
    try:
        call()
    except Exception as e:  # noqa: BLE001 - any ordinary error is fine here
        if NOT_INITIALIZED in str(e):
            assert isinstance(e, TypeError), repr(e)
    except BaseException as e:
        if not is_internal_error(e) or NOT_INITIALIZED in str(e):
            raise
        return e
    return None


def expect_like_a_foreign_object(use, x):
    """As expect_ordinary_error_or_result for `use(x)`; an internal error must also come from
    `use(Foreign())`."""
    error = expect_ordinary_error_or_result(lambda: use(x))
    if error is not None:
        with pytest.raises(type(error)):
            use(Foreign())


@pytest.mark.parametrize("name, cls", CLASSES, ids=BLANK_IDS)
def test_own_members_and_operators(name, cls):
    x = blank(cls)
    for attr in dir(cls):
        if attr.startswith("__") and attr not in ("__repr__", "__str__", "__float__", "__neg__",
                                                   "__len__", "__iter__", "__bool__"):
            continue
        if attr == "__init__":
            continue

        def use(attr=attr):
            member = getattr(x, attr)
            if callable(member):
                member()

        assert expect_ordinary_error_or_result(use) is None, (name, attr)
    for op in (lambda: x + x, lambda: x - 1.0, lambda: 1.0 - x, lambda: x * 2, lambda: 2 * x,
               lambda: x / 2.0, lambda: 2.0 / x, lambda: x ** 2.0, lambda: -x, lambda: float(x),
               lambda: repr(x), lambda: str(x), lambda: x == x, lambda: hash(x),
               lambda: x < x):
        assert expect_ordinary_error_or_result(op) is None, name


@pytest.mark.parametrize("name, cls", CLASSES, ids=BLANK_IDS)
def test_every_argument_of_every_callable(name, cls):
    x = blank(cls)
    for _, call in substituted_calls():
        expect_like_a_foreign_object(call, x)


@pytest.mark.parametrize("name, cls", CLASSES, ids=BLANK_IDS)
def test_one_argument_methods_of_valid_instances(name, cls):
    x = blank(cls)
    for obj in valid_instances().values():
        for attr in dir(obj):
            if attr.startswith("_"):
                continue
            member = getattr(obj, attr)
            if callable(member):
                expect_like_a_foreign_object(member, x)


@pytest.mark.parametrize("name, cls", CLASSES, ids=BLANK_IDS)
def test_readers_refuse_a_blank_of_their_class(name, cls):
    x = blank(cls)
    for label, use, refused in READERS:
        if name in refused:
            with pytest.raises(TypeError, match=NOT_INITIALIZED):
                use(x)
        else:
            expect_like_a_foreign_object(use, x)


def test_the_readers_named_in_the_table_exist():
    names = {name for name, _ in CLASSES}
    for label, _, refused in READERS:
        assert set(refused) <= names, label
    assert set(VALID_CALLS) <= {name for name, _ in callables()}


def test_a_blank_dual_in_arithmetic_is_a_type_error():
    d = autodiff.Dual("x", 1.0)
    with pytest.raises(TypeError, match="Dual object is not initialized"):
        d + autodiff.Dual.__new__(autodiff.Dual)
    with pytest.raises(TypeError, match="FXRates object is not initialized"):
        fx.FXForwards(fx.FXRates.__new__(fx.FXRates), {})
    # The valid operand is unchanged and still usable.
    assert math.isclose((d + 1.0).real, 2.0)
