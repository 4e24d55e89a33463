import math
from datetime import date, datetime

import pytest
import QuantLib as ql

from conftest import internal_error
from finite_diff import check_derivatives
from korb._korb_ext import autodiff, calendar, cashflows as cf, curves
from option_names import CASHFLOW_FIXING_METHODS, DAY_COUNT_NAMES, unknown

BusinessCalendar, Schedule = calendar.BusinessCalendar, calendar.Schedule
Dual, Dual2 = autodiff.Dual, autodiff.Dual2

WEEKENDS = BusinessCalendar.new_custom([], [5, 6])
CURVE = curves.DiscountCurve({date(2024, 1, 1): 1.0, date(2028, 1, 1): 0.85})
# Linear discount factors give daily forwards that vary, so every fixing method differs.
SLOPED = curves.DiscountCurve({date(2024, 1, 1): 1.0, date(2024, 4, 1): 0.97,
                               date(2025, 1, 1): 0.80}, interpolation="linear")
CURVE_MESSAGE = ("curve must be a DiscountCurve, LineCurve, NelsonSiegel, NelsonSiegelSvensson, "
                 "or SmithWilson")
PERIOD_MESSAGE = ("Each period must be a FixedPeriod, FloatPeriod, IborPeriod, ZeroFixedPeriod, "
                  "ZeroFloatPeriod, or CashflowPeriod")
S, E = date(2024, 2, 1), date(2024, 5, 1)
FLOATER_TOLERANCE = 20.0  # two years on a million


def quarterly(start=date(2025, 1, 15), end=date(2026, 1, 15), cal=None):
    return Schedule(start, end, "q", calendar=cal)


def one_of_each():
    return [
        cf.FixedPeriod(S, E, E, 1e6, 4.0),
        cf.FloatPeriod(S, E, E, 1e6, WEEKENDS, spread=0.5),
        cf.IborPeriod(S, E, E, 1e6, WEEKENDS),
        cf.ZeroFixedPeriod(S, E, E, 1e6, 4.0),
        cf.ZeroFloatPeriod(S, E, E, 1e6, WEEKENDS),
        cf.CashflowPeriod(E, 1e6, "EUR"),
    ]


# ---- the submodule ---------------------------------------------------------------------

SIGNATURES = {
    "FixedPeriod": '(start, end, payment, notional, fixed_rate, convention="act360")',
    "FloatPeriod": '(start, end, payment, notional, calendar, spread=0.0, convention="act360", '
                   'fixing_method="rfr_payment_delay", spread_method="none_simple")',
    "IborPeriod": '(start, end, payment, notional, calendar, spread=0.0, convention="act360", '
                  'fixing_lag=2)',
    "ZeroFixedPeriod": '(start, end, payment, notional, fixed_rate, convention="act360")',
    "ZeroFloatPeriod": '(start, end, payment, notional, calendar, spread=0.0, '
                       'convention="act360", fixing_method="rfr_payment_delay", '
                       'spread_method="none_simple")',
    "CashflowPeriod": '(payment, notional, currency="USD")',
    "FixedLeg": '(schedule, fixed_rate, notional, convention="act360", currency="USD", '
                'payment_lag=None, amortization=None)',
    "FloatLeg": '(schedule, notional, calendar, spread=0.0, convention="act360", '
                'fixing_method="rfr_payment_delay", spread_method="none_simple", '
                'currency="USD", payment_lag=None, amortization=None)',
    "ZeroFixedLeg": '(start, end, payment, fixed_rate, notional, convention="act360", '
                    'currency="USD")',
    "ZeroFloatLeg": '(start, end, payment, notional, calendar, spread=0.0, convention="act360", '
                    'fixing_method="rfr_payment_delay", spread_method="none_simple", '
                    'currency="USD")',
    "CustomLeg": '(periods, currency="USD")',
    "CashflowRow": None,
}

METHODS = {
    "FixedPeriod": ["npv($self, curve)", "analytic_delta($self, curve)", "cashflow($self)"],
    "FloatPeriod": ["npv($self, curve, fixings=None)", "rate($self, curve, fixings=None)",
                    "analytic_delta($self, curve)"],
    "IborPeriod": ["npv($self, curve, fixings=None)", "analytic_delta($self, curve)",
                   "fixing_date($self)"],
    "ZeroFixedPeriod": ["npv($self, curve)", "analytic_delta($self, curve)", "cashflow($self)"],
    "ZeroFloatPeriod": ["npv($self, curve, fixings=None)", "analytic_delta($self, curve)"],
    "CashflowPeriod": ["npv($self, curve)", "cashflow($self)"],
    "FixedLeg": ["npv($self, curve)", "analytic_delta($self, curve)",
                 "cashflows($self, curve=None)"],
    "FloatLeg": ["npv($self, curve, fixings=None)", "analytic_delta($self, curve)",
                 "cashflows($self, curve=None, fixings=None)"],
    "ZeroFixedLeg": ["npv($self, curve)", "analytic_delta($self, curve)",
                     "cashflows($self, curve=None)"],
    "ZeroFloatLeg": ["npv($self, curve, fixings=None)", "analytic_delta($self, curve)",
                     "cashflows($self, curve=None, fixings=None)"],
    "CustomLeg": ["npv($self, curve, fixings=None)", "analytic_delta($self, curve)",
                  "cashflows($self, curve=None, fixings=None)"],
    "CashflowRow": [],
}


def test_submodule_lists_the_classes_in_order():
    assert cf.__all__ == list(SIGNATURES)


@pytest.mark.parametrize("name", SIGNATURES)
def test_class_signature_methods_and_slots(name):
    cls = getattr(cf, name)
    assert cls.__module__ == "korb._korb_ext.cashflows" and cls.__name__ == name
    assert cls.__text_signature__ == SIGNATURES[name]
    assert cls.__doc__ and not cls.__doc__.startswith(name + "(")
    for sig in METHODS[name]:
        method = getattr(cls, sig.split("(")[0])
        assert method.__text_signature__ == sig[sig.index("("):]
        assert method.__doc__ and not method.__doc__.startswith(sig)
    public = [m for m in vars(cls) if not m.startswith("_")]
    assert [m for m in public if callable(getattr(cls, m))] == [s.split("(")[0] for s in METHODS[name]]
    assert "__dict__" not in dir(cls) and "__weakref__" not in dir(cls)
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


# ---- parsers -------------------------------------------------------------------------------

# 2024-02-29 to 2024-07-31: 153 actual days; 152, 151 and 150 days in the three 30/360 forms.
DAY_COUNTS = [
    ("act360", 153 / 360), ("ACT_360", 153 / 360), ("Actual 360", 153 / 360),
    ("act-360", 153 / 360), ("act365f", 153 / 365), ("ACT-365-F", 153 / 365),
    ("Actual365Fixed", 153 / 365), ("act365.25", 153 / 365.25), ("act_365_25", 153 / 365.25),
    ("act364", 153 / 364), ("ActAct", 153 / 366), ("act_act_isda", 153 / 366),
    ("actual actual", 153 / 366), ("30/360", 152 / 360), ("thirty_360", 152 / 360),
    ("30E/360", 151 / 360), ("ThirtyE360", 151 / 360), ("30E/360 ISDA", 150 / 360),
    ("30e360isda", 150 / 360), ("1/1", 1.0), ("ONE", 1.0), ("1", 1.0),
]


@pytest.mark.parametrize("text, dcf", DAY_COUNTS)
def test_day_count_names(text, dcf):
    p = cf.FixedPeriod(date(2024, 2, 29), date(2024, 7, 31), date(2024, 7, 31), 1, -100,
                       convention=text)
    assert math.isclose(p.cashflow(), dcf, rel_tol=1e-15)


@pytest.mark.parametrize("text", ["ACT/360", "actual/360", "act365", "thirtye360isda",
                                  "business252", "30/360 us", ""])
def test_unknown_day_counts_quote_the_text(text):
    msg = unknown("day count convention", text, DAY_COUNT_NAMES)
    with pytest.raises(ValueError) as e:
        cf.FixedLeg(quarterly(), 4.0, 1e6, convention=text)
    assert str(e.value) == msg


def test_bus252_is_refused_since_periods_accrue_without_a_calendar():
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar, which "
                       "FixedPeriod does not pass to its year fractions$"):
        cf.FixedPeriod(S, E, E, 100, 5, "bus/252")


@pytest.mark.parametrize("method", ["rfr_payment_delay", "rfr_lockout_2",
                                    "rfr_payment_delay_average"])
def test_30e_360_isda_nights_across_february_end_match_quantlib(method):
    # The night ending on 28 February ends before the period's end, so that day is no
    # termination date and 30E/360 ISDA counts it as the 30th, as QuantLib's German 30/360 does.
    start, end = date(2025, 1, 15), date(2025, 4, 15)
    days = [date.fromordinal(n) for n in range(start.toordinal(), end.toordinal())]
    business = [d for d in days if d.weekday() < 5]
    fixings = {d: 2.0 + 0.01 * i for i, d in enumerate(business)}
    got = cf.FloatPeriod(start, end, end, 1e6, WEEKENDS, convention="30e/360isda",
                         fixing_method=method).rate(CURVE, fixings)
    ymd = lambda d: ql.Date(d.day, d.month, d.year)  # noqa: E731
    dc = ql.Thirty360(ql.Thirty360.German, ymd(end))
    steps = business + [end]
    weights = [dc.yearFraction(ymd(a), ymd(b)) for a, b in zip(steps, steps[1:])]
    rates = [fixings[d] / 100 for d in business]
    if method == "rfr_lockout_2":  # the last two nights take the rate of the night before them
        rates = rates[:-2] + [rates[-3]] * 2
    total = dc.yearFraction(ymd(start), ymd(end))
    if method == "rfr_payment_delay_average":
        want = sum(r * w for r, w in zip(rates, weights)) / total
    else:
        want = (math.prod(1 + r * w for r, w in zip(rates, weights)) - 1) / total
    assert got == pytest.approx(want, rel=1e-14, abs=0)
    # 30E/360 counts 28 February as the 28th: the weights differ, so would the rate.
    plain = cf.FloatPeriod(start, end, end, 1e6, WEEKENDS, convention="30e/360",
                           fixing_method=method).rate(CURVE, fixings)
    assert got != plain


def float_rate(method, **kw):
    return cf.FloatPeriod(S, E, E, 1e6, WEEKENDS, fixing_method=method, **kw).rate(SLOPED)


CANONICAL_METHODS = ["rfr_payment_delay", "rfr_observation_shift_2", "rfr_lockout_2",
                     "rfr_lookback_2", "rfr_payment_delay_average",
                     "rfr_observation_shift_average_2", "rfr_lockout_average_2",
                     "rfr_lookback_average_2", "rfr_lockout_3", "rfr_lockout_average_3",
                     "rfr_lookback_5", "rfr_observation_shift_average_3"]


def test_fixing_methods_with_counts_are_distinct():
    rates = [float_rate(m) for m in CANONICAL_METHODS]
    assert len(set(rates)) == len(rates)
    # A count of 0 observes each day's own rate.
    assert float_rate("rfr_lookback_0") == rates[0]
    assert float_rate("rfr_lookback_average_0") == rates[4]


@pytest.mark.parametrize("text, same_as", [
    ("RFR Payment Delay", "rfr_payment_delay"),
    ("rfr_observation_shift", "rfr_observation_shift_2"),
    ("RFR Lockout", "rfr_lockout_2"),
    ("rfr-lookback", "rfr_lookback_2"),
    ("rfr-lookback-5", "rfr_lookback_5"),
    ("rfr_payment_delay_average", "rfr_payment_delay_average"),
    ("RFR-Observation-Shift-Average", "rfr_observation_shift_average_2"),
    ("rfr_lockout_average", "rfr_lockout_average_2"),
    ("rfr lookback average", "rfr_lookback_average_2"),
    ("rfr_lockout_+3", "rfr_lockout_3"),
    ("rfr_lockout_average_03", "rfr_lockout_average_3"),
    ("rfr_observation_shift_average_3", "rfr_observation_shift_average_3"),
])
def test_fixing_method_aliases(text, same_as):
    assert float_rate(text) == float_rate(same_as)


@pytest.mark.parametrize("text", ["rfr_lockout_-3", "rfr_payment_delay_2", "rfr_lockout_",
                                  "rfr_lookback_2147483648", "rfr_lookback_ 2", "rfr_lookback2",
                                  "rfr_lockout_average_x", "payment_delay", ""])
def test_unknown_fixing_methods_quote_the_text(text):
    msg = unknown("fixing method", text, CASHFLOW_FIXING_METHODS)
    with pytest.raises(ValueError) as e:
        cf.ZeroFloatLeg(S, E, E, 1e6, WEEKENDS, fixing_method=text)
    assert str(e.value) == msg


@pytest.mark.parametrize("text, isda", [("none_simple", False), ("None Simple", False),
                                        ("NoneSimple", False), ("Simple", False),
                                        ("isda_compounding", True), ("ISDA-Compounding", True),
                                        ("ISDACompounding", True), ("ISDA", True)])
def test_spread_methods(text, isda):
    kw = dict(spread=50.0, spread_method=text)
    compounded = float_rate("rfr_payment_delay", spread=50.0, spread_method="isda")
    simple = float_rate("rfr_payment_delay") + 0.5
    assert float_rate("rfr_payment_delay", **kw) == pytest.approx(compounded if isda else simple,
                                                                  rel=1e-14)
    assert not math.isclose(compounded, simple, rel_tol=1e-3)


@pytest.mark.parametrize("text", ["none", "compounding", "isda compounding x"])
def test_unknown_spread_methods_quote_the_text(text):
    with pytest.raises(ValueError) as e:
        cf.FloatPeriod(S, E, E, 1e6, WEEKENDS, spread_method=text)
    assert str(e.value) == f"Unknown spread method: '{text}'. Use: 'none_simple', 'isda_compounding'"


def test_parsers_run_in_argument_order():
    with pytest.raises(ValueError, match="^Unknown day count"):
        cf.FloatPeriod(S, E, E, 1e6, WEEKENDS, convention="x", fixing_method="y",
                       spread_method="z")
    with pytest.raises(ValueError, match="^Unknown fixing method"):
        cf.FloatLeg(quarterly(), 1e6, WEEKENDS, fixing_method="y", spread_method="z",
                    amortization="w")
    with pytest.raises(ValueError, match="^Unknown spread method"):
        cf.FloatLeg(quarterly(), 1e6, WEEKENDS, spread_method="z", amortization="w")


def coupon_notionals(leg, kind="Fixed"):
    return [r.notional for r in leg.cashflows() if r.period_type == kind]


@pytest.mark.parametrize("amortization, notionals", [
    (None, [1000.0] * 4),
    ("none", [1000.0] * 4),
    ("NONE", [1000.0] * 4),
    ("constant_100", [1000.0, 900.0, 800.0, 700.0]),
    ("Constant_1E2", [1000.0, 900.0, 800.0, 700.0]),
    ("constant_+1e2", [1000.0, 900.0, 800.0, 700.0]),
    ("constant_-100", [1000.0, 1100.0, 1200.0, 1300.0]),
    ("constant_.5", [1000.0, 999.5, 999.0, 998.5]),
    ("percentage_10", [1000.0, 900.0, 810.0, 729.0]),
    ("PERCENTAGE_10.0", [1000.0, 900.0, 810.0, 729.0]),
    ((1e3, 9e2, 5e2, 1e2), [1000.0, 900.0, 500.0, 100.0]),
    ([1000, 900, True, 1], [1000.0, 900.0, 1.0, 1.0]),
    (range(1000, 600, -100), [1000.0, 900.0, 800.0, 700.0]),
])
def test_amortization_forms(amortization, notionals):
    leg = cf.FixedLeg(quarterly(), 4.0, 1000, amortization=amortization)
    assert coupon_notionals(leg) == pytest.approx(notionals, rel=1e-15)
    floating = cf.FloatLeg(quarterly(), 1000, WEEKENDS, amortization=amortization)
    assert coupon_notionals(floating, "Float") == coupon_notionals(leg)


GENERAL_AMORTIZATION = ("amortization must be None, a string ('constant_1000', 'percentage_5.0'), "
                        "or a list of notionals")


@pytest.mark.parametrize("amortization, msg", [
    ("percentage_", "Invalid percentage amortization: ''"),
    ("constant_abc", "Invalid constant amortization amount: 'abc'"),
    ("CONSTANT_1X", "Invalid constant amortization amount: '1x'"),
    ("constant_ 1", "Invalid constant amortization amount: ' 1'"),
    ("constant_1e", "Invalid constant amortization amount: '1e'"),
    ("constant_--1", "Invalid constant amortization amount: '--1'"),
    # Numbers that are not finite would make every notional after the first NaN.
    ("constant_nan", "Invalid constant amortization amount: 'nan'"),
    ("CONSTANT_-INF", "Invalid constant amortization amount: '-inf'"),
    ("constant_1e400", "Invalid constant amortization amount: '1e400'"),
    ("percentage_Infinity", "Invalid percentage amortization: 'infinity'"),
    ("percentage_nan", "Invalid percentage amortization: 'nan'"),
    ([1000.0, math.nan, 800.0, 700.0], "amortization notionals must be finite: item 1 is NaN"),
    ((1000.0, 900.0, 800.0, -math.inf), "amortization notionals must be finite: item 3 is -inf"),
    ("constant", "Unknown amortization: 'constant'. Use: None, 'constant_AMOUNT', "
                 "'percentage_PCT', or list of notionals"),
    ("Const_100", "Unknown amortization: 'Const_100'. Use: None, 'constant_AMOUNT', "
                  "'percentage_PCT', or list of notionals"),
    (["a"], GENERAL_AMORTIZATION),
    ([1.0, None], GENERAL_AMORTIZATION),
    (5, GENERAL_AMORTIZATION),
    ({1: 2.0}, GENERAL_AMORTIZATION),
    (iter([1.0]), GENERAL_AMORTIZATION),
])
def test_amortization_errors(amortization, msg):
    with pytest.raises(ValueError) as e:
        cf.FixedLeg(quarterly(), 4.0, 1000, amortization=amortization)
    assert str(e.value) == msg
    with pytest.raises(ValueError) as e:
        cf.FloatLeg(quarterly(), 1000, WEEKENDS, amortization=amortization)
    assert str(e.value) == msg


def test_amortization_list_of_the_wrong_length_is_refused():
    for notionals in ([100.0] * 5, [100.0] * 3, []):
        with pytest.raises(ValueError, match=r"^amortization must hold one notional per schedule "
                           r"period: got %d notionals for 4 periods$" % len(notionals)):
            cf.FixedLeg(quarterly(), 4.0, 100, amortization=notionals)


# ---- curve and fixings arguments -----------------------------------------------------------

ACCEPTED_CURVES = [
    CURVE,
    curves.LineCurve({date(2024, 1, 1): 1.0, date(2028, 1, 1): 0.85}),
    curves.NelsonSiegel(0.03, -0.01, 0.01, 1.5, date(2024, 1, 1)),
    curves.NelsonSiegelSvensson(0.03, -0.01, 0.01, 0.01, 1.5, 5.0, date(2024, 1, 1)),
    curves.SmithWilson([date(2026, 1, 1), date(2029, 1, 1)], [0.03, 0.035], 0.042, 0.1,
                       date(2024, 1, 1)),
]


@pytest.mark.parametrize("curve", ACCEPTED_CURVES, ids=lambda c: type(c).__name__)
def test_every_accepted_curve_prices(curve):
    p = cf.CashflowPeriod(date(2025, 7, 1), 100.0)
    assert p.npv(curve) == -100.0 * curve.discount_factor(date(2025, 7, 1))


def refused_curves():
    return [None, 1.0, "curve",
            curves.CompositeCurve([CURVE]),
            curves.CreditImpliedCurve({date(2024, 1, 1): 1.0, date(2028, 1, 1): 0.9})]


@pytest.mark.parametrize("call", [
    lambda c: cf.FixedPeriod(S, E, E, 1e6, 4.0).npv(c),
    lambda c: cf.FloatPeriod(S, E, E, 1e6, WEEKENDS).rate(c),
    lambda c: cf.IborPeriod(S, E, E, 1e6, WEEKENDS).analytic_delta(c),
    lambda c: cf.ZeroFixedPeriod(S, E, E, 1e6, 4.0).npv(curve=c),
    lambda c: cf.CashflowPeriod(E, 1e6).npv(c),
    lambda c: cf.FloatLeg(quarterly(), 1e6, WEEKENDS).npv(c, fixings=[1]),
    lambda c: cf.CustomLeg([]).analytic_delta(c),
    lambda c: cf.ZeroFixedLeg(S, E, E, 4.0, 1e6).cashflows(c if c is not None else 1.0),
])
def test_curve_arguments_are_refused_with_one_message(call):
    for curve in refused_curves():
        with pytest.raises(ValueError) as e:
            call(curve)
        assert str(e.value) == CURVE_MESSAGE
    # A curve object made by __new__ alone is of an accepted class, but holds no curve.
    with pytest.raises(TypeError, match="^DiscountCurve object is not initialized$"):
        call(curves.DiscountCurve.__new__(curves.DiscountCurve))


def test_fixings_dict_of_dates():
    # Mon 2024-01-08 with a lag of 2 weekday business days fixes on Thu 2024-01-04.
    p = cf.IborPeriod(date(2024, 1, 8), date(2024, 4, 8), date(2024, 4, 8), 1e6, WEEKENDS,
                      spread=0.25)
    assert p.fixing_date() == date(2024, 1, 4)
    df = CURVE.discount_factor(date(2024, 4, 8))
    fixed = df * (0.05 + 0.0025) * (91 / 360 * -1e6)
    assert p.npv(CURVE, {date(2024, 1, 4): 5.0}) == pytest.approx(fixed, rel=1e-14)
    # A datetime counts as its date; the later of two entries for one date wins.
    both = {date(2024, 1, 4): 4.0, datetime(2024, 1, 4, 12): 5}
    assert p.npv(CURVE, fixings=both) == p.npv(CURVE, {date(2024, 1, 4): 5.0})
    unfixed = p.npv(CURVE)
    assert unfixed != pytest.approx(fixed)
    for none_like in ({}, None, {date(2024, 1, 5): 5.0}):
        assert p.npv(CURVE, none_like) == unfixed


@pytest.mark.parametrize("fixings, error, msg", [
    ([(date(2024, 1, 4), 5.0)], ValueError, "fixings must be a dict {date: float}"),
    ("2024-01-04", ValueError, "fixings must be a dict {date: float}"),
    ({"2024-01-04": 5.0}, TypeError, None),
    ({date(2024, 1, 4): "5"}, TypeError, None),
    ({date(2024, 1, 4): None}, TypeError, None),
])
def test_fixings_errors(fixings, error, msg):
    p = cf.FloatPeriod(S, E, E, 1e6, WEEKENDS)
    with pytest.raises(error) as e:
        p.npv(CURVE, fixings)
    if msg:
        assert str(e.value) == msg
    else:
        assert "fixings" not in str(e.value)
    # The curve is read first.
    with pytest.raises(ValueError, match="^curve must be"):
        p.npv(None, fixings)


# ---- period classes ------------------------------------------------------------------------

@pytest.mark.parametrize("period, text", [
    (cf.FixedPeriod(date(2024, 1, 1), date(2024, 7, 1), date(2024, 7, 1), 100, 5),
     "FixedPeriod(2024-01-01 -> 2024-07-01, notional=100, rate=5)"),
    (cf.FloatPeriod(S, E, E, 1e6, WEEKENDS),
     "FloatPeriod(2024-02-01 -> 2024-05-01, notional=1000000, spread=0)"),
    (cf.FloatPeriod(S, E, E, -2.5e-7, WEEKENDS, 0.0001),
     "FloatPeriod(2024-02-01 -> 2024-05-01, notional=-0.00000025, spread=0.0001)"),
    (cf.IborPeriod(S, E, E, 1e6, WEEKENDS, fixing_lag=-3),
     "IborPeriod(2024-02-01 -> 2024-05-01, notional=1000000, lag=-3)"),
    (cf.ZeroFixedPeriod(S, E, E, 1e21, 4.5),
     "ZeroFixedPeriod(2024-02-01 -> 2024-05-01, notional=1000000000000000000000, rate=4.5)"),
    (cf.ZeroFloatPeriod(S, E, E, -0.0, WEEKENDS, -1e-3),
     "ZeroFloatPeriod(2024-02-01 -> 2024-05-01, notional=-0, spread=-0.001)"),
    (cf.CashflowPeriod(date(2025, 1, 2), 100),
     "CashflowPeriod(payment=2025-01-02, notional=100)"),
    # The shortest digits, then zeros: not the binary expansion 99999999999999991611392.
    (cf.CashflowPeriod(date(2025, 1, 2), 1e23),
     "CashflowPeriod(payment=2025-01-02, notional=100000000000000000000000)"),
])
def test_period_reprs(period, text):
    assert repr(period) == text


def test_fixed_and_cash_amounts():
    p = cf.FixedPeriod(date(2024, 1, 1), date(2024, 7, 1), date(2024, 7, 1), 100, 5)
    assert p.cashflow() == -2.5277777777777777
    crv = curves.DiscountCurve({date(2024, 1, 1): 1.0, date(2025, 1, 1): 0.96})
    expected = crv.discount_factor(date(2024, 7, 1)) * (182 / 360 * 100 * 5 / -100)
    assert math.isclose(p.npv(crv), expected, rel_tol=1e-15)
    cash = cf.CashflowPeriod(date(2025, 1, 2), 100)
    assert cash.cashflow() == -100.0
    assert cash.npv(CURVE) == CURVE.discount_factor(date(2025, 1, 2)) * -100.0
    z = cf.ZeroFixedPeriod(date(2024, 1, 1), date(2027, 1, 1), date(2027, 1, 3), 1e6, 3.0,
                           "one")
    assert z.cashflow() == (1.03 ** 1.0 - 1.0) * -1e6
    assert z.npv(CURVE) == CURVE.discount_factor(date(2027, 1, 3)) * z.cashflow()


def test_ibor_fixing_dates():
    start = date(2024, 1, 8)   # a Monday

    def fixing(lag):
        return cf.IborPeriod(start, E, E, 1.0, WEEKENDS, fixing_lag=lag).fixing_date()

    assert cf.IborPeriod(start, E, E, 1.0, WEEKENDS).fixing_date() == date(2024, 1, 4)
    assert fixing(-3) == date(2024, 1, 11)
    assert fixing(0) == start
    assert cf.IborPeriod(date(2024, 1, 6), E, E, 1.0, WEEKENDS, fixing_lag=0).fixing_date() \
        == start
    # A lag that moves the fixing date out of the date range is refused at construction.
    with pytest.raises(ValueError, match=r"^fixing_lag moves 2024-01-08 by 2147483648 business "
                       r"days, outside the dates 0001-01-01 to 9999-12-31$"):
        fixing(-2**31)


@pytest.mark.parametrize("make, kw", [
    (lambda **kw: cf.FloatPeriod(S, E, E, 1e6, WEEKENDS, **kw), dict(spread=None)),
    (lambda **kw: cf.FloatPeriod(S, E, E, 1e6, WEEKENDS, **kw), dict(fixing_method=None)),
    (lambda **kw: cf.ZeroFloatPeriod(S, E, E, 1e6, WEEKENDS, **kw), dict(spread_method=1)),
    (lambda **kw: cf.ZeroFloatLeg(S, E, E, 1e6, WEEKENDS, **kw), dict(spread=None)),
    (lambda **kw: cf.ZeroFloatLeg(S, E, E, 1e6, WEEKENDS, **kw), dict(currency=None)),
    (lambda **kw: cf.IborPeriod(S, E, E, 1e6, WEEKENDS, **kw), dict(convention=None)),
    (lambda **kw: cf.IborPeriod(S, E, E, 1e6, WEEKENDS, **kw), dict(fixing_lag=None)),
    (lambda **kw: cf.IborPeriod(S, E, E, 1e6, WEEKENDS, **kw), dict(fixing_lag=2.0)),
    (lambda **kw: cf.CashflowPeriod(E, 1.0, **kw), dict(currency=None)),
    (lambda **kw: cf.FixedLeg(quarterly(), 4.0, 1e6, **kw), dict(convention=None)),
])
def test_none_is_refused_where_the_default_is_a_value(make, kw):
    with pytest.raises(TypeError, match=next(iter(kw))):
        make(**kw)


@pytest.mark.parametrize("args, kw, error, name", [
    ((S, E, E, 1e6), {}, TypeError, "fixed_rate"),
    (("2024-02-01", E, E, 1e6, 4.0), {}, TypeError, "start"),
    ((S, E, datetime(2024, 5, 1), "1e6", 4.0), {}, TypeError, "notional"),
    ((S, E, E, 1e6, 4.0, "act360", 1), {}, TypeError, None),
    ((S, E, E, 1e6, 4.0), {"start": S}, TypeError, "start"),
    ((S, E, E, 1e6, 4.0), {"rate": 1}, TypeError, "rate"),
])
def test_period_argument_errors(args, kw, error, name):
    with pytest.raises(error) as e:
        cf.FixedPeriod(*args, **kw)
    if name:
        assert name in str(e.value)


def test_calendar_and_lag_arguments():
    with pytest.raises(TypeError, match="calendar"):
        cf.FloatPeriod(S, E, E, 1e6, 3)
    with pytest.raises(TypeError, match="calendar"):
        cf.ZeroFloatLeg(S, E, E, 1e6, b"NYC")
    with pytest.raises(OverflowError):
        cf.IborPeriod(date(2024, 1, 8), date(2024, 4, 8), date(2024, 4, 8), 1e6, WEEKENDS,
                      fixing_lag=2**31)
    assert "lag=-2000000" in repr(cf.IborPeriod(S, E, E, 1, WEEKENDS, fixing_lag=-2_000_000))
    with pytest.raises(ValueError, match="^fixing_lag moves"):
        cf.IborPeriod(S, E, E, 1, WEEKENDS, fixing_lag=-2**31)


def test_period_copies_its_calendar():
    cal = BusinessCalendar.new_custom(["2024-01-05"], [5, 6])
    p = cf.IborPeriod(date(2024, 1, 8), E, E, 1.0, cal)
    del cal
    assert p.fixing_date() == date(2024, 1, 3)


def test_float_npv_is_rate_times_accrual_discounted():
    p = cf.FloatPeriod(S, E, E, 1e6, WEEKENDS, 0.25, "act365f", "rfr_lookback_3", "isda")
    expected = p.rate(SLOPED) * (90 / 365 * -1e6) * SLOPED.discount_factor(E)
    assert p.npv(SLOPED) == pytest.approx(expected, rel=1e-14)
    assert p.npv(SLOPED, None) == p.npv(SLOPED)
    zero = cf.ZeroFloatPeriod(S, E, E, 1e6, WEEKENDS, 0.25, "act365f", "rfr_lookback_3", "isda")
    assert zero.npv(SLOPED) == p.npv(SLOPED)
    for period in (p, zero, cf.IborPeriod(S, E, E, 1e6, WEEKENDS, convention="act365f")):
        assert period.analytic_delta(SLOPED) == pytest.approx(
            SLOPED.discount_factor(E) * 90 / 365 * 1e6 / -10000, rel=1e-14)


def test_methods_take_curve_by_keyword_and_refuse_extras():
    p = cf.FloatPeriod(S, E, E, 1e6, WEEKENDS)
    assert p.npv(curve=SLOPED, fixings=None) == p.npv(SLOPED)
    with pytest.raises(TypeError):
        p.npv()
    with pytest.raises(TypeError):
        p.rate(SLOPED, None, None)
    with pytest.raises(TypeError):
        p.analytic_delta(SLOPED, fixings={})
    with pytest.raises(TypeError):
        cf.FixedPeriod(S, E, E, 1, 1).cashflow(SLOPED)


def test_objects_are_immutable():
    p = cf.FixedPeriod(S, E, E, 1e6, 4.0)
    with pytest.raises(TypeError):
        p.__init__(S, E, E, 2e6, 4.0)
    assert "notional=1000000," in repr(p)
    with pytest.raises(AttributeError):
        p.notional = 1
    leg = cf.FixedLeg(quarterly(), 4.0, 1e6)
    with pytest.raises(AttributeError):
        leg.n_periods = 1
    with pytest.raises(TypeError):
        cf.FixedPeriod.npv(leg, CURVE)


# ---- dual numbers --------------------------------------------------------------------------

def dual_curve(kind, a=1.0, b=0.85):
    return curves.DiscountCurve({date(2024, 1, 1): kind("a", a), date(2028, 1, 1): kind("b", b)})


LEG_CALLS = [
    lambda c: cf.FixedPeriod(S, E, E, 1e6, 4.0).npv(c),
    lambda c: cf.FloatPeriod(S, E, E, 1e6, WEEKENDS, spread=0.5).rate(c),
    lambda c: cf.ZeroFixedPeriod(S, E, E, 1e6, 4.0).npv(c),
    lambda c: cf.FloatLeg(quarterly(), 1e6, WEEKENDS).npv(c),
    lambda c: cf.FixedLeg(quarterly(), 4.0, 1e6).analytic_delta(c),
    lambda c: cf.CustomLeg(one_of_each()).npv(c),
    lambda c: cf.ZeroFloatLeg(S, E, E, 1e6, WEEKENDS).analytic_delta(c),
]


@pytest.mark.parametrize("call", LEG_CALLS)
@pytest.mark.parametrize("kind", [Dual, Dual2])
def test_results_follow_the_curves_numbers(call, kind):
    plain = call(CURVE)
    assert type(plain) is float
    d = call(dual_curve(kind))
    # The notional exchanges nearly cancel: allow for the rounding of the larger terms.
    assert type(d) is kind and d.real == pytest.approx(plain, rel=1e-12)
    assert set(d.vars) == {"a", "b"}


@pytest.mark.parametrize("call", LEG_CALLS[3:6])
def test_dual_results_match_finite_differences(call):
    def price(b, c):
        # The first node stays 1.0; the nodes after it carry the variables.
        nodes = {date(2024, 1, 1): b * 0.0 + 1.0, date(2025, 6, 1): b, date(2028, 1, 1): c}
        return call(curves.DiscountCurve(nodes))

    check_derivatives(price, [0.95, 0.85], Dual)


def test_rows_from_dual_curves_hand_out_new_objects():
    leg = cf.FixedLeg(quarterly(), 4.0, 1e6)
    row = leg.cashflows(dual_curve(Dual))[1]
    assert type(row.df) is Dual and type(row.npv) is Dual and type(row.cashflow) is float
    first, second = row.df, row.df
    assert first is not second
    assert (first.real, first.vars, list(first.gradient())) == \
        (second.real, second.vars, list(second.gradient()))


# ---- leg classes ---------------------------------------------------------------------------

def test_fixed_leg_prices_coupons_and_exchanges():
    leg = cf.FixedLeg(quarterly(), 4.0, 1e6, amortization="constant_1e5")
    assert repr(leg) == "FixedLeg(periods=4, currency='USD')" and leg.n_periods == 4
    rows = leg.cashflows(CURVE)
    assert [r.period_type for r in rows].count("Fixed") == 4
    assert len(rows) == 9 and [r.payment for r in rows] == sorted(r.payment for r in rows)
    assert leg.npv(CURVE) == pytest.approx(sum(r.npv for r in rows), rel=1e-12)
    coupons = [r for r in rows if r.period_type == "Fixed"]
    assert leg.analytic_delta(CURVE) == pytest.approx(
        sum(r.df * r.dcf * r.notional / -10000 for r in coupons), rel=1e-14)
    bare = leg.cashflows()
    assert [(r.period_type, r.payment, r.cashflow) for r in bare] == \
        [(r.period_type, r.payment, r.cashflow) for r in rows]
    assert all(r.df is None and r.npv is None for r in bare)
    assert leg.cashflows(None) and leg.cashflows(curve=None)[0].df is None


def test_payment_lag_and_currency():
    lagged = cf.FixedLeg(quarterly(), 4.0, 1e6, "act365f", "eur", 2)
    assert repr(lagged) == "FixedLeg(periods=4, currency='eur')"
    coupons = [r for r in lagged.cashflows() if r.period_type == "Fixed"]
    assert coupons[0].payment == date(2025, 4, 17) and coupons[0].currency == "eur"
    for none_like in (dict(payment_lag=None, amortization=None), {}):
        leg = cf.FixedLeg(quarterly(), 4.0, 1e6, **none_like)
        assert [r.payment for r in leg.cashflows()][1] == date(2025, 4, 15)
    with pytest.raises(OverflowError):
        cf.FixedLeg(quarterly(), 4.0, 1e6, payment_lag=-2**31 - 1)
    with pytest.raises(TypeError):
        cf.FixedLeg(quarterly(), 4.0, 1e6, payment_lag="2")


def test_float_leg_periods_take_the_schedules_calendar():
    holiday = BusinessCalendar.new_custom(["2025-04-16", "2025-04-17"], [5, 6])
    sch = quarterly(cal=holiday)
    a = cf.FloatLeg(sch, 1e6, WEEKENDS, 0.1, payment_lag=2, fixing_method="rfr_lookback_3")
    b = cf.FloatLeg(sch, 1e6, BusinessCalendar("NYC"), 0.1, payment_lag=2,
                    fixing_method="rfr_lookback_3")
    assert a.npv(SLOPED) == b.npv(SLOPED)
    assert [r.payment for r in a.cashflows()][1] == date(2025, 4, 21)
    assert repr(a) == "FloatLeg(periods=4, currency='USD')" and a.n_periods == 4
    with pytest.raises(TypeError, match="schedule"):
        cf.FloatLeg(None, 1e6, WEEKENDS)
    with pytest.raises(TypeError, match="calendar"):
        cf.FloatLeg(sch, 1e6, 3)


def test_zero_legs():
    fixed = cf.ZeroFixedLeg(S, E, E, 4.0, 1e6, currency="GBP")
    floating = cf.ZeroFloatLeg(S, E, E, 1e6, WEEKENDS)
    assert repr(fixed) == "ZeroFixedLeg(currency='GBP')"
    assert repr(floating) == "ZeroFloatLeg(currency='USD')"
    for leg in (fixed, floating):
        assert not hasattr(leg, "n_periods")
        rows = leg.cashflows(SLOPED)
        assert len(rows) == 3 and leg.npv(SLOPED) == pytest.approx(sum(r.npv for r in rows))
    period = cf.ZeroFixedPeriod(S, E, E, 1e6, 4.0)
    assert fixed.analytic_delta(SLOPED) == period.analytic_delta(SLOPED)


# A leg's exchanges are the principal of the side that pays its coupons: it borrows the first
# notional, repays each reduction when it happens and the rest at the end. A floater with its
# exchanges is then worth nothing on its own curve, whatever the amortization and the sign of the
# notional, up to the simple compounding of each day's rate (three days over a weekend): about
# four a year on a million at 4%.
CUSTOM = [1.0, 0.9, 0.9, 0.6, 0.6, 0.6, 0.2, 0.2]


@pytest.mark.parametrize("notional", [1e6, -1e6])
@pytest.mark.parametrize("amortization", [None, "constant_100000", "percentage_10", CUSTOM])
def test_a_floater_with_its_exchanges_is_worth_nothing_on_its_own_curve(amortization, notional):
    if amortization is CUSTOM:
        amortization = [notional * x for x in CUSTOM]
    leg = cf.FloatLeg(quarterly(end=date(2027, 1, 15)), notional, WEEKENDS, payment_lag=0,
                      amortization=amortization)
    assert abs(leg.npv(CURVE)) < FLOATER_TOLERANCE
    coupons = [r for r in leg.cashflows(CURVE) if r.period_type == "Float"]
    exchanges = [r for r in leg.cashflows(CURVE) if r.period_type == "Cashflow"]
    # Received first, then paid back in full.
    assert exchanges[0].cashflow == coupons[0].notional
    assert sum(r.cashflow for r in exchanges) == pytest.approx(0.0, abs=1e-9)
    assert -exchanges[-1].cashflow == coupons[-1].notional


@pytest.mark.parametrize("notional", [1e6, -1e6])
def test_a_zero_floater_with_its_exchanges_is_worth_nothing_on_its_own_curve(notional):
    leg = cf.ZeroFloatLeg(date(2025, 1, 15), date(2027, 1, 15), date(2027, 1, 15), notional,
                          WEEKENDS)
    assert abs(leg.npv(CURVE)) < FLOATER_TOLERANCE
    first, period, last = leg.cashflows(CURVE)
    assert (first.cashflow, last.cashflow) == (notional, -notional)


@pytest.mark.parametrize("notionals", [[1e6] * 8, [1e6 * x for x in CUSTOM]])
def test_a_floater_held_with_its_exchanges_is_quantlibs_bond_bought_at_issue(notionals):
    # The side receiving the coupons lends: a QuantLib bond on the same overnight coupons, whose
    # redemptions QuantLib derives from the notionals, bought at par on its issue date.
    start, end = date(2025, 1, 15), date(2027, 1, 15)

    def qd(d):
        return ql.Date(d.day, d.month, d.year)

    ql.Settings.instance().evaluationDate = qd(date(2024, 1, 1))
    ql_curve = ql.DiscountCurve([qd(date(2024, 1, 1)), qd(date(2028, 1, 1))], [1.0, 0.85],
                                ql.Actual365Fixed())
    handle = ql.YieldTermStructureHandle(ql_curve)
    index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), ql.WeekendsOnly(), ql.Actual360(), handle)
    schedule = ql.Schedule(qd(start), qd(end), ql.Period(ql.Quarterly), ql.WeekendsOnly(),
                           ql.ModifiedFollowing, ql.ModifiedFollowing, ql.DateGeneration.Backward,
                           False)
    coupons = ql.OvernightLeg(notionals, schedule, index, ql.Actual360(), ql.ModifiedFollowing,
                              [1.0], [0.005])
    bond = ql.Bond(0, ql.WeekendsOnly(), qd(start), coupons)
    bond.setPricingEngine(ql.DiscountingBondEngine(handle))
    bought = bond.NPV() - notionals[0] * ql_curve.discount(qd(start))
    leg = cf.FloatLeg(quarterly(end=end), -1e6, WEEKENDS, spread=0.5,
                      amortization=[-n for n in notionals])
    # QuantLib compounds each day's discount-factor ratio, korb the day's rate simply.
    assert leg.npv(CURVE) == pytest.approx(bought, abs=FLOATER_TOLERANCE)
    assert abs(bought) > 5000


def test_custom_leg_keeps_the_periods_in_order():
    periods = one_of_each()
    leg = cf.CustomLeg(tuple(reversed(periods)), "EUR")
    assert repr(leg) == "CustomLeg(periods=6, currency='EUR')" and leg.n_periods == 6
    coupons = sum(p.analytic_delta(SLOPED) for p in periods[:5])
    assert leg.analytic_delta(SLOPED) == pytest.approx(coupons, rel=1e-14)
    assert leg.npv(SLOPED) == pytest.approx(sum(p.npv(SLOPED) for p in periods), rel=1e-14)
    rows = leg.cashflows(SLOPED)
    # One payment date: the rows keep the leg's order.
    assert [r.period_type for r in rows] == ["Cashflow", "Float", "Fixed", "Float", "Float",
                                            "Fixed"]
    twice = cf.CustomLeg([periods[0], periods[0]])
    assert twice.npv(SLOPED) == 2 * periods[0].npv(SLOPED)
    ibor = cf.IborPeriod(S, E, E, 1e6, WEEKENDS)
    fixings = {ibor.fixing_date(): 3.0}
    assert cf.CustomLeg([ibor]).npv(SLOPED, fixings) == ibor.npv(SLOPED, fixings)


def test_cash_period_keeps_its_currency_in_a_custom_leg():
    rows = cf.CustomLeg([cf.CashflowPeriod(E, 1.0, "usd"), cf.FixedPeriod(S, E, E, 1, 1)],
                        "GBP").cashflows()
    assert [r.currency for r in rows] == ["usd", "GBP"]
    assert cf.CashflowPeriod(E, 1.0).npv(CURVE) == -CURVE.discount_factor(E)


def test_empty_custom_leg():
    leg = cf.CustomLeg([])
    assert repr(leg) == "CustomLeg(periods=0, currency='USD')" and leg.n_periods == 0
    assert type(leg.npv(CURVE)) is float and leg.npv(CURVE) == 0.0
    assert leg.analytic_delta(dual_curve(Dual)) == 0.0
    assert leg.cashflows() == [] and leg.cashflows(CURVE, {}) == []


@pytest.mark.parametrize("periods, error", [
    ("abc", TypeError),
    (None, TypeError),
    (cf.FixedPeriod(S, E, E, 1, 1), TypeError),
    ([cf.FixedPeriod(S, E, E, 1, 1), 1.0], ValueError),
    ([cf.FixedLeg(quarterly(), 1, 1)], ValueError),
    ([cf.FixedPeriod.__new__(cf.FixedPeriod)], TypeError),
])
def test_custom_leg_refuses_other_objects(periods, error):
    with pytest.raises(error) as e:
        cf.CustomLeg(periods)
    if error is ValueError:
        assert str(e.value) == PERIOD_MESSAGE


def test_uninitialised_objects_refuse_methods():
    p = cf.FixedPeriod.__new__(cf.FixedPeriod)
    with pytest.raises(TypeError, match="not initialized"):
        p.cashflow()
    with pytest.raises(TypeError, match="not initialized"):
        repr(cf.CustomLeg.__new__(cf.CustomLeg))


# ---- CashflowRow ---------------------------------------------------------------------------

ROW_COLUMNS = ["period_type", "start", "end", "payment", "currency", "notional", "fixing_rate",
               "rate", "spread", "dcf", "cashflow", "df", "npv", "settlement_amount", "fx_rate",
               "settlement_currency_label"]


def test_cashflow_row_columns():
    assert [n for n in vars(cf.CashflowRow) if not n.startswith("_")] == ROW_COLUMNS
    assert all(getattr(cf.CashflowRow, n).__doc__ for n in ROW_COLUMNS)
    leg = cf.CustomLeg([cf.FixedPeriod(date(2026, 3, 15), date(2026, 6, 15), date(2026, 6, 15),
                                       1e6, 4.0)])
    (row,) = leg.cashflows()
    assert repr(row) == "CashflowRow(type='Fixed', payment=2026-06-15, notional=1000000)"
    values = {n: getattr(row, n) for n in ROW_COLUMNS}
    assert values == dict(period_type="Fixed", start=date(2026, 3, 15), end=date(2026, 6, 15),
                          payment=date(2026, 6, 15), currency="USD", notional=1e6,
                          fixing_rate=None, rate=0.04, spread=0.0, dcf=92 / 360,
                          cashflow=values["cashflow"], df=None, npv=None,
                          settlement_amount=None, fx_rate=None, settlement_currency_label=None)
    assert type(row.cashflow) is float and type(row.start) is date
    (priced,) = leg.cashflows(CURVE)
    assert priced.df == CURVE.discount_factor(date(2026, 6, 15))
    assert priced.npv == pytest.approx(priced.df * priced.cashflow, rel=1e-15)


def test_cashflow_row_is_read_only_and_made_only_by_the_library():
    with pytest.raises(TypeError):
        cf.CashflowRow()
    with pytest.raises(TypeError):
        cf.CashflowRow.__new__(cf.CashflowRow)
    row = cf.FixedLeg(quarterly(), 4.0, 1e6).cashflows()[0]
    for name in ("notional", "other"):
        with pytest.raises(AttributeError):
            setattr(row, name, 1.0)
    with pytest.raises(AttributeError):
        del row.df
    assert row != cf.FixedLeg(quarterly(), 4.0, 1e6).cashflows()[0]


def test_float_rows_carry_the_fixing_rate():
    leg = cf.FloatLeg(quarterly(date(2024, 1, 15), date(2024, 7, 15)), 1e6, WEEKENDS, spread=0.1)
    rows = [r for r in leg.cashflows(SLOPED) if r.period_type == "Float"]
    assert all(type(r.fixing_rate) is float and r.spread == pytest.approx(0.001) for r in rows)
    assert [r.fixing_rate for r in cf.FloatLeg(quarterly(), 1e6, WEEKENDS).cashflows()
            if r.period_type == "Float"] == [None] * 4
