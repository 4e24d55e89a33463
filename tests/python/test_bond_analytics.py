"""Bond yields, yield and curve risk, spreads and the asset swap."""

import math
from datetime import date

import pytest
import QuantLib as ql

from curve_helpers import flat
from finite_diff import central_difference
from korb._korb_ext import autodiff, curves, instruments

B = instruments.PyBondInstrument
E, T = date(2025, 1, 15), date(2035, 1, 15)
S = date(2027, 4, 3)  # inside a coupon period


def ql_date(d):
    return ql.Date(d.day, d.month, d.year)


def flat_curve(rate=0.04, dual=False):
    return flat(rate, E, years=11, dual="v" if dual else None)


def ql_curve():
    nodes = {E: 1.0}
    for y in range(1, 12):
        d = date(E.year + y, E.month, E.day)
        nodes[d] = math.exp(-0.04 * (d - E).days / 365.0)
    c = ql.DiscountCurve([ql_date(d) for d in nodes], list(nodes.values()), ql.Actual365Fixed())
    return ql.YieldTermStructureHandle(c)


def ql_fixed(day_counter, coupon=0.05):
    schedule = ql.Schedule(ql_date(E), ql_date(T), ql.Period(ql.Semiannual), ql.WeekendsOnly(),
                           ql.Unadjusted, ql.Unadjusted, ql.DateGeneration.Backward, False)
    return ql.FixedRateBond(0, 100.0, schedule, [coupon], day_counter, ql.Unadjusted)


@pytest.fixture
def bond_30360():
    return B("fixed", E, T, coupon=0.05, convention="30/360")


CONVENTIONS = ["periodic", "annual", "semi_annual", "quarterly", "continuous", "simple", "daily"]


@pytest.mark.parametrize("variant, kwargs", [
    ("fixed", dict(coupon=0.05)),
    ("step_up_bond", dict(coupon_rates=[(E, 0.03), (date(2030, 1, 15), 0.06)])),
    ("amortizing_bond", dict(coupon=0.04, amortization_schedule=[(date(2030, 1, 15), 40.0)])),
    ("pik_bond", dict(coupon=0.06, pik_fraction=0.5)),
    ("bill", {}),
    ("zero_coupon_bond", dict(issue_price=70.0)),
])
@pytest.mark.parametrize("convention", CONVENTIONS)
def test_price_yield_round_trip(variant, kwargs, convention):
    bond = B(variant, E, T, **kwargs)
    for y in (-0.01, 0.0, 0.03, 0.12):
        clean = bond.price_from_ytm(y, S, convention) - bond.accrued_interest(S)
        assert bond.ytm(clean, S, convention) == pytest.approx(y, abs=1e-10)


def test_yield_measures_equal_quantlib(bond_30360):
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    ref = ql_fixed(dc)
    ql.Settings.instance().evaluationDate = ql_date(S)
    for clean in (88.0, 97.3, 104.5):
        y = ql.BondFunctions.bondYield(ref, ql.BondPrice(clean, ql.BondPrice.Clean), dc,
                                       ql.Compounded, ql.Semiannual, ql_date(S), 1e-14, 200)
        assert bond_30360.ytm(clean, S) == pytest.approx(y, rel=1e-9)
        rate = ql.InterestRate(y, dc, ql.Compounded, ql.Semiannual)
        checks = [
            (bond_30360.duration_from_ytm(y, S),
             ql.BondFunctions.duration(ref, rate, ql.Duration.Modified, ql_date(S))),
            (bond_30360.duration_from_ytm(y, S, metric="macaulay"),
             ql.BondFunctions.duration(ref, rate, ql.Duration.Macaulay, ql_date(S))),
            (bond_30360.convexity_from_ytm(y, S),
             ql.BondFunctions.convexity(ref, rate, ql_date(S))),
            (bond_30360.accrued_interest(S), ql.BondFunctions.accruedAmount(ref, ql_date(S))),
        ]
        for ours, theirs in checks:
            assert ours == pytest.approx(theirs, rel=1e-9)
    for name, comp, freq in [("continuous", ql.Continuous, ql.Annual),
                             ("annual", ql.Compounded, ql.Annual),
                             ("quarterly", ql.Compounded, ql.Quarterly)]:
        rate = ql.InterestRate(0.04, dc, comp, freq)
        clean = bond_30360.price_from_ytm(0.04, S, name) - bond_30360.accrued_interest(S)
        assert clean == pytest.approx(ql.BondFunctions.cleanPrice(ref, rate, ql_date(S)), rel=1e-12)


# Step-up and amortizing bonds beside QuantLib's bonds with the same coupons and notionals: 30E/360
# keeps every coupon at half the annual rate in both.
STEP_UP_RATES = [0.02] * 2 + [0.03] * 4 + [0.05] * 4
AMORTIZING_NOTIONALS = [100.0] * 3 + [80.0] * 3 + [60.0] * 4


def ql_coupon_bond(variant):
    schedule = ql.Schedule(ql_date(E), ql_date(date(2030, 1, 15)), ql.Period(ql.Semiannual),
                           ql.NullCalendar(), ql.Unadjusted, ql.Unadjusted,
                           ql.DateGeneration.Backward, False)
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    if variant == "step_up_bond":
        return ql.FixedRateBond(0, 100.0, schedule, STEP_UP_RATES, dc)
    return ql.AmortizingFixedRateBond(0, AMORTIZING_NOTIONALS, schedule, [0.05], dc)


@pytest.mark.parametrize("variant, kwargs", [
    ("step_up_bond", dict(coupon_rates=[(E, 0.02), (date(2026, 1, 15), 0.03),
                                        (date(2028, 1, 15), 0.05)])),
    ("amortizing_bond", dict(coupon=0.05, amortization_schedule=[(date(2026, 7, 15), 20.0),
                                                                 (date(2028, 1, 15), 20.0)])),
])
@pytest.mark.parametrize("y", [0.01, 0.045, 0.08])
def test_step_up_and_amortizing_yield_measures_equal_quantlib(variant, kwargs, y):
    s = date(2026, 4, 3)
    bond = B(variant, E, date(2030, 1, 15), convention="30e360", **kwargs)
    ref = ql_coupon_bond(variant)
    ql.Settings.instance().evaluationDate = ql_date(s)
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    rate = ql.InterestRate(y, dc, ql.Compounded, ql.Semiannual)
    clean = ql.BondFunctions.cleanPrice(ref, rate, ql_date(s))
    accrued = ql.BondFunctions.accruedAmount(ref, ql_date(s))
    assert bond.accrued_interest(s) == pytest.approx(accrued, rel=1e-13)
    assert bond.price_from_ytm(y, s) == pytest.approx(clean + accrued, rel=1e-13)
    assert bond.ytm(clean, s) == pytest.approx(y, rel=1e-9)
    for ours, theirs in [
        (bond.duration_from_ytm(y, s), ql.BondFunctions.duration(ref, rate, ql.Duration.Modified,
                                                                 ql_date(s))),
        (bond.duration_from_ytm(y, s, metric="macaulay"),
         ql.BondFunctions.duration(ref, rate, ql.Duration.Macaulay, ql_date(s))),
        (bond.convexity_from_ytm(y, s), ql.BondFunctions.convexity(ref, rate, ql_date(s))),
    ]:
        assert ours == pytest.approx(theirs, rel=1e-9)


def test_pik_bond_by_hand():
    # 8% semi-annual on 30E/360: each period pays 75% of the coupon on the running notional and
    # adds the other 25% to it; the grown notional is redeemed.
    end = date(2028, 1, 15)
    bond = B("pik_bond", E, end, coupon=0.08, pik_fraction=0.25, convention="30e360")
    c = flat_curve(0.03)
    n, flows = 100.0, []
    for k in range(1, 7):
        coupon = 0.08 * n / 2
        flows.append((date(2025 + k // 2, 1 + 6 * (k % 2), 15), 0.75 * coupon))
        n += 0.25 * coupon
    assert bond.notional_schedule()[-1] == (end, pytest.approx(n, rel=1e-15))
    assert bond.npv(c) == pytest.approx(
        sum(a * c.discount_factor(d) for d, a in flows) + n * c.discount_factor(end), rel=1e-14)
    s = date(2025, 11, 3)  # 108 days of 30E/360 into the second period, on a notional of 101
    assert bond.accrued_interest(s) == pytest.approx(0.75 * 0.08 * 101.0 * 108 / 360, rel=1e-14)
    # Yield discounting: the first flow after s is 72 days (0.4 period) away.
    y, u = 0.07, 72 / 180
    later = [a for d, a in flows if d > s]
    by_hand = sum(a * (1 + y / 2) ** -(k + u) for k, a in enumerate(later))
    by_hand += n * (1 + y / 2) ** -(len(later) - 1 + u)
    assert bond.price_from_ytm(y, s) == pytest.approx(by_hand, rel=1e-14)


def test_yield_edge_cases(bond_30360):
    coupon_date = date(2027, 7, 15)
    # At a yield equal to the coupon, on a coupon date, the bond is worth its face.
    assert bond_30360.price_from_ytm(0.05, coupon_date) == pytest.approx(100.0, rel=1e-14)
    assert bond_30360.ytm(100.0, coupon_date) == pytest.approx(0.05, abs=1e-12)
    # "periodic" is the default; the names are matched exactly, so a capitalised one is refused
    # rather than read as periodic.
    assert bond_30360.price_from_ytm(0.05, S) == bond_30360.price_from_ytm(0.05, S, "periodic")
    for text in ("Annual", "whatever"):
        with pytest.raises(ValueError, match=f"^Unknown yield convention: '{text}'. Use: "):
            bond_30360.price_from_ytm(0.05, S, text)
    # After the last period nothing is left to discount.
    late = date(2036, 1, 1)
    assert bond_30360.price_from_ytm(0.05, late) == 0.0
    assert bond_30360.ytm(95.0, late) == 0.0
    assert bond_30360.duration_from_ytm(0.05, late) == 0.0
    assert bond_30360.convexity_from_ytm(0.05, late) == 0.0
    # Beyond 100% the second bracket finds the yield; beyond 500% the result is 0.0.
    clean = bond_30360.price_from_ytm(2.0, S) - bond_30360.accrued_interest(S)
    assert bond_30360.ytm(clean, S) == pytest.approx(2.0, abs=1e-8)
    clean = bond_30360.price_from_ytm(7.0, S) - bond_30360.accrued_interest(S)
    assert bond_30360.ytm(clean, S) == 0.0
    # The metrics are matched exactly: a capitalised one is refused, not read as modified.
    mod = bond_30360.duration_from_ytm(0.05, S)
    assert bond_30360.duration_from_ytm(0.05, S, metric="modified") == mod
    assert bond_30360.duration_from_ytm(0.05, S, metric="macaulay") == pytest.approx(
        mod * 1.025, rel=1e-14)
    with pytest.raises(ValueError, match="^Unknown duration metric: 'Macaulay'. Use: "):
        bond_30360.duration_from_ytm(0.05, S, metric="Macaulay")


YIELD_KINDS = [
    ("fixed", dict(coupon=0.05, convention="30/360")),
    ("fixed", dict(coupon=0.05, frequency="a", convention="act365f", ex_div_days=5)),
    ("step_up_bond", dict(coupon_rates=[(E, 0.03), (date(2030, 1, 15), 0.06)])),
    ("amortizing_bond", dict(coupon=0.04, amortization_schedule=[(date(2030, 1, 15), 40.0)])),
    ("pik_bond", dict(coupon=0.06, pik_fraction=0.5)),
    ("bill", dict(convention="act360")),
    ("zero_coupon_bond", dict(issue_price=70.0, frequency="q")),
]


@pytest.mark.parametrize("variant, kwargs", YIELD_KINDS)
@pytest.mark.parametrize("convention", CONVENTIONS)
def test_duration_and_convexity_are_derivatives_of_the_yield_price(variant, kwargs, convention):
    # Modified duration -(1/P) dP/dy and convexity (1/P) d2P/dy2 of the price under the same
    # convention, against fourth-order differences of price_from_ytm; settled inside a period,
    # on a coupon date, and in an ex-dividend window.
    bond = B(variant, E, T, **kwargs)
    for s in (S, date(2027, 7, 15), date(2028, 1, 12)):
        for y in (-0.01, 0.043, 0.3):
            p = [bond.price_from_ytm(y + k * 1e-4, s, convention) for k in (-2, -1, 0, 1, 2)]
            slope = (8 * (p[3] - p[1]) - (p[4] - p[0])) / 12e-4
            curve = (16 * (p[3] + p[1]) - (p[4] + p[0]) - 30 * p[2]) / 12e-8
            assert bond.duration_from_ytm(y, s, convention=convention) == pytest.approx(
                -slope / p[2], rel=1e-6)
            assert bond.convexity_from_ytm(y, s, convention) == pytest.approx(curve / p[2],
                                                                               rel=1e-6)


def test_continuous_modified_duration_equals_quantlib():
    # Issued on the curve's first date and priced there: QuantLib's continuous modified
    # duration is the Macaulay duration, not that over 1 + y / 2.
    start, end = date(2025, 1, 6), date(2030, 1, 6)
    bond = B("fixed", start, end, coupon=0.045, convention="30360")
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    schedule = ql.Schedule(ql_date(start), ql_date(end), ql.Period(ql.Semiannual),
                           ql.NullCalendar(), ql.Unadjusted, ql.Unadjusted,
                           ql.DateGeneration.Backward, False)
    ref = ql.FixedRateBond(0, 100.0, schedule, [0.045], dc)
    ql.Settings.instance().evaluationDate = ql_date(start)
    clean = bond.price(flat(0.04, start, years=6))
    y = bond.ytm(clean, start, "continuous")
    rate = ql.InterestRate(y, dc, ql.Continuous, ql.Annual)
    expected = ql.BondFunctions.duration(ref, rate, ql.Duration.Modified, ql_date(start))
    assert bond.duration_from_ytm(y, start, convention="continuous") == pytest.approx(
        expected, rel=1e-12)


def test_bill_periodic_convexity_is_that_of_its_simple_yield():
    # 2 t^2 / (1 + y t)^2 for the bill's simple yield, not t (1 + t) / (1 + y t)^2.
    bill = B("bill", date(2025, 1, 6), date(2026, 1, 6), convention="act360")
    t = 365 / 360
    for y in (0.0, 0.04):
        assert bill.convexity_from_ytm(y, date(2025, 1, 6)) == pytest.approx(
            2 * t * t / (1 + y * t) ** 2, rel=1e-14)


def test_zero_coupon_and_floating_closed_forms():
    z = B("zero_coupon_bond", E, T, issue_price=70.0, convention="act365f")
    t = (T - S).days / 365.0
    for conv in CONVENTIONS:
        assert z.duration_from_ytm(0.05, S, metric="macaulay", convention=conv) == pytest.approx(t)
    assert z.duration_from_ytm(0.05, S) == pytest.approx(t / 1.025)
    assert z.duration_from_ytm(0.05, S, convention="continuous") == pytest.approx(t)
    assert z.convexity_from_ytm(0.05, S, "continuous") == pytest.approx(t * t)
    frn = B("frn", E, T, spread=0.01)
    frn.set_fixings({date(2027, 1, 13): 0.03})  # the running coupon's, two business days back
    c = flat_curve()
    assert frn.price_from_ytm(0.2, S) == 100.0
    assert frn.ytm(97.0, S) == 0.0
    for measure in (frn.duration(c), frn.convexity(c), frn.dv01(c), frn.cs01(c),
                    frn.z_spread(c, 99.0), frn.price_yield_sensitivity(c)):
        assert measure == 0.0


@pytest.mark.parametrize("face, issue, end, settle", [
    (100.0, 70.0, T, S),
    (-100.0, -70.0, T, S),
    # Over three days the growth of a year, (F / P)^(365 / 3), overflows at F / P = 10^4 and
    # underflows at 10^-4; the value accreted a day in stays between the two prices.
    (100.0, 0.01, date(2025, 1, 18), date(2025, 1, 16)),
    (0.01, 100.0, date(2025, 1, 18), date(2025, 1, 16)),
])
def test_zero_coupon_bond_accretes_its_issue_price_towards_its_face_value(face, issue, end, settle):
    z = B("zero_coupon_bond", E, end, face_value=face, issue_price=issue, convention="act365f")
    # P (F / P)^(t / term) - P: the issue price grown at a constant yield, less the issue price.
    t, term = (settle - E).days / 365, (end - E).days / 365
    assert z.accrued_interest(settle) == pytest.approx(
        issue * (face / issue) ** (t / term) - issue, rel=1e-12)


def test_zero_coupon_bond_of_face_value_0_is_issued_at_0_and_accretes_nothing():
    z = B("zero_coupon_bond", E, T, face_value=0.0, issue_price=0.0)
    assert z.accrued_interest(S) == 0.0 and z.price(flat_curve(), S) == 0.0


@pytest.mark.parametrize("note", [
    B("frn", E, T, spread=0.01),
    B("sub_period_frn", E, T, fixing_frequency="q"),
    B("capped_floored", E, T, cap_rate=0.05, vol=0.2),
])
def test_floating_notes_have_no_yield_risk(note):
    # Plain 0.0, not -0.0: the yield price of a floating note does not move.
    c = flat_curve()
    for measure in (note.duration(c), note.duration(c, "macaulay"), note.convexity(c),
                    note.dv01(c)):
        assert (measure, math.copysign(1.0, measure)) == (0.0, 1.0)


def test_curve_price_equals_quantlib_engine():
    bond = B("fixed", E, T, coupon=0.05, convention="30/360")
    ref = ql_fixed(ql.Thirty360(ql.Thirty360.BondBasis))
    ql.Settings.instance().evaluationDate = ql_date(E)
    ref.setPricingEngine(ql.DiscountingBondEngine(ql_curve()))
    c = flat_curve()
    assert bond.npv(c) == pytest.approx(ref.NPV(), rel=1e-10)
    assert bond.price(c) == pytest.approx(ref.cleanPrice(), rel=1e-10)
    assert bond.rate(c) == bond.price(c)
    s = date(2026, 3, 20)
    assert bond.dirty_price(c, settlement=s) == pytest.approx(
        bond.price(c, settlement=s) + bond.accrued_interest(s), rel=1e-14)


def test_curve_price_node_gradient_matches_finite_differences():
    bond = B("fixed", E, T, coupon=0.05)
    c = flat_curve(dual=True)
    price = bond.price(c)
    assert isinstance(price, autodiff.Dual)
    assert isinstance(bond.npv(c), autodiff.Dual) and isinstance(bond.analytic_delta(c),
                                                                 autodiff.Dual)
    assert all(isinstance(m, float) for m in (bond.dv01(c), bond.cs01(c), bond.duration(c),
                                              bond.convexity(c), bond.z_spread(c, 100.0)))
    dates, values = nodes_of(flat_curve())
    grad = dict(zip(price.vars, price.gradient()))

    def price_on(*v):
        return bond.price(curves.DiscountCurve(dict(zip(dates, v)), convention="act365f"))

    for i in range(1, len(dates)):
        fd = central_difference(price_on, values, i, 1e-6)
        assert grad.get(f"v{i}", 0.0) == pytest.approx(fd, rel=1e-6, abs=1e-6)


def nodes_of(curve):
    import json
    doc = json.loads(curve.to_json())["nodes"]
    return [date.fromisoformat(k) for k in doc], list(doc.values())


def test_curve_risk_relations():
    bond = B("fixed", E, T, coupon=0.05)
    c = flat_curve()
    dirty = bond.npv(c)
    assert bond.dv01(c) == pytest.approx(bond.duration(c) * dirty / 1e4, rel=1e-14)
    # The price-yield sensitivity is close to minus the modified duration times the dirty price.
    assert bond.price_yield_sensitivity(c) == pytest.approx(-bond.duration(c) * dirty, rel=1e-6)
    # Moving the evaluation date moves the price and the duration together.
    p, d = bond.price(c), bond.duration(c)
    bond.set_eval_date(date(2027, 1, 15))
    assert bond.price(c) == bond.price(c, settlement=date(2027, 1, 15)) != p
    assert bond.duration(c) == bond.duration(c, settlement=date(2027, 1, 15)) != d
    # npv keeps a flow paid on the evaluation date; cashflows drop its row.
    assert bond.npv(c) == pytest.approx(bond.npv(c, eval_date=date(2027, 1, 15)))
    assert bond.npv(c, future_only=False) == pytest.approx(dirty)
    assert bond.npv(c, eval_date=date(2027, 1, 16)) < bond.npv(c)


# A bill's yield is simple, so its Macaulay duration is no factor times its modified one: it is
# the time to its one flow, in the bill's day count (181 and 699 days on act/360 from E, 134 from
# 2025-03-03; act/act 2025 has 365 days).
BILL_CURVE = curves.DiscountCurve({E: 1.0, date(2026, 1, 15): 0.96, date(2030, 1, 15): 0.82})


@pytest.mark.parametrize("end, convention, settlement, years", [
    (date(2025, 7, 15), "act360", E, 181 / 360),
    (date(2025, 7, 15), "act360", date(2025, 3, 3), 134 / 360),
    (date(2026, 12, 15), "act360", E, 699 / 360),
    (date(2025, 7, 15), "actactisda", E, 181 / 365),
])
def test_a_bills_macaulay_duration_on_a_curve_is_the_time_to_its_flow(end, convention,
                                                                     settlement, years):
    bill = B("bill", E, end, convention=convention)
    assert bill.duration(BILL_CURVE, "macaulay", settlement=settlement) == years
    # Its modified duration stays the slope of its simple yield price, t / (1 + y t).
    y = bill.ytm(bill.price(BILL_CURVE, settlement=settlement), settlement)
    assert bill.duration(BILL_CURVE, settlement=settlement) == pytest.approx(
        years / (1 + y * years), rel=1e-7)


@pytest.mark.parametrize("variant, kwargs", [
    ("fixed", dict(coupon=0.05)),
    ("fixed", dict(coupon=0.03, frequency="a", convention="30360")),
    ("step_up_bond", dict(coupon_rates=[(E, 0.03), (date(2030, 1, 15), 0.06)])),
    ("zero_coupon_bond", dict(issue_price=70.0)),
])
def test_macaulay_duration_on_a_curve_is_that_at_the_curves_yield(variant, kwargs):
    # The difference quotient of the curve's duration is within a millionth of the flows' times
    # weighted by their values at the yield.
    bond = B(variant, E, T, **kwargs)
    for s in (E, S):
        y = bond.ytm(bond.price(BILL_CURVE, settlement=s), s)
        assert bond.duration(BILL_CURVE, "macaulay", settlement=s) == pytest.approx(
            bond.duration_from_ytm(y, s, "macaulay"), rel=1e-6)


def test_z_spread_equals_quantlib_and_inverts():
    bond = B("fixed", E, T, coupon=0.05, convention="act365f")
    pay = [date(E.year + i // 2, 1 + 6 * (i % 2), 15) for i in range(1, 21)]
    flows = [(d, 2.5) for d in pay] + [(T, 100.0)]
    c = flat_curve()
    for clean in (95.0, 101.0):
        z = bond.z_spread(c, clean, settlement=E, compounding="continuous")
        # QuantLib's spreaded curve at that spread reprices the clean price.
        spreaded = ql.ZeroSpreadedTermStructure(ql_curve(), ql.QuoteHandle(ql.SimpleQuote(z)),
                                                ql.Continuous, ql.Annual, ql.Actual365Fixed())
        pv = sum(a * spreaded.discount(ql_date(d)) for d, a in flows)
        assert pv == pytest.approx(clean, rel=1e-11)
    # The bond's own curve price has zero spread when settled on the curve's base date.
    assert bond.spread(c) == pytest.approx(0.0, abs=1e-10)
    assert bond.z_spread(c, bond.price(c), compounding="continuous") == pytest.approx(0.0, abs=1e-10)
    # Outside the bracket the spread is reported as 0.0.
    assert bond.z_spread(c, 5.0) == 0.0


# A rising zero curve from E (continuously compounded rates at yearly nodes), and QuantLib's.
RISING = [0.0, 0.031, 0.034, 0.036, 0.038, 0.039, 0.040, 0.041, 0.042, 0.043, 0.044, 0.045,
          0.045, 0.046]


def rising_nodes():
    dates = [date(E.year + y, E.month, E.day) for y in range(len(RISING))]
    return {d: math.exp(-r * (d - E).days / 365.0) for d, r in zip(dates, RISING)}


def rising_curve():
    return curves.DiscountCurve(rising_nodes(), convention="act365f")


def ql_rising_curve():
    nodes = rising_nodes()
    return ql.DiscountCurve([ql_date(d) for d in nodes], list(nodes.values()), ql.Actual365Fixed())


# Settlements from a day to two years after the curve's first date, between coupon dates and on
# them.
LATER = [date(2025, 1, 16), date(2025, 4, 3), date(2025, 7, 15), date(2026, 1, 15),
         date(2026, 11, 30), date(2027, 1, 15)]
SPREAD_BONDS = [
    ("fixed", dict(coupon=0.04)),
    ("bill", {}),
    ("zero_coupon_bond", dict(issue_price=70.0)),
    ("step_up_bond", dict(coupon_rates=[(E, 0.03), (date(2030, 1, 15), 0.06)])),
    ("amortizing_bond", dict(coupon=0.04, amortization_schedule=[(date(2030, 1, 15), 40.0)])),
    ("pik_bond", dict(coupon=0.06, pik_fraction=0.5)),
]


@pytest.mark.parametrize("compounding", ["continuous", "annual", "semi_annual", "quarterly",
                                         "daily", "simple"])
@pytest.mark.parametrize("variant, kwargs", SPREAD_BONDS)
def test_z_spread_of_the_curve_price_is_zero_at_any_settlement(variant, kwargs, compounding):
    # The price and the spread settle on one date, where the curve's discount factor is not 1.
    c = rising_curve()
    end = date(2026, 1, 15) if variant == "bill" else T
    bond = B(variant, E, end, convention="act365f", **kwargs)
    for s in LATER:
        if s >= end:
            continue
        clean = bond.price(c, settlement=s)
        assert bond.z_spread(c, clean, settlement=s, compounding=compounding) == pytest.approx(
            0.0, abs=1e-10), s


@pytest.mark.parametrize("variant, kwargs", SPREAD_BONDS)
def test_spread_on_the_own_curve_is_zero_after_the_evaluation_date_moves(variant, kwargs):
    c = rising_curve()
    bond = B(variant, E, T, **kwargs)
    for s in LATER:
        bond.set_eval_date(s)
        assert bond.spread(c) == pytest.approx(0.0, abs=1e-10), s


@pytest.mark.parametrize("settlement", [date(2025, 4, 3), date(2026, 1, 15), date(2026, 11, 30)])
def test_z_spread_equals_quantlib_bond_functions_after_the_curve_start(settlement):
    bond = B("fixed", E, T, coupon=0.05, convention="act365f")
    # 30/360 coupons of a regular semi-annual schedule on the 15th are 2.5 each, as korb's.
    ref = ql_fixed(ql.Thirty360(ql.Thirty360.BondBasis))
    ours = [(r.payment, r.cashflow) for r in bond.cashflows(rising_curve())]
    theirs = [(date(f.date().year(), f.date().month(), f.date().dayOfMonth()), f.amount())
              for f in ref.cashflows()]
    assert len(ours) == len(theirs)
    for (d1, a1), (d2, a2) in zip(ours, theirs):
        assert d1 == d2 and a1 == pytest.approx(a2, rel=1e-14)
    ql.Settings.instance().evaluationDate = ql_date(E)
    c = rising_curve()
    for clean in (93.0, 99.5, 104.0):
        dirty = clean + bond.accrued_interest(settlement)
        z = ql.BondFunctions.zSpread(ref, ql.BondPrice(dirty, ql.BondPrice.Dirty),
                                     ql_rising_curve(), ql.Actual365Fixed(), ql.Continuous,
                                     ql.Annual, ql_date(settlement), 1e-14, 200)
        ours = bond.z_spread(c, clean, settlement=settlement, compounding="continuous")
        assert ours == pytest.approx(z, abs=1e-8)


@pytest.mark.parametrize("variant, kwargs, prices", [
    ("fixed", dict(coupon=0.04), (95.0, 99.0, 101.0, 105.0)),
    ("zero_coupon_bond", dict(issue_price=70.0), (60.0, 66.0, 70.0, 75.0)),
    ("step_up_bond", dict(coupon_rates=[(E, 0.03), (date(2030, 1, 15), 0.06)]), (95.0, 105.0)),
])
def test_daily_z_spread_reprices_the_bond(variant, kwargs, prices):
    # QuantLib prices the flows at the spread found: each discount factor of the curve, forward
    # from the settlement, times the daily-compounded factor of the spread over Act365F.
    bond = B(variant, E, T, convention="act365f", **kwargs)
    c, ref = rising_curve(), ql_rising_curve()
    daily = [(r.payment, r.cashflow) for r in bond.cashflows(c) if r.payment > S]
    for clean in prices:
        z = bond.z_spread(c, clean, settlement=S, compounding="daily")
        rate = ql.InterestRate(z, ql.Actual365Fixed(), ql.Compounded, ql.Daily)
        dirty = sum(a * ref.discount(ql_date(d)) / ref.discount(ql_date(S))
                    * rate.discountFactor(ql_date(S), ql_date(d)) for d, a in daily)
        assert z != 0.0
        assert dirty == pytest.approx(clean + bond.accrued_interest(S), rel=1e-10), clean


def test_a_simple_z_spread_gives_every_flow_a_discount_factor():
    # A simple spread z has no discount factor for a flow t years away where 1 + z t <= 0, and
    # the price grows without bound as z falls towards the last flow's pole, -1 / t: a long
    # bond's spread lies above it. QuantLib prices the flows at the spread found.
    end, last = date(2058, 1, 15), date(2060, 1, 15)
    bond = B("fixed", E, end, coupon=0.1, convention="act365f")
    c = curves.DiscountCurve({E: 1.0, last: 0.3}, convention="act365f")
    ref = ql.YieldTermStructureHandle(ql.DiscountCurve([ql_date(E), ql_date(last)], [1.0, 0.3],
                                                       ql.Actual365Fixed()))
    flows = [(r.payment, r.cashflow) for r in bond.cashflows(c) if r.payment > E]
    t_last = ql.Actual365Fixed().yearFraction(ql_date(E), ql_date(end))
    for clean in (150.0, 300.0, 500.0, 1000.0):
        z = bond.z_spread(c, clean, settlement=E, compounding="simple")
        assert 1.0 + z * t_last > 0.0, clean
        rate = ql.InterestRate(z, ql.Actual365Fixed(), ql.Simple, ql.Annual)
        dirty = sum(a * ref.discount(ql_date(d)) * rate.discountFactor(ql_date(E), ql_date(d))
                    for d, a in flows)
        assert dirty == pytest.approx(clean, rel=1e-12), clean


def test_a_simple_yield_gives_every_flow_a_discount_factor():
    # A "simple" yield y discounts a flow n coupon periods away by 1 / (1 + y n / 2) (semi-annual
    # coupons): a yield at or below -2 / n has no discount factor there, and the price grows
    # without bound as y falls towards the last flow's pole. The yield found lies above it and
    # reprices by that sum.
    periods = 42
    bond = B("fixed", E, date(2046, 1, 15), coupon=0.02)
    for clean in (60.0, 100.0, 500.0, 1000.0):
        y = bond.ytm(clean, E, "simple")
        assert 1.0 + y * periods / 2 > 0.0, clean
        price = (sum(1.0 / (1.0 + y * n / 2) for n in range(1, periods + 1))
                 + 100.0 / (1.0 + y * periods / 2))
        assert price == pytest.approx(clean, rel=1e-10), clean


# Each compounding as a QuantLib rate on Act365F, the bill's convention.
QL_COMPOUNDINGS = {
    "continuous": (ql.Continuous, ql.Annual), "annual": (ql.Compounded, ql.Annual),
    "semi_annual": (ql.Compounded, ql.Semiannual), "quarterly": (ql.Compounded, ql.Quarterly),
    "daily": (ql.Compounded, ql.Daily), "simple": (ql.Simple, ql.Annual),
}


@pytest.mark.parametrize("compounding", QL_COMPOUNDINGS)
def test_a_bills_z_spread_reprices_its_price_for_every_compounding(compounding):
    # A bill's spread has a closed form: QuantLib prices its one flow at the spread found, the
    # curve's discount factor forward from the settlement times the spread's factor.
    end = date(2026, 1, 15)
    bill = B("bill", E, end, convention="act365f")
    c, ref = rising_curve(), ql_rising_curve()
    for settlement in (E, date(2025, 6, 3)):
        curve_price = bill.price(c, settlement=settlement)
        for clean in (curve_price - 3.0, curve_price - 0.4, curve_price + 0.7):
            z = bill.z_spread(c, clean, settlement=settlement, compounding=compounding)
            rate = ql.InterestRate(z, ql.Actual365Fixed(), *QL_COMPOUNDINGS[compounding])
            dirty = (100.0 * ref.discount(ql_date(end)) / ref.discount(ql_date(settlement))
                     * rate.discountFactor(ql_date(settlement), ql_date(end)))
            assert abs(z) > 1e-3
            assert dirty == pytest.approx(clean + bill.accrued_interest(settlement), rel=1e-13)


@pytest.mark.parametrize("face, clean, compounding", [
    (100.0, 1.0, "annual"),  # (100 / 1)^365 - 1 over the last day overflows
    (100.0, 1e-310, "simple"),  # 1 / factor overflows
    (-50.0, 99.0, "continuous"),  # a price of the other sign than the bill's value
])
def test_a_bills_z_spread_that_no_finite_rate_gives_is_0(face, clean, compounding):
    # As for the coupon bonds, a spread that cannot be found is reported as 0.0.
    bill = B("bill", E, date(2026, 1, 15), face_value=face)
    assert bill.z_spread(flat_curve(), clean, settlement=date(2026, 1, 14),
                         compounding=compounding) == 0.0


@pytest.mark.parametrize("convention, frequency", [
    ("daily", "s"), ("daily", "a"),
    ("periodic", "d"),  # a daily coupon, compounded 252 times a year
])
def test_yields_over_many_compounding_periods_reprice_to_the_search_tolerance(convention,
                                                                              frequency):
    bond = B("fixed", E, T, coupon=0.05, convention="act365f", frequency=frequency)
    for clean in (95.0, 99.0, 101.0, 105.0):
        y = bond.ytm(clean, S, convention)
        assert abs(bond.price_from_ytm(y, S, convention) - bond.accrued_interest(S) - clean) < 1e-12


def test_daily_yield_of_a_zero_coupon_bond_equals_quantlib():
    z = B("zero_coupon_bond", E, T, issue_price=70.0, convention="act365f")
    t = (T - S).days / 365.0
    for clean in (60.0, 75.0, 99.0):
        dirty = clean + z.accrued_interest(S)
        y = ql.InterestRate.impliedRate(100.0 / dirty, ql.Actual365Fixed(), ql.Compounded,
                                        ql.Daily, t).rate()
        assert z.ytm(clean, S, "daily") == pytest.approx(y, rel=1e-12)


# ---- the ex-dividend window ---------------------------------------------------------------------

EX_T = date(2030, 1, 15)


def ex_dividend_pair():
    """A 4.5% bond five business days ex-dividend and QuantLib's with that ex-coupon period on the
    same weekend-only calendar: 30/360 coupons (2.25 each, as korb's), accrual and yield times,
    the spread's year fractions Act365F as the curve's."""
    bond = B("fixed", E, EX_T, coupon=0.045, ex_div_days=5, convention="act365f",
             accrued_convention="30/360")
    cal = ql.WeekendsOnly()
    schedule = ql.Schedule(ql_date(E), ql_date(EX_T), ql.Period(ql.Semiannual), cal,
                           ql.Unadjusted, ql.Unadjusted, ql.DateGeneration.Backward, False)
    ref = ql.FixedRateBond(0, 100.0, schedule, [0.045], ql.Thirty360(ql.Thirty360.BondBasis),
                           ql.Unadjusted, 100.0, ql.Date(), cal, ql.Period(5, ql.Days), cal,
                           ql.Unadjusted, False)
    return bond, ref


# The window of the 15 July 2025 coupon runs from Tuesday 8 to Monday 14 July; that of the
# January 2026 one from Thursday 8 January.
@pytest.mark.parametrize("settlement", [date(2025, 7, 7), date(2025, 7, 8), date(2025, 7, 11),
                                        date(2025, 7, 14), date(2025, 7, 16), date(2026, 1, 12)])
def test_prices_yields_and_spreads_in_the_ex_dividend_window_equal_quantlib(settlement):
    bond, ref = ex_dividend_pair()
    s = ql_date(settlement)
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    for y in (0.03, 0.05):
        for convention, comp, freq in [("periodic", ql.Compounded, ql.Semiannual),
                                       ("annual", ql.Compounded, ql.Annual),
                                       ("continuous", ql.Continuous, ql.Annual)]:
            rate = ql.InterestRate(y, dc, comp, freq)
            dirty = bond.price_from_ytm(y, settlement, convention)
            assert dirty == pytest.approx(ql.CashFlows.npv(ref.cashflows(), rate, False, s, s),
                                          abs=1e-11)
            assert dirty - bond.accrued_interest(settlement) == pytest.approx(
                ql.BondFunctions.cleanPrice(ref, rate, s), abs=1e-11)
    c = flat_curve()
    ql.Settings.instance().evaluationDate = s
    ref.setPricingEngine(ql.DiscountingBondEngine(ql_curve()))
    assert bond.price(c, settlement=settlement) == pytest.approx(ref.cleanPrice(), abs=1e-11)
    assert bond.dirty_price(c, settlement=settlement) == pytest.approx(ref.dirtyPrice(), abs=1e-11)
    for clean in (97.0, 103.0):
        price = ql.BondPrice(clean, ql.BondPrice.Clean)
        y = ql.BondFunctions.bondYield(ref, price, dc, ql.Compounded, ql.Semiannual, s, 1e-14, 200)
        assert bond.ytm(clean, settlement) == pytest.approx(y, abs=1e-12)
        z = ql.BondFunctions.zSpread(ref, price, ql_curve().currentLink(), ql.Actual365Fixed(),
                                     ql.Continuous, ql.Annual, s, 1e-14, 200)
        assert bond.z_spread(c, clean, settlement=settlement,
                             compounding="continuous") == pytest.approx(z, abs=1e-12)


def test_clean_prices_run_on_across_the_ex_dividend_date():
    # Day by day through the window and the payment the clean prices move by a day's carry, and
    # so does the spread of a fixed price; the accrued interest drops by the whole coupon less a
    # day's accrual.
    bond, _ = ex_dividend_pair()
    c = flat_curve()
    days = [date(2025, 7, d) for d in range(3, 19)]
    for figure in (lambda d: bond.price(c, settlement=d),
                   lambda d: bond.price_from_ytm(0.04, d) - bond.accrued_interest(d),
                   lambda d: 100.0 * bond.z_spread(c, 100.0, settlement=d)):
        values = [figure(d) for d in days]
        assert max(abs(b - a) for a, b in zip(values, values[1:])) < 0.005
    assert bond.accrued_interest(date(2025, 7, 7)) - bond.accrued_interest(
        date(2025, 7, 8)) == pytest.approx(2.25 - 4.5 / 360, abs=1e-12)


def test_an_amortizing_bond_settled_ex_dividend_keeps_its_principal():
    # Settled in the window of the January 2026 payment the buyer gets the principal repaid then,
    # not the coupon: the sum of the other rows of the table.
    bond = B("amortizing_bond", E, EX_T, coupon=0.04, ex_div_days=5, convention="30/360",
             amortization_schedule=[(date(2026, 1, 15), 25.0)])
    c, s = flat_curve(), date(2026, 1, 12)
    kept = [r for r in bond.cashflows(c) if r.payment > s]
    assert [r.period_type for r in kept[:2]] == ["Amortizing", "Principal"]
    kept = kept[1:]
    assert bond.dirty_price(c, settlement=s) == pytest.approx(
        sum(r.npv for r in kept) / c.discount_factor(s), rel=1e-14)
    # At a yield: k + u periods away, u = 3 / 180 of the first on 30/360.
    y, dates = 0.05, sorted({r.payment for r in kept})
    by_hand = sum(r.cashflow * (1 + y / 2) ** -(dates.index(r.payment) + 3 / 180) for r in kept)
    assert bond.price_from_ytm(y, s) == pytest.approx(by_hand, rel=1e-14)
    # Valued on that date, its CS01 weighs the same flows by their 30/360 time from it.
    bond.set_eval_date(s)
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    assert bond.cs01(c) == pytest.approx(sum(
        r.df * dc.yearFraction(ql_date(s), ql_date(r.payment)) * r.cashflow for r in kept) / 1e4,
        rel=1e-13)


def test_i_spread_and_asset_swap_spreads():
    bond = B("fixed", E, T, coupon=0.05)
    c = flat_curve()
    y = bond.ytm(bond.price(c), E)
    assert bond.i_spread(E, c) == pytest.approx(y - c.zero_rate(E, T), abs=1e-10)
    with pytest.raises(ValueError):
        bond.i_spread(E, [c, c])
    par = bond.asw_spread(c, 95.0)
    assert bond.asw_spread(c, 105.0) == par
    mv_low = bond.asw_spread(c, 95.0, method="market_value")
    assert bond.asw_spread(c, 105.0, method="market_value") < mv_low
    for text in ("par", "Par_Par"):
        with pytest.raises(ValueError, match=f"^Unknown asset-swap spread method: '{text}'"):
            bond.asw_spread(c, 95.0, method=text)
    # A market-value asset swap at the spread reprices to zero.
    dirty = 95.0 + bond.accrued_interest(E)
    asw = instruments.PyAssetSwap(bond, "market_value", dirty_price=dirty, spread=mv_low)
    assert asw.npv(c) == pytest.approx(0.0, abs=1e-9)


# Figures settled on a date, each 0.0 once nothing is left to pay after it.
SETTLED_FIGURES = {
    "price": lambda b, c, s: b.price(c, settlement=s),
    "dirty_price": lambda b, c, s: b.dirty_price(c, settlement=s),
    "duration": lambda b, c, s: b.duration(c, settlement=s),
    "macaulay duration": lambda b, c, s: b.duration(c, "macaulay", settlement=s),
    "convexity": lambda b, c, s: b.convexity(c, settlement=s),
    "z_spread": lambda b, c, s: b.z_spread(c, 99.0, settlement=s),
    "par asw_spread": lambda b, c, s: b.asw_spread(c, 99.0, settlement=s),
    "market asw_spread": lambda b, c, s: b.asw_spread(c, 99.0, "market_value", settlement=s),
    "i_spread": lambda b, c, s: b.i_spread(s, c),
}


@pytest.mark.parametrize("curve", [
    flat_curve(),
    # Rates of 400% (a decimal 4.0): the discount factor underflows to 0 some 190 years out.
    curves.LineCurve({E: 4.0, T: 4.0}),
], ids=["discount", "line underflowing"])
@pytest.mark.parametrize("variant, kwargs", [
    ("fixed", dict(coupon=0.05)), ("bill", {}), ("zero_coupon_bond", dict(issue_price=70.0)),
    ("float_rate_note", dict(spread=0.01))])
@pytest.mark.parametrize("settlement", [T, date(2035, 1, 16), date(9999, 12, 31)])
def test_a_bond_settled_at_or_after_maturity_has_nothing_left_to_price(curve, variant, kwargs,
                                                                        settlement):
    bond = B(variant, E, T, **kwargs)
    figures = {name: f(bond, curve, settlement) for name, f in SETTLED_FIGURES.items()}
    assert figures == dict.fromkeys(SETTLED_FIGURES, 0.0)


def test_asset_swap_class():
    bond = B("fixed", E, T, coupon=0.05)
    c = flat_curve()
    par = instruments.PyAssetSwap(bond)
    assert repr(par) == "AssetSwap(...)"
    assert par.rate(c) == par.spread(c) == pytest.approx(bond.asw_spread(c, 100.0))
    assert par.npv(c) == 0.0  # no spread
    value = bond.npv(c)
    mv = instruments.PyAssetSwap(bond, "non_par", dirty_price=value, spread=0.01)
    assert mv.rate(c) == pytest.approx(0.0, abs=1e-14)
    annuity = -bond.analytic_delta(c) * 1e4 / 100.0
    assert mv.npv(c) == pytest.approx(-annuity * 100.0 * 0.01, rel=1e-12)
    assert len(mv.cashflows(c)) == len(bond.cashflows(c))
    # The asset swap keeps its own copy of the bond.
    before = par.rate(c)
    bond.set_eval_date(date(2030, 1, 1))
    assert par.rate(c) == before
    with pytest.raises(ValueError, match="dirty_price is required for non_par"):
        instruments.PyAssetSwap(bond, "market_value")
    with pytest.raises(ValueError, match=r"asw_type must be 'par' or 'non_par', got 'Par'"):
        instruments.PyAssetSwap(bond, "Par", dirty_price=100.0)
    with pytest.raises(TypeError):
        instruments.PyAssetSwap(c)
    # Bills and zero-coupon bonds have one annuity term over their life.
    bill = B("bill", E, date(2026, 1, 15), convention="act365f")
    assert instruments.PyAssetSwap(bill).rate(c) == pytest.approx(
        (bill.npv(c) - 100.0) / (c.discount_factor(date(2026, 1, 15)) * 1.0 * 100.0), rel=1e-12)


@pytest.mark.parametrize("coupon", [0.05, 0.02])
@pytest.mark.parametrize("dirty", [None, 97.0, 104.0])
def test_asset_swap_spreads_equal_quantlib(coupon, dirty):
    # QuantLib's asset swap exchanges the coupons of an equal-coupon (30/360) bond for an act360
    # floating leg on the bond's schedule, the periods over which the act360 bond's annuity runs.
    # The par swap, bought at par, equals korb's par spread. The market-value swap pays its
    # floating leg on the dirty price, korb's market-value spread runs over the face value.
    end = date(2030, 1, 15)
    c = flat_curve(0.035)
    handle = ql.YieldTermStructureHandle(ql.FlatForward(ql_date(E), 0.035, ql.Actual365Fixed(),
                                                        ql.Continuous))
    ql.Settings.instance().evaluationDate = ql_date(E)
    schedule = ql.Schedule(ql_date(E), ql_date(end), ql.Period(ql.Semiannual), ql.NullCalendar(),
                           ql.Unadjusted, ql.Unadjusted, ql.DateGeneration.Backward, False)
    ref = ql.FixedRateBond(0, 100.0, schedule, [coupon], ql.Thirty360(ql.Thirty360.BondBasis))
    index = ql.IborIndex("X6M", ql.Period(6, ql.Months), 0, ql.USDCurrency(), ql.NullCalendar(),
                         ql.Unadjusted, False, ql.Actual360(), handle)
    swap = ql.AssetSwap(True, ref, 100.0 if dirty is None else dirty, index, 0.0, schedule,
                        ql.Actual360(), dirty is None)
    swap.setPricingEngine(ql.DiscountingSwapEngine(handle))
    bond = B("fixed", E, end, coupon=coupon, convention="act360")
    if dirty is None:
        ours = instruments.PyAssetSwap(bond).rate(c)
    else:
        mv = instruments.PyAssetSwap(bond, "market_value", dirty_price=dirty)
        ours = mv.rate(c) * 100.0 / dirty
    assert ours == pytest.approx(swap.fairSpread(), rel=1e-9)


@pytest.mark.parametrize("settle", [date(2025, 3, 15), date(2025, 6, 2), date(2025, 8, 1)])
@pytest.mark.parametrize("par", [False, True])
def test_asset_swap_settled_between_coupon_dates_equals_quantlib(settle, par):
    # QuantLib's asset swap starts its floating leg on the settlement: its first period runs
    # from there to the next coupon date (30/360 on both legs). Settled on a coupon date and
    # between coupon dates, its fair spread is korb's par spread, and korb's market-value spread
    # times dirty price / 100; so are the spreads of PyAssetSwap valued on that date.
    effective, end, today = date(2023, 3, 15), date(2033, 3, 15), date(2025, 1, 6)
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    handle = ql.YieldTermStructureHandle(ql.FlatForward(ql_date(today), 0.04,
                                                        ql.Actual365Fixed(), ql.Continuous))
    ql.Settings.instance().evaluationDate = ql_date(settle)
    schedule = ql.Schedule(ql_date(effective), ql_date(end), ql.Period(ql.Semiannual),
                           ql.NullCalendar(), ql.Unadjusted, ql.Unadjusted,
                           ql.DateGeneration.Backward, False)
    ref = ql.FixedRateBond(0, 100.0, schedule, [0.05], dc)
    index = ql.IborIndex("X6M", ql.Period(6, ql.Months), 0, ql.USDCurrency(), ql.NullCalendar(),
                         ql.Unadjusted, False, dc, handle)
    bond = B("fixed", effective, end, coupon=0.05, convention="30360")
    accrued = bond.accrued_interest(settle)
    clean = 100.0 - accrued if par else 104.25  # the par swap is bought at a dirty price of 100
    dirty = clean + accrued
    swap = ql.AssetSwap(True, ref, clean, index, 0.0, ql.Schedule(), dc, par)
    swap.setPricingEngine(ql.DiscountingSwapEngine(handle))
    expected = swap.fairSpread() * (1.0 if par else dirty / 100.0)
    c = flat(0.04, base=today, years=15)
    if par:
        ours = bond.asw_spread(c, clean, settlement=settle)
    else:
        ours = bond.asw_spread(c, clean, "market_value", settle)
    assert ours == pytest.approx(expected, rel=1e-12)
    bond.set_eval_date(settle)
    asw = instruments.PyAssetSwap(bond, "par" if par else "market_value", dirty_price=dirty)
    assert asw.rate(c) == ours


def test_asset_swap_calibrates_through_the_instrument_type():
    from korb._korb_ext import solver
    bond = B("fixed", E, T, coupon=0.05)
    target = flat_curve(0.035)
    quote = instruments.PyAssetSwap(bond).rate(target)
    start = curves.DiscountCurve({E: 1.0, T: 0.7}, id="c", convention="act365f")
    s = solver.PySolver([start], [(instruments.PyAssetSwap(bond), quote)])
    assert s.iterate().converged
    assert instruments.PyAssetSwap(bond).rate(s.get_curve(0)) == pytest.approx(quote, abs=1e-7)
