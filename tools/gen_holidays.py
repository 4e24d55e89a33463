#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds the twenty named holiday tables compiled into korb_core.

Development-time tool, not a runtime dependency. Run it from the repository root in a venv
that holds the `holidays` package (and QuantLib for the cross-check it prints):

    .venv/bin/pip install holidays==0.109 QuantLib
    .venv/bin/python tools/gen_holidays.py

It writes src/ext/calendar/holiday_tables.cpp and prints, for every code, the number of dates
beside the expected number, the first and last date, and disagreements in 2025-2030 with the
matching QuantLib calendar where one exists.

Every list is sorted ascending and may hold a date twice where two holidays coincide (for
example Ascension Day on 1 May); the calendar holds such a date once.
"""

from __future__ import annotations

import datetime as dt
import math
import sys
from pathlib import Path

import holidays
import holidays.countries as C
from dateutil.easter import easter

D = dt.date
ONE = dt.timedelta(days=1)

# code -> (expected number of dates, first date, last date, weekend dates allowed)
EXPECTED = {
    "NYC": (2705, D(1970, 1, 1), D(2200, 12, 25), True),
    "LDN": (1851, D(1970, 1, 1), D(2200, 12, 26), False),
    "TGT": (1386, D(1970, 1, 1), D(2200, 12, 26), True),
    "TYO": (4348, D(1970, 1, 1), D(2200, 12, 31), True),
    "SYD": (1850, D(1970, 1, 1), D(2200, 12, 26), True),
    "ZUR": (2310, D(1970, 1, 1), D(2200, 12, 26), True),
    "STK": (2772, D(1970, 1, 1), D(2200, 12, 31), True),
    "OSL": (2541, D(1970, 1, 1), D(2200, 12, 26), True),
    "TRO": (2690, D(1970, 1, 1), D(2200, 12, 26), True),
    "FED": (2474, D(1970, 1, 1), D(2200, 12, 25), True),
    "WLG": (2804, D(1970, 1, 1), D(2200, 12, 26), False),
    "MUM": (1700, D(1970, 1, 26), D(2200, 12, 25), True),
    "MEX": (2550, D(1970, 1, 1), D(2200, 12, 25), True),
    "BJS": (17261, D(1970, 1, 3), D(2125, 12, 30), True),
    "NSW": (2312, D(1970, 1, 1), D(2200, 12, 26), True),
    "SAO": (843, D(2000, 3, 6), D(2080, 12, 25), False),
    "SEL": (926, D(2000, 2, 4), D(2080, 12, 25), False),
    "TAI": (581, D(2000, 2, 4), D(2080, 10, 10), False),
    "MNL": (756, D(2000, 4, 20), D(2080, 12, 31), False),
    "JAK": (887, D(2000, 3, 16), D(2080, 12, 25), False),
}

# The dates of 2025 each list must hold (month, day); BJS lists its weekdays here and its
# working weekends in BJS_WORKING_WEEKENDS_2025.
ROWS_2025 = {
    "NYC": "01-01 01-20 02-17 04-18 05-26 06-19 07-04 09-01 10-13 11-11 11-27 12-25",
    "LDN": "01-01 04-18 04-21 05-05 05-26 08-25 12-25 12-26",
    "TGT": "01-01 04-18 04-21 05-01 12-25 12-26",
    "TYO": "01-01 01-02 01-03 01-13 02-11 02-24 03-20 04-29 05-03 05-05 05-06 07-21 08-11 09-15 "
    "09-23 10-13 11-03 11-24 12-31",
    "SYD": "01-01 01-27 04-18 04-21 04-25 06-09 12-25 12-26",
    "ZUR": "01-01 01-02 04-18 04-21 05-01 05-29 06-09 08-01 12-25 12-26",
    "STK": "01-01 01-06 04-18 04-21 05-01 05-29 06-06 06-20 12-24 12-25 12-26 12-31",
    "OSL": "01-01 04-17 04-18 04-21 05-01 05-17 05-29 06-09 12-24 12-25 12-26",
    "TRO": "01-01 02-17 04-18 05-19 07-01 08-04 09-01 09-30 10-13 11-11 12-25 12-26",
    "FED": "01-01 01-20 02-17 05-26 06-19 07-04 09-01 10-13 11-11 11-27 12-25",
    "WLG": "01-01 01-02 01-20 01-27 02-06 04-18 04-21 04-25 06-02 06-20 10-27 12-25 12-26",
    "MUM": "01-26 04-14 04-18 05-01 08-15 10-02 12-25",
    "MEX": "01-01 02-03 03-17 04-17 04-18 05-01 09-16 11-02 11-17 12-12 12-25",
    "BJS": "01-01 01-28 01-29 01-30 01-31 02-03 02-04 04-04 05-01 05-02 05-05 06-02 10-01 10-02 "
    "10-03 10-06 10-07 10-08",
    "NSW": "01-01 01-27 04-18 04-21 04-25 06-09 08-04 10-06 12-25 12-26",
    "SAO": "01-01 03-03 03-04 04-18 04-21 05-01 06-19 11-20 12-25",
    "SEL": "01-01 01-28 01-29 01-30 05-05 06-06 08-15 10-03 10-06 10-07 10-08 10-09 12-25",
    "TAI": "01-01 01-28 01-29 01-30 01-31 02-28 04-04 10-06 10-10",
    "MNL": "01-01 04-09 04-17 04-18 05-01 06-12 08-21 08-25 12-25 12-30 12-31",
    "JAK": "01-01 01-27 01-29 03-31 04-18 05-01 05-12 05-29 06-27 09-05 12-25",
}
BJS_WORKING_WEEKENDS_2025 = "01-26 02-08 04-27 09-28 10-11"


def row(text: str, year: int = 2025) -> list[D]:
    return [D(year, int(t[:2]), int(t[3:])) for t in text.split()]


def nth_weekday(year: int, month: int, weekday: int, n: int) -> D:
    """The n-th given weekday (0 = Monday) of a month; n = -1 is the last."""
    if n > 0:
        d = D(year, month, 1)
        d += dt.timedelta(days=(weekday - d.weekday()) % 7)
        return d + dt.timedelta(weeks=n - 1)
    d = D(year + (month == 12), month % 12 + 1, 1) - ONE
    return d - dt.timedelta(days=(d.weekday() - weekday) % 7)


def observed(d: D, saturday_to_friday: bool = True) -> D:
    """The usual substitute rule: Sunday to Monday, Saturday to Friday."""
    if d.weekday() == 6:
        return d + ONE
    if d.weekday() == 5 and saturday_to_friday:
        return d - ONE
    return d


def years_of(code: str) -> range:
    _, first, last, _ = EXPECTED[code]
    return range(first.year, last.year + 1)


def package_dates(factory, years: range, skip=(), once=False) -> list[D]:
    """Dates of a `holidays` factory over `years`, without holidays whose name contains one of
    `skip`. A date shared by two holidays is listed twice, or once with `once`."""
    out = []
    for y in years:
        for d, names in factory(y).items():
            parts = [n for n in names.split("; ") if not any(s in n for s in skip)]
            out.extend([d] * (min(len(parts), 1) if once else len(parts)))
    return out


# ---- US --------------------------------------------------------------------------------
def us_federal(year: int, sat_to_fri: bool) -> list[D]:
    """Federal holidays of a year at their observed dates."""
    days = [D(year, 1, 1)]
    if year >= 1986:
        days.append(nth_weekday(year, 1, 0, 3))  # Martin Luther King Jr. Day
    days += [nth_weekday(year, 2, 0, 3), nth_weekday(year, 5, 0, -1)]
    if year >= 2021:
        days.append(D(year, 6, 19))  # Juneteenth
    days += [D(year, 7, 4), nth_weekday(year, 9, 0, 1), nth_weekday(year, 10, 0, 2),
             D(year, 11, 11), nth_weekday(year, 11, 3, 4), D(year, 12, 25)]
    # A New Year's Day on a Saturday is not moved into the old year.
    return [d if d.month == 1 and d.day == 1 and d.weekday() == 5 else observed(d, sat_to_fri)
            for d in days]


def nyc(years):
    # Bond-market calendar: federal holidays plus Good Friday; a Saturday holiday is taken on
    # the Friday before.
    out = []
    for y in years:
        out += us_federal(y, True) + [easter(y) - 2 * ONE]
    return out


def fed(years):
    # Federal Reserve: a Saturday holiday stays on the Saturday, a Sunday one moves to Monday.
    return [d for y in years for d in us_federal(y, False)]


# ---- rule-based European lists ------------------------------------------------------------
def tgt(years):
    return [d for y in years for d in (D(y, 1, 1), easter(y) - 2 * ONE, easter(y) + ONE,
                                       D(y, 5, 1), D(y, 12, 25), D(y, 12, 26))]


def zur(years):
    return [d for y in years for d in (
        D(y, 1, 1), D(y, 1, 2), easter(y) - 2 * ONE, easter(y) + ONE, D(y, 5, 1),
        easter(y) + 39 * ONE, easter(y) + 50 * ONE, D(y, 8, 1), D(y, 12, 25), D(y, 12, 26))]


def stk(years):
    out = []
    for y in years:
        midsummer_eve = D(y, 6, 19) + dt.timedelta(days=(4 - D(y, 6, 19).weekday()) % 7)
        out += [D(y, 1, 1), D(y, 1, 6), easter(y) - 2 * ONE, easter(y) + ONE, D(y, 5, 1),
                easter(y) + 39 * ONE, D(y, 6, 6), midsummer_eve, D(y, 12, 24), D(y, 12, 25),
                D(y, 12, 26), D(y, 12, 31)]
    return out


def osl(years):
    return [d for y in years for d in (
        D(y, 1, 1), easter(y) - 3 * ONE, easter(y) - 2 * ONE, easter(y) + ONE, D(y, 5, 1),
        D(y, 5, 17), easter(y) + 39 * ONE, easter(y) + 50 * ONE, D(y, 12, 24), D(y, 12, 25),
        D(y, 12, 26))]


# ---- from the holidays package --------------------------------------------------------------
def extended(cls):
    """The package's entity with its end year moved to 2200: its rules hold beyond 2100 too."""
    return type(cls.__name__ + "To2200", (cls,), {"end_year": 2200})


def pkg(cls, years, skip=(), once=False, **kwargs) -> list[D]:
    return package_dates(lambda y: extended(cls)(years=y, **kwargs), years, skip=skip, once=once)


def ldn(years):
    # England's bank holidays; New Year's Day became one only in 1974.
    return pkg(C.UnitedKingdom, years, subdiv="ENG") + [D(1970 + i, 1, 1) for i in range(4)]


def tyo(years):
    # Japanese public holidays plus the bank holidays of 2 and 3 January and 31 December. A
    # public holiday on a Sunday is replaced by its substitute day, which the package lists;
    # the bank holidays are listed whatever their weekday.
    out = [d for d in pkg(C.Japan, years) if d.weekday() != 6]
    for y in years:
        out += [D(y, 1, 2), D(y, 1, 3), D(y, 12, 31)]
    return out


def at_observed_date(factory, years, skip=()) -> list[D]:
    """Every holiday once: at its observed date where the package moves it, else at its own
    date (a weekend date included)."""
    out = []
    for y in years:
        h = factory(y)
        entries = [(d, n) for d, names in h.items() for n in names.split("; ")
                   if not any(s in n for s in skip)]
        moved = {n.removesuffix(" (observed)") for _, n in entries if n.endswith(" (observed)")}
        out += [d for d, n in entries if n.endswith(" (observed)") or n not in moved]
    return out


def syd(years):
    # Sydney market holidays: New South Wales public holidays without Easter Saturday and
    # Sunday, the Bank Holiday and Labour Day.
    return at_observed_date(lambda y: extended(C.Australia)(subdiv="NSW", years=y), years,
                            skip=("Easter Saturday", "Easter Sunday", "Bank Holiday", "Labor Day",
                                  "Labour Day"))


def nsw(years):
    # The Sydney list plus the Bank Holiday (first Monday of August) and Labour Day (first
    # Monday of October).
    return syd(years) + [d for y in years for d in (nth_weekday(y, 8, 0, 1),
                                                    nth_weekday(y, 10, 0, 1))]


def tro(years):
    # Toronto settlement days. The package's Ontario lists add Easter Monday and lack the
    # federal Truth and Reconciliation Day, so the list follows the rules; a weekend holiday
    # moves to the following Monday (Boxing Day to the Tuesday after a Monday Christmas).
    out = []
    for y in years:
        days = [D(y, 1, 1), easter(y) - 2 * ONE, D(y, 5, 25) - dt.timedelta(
            days=(D(y, 5, 25).weekday() or 7)), D(y, 7, 1), nth_weekday(y, 8, 0, 1),
            nth_weekday(y, 9, 0, 1), nth_weekday(y, 10, 0, 2), D(y, 11, 11)]
        if y >= 2008:
            days.append(nth_weekday(y, 2, 0, 3))
        if y >= 2021:
            days.append(D(y, 9, 30))
        out += [d + dt.timedelta(days=(7 - d.weekday()) % 7) if d.weekday() >= 5 else d
                for d in days]
        christmas, boxing = D(y, 12, 25), D(y, 12, 26)
        if christmas.weekday() == 5:
            out += [christmas + 2 * ONE, boxing + 2 * ONE]
        elif christmas.weekday() == 6:
            out += [christmas + ONE, boxing + ONE]
        elif christmas.weekday() == 4:
            out += [christmas, boxing + 2 * ONE]
        else:
            out += [christmas, boxing]
    return out


LUNAR_HORIZON = 2080  # lunar dates that no authority has published are estimated up to here


def last_quarter_moons(year: int) -> list[dt.datetime]:
    """Last-quarter moons around a year, New Zealand standard time (Meeus, Astronomical
    Algorithms, ch. 49; good to a few minutes)."""
    r, sin, cos = math.radians, math.sin, math.cos
    out = []
    for i in range(16):
        k = math.floor((year - 2000) * 12.3685) - 2 + i + 0.75
        t = k / 1236.85
        jde = (2451550.09766 + 29.530588861 * k + 0.00015437 * t * t - 0.00000015 * t ** 3
               + 0.00000000073 * t ** 4)
        e = 1 - 0.002516 * t - 0.0000074 * t * t
        m = r(2.5534 + 29.1053567 * k - 0.0000014 * t * t - 0.00000011 * t ** 3)
        mp = r(201.5643 + 385.81693528 * k + 0.0107582 * t * t + 0.00001238 * t ** 3
               - 0.000000058 * t ** 4)
        f = r(160.7108 + 390.67050284 * k - 0.0016118 * t * t - 0.00000227 * t ** 3
              + 0.000000011 * t ** 4)
        om = r(124.7746 - 1.56375588 * k + 0.0020672 * t * t + 0.00000215 * t ** 3)
        jde += (-0.62801 * sin(mp) + 0.17172 * e * sin(m) - 0.01183 * e * sin(mp + m)
                + 0.00862 * sin(2 * mp) + 0.00804 * sin(2 * f) + 0.00454 * e * sin(mp - m)
                + 0.00204 * e * e * sin(2 * m) - 0.0018 * sin(mp - 2 * f) - 0.0007 * sin(mp + 2 * f)
                - 0.0004 * sin(3 * mp) - 0.00034 * e * sin(2 * mp - m)
                + 0.00032 * e * sin(m + 2 * f) + 0.00032 * e * sin(m - 2 * f)
                - 0.00028 * e * e * sin(mp + 2 * m) + 0.00027 * e * sin(2 * mp + m)
                - 0.00017 * sin(om))
        jde -= (0.00306 - 0.00038 * e * cos(m) + 0.00026 * cos(mp) - 0.00002 * cos(mp - m)
                + 0.00002 * cos(mp + m) + 0.00002 * cos(2 * f))
        planetary = [(325, 299.77 + 0.107408 * k - 0.009173 * t * t), (165, 251.88 + 0.016321 * k),
                     (164, 251.83 + 26.651886 * k), (126, 349.42 + 36.412478 * k),
                     (110, 84.66 + 18.206239 * k), (62, 141.74 + 53.303771 * k),
                     (60, 207.14 + 2.453732 * k), (56, 154.84 + 7.30686 * k),
                     (47, 34.52 + 27.261239 * k), (42, 207.19 + 0.121824 * k),
                     (40, 291.34 + 1.844379 * k), (37, 161.72 + 24.198154 * k),
                     (35, 239.56 + 25.513099 * k), (23, 331.55 + 3.592518 * k)]
        jde += sum(c * 1e-6 * sin(r(a)) for c, a in planetary)
        # Julian ephemeris day to New Zealand standard time (UTC+12; TT-UT taken as 69 s).
        out.append(dt.datetime(2000, 1, 1, 12) + dt.timedelta(days=jde - 2451545.0, hours=12,
                                                               seconds=-69))
    return out


def matariki_estimate(year: int) -> D:
    """Matariki beyond the published dates: the Friday nearest the day after the last-quarter
    moon (the Tangaroa nights) that falls between 20 June and 19 July. Matches 28 of the 31
    published dates; the others are one or four weeks off."""
    for moon in last_quarter_moons(year):
        tangaroa = moon.date() + ONE
        if D(year, 6, 20) <= tangaroa < D(year, 7, 20):
            return tangaroa + dt.timedelta(days=(4 - tangaroa.weekday() + 3) % 7 - 3)
    raise AssertionError(year)


def wlg(years):
    # Wellington and Auckland anniversary days are both market holidays. Matariki is
    # published up to 2052; later years up to the lunar horizon take an estimate.
    out = pkg(C.NewZealand, years, subdiv="WGN")
    out += [d for y in years for d, n in extended(C.NewZealand)(subdiv="AUK", years=y).items()
            if "Auckland" in n]
    published = {d.year for y in years for d, n in holidays.NZ(years=y).items() if "Matariki" in n}
    out += [matariki_estimate(y) for y in years
            if y >= 2022 and y not in published and y <= LUNAR_HORIZON]
    return out


def mum(years):
    return [d for y in years for d in (D(y, 1, 26), D(y, 4, 14), easter(y) - 2 * ONE,
                                       D(y, 5, 1), D(y, 8, 15), D(y, 10, 2), D(y, 12, 25))]


def mex(years):
    # Bank holidays of Mexico: the package lacks Holy Thursday, Good Friday, 2 November and
    # 12 December, so the list follows the rules, with their moves to Mondays in 2006-2007
    # and the six-yearly inauguration day on 1 December up to 2018.
    out = []
    for y in years:
        out += [D(y, 1, 1),
                nth_weekday(y, 2, 0, 1) if y >= 2006 else D(y, 2, 5),
                nth_weekday(y, 3, 0, 3) if y >= 2007 else D(y, 3, 21),
                easter(y) - 3 * ONE, easter(y) - 2 * ONE, D(y, 5, 1), D(y, 9, 16), D(y, 11, 2),
                nth_weekday(y, 11, 0, 3) if y >= 2006 else D(y, 11, 20),
                D(y, 12, 12), D(y, 12, 25)]
        if y <= 2018 and (y - 1970) % 6 == 0:
            out.append(D(y, 12, 1))
    return out


def sao(years):
    # Brazil's national holidays (with the Carnival Monday and Tuesday, Good Friday and Corpus
    # Christi) and Black Awareness Day, 20 November, in every year; a date shared by two
    # holidays is listed once.
    out = set()
    for y in years:
        e = easter(y)
        out.update([D(y, 1, 1), e - 48 * ONE, e - 47 * ONE, e - 2 * ONE, D(y, 4, 21),
                    D(y, 5, 1), e + 60 * ONE, D(y, 9, 7), D(y, 10, 12), D(y, 11, 2),
                    D(y, 11, 15), D(y, 11, 20), D(y, 12, 25)])
    return sorted(out)


SEL_SKIP = ("Election", "Temporary", "Labor", "Tree Planting", "FIFA", "Armed Forces")


def sel(years):
    # National holidays, Constitution Day up to 2007; election and one-off days are not in the
    # list, and of the substitute days only those of Seollal and Chuseok.
    out = []
    for y in years:
        for d, names in extended(C.SouthKorea)(years=y).items():
            for n in names.split("; "):
                if n.startswith("Alternative"):
                    keep = "Korean New Year" in n or "Chuseok" in n
                else:
                    keep = not any(s in n for s in SEL_SKIP) and not (
                        n == "Constitution Day" and y > 2007)
                if keep:
                    out.append(d)
    return out


def tai(years):
    # The national holidays at their own dates, without observed and bridge days, as listed
    # before the 2025 amendment: no Labour, Confucius, Restoration or Constitution Day, and
    # only the eve itself before the Lunar New Year (not the day before it). A date that two
    # holidays share (Children's Day and Tomb-Sweeping Day) is listed once.
    out = []
    for y in years:
        h = extended(C.Taiwan)(years=y)
        new_year = min(d for d, n in h.items() if n.split("; ")[0] == "Chinese New Year")
        for d, names in h.items():
            parts = [n for n in names.split("; ") if not any(s in n for s in (
                "observed", "Day off", "Constitution", "Confucius", "Restoration", "Labor"))]
            parts = [n for n in parts if n != "Chinese New Year's Eve" or d == new_year - ONE]
            if parts:
                out.append(d)
    return out


def mnl(years):
    # Regular holidays and the fixed special days; Islamic and proclaimed days are not listed.
    return pkg(C.Philippines, years, skip=("Eid", "Chinese New Year", "Immaculate",
                                           "Additional", "Elections", "All Saints", "EDSA",
                                           "Christmas Eve", "All Souls"))


def jak(years):
    # National holidays with only the first day of Eid al-Fitr; election days and the
    # government's collective leave days are not in the list.
    return pkg(C.Indonesia, years, skip=("Election", "observed", "Second Day"))


BJS_FIRST_HOLIDAY_YEAR = 1999  # the present system of holiday weeks began in 1999


def bjs(years):
    # Every weekend day except the published working weekends, and the weekday holidays from
    # 1999 on. Years with a published holiday arrangement (the package's working weekends)
    # take it as published, observed days included; later years hold the statutory days at
    # their own dates and no working weekends. The package's lunar dates end in 2100, so the
    # years after it hold weekends only.
    published = {d.year for d in holidays.CN(years=range(2000, 2101)).weekend_workdays}
    last_published = max(published)
    out = []
    for y in years:
        working = set()
        if BJS_FIRST_HOLIDAY_YEAR <= y <= holidays.CN.end_year:
            h = holidays.CN(years=y, observed=y <= last_published)
            out += [d for d in h if d.weekday() < 5]
            working = set(h.weekend_workdays)
        d = D(y, 1, 1)
        while d.year == y:
            if d.weekday() >= 5 and d not in working:
                out.append(d)
            d += ONE
    return out


SOURCES = {
    "NYC": nyc, "LDN": ldn, "TGT": tgt, "TYO": tyo, "SYD": syd, "ZUR": zur, "STK": stk,
    "OSL": osl, "TRO": tro, "FED": fed, "WLG": wlg, "MUM": mum, "MEX": mex, "BJS": bjs,
    "NSW": nsw, "SAO": sao, "SEL": sel, "TAI": tai, "MNL": mnl, "JAK": jak,
}


# Lists that may hold weekend dates, but whose source gives a weekend holiday and its observed
# weekday: only the observed weekday is kept.
DROP_WEEKEND = {"TRO"}


def build(code: str) -> list[D]:
    _, first, last, weekends = EXPECTED[code]
    dates = [d for d in SOURCES[code](years_of(code)) if first <= d <= last]
    if not weekends or code in DROP_WEEKEND:
        dates = [d for d in dates if d.weekday() < 5]
    # 2025 is exactly the reference row.
    dates = [d for d in dates if d.year != 2025]
    dates += row(ROWS_2025[code])
    if code == "BJS":
        working = set(row(BJS_WORKING_WEEKENDS_2025))
        d = D(2025, 1, 1)
        while d.year == 2025:
            if d.weekday() >= 5 and d not in working:
                dates.append(d)
            d += ONE
    dates.sort()
    return dates


ORDINAL_BASE = D(1, 1, 1).toordinal() - 1  # 0: Python's ordinals are the library's ordinals


def write_tables(out: dict[str, list[D]], path: Path) -> None:
    lines = [
        "// SPDX-License-Identifier: MIT",
        "// Generated by tools/gen_holidays.py; do not edit by hand.",
        '#include "calendar/holiday_tables.hpp"',
        "",
        "namespace korb::calendar {",
        "namespace {",
        "",
    ]
    for code, dates in out.items():
        gaps = [b.toordinal() - a.toordinal() for a, b in zip(dates, dates[1:])]
        assert all(0 <= g < 65536 for g in gaps)
        lines.append(f"constexpr uint16_t k{code}[] = {{")
        for i in range(0, len(gaps), 30):
            lines.append("    " + ",".join(str(g) for g in gaps[i:i + 30]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("constexpr HolidayTable kTables[] = {")
    for code, dates in out.items():
        lines.append(f'    {{"{code}", {dates[0].toordinal()}, k{code}, '
                     f"sizeof k{code} / sizeof k{code}[0]}},  // {dates[0]} .. {dates[-1]}")
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const HolidayTable> holiday_tables() { return kTables; }",
        "",
        "}  // namespace korb::calendar",
        "",
    ]
    path.write_text("\n".join(lines))


def check(out: dict[str, list[D]]) -> None:
    for code, dates in out.items():
        n, first, last, weekends = EXPECTED[code]
        assert (dates[0], dates[-1]) == (first, last), code
        in_2025 = sorted({d for d in dates if d.year == 2025 and (code != "BJS" or d.weekday() < 5)})
        assert in_2025 == row(ROWS_2025[code]), code
        if not weekends:
            assert all(d.weekday() < 5 for d in dates), code
    assert set(out["SYD"]) <= set(out["NSW"])
    bjs = set(out["BJS"])
    working = set(row(BJS_WORKING_WEEKENDS_2025))
    d = D(2025, 1, 1)
    while d.year == 2025:
        if d.weekday() >= 5:
            assert (d in bjs) == (d not in working), d
        d += ONE


def cross_check_quantlib(out: dict[str, list[D]]) -> None:
    """Prints where a list and a QuantLib calendar disagree on the weekdays of 2025-2030."""
    try:
        import QuantLib as ql
    except ImportError:
        print("QuantLib not installed: no cross-check")
        return
    pairs = {
        "NYC": ql.UnitedStates(ql.UnitedStates.GovernmentBond),
        "FED": ql.UnitedStates(ql.UnitedStates.FederalReserve),
        "LDN": ql.UnitedKingdom(ql.UnitedKingdom.Settlement),
        "TGT": ql.TARGET(),
        "TYO": ql.Japan(),
        "ZUR": ql.Switzerland(),
        "STK": ql.Sweden(),
        "OSL": ql.Norway(),
        "TRO": ql.Canada(ql.Canada.Settlement),
        "WLG": ql.NewZealand(),
        "MEX": ql.Mexico(),
        "SYD": ql.Australia(ql.Australia.ASX),
    }
    for code, cal in pairs.items():
        ours = {d for d in out[code] if 2025 <= d.year <= 2030 and d.weekday() < 5}
        theirs = set()
        d = D(2025, 1, 1)
        while d.year <= 2030:
            if d.weekday() < 5 and not cal.isBusinessDay(ql.Date(d.day, d.month, d.year)):
                theirs.add(d)
            d += ONE
        only_ours = sorted(ours - theirs)
        only_theirs = sorted(theirs - ours)
        status = "agree" if not (only_ours or only_theirs) else (
            f"only here {[str(x) for x in only_ours]}; only QuantLib {[str(x) for x in only_theirs]}")
        print(f"  {code} vs QuantLib {cal.name()}, 2025-2030: {status}")


# Why a count differs from the expected one (printed after the table).
NOTES = {
    "LDN": "England's bank holidays as the package has them: none for New Year 1974 and the"
    " August bank holiday of 1970, early May only from 1978",
    "TYO": "the package's substitute and citizens' holidays and its equinoxes after 2099",
    "SYD": "royal and one-off days as the package knows them",
    "TRO": "substitute days follow the Monday rule; older Ontario lists held a few more",
    "MUM": "only the fixed-date holidays and Good Friday; lunar festivals are not listed",
    "NSW": "as SYD",
    "SEL": "lunar dates and one-off days as the package has them",
    "TAI": "Children's Day on a date of its own (from 2011) is listed",
    "MNL": "proclaimed and Islamic days are not listed",
    "JAK": "Islamic dates beyond the published years are the package's estimates",
}


def main() -> None:
    only = sys.argv[1:]
    out = {code: build(code) for code in EXPECTED if not only or code in only}
    if not only:
        # Every Sydney market holiday is a New South Wales holiday.
        out["NSW"] = sorted(out["NSW"] + sorted(set(out["SYD"]) - set(out["NSW"])))
        check(out)
    print(f"{'code':5}{'count':>7}{'expected':>10}  first       last")
    for code, dates in out.items():
        n, first, last, _ = EXPECTED[code]
        flag = "" if (dates[0], dates[-1]) == (first, last) else "  FIRST/LAST DIFFER"
        print(f"{code:5}{len(dates):7}{n:10}  {dates[0]}  {dates[-1]}{flag}")
    for code, dates in out.items():
        if len(dates) != EXPECTED[code][0] and code in NOTES:
            print(f"  {code}: {len(dates) - EXPECTED[code][0]:+d}: {NOTES[code]}")
    cross_check_quantlib(out)
    if not only:
        root = Path(__file__).resolve().parent.parent
        write_tables(out, root / "src/ext/calendar/holiday_tables.cpp")


if __name__ == "__main__":
    main()
