"""A seasoned bond valued today: `set_eval_date` moves the settlement of every figure given none,
so the price, its risk, its spreads, the solver and the fitted curve all read one date."""

import math
from datetime import date

import numpy as np
import pytest
import QuantLib as ql

from curve_helpers import flat
from korb._korb_ext import autodiff, calendar, curves, instruments, solver

B = instruments.PyBondInstrument
TODAY = date(2025, 1, 6)  # the curve's first date: today


def today_curve():
    return flat(0.04, base=TODAY, years=15)


def ql_date(d):
    return ql.Date(d.day, d.month, d.year)


def seasoned_10y():
    """A ten-year 3% bond issued five years before today, 30/360."""
    return B("fixed_rate_bond", date(2020, 1, 15), date(2030, 1, 15), coupon=0.03,
             convention="30360")


def fixed_to(bond, last):
    """The floating bond with a 4% fixing on every day up to `last`: each coupon that has
    started by then is fixed (its accrual runs at the fixing), the later ones forecast."""
    day = date(2019, 12, 1)
    fixings = {}
    while day <= last:
        fixings[day] = 0.04
        day = date.fromordinal(day.toordinal() + 1)
    bond.set_fixings(fixings)
    return bond


SEASONED = {
    "fixed 30/360": seasoned_10y,
    "fixed act365f annual": lambda: B("fixed", date(2021, 3, 1), date(2031, 3, 1), coupon=0.05,
                                      frequency="a", convention="act365f"),
    "bill": lambda: B("bill", date(2024, 7, 15), date(2026, 7, 15), convention="act360"),
    "zero coupon": lambda: B("zero_coupon_bond", date(2020, 1, 15), date(2030, 1, 15),
                             issue_price=70.0, convention="act365f"),
    "step-up": lambda: B("step_up_bond", date(2020, 1, 15), date(2030, 1, 15),
                         coupon_rates=[(date(2020, 1, 15), 0.02), (date(2026, 1, 15), 0.05)]),
    "amortizing": lambda: B("amortizing_bond", date(2020, 1, 15), date(2030, 1, 15), coupon=0.04,
                            amortization_schedule=[(date(2027, 1, 15), 40.0)]),
    "pik": lambda: B("pik_bond", date(2020, 1, 15), date(2030, 1, 15), coupon=0.06,
                     pik_fraction=0.5),
    "floating": lambda: fixed_to(B("frn", date(2020, 1, 15), date(2030, 1, 15), spread=0.002),
                                 date(2026, 3, 20)),
}
# Today, a coupon date, and a date inside a later coupon period.
EVAL_DATES = [TODAY, date(2025, 7, 15), date(2026, 3, 20)]

# Every figure that takes an optional settlement, called without it and with it.
WITH_SETTLEMENT = [
    ("price", lambda b, c, **s: b.price(c, **s)),
    ("dirty_price", lambda b, c, **s: b.dirty_price(c, **s)),
    ("duration", lambda b, c, **s: b.duration(c, **s)),
    ("macaulay duration", lambda b, c, **s: b.duration(c, "macaulay", **s)),
    ("convexity", lambda b, c, **s: b.convexity(c, **s)),
    ("z_spread", lambda b, c, **s: b.z_spread(c, 96.0, **s)),
    ("continuous z_spread", lambda b, c, **s: b.z_spread(c, 96.0, compounding="continuous", **s)),
    ("par/par asw_spread", lambda b, c, **s: b.asw_spread(c, 96.0, **s)),
    ("market-value asw_spread", lambda b, c, **s: b.asw_spread(c, 96.0, "market_value", **s)),
]


@pytest.mark.parametrize("d", EVAL_DATES)
@pytest.mark.parametrize("kind", SEASONED)
def test_every_figure_settles_on_the_evaluation_date(kind, d):
    c = today_curve()
    moved, fresh = SEASONED[kind](), SEASONED[kind]()
    moved.set_eval_date(d)
    for name, figure in WITH_SETTLEMENT:
        assert figure(moved, c) == figure(fresh, c, settlement=d), name
    # The figures that take no settlement, against what each is at d.
    clean = fresh.price(c, settlement=d)
    assert moved.rate(c) == clean
    assert moved.spread(c) == fresh.z_spread(c, clean, settlement=d, compounding="continuous")
    y = fresh.ytm(clean, d)
    up, down = fresh.price_from_ytm(y + 1e-4, d), fresh.price_from_ytm(y - 1e-4, d)
    assert moved.price_yield_sensitivity(c) == pytest.approx((up - down) / 2e-4, rel=1e-12)
    # DV01 is a central yield bump of the dirty price at d: its fall per basis point.
    assert moved.dv01(c) == pytest.approx((down - up) / 2, rel=1e-12, abs=1e-15)


# Every figure a bond gives without a settlement or cut-off date, and the package and solver
# figures of the bond as it stands.
UNSETTLED = [
    *WITH_SETTLEMENT,
    ("rate", lambda b, c: b.rate(c)),
    ("npv", lambda b, c: b.npv(c)),
    ("dv01", lambda b, c: b.dv01(c)),
    ("cs01", lambda b, c: b.cs01(c)),
    ("price_yield_sensitivity", lambda b, c: b.price_yield_sensitivity(c)),
    ("analytic_delta", lambda b, c: b.analytic_delta(c)),
    ("spread", lambda b, c: b.spread(c)),
    ("future cashflows", lambda b, c: [(r.payment, r.cashflow) for r in
                                       b.cashflows(c, future_only=True)]),
    ("par asset swap", lambda b, c: (instruments.PyAssetSwap(b, spread=0.01).rate(c),
                                     instruments.PyAssetSwap(b, spread=0.01).npv(c))),
    ("market-value asset swap",
     lambda b, c: instruments.PyAssetSwap(b, "market_value", dirty_price=97.0, spread=0.01).npv(c)),
    ("bucket delta", lambda b, c: curves.IRImpliedCurve(
        c, TODAY, ["1Y", "5Y"], calendar.BusinessCalendar("NYC")).bucket_delta(b)["delta"]
     .to_list()),
]


@pytest.mark.parametrize("kind", SEASONED)
def test_a_bond_left_at_its_effective_date_is_valued_today(kind):
    # A curve gives no value before its first date: a bond whose evaluation date is earlier
    # (left at `effective`) is valued today, as the same bond with its evaluation date set there.
    c = today_curve()
    left, moved = SEASONED[kind](), SEASONED[kind]()
    moved.set_eval_date(TODAY)
    for name, figure in UNSETTLED:
        assert figure(left, c) == figure(moved, c), name
    # Calibrated to its clean price, a solver reads the bond today too.
    start = curves.DiscountCurve({TODAY: 1.0, date(2032, 1, 6): 1.0}, id="c",
                                 convention="act365f")
    solved = []
    for b in (left, moved):
        s = solver.PySolver([start], [(b, 95.0)])
        solved.append((s.iterate().residuals, s.get_curve(0).discount_factor(date(2030, 1, 6))))
    assert solved[0] == solved[1]


def test_a_seasoned_bond_left_at_issue_is_not_worth_its_past_coupons():
    # A 4% semi-annual bond issued 2020-01-06 on a curve from 2025-01-06: its value is that of
    # the flows from today on, not of the 2020-2024 coupons at discount factors above 1.
    c = today_curve()
    bond = B("fixed", date(2020, 1, 6), date(2030, 1, 6), coupon=0.04)
    today_flows = sum(r.npv for r in bond.cashflows(c) if r.payment >= TODAY)
    assert bond.npv(c) == pytest.approx(today_flows, rel=1e-14)
    assert bond.npv(c, future_only=False) > bond.npv(c) + 19.0


def test_a_forward_starting_bond_keeps_its_forward_price():
    # Evaluated after the curve's first date, a bond settles on its own evaluation date.
    c = today_curve()
    bond = B("fixed", date(2026, 1, 6), date(2031, 1, 6), coupon=0.04)
    forward = date(2026, 1, 6)
    assert bond.price(c) == bond.price(c, settlement=forward)
    assert bond.price(c) != bond.price(c, settlement=TODAY)
    assert bond.asw_spread(c, 99.0, "market_value") == bond.asw_spread(c, 99.0, "market_value",
                                                                      forward)


def thirty_360(a, b):
    return (360 * (b.year - a.year) + 30 * (b.month - a.month) + min(b.day, 30) - min(a.day, 30)) / 360


@pytest.mark.parametrize("d", EVAL_DATES)
@pytest.mark.parametrize("kind, tau", [
    ("fixed 30/360", thirty_360),
    ("fixed act365f annual", lambda a, b: (b - a).days / 365),
    ("zero coupon", lambda a, b: (b - a).days / 365),
    ("amortizing", lambda a, b: ql.ActualActual(ql.ActualActual.ISDA).yearFraction(
        ql_date(a), ql_date(b))),
])
def test_cs01_and_analytic_delta_count_the_flows_after_the_evaluation_date(kind, tau, d):
    c = today_curve()
    bond = SEASONED[kind]()
    bond.set_eval_date(d)
    rows = [r for r in bond.cashflows(c) if r.payment > d]
    # A one basis point continuous spread over the year fractions from d, on each flow left.
    cs01 = sum(r.df * tau(d, r.payment) * r.cashflow for r in rows if r.cashflow) / 1e4
    assert bond.cs01(c) == pytest.approx(cs01, rel=1e-12)
    if kind == "zero coupon":  # one period: its life after d
        end = date(2030, 1, 15)
        delta = c.discount_factor(end) * tau(d, end) * 100.0
    else:
        delta = sum(r.df * r.dcf * r.notional for r in rows if r.rate)
    assert bond.analytic_delta(c) == pytest.approx(-delta / 1e4, rel=1e-12)


def test_a_seasoned_bond_equals_quantlib_valued_today():
    # A ten-year 3% 30/360 bond issued 2020-01-15, valued on 2025-01-06 on a flat 4% curve.
    bond = seasoned_10y()
    bond.set_eval_date(TODAY)
    c = today_curve()
    dc = ql.Thirty360(ql.Thirty360.BondBasis)
    schedule = ql.Schedule(ql_date(date(2020, 1, 15)), ql_date(date(2030, 1, 15)),
                           ql.Period(ql.Semiannual), ql.WeekendsOnly(), ql.Unadjusted,
                           ql.Unadjusted, ql.DateGeneration.Backward, False)
    ref = ql.FixedRateBond(0, 100.0, schedule, [0.03], dc, ql.Unadjusted)
    ql.Settings.instance().evaluationDate = ql_date(TODAY)
    flat_ql = ql.FlatForward(ql_date(TODAY), 0.04, ql.Actual365Fixed(), ql.Continuous)
    ref.setPricingEngine(ql.DiscountingBondEngine(ql.YieldTermStructureHandle(flat_ql)))
    assert bond.price(c) == pytest.approx(ref.cleanPrice(), rel=1e-12)
    assert bond.rate(c) == pytest.approx(ref.cleanPrice(), rel=1e-12)
    assert bond.dirty_price(c) == pytest.approx(ref.dirtyPrice(), rel=1e-12)
    # DV01 from QuantLib's modified duration at the yield of that price; the bump of one basis
    # point each way differs from the derivative by about 5e-8.
    y = ql.BondFunctions.bondYield(ref, ql.BondPrice(ref.cleanPrice(), ql.BondPrice.Clean), dc,
                                   ql.Compounded, ql.Semiannual, ql_date(TODAY), 1e-14, 200)
    rate = ql.InterestRate(y, dc, ql.Compounded, ql.Semiannual)
    modified = ql.BondFunctions.duration(ref, rate, ql.Duration.Modified, ql_date(TODAY))
    assert bond.dv01(c) == pytest.approx(modified * ref.dirtyPrice() / 1e4, rel=2e-7)
    assert bond.price_yield_sensitivity(c) == pytest.approx(-modified * ref.dirtyPrice(),
                                                            rel=2e-7)


def test_a_seasoned_bond_calibrates_a_curve_to_its_price_today():
    bond = seasoned_10y()
    bond.set_eval_date(TODAY)
    start = curves.DiscountCurve({TODAY: 1.0, date(2030, 1, 15): 1.0}, id="c",
                                 convention="act365f")
    s = solver.PySolver([start], [(bond, 95.0)])
    assert s.iterate().converged
    fitted = s.get_curve_by_id("c")
    assert bond.price(fitted, settlement=TODAY) == pytest.approx(95.0, abs=1e-8)


def test_a_fitted_curve_and_the_bonds_read_one_price():
    bonds, quotes = [], []
    for i, years in enumerate((3, 5, 7, 9, 12)):
        bond = B("fixed", date(2020 + i % 3, 3, 1), date(2025 + years, 3, 1),
                 coupon=0.02 + 0.004 * i, convention="act365f")
        bond.set_eval_date(TODAY)
        bonds.append(bond)
        quotes.append(97.0 + 0.5 * i)
    fit = curves.FittedBondCurve(bonds, quotes, TODAY)
    for bond, quote, error in zip(bonds, quotes, fit.pricing_errors()):
        assert bond.price(fit) - quote == pytest.approx(error, abs=1e-12)


def test_asset_swaps_value_the_seasoned_bond_today():
    bond = seasoned_10y()
    bond.set_eval_date(TODAY)
    c = today_curve()
    rows = [r for r in bond.cashflows(c) if r.payment > TODAY]
    value = sum(r.npv for r in rows)  # the curve's discount factor today is 1
    # The swap exists from today: the running period counts from today on.
    annuity = sum(r.df * thirty_360(max(r.start, TODAY), r.end) for r in rows if r.rate)
    par = (value - 100.0) / (annuity * 100.0)
    assert instruments.PyAssetSwap(bond).rate(c) == pytest.approx(par, rel=1e-12)
    assert bond.asw_spread(c, 95.0) == pytest.approx(par, rel=1e-12)
    dirty = 95.0 + bond.accrued_interest(TODAY)
    assert bond.asw_spread(c, 95.0, "market_value") == pytest.approx(
        (value - dirty) / (annuity * 100.0), rel=1e-12)
    swap = instruments.PyAssetSwap(bond, "market_value", dirty_price=dirty, spread=0.01)
    assert swap.npv(c) == pytest.approx(value - dirty - annuity * 100.0 * 0.01, rel=1e-12)
    # The bond's analytic delta, whose running period counts whole.
    whole = sum(r.df * r.dcf for r in rows if r.rate)
    assert swap.analytic_delta(c) == pytest.approx(-whole * 100.0 / 1e4, rel=1e-12)


def sloped_today():
    """A rising log-linear curve from today (Act365F)."""
    ends = [TODAY.replace(year=TODAY.year + y) for y in (0, 1, 2, 4, 7, 10, 15)]
    rates = [0.0, 0.030, 0.034, 0.038, 0.041, 0.043, 0.044]
    return curves.DiscountCurve({d: math.exp(-r * (d - TODAY).days / 365)
                                 for d, r in zip(ends, rates)}, convention="act365f")


def restated(curve, s):
    """The same log-linear curve restated from `s`: every discount factor divided by DF(s)."""
    nodes = {s: 1.0}
    for d in (TODAY.replace(year=TODAY.year + y) for y in (1, 2, 4, 7, 10, 15)):
        if d > s:
            nodes[d] = curve.discount_factor(d) / curve.discount_factor(s)
    return curves.DiscountCurve(nodes, convention="act365f")


# Two business days after today, inside a coupon period; a coupon date; six months on.
SETTLEMENTS = [date(2025, 1, 8), date(2025, 7, 15), date(2025, 7, 6)]


@pytest.mark.parametrize("s", SETTLEMENTS)
@pytest.mark.parametrize("kind", ["fixed 30/360", "fixed act365f annual", "zero coupon",
                                  "step-up", "amortizing"])
def test_asset_swap_spreads_are_the_same_on_the_curve_restated_from_the_settlement(kind, s):
    # The bond's value and the annuity it is spread over are both taken on the settlement, so
    # the curve's discount factor there, whatever it is, cancels.
    c = sloped_today()
    again = restated(c, s)
    assert again.discount_factor(date(2029, 3, 1)) == pytest.approx(
        c.discount_factor(date(2029, 3, 1)) / c.discount_factor(s), rel=1e-13)
    bond = SEASONED[kind]()
    for method in ("par_par", "market_value"):
        assert bond.asw_spread(c, 96.0, method, s) == pytest.approx(
            bond.asw_spread(again, 96.0, method, s), rel=1e-11), method
    bond.set_eval_date(s)
    dirty = 96.0 + bond.accrued_interest(s)
    for terms in ({}, {"asw_type": "market_value", "dirty_price": dirty}):
        swap = instruments.PyAssetSwap(bond, spread=0.01, **terms)
        assert swap.rate(c) == pytest.approx(swap.rate(again), rel=1e-11)
        # The package's npv is a value today: on the restated curve, a value on s.
        assert swap.npv(c) == pytest.approx(swap.npv(again) * c.discount_factor(s), rel=1e-11)
        # At its own spread the package is worth nothing.
        fair = instruments.PyAssetSwap(bond, spread=swap.rate(c), **terms)
        assert fair.npv(c) == pytest.approx(0.0, abs=1e-11)


@pytest.mark.parametrize("dirty", [None, 97.0, 104.0])
def test_a_seasoned_asset_swap_equals_quantlib_settled_after_the_curves_first_date(dirty):
    # QuantLib's asset swap on a bond issued a year before today, settling half a year after
    # today on a coupon date, on a curve from today: its floating leg runs from the settlement
    # on the bond's remaining schedule (act360), the periods of the act360 bond's annuity, and
    # its upfront is paid on the settlement. Its fair spread is korb's par spread, and korb's
    # market-value spread times dirty price / 100.
    effective, end, s = date(2024, 1, 15), date(2030, 1, 15), date(2025, 7, 15)
    ql.Settings.instance().evaluationDate = ql_date(TODAY)
    handle = ql.YieldTermStructureHandle(ql.FlatForward(ql_date(TODAY), 0.04, ql.Actual365Fixed(),
                                                        ql.Continuous))

    def schedule(start):
        return ql.Schedule(ql_date(start), ql_date(end), ql.Period(ql.Semiannual),
                           ql.NullCalendar(), ql.Unadjusted, ql.Unadjusted,
                           ql.DateGeneration.Backward, False)

    ref = ql.FixedRateBond((s - TODAY).days, 100.0, schedule(effective), [0.045],
                           ql.Thirty360(ql.Thirty360.BondBasis))
    assert ref.settlementDate() == ql_date(s)
    index = ql.IborIndex("X6M", ql.Period(6, ql.Months), 0, ql.USDCurrency(), ql.NullCalendar(),
                         ql.Unadjusted, False, ql.Actual360(), handle)
    swap = ql.AssetSwap(True, ref, 100.0 if dirty is None else dirty, index, 0.0, schedule(s),
                        ql.Actual360(), dirty is None)
    swap.setPricingEngine(ql.DiscountingSwapEngine(handle))
    bond = B("fixed", effective, end, coupon=0.045, convention="act360")
    c = flat(0.04, base=TODAY, years=15)
    if dirty is None:
        ours = bond.asw_spread(c, 100.0, settlement=s)
    else:
        ours = bond.asw_spread(c, dirty, "market_value", s) * 100.0 / dirty
    assert ours == pytest.approx(swap.fairSpread(), rel=1e-11)
    bond.set_eval_date(s)
    swap_type = {} if dirty is None else {"asw_type": "market_value", "dirty_price": dirty}
    assert instruments.PyAssetSwap(bond, **swap_type).rate(c) * (
        1.0 if dirty is None else 100.0 / dirty) == pytest.approx(swap.fairSpread(), rel=1e-11)


def test_a_seasoned_callable_bond_starts_its_tree_today():
    bond = seasoned_10y()
    bond.set_eval_date(TODAY)
    c = today_curve()
    # A call before today is gone; one far above the bond's value is never exercised.
    callable_bond = instruments.PyCallableBond(bond, [(date(2022, 1, 15), 100.0),
                                                      (date(2027, 1, 15), 150.0)])
    assert callable_bond.rate(c) == bond.price(c)
    flows = sum(r.npv for r in bond.cashflows(c) if r.payment > TODAY)
    assert callable_bond.tree_price(c, 0.05, 0.0) == pytest.approx(flows, rel=1e-12)
    # A call today-onwards at par caps the value below the straight bond's.
    capped = instruments.PyCallableBond(bond, [(date(2027, 1, 15), 100.0)])
    assert capped.tree_price(c, 0.05, 0.01) < flows


# ---- the bond's value in a solver's risk, a bucket delta and a callable bond's npv ------------

SWAP_ENDS = [date(2026, 1, 6), date(2027, 1, 6), date(2030, 1, 6), date(2035, 1, 6)]
SWAP_QUOTES = [3.8, 3.9, 4.0, 4.2]  # par rates in percent
QUOTE_BUMP = 1e-4


def swap_solver(quotes=SWAP_QUOTES):
    """A curve from today calibrated to par swaps, and its Jacobian."""
    start = curves.DiscountCurve({TODAY: 1.0, **{e: 1.0 for e in SWAP_ENDS}}, id="c",
                                 convention="act365f")
    swaps = [instruments.PyInterestRateSwap(TODAY, e) for e in SWAP_ENDS]
    s = solver.PySolver([start], list(zip(swaps, quotes)), func_tol=1e-24, grad_tol=0.0)
    result = s.iterate()
    assert result.converged, result.status
    return s, result.jacobian.tolist()


def recalibrated(f):
    """(f(quotes + h e_i) - f(quotes - h e_i)) / 2h for each quote i, f taking the solver and
    its Jacobian re-calibrated to the bumped quotes."""
    out = []
    for i in range(len(SWAP_QUOTES)):
        up, down = list(SWAP_QUOTES), list(SWAP_QUOTES)
        up[i] += QUOTE_BUMP
        down[i] -= QUOTE_BUMP
        out.append((np.asarray(f(*swap_solver(up))) - np.asarray(f(*swap_solver(down))))
                   / (2 * QUOTE_BUMP))
    return np.array(out)


def callable_on(bond):
    return instruments.PyCallableBond(bond, [(date(2027, 1, 15), 100.0)])


# A coupon paid before, on and after the evaluation date: the first two dates leave earlier
# coupons out, the last all of 2025's.
@pytest.mark.parametrize("d", EVAL_DATES)
@pytest.mark.parametrize("kind", ["fixed 30/360", "fixed act365f annual", "amortizing"])
def test_a_seasoned_bonds_solver_risk_is_that_of_its_value_today(kind, d):
    bond = SEASONED[kind]()
    bond.set_eval_date(d)
    s, jac = swap_solver()
    # The bond's npv counts the flows from d on; re-calibrating moves it by the delta.
    expected = recalibrated(lambda s, _: bond.npv(s.get_curve_by_id("c")))
    for priced in (bond, callable_on(bond)):
        assert s.delta(priced, jac) == pytest.approx(expected, rel=1e-6, abs=1e-9)
    expected_gamma = recalibrated(lambda s, j: s.delta(bond, j))
    assert np.asarray(s.gamma(bond, jac)) == pytest.approx(expected_gamma, rel=1e-4, abs=1e-7)


@pytest.mark.parametrize("d", EVAL_DATES)
@pytest.mark.parametrize("kind", ["fixed 30/360", "step-up", "pik"])
def test_a_seasoned_bonds_bucket_delta_and_callable_npv_count_its_flows_from_today(kind, d):
    bond = SEASONED[kind]()
    bond.set_eval_date(d)
    implied = curves.IRImpliedCurve(today_curve(), TODAY, ["1Y", "2Y", "5Y", "10Y"],
                                    calendar.BusinessCalendar("NYC"))
    labels = implied.tenor_labels()
    dates = implied.bucket_delta(bond)["date"].to_list()
    # The bond's own npv on a curve of Dual nodes at the implied curve's discount factors.
    dual = bond.npv(curves.DiscountCurve(
        {t: autodiff.Dual(label, implied.discount_factor(t)) for label, t in zip(labels, dates)},
        convention="act365f"))
    gradient = dict(zip(dual.vars, dual.gradient()))
    expected = [gradient.get(label, 0.0) for label in labels]
    for priced in (bond, callable_on(bond)):
        assert implied.bucket_delta(priced)["delta"].to_list() == pytest.approx(expected,
                                                                                rel=1e-12)
    c = today_curve()
    today_value = sum(r.npv for r in bond.cashflows(c) if r.payment >= d and r.npv is not None)
    assert callable_on(bond).npv(c) == pytest.approx(today_value, rel=1e-12)


# ---- a capped or floored note's options and a floating note's running coupon, today -----------

NOTE_TODAY = date(2025, 3, 3)


def note_curve(base=NOTE_TODAY):
    """Flat 4% continuously compounded, act/365F, from `base`."""
    return flat(0.04, base=base, years=6)


def capped_note(effective, model="black76", vol=0.3, **kw):
    """A quarterly act/360 note capped at 4.1% to 2030-01-15, without spread."""
    return B("capped_floored", effective, date(2030, 1, 15), frequency="q", convention="act360",
             cap_rate=0.041, vol=vol, vol_model=model, **kw)


def hand_value(bond, curve, today, model, vol, cap=0.041, fixed=None):
    """The note's value today by hand: its face at maturity and each coupon paid after today,
    discounted; a coupon that has started, or whose rate is `fixed`, pays its rate capped,
    one still forecast pays the forward less QuantLib's caplet on it, the option time the
    act/365F years from today to the period's start."""
    formula = ql.blackFormula if model == "black76" else ql.bachelierBlackFormula
    value = curve.discount_factor(date(2030, 1, 15)) * 100.0
    for r in bond.cashflows(curve):
        if r.period_type != "CappedFloored" or r.payment <= today:
            continue
        t = (r.start - today).days / 365
        if fixed is not None and r.start in fixed:
            rate = min(fixed[r.start], cap)
        elif t <= 0:
            rate = min(curve.forward_rate(r.start, r.end), cap)
        else:
            f = curve.forward_rate(r.start, r.end)
            rate = f - formula(ql.Option.Call, cap, f, vol * math.sqrt(t))
        value += curve.discount_factor(r.payment) * 100.0 * rate * (r.end - r.start).days / 360
    return value


@pytest.mark.parametrize("model,vol", [("black76", 0.3), ("bachelier", 0.012)])
def test_a_capped_notes_caplets_are_timed_from_today_whenever_it_was_issued(model, vol):
    # Two notes with the same flows from today on, one issued eight months ago and one five
    # years ago, the running coupon (2025-01-15 to 2025-04-15) fixed at 4.3%; and a note
    # issued in June, whose first caplet fixes 105 days from today.
    c = note_curve()
    running = {date(2025, 1, 15): 0.043}
    notes = {}
    for effective in [date(2024, 7, 15), date(2020, 1, 15), date(2025, 6, 16)]:
        note = capped_note(effective, model, vol)
        note.set_fixings({date(2025, 1, 14): 0.043})  # one business day before the start
        note.set_eval_date(NOTE_TODAY)
        notes[effective] = note
        expected = hand_value(note, c, NOTE_TODAY, model, vol, fixed=running)
        assert note.dirty_price(c, settlement=NOTE_TODAY) == pytest.approx(expected, rel=1e-13)
        assert note.npv(c) == note.dirty_price(c, settlement=NOTE_TODAY)
        assert note.npv(c, future_only=False) > note.npv(c) or effective > NOTE_TODAY
    seasoned = [notes[date(2024, 7, 15)], notes[date(2020, 1, 15)]]
    assert seasoned[0].npv(c) == seasoned[1].npv(c)
    # Through the solver's risk and a callable bond's npv alike.
    assert (instruments.PyCallableBond(seasoned[1], [(date(2027, 1, 15), 150.0)]).npv(c)
            == seasoned[0].npv(c))


def test_a_coupon_fixed_before_its_period_starts_is_only_bounded():
    # Today is 2025-04-14: the coupon from tomorrow, 2025-04-15, fixed today at 4.3%, pays the
    # cap's 4.1% with no option value left; the later ones keep theirs.
    today = date(2025, 4, 14)
    c = note_curve(today)
    note = capped_note(date(2024, 7, 15))
    note.set_fixings({date(2025, 1, 14): 0.043, today: 0.043})
    note.set_eval_date(today)
    fixed = {date(2025, 1, 15): 0.043, date(2025, 4, 15): 0.043}
    expected = hand_value(note, c, today, "black76", 0.3, fixed=fixed)
    assert note.npv(c) == pytest.approx(expected, rel=1e-13)
    assert note.dirty_price(c) == note.npv(c)


# A 1% spread note (and a capped one whose bounds do not bind, and one capped at 4.5%), act/360,
# settled 47 days into its second coupon period, 2025-04-15 to 2025-07-15: the coupon accrues its
# fixing plus the spread.
RUNNING_NOTES = {
    "frn": (lambda: B("frn", date(2025, 1, 15), date(2028, 1, 15), spread=0.01, frequency="q",
                      convention="act360"), 0.05),
    "capped": (lambda: B("capped_floored", date(2025, 1, 15), date(2028, 1, 15), spread=0.01,
                         frequency="q", convention="act360", cap_rate=0.06, floor_rate=0.0,
                         vol=0.2), 0.05),
    "capped binding": (lambda: B("capped_floored", date(2025, 1, 15), date(2028, 1, 15),
                                 spread=0.01, frequency="q", convention="act360",
                                 cap_rate=0.045, vol=0.2), 0.045),
}
PERIOD_START, SETTLED = date(2025, 4, 15), date(2025, 6, 1)
# Every figure that takes the accrued interest at the settlement.
ACCRUING = [
    ("accrued_interest", lambda b, c: b.accrued_interest(SETTLED)),
    ("price", lambda b, c: b.price(c, settlement=SETTLED)),
    ("ytm", lambda b, c: b.ytm(99.0, SETTLED)),
    ("z_spread", lambda b, c: b.z_spread(c, 99.0, settlement=SETTLED)),
    ("i_spread", lambda b, c: b.i_spread(SETTLED, c)),
    ("duration", lambda b, c: b.duration(c, settlement=SETTLED)),
    ("market-value asw_spread",
     lambda b, c: b.asw_spread(c, 99.0, "market_value", settlement=SETTLED)),
]


@pytest.mark.parametrize("kind", RUNNING_NOTES)
def test_a_floating_notes_running_coupon_accrues_its_fixing_plus_the_spread(kind):
    make, rate = RUNNING_NOTES[kind]
    c = note_curve(date(2025, 4, 15))
    note = make()
    # Settled on the period's start, nothing has accrued and no fixing is needed.
    assert note.accrued_interest(PERIOD_START) == 0.0
    assert note.price(c, settlement=PERIOD_START) == note.dirty_price(c, settlement=PERIOD_START)
    message = (r"^settlement 2025-06-01: the accrued interest runs at the fixing of the coupon "
               r"period 2025-04-15 to 2025-07-15, and the period has no fixing \(set_fixings\)$")
    for name, figure in ACCRUING:
        with pytest.raises(ValueError, match=message):
            figure(note, c)
    note.set_eval_date(SETTLED)
    for name, figure in [("rate", lambda b: b.rate(c)), ("spread", lambda b: b.spread(c)),
                         ("dv01", lambda b: b.dv01(c))]:
        with pytest.raises(ValueError, match=message):
            figure(note)
    # Fixed at 4% (two business days, or one, before the start): 47 days at its coupon rate.
    note.set_fixings({date(2025, 4, 11): 0.04, date(2025, 4, 14): 0.04})
    accrued = rate * 100.0 * 47 / 360
    assert note.accrued_interest(SETTLED) == pytest.approx(accrued, rel=1e-15)
    assert note.accrued_interest(SETTLED) == pytest.approx(0.6528 if rate == 0.05 else 0.5875,
                                                           abs=1e-4)
    assert note.price(c, settlement=SETTLED) == pytest.approx(
        note.dirty_price(c, settlement=SETTLED) - accrued, rel=1e-15)
    assert note.rate(c) == note.price(c, settlement=SETTLED)
