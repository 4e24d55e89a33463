import datetime as dt

import pytest
import QuantLib as ql

import korb._korb_ext as k
from korb._korb_ext import calendar as C
from option_names import CALENDARS, DAY_COUNT_NAMES, unknown

D = dt.date
BusinessCalendar, Schedule = C.BusinessCalendar, C.Schedule
WEEKENDS = BusinessCalendar.new_custom([], [5, 6])


def dates(*texts):
    return [D.fromisoformat(t) for t in texts]


# ---- module, docstrings, signatures -------------------------------------------------------

def test_module_lists_classes_then_functions():
    assert C.__all__ == ["BusinessCalendar", "Schedule", "dcf", "add_tenor", "add_business_days",
                         "parse_date", "previous_imm_cds_date", "next_imm_cds_date"]
    for cls in (BusinessCalendar, Schedule):
        assert cls.__module__ == "korb._korb_ext.calendar"
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})
    assert BusinessCalendar.__text_signature__ == "(name)"
    assert BusinessCalendar.__doc__.startswith("Python-visible wrapper for BusinessCalendar.\n\n")
    assert Schedule.__text_signature__ == (
        '(effective, termination, frequency, calendar=None, adjuster="modified_following", '
        'roll_day=None, front_stub=None, back_stub=None, stub_inference="short_front", rule=None)')
    assert Schedule.__doc__.startswith("Python-visible wrapper for Schedule.\n\n")


@pytest.mark.parametrize("member, signature, doc", [
    (BusinessCalendar.new_custom, "(holidays, weekmask)",
     "Create a custom calendar with explicit holidays and weekend mask.\n\nArgs:\n"
     '    holidays: List of holiday dates as strings "YYYY-MM-DD"\n'
     "    weekmask: List of weekend day numbers (0=Mon, 5=Sat, 6=Sun)"),
    (BusinessCalendar.is_holiday, "($self, date)", "Check if a date is a holiday."),
    (BusinessCalendar.is_business_day, "($self, date)", "Check if a date is a business day."),
    (BusinessCalendar.bus_day_count, "($self, start, end)",
     "Count business days between start (inclusive) and end (exclusive)."),
    (BusinessCalendar.union_cal, "($self, other)",
     "Create a union calendar (settlement: holidays from either).\n\n"
     "`other`: a BusinessCalendar, one of the twenty calendar names that BusinessCalendar\n"
     "takes (such as 'NYC'), or None for Saturday and Sunday only; an unknown name raises\n"
     "ValueError."),
    (Schedule.has_front_stub, "($self)", "Whether the schedule has a front stub."),
    (Schedule.has_back_stub, "($self)", "Whether the schedule has a back stub."),
])
def test_method_signatures_and_docstrings(member, signature, doc):
    assert member.__text_signature__ == signature
    assert member.__doc__ == doc


def test_getter_docstrings():
    assert Schedule.unadjusted_dates.__doc__ == "Unadjusted period boundary dates."
    assert Schedule.adjusted_dates.__doc__ == "Adjusted period boundary dates."
    assert Schedule.n_periods.__doc__ == "Number of periods in the schedule."


@pytest.mark.parametrize("name, signature, summary", [
    ("dcf", "(convention, start, end, calendar=None, termination=None)",
     "Compute day count fraction between two dates."),
    ("add_tenor", "(date, tenor, calendar=None)", "Add a tenor to a date."),
    ("add_business_days", "(date, days, calendar)", "Add business days to a date."),
    ("parse_date", '(date_string, format="%Y-%m-%d")',
     "Parse a date string into a datetime.date object."),
    ("previous_imm_cds_date", "(date)",
     "Return the most recent 20th of Mar/Jun/Sep/Dec on or before the given date."),
    ("next_imm_cds_date", "(date)",
     "Return the next 20th of Mar/Jun/Sep/Dec on or after the given date."),
])
def test_function_signatures_and_docstrings(name, signature, summary):
    f = getattr(C, name)
    assert f.__text_signature__ == signature
    assert f.__doc__.split("\n\n")[0] == summary
    assert "Args:\n" in f.__doc__
    assert f.__module__ == "korb._korb_ext.calendar"


# ---- BusinessCalendar ---------------------------------------------------------------------

def test_named_calendars():
    nyc = BusinessCalendar("nyc")
    assert repr(nyc) == "BusinessCalendar('NYC')"
    assert repr(BusinessCalendar(name="bjs")) == "BusinessCalendar('BJS')"
    saturday = D(2025, 1, 25)
    assert not nyc.is_holiday(saturday) and BusinessCalendar("BJS").is_holiday(saturday)
    assert not nyc.is_business_day(saturday)
    assert not BusinessCalendar("BJS").is_business_day(saturday)
    assert BusinessCalendar("BJS").is_business_day(D(2025, 1, 26))
    assert not nyc.is_business_day(D(2025, 7, 4)) and nyc.is_business_day(D(2025, 7, 7))
    assert nyc.bus_day_count(D(2025, 6, 30), D(2025, 7, 7)) == 4
    assert nyc.bus_day_count(D(2025, 7, 7), D(2025, 6, 30)) == 0
    union = nyc.union_cal(BusinessCalendar("LDN"))
    assert repr(union) == "BusinessCalendar(custom)"
    assert not union.is_business_day(D(2025, 8, 25)) and not union.is_business_day(D(2025, 7, 4))
    assert nyc.is_business_day(D(2025, 8, 25))


@pytest.mark.parametrize("other", ["LDN", "ldn", BusinessCalendar("LDN")])
def test_union_takes_a_calendar_name_as_every_calendar_argument_does(other):
    # 2025-08-25 is a London holiday, 2025-07-04 a New York one: the union closes both.
    union = BusinessCalendar("NYC").union_cal(other)
    assert repr(union) == "BusinessCalendar(custom)"
    days = [D(2025, 1, 1) + dt.timedelta(days=i) for i in range(730)]
    nyc, ldn = BusinessCalendar("NYC"), BusinessCalendar("LDN")
    assert [union.is_business_day(d) for d in days] == [
        nyc.is_business_day(d) and ldn.is_business_day(d) for d in days]
    assert not union.is_business_day(D(2025, 8, 25)) and not union.is_business_day(D(2025, 7, 4))


def test_union_with_none_adds_the_weekend_and_an_unknown_name_is_refused():
    friday_only = BusinessCalendar.new_custom(["2025-06-04"], [4])
    union = friday_only.union_cal(None)
    week = [D(2025, 6, 2) + dt.timedelta(days=i) for i in range(7)]
    assert [union.is_business_day(d) for d in week] == [True, True, False, True, False, False,
                                                        False]
    with pytest.raises(ValueError) as e:
        WEEKENDS.union_cal("XYZ")
    # The words of every calendar argument.
    assert str(e.value) == unknown("calendar name", "XYZ",
                                   CALENDARS + ", a BusinessCalendar, or None.")


# Only ASCII letters are case-folded: a dotless i and a long s upper-case to ASCII letters in
# Unicode, yet "TA\u0131" is no way to write TAI.
@pytest.mark.parametrize("name", ["NY", "NYCX", "xyz", "", "Nyc ", "TA\u0131", "ta\u0131",
                                  "\u017fyd", "\u017fYD", "\uff2e\uff39\uff23", "NY\u0108"])
def test_unknown_calendar_name_quotes_the_text(name):
    with pytest.raises(ValueError) as e:
        BusinessCalendar(name)
    assert str(e.value) == f"Unknown calendar name: {name}. Use: {CALENDARS}"


def test_new_custom():
    cal = BusinessCalendar.new_custom(["2025-12-25"], [5, 6])
    assert repr(cal) == "BusinessCalendar(custom)"
    assert cal.is_holiday(D(2025, 12, 25)) and not cal.is_business_day(D(2025, 12, 25))
    assert not cal.is_holiday(D(2025, 12, 27)) and not cal.is_business_day(D(2025, 12, 27))
    none = BusinessCalendar.new_custom((), range(7))
    assert not any(none.is_business_day(D(2025, 6, d)) for d in range(1, 8))
    assert BusinessCalendar.new_custom(holidays=[], weekmask=[]).is_business_day(D(2025, 6, 7))


@pytest.mark.parametrize("text, description", [
    ("2025-13-01", "input is out of range"),
    ("2025-02-29", "input is out of range"),
    ("2025/12/25", "input contains invalid characters"),
    ("2025-12-25x", "trailing input"),
    ("2025-12", "premature end of input"),
])
def test_new_custom_refuses_bad_holiday_texts(text, description):
    with pytest.raises(ValueError) as e:
        BusinessCalendar.new_custom(["2025-01-01", text, "also bad"], [5, 6])
    assert str(e.value) == f"Invalid date '{text}': {description}"


@pytest.mark.parametrize("call, error, argument", [
    (lambda: BusinessCalendar.new_custom("2025-12-25", [5]), TypeError, "holidays"),
    (lambda: BusinessCalendar.new_custom([D(2025, 12, 25)], [5]), TypeError, "holidays"),
    (lambda: BusinessCalendar.new_custom([], [5.0]), TypeError, "weekmask"),
    (lambda: BusinessCalendar.new_custom([], 5), TypeError, "weekmask"),
    (lambda: BusinessCalendar.new_custom([], [256]), OverflowError, "weekmask"),
    (lambda: BusinessCalendar.new_custom([], [-1]), OverflowError, "weekmask"),
    (lambda: BusinessCalendar(3), TypeError, "name"),
    (lambda: WEEKENDS.is_holiday("2025-01-01"), TypeError, "date"),
    (lambda: WEEKENDS.bus_day_count(D(2025, 1, 1), None), TypeError, "end"),
    (lambda: WEEKENDS.union_cal(3), TypeError, "other"),
    (lambda: WEEKENDS.union_cal(["NYC"]), TypeError, "other"),
    (lambda: BusinessCalendar(), TypeError, "name"),
    (lambda: WEEKENDS.is_business_day(D(2025, 1, 1), D(2025, 1, 2)), TypeError, None),
])
def test_calendar_argument_errors(call, error, argument):
    with pytest.raises(error) as e:
        call()
    if argument:
        assert argument in str(e.value)


def test_calendar_objects_never_change_and_need_init():
    cal = BusinessCalendar("NYC")
    with pytest.raises(TypeError, match="already initialized"):
        cal.__init__("LDN")
    assert repr(cal) == "BusinessCalendar('NYC')"
    blank = BusinessCalendar.__new__(BusinessCalendar)
    with pytest.raises(TypeError, match="not initialized"):
        blank.is_business_day(D(2025, 1, 1))
    with pytest.raises(TypeError):
        C.add_business_days(D(2025, 1, 1), 1, blank)


# ---- Schedule -----------------------------------------------------------------------------

def test_schedule_basics_and_repr():
    s = Schedule(D(2025, 1, 15), D(2025, 7, 15), "q")
    assert repr(s) == "Schedule([2025-01-15, 2025-04-15, 2025-07-15], periods=2)"
    assert len(s) == s.n_periods == 2
    assert not s.has_front_stub() and not s.has_back_stub()
    assert s.unadjusted_dates == s.adjusted_dates == dates("2025-01-15", "2025-04-15", "2025-07-15")
    s.adjusted_dates.append(None)
    assert len(s.adjusted_dates) == 3
    monthly = Schedule(D(2025, 1, 15), D(2026, 1, 15), "M")
    assert repr(monthly) == "Schedule([2025-01-15, ..., 2026-01-15], periods=12)"
    four = Schedule(D(2025, 1, 15), D(2025, 4, 15), "M")
    assert repr(four) == "Schedule([2025-01-15, 2025-02-17, 2025-03-17, 2025-04-15], periods=3)"


def test_schedule_takes_a_copy_of_its_calendar_and_adjusts_with_it():
    nyc = BusinessCalendar("NYC")
    s = Schedule(D(2025, 4, 4), D(2025, 7, 4), "Q", calendar=nyc, adjuster="following")
    assert s.unadjusted_dates == dates("2025-04-04", "2025-07-04")
    assert s.adjusted_dates == dates("2025-04-04", "2025-07-07")
    default = Schedule(D(2025, 4, 4), D(2025, 7, 4), "Q", adjuster="following")
    assert default.adjusted_dates == dates("2025-04-04", "2025-07-04")


@pytest.mark.parametrize("kwargs, front, back, expected", [
    ({"front_stub": D(2025, 3, 15), "back_stub": D(2025, 9, 15)}, True, False,
     ["2025-01-10", "2025-03-15", "2025-06-15", "2025-09-15", "2025-12-15"]),
    ({"front_stub": D(2025, 3, 15)}, True, False,
     ["2025-01-10", "2025-03-15", "2025-06-15", "2025-09-15", "2025-12-15"]),
    ({"back_stub": D(2025, 10, 10), "roll_day": "10"}, False, True,
     ["2025-01-10", "2025-04-10", "2025-07-10", "2025-10-10", "2025-12-15"]),
])
def test_explicit_stubs(kwargs, front, back, expected):
    s = Schedule(D(2025, 1, 10), D(2025, 12, 15), "Q", **kwargs)
    assert (s.has_front_stub(), s.has_back_stub()) == (front, back)
    assert s.unadjusted_dates == dates(*expected)


@pytest.mark.parametrize("inference, expected, front, back", [
    ("short_front", ["2025-02-10", "2025-04-20", "2025-07-20"], True, False),
    ("long_front", ["2025-02-10", "2025-07-20"], True, False),
    ("short_back", ["2025-02-10", "2025-05-20", "2025-07-20"], False, True),
    ("long_back", ["2025-02-10", "2025-07-20"], False, True),
])
def test_stub_inference(inference, expected, front, back):
    s = Schedule(D(2025, 2, 10), D(2025, 7, 20), "Q", stub_inference=inference)
    assert s.unadjusted_dates == dates(*expected)
    assert (s.has_front_stub(), s.has_back_stub()) == (front, back)


def schedules_on_weekends(adjuster):
    """Schedules whose effective, stub or termination dates fall on and around weekends, so
    that their adjusted dates fall together with their neighbours'."""
    for e in (D(2025, 3, 14) + dt.timedelta(days=i) for i in range(4)):
        for t in (D(2025, 12, 12) + dt.timedelta(days=i) for i in range(4)):
            yield e, t, "M", {}
            yield e, t, "M", {"front_stub": e + dt.timedelta(days=1)}
            yield e, t, "D", {}
            yield e, t, "Z", {}
        for days in (1, 2):
            back = D(2025, 12, e.day)
            yield e, back + dt.timedelta(days=days), "M", {"back_stub": back, "roll_day": str(e.day)}


@pytest.mark.parametrize("adjuster", ["following", "modified_following", "preceding",
                                      "modified_preceding"])
def test_no_schedule_holds_a_period_of_no_time(adjuster):
    dropped = 0
    for e, t, frequency, kw in schedules_on_weekends(adjuster):
        s = Schedule(e, t, frequency, adjuster=adjuster, **kw)
        a = s.adjusted_dates
        assert all(x < y for x, y in zip(a, a[1:])), (e, t, frequency, kw)
        assert s.unadjusted_dates[0] == e and s.unadjusted_dates[-1] == t
        dropped += len(a) < len(Schedule(e, t, frequency, adjuster="actual", **kw).adjusted_dates)
    assert dropped > 0


def test_cds_rule_and_zero_coupon():
    cds = Schedule(D(2025, 3, 20), D(2025, 12, 20), "A", adjuster="following", rule="cds",
                   roll_day="eom", stub_inference="long_back")
    assert cds.unadjusted_dates == dates("2025-03-20", "2025-06-20", "2025-09-20", "2025-12-20")
    assert cds.adjusted_dates == dates("2025-03-20", "2025-06-20", "2025-09-22", "2025-12-20")
    z = Schedule(D(2025, 6, 7), D(2026, 6, 7), "Z", adjuster="following")
    assert z.unadjusted_dates == dates("2025-06-07", "2026-06-07")
    assert z.adjusted_dates == dates("2025-06-09", "2026-06-08")


@pytest.mark.parametrize("kwargs, message", [
    ({"termination": D(2025, 1, 10)}, "Effective date must be before termination date"),
    ({"termination": D(2025, 1, 10), "rule": "cds"},
     "Effective date must be before termination date"),
    ({"front_stub": D(2025, 3, 15), "back_stub": D(2025, 10, 15)},
     "Cannot generate regular schedule between stub dates"),
    ({"front_stub": D(2025, 9, 15), "back_stub": D(2025, 3, 15)},
     "Front stub must be before back stub"),
    ({"front_stub": D(2025, 2, 15)},
     "Cannot generate regular schedule from front stub to termination"),
    ({"back_stub": D(2025, 11, 10)},
     "Cannot generate regular schedule from effective to back stub"),
    ({"front_stub": D(2024, 12, 15)}, "Front stub must not be before effective date"),
    ({"back_stub": D(2026, 1, 15)}, "Back stub must not be after termination date"),
])
def test_schedule_errors(kwargs, message):
    args = {"effective": D(2025, 1, 10), "termination": D(2025, 12, 15), "frequency": "Q"} | kwargs
    with pytest.raises(ValueError) as e:
        Schedule(**args)
    assert str(e.value) == message


# The submodule's own option parsers, observed through what they select.
E, T = D(2025, 1, 15), D(2026, 1, 15)
DAILY_PERIODS = WEEKENDS.bus_day_count(E + dt.timedelta(days=1), T) + 1


@pytest.mark.parametrize("text, periods", [
    *[(t, DAILY_PERIODS) for t in ("D", "d", "DAILY", "Daily")],
    *[(t, 12) for t in ("M", "monthly", "MONTHLY")],
    *[(t, 4) for t in ("Q", "q", "Quarterly")],
    *[(t, 2) for t in ("S", "s", "SEMIANNUAL", "semi_annual", "Semi_Annual", "semi-annual")],
    *[(t, 1) for t in ("A", "annual", "ANNUALLY")],
    *[(t, 1) for t in ("Z", "zerocoupon", "ZERO_COUPON", "zero-coupon")],
])
def test_frequency_forms(text, periods):
    assert Schedule(E, T, text).n_periods == periods


# Weekends at the end, the start and the middle of a month: every rule gives other dates.
@pytest.mark.parametrize("texts, adjusted", [
    (("none", "actual", "ACTUAL"), ["2025-05-31", "2025-06-01", "2025-06-14", "2025-06-15"]),
    (("fol", "following", "Following"), ["2025-06-02", "2025-06-02", "2025-06-16", "2025-06-16"]),
    (("mf", "MF", "modfollowing", "mod_following", "modified_following", "Modified_Following"),
     ["2025-05-30", "2025-06-02", "2025-06-16", "2025-06-16"]),
    (("pre", "preceding", "PRE"), ["2025-05-30", "2025-05-30", "2025-06-13", "2025-06-13"]),
    (("mp", "modpreceding", "mod_preceding", "modified_preceding"),
     ["2025-05-30", "2025-06-02", "2025-06-13", "2025-06-13"]),
])
def test_adjuster_forms(texts, adjusted):
    # The first adjusted date of a zero-coupon schedule from each weekend day to a Tuesday.
    starts = [D(2025, 5, 31), D(2025, 6, 1), D(2025, 6, 14), D(2025, 6, 15)]
    for text in texts:
        firsts = [Schedule(s, s + dt.timedelta(days=3 if s.day in (31, 14) else 2), "Z",
                           adjuster=text).adjusted_dates[0] for s in starts]
        assert firsts == dates(*adjusted), text


@pytest.mark.parametrize("text", ["Short Front", "short-front", "SHORT_FRONT", "shortfront",
                                  "long front", "Long-Back", "short__back"])
def test_stub_inference_forms_accepted(text):
    Schedule(D(2025, 2, 10), D(2025, 7, 20), "Q", stub_inference=text)


@pytest.mark.parametrize("text, expected", [
    ("31", ["2025-01-15", "2025-04-30", "2025-07-31"]),
    ("+5", ["2025-01-15", "2025-04-05", "2025-07-05"]),
    ("EOM", ["2025-01-15", "2025-04-30", "2025-07-31"]),
    ("End_Of_Month", ["2025-01-15", "2025-04-30", "2025-07-31"]),
    ("IMM", ["2025-01-15", "2025-04-16", "2025-07-31"]),
    ("imm", ["2025-01-15", "2025-04-16", "2025-07-31"]),
])
def test_roll_day_forms(text, expected):
    s = Schedule(D(2025, 1, 15), D(2025, 7, 31), "Q", roll_day=text, stub_inference="short_back")
    assert s.unadjusted_dates[:3] == dates(*expected)


@pytest.mark.parametrize("option, text, message", [
    ("frequency", "semi annual",
     "Unknown frequency: 'semi annual'. Use: 'D', 'M', 'Q', 'S', 'A', 'Z'"),
    ("frequency", "W", "Unknown frequency: 'W'. Use: 'D', 'M', 'Q', 'S', 'A', 'Z'"),
    ("adjuster", "modified following",
     "Unknown adjuster: 'modified following'. Use: 'actual', 'following', 'modified_following', "
     "'preceding', 'modified_preceding'"),
    ("stub_inference", "front",
     "Unknown stub inference: 'front'. Use: 'short_front', 'long_front', 'short_back', "
     "'long_back'"),
    ("roll_day", "0", "Roll day must be between 1 and 31"),
    ("roll_day", "32", "Roll day must be between 1 and 31"),
    ("roll_day", "4294967295", "Roll day must be between 1 and 31"),
    *[("roll_day", t, f"Unknown roll day: '{t}'. Use: 'eom', 'imm', or a day number 1-31")
      for t in ("-1", " 5", "abc", "", "+", "4294967296", "5 ", "1.0")],
    ("rule", "CDS", "Unknown schedule rule: 'CDS'. Use: 'standard', 'cds'"),
    ("rule", "Standard", "Unknown schedule rule: 'Standard'. Use: 'standard', 'cds'"),
])
def test_option_messages(option, text, message):
    args = {"effective": D(2025, 1, 15), "termination": D(2025, 7, 15), "frequency": "Q",
            option: text}
    with pytest.raises(ValueError) as e:
        Schedule(**args)
    assert str(e.value) == message


@pytest.mark.parametrize("rule", [None, "standard", "cds"])
def test_rule_forms(rule):
    assert Schedule(D(2025, 3, 20), D(2025, 9, 20), "Q", rule=rule).n_periods == 2


def test_schedule_checks_types_first_then_parses_in_order():
    with pytest.raises(TypeError, match="rule"):
        Schedule(D(2025, 1, 15), D(2025, 7, 15), "x", rule=5)
    with pytest.raises(ValueError, match="frequency"):
        Schedule(D(2025, 1, 15), D(2025, 7, 15), "x", adjuster="x", roll_day="x")
    with pytest.raises(ValueError, match="adjuster"):
        Schedule(D(2025, 1, 15), D(2025, 7, 15), "Q", adjuster="x", roll_day="x")
    with pytest.raises(ValueError, match="roll day"):
        Schedule(D(2025, 1, 15), D(2025, 7, 15), "Q", roll_day="x", stub_inference="x")
    with pytest.raises(ValueError, match="stub inference"):
        Schedule(D(2025, 1, 15), D(2025, 7, 15), "Q", stub_inference="x", rule="x")
    with pytest.raises(ValueError, match="schedule rule"):
        Schedule(D(2025, 7, 15), D(2025, 1, 15), "Q", rule="x")


@pytest.mark.parametrize("kwargs, argument", [
    ({"effective": "2025-01-15"}, "effective"),
    ({"termination": None}, "termination"),
    ({"frequency": 4}, "frequency"),
    ({"calendar": 1}, "calendar"),
    ({"adjuster": None}, "adjuster"),
    ({"roll_day": 15}, "roll_day"),
    ({"front_stub": "2025-03-15"}, "front_stub"),
    ({"back_stub": 1}, "back_stub"),
    ({"stub_inference": None}, "stub_inference"),
    ({"rule": b"cds"}, "rule"),
    ({"other": 1}, "other"),
])
def test_schedule_type_errors_name_the_argument(kwargs, argument):
    args = {"effective": D(2025, 1, 15), "termination": D(2025, 7, 15), "frequency": "Q"} | kwargs
    with pytest.raises(TypeError, match=argument):
        Schedule(**args)


def test_schedule_positional_arguments_and_missing_ones():
    s = Schedule(D(2025, 1, 15), D(2025, 7, 15), "Q", None, "mf", None, None, None, "short_front",
                 None)
    assert len(s) == 2
    with pytest.raises(TypeError, match="frequency"):
        Schedule(D(2025, 1, 15), D(2025, 7, 15))


# ---- functions ----------------------------------------------------------------------------

# 2024-02-29 (last day of a leap February) to 2025-03-31: 396 days; the 30/360 family differs
# in its day values (29 or 30 at the start, 30 or 31 at the end).
START, END = D(2024, 2, 29), D(2025, 3, 31)
BUS_DAYS = WEEKENDS.bus_day_count(START, END)


@pytest.mark.parametrize("texts, expected", [
    (("act360", "Act 360", "act_360", "ACT-360", "actual360"), 396 / 360),
    (("act365f", "act365fixed", "Actual 365 Fixed"), 396 / 365),
    (("act365.25", "act36525", "Act_365_25"), 396 / 365.25),
    (("act364", "actual364"), 396 / 364),
    (("actact", "actactisda", "Act Act ISDA", "actualactual", "actualactualactual"),
     89 / 365 + (307 / 366 + 0)),
    (("30/360", "30360", "thirty360", "Thirty_360"), 2 / 360 + (1 / 12 + 1)),
    (("30e360", "30e/360", "thirtye360", "30E/360"), 1 / 360 + (1 / 12 + 1)),
    (("30e/360isda", "30e360isda", "thirtye360isda", "30E/360 ISDA"), 0 / 360 + (1 / 12 + 1)),
    (("bus252", "bus/252", "business252", "BUS 252"), BUS_DAYS / 252),
    (("one", "1", "1/1", "ONE"), 1.0),
])
def test_dcf_convention_forms(texts, expected):
    for text in texts:
        assert C.dcf(text, START, END, WEEKENDS, END) == expected, text


@pytest.mark.parametrize("text", ["ACT/360", "act/360", "actual/actual", "act365", "30/360e", ""])
def test_dcf_refuses_unknown_conventions(text):
    with pytest.raises(ValueError) as e:
        C.dcf(text, START, END)
    assert str(e.value) == unknown("day count convention", text, DAY_COUNT_NAMES)


def test_dcf_options():
    assert C.dcf("Act 360", D(2025, 1, 1), D(2025, 7, 1)) == 181 / 360
    with pytest.raises(ValueError,
                       match="^calendar: convention 'bus252' needs a calendar, got None$"):
        C.dcf("bus252", D(2025, 1, 6), D(2025, 1, 13))
    assert C.dcf("bus252", D(2025, 1, 6), D(2025, 1, 13), calendar=WEEKENDS) == 5 / 252
    with pytest.raises(ValueError, match=r"^termination: convention '30e/360isda' needs a "
                       r"termination date for a year fraction ending on the last day of February "
                       r"\(2025-02-28\), got None$"):
        C.dcf("30e/360isda", D(2024, 8, 31), D(2025, 2, 28))
    assert C.dcf("30e/360isda", D(2024, 8, 31), D(2025, 2, 28), termination=D(2025, 3, 31)) == 0.5
    with pytest.raises(TypeError, match="calendar"):
        C.dcf("act360", START, END, calendar=WEEKENDS.is_holiday)
    with pytest.raises(TypeError, match="termination"):
        C.dcf("act360", START, END, termination="2025-01-01")


def test_add_tenor_and_business_days():
    nyc = BusinessCalendar("NYC")
    assert C.add_tenor(D(2024, 1, 31), " 1m ") == D(2024, 2, 29)
    assert C.add_tenor(D(2025, 7, 3), "1B", nyc) == D(2025, 7, 7)
    assert C.add_tenor(D(2025, 7, 3), "-2y", calendar=None) == D(2023, 7, 3)
    for tenor, message in [("3B", "Business day tenor requires a calendar"),
                           ("3Q", "Unknown tenor suffix: Q. Use: 'Y', 'M', 'W', 'D', 'B'"),
                           ("M", "Invalid number in tenor: "),
                           ("  ", "Empty tenor string")]:
        with pytest.raises(ValueError) as e:
            C.add_tenor(D(2025, 1, 1), tenor)
        assert str(e.value) == message
    assert C.add_business_days(D(2025, 7, 3), 1, nyc) == D(2025, 7, 7)
    assert C.add_business_days(D(2025, 6, 7), -1, WEEKENDS) == D(2025, 6, 6)
    assert C.add_business_days(D(2025, 6, 7), days=0, calendar=WEEKENDS) == D(2025, 6, 9)
    for days in (2**31, -2**31 - 1):
        with pytest.raises(OverflowError, match="days"):
            C.add_business_days(D(2025, 1, 1), days, nyc)
    with pytest.raises(TypeError, match="calendar"):
        C.add_business_days(D(2025, 1, 1), 1, 1.0)
    with pytest.raises(TypeError, match="days"):
        C.add_business_days(D(2025, 1, 1), 1.0, nyc)


def test_leaving_the_date_range_is_an_error_naming_the_tenor():
    assert C.add_tenor(D(9999, 12, 30), "1D") == D(9999, 12, 31)
    with pytest.raises(ValueError, match=r"^tenor moves 9999-12-31 by 1 days, outside the dates "
                       r"0001-01-01 to 9999-12-31$"):
        C.add_tenor(D(9999, 12, 31), "1D")


@pytest.mark.parametrize("text, pattern, expected", [
    ("31/01/2025", "%d/%m/%Y", D(2025, 1, 31)),
    ("2025-01-31", None, D(2025, 1, 31)),
    ("Jan 31, 2025", "%b %d, %Y", D(2025, 1, 31)),
    ("2025-032", "%Y-%j", D(2025, 2, 1)),
    ("20250131 10:30", "%Y%m%d %H:%M", D(2025, 1, 31)),
])
def test_parse_date(text, pattern, expected):
    parsed = C.parse_date(text) if pattern is None else C.parse_date(text, format=pattern)
    assert parsed == expected


@pytest.mark.parametrize("text, pattern, description", [
    ("2025-02-30", "%Y-%m-%d", "input is out of range"),
    ("Mon 2025-01-31", "%a %Y-%m-%d", "no possible date and time matching input"),
    ("2025-01", "%Y-%m", "input is not enough for unique date and time"),
    ("2025/01/31", "%Y-%m-%d", "input contains invalid characters"),
    ("2025-01-", "%Y-%m-%d", "premature end of input"),
    ("2025-01-31 ", "%Y-%m-%d", "trailing input"),
    ("2025-01-31", "%Y-%m-%q", "bad or unsupported format string"),
])
def test_parse_date_failures(text, pattern, description):
    with pytest.raises(ValueError) as e:
        C.parse_date(text, pattern)
    assert str(e.value) == f"Cannot parse '{text}' with format '{pattern}': {description}"


@pytest.mark.parametrize("day, previous, following", [
    (D(2025, 3, 20), D(2025, 3, 20), D(2025, 3, 20)),
    (D(2025, 3, 21), D(2025, 3, 20), D(2025, 6, 20)),
    (D(2025, 3, 19), D(2024, 12, 20), D(2025, 3, 20)),
    (D(2025, 11, 25), D(2025, 9, 20), D(2025, 12, 20)),
    (D(2025, 12, 21), D(2025, 12, 20), D(2026, 3, 20)),
])
def test_imm_cds_dates(day, previous, following):
    assert C.previous_imm_cds_date(day) == previous
    assert C.next_imm_cds_date(date=day) == following


# ---- dates at the boundary ----------------------------------------------------------------

class ShiftedDate(dt.date):
    @property
    def year(self):
        return 0


def test_datetime_and_date_subclasses_count_as_their_date():
    assert C.next_imm_cds_date(dt.datetime(2025, 3, 20, 23, 59)) == D(2025, 3, 20)
    assert type(C.next_imm_cds_date(dt.datetime(2025, 3, 20))) is dt.date
    # The stored fields are read, not a subclass's own attributes.
    assert C.next_imm_cds_date(ShiftedDate(2025, 3, 1)) == D(2025, 3, 20)
    assert WEEKENDS.bus_day_count(D.min, D.max) == 2608614
    assert C.add_business_days(D.max, -1, WEEKENDS) == D(9999, 12, 30)


# ---- cross-check against QuantLib --------------------------------------------------------

def ql_dates(effective, termination, period, rule, eom=False, first=None, next_to_last=None,
             convention=ql.ModifiedFollowing, termination_convention=None):
    q = lambda d: ql.Date(d.day, d.month, d.year)
    s = ql.Schedule(q(effective), q(termination), ql.Period(period), ql.WeekendsOnly(), convention,
                    convention if termination_convention is None else termination_convention,
                    rule, eom, q(first) if first else ql.Date(),
                    q(next_to_last) if next_to_last else ql.Date())
    return [D(d.year(), d.month(), d.dayOfMonth()) for d in s]


BACKWARD, FORWARD = ql.DateGeneration.Backward, ql.DateGeneration.Forward


@pytest.mark.parametrize("args, kwargs, reference", [
    ((D(2025, 1, 15), D(2027, 1, 15), "Q"), {}, (BACKWARD, "3M")),
    ((D(2025, 2, 10), D(2025, 7, 20), "Q"), {}, (BACKWARD, "3M")),
    ((D(2025, 2, 10), D(2026, 7, 20), "S"), {}, (BACKWARD, "6M")),
    ((D(2025, 3, 31), D(2027, 3, 31), "S"), {}, (BACKWARD, "6M", True)),
    ((D(2024, 2, 29), D(2028, 2, 29), "A"), {}, (BACKWARD, "1Y", True)),
    ((D(2025, 1, 15), D(2025, 12, 1), "Q"), {"roll_day": "15", "stub_inference": "short_back"},
     (FORWARD, "3M")),
    ((D(2025, 1, 10), D(2025, 12, 15), "Q"), {"front_stub": D(2025, 3, 15)},
     (BACKWARD, "3M", False, D(2025, 3, 15))),
    ((D(2024, 11, 5), D(2026, 12, 15), "M"), {"front_stub": D(2025, 3, 15)},
     (BACKWARD, "1M", False, D(2025, 3, 15))),
    ((D(2025, 1, 15), D(2025, 12, 1), "Q"), {"roll_day": "15", "back_stub": D(2025, 10, 15)},
     (FORWARD, "3M", False, None, D(2025, 10, 15))),
    # A stub date that adjusts onto its neighbour bounds no period: one of the two is dropped.
    ((D(2004, 10, 2), D(2005, 2, 3), "M"), {"adjuster": "preceding", "front_stub": D(2004, 10, 3)},
     (BACKWARD, "1M", False, D(2004, 10, 3), None, ql.Preceding)),
    ((D(2004, 10, 1), D(2005, 1, 2), "M"),
     {"adjuster": "following", "back_stub": D(2005, 1, 1), "roll_day": "1"},
     (FORWARD, "1M", False, None, D(2005, 1, 1), ql.Following)),
    ((D(2025, 3, 15), D(2025, 12, 16), "Q"), {"adjuster": "following"},
     (BACKWARD, "3M", False, None, None, ql.Following)),
    ((D(2025, 6, 7), D(2025, 6, 10), "D"), {"adjuster": "following"},
     (FORWARD, "1D", False, None, None, ql.Following)),
])
def test_schedules_match_quantlib(args, kwargs, reference):
    s = Schedule(*args, **kwargs)
    rule, period, *rest = reference
    assert s.adjusted_dates == ql_dates(args[0], args[1], period, rule, *rest)
    assert len(s.unadjusted_dates) == len(s.adjusted_dates) == s.n_periods + 1
    assert s.unadjusted_dates[0] == args[0] and s.unadjusted_dates[-1] == args[1]


def test_cds_rule_never_runs_a_period_backwards():
    # The 20th of June 2026 is a Saturday: it adjusts to the 22nd, past the unadjusted end.
    s = Schedule(D(2025, 12, 20), D(2026, 6, 21), "Q", adjuster="following", rule="cds")
    assert s.unadjusted_dates == dates("2025-12-20", "2026-03-20", "2026-06-21")
    assert s.adjusted_dates == dates("2025-12-22", "2026-03-20", "2026-06-21")
    s = Schedule(D(2025, 12, 20), D(2026, 6, 22), "Q", adjuster="following", rule="cds")
    assert s.adjusted_dates == dates("2025-12-22", "2026-03-20", "2026-06-22")


def test_cds_schedules_match_quantlib():
    cds = ql.DateGeneration.CDS
    s = Schedule(D(2025, 3, 20), D(2026, 3, 20), "Q", adjuster="following", rule="cds")
    assert s.adjusted_dates == ql_dates(D(2025, 3, 20), D(2026, 3, 20), "3M", cds,
                                        convention=ql.Following,
                                        termination_convention=ql.Unadjusted)
    # From a date that is not a CDS date the rule steps three months to each 20th.
    s = Schedule(D(2025, 2, 10), D(2025, 12, 20), "Q", adjuster="following", rule="cds")
    assert s.unadjusted_dates == dates("2025-02-10", "2025-05-20", "2025-08-20", "2025-11-20",
                                       "2025-12-20")


def test_submodule_is_reached_as_an_attribute_of_the_root():
    assert k.calendar is C and C.__name__ == "calendar"
