"""Zero-coupon and single basis swaps, FRAs and IR futures, alone and through the solver."""

import functools
import math
import re
from datetime import date

import pytest

import curve_helpers
from curve_helpers import BASE, NODE_DATES, RATES, sloped
from finite_diff import central_difference, check_node_derivatives
from korb._korb_ext import autodiff, curves
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S
from conftest import internal_error
from option_names import ADJUSTERS, FREQUENCIES, INSTRUMENT_FIXING_METHODS, unknown

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
ZCS, SBS = I.PyZeroCouponSwap, I.PySingleBasisSwap
FRA, FUT = I.PyForwardRateAgreement, I.PyIRFuture
flat = functools.partial(curve_helpers.flat, days=360, id="usd")


C, C2, S1 = flat(0.04), flat(0.03), sloped()
# One curve, and two different curves in each of the three forms (forecast C, discount C2).
CURVE_ARGS = [C, {"disc": C2, "forecast": C}, [C, C2], (S1, C2)]


# ---- zero-coupon swap ------------------------------------------------------------------------

@pytest.mark.parametrize("curves_arg", CURVE_ARGS)
def test_zcs_rebuilt_at_its_rate_prices_to_zero(curves_arg):
    e, t = date(2025, 1, 2), date(2030, 1, 2)
    k = ZCS(e, t).rate(curves_arg)
    assert 2.5 < k < 5.0
    rebuilt = ZCS(e, t, fixed_rate=k, notional=5e7, convention="act365f")
    # The rate depends on the fixed day count only through the compounding period.
    k2 = ZCS(e, t, convention="act365f").rate(curves_arg)
    assert abs(ZCS(e, t, fixed_rate=k2, notional=5e7, convention="act365f").npv(curves_arg)) < 50
    assert abs(ZCS(e, t, fixed_rate=k).npv(curves_arg)) < 1.0
    assert ZCS(e, t).spread(curves_arg) == k
    assert rebuilt.fixed_leg_npv(curves_arg) + rebuilt.float_leg_npv(curves_arg) == \
        pytest.approx(rebuilt.npv(curves_arg), rel=1e-14)


def test_zcs_rate_on_a_flat_curve_and_the_exchanges():
    e, t = date(2025, 1, 2), date(2030, 1, 2)
    N, k, dcf = 1e6, 3.5, (t - e).days / 360
    z = ZCS(e, t, fixed_rate=k)
    # G, the overnight growth over the term, compounded annually over the fixed year fraction.
    G = 1 + [r for r in z.cashflows(C) if r.period_type == "Float"][0].rate * dcf
    assert z.rate(C) == pytest.approx(100 * (G ** (1 / dcf) - 1), rel=1e-12)
    assert ZCS(e, t, convention="act365f").rate(C) == pytest.approx(
        100 * (G ** (365 / 1826) - 1), rel=1e-12)
    D = C.discount_factor(t)
    # On one curve the four exchanges cancel.
    expected = -N * ((1 + k / 100) ** dcf - 1) * D + N * (G - 1) * D
    assert z.npv(C) == pytest.approx(expected, rel=1e-9)
    # With two curves the overnight amount is forecast on one and discounted, with the float
    # leg's exchanges, on the other. The float side receives the overnight amount: it lends the
    # notional at the start and is repaid at the end; the fixed side borrows it.
    D2 = C2.discount_factor(t)
    float_side = N * (G - 1) * D2 - N * C2.discount_factor(e) + N * D2
    assert z.float_leg_npv({"disc": C2, "forecast": C}) == pytest.approx(float_side, rel=1e-9)
    assert z.fixed_leg_npv({"disc": C2, "forecast": C}) == pytest.approx(
        -N * ((1 + k / 100) ** dcf - 1) * D2 + N * C2.discount_factor(e) - N * D2, rel=1e-12)


# Over two years on a flat 4% curve the overnight growth is about 1.083, to which a spread s
# (percent) adds s / 100 x dcf: the spreads from -53 percent down leave no par rate.
@pytest.mark.parametrize("spread", [-40.0, -53.0, -53.5, -100.0, -1e4])
def test_zcs_has_a_par_rate_where_a_fixed_growth_above_0_offsets_the_rest(spread):
    e, t = date(2025, 1, 2), date(2027, 1, 4)
    N, dcf, D = 1e6, (t - e).days / 360, C.discount_factor(t)
    z = ZCS(e, t, spread=spread)
    # At a fixed rate of 0 the fixed amount is 0, so npv is V, the rest of the value; npv at k is
    # -N ((1 + k / 100)^dcf - 1) D + V, zero where (1 + k / 100)^dcf = g = 1 + V / (N D). The
    # growth (1 + k / 100)^dcf is above 0 at every rate above -100 percent, and 0 at -100 alone.
    g = 1 + z.npv(C) / (N * D)
    if g > 0:
        k = z.rate(C)
        assert k == pytest.approx(100 * (g ** (1 / dcf) - 1), rel=1e-12)
        assert abs(ZCS(e, t, fixed_rate=k, spread=spread).npv(C)) < 1e-6 * N
        return
    for figure in (z.rate, z.spread):
        with pytest.raises(ValueError) as refused:
            figure(C)
        m = re.fullmatch(r"no fixed rate gives the swap a value of 0: the rest of it is worth "
                         r"(\S+), which the fixed amount offsets at a growth \(1 \+ rate / 100\)"
                         r"\^(\S+) of (\S+), and a growth must be above 0", str(refused.value))
        assert m, refused.value
        assert float(m[1]) == pytest.approx(z.npv(C), rel=1e-12)
        assert (float(m[2]), float(m[3])) == (pytest.approx(dcf), pytest.approx(g, rel=1e-12))


def test_zcs_cashflows_and_dates():
    # Saturday to Saturday: no date of the swap is adjusted.
    e, t = date(2025, 3, 1), date(2028, 3, 4)
    rows = ZCS(e, t, fixed_rate=3.0, currency="eur").cashflows([S1, C2])
    assert [(r.period_type, r.payment) for r in rows] == [
        ("Cashflow", e), ("Cashflow", e), ("Fixed", t), ("Cashflow", t), ("Float", t),
        ("Cashflow", t)]
    # The fixed side receives the notional at the start and pays it back at the end.
    assert [r.cashflow for r in rows if r.period_type == "Cashflow"] == [1e6, -1e6, -1e6, 1e6]
    assert {r.currency for r in rows} == {"eur"}
    fixed, flt = rows[2], rows[4]
    # The float amount is forecast on the first curve; as in the value, every row, the float row
    # and its exchanges included, is discounted on the second, so the table adds up to npv.
    assert flt.rate == ZCS(e, t).cashflows(S1)[4].rate
    assert [r.df for r in rows] == [C2.discount_factor(r.payment) for r in rows]
    z = ZCS(e, t, fixed_rate=3.0, currency="eur")
    assert sum(r.npv for r in rows) == pytest.approx(z.npv([S1, C2]), rel=1e-12)
    assert rows[1].npv + rows[4].npv + rows[5].npv == pytest.approx(z.float_leg_npv([S1, C2]),
                                                                    rel=1e-12)
    assert (fixed.start, fixed.end, flt.start, flt.end) == (e, t, e, t)
    assert repr(ZCS(e, t)) == "ZeroCouponSwap(...)"


# ---- single basis swap ---------------------------------------------------------------------

def test_sbs_equal_legs_are_worth_exactly_nothing():
    s = SBS(date(2025, 2, 3), date(2030, 2, 4), frequency="q", leg2_frequency="q")
    for curves_arg in CURVE_ARGS:
        assert s.npv(curves_arg) == 0.0 and s.rate(curves_arg) == 0.0


@pytest.mark.parametrize("curves_arg", CURVE_ARGS)
def test_sbs_spread_raised_by_its_rate_prices_to_zero(curves_arg):
    kw = dict(frequency="m", leg2_frequency="s", leg2_convention="act365f",
              leg2_fixing_method="rfr_lookback_2")
    e, t = date(2025, 2, 3), date(2029, 8, 3)
    s = SBS(e, t, spread=0.05, **kw)
    r = s.rate(curves_arg)
    assert s.spread(curves_arg) == r
    assert s.leg1_npv(curves_arg) + s.leg2_npv(curves_arg) == pytest.approx(
        s.npv(curves_arg), rel=1e-12, abs=1e-9)
    assert abs(SBS(e, t, spread=0.05 + r, **kw).npv(curves_arg)) < 1e-6


def test_sbs_cashflows_forecast_on_the_first_curve_and_discount_on_the_second():
    e, t = date(2025, 2, 3), date(2027, 2, 3)
    s = SBS(e, t, spread=0.1)
    rows = s.cashflows([S1, C2])
    assert len(rows) == 8 + 4 + 4
    assert all(r.df == C2.discount_factor(r.payment) for r in rows)
    assert [r.rate for r in rows] == [r.rate for r in s.cashflows(S1)]
    assert [r.payment for r in rows] == sorted(r.payment for r in rows)
    ex = [(r.payment, r.notional) for r in rows if r.period_type == "Cashflow"]
    assert ex == [(e, -1e6), (e, 1e6), (t, 1e6), (t, -1e6)]
    # Leg 1 pays its coupons on the notional: it receives the notional first and pays it back.
    assert [r.cashflow for r in rows if r.period_type == "Cashflow"] == [1e6, -1e6, -1e6, 1e6]
    assert repr(s) == "SingleBasisSwap(...)"


# ---- forward rate agreement ----------------------------------------------------------------

def test_fra_value_rate_and_rows():
    e, t = date(2025, 7, 5), date(2025, 10, 5)  # both on weekends, used as given
    for curves_arg in CURVE_ARGS:
        forecast = curves_arg if not isinstance(curves_arg, (dict, list, tuple)) else (
            curves_arg["forecast"] if isinstance(curves_arg, dict) else curves_arg[0])
        disc = curves_arg if forecast is curves_arg else (
            curves_arg["disc"] if isinstance(curves_arg, dict) else curves_arg[1])
        f = FRA(e, t, fixed_rate=3.0)
        assert f.rate(curves_arg) == forecast.forward_rate(e, t)
        assert FRA(e, t, fixed_rate=7.0, convention="30e360").rate(curves_arg) == f.rate(curves_arg)
        fixed, flt = f.cashflows(curves_arg)
        assert (fixed.period_type, flt.period_type, fixed.currency, flt.currency) == (
            "Fixed", "Float", "", "")
        assert fixed.payment == flt.payment == t and fixed.df == disc.discount_factor(t)
        R, dcf = flt.rate, (t - e).days / 360
        assert f.npv(curves_arg) == pytest.approx(
            1e6 * dcf * disc.discount_factor(t) * (R - 0.03), rel=1e-12)
        assert abs(FRA(e, t, fixed_rate=100 * R).npv(curves_arg)) < 1e-8
        assert f.spread(curves_arg) == 0.0
    with pytest.raises(ValueError, match="curve dict must have 'disc' key"):
        FRA(e, t).spread({})
    assert repr(FRA(e, t)) == "ForwardRateAgreement(...)"


# ---- interest-rate future ------------------------------------------------------------------

def fwd_flat(r, e, t):
    """A curve whose forward rate from e to t is r."""
    return curves.DiscountCurve({BASE: 1.0, e: 1.0, t: math.exp(-r * (t - e).days / 365)},
                                convention="act365f")


@pytest.mark.parametrize("kw,R", [
    ({"price": 95.0}, 0.05),
    ({"price": 0.05, "quote_convention": "rate"}, 0.05),
    ({"price": 95.0, "convexity_adjustment": 0.0002}, 0.0502),
    ({"price": 0.05, "quote_convention": "RATE", "convexity_adjustment": 0.0002}, 0.0502),
    ({}, 0.0),
])
def test_future_implied_rate(kw, R):
    e, t = date(2025, 3, 19), date(2025, 6, 18)
    c = sloped()
    F, dcf = c.forward_rate(e, t), (t - e).days / 360
    f = FUT(e, t, **kw)
    (row,) = f.cashflows(c)
    assert row.rate == pytest.approx(R, abs=1e-15)
    assert f.npv(c) == pytest.approx((F - R) * 1e6 * dcf, rel=1e-12, abs=1e-9)
    assert (row.period_type, row.df, row.npv, row.cashflow) == ("IRFuture", 1.0, None, f.npv(c))
    assert row.spread == kw.get("convexity_adjustment", 0.0)
    # The rate is the forward rate whatever the quote.
    assert f.rate(c) == F and f.spread(c) == 0.0


def test_future_at_the_curve_rate_and_curve_roles():
    e, t = date(2025, 3, 19), date(2025, 6, 18)
    c = fwd_flat(0.05, e, t)
    F = c.forward_rate(e, t)
    f = FUT(e, t, price=100 - 100 * F, convention="act365f", sigma=0.01, tick_size=0.005,
            notional_multiplier=2.0, contract_size=1e6)
    assert abs(f.npv(c)) < 1e-6
    assert FUT(e, t, price=97.0, sigma=None).npv(c) == FUT(e, t, price=97.0).npv(c)
    g = FUT(e, t, price=97.0)
    assert g.npv([c, C2]) == g.npv(c) == g.npv({"disc": C2, "forecast": c})
    assert g.rate((c, C2)) == F
    assert repr(g) == "IRFuture(...)"
    with pytest.raises(ValueError,
                       match=r"^Unknown quote_convention: 'Yield'\. Use: 'price', 'rate'$"):
        FUT(e, t, quote_convention="Yield")
    with pytest.raises(ValueError, match="Unknown day count convention: 'x'."):
        FUT(e, t, convention="x", quote_convention="Yield")
    with pytest.raises(TypeError):
        FUT(e, t, sigma="0.1")


# ---- construction errors and signatures --------------------------------------------------

E, T = date(2025, 1, 2), date(2027, 1, 4)


@pytest.mark.parametrize("call,message", [
    (lambda: ZCS(E, T, convention="x", float_convention="y"), "Unknown day count convention: 'x'."),
    (lambda: ZCS(E, T, float_convention="y", fixing_method="z"),
     "Unknown day count convention: 'y'."),
    (lambda: ZCS(E, T, fixing_method="rfr_lockout_average_3"),
     "Unknown fixing method: 'rfr_lockout_average_3'."),
    (lambda: SBS(E, T, leg2_frequency="w", convention="x"),
     unknown("frequency", "w", FREQUENCIES)),
    (lambda: SBS(E, T, leg2_fixing_method="x", modifier="y"),
     unknown("fixing method", "x", INSTRUMENT_FIXING_METHODS)),
    (lambda: SBS(E, T, modifier="Modified Following"),
     unknown("adjuster", "Modified Following", ADJUSTERS)),
    (lambda: SBS(T, E), "Schedule error: "),
    (lambda: FRA(E, T, convention="x", fixing_method="y"), "Unknown day count convention: 'x'."),
    (lambda: FRA(E, T, fixing_method="y"), "Unknown fixing method: 'y'."),
])
def test_constructor_errors(call, message):
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value).startswith(message)


@pytest.mark.parametrize("cls,sig", [
    (ZCS, '(effective, termination, fixed_rate=0.0, notional=1000000.0, convention="act360", '
          'float_convention="act360", fixing_method="rfr_payment_delay", spread=0.0, '
          'calendar=None, currency="USD")'),
    (SBS, '(effective, termination, frequency="q", leg2_frequency="s", notional=1000000.0, '
          'spread=0.0, convention="act360", leg2_convention="act360", '
          'fixing_method="rfr_payment_delay", leg2_fixing_method="rfr_payment_delay", '
          'calendar=None, payment_lag=None, currency="USD", modifier="mf", stub="shortfront")'),
    (FRA, '(effective, termination, notional=1000000.0, fixed_rate=0.0, convention="act360", '
          'fixing_method="rfr_payment_delay", calendar=None)'),
    (FUT, '(effective, termination, price=100.0, notional=1000000.0, convexity_adjustment=0.0, '
          'convention="act360", quote_convention="price", sigma=None, tick_size=None, '
          'notional_multiplier=None, contract_size=None)'),
])
def test_signatures(cls, sig):
    assert cls.__text_signature__ == sig
    assert cls.npv.__doc__.startswith("npv($self, curves)")
    assert cls.__module__ == "korb._korb_ext.instruments"


@pytest.mark.parametrize("call,error", [
    (lambda: ZCS(E), TypeError),
    (lambda: ZCS(E, T, calendar=3), TypeError),
    (lambda: SBS(E, T, payment_lag=2**40), OverflowError),
    (lambda: SBS(E, T, payment_lag="2"), TypeError),
    (lambda: FRA(E, T, notional="1"), TypeError),
    (lambda: FRA(E, T, bogus=1), TypeError),
    (lambda: FUT(E, T, price=None), TypeError),
])
def test_argument_types(call, error):
    with pytest.raises(error):
        call()


def test_submodule_lists_the_rates_classes_in_order():
    assert I.__all__[:8] == ["PyInterestRateSwap", "PyForwardRateAgreement", "PyZeroCouponSwap",
                             "PySingleBasisSwap", "PyOvernightIndexedSwap", "PyDeposit",
                             "PyIRFuture", "PyCapFloor"]


# ---- derivatives -------------------------------------------------------------------------

DUAL_CASES = [
    (lambda: ZCS(date(2025, 2, 3), date(2031, 2, 3), fixed_rate=3.9, notional=1.0), "npv"),
    (lambda: ZCS(date(2025, 2, 3), date(2031, 2, 3)), "rate"),
    (lambda: SBS(date(2025, 2, 3), date(2028, 2, 3), spread=0.2, notional=1.0), "npv"),
    (lambda: SBS(date(2025, 2, 3), date(2028, 2, 3), leg2_frequency="a"), "rate"),
    (lambda: FRA(date(2026, 2, 3), date(2026, 8, 3), fixed_rate=3.5, notional=1.0), "npv"),
    (lambda: FRA(date(2026, 2, 3), date(2026, 8, 3)), "rate"),
    (lambda: FUT(date(2026, 3, 18), date(2026, 6, 17), price=96.0, notional=1.0), "npv"),
]


@pytest.mark.parametrize("make,method", DUAL_CASES)
@pytest.mark.parametrize("dual_cls", [Dual, Dual2])
def test_dual_curves_give_node_gradients(make, method, dual_cls):
    check_node_derivatives(lambda c: getattr(make(), method)(c), NODE_DATES[:5], RATES[:5],
                           dual_cls, rel=1e-5, h=3e-4)


# ---- through Instrument and the solver ---------------------------------------------------

def test_solver_calibrates_to_every_new_kind():
    insts = [FRA(date(2025, 4, 2), date(2025, 7, 2)),
             FUT(date(2025, 9, 17), date(2025, 12, 17), price=97.0),
             ZCS(BASE, date(2027, 1, 4)),
             ZCS(BASE, date(2030, 1, 2))]
    targets = [0.031, 0.032, 3.4, 3.6]
    ends = [date(2025, 7, 2), date(2025, 12, 17), date(2027, 1, 4), date(2030, 1, 2)]
    c0 = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="usd")
    slv = S.PySolver([c0], list(zip(insts, targets)))
    res = slv.iterate()
    assert res.converged, res.status
    cal = slv.get_curve(0)
    for inst, tg in zip(insts, targets):
        assert inst.rate(cal) == pytest.approx(tg, abs=1e-7)
    assert slv.instrument_tenors() == [e.isoformat() for e in ends]


def test_a_solve_that_meets_a_zcs_without_a_par_rate_says_so_naming_it():
    # The first pass prices the curve given, on which no fixed rate gives the swap a value of 0.
    z = ZCS(BASE, date(2027, 1, 4), spread=-100.0)
    with pytest.raises(ValueError) as refused:
        z.rate(C)
    res = S.PySolver([C], [{"instrument": z, "target": 3.0, "label": "z"}]).iterate()
    assert not res.converged and res.iterations == 1
    assert res.status == (f"Objective not finite (NaN) at iteration 1, Instrument 'z': "
                          f"{refused.value}; no iteration had a finite objective, so the curves "
                          f"keep the values they were given, objective = NaN")


def test_solver_calibrates_a_forecast_curve_to_basis_swaps():
    disc = flat(0.03)
    ends = [date(2027, 1, 4), date(2030, 1, 2)]
    fc0 = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="fc")
    # Legs on one frequency, so the basis is the forecast curve against the discount curve's
    # value of the exchanges; the leg-2 spread is the quote.
    insts = [SBS(BASE, e, frequency="q", leg2_frequency="a", leg2_convention="act365f")
             for e in ends]
    entries = [{"instrument": s, "target": tg, "disc_curve_idx": 1, "forecast_curve_idx": 0}
               for s, tg in zip(insts, [-0.05, -0.08])]
    slv = S.PySolver([fc0, disc], entries)
    res = slv.iterate()
    assert res.converged, res.status
    fc, dc = slv.get_curve(0), slv.get_curve(1)
    assert insts[0].rate({"disc": dc, "forecast": fc}) == pytest.approx(-0.05, abs=1e-7)
    assert insts[1].rate({"disc": dc, "forecast": fc}) == pytest.approx(-0.08, abs=1e-7)


def test_a_cap_is_not_an_instrument():
    cap = I.PyCapFloor(BASE, date(2027, 1, 4))
    # The classes a user builds, in the order in which they are tried.
    message = ("instrument must be a supported instrument type (PyInterestRateSwap, "
               "PyForwardRateAgreement, PyZeroCouponSwap, PySingleBasisSwap, "
               "PyOvernightIndexedSwap, PyDeposit, PyIRFuture, PyBondInstrument, "
               "CreditDefaultSwap, CrossCurrencySwap, FXForward, PyAssetSwap, PyCallableBond, NDF, "
               "NDIRS or NDXCS)")
    assert all(hasattr(I, name) for name in message.split("(")[1].rstrip(")").replace(
        " or ", ", ").split(", "))
    c0 = curves.DiscountCurve({BASE: 1.0, date(2027, 1, 4): 1.0})
    slv = S.PySolver([c0], [(I.PyInterestRateSwap(BASE, date(2027, 1, 4)), 3.0)])
    for call in (lambda: S.PySolver([c0], [(cap, 1.0)]), lambda: slv.delta(cap, [[1.0]]),
                 lambda: slv.gamma(cap, [[1.0]])):
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == message


@pytest.mark.parametrize("inst", [FRA(date(2025, 7, 2), date(2026, 1, 2), fixed_rate=3.5),
                                  ZCS(BASE, date(2029, 1, 2), fixed_rate=3.8),
                                  SBS(BASE, date(2028, 1, 3), spread=0.1),
                                  FUT(date(2025, 9, 17), date(2025, 12, 17), price=96.5)])
def test_bucket_delta_of_the_new_kinds(inst):
    from korb._korb_ext import calendar
    tenors = ["6M", "1Y", "2Y", "5Y"]
    ic = curves.IRImpliedCurve(S1, BASE, tenors, calendar.BusinessCalendar("NYC"),
                               convention="act360")
    frame = ic.bucket_delta(inst)
    dates = frame["date"].to_list()
    values = [ic.discount_factor(d) for d in dates]

    def price(*v):
        return inst.npv(curves.DiscountCurve(dict(zip(dates, v)), convention="act360"))

    for i in range(1, len(dates)):
        assert frame["delta"][i] == pytest.approx(central_difference(price, values, i, 1e-7),
                                                  rel=1e-5, abs=1e-3)
