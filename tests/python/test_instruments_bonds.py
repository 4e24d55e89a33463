import math
from datetime import date

import pytest
import QuantLib as ql

from korb._korb_ext import autodiff, curves
from korb._korb_ext import instruments as I
from curve_helpers import flat

Dual = autodiff.Dual
B = I.PyBondInstrument
E, T = date(2025, 1, 15), date(2027, 1, 15)


C = flat(0.03)


def rows(bond, curve=C, **kw):
    return [(r.period_type, r.start, r.end, r.payment, r.notional, r.rate, r.spread, r.dcf,
             r.cashflow, r.fixing_rate) for r in bond.cashflows(curve, **kw)]


# ---- construction -----------------------------------------------------------------------------

# One bond of each variant: the kinds of its rows, and the amounts that the rules give.
VARIANTS = [
    ("fixed_rate_bond", dict(coupon=0.05), ["Fixed"] * 4 + ["Cashflow"]),
    ("bill", {}, ["Cashflow"]),
    ("float_rate_note", dict(spread=0.01), ["Float"] * 4 + ["Cashflow"]),
    ("zero_coupon_bond", dict(issue_price=90.0), ["Cashflow"]),
    ("step_up_bond", dict(coupon_rates=[(E, 0.02), (date(2026, 1, 15), 0.04)]),
     ["StepUp"] * 4 + ["Cashflow"]),
    ("amortizing_bond", dict(coupon=0.05, amortization_schedule=[(date(2026, 1, 15), 25.0)]),
     ["Amortizing", "Amortizing", "Principal", "Amortizing", "Amortizing", "Cashflow"]),
    ("pik_bond", dict(coupon=0.08, pik_fraction=0.25), ["PIK", "PIKAccrual"] * 4 + ["Cashflow"]),
    ("sub_period_frn", dict(spread=0.002, fixing_frequency="q"),
     ["SubPeriodFloat"] * 4 + ["Cashflow"]),
    ("capped_floored", dict(spread=0.002, cap_rate=0.031, floor_rate=0.0, vol=0.2),
     ["CappedFloored"] * 4 + ["Cashflow"]),
]


@pytest.mark.parametrize("variant, kw, kinds", VARIANTS, ids=[v[0] for v in VARIANTS])
def test_one_bond_per_variant(variant, kw, kinds):
    b = B(variant, E, T, **kw)
    table = rows(b)
    assert [r[0] for r in table] == kinds
    last = table[-1]
    assert last[1:4] == (T, T, T) or variant in ("bill", "zero_coupon_bond")
    if variant in ("bill", "zero_coupon_bond"):
        assert table == [("Cashflow", E, T, T, 100.0, 0.0, 0.0, pytest.approx(2.0), 100.0, None)]
        assert b.notional_schedule() == [(E, 100.0)]
        return
    starts = [r[1] for r in table if r[0] not in ("Principal", "PIKAccrual", "Cashflow")]
    assert starts == [E, date(2025, 7, 15), date(2026, 1, 15), date(2026, 7, 15)]
    coupons = [r for r in table if r[0] not in ("Principal", "PIKAccrual", "Cashflow")]
    if variant == "fixed_rate_bond":
        assert {r[8] for r in coupons} == {2.5}
    if variant == "step_up_bond":
        assert [r[8] for r in coupons] == [1.0, 1.0, 2.0, 2.0]
    if variant == "float_rate_note":
        for r in coupons:
            fwd = C.forward_rate(r[1], r[2])
            assert r[5] == fwd + 0.01 and r[9] == pytest.approx(fwd, abs=1e-15)
            assert r[8] == (100.0 * r[5]) * r[7]
    if variant == "amortizing_bond":
        assert [r[4] for r in coupons] == [100.0, 100.0, 75.0, 75.0]
        assert last[8] == 75.0
        assert b.notional_schedule() == [(E, 100.0), (date(2025, 7, 15), 100.0),
                                         (date(2026, 1, 15), 75.0), (date(2026, 7, 15), 75.0),
                                         (T, 75.0)]
    if variant == "pik_bond":
        n = 100.0
        for paid, accrued in zip(table[0:8:2], table[1:8:2]):
            full = (0.08 * n) * paid[7]
            assert paid[4] == n and paid[8] == 0.75 * full and accrued[8] == full * 0.25
            n = ((0.08 * n) * paid[7]) * 0.25 + n
        assert last[8] == n and b.notional_schedule()[-1] == (T, n)
    if variant == "sub_period_frn":
        schedule = b.sub_period_schedule()
        assert [len(p[3]) for p in schedule] == [2, 2, 2, 2]
        for r, (start, end, pay, subs) in zip(coupons, schedule):
            growth = 1.0
            for s in subs:
                growth *= 1.0 + C.forward_rate(s[0], s[1]) * s[2]
            assert (start, end, pay) == r[1:4]
            assert r[5] == pytest.approx(0.002 + (growth - 1.0) / (subs[0][2] + subs[1][2]))
            assert r[7] == subs[0][2] + subs[1][2]
    if variant == "capped_floored":
        for r in coupons:
            assert r[5] == min(C.forward_rate(r[1], r[2]) + 0.002, 0.031)
        assert b.sub_period_schedule() is None


@pytest.mark.parametrize("name", ["Fixed Rate Bond", "fixed-rate-bond", "FIXED_RATE_BOND",
                                  "F-I-X-E-D", "fixed"])
def test_variant_names_are_normalised(name):
    assert rows(B(name, E, T, coupon=0.05)) == rows(B("fixed_rate_bond", E, T, coupon=0.05))


def test_variant_argument_rules():
    # "zero_coupon" builds a bill; a bill takes no lag, modifier or accrual convention of its own
    # (an accrual convention equal to its convention is the default's).
    assert rows(B("zero_coupon", E, T)) == rows(B("bill", E, T))
    bill = B("bill", date(2025, 1, 18), date(2026, 1, 17), convention="act360",
             accrued_convention="act360")
    assert bill.accrued_interest(date(2025, 6, 1)) == 0.0 and bill.accrued_days(date(2025, 6, 1)) == 0
    # pik_fraction None means 1.0: nothing paid, everything capitalised.
    assert [r[0] for r in rows(B("pik", E, T, coupon=0.08, pik_fraction=None))] == (
        ["PIKAccrual"] * 4 + ["Cashflow"])
    # vol_model spellings.
    for model in ("Black-76", "NORMAL", "bachelier", None):
        B("capped_floored", E, T, cap_rate=0.05, vol=0.01, vol_model=model)
    # fixing_lag replaces the FRN's lag of 2; 2025-01-15 is a Wednesday.
    frn0 = B("frn", E, T, spread=0.01, fixing_lag=0)
    frn0.set_fixings({date(2025, 1, 15): 0.02})
    assert rows(frn0)[0][5] == 0.02 + 0.01
    frn2 = B("frn", E, T, spread=0.01)
    frn2.set_fixings({date(2025, 1, 13): 0.02, date(2025, 1, 15): 0.09})
    assert rows(frn2)[0][5] == 0.02 + 0.01
    assert B("fixed", E, T, currency="usd").cashflows(C)[0].currency == "usd"


UNKNOWN = ("Unknown bond variant: '{}'. Use: 'fixed_rate_bond', 'bill', 'float_rate_note', "
           "'zero_coupon_bond', 'step_up_bond', 'amortizing_bond', 'pik_bond', 'sub_period_frn', "
           "'capped_floored'")


@pytest.mark.parametrize("args, kw, error, message", [
    (("bond",), {}, ValueError, UNKNOWN.format("bond")),
    (("Fixed Rate",), {}, ValueError, UNKNOWN.format("Fixed Rate")),
    (("zero_coupon_bond",), {}, ValueError, "issue_price is required for zero_coupon_bond variant"),
    (("step_up",), dict(coupon_rates=None), ValueError,
     "coupon_rates is required for step_up_bond variant"),
    (("amortizing",), {}, ValueError,
     "amortization_schedule is required for amortizing_bond variant"),
    # A repayment that is not finite would make every later notional and the redemption NaN.
    *[(("amortizing",), dict(amortization_schedule=[(date(2026, 1, 15), 25.0), (E, bad)]),
       ValueError, f"amortization_schedule amounts must be finite and at least 0: item 1 is {shown}")
      for bad, shown in ((math.nan, "NaN"), (math.inf, "inf"), (-math.inf, "-inf"))],
    (("sub_period",), {}, ValueError, "fixing_frequency is required for sub_period_frn variant"),
    (("capped_floored",), dict(cap_rate=0.05), ValueError,
     "vol is required for capped_floored variant"),
    (("capped_floored",), dict(vol=0.2, vol_model="S-A_B R"), ValueError,
     "Unknown vol_model: 'sabr'. Use: 'black76', 'bachelier'"),
    # The frequency is parsed before vol is asked for; options fail even where unused.
    (("capped_floored",), dict(fixing_frequency="x"), ValueError, None),
    (("bill",), dict(modifier="bogus"), ValueError, None),
    (("bill",), dict(accrued_convention="bogus"), ValueError, None),
    (("bill",), dict(frequency="bogus"), ValueError, None),
    (("fixed",), dict(coupon=None), TypeError, "argument 'coupon': must be real number, not NoneType"),
    (("fixed",), dict(settlement_days=2**31), OverflowError,
     "argument 'settlement_days': integer out of range"),
    (("step_up",), dict(coupon_rates="2025-01-15"), TypeError,
     "argument 'coupon_rates': expected a sequence, not str"),
    (("step_up",), dict(coupon_rates=[[E, 0.02]]), TypeError,
     "argument 'coupon_rates': expected a (date, number) tuple, not list"),
    (("step_up",), dict(coupon_rates=[(E, 0.02, 1)]), TypeError,
     "argument 'coupon_rates': expected a (date, number) tuple of length 2, not 3"),
    (("fixed",), dict(bogus=1), TypeError, "PyBondInstrument() got an unexpected keyword argument 'bogus'"),
])
def test_constructor_errors(args, kw, error, message):
    with pytest.raises(error) as e:
        B(*args, E, T, **kw)
    assert type(e.value) is error
    if message is not None:
        assert str(e.value) == message


@pytest.mark.parametrize("args, kw, message", [
    # Tested first, even with the dates reversed.
    ((T, E), dict(variant="capped_floored", vol=0.2),
     "^CappedFloored requires at least one of cap_rate or floor_rate$"),
    ((T, E), dict(variant="fixed"),
     "^Schedule error: Effective date must be before termination date$"),
    ((E, E), dict(variant="frn"), "^Schedule error: Effective date must be before termination"),
    ((E, T), dict(variant="fixed", convention="bus252"),
     "^convention 'bus252' needs a calendar, which PyBondInstrument does not pass to its year "
     "fractions$"),
])
def test_constructor_refusals_of_dates_and_conventions(args, kw, message):
    variant = kw.pop("variant")
    with pytest.raises(ValueError, match=message):
        B(variant, *args, **kw)


# ---- QuantLib ---------------------------------------------------------------------------------

def ql_date(d):
    return ql.Date(d.day, d.month, d.year)


def ql_schedule(effective, termination):
    return ql.Schedule(ql_date(effective), ql_date(termination), ql.Period(ql.Semiannual),
                       ql.WeekendsOnly(), ql.Unadjusted, ql.Unadjusted,
                       ql.DateGeneration.Backward, False)


def ql_fixed_bond(effective, termination, day_counter, ex_div_days=0):
    cal = ql.WeekendsOnly()
    schedule = ql_schedule(effective, termination)
    if ex_div_days:
        return ql.FixedRateBond(0, 100.0, schedule, [0.05], day_counter, ql.Unadjusted, 100.0,
                                ql.Date(), cal, ql.Period(ex_div_days, ql.Days), cal,
                                ql.Unadjusted, False)
    return ql.FixedRateBond(0, 100.0, schedule, [0.05], day_counter, ql.Unadjusted)


@pytest.mark.parametrize("convention, day_counter", [
    ("actactisda", ql.ActualActual(ql.ActualActual.ISDA)),
    ("30/360", ql.Thirty360(ql.Thirty360.BondBasis)),
])
@pytest.mark.parametrize("ex_div_days", [0, 5])
def test_fixed_bond_matches_quantlib(convention, day_counter, ex_div_days):
    # A short first period from 2025-03-10, then regular periods to 2030-01-15.
    effective, termination = date(2025, 3, 10), date(2030, 1, 15)
    bond = B("fixed", effective, termination, coupon=0.05, convention=convention,
             ex_div_days=ex_div_days)
    ref = ql_fixed_bond(effective, termination, day_counter, ex_div_days)
    table = bond.cashflows(C)
    ql_coupons = [c for c in ref.cashflows() if ql.as_coupon(c) is not None]
    assert [r.payment for r in table[:-1]] == [
        date(c.date().year(), c.date().month(), c.date().dayOfMonth()) for c in ql_coupons]
    # Every coupon is the same share of the annual rate, the short first one included; the
    # regular ones equal QuantLib's on the bond basis (actual/actual on the schedule for ISDA).
    coupon_counter = (day_counter if convention == "30/360" else
                      ql.ActualActual(ql.ActualActual.Bond, ql_schedule(effective, termination)))
    regular = ql_fixed_bond(effective, termination, coupon_counter)
    regular_amounts = [c.amount() for c in regular.cashflows() if ql.as_coupon(c) is not None]
    assert table[0].cashflow == 2.5
    assert len(regular_amounts) == len(table) - 1 == 10
    for row, amount in zip(table[1:-1], regular_amounts[1:]):
        assert row.cashflow == pytest.approx(amount, abs=1e-12)
    # Accrued interest and days on every 3rd day of the life, ex-dividend windows included.
    day = effective
    while day < termination:
        settle = ql_date(day)
        expected = ref.accruedAmount(settle)
        assert bond.accrued_interest(day) == pytest.approx(expected, abs=1e-12), day
        if expected >= 0:
            assert bond.accrued_days(day) == ql.BondFunctions.accruedDays(ref, settle), day
        day = date.fromordinal(day.toordinal() + 3)
    if ex_div_days:
        assert bond.accrued_interest(date(2026, 1, 8)) < 0 < bond.accrued_interest(date(2026, 1, 7))


# ---- methods ------------------------------------------------------------------------------------

def test_accrued_days_is_an_int_and_repr_is_fixed():
    b = B("fixed", E, T, coupon=0.05)
    assert type(b.accrued_days(date(2025, 3, 1))) is int
    assert repr(b) == "BondInstrument(...)"
    assert repr(B("bill", E, T)) == "BondInstrument(...)"


def test_set_fixings_and_eval_date():
    b = B("frn", E, T, spread=0.005)
    # The running coupon accrues at its fixing plus the spread: unfixed, it cannot accrue.
    with pytest.raises(ValueError, match="has no fixing"):
        b.accrued_interest(date(2025, 2, 1))
    # The second period starts on Tuesday 2025-07-15: lag 2 reads Friday the 11th.
    assert b.set_fixings({date(2025, 7, 11): 0.03}) is None
    b.set_fixings({date(2025, 1, 13): 0.02})
    assert b.accrued_interest(date(2025, 2, 1)) == (0.02 + 0.005) * 100 * (17 / 365)
    table = rows(b)
    assert table[0][5] == 0.02 + 0.005 and table[1][5] == 0.03 + 0.005
    assert table[1][9] == pytest.approx(0.03, abs=1e-16) and table[1][6] == 0.005
    assert table[2][5] == C.forward_rate(date(2026, 1, 15), date(2026, 7, 15)) + 0.005
    with pytest.raises(TypeError):
        b.set_fixings([(date(2025, 1, 13), 0.02)])
    with pytest.raises(TypeError):
        b.set_fixings({"2025-01-13": 0.02})
    with pytest.raises(TypeError):
        b.set_fixings({date(2025, 1, 13): "0.02"})

    f = B("fixed", E, T, coupon=0.05)
    assert len(f.cashflows(C, future_only=True)) == 5
    assert f.set_eval_date(date(2025, 7, 15)) is None
    # A row paid on the cut-off date is dropped.
    assert [r.payment for r in f.cashflows(C, future_only=True)] == [
        date(2026, 1, 15), date(2026, 7, 15), T, T]
    assert len(f.cashflows(C, True, date(2026, 7, 15))) == 2
    assert len(f.cashflows(C)) == 5
    with pytest.raises(TypeError):
        f.cashflows(C, future_only=1)


def test_cashflows_carry_curve_derivatives():
    d = flat(0.03, dual="n")
    r = B("fixed", E, T, coupon=0.05).cashflows(d)[0]
    assert isinstance(r.df, Dual) and isinstance(r.npv, Dual) and r.cashflow == 2.5
    assert r.npv.real == r.df.real * 2.5
    assert B("fixed", E, T).cashflows(C)[0].df == C.discount_factor(date(2025, 7, 15))
    with pytest.raises(ValueError):
        B("fixed", E, T).cashflows(None)


@pytest.mark.parametrize("model, vol", [("black76", 0.2), ("bachelier", 0.006)])
@pytest.mark.parametrize("cap, floor", [(0.031, None), (None, 0.03), (0.035, 0.025)])
def test_capped_floored_value_is_the_forward_less_the_cap_plus_the_floor(model, vol, cap, floor):
    # Each later coupon is the forward plus spread, less a caplet at the cap and plus a floorlet at
    # the floor (QuantLib's Black and Bachelier formulas, undiscounted per unit, option time in
    # act/365F years from the evaluation date to the period start); the running period, fixed
    # at its start, pays the forward limited by cap and floor.
    e, t = date(2025, 1, 2), date(2028, 1, 2)
    c = flat(0.03, base=e)
    kw = {k: v for k, v in (("cap_rate", cap), ("floor_rate", floor)) if v is not None}
    b = B("capped_floored", e, t, spread=0.002, vol=vol, vol_model=model, convention="act365f",
          **kw)
    formula = ql.blackFormula if model == "black76" else ql.bachelierBlackFormula
    value = 100.0 * c.discount_factor(t)
    for r in b.cashflows(c)[:-1]:
        f = c.forward_rate(r.start, r.end) + 0.002
        years = (r.start - e).days / 365
        if years > 0:
            std = vol * math.sqrt(years)
            rate = f
            if cap is not None:
                rate -= formula(ql.Option.Call, cap, f, std)
            if floor is not None:
                rate += formula(ql.Option.Put, floor, f, std)
        else:
            rate = min(f, cap) if cap is not None else f
            rate = max(rate, floor) if floor is not None else rate
        value += 100.0 * rate * r.dcf * c.discount_factor(r.payment)
    assert b.npv(c) == pytest.approx(value, rel=1e-13)


def test_sub_period_schedule():
    sub = B("sub_period_frn", E, T, spread=0.001, fixing_frequency="q", settlement_days=1)
    sub.set_fixings({date(2025, 1, 14): 0.02})
    first = sub.sub_period_schedule()[0]
    assert first[:3] == (E, date(2025, 7, 15), date(2025, 7, 15))
    assert first[3][0] == (E, date(2025, 4, 15), 90 / 365, 0.02)
    assert first[3][1][3] is None
    capped = B("capped_floored", E, T, cap_rate=0.05, vol=0.2, fixing_frequency="m")
    assert [len(p[3]) for p in capped.sub_period_schedule()] == [6, 6, 6, 6]
    assert B("capped_floored", E, T, cap_rate=0.05, vol=0.2,
             fixing_frequency="s").sub_period_schedule() is None
    assert B("fixed", E, T).sub_period_schedule() is None
    with pytest.raises(ValueError, match="^settlement 2025-02-01: the accrued interest compounds "
                       "every sub-period of the coupon period 2025-01-15 to 2025-07-15, and the "
                       "sub-period starting 2025-04-15 has no fixing"):
        sub.accrued_interest(date(2025, 2, 1))


def test_sub_period_coupons_compound_their_fixings_over_the_period():
    # A coupon pays the growth of the face value at its sub-period fixings, plus the spread over
    # the period: a rate a year, not the period's growth taken as one.
    monthly = B("sub_period_frn", E, T, spread=0.002, fixing_frequency="m", settlement_days=0)
    schedule = monthly.sub_period_schedule()
    monthly.set_fixings({date.fromordinal(d): 0.05 for d in range(E.toordinal(), T.toordinal())})
    for row, (_, _, _, subs) in zip(monthly.cashflows(C), schedule):
        growth = math.prod(1.0 + 0.05 * s[2] for s in subs)
        spread = 0.2 * sum(s[2] for s in subs)
        assert row.cashflow == pytest.approx(100.0 * (growth - 1.0) + spread, rel=1e-14)
    # One sub-period a coupon period is the floating-rate note; a cap far above the forwards
    # leaves the compounded coupons as they are.
    one = B("sub_period_frn", E, T, spread=0.002, fixing_frequency="s")
    frn = B("float_rate_note", E, T, spread=0.002)
    capped = B("capped_floored", E, T, spread=0.002, cap_rate=1.0, vol=0.2, fixing_frequency="q")
    quarterly = B("sub_period_frn", E, T, spread=0.002, fixing_frequency="q")
    for a, b in ((one, frn), (capped, quarterly)):
        assert [r.rate for r in a.cashflows(C)] == pytest.approx([r.rate for r in b.cashflows(C)],
                                                                rel=1e-14)
        assert a.npv(C) == pytest.approx(b.npv(C), rel=1e-14)
    # Settled on its issue date a note has accrued nothing, fixed or not.
    assert monthly.accrued_interest(E) == quarterly.accrued_interest(E) == 0.0
    assert quarterly.price(C, settlement=E) == quarterly.dirty_price(C, settlement=E)


def test_zero_coupon_accretion_and_accrual_edges():
    z = B("zero_coupon_bond", E, T, issue_price=90.0, convention="act365f")
    assert z.accrued_interest(E) == 0.0 and z.accrued_interest(T) == 0.0
    mid = z.accrued_interest(date(2026, 1, 15))
    assert mid == pytest.approx(90.0 * math.sqrt(100 / 90) - 90.0, rel=1e-12)
    assert z.accrued_days(date(2025, 2, 14)) == 30
    f = B("fixed", E, T, coupon=0.05)
    assert f.accrued_interest(date(2025, 1, 1)) == 0.0
    assert f.accrued_interest(date(2025, 7, 15)) == 0.0
    assert f.accrued_interest(date(2025, 7, 14)) == pytest.approx(2.5 * 180 / 181, rel=1e-2)


def test_a_bond_calibrates_a_curve_to_its_clean_price():
    from korb._korb_ext import solver
    end = date(2030, 1, 15)
    start = curves.DiscountCurve({E: 1.0, end: 1.0}, id="usd", convention="act365f")
    bond = B("fixed", E, end, coupon=0.045)
    s = solver.PySolver([start], [(bond, 99.0, 0, "5Y")])
    assert s.iterate().converged
    fitted = s.get_curve_by_id("usd")
    # Settling on the effective date (discount factor 1, nothing accrued): the table's value.
    assert sum(r.npv for r in bond.cashflows(fitted)) == pytest.approx(99.0, abs=1e-8)


def test_pairs_are_read_from_a_snapshot_of_the_sequence():
    pairs = []

    class Shrinking:
        def __float__(self):
            pairs.clear()
            return 0.03

    pairs.extend([(E, Shrinking()), (date(2026, 1, 15), 0.04)])
    bond = B("step_up", E, T, coupon_rates=pairs)
    assert [r.rate for r in bond.cashflows(C)[:4]] == [0.03, 0.03, 0.04, 0.04]
