"""The README's Limits, each run as a user meets it: one small test per claim."""

import copy
import json
import math
import pickle
import threading
from datetime import date, timedelta
from pathlib import Path

import pytest
import QuantLib as ql

from conftest import internal_error_type, is_internal_error, real, signal_every_millisecond
from korb._korb_ext import autodiff, curves, fx, numerical
from korb._korb_ext import calendar as C
from korb._korb_ext import cashflows as cf
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

LIMITS = " ".join((Path(__file__).resolve().parents[2] / "README.md").read_text()
                  .split("## Limits\n", 1)[1].split("\n## ", 1)[0].split())
D0 = date(2025, 1, 2)
ENDS = [date(2026, 1, 2), date(2027, 1, 4), date(2028, 1, 3), date(2030, 1, 2)]
WEEKENDS = C.BusinessCalendar.new_custom([], [5, 6])


def flat(rate, convention="act365f", days=365, id="c"):
    return curves.DiscountCurve(
        {D0: 1.0, **{e: math.exp(-rate * (e - D0).days / days) for e in ENDS}},
        convention=convention, id=id)


@pytest.mark.parametrize("copier", [pickle.dumps, copy.copy, copy.deepcopy])
def test_objects_cannot_be_pickled_or_copied(copier):
    for obj in (flat(0.03), I.PyInterestRateSwap(D0, ENDS[1]), S.PySolver([], [])):
        with pytest.raises(TypeError):
            copier(obj)


SCHEMES = ["log_linear", "linear", "linear_zero_rate", "flat_forward", "flat_backward",
           "natural_cubic", "log_cubic", "hermite", "monotone_cubic", "convex_monotone"]


@pytest.mark.parametrize("scheme", SCHEMES)
def test_curves_extrapolate_flat_after_the_last_node(scheme):
    c = curves.DiscountCurve({D0: 1.0, ENDS[0]: 0.97, ENDS[1]: 0.94, ENDS[3]: 0.88},
                             interpolation=scheme)
    far = ENDS[3] + timedelta(days=400)
    assert c.discount_factor(far) == pytest.approx(0.88, abs=1e-15)
    assert c.forward_rate(ENDS[3] + timedelta(days=10), far) == pytest.approx(0.0, abs=1e-12)


@pytest.mark.parametrize("scheme", SCHEMES)
def test_before_the_first_node_two_schemes_stay_flat_and_the_others_continue(scheme):
    c = curves.DiscountCurve({D0: 1.0, ENDS[0]: 0.97, ENDS[1]: 0.94, ENDS[3]: 0.88},
                             interpolation=scheme)
    before = c.discount_factor(D0 - timedelta(days=100))
    if scheme in ("convex_monotone", "flat_backward", "flat_forward"):
        # flat_forward's first interval is itself flat at the first node's value.
        assert before == 1.0
    else:
        assert before > 1.0


def test_the_constructor_sets_a_discount_curves_first_node_to_one_and_from_json_keeps_it():
    assert "The constructor sets it to 1.0" in LIMITS and "`from_json` keeps" in LIMITS
    c = curves.DiscountCurve({D0: 0.98, ENDS[0]: 0.95, ENDS[1]: 0.91})
    assert c.discount_factor(D0) == 1.0
    assert "zero, negative or infinite (a NaN is refused" in LIMITS
    for first in (0.0, -1.0, math.inf):
        assert curves.DiscountCurve({D0: first, ENDS[0]: 0.95}).discount_factor(D0) == 1.0
    with pytest.raises(ValueError, match="^nodes .discount factors. must be finite and above zero"):
        curves.DiscountCurve({D0: math.nan, ENDS[0]: 0.95})
    assert c.discount_factor(ENDS[0]) == pytest.approx(0.95, rel=1e-15)
    doc = json.loads(c.to_json())
    doc["nodes"][D0.isoformat()] = 0.98
    stored = json.dumps(doc)
    read = curves.DiscountCurve.from_json(stored)
    assert read.discount_factor(D0) == 0.98
    mid = date(2025, 7, 3)
    assert read.discount_factor(mid) == pytest.approx(
        0.98 * (0.95 / 0.98) ** ((mid - D0).days / (ENDS[0] - D0).days), rel=1e-14)
    on_it = [curves.SpreadCurve(stored, {D0: 0.0, ENDS[1]: 0.0}),
             curves.TurnOfYearCurve(stored, {})]
    assert [x.discount_factor(D0) for x in on_it] == [0.98, 0.98]
    solver = S.PySolver([read], [(I.PyDeposit(D0, e), 0.03) for e in ENDS[:2]])
    assert solver.iterate().converged
    assert solver.get_curve(0).discount_factor(D0) == 0.98
    later = D0 + timedelta(days=10)
    assert [read.shift(0.0).discount_factor(D0), read.translate(10).discount_factor(later),
            read.roll(10).discount_factor(later)] == [1.0, 1.0, 1.0]


def test_a_solve_holds_the_interpreter_so_ctrl_c_waits_for_one_on_another_thread():
    assert "holds the interpreter lock for its whole run" in LIMITS
    # Tolerances no pass meets: the solve runs its max_iter passes unless stopped.
    passes = 50_000
    slv = S.PySolver([flat(0.03)], [(I.PyInterestRateSwap(D0, e), 3.0) for e in ENDS],
                     func_tol=0.0, grad_tol=0.0, max_iter=passes, algorithm="gauss_newton")
    results = []
    worker = threading.Thread(target=lambda: results.append(slv.iterate()))
    # The main thread's handler, run for each of the signals that come every millisecond,
    # records whether the solve was running: iterate holds the solver until it returns.
    running = []

    def handler(signum, frame):
        try:
            slv.to_json()
            running.append(False)
        except RuntimeError as e:
            assert "borrowed" in str(e)
            running.append(True)

    with signal_every_millisecond(handler):
        worker.start()
        worker.join()
    # The handler ran, never while the solve ran, and the signals did not stop the solve.
    assert running and not any(running)
    assert results[0].iterations == passes


def test_fx_forwards_take_spot_as_of_the_curves_start():
    eur, usd = flat(0.02, id="eur"), flat(0.045, id="usd")
    delivery = ENDS[1]
    # The FX rates' settlement two days on does not enter.
    for settlement in (D0, D0 + timedelta(days=2)):
        fw = fx.FXForwards(fx.FXRates({"eurusd": 1.1}, settlement), {})
        rate = fw.rate("eurusd", delivery, {"eur": eur, "usd": usd})
        expected = 1.1 * eur.discount_factor(delivery) / usd.discount_factor(delivery)
        assert real(rate) == pytest.approx(expected, rel=1e-14)


@pytest.mark.parametrize("cls", [I.PyForwardRateAgreement, I.PyIRFuture])
def test_fra_and_future_rates_are_the_curves_continuous_forward(cls):
    curve = flat(0.035, convention="act365f")
    start, end = ENDS[0], ENDS[0] + timedelta(days=91)
    # On an act360 instrument the rate is still the curve's act365f continuous forward.
    inst = cls(start, end, convention="act360")
    assert float(inst.rate(curve)) == pytest.approx(float(curve.forward_rate(start, end)),
                                                    rel=1e-14)
    assert float(curve.forward_rate(start, end)) == pytest.approx(0.035, rel=1e-12)


def test_a_seasoned_cap_leaves_out_caplets_paid_before_today():
    curve = flat(0.03)
    kw = dict(strike=2.9, vol=0.2, frequency="q")
    cap = I.PyCapFloor(date(2024, 7, 2), date(2026, 7, 2), **kw)
    rows = cap.cashflows(curve, curve)
    # Paid on 2 Oct 2024: gone. Paid today (fixed on 2 Oct 2024) and fixing today: each counts
    # at F - K on the curve, the first undiscounted.
    assert [(r.start, r.payment) for r in rows[:2]] == [(date(2024, 10, 2), D0),
                                                       (D0, date(2025, 4, 2))]
    for r in rows[:2]:
        assert r.cashflow == pytest.approx((r.rate - 0.029) * 1e6 * r.dcf, rel=1e-13)
    assert rows[0].df == 1.0 and rows[0].npv == rows[0].cashflow
    later = rows[2]  # fixes after today: worth more than its intrinsic value
    assert later.cashflow > (later.rate - 0.029) * 1e6 * later.dcf + 100.0
    assert cap.npv(curve, curve) == pytest.approx(sum(r.npv for r in rows), rel=1e-13)
    # The same as the cap that starts with the period paid today.
    rest = I.PyCapFloor(date(2024, 10, 2), date(2026, 7, 2), **kw)
    assert cap.npv(curve, curve) == rest.npv(curve, curve)
    fields = [(r.start, r.end, r.rate, r.dcf, r.cashflow, r.df, r.npv) for r in rows]
    assert fields == [(r.start, r.end, r.rate, r.dcf, r.cashflow, r.df, r.npv)
                      for r in rest.cashflows(curve, curve)]


def test_a_seasoned_swaps_running_period_takes_its_past_nights_from_the_curve():
    assert "a coupon, notional exchange or delivery paid before today counts nothing" in LIMITS
    assert "the swaps take no fixings (the legs and periods of `cashflows` do" in LIMITS
    curve = flat(0.03)
    start, end = date(2024, 10, 2), ENDS[1]
    swap = I.PyOvernightIndexedSwap(start, end, "q", 3.0)
    running = next(r for r in swap.cashflows(curve) if r.period_type == "Float")
    assert running.start < D0 <= running.payment
    leg = cf.FloatLeg(C.Schedule(start, end, "q", WEEKENDS), -1e6, WEEKENDS)
    (row,) = [r for r in leg.cashflows(curve) if r.payment == running.payment and r.dcf]
    assert row.cashflow == running.cashflow
    fixed = [r for r in leg.cashflows(curve, {date(2024, 12, 2): 9.0})
             if r.payment == running.payment and r.dcf]
    assert fixed[0].cashflow > row.cashflow


def test_a_zero_coupon_swaps_leg_values_hold_their_exchanges_and_a_deposits_row_is_interest():
    assert "`PyZeroCouponSwap.fixed_leg_npv` and `float_leg_npv` include their leg's" in LIMITS
    curve, forecast = flat(0.03), flat(0.035)
    zcs = I.PyZeroCouponSwap(D0, ENDS[1], 3.0)
    rows = zcs.cashflows([forecast, curve])
    assert sum(r.npv for r in rows) == pytest.approx(zcs.npv([forecast, curve]), rel=1e-12)
    # The fixed amount, with the notional received on D0 and paid back at the end.
    (amount,) = [r.npv for r in rows if r.period_type == "Fixed"]
    assert zcs.fixed_leg_npv([forecast, curve]) == pytest.approx(
        amount + 1e6 - 1e6 * curve.discount_factor(ENDS[1]), rel=1e-12)
    assert "A deposit's one-row table (`PyDeposit.cashflows`) does not add up" in LIMITS
    deposit = I.PyDeposit(D0, ENDS[0], rate=0.04)
    (row,) = deposit.cashflows(curve)
    dcf = (ENDS[0] - D0).days / 360
    assert row.cashflow == pytest.approx(0.04 * 1e6 * dcf, rel=1e-14)
    assert deposit.npv(curve) == pytest.approx(
        1e6 * (1.0 - curve.discount_factor(ENDS[0]) * (1 + 0.04 * dcf)), rel=1e-12)
    assert abs(deposit.npv(curve) - row.npv) > 1e4


def test_par_par_asset_swap_spread_ignores_the_clean_price():
    bond = I.PyBondInstrument("fixed", D0, ENDS[3], coupon=0.04)
    curve = flat(0.03)
    settle = D0 + timedelta(days=5)
    assert bond.asw_spread(curve, 95.0, settlement=settle) == \
        bond.asw_spread(curve, 105.0, settlement=settle)
    assert bond.asw_spread(curve, 95.0, method="market_value", settlement=settle) != \
        bond.asw_spread(curve, 105.0, method="market_value", settlement=settle)
    assert "(which must still be finite and above 0, as a price)" in LIMITS
    with pytest.raises(ValueError, match="^clean_price must be finite and above 0, got 0$"):
        bond.asw_spread(curve, 0.0)


def test_a_bond_that_pays_nothing_more_is_worth_nothing_and_has_no_yield():
    assert "settled on or after its last flow has nothing left to price" in LIMITS
    bond = I.PyBondInstrument("fixed", D0, ENDS[0], coupon=0.04)
    # Rates of 400%: the discount factor on the settlement underflows to 0.
    steep = curves.LineCurve({D0: 4.0, ENDS[0]: 4.0})
    assert bond.price(steep, settlement=date(2400, 1, 3)) == 0.0
    assert bond.i_spread(ENDS[0], flat(0.03)) == 0.0
    assert "A bond of `face_value` 0 pays nothing" in LIMITS
    empty = I.PyBondInstrument("fixed", D0, ENDS[0], coupon=0.04, face_value=0.0)
    assert empty.npv(flat(0.03)) == empty.price(flat(0.03)) == 0.0
    with pytest.raises(ValueError, match="^the bond's face_value is 0: it pays nothing, so it "
                                         "has no duration$"):
        empty.duration(flat(0.03))


@pytest.mark.parametrize("leg_convention, curve_convention, floater",
                         [("act360", "act360", 1e-5), ("act365f", "act365f", 1e-5),
                          ("act360", "act365f", 4.3e-4), ("act365f", "act360", -4.3e-4)])
def test_overnight_rates_take_the_curves_day_count_and_accrue_in_the_legs(
        leg_convention, curve_convention, floater):
    # A floater with its notional exchanges, on the curve it forecasts and discounts on, over
    # five years at about 3.5%: worth zero only when the two day counts agree.
    days = {"act360": 360, "act365f": 365}[curve_convention]
    curve = flat(0.035, convention=curve_convention, days=days)
    end = ENDS[3]
    leg = cf.FloatLeg(C.Schedule(D0, end, "A", WEEKENDS), -1e6, WEEKENDS,
                      convention=leg_convention)
    per_year = float(leg.npv(curve)) / 1e6 / ((end - D0).days / 365)
    if abs(floater) <= 1e-5:
        assert abs(per_year) < floater
    else:
        # About the rate times (365 / 360 - 1), some 5e-4 a year, with the sign of the longer
        # year fraction.
        assert per_year == pytest.approx(floater, rel=0.15)


def test_a_bond_settled_ex_dividend_is_priced_without_the_coupon_its_table_keeps():
    bond = I.PyBondInstrument("fixed", D0, ENDS[3], coupon=0.04, ex_div_days=5)
    curve = flat(0.03)
    # The coupon of Wednesday 2 July 2025 goes ex on Wednesday 25 June.
    inside = date(2025, 6, 27)
    assert bond.accrued_interest(inside) < 0 < bond.accrued_interest(date(2025, 6, 24))
    rows = [r for r in bond.cashflows(curve) if r.payment > inside]
    assert rows[0].payment == date(2025, 7, 2) and rows[0].cashflow == 2.0
    assert bond.dirty_price(curve, settlement=inside) == pytest.approx(
        sum(r.npv for r in rows[1:]) / curve.discount_factor(inside), rel=1e-14)
    assert bond.npv(curve) == pytest.approx(sum(r.npv for r in bond.cashflows(curve)), rel=1e-14)


def test_a_seasoned_bond_is_valued_today():
    today = date(2025, 1, 6)
    nodes = [today.replace(year=2025 + y) for y in range(8)]
    curve = curves.DiscountCurve({d: math.exp(-0.04 * (d - today).days / 365) for d in nodes},
                                 convention="act365f")

    def seasoned():
        return I.PyBondInstrument("fixed", date(2020, 1, 15), date(2030, 1, 15), coupon=0.03,
                                  convention="30360")

    def quantlib_price(valued_on):
        """QuantLib's clean price of the bond with its evaluation date moved to `valued_on`, on
        the flat 4% curve from that date (the curve's log-linear nodes continue backwards at
        4%)."""
        on = ql.Date(valued_on.day, valued_on.month, valued_on.year)
        schedule = ql.Schedule(ql.Date(15, 1, 2020), ql.Date(15, 1, 2030),
                               ql.Period(ql.Semiannual), ql.WeekendsOnly(), ql.Unadjusted,
                               ql.Unadjusted, ql.DateGeneration.Backward, False)
        ref = ql.FixedRateBond(0, 100.0, schedule, [0.03], ql.Thirty360(ql.Thirty360.BondBasis),
                               ql.Unadjusted)
        ql.Settings.instance().evaluationDate = on
        flat_ql = ql.FlatForward(on, 0.04, ql.Actual365Fixed(), ql.Continuous)
        ref.setPricingEngine(ql.DiscountingBondEngine(ql.YieldTermStructureHandle(flat_ql)))
        return ref.cleanPrice()

    bond = seasoned()
    at_issue, valued_today = quantlib_price(date(2020, 1, 15)), quantlib_price(today)
    assert "prices 95.30 whether or not its evaluation date is set" in LIMITS
    assert "it would price 91.49" in LIMITS
    assert (round(at_issue, 2), round(valued_today, 2)) == (91.49, 95.30)
    # Left at its effective date, before the curve's first date, it is valued today.
    assert bond.price(curve) == pytest.approx(valued_today, rel=1e-12)
    left = bond.price(curve)
    bond.set_eval_date(today)
    assert bond.price(curve) == left
    assert bond.rate(curve) == bond.price(curve, settlement=today)
    # Its value leaves out the coupons paid before today, in a callable bond and in a solver.
    paid = bond.npv(curve, future_only=False) - bond.npv(curve)
    assert paid > 0.0
    assert I.PyCallableBond(bond, [(date(2027, 1, 15), 100.0)]).npv(curve) == bond.npv(curve)
    start = curves.DiscountCurve({today: 1.0, date(2030, 1, 15): 1.0}, id="c",
                                 convention="act365f")
    solver = S.PySolver([start], [(bond, 95.0)])
    jacobian = solver.iterate().jacobian.tolist()
    # Today's value is the dirty price today (DF(today) = 1): it moves one for one with the
    # clean price the curve is calibrated to.
    assert solver.delta(bond, jacobian) == pytest.approx([1.0], rel=1e-9)
    # On a coupon date the coupon counts in npv, not in the dirty price settled that day.
    coupon_date = date(2025, 7, 15)
    bond.set_eval_date(coupon_date)
    df = curve.discount_factor(coupon_date)
    assert I.PyCallableBond(bond, [(date(2027, 1, 15), 100.0)]).npv(curve) == pytest.approx(
        (bond.dirty_price(curve) + 1.5) * df, rel=1e-12)


def test_bond_analytics_report_a_failed_search_as_zero():
    bond = I.PyBondInstrument("fixed", D0, ENDS[3], coupon=0.04)
    settle = D0 + timedelta(days=30)
    assert bond.ytm(100.0, settle) == pytest.approx(0.04, abs=1e-4)
    # (A price at or below zero or not finite is refused: see test_input_errors.)
    assert bond.ytm(1e9, settle) == 0.0
    assert bond.ytm(1e-6, settle) == 0.0  # a yield above 500%
    assert bond.z_spread(flat(0.03), 1e9, settle) == 0.0


def calibrated_pair():
    """A EUR and a USD curve calibrated to two deposits each and the EUR/USD rate to a forward,
    and the solver's Jacobian."""
    eur, usd = (curves.DiscountCurve({D0: 1.0, ENDS[0]: 1.0, ENDS[1]: 1.0}, id=i)
                for i in ("eur", "usd"))
    entries = [{"instrument": I.PyDeposit(D0, e), "target": t, "disc_curve_idx": c}
               for c, ts in ((0, (0.02, 0.022)), (1, (0.04, 0.041)))
               for e, t in zip(ENDS[:2], ts)]
    entries.append({"instrument": I.FXForward("eurusd", 1e6, ENDS[1]), "target": 1.14,
                    "disc_curve_idx": 0, "forecast_curve_idx": 1})
    slv = S.PySolver([eur, usd], entries, fx_rates=fx.FXRates({"eurusd": 1.1}, D0))
    res = slv.iterate()
    assert res.converged, res.status
    return slv, res.jacobian.tolist()


def test_delta_and_gamma_value_on_curves_0_and_1_so_cross_currency_swaps_have_none():
    slv, jac = calibrated_pair()
    # A single-currency swap has both, on curve 0 discounting and curve 1 forecasting.
    swap = I.PyInterestRateSwap(D0, ENDS[1], fixed_rate=3.0)
    delta = slv.delta(swap, jac)
    assert len(delta) == 5 and len(slv.gamma(swap, jac)) == 5
    # Both curves' deposits move it: curve 0 discounts it and curve 1 forecasts it.
    assert any(delta[:2]) and any(delta[2:4])
    ndirs = I.NDIRS(D0, ENDS[1], "q", 3.0, 1e6, "act360", "act360", "rfr_payment_delay", 0.0,
                    "usd", "EURUSD", "EUR")
    assert "has no delta or gamma this way: the call raises `ValueError` saying so" in LIMITS
    for kind, inst in (("CrossCurrencySwap", I.CrossCurrencySwap(D0, ENDS[1])),
                       ("NDXCS", I.NDXCS(D0, ENDS[1], leg2_currency="EUR")), ("NDIRS", ndirs)):
        for name in ("delta", "gamma"):
            with pytest.raises(ValueError) as e:
                getattr(slv, name)(inst, jac)
            assert str(e.value) == (
                f"{name} values the instrument with the solver's curve 0 discounting and curve 1 "
                f"forecasting only, without a second leg's curves: the risk of this {kind} is "
                "not available this way")


def test_the_internal_error_is_a_base_exception_that_except_exception_misses():
    error = internal_error_type()
    assert issubclass(error, BaseException) and not issubclass(error, Exception)
    assert error.__doc__ == "A condition the library treats as fatal (not a user-input error)."
    with pytest.raises(BaseException) as info:
        try:
            raise error("a fault of the library")
        except Exception:  # noqa: BLE001 - the point: this clause does not catch it
            pytest.fail("the internal error was caught as an Exception")
    assert is_internal_error(info.value)


def test_a_stored_smith_wilson_curve_refits_only_at_dates_a_curve_can_hold():
    # A maturity of 10,000 years regenerates past the last date; two maturities a few minutes
    # apart regenerate on one day. Neither is a curve to refit.
    def stored(maturities):
        return curves.SmithWilson.from_json(json.dumps(
            {"ufr": 0.04, "alpha": 0.1, "maturities": maturities, "zeta": [0.0] * len(maturities),
             "convention": "Act365F", "base_date": "2025-01-01", "id": ""}))

    with pytest.raises(ValueError, match="^maturity moves 2025-01-01 by 3652500 days, outside "
                                         "the dates 0001-01-01 to 9999-12-31$"):
        stored([1e4]).shift(1.0)
    # So far out exp(-ufr t) is 0 in floating point: no discount factor above 0 to refit.
    with pytest.raises(ValueError, match="^zeta: the weights give a discount factor of 0 at "
                                         r"maturities\[0\] 1e\+300: "):
        stored([1e300])
    with pytest.raises(ValueError, match="are at one time from base_date 2025-01-04"):
        stored([1.0, 1.0001]).translate(3)
    assert stored([2.0, 1.0]).shift(1.0).discount_factor(date(2026, 1, 1)) < 1.0


def test_spline_refuses_an_ill_conditioned_system_and_the_other_cubics_take_many_nodes():
    monthly = {D0 + timedelta(days=30 * i): math.exp(-0.003 * 30 * i / 365) for i in range(60)}
    assert "its system serves any number of nodes" in LIMITS
    assert "some 300,000 times apart in length" in LIMITS
    # The knots of the end condition serve 60 nodes; knot dates on the node dates do not.
    spline = curves.DiscountCurve(monthly, interpolation="spline", convention="act365f")
    assert spline.discount_factor(D0 + timedelta(days=15)) == pytest.approx(
        math.exp(-0.003 * 15 / 365), abs=1e-15)
    with pytest.raises(ValueError, match="too ill-conditioned"):
        curves.DiscountCurve(monthly, interpolation="spline", t=list(monthly))
    # Neighbouring intervals of one day and 300,000 days are past the limit; 1 and 30,000 are
    # not.
    for far, refused in ((30000, False), (300000, True)):
        nodes = {D0 + timedelta(days=d): math.exp(-0.03 * d / 365) for d in (0, 1, 2, 3, far)}
        if refused:
            with pytest.raises(ValueError, match="spaced too unevenly"):
                curves.DiscountCurve(nodes, interpolation="spline")
        else:
            curves.DiscountCurve(nodes, interpolation="spline")
    # Daily nodes over 55 years: tables built in linear time (a dense build would need
    # 20000 x 20000 numbers).
    daily = {D0 + timedelta(days=i): math.exp(-0.03 * i / 365) for i in range(20000)}
    for scheme in ("natural_cubic", "log_cubic", "monotone_cubic"):
        c = curves.DiscountCurve(daily, interpolation=scheme)
        assert c.discount_factor(D0 + timedelta(days=7000)) == pytest.approx(
            math.exp(-0.03 * 7000 / 365), rel=1e-12)


def test_nelson_siegel_refuses_dates_far_before_its_base_date():
    assert "some decades back the discount factor underflows to 0 or overflows" in LIMITS
    ns = curves.NelsonSiegel(0.04, -0.02, 0.02, 2.0, D0)
    assert ns.discount_factor(date(2024, 1, 2)) > 1.0  # the formula, a year back
    with pytest.raises(ValueError, match="no discount factor finite and above zero on 2000-01-02"):
        ns.discount_factor(date(2000, 1, 2))


def test_a_thirty_360_curve_refuses_the_night_from_the_30th_to_the_31st():
    import QuantLib as ql
    nodes = {D0: 1.0, ENDS[-1]: 0.85}
    night = (date(2025, 1, 30), date(2025, 1, 31))
    # QuantLib's curve in the same day count gives no rate over that night either: its year
    # fraction is zero.
    ql.Settings.instance().evaluationDate = ql.Date(D0.day, D0.month, D0.year)
    thirty = ql.Thirty360(ql.Thirty360.BondBasis)
    reference = ql.DiscountCurve([ql.Date(d.day, d.month, d.year) for d in nodes],
                                 list(nodes.values()), thirty)
    with pytest.raises(RuntimeError, match="positive time"):
        reference.forwardRate(*[ql.Date(d.day, d.month, d.year) for d in night], thirty,
                              ql.Continuous)
    assert thirty.yearFraction(*[ql.Date(d.day, d.month, d.year) for d in night]) == 0.0
    for convention in ("30/360", "30e/360", "30e/360isda"):
        c = curves.DiscountCurve(nodes, convention=convention)
        named = f"^convention '{convention}' counts no time in the night from 2025-01-30 to " \
                "2025-01-31"
        with pytest.raises(ValueError, match=named):
            c.forward_rate(*night)
        with pytest.raises(ValueError, match=named):
            I.PyOvernightIndexedSwap(D0, date(2025, 2, 3), fixed_rate=3.0).npv(c)
        # The nights around it, and a swap whose nights all count time, still price.
        assert math.isfinite(c.forward_rate(date(2025, 1, 29), date(2025, 1, 30)))
        assert math.isfinite(c.forward_rate(date(2025, 1, 31), date(2025, 2, 3)))
        assert math.isfinite(c.forward_rate(night[0], night[0] + timedelta(days=4)))
        april = I.PyOvernightIndexedSwap(date(2025, 4, 1), date(2025, 4, 29), fixed_rate=3.0)
        assert math.isfinite(april.npv(c))


def test_documents_store_plain_floats():
    c = curves.DiscountCurve({D0: autodiff.Dual("v0", 1.0), ENDS[0]: autodiff.Dual("v1", 0.97)})
    back = curves.DiscountCurve.from_json(c.to_json())
    assert back.discount_factor(ENDS[0]) == 0.97
    assert not isinstance(back.discount_factor(ENDS[0]), autodiff.Dual)
    # A curve holds finite nodes only; a document with a null stands for one written by hand.
    bad = curves.LineCurve({D0: 1.0, ENDS[0]: 0.5}).to_json().replace("0.5", "null")
    with pytest.raises(ValueError, match="^invalid type: null"):
        curves.LineCurve.from_json(bad)


def test_a_document_is_read_through_the_rules_its_classes_build_by():
    assert "a document that `to_json` wrote always reads back" in LIMITS
    swap = I.PyOvernightIndexedSwap(D0, ENDS[1], "q", 3.0, payment_lag=2)
    text = S.PySolver([flat(0.03)], [(swap, 3.0)]).to_json()
    assert S.PySolver.from_json(text).to_json() == text
    # The fixed leg's third period paid a day later than the float leg's, on one schedule.
    doc = json.loads(text)
    doc["instruments"][0]["instrument"]["OIS"]["fixed_leg"]["periods"][2]["payment"] = "2025-10-09"
    with pytest.raises(ValueError, match=r"^float_leg\.periods\[2\]\.payment is 2025-10-08 but "
                                         r"fixed_leg\.periods\[2\]\.payment is 2025-10-09 at line"):
        S.PySolver.from_json(json.dumps(doc))


def test_figures_of_two_curves_do_not_mix_dual_kinds():
    assert "raises `TypeError` \"Cannot mix Dual and Dual2 types: ...\" naming both curves" in LIMITS
    first = curves.DiscountCurve({D0: autodiff.Dual("a", 1.0), ENDS[1]: autodiff.Dual("b", 0.95)})
    second = curves.DiscountCurve({D0: autodiff.Dual2("a", 1.0),
                                   ENDS[1]: autodiff.Dual2("b", 0.95)})
    swap = I.PyInterestRateSwap(D0, ENDS[0], "q", 3.0)
    with pytest.raises(TypeError, match="^Cannot mix Dual and Dual2 types: the discount curve is "
                                        "Dual2 and the forecast curve is Dual$"):
        swap.npv([first, second])
    assert swap.fixed_leg_npv([first, second]).real == swap.fixed_leg_npv(second).real


def test_a_cds_recovery_rate_is_at_least_0_and_below_1():
    assert "`recovery_rate` must be at least 0 and below 1" in LIMITS
    I.CreditDefaultSwap(D0, ENDS[1], recovery_rate=0.0)
    I.CreditDefaultSwap(D0, ENDS[1], recovery_rate=0.9999)
    for r in (1.0, 1.5, -0.01):
        with pytest.raises(ValueError, match="^recovery_rate must be at least 0 and below 1"):
            I.CreditDefaultSwap(D0, ENDS[1], recovery_rate=r)


def with_extra(document, value):
    return document[:-1] + ',"extra":' + value + "}"


def test_readers_limit_the_depth_of_what_they_read_not_of_what_they_skip():
    text = flat(0.03).to_json()
    deep = "[" * 5000 + "]" * 5000
    # An ignored key is skipped whatever its depth.
    curves.DiscountCurve.from_json(with_extra(text, deep))
    # A value that is read counts every container, the curve's own object included.
    with pytest.raises(ValueError, match="^recursion limit exceeded"):
        curves.DiscountCurve.from_json('{"interpolator":' + "[" * 127 + "]" * 127 + "}")


def test_a_solvers_curve_positions_are_checked_when_it_calibrates():
    swap = I.PyInterestRateSwap(D0, ENDS[1])
    built = S.PySolver([flat(0.03)], [{"instrument": swap, "target": 3.0, "disc_curve_idx": 4}])
    doc = json.loads(S.PySolver([flat(0.03)], [(swap, 3.0)]).to_json())
    doc["instruments"][0]["disc_curve_idx"] = 4
    read = S.PySolver.from_json(json.dumps(doc))
    for slv in (built, read):
        for call in (slv.iterate, lambda: slv.delta(swap, [[1.0]]),
                     lambda: slv.gamma(swap, [[1.0]])):
            with pytest.raises(ValueError, match=r"curve index 4 out of range \(have 1 curves\)"):
                call()


@pytest.mark.parametrize("weights", [[], [1.0], [1.0, 1.0, 1.0]])
def test_weights_must_number_the_instruments(weights):
    entries = [(I.PyDeposit(D0, e), 0.03) for e in ENDS[:2]]
    with pytest.raises(ValueError):
        S.PySolver([flat(0.03)], entries, weights=weights)
    doc = json.loads(S.PySolver([flat(0.03)], entries, weights=[1.0, 2.0]).to_json())
    doc["weights"] = weights
    if weights:  # an empty list in a document means a weight of 1.0 for each
        with pytest.raises(ValueError):
            S.PySolver.from_json(json.dumps(doc))
    else:
        S.PySolver.from_json(json.dumps(doc))


def test_pre_solvers_are_bounded_in_depth_and_in_number():
    inner = S.PySolver([], [])
    for _ in range(50):
        inner = S.PySolver([], [], pre_solvers=[inner])
    with pytest.raises(ValueError, match="^pre_solvers nested deeper than 50 levels$"):
        S.PySolver([], [], pre_solvers=[inner])
    wide = S.PySolver([], [], pre_solvers=[S.PySolver([], [])] * 10)
    wider = S.PySolver([], [], pre_solvers=[wide] * 10)
    with pytest.raises(ValueError):
        S.PySolver([], [], pre_solvers=[wider] * 10)


def test_pre_solvers_do_not_hand_their_curves_to_the_outer_solver():
    curve = curves.DiscountCurve({D0: 1.0, ENDS[0]: 1.0}, id="c")
    pre = S.PySolver([curve], [(I.PyDeposit(D0, ENDS[0]), 0.03)])
    assert pre.iterate().converged
    assert pre.get_curve(0).discount_factor(ENDS[0]) < 0.98
    # The outer solver, which calibrates nothing itself, keeps its own curve as it was given.
    outer = S.PySolver([curve], [], pre_solvers=[pre])
    assert outer.iterate().converged
    assert outer.get_curve(0).discount_factor(ENDS[0]) == 1.0


def test_a_document_stores_a_named_calendar_as_its_holidays():
    curve = flat(0.03, convention="act360", id="usd")
    texts = {}
    for cal in (None, "NYC"):
        swap = I.PyOvernightIndexedSwap(D0, ENDS[1], calendar=cal)
        texts[cal] = S.PySolver([curve], [(swap, 3.0)]).to_json()
    assert "2025-07-04" in texts["NYC"] and "2025-07-04" not in texts[None]
    assert len(texts["NYC"]) > 20 * len(texts[None])


def test_a_credit_default_swap_from_a_trade_date_ignores_its_schedule_options():
    disc, credit = flat(0.03), flat(0.02, id="h")
    plain = I.CreditDefaultSwap(trade_date=date(2025, 6, 3), tenor="5Y")
    odd = I.CreditDefaultSwap(trade_date=date(2025, 6, 3), tenor="5Y", frequency="m",
                              modifier="nonsense", stub="nonsense")
    assert real(odd.npv(disc, credit)) == real(plain.npv(disc, credit))
    with pytest.raises(ValueError, match="Unknown stub inference"):
        I.CreditDefaultSwap(D0, ENDS[3], stub="nonsense")


def test_a_float_leg_walks_the_schedule_calendar_not_its_own():
    nyc = C.BusinessCalendar("NYC")
    sched = C.Schedule(date(2025, 6, 2), date(2025, 9, 2), "q", calendar=WEEKENDS)
    curve = flat(0.03, convention="act360")
    rates = [real(cf.FloatLeg(sched, 1e6, cal).cashflows(curve)[0].rate) for cal in (WEEKENDS, nyc)]
    assert rates[0] == rates[1]


@pytest.mark.parametrize("variant, terms", [
    ("fixed", dict(coupon=0.04)), ("frn", {}), ("bill", {}),
    ("sub_period_frn", dict(fixing_frequency="m")),
    ("capped_floored", dict(cap_rate=0.05, vol=0.2))])
def test_a_bonds_settlement_days_move_no_settlement(variant, terms):
    assert "`settlement_days` moves no settlement" in LIMITS
    curve = flat(0.03)
    figures = set()
    for days in (0, 1, 5):
        bond = I.PyBondInstrument(variant, D0, ENDS[2], settlement_days=days, **terms)
        figures.add(repr((bond.price(curve), bond.dirty_price(curve), bond.npv(curve),
                          [(r.payment, r.cashflow) for r in bond.cashflows(curve)])))
    assert len(figures) == 1


@pytest.mark.parametrize("days, fixing", [(1, 0.05), (3, 0.07)])
def test_a_bonds_settlement_days_key_its_sub_period_fixings(days, fixing):
    # The first sub-period starts on Thursday 2 January 2025: one business day before is
    # Wednesday 1 January, three are Monday 30 December.
    bond = I.PyBondInstrument("sub_period_frn", D0, ENDS[0], fixing_frequency="m",
                              settlement_days=days)
    bond.set_fixings({date(2025, 1, 1): 0.05, date(2024, 12, 30): 0.07})
    assert bond.sub_period_schedule()[0][3][0][3] == fixing


def test_a_flow_paid_on_the_evaluation_date_is_in_npv_and_out_of_the_future_rows():
    assert "that day's too" in LIMITS
    curve = flat(0.03)
    bond = I.PyBondInstrument("fixed", date(2024, 7, 15), date(2028, 1, 15), coupon=0.04)
    today = date(2025, 7, 15)  # a coupon date
    bond.set_eval_date(today)
    rows = bond.cashflows(curve)
    future = bond.cashflows(curve, future_only=True)
    assert rows[0].payment == date(2025, 1, 15)  # every flow, the one paid before too
    assert [r.payment for r in future] == [r.payment for r in rows if r.payment > today]
    on_or_after = [r for r in rows if r.payment >= today]
    assert bond.npv(curve) == pytest.approx(sum(r.npv for r in on_or_after), rel=1e-14)
    assert sum(r.npv for r in future) < bond.npv(curve)


def test_an_actual_accrual_passes_the_fixed_coupon_late_in_a_long_period():
    assert "the clean price steps at coupon dates" in LIMITS
    # help() gives the same figures on the same dates.
    assert ("a 4% semi-annual bond from 2025-01-15 at a 4% yield is 99.9835 clean on 2026-01-14, "
            "the day before the coupon ending its 184-day period, and 100.0 on it") in " ".join(
                I.PyBondInstrument.__doc__.split())
    bond = I.PyBondInstrument("fixed", date(2025, 1, 15), date(2030, 1, 15), coupon=0.04)
    # Act/act ISDA over 2025-07-15 to 2026-01-14: 170 days of 2025 and 13 of 2026, both 365.
    assert bond.accrued_interest(date(2026, 1, 14)) == pytest.approx(4.0 * 183 / 365, rel=1e-14)
    assert [r.cashflow for r in bond.cashflows(flat(0.03))][:2] == [2.0, 2.0]

    def clean(d):  # at a yield equal to the coupon
        return bond.price_from_ytm(0.04, d) - bond.accrued_interest(d)

    # The day before a coupon that ends a 184-day period, and a 181-day one.
    assert (round(clean(date(2026, 1, 14)), 4), round(clean(date(2026, 1, 15)), 12)) == (
        99.9835, 100.0)
    assert (round(clean(date(2025, 7, 14)), 4), round(clean(date(2025, 7, 15)), 12)) == (
        100.0162, 100.0)
    thirty = I.PyBondInstrument("fixed", date(2025, 1, 15), date(2030, 1, 15), coupon=0.04,
                                accrued_convention="30360")
    assert thirty.accrued_interest(date(2026, 1, 14)) == pytest.approx(4.0 * 179 / 360,
                                                                       rel=1e-14)


def test_a_schedule_without_a_roll_day_rolls_on_the_termination_day_whatever_the_stub():
    assert "whatever the stub" in LIMITS
    start, end = date(2025, 5, 12), date(2026, 7, 20)
    dates = C.Schedule(start, end, "q", stub_inference="short_back").unadjusted_dates
    assert dates == [start, date(2025, 8, 20), date(2025, 11, 20), date(2026, 2, 20),
                     date(2026, 5, 20), end]
    assert (dates[1] - dates[0]).days == 100
    assert C.Schedule(start, end, "q", stub_inference="short_back",
                      roll_day="12").unadjusted_dates[:-1] == [
        start, date(2025, 8, 12), date(2025, 11, 12), date(2026, 2, 12), date(2026, 5, 12)]
    swap = I.PyInterestRateSwap(start, end, "q", 3.0, stub="shortback")
    assert sorted({r.end for r in swap.cashflows(flat(0.03)) if r.end != r.start}) == dates[1:]


def test_a_cross_currency_swap_stores_its_initial_rate_and_reset_leg_only():
    assert "`initial_fx_rate` and `mtm_leg` are stored only" in LIMITS
    eur, usd = flat(0.02, id="eur"), flat(0.045, id="usd")
    spot = fx.FXRates({"eurusd": 1.1}, D0)

    def figures(**terms):
        swap = I.CrossCurrencySwap(D0, ENDS[1], **terms)
        return repr((swap.npv(eur, eur, usd, usd, spot), swap.rate(eur, eur, usd, usd, spot),
                     [(r.currency, r.notional, r.cashflow)
                      for r in swap.cashflows(eur, eur, usd, usd)]))

    assert figures() == figures(initial_fx_rate=2.0, mtm_leg=1) == figures(mtm_leg=2)
    # Both notionals change hands at the start and at the end whatever notional_exchange.
    assert "whatever its `notional_exchange`" in LIMITS
    assert figures(notional_exchange=False) == figures()
    rows = I.CrossCurrencySwap(D0, ENDS[1], notional_exchange=False).cashflows(eur, eur, usd, usd)
    assert sum(r.period_type == "Cashflow" for r in rows) == 4
    # The spread goes on leg 1's overnight coupons alone, and a fixed leg 1 does not read it.
    assert figures(fixed_rate=3.0) == figures(fixed_rate=3.0, spread=1.0)
    legs = {s: I.CrossCurrencySwap(D0, ENDS[1], spread=s).cashflows(eur, eur, usd, usd)
            for s in (0.0, 1.0)}
    coupons = {s: {c: [r.cashflow for r in rows if r.currency == c and r.period_type == "Float"]
                   for c in ("EUR", "USD")} for s, rows in legs.items()}
    assert coupons[1.0]["USD"] == coupons[0.0]["USD"]
    assert all(a < b for a, b in zip(coupons[1.0]["EUR"], coupons[0.0]["EUR"]))


def test_the_stub_flags_tell_how_the_dates_were_generated():
    assert "tell the stub the dates were generated with" in LIMITS
    s = C.Schedule(date(2025, 1, 10), date(2025, 7, 15), "q")
    assert s.unadjusted_dates == [date(2025, 1, 10), date(2025, 4, 15), date(2025, 7, 15)]
    assert (s.unadjusted_dates[1] - s.unadjusted_dates[0]).days == 95
    assert not s.has_front_stub() and not s.has_back_stub()


def test_dates_adjusting_to_one_day_leave_one_of_them():
    assert "one is dropped, so that no period lasts no time" in LIMITS
    s = C.Schedule(date(2004, 10, 2), date(2005, 2, 3), "m", adjuster="preceding",
                   front_stub=date(2004, 10, 3))
    assert s.adjusted_dates[:3] == [date(2004, 10, 1), date(2004, 11, 3), date(2004, 12, 3)]
    assert s.unadjusted_dates[:2] == [date(2004, 10, 2), date(2004, 11, 3)]
    assert s.has_front_stub()
    with pytest.raises(ValueError, match="adjust to the same day 2025-06-09"):
        C.Schedule(date(2025, 6, 7), date(2025, 6, 8), "z", adjuster="following")


@pytest.mark.parametrize("name, ql_counter, fraction", [
    ("bus252", ql.Business252(ql.WeekendsOnly()), 0.0),
    ("one", ql.OneDayCounter(), 1.0),
])
def test_two_day_counts_give_no_negative_fraction(name, ql_counter, fraction):
    assert "1.0 under `one`, for any two dates" in LIMITS
    start, end = date(2025, 1, 6), date(2025, 3, 6)
    assert C.dcf(name, end, start, WEEKENDS) == fraction
    assert ql_counter.yearFraction(ql.Date(6, 3, 2025), ql.Date(6, 1, 2025)) < 0
    assert C.dcf("act360", end, start) == -59 / 360


def test_dual_powers_and_root_finders():
    assert "whose derivatives enter the result" in LIMITS
    x = autodiff.Dual("x", 2.0)
    assert (x ** autodiff.Dual("y", 3.0)).gradient()[1] == pytest.approx(8 * math.log(2))
    with pytest.raises(TypeError, match="^Cannot mix Dual and Dual2 types$"):
        x ** autodiff.Dual2("y", 3.0)
    with pytest.raises(TypeError):
        2.0 ** x
    assert "not the distance to the root" in LIMITS
    assert round(numerical.brent_solve(lambda x: x ** 9, -1, 1.1), 4) == 0.0253


def test_a_callable_bonds_tree_steps_from_date_to_date_and_refines_with_more_dates():
    from test_credit import FLAT_3, NEVER, hull_white_closed_form, ten_year, with_right

    coarse = with_right(ten_year(), "call").tree_price(FLAT_3, 0.03, 0.02)
    refined = with_right(ten_year(), "call", NEVER).tree_price(FLAT_3, 0.03, 0.02)
    closed = hull_white_closed_form("call", 0.02, date(2025, 1, 15))
    assert (f"prices {coarse:.2f} where the Hull-White closed form (Jamshidian's) gives "
            f"{closed:.3f}") in LIMITS
    assert f"change nothing else and bring it to {refined:.3f}:" in LIMITS


@pytest.mark.parametrize("trade", [date(2024, 12, 20), date(2025, 2, 3), date(2025, 3, 18)])
@pytest.mark.parametrize("hazard, rate", [(0.002, 0.02), (0.002, 0.04), (0.1, 0.02), (0.1, 0.04)])
def test_a_cds_par_spread_is_a_little_below_quantlibs(trade, hazard, rate):
    from test_credit import CDS, hazard_curve, quantlib_rebating_cds

    assert ("has a par spread 0.0007 to 0.25 bp lower than QuantLib's (0.6 to 4.2 in 10,000 of "
            "the spread, the gap growing with both rates) and a value within a day's premium of "
            "QuantLib's") in LIMITS
    c = CDS(trade_date=trade, tenor="5Y", recovery_rate=0.4, fixed_rate=100.0)
    disc = curves.DiscountCurve({trade.replace(year=trade.year + y): math.exp(
        -rate * (trade.replace(year=trade.year + y) - trade).days / 365) for y in range(12)},
        convention="act365f")
    credit = hazard_curve(hazard, trade, "hazard")
    ref = quantlib_rebating_cds(trade, c.cashflows(disc, credit)[-1].end, rate, hazard, 0.4,
                                100.0, trade)
    gap = ref.fairSpread() * 1e4 - c.rate(disc, credit)
    assert 0.0007 <= gap <= 0.25 and 0.6e-4 <= gap / (ref.fairSpread() * 1e4) <= 4.2e-4
    assert abs(c.npv(disc, credit) - ref.NPV()) < 1e7 * 100.0 / 1e4 / 360
