"""The `calendar` argument of the instrument classes, and of the schedules, periods and legs: a
calendar name, a BusinessCalendar or None (Saturday and Sunday only), on which schedules,
payment dates and overnight fixings run."""
import json
import math
import re
from datetime import date, timedelta

import pytest

from curve_helpers import BASE, sloped
from korb._korb_ext import calendar as C
from korb._korb_ext import cashflows as cf
from korb._korb_ext import curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

NYC = C.BusinessCalendar("NYC")
CURVE = sloped()
SPOT = fx.FXRates({"usdbrl": 5.3}, BASE)
# Friday 4 July 2025 is a New York holiday; Monday the 7th is the next business day.
EFFECTIVE, JULY_3, JULY_4, JULY_7 = date(2025, 1, 6), date(2025, 7, 3), date(2025, 7, 4), \
    date(2025, 7, 7)


def ndirs(effective, termination, **kw):
    return I.NDIRS(effective, termination, "s", 3.4, 1e6, "act360", "act360",
                   "rfr_payment_delay", 0.1, "usd", "USDBRL", "BRL", **kw)


def rows_of(inst):
    """The cashflow rows of any of the classes below, on one curve."""
    if isinstance(inst, I.NDIRS):
        return inst.cashflows(CURVE, CURVE, CURVE, SPOT)
    if isinstance(inst, I.NDXCS):
        return inst.cashflows(CURVE, CURVE, CURVE, CURVE, SPOT)
    return inst.cashflows(CURVE)


# Each class that takes `calendar`, built from (effective, termination, keywords).
SCHEDULED = {
    "IRS": lambda e, t, **kw: I.PyInterestRateSwap(e, t, "s", **kw),
    "OIS": lambda e, t, **kw: I.PyOvernightIndexedSwap(e, t, "s", **kw),
    "SBS": lambda e, t, **kw: I.PySingleBasisSwap(e, t, "s", "s", **kw),
    "NDIRS": ndirs,
    "NDXCS": lambda e, t, **kw: I.NDXCS(e, t, "s", **kw),
    "bond": lambda e, t, **kw: I.PyBondInstrument("fixed", e, t, 0.04, modifier="mf", **kw),
}
UNADJUSTED = {
    "ZCS": lambda e, t, **kw: I.PyZeroCouponSwap(e, t, **kw),
    "FRA": lambda e, t, **kw: I.PyForwardRateAgreement(e, t, **kw),
}
EVERY_CLASS = {**SCHEDULED, **UNADJUSTED}


def last_coupon_payment(inst):
    return max(r.payment for r in rows_of(inst) if r.period_type != "Cashflow")


@pytest.mark.parametrize("make", SCHEDULED.values(), ids=SCHEDULED)
@pytest.mark.parametrize("calendar, paid", [
    (None, JULY_4),
    ("NYC", JULY_7),
    ("nyc", JULY_7),
    (NYC, JULY_7),
    (C.BusinessCalendar.new_custom(["2025-07-04"], [5, 6]), JULY_7),
    ("LDN", JULY_4),  # not a London holiday
])
def test_a_schedule_ending_on_a_holiday_pays_on_the_next_business_day(make, calendar, paid):
    assert last_coupon_payment(make(EFFECTIVE, JULY_4, calendar=calendar)) == paid


@pytest.mark.parametrize("name", ["IRS", "OIS", "SBS", "NDIRS"])
@pytest.mark.parametrize("calendar, paid", [(None, JULY_4), ("NYC", JULY_7)])
def test_payment_lags_count_business_days_of_the_calendar(name, calendar, paid):
    swap = SCHEDULED[name](EFFECTIVE, JULY_3, calendar=calendar, payment_lag=1)
    assert last_coupon_payment(swap) == paid


# Overnight fixings over Monday 30 June to Tuesday 8 July 2025, on a curve whose overnight rates
# (continuous, act365) differ day by day around the holiday.
START, END = date(2025, 6, 30), date(2025, 7, 8)
OVERNIGHT = curves.DiscountCurve(
    {START - timedelta(days=7) + timedelta(days=i):
     math.exp(-sum(0.02 + 0.03 * (k % 5) for k in range(i)) / 365) for i in range(20)}
    | {date(2026, 7, 1): 0.95}, convention="act365f")


def one_period(fixing_method):
    """A one-period instrument of each class that fixes overnight, by its fixing method."""
    kw = dict(fixing_method=fixing_method)
    return {
        "IRS": lambda **c: I.PyInterestRateSwap(START, END, "z", **kw, **c),
        "OIS": lambda **c: I.PyOvernightIndexedSwap(START, END, "z", **kw, **c),
        "SBS": lambda **c: I.PySingleBasisSwap(START, END, "z", "z",
                                               leg2_fixing_method=fixing_method, **kw, **c),
        "ZCS": lambda **c: I.PyZeroCouponSwap(START, END, **kw, **c),
        "FRA": lambda **c: I.PyForwardRateAgreement(START, END, **kw, **c),
    }


def next_business_day(day, is_business_day):
    day += timedelta(days=1)
    while not is_business_day(day):
        day += timedelta(days=1)
    return day


def business_days_back(day, n, is_business_day):
    while n > 0:
        day -= timedelta(days=1)
        n -= is_business_day(day)
    return day


def rate_of_period(lookback, is_business_day):
    """The period's rate by hand: each business day's night, weighted by its act360 days,
    compounds the curve's rate over the night of the business day `lookback` business days
    before it."""
    growth, day = 1.0, START
    while day < END:
        following = next_business_day(day, is_business_day)
        seen = business_days_back(day, lookback, is_business_day)
        rate = OVERNIGHT.forward_rate(seen, next_business_day(seen, is_business_day))
        growth *= 1 + rate * (following - day).days / 360
        day = following
    return (growth - 1) * 360 / (END - START).days


@pytest.mark.parametrize("method, lookback", [("rfr_payment_delay", 0), ("rfr_lookback_2", 2)])
@pytest.mark.parametrize("name", ["IRS", "OIS", "SBS", "ZCS", "FRA"])
def test_overnight_fixings_skip_the_holidays_of_the_calendar(method, lookback, name):
    weekdays = rate_of_period(lookback, lambda d: d.weekday() < 5)
    new_york = rate_of_period(lookback, NYC.is_business_day)
    assert new_york != pytest.approx(weekdays, rel=1e-6)
    for calendar, expected in ((None, weekdays), ("NYC", new_york), (NYC, new_york)):
        rows = one_period(method)[name](calendar=calendar).cashflows(OVERNIGHT)
        rates = [r.rate for r in rows if r.period_type == "Float"]
        assert rates and all(r == pytest.approx(expected, rel=1e-12) for r in rates), calendar


UNKNOWN = ("Unknown calendar name: '{}'. Use: 'NYC', 'LDN', 'TGT', 'TYO', 'SYD', 'ZUR', 'STK', "
           "'OSL', 'TRO', 'FED', 'WLG', 'MUM', 'MEX', 'BJS', 'NSW', 'SAO', 'SEL', 'TAI', 'MNL', "
           "'JAK', a BusinessCalendar, or None.")


@pytest.mark.parametrize("make", EVERY_CLASS.values(), ids=EVERY_CLASS)
def test_an_unknown_calendar_is_refused_and_other_types_are_not_read(make):
    for name in ("no such calendar", "", "NYC ", "weekends", "TA\u0131", "\u017fyd"):
        with pytest.raises(ValueError) as e:
            make(EFFECTIVE, JULY_4, calendar=name)
        assert str(e.value) == UNKNOWN.format(name)
    for wrong in (3, ["NYC"], b"NYC"):
        with pytest.raises(TypeError, match="^argument 'calendar': expected str, "
                                            "BusinessCalendar or None, not "):
            make(EFFECTIVE, JULY_4, calendar=wrong)


def listed_calendars(call):
    """The calendar codes the library lists when `call` refuses a name."""
    with pytest.raises(ValueError) as e:
        call("no such calendar")
    return re.findall(r"'([A-Z]{3})'", str(e.value))


def test_every_calendar_name_is_accepted():
    # The library's list: BusinessCalendar's and every instrument's are one, of twenty codes.
    names = listed_calendars(C.BusinessCalendar)
    assert len(set(names)) == len(names) == 20
    assert "twenty calendar names" in " ".join(I.PyOvernightIndexedSwap.__doc__.split())
    for make in EVERY_CLASS.values():
        assert listed_calendars(lambda name: make(EFFECTIVE, JULY_4, calendar=name)) == names
    for name in names:
        paid = last_coupon_payment(
            I.PyOvernightIndexedSwap(EFFECTIVE, JULY_4, "s", calendar=name.lower()))
        calendar = C.BusinessCalendar(name)
        assert calendar.is_business_day(paid)
        assert (paid == JULY_4) == calendar.is_business_day(JULY_4), name


# Figures of today's weekend-only calendar, taken before calendars were read: None, the
# argument left out and the same calendar built by hand give them to the bit.
E, T = date(2025, 1, 6), date(2030, 7, 4)
BEFORE = [
    (lambda **kw: I.PyOvernightIndexedSwap(E, T, "s", 3.0, 5e6, fixing_method="rfr_lookback_2",
                                           payment_lag=1, **kw),
     259004.48935998615, 4.041830060083291),
    (lambda **kw: I.PyInterestRateSwap(E, T, "q", 3.1, 7e6, payment_lag=2, **kw),
     323204.44487721473, 4.024043728656791),
    (lambda **kw: I.PyZeroCouponSwap(E, T, 3.0, 1e6, **kw), 58232.43620253191, 4.1159772120170635),
    (lambda **kw: I.PySingleBasisSwap(E, T, "q", "s", 1e6, 0.1, payment_lag=2, **kw),
     4968.207234275062, -0.09993717503318801),
    (lambda **kw: I.PyForwardRateAgreement(date(2025, 7, 3), date(2025, 10, 3), 1e6, 3.0, **kw),
     28.217680253927938, 0.029999999999999995),
]


@pytest.mark.parametrize("make, npv, rate", BEFORE)
@pytest.mark.parametrize("kw", [{}, {"calendar": None},
                                {"calendar": C.BusinessCalendar.new_custom([], [5, 6])}])
def test_no_calendar_keeps_the_weekend_only_figures_bit_for_bit(make, npv, rate, kw):
    inst = make(**kw)
    assert (inst.npv(CURVE), inst.rate(CURVE)) == (npv, rate)


@pytest.mark.parametrize("kw", [{}, {"calendar": None}])
def test_no_calendar_keeps_the_bond_figures_bit_for_bit(kw):
    bond = I.PyBondInstrument("fixed", date(2024, 5, 15), date(2034, 5, 15), 0.04, **kw)
    settle = date(2025, 7, 3)
    assert (bond.price(CURVE, settle), bond.accrued_interest(settle)) == \
        (96.98535878839819, 0.536986301369863)


def test_a_named_calendar_survives_the_solver_document():
    usd = curves.DiscountCurve({BASE: 1.0, date(2026, 1, 2): 1.0}, id="usd")

    def solver(calendar):
        ois = I.PyOvernightIndexedSwap(EFFECTIVE, JULY_4, "z", fixing_method="rfr_lookback_2",
                                       calendar=calendar)
        return S.PySolver([usd], [(ois, 3.0)])

    original, weekends = solver("NYC"), solver(None)
    text = original.to_json()
    read = S.PySolver.from_json(text)
    assert read.to_json() == text != weekends.to_json()
    doc = json.loads(text)["instruments"][0]["instrument"]["OIS"]
    assert doc["fixed_leg"]["periods"][0]["payment"] == "2025-07-07"
    assert "2025-07-04" in doc["float_leg"]["periods"][0]["calendar"]["holidays"]
    for s in (original, read, weekends):
        assert s.iterate().converged
    df = [s.get_curve(0).discount_factor(date(2025, 12, 1)) for s in (original, read, weekends)]
    assert df[0] == df[1] != df[2]


# The calendar submodule's functions and Schedule, and the cashflow periods and legs, read
# `calendar` by the instruments' rule: each figure below moves with New York's 4 July holiday.
# None is Saturday and Sunday only, except for a year fraction and a tenor, where it is no
# calendar at all (a bus252 year fraction and a business-day tenor then refuse it).
def overnight_npv(period):
    return period.npv(OVERNIGHT)


READERS = {
    "Schedule": lambda c: C.Schedule(EFFECTIVE, JULY_4, "Q", c, "following").adjusted_dates[-1],
    "add_business_days": lambda c: C.add_business_days(JULY_3, 1, c),
    "add_tenor": lambda c: C.add_tenor(JULY_3, "1B", c),
    "dcf": lambda c: C.dcf("bus252", JULY_3, JULY_7, c),
    "FloatPeriod": lambda c: overnight_npv(cf.FloatPeriod(START, END, END, 1e6, c)),
    "ZeroFloatPeriod": lambda c: overnight_npv(cf.ZeroFloatPeriod(START, END, END, 1e6, c)),
    "IborPeriod": lambda c: cf.IborPeriod(JULY_7, END, END, 1e6, c, fixing_lag=1).fixing_date(),
    "ZeroFloatLeg": lambda c: overnight_npv(cf.ZeroFloatLeg(START, END, END, 1e6, c)),
    # FloatLeg walks its schedule's calendar: the argument is read and checked only.
    "FloatLeg": lambda c: cf.FloatLeg(C.Schedule(START, END, "z"), 1e6, c).n_periods,
}
WITHOUT_CALENDAR = {"add_tenor": "Business day tenor requires a calendar",
                    "dcf": "calendar: convention 'bus252' needs a calendar, got None"}


@pytest.mark.parametrize("name", READERS)
def test_every_calendar_argument_takes_a_name_a_calendar_or_none(name):
    figure = READERS[name]
    by_name = figure("nyc")
    assert by_name == figure("NYC") == figure(NYC)
    weekends = figure(C.BusinessCalendar.new_custom([], [5, 6]))
    assert (by_name != weekends) == (name != "FloatLeg")
    if name in WITHOUT_CALENDAR:
        with pytest.raises(ValueError) as e:
            figure(None)
        assert str(e.value) == WITHOUT_CALENDAR[name]
    else:
        assert figure(None) == weekends
    with pytest.raises(ValueError) as e:
        figure("xyz")
    assert str(e.value) == UNKNOWN.format("xyz")
    with pytest.raises(TypeError, match="^argument 'calendar': expected str, BusinessCalendar "
                                        "or None, not int$"):
        figure(3)
