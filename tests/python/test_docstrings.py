"""help() says what each public class, method, property and function is: a text follows the
signature line of every one, and the unit and sign traps of the field are named where they
bite."""

import inspect

import pytest

import korb._korb_ext as k


def public_members(submodule):
    """(qualified name, object) of a submodule's classes and functions, then each class's methods,
    static methods and properties."""
    module = getattr(k, submodule)
    for name in module.__all__:
        obj = getattr(module, name)
        yield f"{submodule}.{name}", obj
        if isinstance(obj, type):
            for attr, raw in vars(obj).items():
                if attr.startswith("_"):
                    continue
                member = getattr(obj, attr)
                if callable(member) or inspect.isgetsetdescriptor(raw):
                    yield f"{submodule}.{name}.{attr}", raw if not callable(member) else member


def text_after_signature(name, obj):
    """The lines of `__doc__` after the signature line (which some members repeat there)."""
    lines = (obj.__doc__ or "").split("\n")
    short = name.rsplit(".", 1)[1]
    if lines[0].startswith(short + "("):
        lines = lines[1:]
    return [line for line in lines if line.strip()]


@pytest.mark.parametrize("submodule", k.__all__)
def test_every_public_member_has_a_text_after_its_signature(submodule):
    bare = [name for name, obj in public_members(submodule) if not text_after_signature(name, obj)]
    assert bare == []


def test_the_walk_reaches_methods_static_methods_and_properties():
    names = {name for sub in k.__all__ for name, _ in public_members(sub)}
    assert {"curves.DiscountCurve.shift", "curves.DiscountCurve.from_json",
            "solver.PySolverResult.converged", "cashflows.CashflowRow.npv",
            "calendar.dcf"} <= names


def doc_of(path):
    obj = k
    for part in path.split("."):
        obj = getattr(obj, part)
    return " ".join(obj.__doc__.split())  # line breaks read as spaces


# What each text must say: units, signs and the conventions users get wrong.
STATED = [
    ("curves.CreditImpliedCurve", ["hazard rates", "not survival probabilities"]),
    ("curves.CreditImpliedCurve.shift", ["hazard rate", "basis points"]),
    ("curves.IRImpliedCurve.bucket_delta", ["derivative", "each sampled discount factor",
                                            "not a DV01"]),
    ("curves.DiscountCurve.shift", ["basis points"]),
    ("curves.DiscountCurve.zero_rate", ["continuously compounded", "decimal"]),
    ("instruments.PyBondInstrument.ytm", ["clean price"]),
    ("instruments.PyBondInstrument.price_from_ytm", ["dirty price"]),
    ("instruments.PyBondInstrument", ["coupon", "decimal"]),
    ("instruments.PyBondInstrument.z_spread", ["settlement"]),
    ("instruments.FXForward", ["first currency", "second currency"]),
    ("instruments.FXForward.npv", ["second currency", "zero at market"]),
    ("instruments.NDF", ["first currency", "second currency",
                         "positive notional buys the first currency"]),
    ("instruments.NDF.npv", ["discounted on `forecast_curve` when the pair's second currency"]),
    ("instruments.NDF.cashflows", ["+notional of the first currency", "do not add up"]),
    ("instruments.PyInterestRateSwap", ["positive notional pays the fixed leg", "percent"]),
    ("instruments.PyOvernightIndexedSwap", ["positive notional pays the fixed leg", "percent"]),
    ("instruments.CrossCurrencySwap", ["positive leg1_notional pays leg 1"]),
    ("instruments.CreditDefaultSwap", ["basis points", "positive notional buys protection"]),
    ("instruments.CreditDefaultSwap", ["`premium_accrued` (default True): a default also pays",
                                       "paid back, on today, the premium accrued to today"]),
    ("instruments.CreditDefaultSwap.upfront", ["clean", "without the premium accrued",
                                               "upfront x notional / 100 - accrued"]),
    ("instruments.PyInterestRateSwap", ["calendar", "BusinessCalendar", "ValueError"]),
    ("solver.PySolver", ["one entry per instrument"]),
    ("solver.PySolver.iterate", ["unchanged", "non-finite", "last finite curves"]),
    ("solver.PySolver.get_curve", ["calibrated"]),
    # Curves: what a node value is, and where a curve starts.
    ("curves.DiscountCurve", ["discount factors", "set to 1.0"]),
    ("curves.LineCurve", ["continuously compounded zero rates", "decimals"]),
    ("curves.CreditImpliedCurve", ["decimals per year",
                                   "`recovery_rate` (decimal) is stored only"]),
    ("curves.CreditImpliedCurve.survival_probability", ["1.0 on or before the first node date"]),
    ("curves.ForwardCurve", ["per calendar day", "no year fraction enters the discount factor"]),
    ("curves.SpreadCurve", ["continuously compounded decimals", "untagged `base_json`"]),
    ("curves.TurnOfYearCurve", ["basis points"]),
    ("curves.CompositeCurve", ["multiply their discount factors", "add their zero rates"]),
    ("curves.SmithWilson", ["ultimate forward rate", "Floats only"]),
    ("curves.FittedBondCurve", ["`clean_prices`", "inverse years to maturity"]),
    ("curves.IRImpliedCurve", ["keeps no reference to the source"]),
    ("fx.FXRates", ["units of the second currency per unit of the first", "spanning tree",
                    "`settlement` is stored only"]),
    ("fx.FXForwards.rate", ["the spot is not discounted from a spot date"]),
    ("calendar.dcf", ["required for bus252"]),
    # Periods and legs: percent rates and the payer's sign.
    ("cashflows.FixedPeriod", ["`fixed_rate` in percent", "a positive notional pays"]),
    ("cashflows.FloatPeriod", ["`spread` in percent", "a positive notional pays"]),
    ("cashflows.FixedLeg", ["`fixed_rate` in percent", "A positive notional pays the coupons",
                            "`payment_lag` in business days"]),
    ("cashflows.FloatLeg", ["`calendar` is checked only"]),
    ("cashflows.ZeroFixedPeriod", ["compounded annually"]),
    # Instruments: units, signs and what is stored only.
    ("instruments.PyDeposit", ["`rate` is a decimal", "curve's first date"]),
    ("instruments.PyIRFuture", ["a decimal rate", "`convexity_adjustment` is a decimal"]),
    ("instruments.PyIRFuture.npv", ["undiscounted"]),
    ("instruments.PyZeroCouponSwap", ["compounds annually", "a positive notional pays fixed"]),
    ("instruments.PySingleBasisSwap", ["the spread on the second",
                                       "a positive notional pays leg 1"]),
    ("instruments.PyCapFloor", ["strike in percent", "lognormal", "normal in decimal rate units",
                                "act/365F years from today"]),
    ("instruments.FXForward.rate", ["units of the second currency per unit of the first"]),
    ("instruments.FXForward", ["`currency` is stored only"]),
    ("instruments.NDIRS", ["settlement currency first", "percent"]),
    ("instruments.PyBondInstrument", ["evaluation date", "set_eval_date", "reported as 0.0",
                                      "`ex_div_days`", "accrued interest is negative"]),
    ("instruments.PyBondInstrument.price", ["clean price", "less the accrued interest"]),
    ("instruments.PyBondInstrument.accrued_interest", ["negative inside an ex-dividend window"]),
    ("instruments.PyCallableBond", ["Hull-White", "mean reversion", "short-rate volatility"]),
    # The date each figure is a value on: a price on the evaluation date, or a value today.
    ("instruments.PyCallableBond", ["prices are dirty prices on that date", "at least 0"]),
    ("instruments.PyCallableBond.tree_price", ["a dirty price on the bond's evaluation date"]),
    # Where the tree starts, where an exercise acts, and how the tree is refined.
    ("instruments.PyCallableBond", ["The tree starts today, on the discount curve's first date",
                                    "acts at the time point of its own date only",
                                    "add calls at a price no exercise reaches"]),
    ("instruments.PyCallableBond.oas", ["a dirty price on the bond's evaluation date",
                                        "pays nothing after that date", "is refused"]),
    ("instruments.PyCallableBond.npv", ["today (the discount curve's first date)"]),
    ("instruments.PyAssetSwap.npv", ["value today (the discount curve's first date)"]),
    ("instruments.PyAssetSwap.rate", ["over the annuity", "discounted to that date too"]),
    ("instruments.PyBondInstrument.asw_spread", ["over the annuity",
                                                 "discounted to that date too"]),
    ("solver.bootstrap", ["copied; the objects passed in never change"]),
    # Which flows a bond's table and value leave out, and what settlement_days does not do.
    ("instruments.PyBondInstrument.cashflows", ["every flow of the bond unless `future_only`",
                                                "paid on or before `eval_date`",
                                                "which npv counts"]),
    ("instruments.PyBondInstrument.npv", ["a flow paid on that date counts"]),
    ("instruments.PyBondInstrument.set_eval_date", [
        "npv leaves out the flows paid before it (one paid on it counts)",
        "cashflows lists every flow unless future_only=True"]),
    ("instruments.PyBondInstrument", ["`settlement_days` moves no settlement", "fixing lag",
                                      "`accrued_convention` (None: `convention`)",
                                      "a fixed coupon pays coupon / frequency",
                                      "the clean price steps at coupon dates"]),
    ("instruments.CrossCurrencySwap", ["`spread` is added to leg 1's overnight coupons",
                                       "with `fixed_rate` it is not read",
                                       "leg 2 takes no spread", "no figure reads them"]),
    ("instruments.NDXCS", ["`spread`, `initial_fx_rate` and `mtm_leg` as CrossCurrencySwap's"]),
    ("calendar.Schedule", ["Without `roll_day` the dates roll on `termination`'s day",
                           "whatever the stub", "The instruments take no roll day"]),
]


@pytest.mark.parametrize("path, phrases", STATED, ids=[p for p, _ in STATED])
def test_the_texts_state_units_and_signs(path, phrases):
    text = doc_of(path)
    assert [p for p in phrases if p not in text] == []
