"""What README.md tells users, checked against the library: the calendar names, the units of
rates and spreads, the limits users meet, and the licence of the sources."""

import contextlib
import copy
import io
import json
import math
import pickle
import re
import textwrap
from datetime import date
from pathlib import Path

import pytest
import QuantLib as ql

from curve_helpers import BASE, flat
from korb._korb_ext import calendar, curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

ROOT = Path(__file__).resolve().parents[2]
README = (ROOT / "README.md").read_text()


def section(title):
    """The text of the README section `## title`."""
    return README.split("## " + title + "\n", 1)[1].split("\n## ", 1)[0]


def test_the_twenty_calendar_names():
    names = re.findall(r"\b[A-Z]{3}\b", section("Calendars").split("\n\n")[0])
    assert len(set(names)) == len(names) == 20
    for name in names:
        calendar.BusinessCalendar(name.lower())
    with pytest.raises(ValueError, match="Unknown calendar name: XYZ"):
        calendar.BusinessCalendar("XYZ")


C, EUR, USD = flat(0.04), flat(0.025), flat(0.045)
END = date(2030, 1, 2)


def fra():
    return I.PyForwardRateAgreement(date(2026, 1, 2), date(2026, 7, 2))


def cds():
    return I.CreditDefaultSwap(BASE, date(2030, 3, 20))


def xcs(spread=0.0):
    return I.CrossCurrencySwap(BASE, END, leg1_notional=10e6, leg2_notional=10.85e6,
                               initial_fx_rate=1.085, spread=spread)


HAZARD = curves.CreditImpliedCurve({BASE: 0.02, date(2035, 1, 2): 0.02})
SPOT = fx.FXRates({"eurusd": 1.085}, BASE)


@pytest.mark.parametrize("figure, lo, hi", [
    # percent: a 4% curve gives a par rate near 4.08 (annual act360 coupons)
    (lambda: I.PyInterestRateSwap(BASE, END).rate(C), 3.5, 4.5),
    (lambda: I.PyOvernightIndexedSwap(BASE, END).rate(C), 3.5, 4.5),
    (lambda: I.PyZeroCouponSwap(BASE, END).rate(C), 3.5, 4.5),
    # decimals
    (lambda: I.PyDeposit(BASE, date(2025, 7, 2)).rate(C), 0.035, 0.045),
    (lambda: fra().rate(C), 0.035, 0.045),
    (lambda: C.zero_rate(BASE, END), 0.035, 0.045),
    (lambda: I.PyBondInstrument("fixed_rate_bond", BASE, END, coupon=0.05).ytm(100.0, BASE),
     0.045, 0.055),
    # basis points: a 2% hazard rate at 40% recovery is some 120bp
    (lambda: cds().rate(C, HAZARD), 110.0, 130.0),
    # percent of the notional: 20bp over the 100bp coupon for some 4.5 years
    (lambda: cds().upfront(C, HAZARD), 0.5, 1.5),
])
def test_units_of_the_rates(figure, lo, hi):
    assert lo < float(figure()) < hi


def test_units_of_spreads():
    bond = I.PyBondInstrument("fixed_rate_bond", BASE, END, coupon=0.05)
    # a z-spread of 20bp is 0.002
    z = bond.z_spread(C, bond.price(C) - 1.0)
    assert 0.001 < z < 0.004
    # a swap spread in percent: the fixed coupon of a swap with fixed rate 0 costs -rate
    swap = I.PyInterestRateSwap(BASE, END)
    assert swap.spread(C) == pytest.approx(-swap.rate(C), rel=1e-12)
    # 0.1 (percent) of leg-1 spread moves the cross-currency par spread by 10 basis points
    moved = xcs(0.1).rate(EUR, EUR, USD, USD, SPOT, metric="leg1").real
    assert moved - xcs().rate(EUR, EUR, USD, USD, SPOT, metric="leg1").real == pytest.approx(
        -10.0, abs=1e-6)


def test_forward_curve_nodes_are_rates_per_day():
    assert "| `ForwardCurve` node values | decimal per calendar day" in section("Units")
    # A node of 0.03 a day: 1,095% a year, as the continuously compounded zero rate.
    curve = curves.ForwardCurve({BASE: 0.03})
    assert curve.zero_rate(BASE, date(2026, 1, 2)) == pytest.approx(10.95, rel=1e-14)
    assert curve.discount_factor(date(2026, 1, 2)) == pytest.approx(math.exp(-0.03 * 365),
                                                                   rel=1e-14)


@pytest.mark.parametrize("make", [lambda: C, fra, cds])
def test_objects_are_neither_pickled_nor_copied(make):
    obj = make()
    for store in (pickle.dumps, copy.copy, copy.deepcopy):
        with pytest.raises(TypeError):
            store(obj)


def test_curves_extrapolate():
    last = max(date.fromisoformat(d) for d in json.loads(C.to_json())["nodes"])
    assert C.discount_factor(date(2070, 1, 2)) == C.discount_factor(last)
    assert C.discount_factor(date(2020, 1, 2)) > 1.0


def test_fx_forwards_take_spot_at_the_curves_start():
    delivery = date(2026, 1, 2)
    expected = 1.085 * EUR.discount_factor(delivery) / USD.discount_factor(delivery)
    for settlement in (BASE, date(2025, 1, 6)):
        forwards = fx.FXForwards(fx.FXRates({"eurusd": 1.085}, settlement),
                                 {"eur": settlement, "usd": settlement})
        assert forwards.rate("eurusd", delivery, {"eur": EUR, "usd": USD}).real == expected


def test_fra_and_future_rates_are_the_curves_continuous_forwards():
    curve = flat(0.04, days=360)
    start, end = date(2026, 3, 18), date(2026, 6, 17)
    forward = curve.forward_rate(start, end)
    assert I.PyForwardRateAgreement(start, end, convention="act365f").rate(curve) == forward
    assert I.PyIRFuture(start, end, price=90.0, convexity_adjustment=0.01).rate(curve) == forward
    # not the simple rate of the period's discount factors
    simple = (curve.discount_factor(start) / curve.discount_factor(end) - 1) * 360 / 91
    assert not math.isclose(forward, simple, rel_tol=1e-6)


def test_par_par_asset_swap_spread_ignores_the_clean_price():
    bond = I.PyBondInstrument("fixed_rate_bond", BASE, END, coupon=0.05)
    par = {bond.asw_spread(C, price) for price in (95.0, 100.0, 105.0)}
    assert len(par) == 1
    market = [bond.asw_spread(C, price, method="market_value") for price in (95.0, 105.0)]
    assert market[0] > market[1]


def test_the_licence_is_the_one_the_sources_name():
    licence = (ROOT / "LICENSE").read_text()
    assert licence.startswith("MIT License\n\nCopyright (c) the korb developers\n")
    named = set()
    for path in (ROOT / "src").rglob("*"):
        if path.suffix in (".cpp", ".hpp", ".py"):
            named.update(re.findall(r"SPDX-License-Identifier: (\S+)", path.read_text()))
    assert named == {"MIT"}


def test_the_solver_entry_keys():
    keys = re.findall(r'^\| `"(\w+)"`', section("Calibrating"), re.M)
    keys += re.findall(r'`"(leg2_\w+)"`', section("Calibrating"))
    assert set(keys) == {"instrument", "target", "disc_curve_idx", "forecast_curve_idx",
                         "leg2_disc_curve_idx", "leg2_forecast_curve_idx", "label", "currency"}
    swap = I.PyInterestRateSwap(BASE, END)
    entries = [{"instrument": swap, "target": 4.0, "disc_curve_idx": 0, "forecast_curve_idx": 0,
                "leg2_disc_curve_idx": 0, "leg2_forecast_curve_idx": 0, "label": "5y",
                "currency": "EUR"},
               # a value of the wrong type counts as absent, another key is ignored
               {"instrument": swap, "target": 4.0, "label": 5, "other": 1}]
    solver = S.PySolver([curves.DiscountCurve({BASE: 1.0, END: 1.0})], entries)
    assert solver.instrument_labels() == ["5y", "inst_1"]
    assert solver.instrument_currencies() == ["EUR", "USD"]


# Each ```python block of the README, its list indentation removed.
EXAMPLES = [textwrap.dedent(code) for _, code in
            re.findall(r"^( *)```python\n(.*?)^\1```$", README, re.S | re.M)]


@pytest.mark.parametrize("code", EXAMPLES, ids=[f"example{i}" for i in range(len(EXAMPLES))])
def test_every_python_example_prints_what_its_comments_say(code):
    # A print line ends with the text it prints, after "  # ".
    said = [line.rsplit("  # ", 1)[1].strip() for line in code.splitlines()
            if line.lstrip().startswith("print(") and "  # " in line]
    assert said
    printed = io.StringIO()
    evaluation_date = ql.Settings.instance().evaluationDate
    try:
        with contextlib.redirect_stdout(printed):
            exec(compile(code, "README.md", "exec"), {})
    finally:
        ql.Settings.instance().evaluationDate = evaluation_date
    assert printed.getvalue().splitlines() == said
