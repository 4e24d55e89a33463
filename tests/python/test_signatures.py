"""Text signatures of constructors and methods, as the documented interface prints them: each
comes from the class's parameter table, so a wrong name, default or marker shows here."""

import inspect
import json
from datetime import date
from pathlib import Path

import pytest

import korb._korb_ext as k
from korb._korb_ext import cashflows as cf, curves, instruments as I

CLASS_SIGNATURES = [
    (curves.ForwardCurve,
     'ForwardCurve(nodes, /, interpolation="flat_forward", id="forward_curve", '
     'convention="act365f", modifier="modified_following", calendar=None, t=None, '
     'endpoints="not_a_knot")'),
    (curves.SpreadCurve,
     'SpreadCurve(base_json, spread_nodes, /, mode="additive", spread_interpolation="linear", '
     'convention="act365f", id="spread_curve")'),
    (curves.TurnOfYearCurve,
     'TurnOfYearCurve(inner_json, bumps, /, convention="act365f", calendar=None, id="toy_curve")'),
    (curves.CompositeCurve, "CompositeCurve(curves, id=None)"),
    (curves.FXImpliedCurve,
     "FXImpliedCurve(cashflow_ccy, collateral_ccy, fx_rates, fx_settlements, collateral_curve, "
     "cashflow_curve, id=None)"),
    (curves.IRImpliedCurve,
     'IRImpliedCurve(source, ref_date, tenors, calendar, convention="act365f")'),
    (curves.FittedBondCurve,
     'FittedBondCurve(bonds, clean_prices, settlement, model="NS", *, convention="act365f", '
     'base_date=None, weights=None, initial_params=None, max_iter=None, func_tol=None, '
     'ufr=None, alpha=None, id="")'),
    (curves.CreditImpliedCurve,
     'CreditImpliedCurve(nodes, convention="act360", recovery_rate=0.4, id="credit_curve")'),
    (I.PyOvernightIndexedSwap,
     'PyOvernightIndexedSwap(effective, termination, frequency="a", fixed_rate=0.0, '
     'notional=1000000.0, convention="act360", float_convention="act360", '
     'fixing_method="rfr_payment_delay", spread=0.0, calendar=None, payment_lag=None, '
     'currency="USD", amortization=None, modifier="mf", stub="shortfront", '
     'compounding_method=None, lockout=None, lookback=None, fixed_amortization=None, '
     'float_amortization=None)'),
    (cf.FloatPeriod,
     'FloatPeriod(start, end, payment, notional, calendar, spread=0.0, convention="act360", '
     'fixing_method="rfr_payment_delay", spread_method="none_simple")'),
    (cf.FixedLeg,
     'FixedLeg(schedule, fixed_rate, notional, convention="act360", currency="USD", '
     'payment_lag=None, amortization=None)'),
]


@pytest.mark.parametrize("cls, text", CLASS_SIGNATURES, ids=lambda x: getattr(x, "__name__", ""))
def test_class_signature(cls, text):
    assert cls.__name__ + cls.__text_signature__ == text
    # The signature line is not repeated in the text that follows it.
    assert not (cls.__doc__ or "").startswith(cls.__name__ + "(")


# Curve methods carry "name($self, ...)" as their whole first docstring line.
METHOD_DOCS = [
    (curves.ForwardCurve, ["discount_factor($self, date)", "zero_rate($self, start, end)",
                           "forward_rate($self, start, end)", "to_json($self)", "from_json(s)"]),
    (curves.CompositeCurve, ["discount_factor($self, date)", "zero_rate($self, start, end)",
                             "forward_rate($self, start, end)", "shift($self, bp)",
                             "translate($self, days)", "to_json($self)", "from_json(s)"]),
    (curves.FittedBondCurve, ["pricing_errors($self)", "curve($self)"]),
    (curves.IRImpliedCurve, ["bucket_delta($self, instrument)", "tenor_labels($self)"]),
]


@pytest.mark.parametrize("cls, docs", METHOD_DOCS, ids=lambda x: getattr(x, "__name__", ""))
def test_method_docs(cls, docs):
    # The methods stand in the class in the documented order.
    names = [d[:d.index("(")] for d in docs]
    members = [n for n in vars(cls) if n in names]
    assert members == names
    for doc in docs:
        assert getattr(cls, doc[:doc.index("(")]).__doc__.split("\n")[0] == doc


def test_keyword_only_parameters_refuse_positions():
    with pytest.raises(TypeError, match="at most 4 positional arguments"):
        curves.FittedBondCurve([], [], None, "NS", "act365f")


# ---- every public callable -----------------------------------------------------------------

# For each public callable, the signature `inspect.signature` gives (null for the classes that
# Python cannot call). A new callable is added here with the signature of its parameter table;
# what its documentation must say is checked in test_docstrings.py.
TABLE = json.loads((Path(__file__).parent / "data" / "public_callables.json").read_text())


def public_callables(submodule):
    """(qualified name, object) of the public callables of one submodule: its classes and
    functions, then the methods and static methods of each class."""
    module = getattr(k, submodule)
    for name in module.__all__:
        obj = getattr(module, name)
        yield f"{submodule}.{name}", obj
        if isinstance(obj, type):
            for attr in vars(obj):
                member = getattr(obj, attr)
                if not attr.startswith("_") and callable(member):
                    yield f"{submodule}.{name}.{attr}", member


def test_the_table_covers_the_eight_submodules():
    assert k.__all__ == ["autodiff", "calendar", "curves", "cashflows", "instruments", "solver",
                         "fx", "numerical"]
    found = [name for sub in k.__all__ for name, _ in public_callables(sub)]
    assert found == list(TABLE)


@pytest.mark.parametrize("submodule", k.__all__)
def test_every_public_callable_has_its_signature(submodule):
    wrong = []
    for name, obj in public_callables(submodule):
        if name not in TABLE:
            wrong.append(f"{name}: not in data/public_callables.json")
            continue
        expected = TABLE[name]
        if expected is None:
            # No constructor: instances come from the library alone.
            with pytest.raises(TypeError):
                obj()
            continue
        try:
            signature = str(inspect.signature(obj))
        except ValueError as e:
            wrong.append(f"{name}: {e}")
            continue
        if signature != expected:
            wrong.append(f"{name}: signature {signature}")
        # A docstring that shows a signature shows the one that `inspect` reads: both come from
        # the callable's one parameter table.
        first = (obj.__doc__ or "").split("\n")[0]
        short = name.rsplit(".", 1)[1]
        if first.startswith(short + "(") and not isinstance(obj, type):
            if first != short + obj.__text_signature__:
                wrong.append(f"{name}: {first!r} beside {obj.__text_signature__!r}")
    assert wrong == []


def _curve():
    return curves.DiscountCurve({date(2025, 1, 2): 1.0, date(2030, 1, 2): 0.85}, id="c")


@pytest.mark.parametrize("make, method, values", [
    (_curve, "zero_rate", (date(2025, 1, 2), date(2028, 1, 2))),
    (_curve, "shift", (25.0,)),
    (lambda: I.PyBondInstrument("fixed_rate_bond", date(2025, 1, 2), date(2030, 1, 2),
                                coupon=0.04), "price_from_ytm", (0.05, date(2025, 1, 2))),
    (lambda: k.fx.FXRates({"eurusd": 1.1}, date(2025, 1, 2)), "convert",
     (100.0, "usd", "eur")),
])
def test_signatures_name_the_arguments_the_methods_take(make, method, values):
    # Every parameter that `inspect` reports is accepted under its name, and the call by
    # keywords gives what the call by position gives.
    obj = make()
    parameters = list(inspect.signature(getattr(type(obj), method)).parameters)[1:]
    by_position = getattr(obj, method)(*values)
    by_name = getattr(obj, method)(**dict(zip(parameters, values)))
    assert repr(by_name) == repr(by_position)
