"""Text signatures of constructors and methods, as the documented interface prints them: each
comes from the class's parameter table, so a wrong name, default or marker shows here."""

import pytest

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
    # Curve, period and leg classes document nothing beyond the signature.
    assert cls.__module__.endswith(".instruments") or not cls.__doc__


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
