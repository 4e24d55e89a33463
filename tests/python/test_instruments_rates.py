import functools
import math
from datetime import date, timedelta

import pytest
import QuantLib as ql

import curve_helpers
from curve_helpers import BASE, NODE_DATES, RATES, sloped
from finite_diff import central_difference, check_node_derivatives
from korb._korb_ext import autodiff, calendar, curves
from korb._korb_ext import instruments as I
from option_names import ADJUSTERS, DAY_COUNT_NAMES, FREQUENCIES, INSTRUMENT_FIXING_METHODS, unknown

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
IRS, OIS, DEP = I.PyInterestRateSwap, I.PyOvernightIndexedSwap, I.PyDeposit
flat = functools.partial(curve_helpers.flat, days=360, id="usd")


def curve_of(values, dates=NODE_DATES):
    return curves.DiscountCurve(dict(zip(dates, values)), convention="act360")


C = flat(0.04)
S = sloped()


def test_par_swap_and_deposit():
    k = IRS(date(2025, 1, 2), date(2030, 1, 2)).rate(C)
    s = IRS(date(2025, 1, 2), date(2030, 1, 2), fixed_rate=k)
    assert abs(s.npv(C)) < 1e-6 and abs(s.spread(C)) < 1e-10
    assert abs(s.fixed_leg_npv(C) + s.float_leg_npv(C) - s.npv(C)) < 1e-9
    dep = DEP(date(2025, 1, 2), date(2025, 7, 2))
    D = math.exp(-0.04 * 181 / 360)
    assert abs(dep.rate(C) - (1 / D - 1) / (181 / 360)) < 1e-14
    for bad, msg in [({}, "curve dict must have 'disc' key"),
                     ({"disc": C}, "curve dict must have 'forecast' key")]:
        with pytest.raises(ValueError, match=msg):
            dep.npv(bad)


@pytest.mark.parametrize("cls", [IRS, OIS])
def test_swap_identities(cls):
    e, t = date(2025, 3, 14), date(2031, 6, 20)
    k = cls(e, t, frequency="q").rate([S, C])
    par = cls(e, t, frequency="q", fixed_rate=k)
    assert abs(par.npv([S, C])) < 1e-6 and abs(par.spread([S, C])) < 1e-10
    s1 = cls(e, t, frequency="q", fixed_rate=3.0)
    s2 = cls(e, t, frequency="q", fixed_rate=3.0, notional=2e6)
    for m in ("npv", "fixed_leg_npv", "float_leg_npv"):
        assert getattr(s2, m)(S) == pytest.approx(2 * getattr(s1, m)(S), rel=1e-14)
    for m in ("rate", "spread"):
        assert getattr(s2, m)(S) == pytest.approx(getattr(s1, m)(S), rel=1e-13)
    assert s1.fixed_leg_npv(S) + s1.float_leg_npv(S) == pytest.approx(s1.npv(S), rel=1e-14)
    # Paying fixed above par loses; the forecast curve only moves the float leg.
    assert cls(e, t, fixed_rate=k + 0.5).npv([S, C]) < 0
    assert s1.fixed_leg_npv([S, C]) == s1.fixed_leg_npv(C)
    assert s1.float_leg_npv([S, C]) != s1.float_leg_npv(C)


@pytest.mark.parametrize("inst", [IRS(date(2025, 2, 3), date(2029, 2, 3), fixed_rate=3.5),
                                  OIS(date(2025, 2, 3), date(2029, 2, 3), fixed_rate=3.5),
                                  DEP(date(2025, 2, 3), date(2025, 11, 3), rate=0.04)])
def test_curves_argument_forms(inst):
    # [forecast, disc], (forecast, disc) and {"disc", "forecast"} are one thing.
    expected = inst.npv([S, C])
    assert inst.npv((S, C)) == expected == inst.npv({"disc": C, "forecast": S, "x": 1})
    assert inst.rate([S, C]) == inst.rate({"disc": C, "forecast": S})
    assert inst.npv(C) == inst.npv([C, C])
    msg = ("curve must be a DiscountCurve, LineCurve, CreditImpliedCurve, CompositeCurve, "
           "FXImpliedCurve, NelsonSiegel, NelsonSiegelSvensson, SmithWilson, or FittedBondCurve")
    for bad in ([C], [C, C, C], (), None, 1.0, [C, "x"], implied()):
        with pytest.raises(ValueError, match="^" + msg + "$"):
            inst.npv(bad)
    with pytest.raises(ValueError, match="^" + msg + "$"):
        inst.spread({"disc": C, "forecast": object()})


def test_other_curve_classes_are_accepted():
    s = IRS(date(2025, 2, 3), date(2027, 2, 3), fixed_rate=3.0)
    line = curves.LineCurve({BASE: 0.04, date(2035, 1, 2): 0.04}, convention="act360")
    ns = curves.NelsonSiegel(0.04, 0.0, 0.0, 1.0, BASE)
    comp = curves.CompositeCurve([C, C])
    for c in (line, ns, comp):
        assert math.isfinite(s.npv(c))


DAY_COUNTS = [("act360", ["Actual360", "Act-360", "ACT 360"]),
              ("act365f", ["ACT_365_F", "act365fixed", "Actual365Fixed"]),
              ("act36525", ["act365.25", "Act_365_25"]),
              ("act364", ["actual364"]),
              ("actact", ["actactisda", "Actual_Actual"]),
              ("30360", ["30/360", "thirty360"]),
              ("30e360", ["30e/360", "ThirtyE360"]),
              ("30e360isda", ["30E/360 ISDA"]),
              ("1", ["one", "1/1"])]


@pytest.mark.parametrize("canonical,aliases", DAY_COUNTS)
def test_day_count_aliases(canonical, aliases):
    # A leap year and a start on the last day of February set the conventions apart.
    start, end = date(2024, 2, 29), date(2026, 3, 31)
    ref = DEP(start, end, convention=canonical).rate(C)
    for alias in aliases:
        assert DEP(start, end, convention=alias).rate(C) == ref
    others = {DEP(start, end, convention=c).rate(C) for c, _ in DAY_COUNTS if c != canonical}
    assert ref not in others


def rates_by_modifier(modifier):
    return tuple(IRS(e, date(2025, 5, 31), frequency="m", modifier=modifier).rate(S)
                 for e in (date(2025, 3, 15), date(2025, 3, 1)))


@pytest.mark.parametrize("canonical,aliases", [
    ("none", ["actual", "NONE"]), ("f", ["fol", "following", "F"]),
    ("mf", ["MF", "modfollowing", "mod_following", "modified_following"]),
    ("p", ["pre", "preceding"]), ("mp", ["modpreceding", "mod_preceding", "modified_preceding"])])
def test_adjuster_aliases(canonical, aliases):
    ref = rates_by_modifier(canonical)
    assert all(rates_by_modifier(a) == ref for a in aliases)
    assert len({rates_by_modifier(c) for c in ("none", "f", "mf", "p", "mp")}) == 5


@pytest.mark.parametrize("canonical,aliases", [
    ("m", ["1m", "monthly", "M"]), ("q", ["3m", "quarterly"]),
    ("s", ["6m", "semiannual", "Semi_Annual"]), ("a", ["1y", "12m", "annual"]),
    ("z", ["zero", "zerocoupon", "zero_coupon"])])
def test_frequency_aliases(canonical, aliases):
    ref = IRS(date(2025, 1, 2), date(2027, 1, 4), frequency=canonical).rate(S)
    assert all(IRS(date(2025, 1, 2), date(2027, 1, 4), frequency=a).rate(S) == ref
               for a in aliases)


def test_stub_rule_forms_and_refusal():
    def rate(stub):
        return IRS(date(2025, 1, 2), date(2027, 5, 4), stub=stub).rate(S)
    assert rate("Long-Back") == rate("longback") == rate("long_back") != rate("shortfront")
    assert rate("shortfront") == rate("SHORT FRONT") == rate("short_front")
    assert len({rate(s) for s in ("shortfront", "longfront", "shortback", "longback")}) == 4
    with pytest.raises(ValueError, match="^Unknown stub inference: 'nonsense'. Use: 'short_front'"):
        rate("nonsense")


def ois_npv(**kw):
    return OIS(date(2025, 2, 3), date(2026, 8, 3), frequency="q", fixed_rate=3.0, **kw).npv(S)


@pytest.mark.parametrize("text,same_as", [
    ("RFR Lockout 3", "rfr_lockout_3"), ("RFR-Lookback_-1", "rfr_lookback_-1"),
    ("rfr_lookback_+4", "rfr_lookback_4"), ("rfr_observation_shift", "rfr_observation_shift_2"),
    ("rfr_lockout", "rfr_lockout_2"), ("rfr_lookback", "rfr_lookback_2"),
    ("RFR_Payment_Delay", "rfr_payment_delay")])
def test_fixing_method_aliases(text, same_as):
    assert ois_npv(fixing_method=text) == ois_npv(fixing_method=same_as)


def test_fixing_methods_differ():
    texts = ["rfr_payment_delay", "rfr_observation_shift_3", "rfr_lockout_5", "rfr_lookback_3",
             "rfr_payment_delay_average", "rfr_observation_shift_average", "rfr_lockout_average",
             "rfr_lookback_average"]
    assert len({ois_npv(fixing_method=t) for t in texts}) == len(texts)


@pytest.mark.parametrize("kwargs,message", [
    ({"convention": "act/360"}, unknown("day count convention", "act/360", DAY_COUNT_NAMES)),
    ({"float_convention": "act/365"}, "Unknown day count convention: 'act/365'."),
    ({"frequency": "semi-annual"}, unknown("frequency", "semi-annual", FREQUENCIES)),
    ({"frequency": "6M "}, "Unknown frequency: '6M '. Use: 'd', 'm', 'q', 's', 'a', 'z'"),
    ({"modifier": "Modified Following"},
     unknown("adjuster", "Modified Following", ADJUSTERS)),
    ({"fixing_method": "rfr_lockout_"},
     unknown("fixing method", "rfr_lockout_", INSTRUMENT_FIXING_METHODS)),
    ({"fixing_method": "rfr_lockout_average_3"}, "Unknown fixing method: 'rfr_lockout_average_3'."),
    ({"fixing_method": "rfr_observation_shift_average_5"},
     "Unknown fixing method: 'rfr_observation_shift_average_5'."),
    ({"fixing_method": "rfr_lockout_2147483648"}, "Unknown fixing method: 'rfr_lockout_2147483648'."),
    ({"fixing_method": "rfr_lookback_1.5"}, "Unknown fixing method: 'rfr_lookback_1.5'."),
    ({"amortization": "constant_x"}, "Invalid constant amortization: 'x'"),
    ({"amortization": "CONSTANT_X"}, "Invalid constant amortization: 'x'"),
    ({"amortization": "constant_ 5"}, "Invalid constant amortization: ' 5'"),
    ({"amortization": "Percentage_1e"}, "Invalid percentage amortization: '1e'"),
    ({"amortization": "percent_5"}, "Unknown amortization: 'percent_5'. Use: None, "
                                    "'constant_AMOUNT', 'percentage_PCT', or list."),
    ({"amortization": "constant_nan"}, "Invalid constant amortization: 'nan'"),
    ({"amortization": "Constant_Inf"}, "Invalid constant amortization: 'inf'"),
    ({"fixed_amortization": "percentage_-infinity"}, "Invalid percentage amortization: '-infinity'"),
    ({"float_amortization": [1e6, float("inf")]},
     "amortization notionals must be finite: item 1 is inf"),
    ({"amortization": (float("nan"),)}, "amortization notionals must be finite: item 0 is NaN"),
    ({"amortization": [1e6, "x"]}, "amortization must be None, a string, or a list of notionals"),
    ({"amortization": 5.0}, "amortization must be None, a string, or a list of notionals"),
    ({"amortization": {1: 2}}, "amortization must be None, a string, or a list of notionals"),
    # The style conflict is found before the malformed value is read, and before the schedule.
    ({"amortization": "none", "float_amortization": "bad"},
     "Cannot specify both 'amortization' and 'fixed_amortization'/'float_amortization'. Use one "
     "style."),
    ({"amortization": [1.0], "fixed_amortization": "none", "effective": date(2031, 1, 1)},
     "Cannot specify both"),
    ({"fixed_amortization": "constant_y", "float_amortization": "constant_z"},
     "Invalid constant amortization: 'y'"),
    ({"effective": date(2031, 1, 1)}, "^Schedule error: "),
    # Readers run in order: frequency before conventions before the fixing method.
    ({"frequency": "x", "convention": "y"}, "Unknown frequency: 'x'"),
    ({"convention": "y", "fixing_method": "z"}, "Unknown day count convention: 'y'"),
])
@pytest.mark.parametrize("cls", [IRS, OIS])
def test_constructor_errors(cls, kwargs, message):
    args = {"effective": date(2025, 1, 2), "termination": date(2030, 1, 2), **kwargs}
    expected = message if message.startswith("^") else "^" + __import__("re").escape(message)
    with pytest.raises(ValueError, match=expected):
        cls(**args)


@pytest.mark.parametrize("kwargs,exc", [
    ({"effective": "2025-01-02"}, TypeError), ({"notional": "1e6"}, TypeError),
    ({"frequency": 1}, TypeError), ({"calendar": 3}, TypeError),
    ({"payment_lag": 1.0}, TypeError), ({"payment_lag": 2**31}, OverflowError),
    ({"fixed_rate": None}, TypeError), ({"unknown": 1}, TypeError)])
def test_argument_types(kwargs, exc):
    with pytest.raises(exc):
        IRS(**{"effective": date(2025, 1, 2), "termination": date(2030, 1, 2), **kwargs})
    with pytest.raises(TypeError):
        IRS(date(2025, 1, 2))


def swap_npv(cls=IRS, **kw):
    return cls(date(2025, 1, 2), date(2027, 1, 2), fixed_rate=3.0, **kw).npv(S)


def test_amortization_forms():
    explicit = swap_npv(amortization=[1e6, 5e5])
    assert swap_npv(amortization="Constant_5e5") == explicit
    assert swap_npv(amortization="percentage_50") == explicit
    assert swap_npv(amortization=(1e6, 500_000)) == explicit
    assert swap_npv(amortization="none") == swap_npv(amortization=None) == swap_npv()
    # The float leg amortizes like the fixed leg (its notional is negative): the swap pays on a
    # smaller notional in year two, not on a larger one.
    plain = IRS(date(2025, 1, 2), date(2027, 1, 2), fixed_rate=3.0)
    amortizing = IRS(date(2025, 1, 2), date(2027, 1, 2), fixed_rate=3.0, amortization=[1e6, 5e5])
    for m in ("fixed_leg_npv", "float_leg_npv"):
        full, part = getattr(plain, m)(S), getattr(amortizing, m)(S)
        assert 0.5 * abs(full) < abs(part) < abs(full) and part * full > 0
    # Per leg: amortizing only the float leg changes only the float leg.
    s = IRS(date(2025, 1, 2), date(2027, 1, 2), fixed_rate=3.0, float_amortization=[1e6, 5e5])
    assert s.fixed_leg_npv(S) == plain.fixed_leg_npv(S)
    assert s.float_leg_npv(S) != plain.float_leg_npv(S)
    both = IRS(date(2025, 1, 2), date(2027, 1, 2), fixed_rate=3.0,
               fixed_amortization=[1e6, 5e5], float_amortization=[1e6, 5e5])
    assert both.npv(S) == explicit


def test_compounding_method():
    kw = {"spread": 0.25}
    assert ois_npv(compounding_method="spread_exclusive", lockout=2, lookback=5, **kw) == \
        ois_npv(fixing_method="rfr_lockout_2", **kw)
    assert ois_npv(compounding_method="Spread Exclusive", lookback=3, **kw) == \
        ois_npv(fixing_method="rfr_lookback_3", **kw)
    assert ois_npv(compounding_method="simple-average", **kw) == \
        ois_npv(fixing_method="rfr_payment_delay_average", **kw)
    # "standard" adds the spread inside the compounding, "spread_exclusive" outside it.
    assert ois_npv(compounding_method="standard", **kw) != \
        ois_npv(compounding_method="spread_exclusive", **kw)
    # With a compounding method the fixing method is not read; without, lockout is not read.
    ois_npv(compounding_method="standard", fixing_method="nonsense")
    assert ois_npv(lockout=3, lookback=4) == ois_npv()
    with pytest.raises(ValueError, match=r"^Unknown compounding_method: 'compound'\. Use: "
                                         r"'standard', 'spread_exclusive', 'simple_average'$"):
        ois_npv(compounding_method="compound")


def test_calendar_text_and_repr():
    assert swap_npv(calendar=None) == swap_npv()
    assert repr(IRS(BASE, date(2026, 1, 2))) == "InterestRateSwap(...)"
    assert repr(OIS(BASE, date(2026, 1, 2))) == "OvernightIndexedSwap(...)"
    assert repr(DEP(BASE, date(2026, 1, 2))) == "Deposit(...)"
    assert I.__all__[:8] == ["PyInterestRateSwap", "PyForwardRateAgreement", "PyZeroCouponSwap",
                             "PySingleBasisSwap", "PyOvernightIndexedSwap", "PyDeposit",
                             "PyIRFuture", "PyCapFloor"]
    assert "PyBondInstrument" in I.__all__[8:]
    assert IRS.__module__ == "korb._korb_ext.instruments"
    assert DEP.__text_signature__ == (
        '(effective, termination, rate=0.0, notional=1000000.0, convention="act360")')
    assert OIS.__text_signature__.startswith("(effective, termination, frequency=")
    assert IRS.float_leg_npv.__doc__.startswith("float_leg_npv($self, curves)\n\n")


def test_payment_lag_moves_payments():
    # Paying two business days later discounts more on a positive-rate curve.
    lagged = swap_npv(payment_lag=2)
    assert abs(lagged) < abs(swap_npv()) and swap_npv(payment_lag=0) == swap_npv()


def test_deposit():
    end = date(2025, 10, 2)
    implied = DEP(BASE, end).rate(S)
    assert abs(DEP(BASE, end, rate=implied).npv(S)) < 1e-8
    assert DEP(BASE, end, rate=implied + 0.01).npv(S) < 0
    d = DEP(BASE, end, rate=0.05, notional=-2e6)
    assert d.spread(S) == 0.0 and isinstance(d.spread(S), float)
    with pytest.raises(ValueError, match="must have 'disc'"):
        d.spread({})
    # A loan repaid the day it is paid out is worth nothing and implies no rate.
    same_day = DEP(end, end, notional=1e6)
    assert same_day.npv(S) == 0.0
    with pytest.raises(ValueError, match="counts no time from"):
        same_day.rate(S)
    with pytest.raises(TypeError):
        DEP(BASE, end, rate=None)


def thirty_360(start, end):
    return (360 * (end.year - start.year) + 30 * (end.month - start.month)
            + min(end.day, 30) - min(start.day, 30)) / 360


YEAR_FRACTION = {"act360": lambda s, e: (e - s).days / 360,
                 "act365f": lambda s, e: (e - s).days / 365, "30360": thirty_360}


@pytest.mark.parametrize("start,end,convention", [
    (BASE, date(2025, 1, 9), "act360"),  # starts on the curve's first date
    (date(2025, 1, 6), date(2025, 1, 13), "act360"),  # two business days' lag, one week
    (date(2025, 1, 6), date(2025, 7, 7), "act365f"),
    (date(2025, 2, 6), date(2025, 3, 6), "act360"),  # 1M x 2M
    (date(2026, 1, 5), date(2027, 1, 4), "30360"),  # a year forward, across a curve node
    (date(2024, 11, 4), date(2025, 5, 2), "act360")])  # started before the curve's first date
@pytest.mark.parametrize("curve", [S, curves.LineCurve(dict(zip(NODE_DATES, RATES)))],
                         ids=["discount", "line"])
def test_deposit_prices_its_own_period(start, end, convention, curve):
    # The curve's simple forward over the deposit's period, and both flows discounted to the
    # curve's first date.
    ds, de = curve.discount_factor(start), curve.discount_factor(end)
    dcf = YEAR_FRACTION[convention](start, end)
    forward = (ds / de - 1) / dcf
    dep = DEP(start, end, rate=0.0431, notional=-3e6, convention=convention)
    assert dep.rate(curve) == pytest.approx(forward, rel=1e-14)
    assert dep.npv(curve) == pytest.approx(-3e6 * (ds - de * (1 + 0.0431 * dcf)), rel=1e-13)
    assert abs(DEP(start, end, rate=dep.rate(curve), notional=-3e6,
                   convention=convention).npv(curve)) < 1e-8
    # The row discounts the interest to the curve's first date too, so principal and row add
    # up to the deposit's value.
    (row,) = dep.cashflows(curve)
    assert row.df == de and row.npv == de * row.cashflow
    assert dep.npv(curve) == pytest.approx(-3e6 * (ds - de) - row.npv, rel=1e-12)
    if start == BASE:
        # On the curve's first date the one discount factor is read, to the last bit.
        assert dep.rate(curve) == (1.0 / de - 1.0) / dcf
        assert dep.npv(curve) == (1.0 - de * (0.0431 * dcf + 1.0)) * -3e6


@pytest.mark.parametrize("dual_cls", [Dual, Dual2])
def test_deposit_from_the_curves_first_date_reads_one_discount_factor(dual_cls):
    # The first node's variable rides on its 1.0, which the curve keeps; a deposit starting on
    # that date reads the end's discount factor alone, so the variable stays out of its figures.
    c = curves.DiscountCurve({d: dual_cls(f"n{i}", S.discount_factor(d))
                              for i, d in enumerate(NODE_DATES)}, convention="act360")
    end = date(2026, 6, 2)
    dep = DEP(BASE, end, rate=0.0431, notional=-3e6)
    one_factor = (1.0 - c.discount_factor(end) * (0.0431 * (end - BASE).days / 360 + 1.0)) * -3e6
    value, rate = dep.npv(c), dep.rate(c)
    assert value.vars == one_factor.vars == rate.vars == ["n2", "n1"]
    assert value.real == one_factor.real and list(value.gradient()) == list(one_factor.gradient())
    if dual_cls is Dual2:
        assert (value.gradient2() == one_factor.gradient2()).all()


# Unit notionals keep the finite differences of second derivatives well above rounding.
DUAL_CASES = [(lambda: IRS(date(2025, 2, 3), date(2030, 8, 5), fixed_rate=3.8, frequency="s",
                           notional=1.0), "npv"),
              (lambda: IRS(date(2025, 2, 3), date(2030, 8, 5), frequency="s"), "rate"),
              (lambda: OIS(date(2025, 2, 3), date(2028, 2, 3), spread=0.1, fixed_rate=3.0,
                           compounding_method="standard", lockout=2, notional=1.0), "spread"),
              (lambda: OIS(date(2025, 2, 3), date(2028, 2, 3), fixing_method="rfr_lookback_2",
                           notional=1.0), "float_leg_npv"),
              # Seasoned: the coupons paid before the curve's first date take no part.
              (lambda: IRS(date(2024, 5, 6), date(2029, 5, 7), fixed_rate=3.8, frequency="q",
                           notional=1.0), "npv"),
              (lambda: OIS(date(2024, 5, 6), date(2029, 5, 7), frequency="q", payment_lag=2),
               "rate"),
              (lambda: DEP(BASE, date(2026, 6, 2), rate=0.04, notional=1.0), "npv"),
              (lambda: DEP(BASE, date(2026, 6, 2)), "rate"),
              (lambda: DEP(date(2025, 9, 2), date(2026, 6, 2), rate=0.04, notional=1.0), "npv"),
              (lambda: DEP(date(2025, 9, 2), date(2026, 6, 2)), "rate")]


@pytest.mark.parametrize("make,method", DUAL_CASES)
@pytest.mark.parametrize("dual_cls", [Dual, Dual2])
def test_dual_curves_give_node_gradients(make, method, dual_cls):
    # The first node is the base date's 1.0, which the curve keeps fixed. Rates are ratios of
    # large sums: a wider step keeps rounding out of second differences.
    check_node_derivatives(lambda c: getattr(make(), method)(c), NODE_DATES[:5], RATES[:5],
                           dual_cls, rel=1e-5, h=3e-4)


def ql_date(d):
    return ql.Date(d.day, d.month, d.year)


@pytest.mark.parametrize("effective,termination,freq", [
    (date(2025, 1, 2), date(2030, 1, 2), "a"), (date(2025, 3, 17), date(2032, 9, 17), "s"),
    (date(2025, 2, 5), date(2027, 2, 5), "q")])
@pytest.mark.parametrize("cls", [IRS, OIS])
def test_against_quantlib(cls, effective, termination, freq):
    ql.Settings.instance().evaluationDate = ql_date(BASE)
    ql_curve = ql.DiscountCurve([ql_date(d) for d in NODE_DATES],
                                [S.discount_factor(d) for d in NODE_DATES], ql.Actual360())
    handle = ql.YieldTermStructureHandle(ql_curve)
    index = ql.OvernightIndex("ON", 0, ql.USDCurrency(), ql.WeekendsOnly(), ql.Actual360(), handle)
    tenor = {"a": ql.Annual, "s": ql.Semiannual, "q": ql.Quarterly}[freq]
    schedule = ql.Schedule(ql_date(effective), ql_date(termination), ql.Period(tenor),
                           ql.WeekendsOnly(), ql.ModifiedFollowing, ql.ModifiedFollowing,
                           ql.DateGeneration.Backward, False)
    ql_swap = ql.OvernightIndexedSwap(ql.Swap.Payer, 1e6, schedule, 0.035, ql.Actual360(), index)
    ql_swap.setPricingEngine(ql.DiscountingSwapEngine(handle))
    ours = cls(effective, termination, frequency=freq, fixed_rate=3.5)
    # QuantLib compounds the discount-factor ratio of each day, korb the day's continuously
    # compounded rate simply: the two differ by (r dt)^2 / 2 a day, about 0.05 bp of the rate.
    assert ours.rate(S) == pytest.approx(ql_swap.fairRate() * 100, abs=8e-4)
    years = (termination - effective).days / 365
    assert ours.npv(S) == pytest.approx(ql_swap.NPV(), abs=6 * years)
    # The fixed leg has no such difference: schedule, year fractions and discounting agree.
    assert ours.fixed_leg_npv(S) == pytest.approx(ql_swap.fixedLegNPV(), rel=1e-12)


def implied(tenors=("1M", "6M", "1Y", "2Y", "5Y", "10Y")):
    return curves.IRImpliedCurve(S, BASE, list(tenors), calendar.BusinessCalendar("NYC"),
                                 convention="act360")


@pytest.mark.parametrize("inst", [IRS(date(2025, 3, 3), date(2030, 3, 4), fixed_rate=4.0),
                                  OIS(date(2025, 3, 3), date(2029, 9, 4), fixed_rate=3.0,
                                      frequency="q", fixing_method="rfr_lockout_2"),
                                  DEP(BASE, date(2025, 9, 1), rate=0.03)])
def test_bucket_delta(inst):
    ic = implied()
    frame = ic.bucket_delta(inst)
    assert frame.columns == ["tenor", "date", "delta"]
    assert frame["tenor"].to_list() == ic.tenor_labels()
    dates = frame["date"].to_list()
    assert dates[0] == BASE and len(dates) == 7
    values = [ic.discount_factor(d) for d in dates]

    def price(*v):
        return inst.npv(curves.DiscountCurve(dict(zip(dates, v)), convention="act360"))

    # The same sensitivities from a discount curve of Dual nodes on the implied nodes.
    dual = price(*[Dual(label, v) for label, v in zip(ic.tenor_labels(), values)])
    by_name = dict(zip(dual.vars, dual.gradient()))
    expected = [by_name.get(label, 0.0) for label in ic.tenor_labels()]
    assert frame["delta"].to_list() == pytest.approx(expected, rel=1e-12, abs=1e-6)
    for i in (2, 4):
        assert frame["delta"][i] == pytest.approx(central_difference(price, values, i, 1e-7),
                                                  rel=1e-5)
    assert [ic.discount_factor(d) for d in dates] == values


def test_bucket_delta_reads_inner_and_restores_nodes():
    ic = implied(("1Y", "2Y"))
    before = [ic.discount_factor(BASE + timedelta(days=k)) for k in (0, 100, 500, 900)]
    holder = type("Holder", (), {})()
    holder._inner = DEP(BASE, date(2026, 7, 1), rate=0.03)
    assert ic.bucket_delta(holder)["delta"][2] != 0.0
    with pytest.raises(TypeError, match="^argument 'instrument'"):
        ic.bucket_delta(object())
    holder._inner = C
    with pytest.raises(ValueError, match=r"^instrument must be a supported instrument type \("
                                         r"PyInterestRateSwap, PyForwardRateAgreement, "):
        ic.bucket_delta(holder)
    # A refused pricing (bus252 needs a calendar): the curve keeps its float nodes.
    with pytest.raises(ValueError, match="^convention 'bus252' needs a calendar, which PyDeposit"):
        ic.bucket_delta(DEP(BASE, date(2026, 7, 1), convention="bus252"))
    after = [ic.discount_factor(BASE + timedelta(days=k)) for k in (0, 100, 500, 900)]
    assert after == before and all(type(x) is float for x in after)


@pytest.mark.parametrize("cls", [IRS, OIS])
def test_swap_cashflows(cls):
    s = cls(date(2025, 1, 2), date(2027, 1, 2), fixed_rate=3.0, notional=1e6)
    rows = s.cashflows([S, C])
    kinds = [r.period_type for r in rows]
    assert kinds.count("Fixed") == kinds.count("Float") == 2 and kinds.count("Cashflow") == 4
    payments = [r.payment for r in rows]
    assert payments == sorted(payments)
    # On a shared date the fixed leg's rows come first; every row discounts on the discount curve.
    first_coupon_date = rows[kinds.index("Fixed")].payment
    same_day = [r.period_type for r in rows if r.payment == first_coupon_date]
    assert same_day == ["Fixed", "Float"]
    fixed = next(r for r in rows if r.period_type == "Fixed")
    floating = next(r for r in rows if r.period_type == "Float")
    assert fixed.df == C.discount_factor(fixed.payment)
    assert floating.df == C.discount_factor(floating.payment)
    exchanges = [r.notional for r in rows if r.period_type == "Cashflow"]
    assert sorted(exchanges) == [-1e6, -1e6, 1e6, 1e6]
    assert all(r.npv is not None for r in rows)


def test_deposit_cashflow_row():
    end = date(2025, 10, 2)
    (row,) = DEP(BASE, end, rate=0.05, notional=2e6).cashflows([S, C])
    dcf = (end - BASE).days / 360
    assert (row.period_type, row.start, row.end, row.payment) == ("Deposit", BASE, end, end)
    assert row.currency == "" and row.fixing_rate is None and row.spread == 0.0
    assert row.rate == 0.05 and row.dcf == dcf and row.cashflow == 0.05 * 2e6 * dcf
    assert row.df == C.discount_factor(end) and row.npv == row.df * row.cashflow


def test_dual_nodes_on_equal_sets_match_separate_sets():
    # Nodes built on one list of names take the overnight walk's sparse path; nodes on their own
    # one-name sets take the plain dual arithmetic. Both give one gradient.
    names = [f"n{i}" for i in range(len(NODE_DATES))]
    dfs = [S.discount_factor(d) for d in NODE_DATES]
    shared = [Dual.new_multi_py(v, names, [float(i == j) for j in range(len(names))])
              for i, v in enumerate(dfs)]
    separate = [Dual(n, v) for n, v in zip(names, dfs)]
    s = OIS(date(2025, 2, 3), date(2033, 2, 3), fixed_rate=3.0, frequency="q")
    a, b = s.npv(curve_of(shared)), s.npv(curve_of(separate))
    assert a.real == pytest.approx(b.real, rel=1e-15)
    ga, gb = dict(zip(a.vars, a.gradient())), dict(zip(b.vars, b.gradient()))
    for n in names[1:]:
        assert ga[n] == pytest.approx(gb.get(n, 0.0), rel=1e-12, abs=1e-6)


def test_signatures_come_from_the_parameter_tables():
    common = ('(effective, termination, frequency="a", fixed_rate=0.0, notional=1000000.0, '
              'convention="act360", float_convention="act360", fixing_method="rfr_payment_delay", '
              'spread=0.0, calendar=None, payment_lag=None, currency="USD", amortization=None, '
              'modifier="mf", stub="shortfront", ')
    assert IRS.__text_signature__ == common + "fixed_amortization=None, float_amortization=None)"
    assert OIS.__text_signature__ == common + (
        "compounding_method=None, lockout=None, lookback=None, fixed_amortization=None, "
        "float_amortization=None)")
    # Arguments are bound by name or position as the table lists them.
    by_name = IRS(effective=BASE, termination=date(2026, 1, 2), stub="shortfront", notional=2e6)
    assert by_name.npv(C) == IRS(BASE, date(2026, 1, 2), "a", 0.0, 2e6).npv(C)


@pytest.mark.parametrize("call, error, message", [
    (lambda: IRS(BASE), TypeError, "PyInterestRateSwap() missing required argument 'termination' (pos 2)"),
    (lambda: IRS(BASE, BASE, frequency=None), TypeError, "argument 'frequency': expected str, not NoneType"),
    (lambda: OIS(BASE, BASE, lockout=2**40), OverflowError, "argument 'lockout': integer out of range"),
    (lambda: DEP(BASE, BASE, bogus=1), TypeError, "PyDeposit() got an unexpected keyword argument 'bogus'"),
    (lambda: IRS(BASE, date(2026, 1, 2)).npv(), TypeError, "npv() missing required argument 'curves' (pos 1)"),
    (lambda: IRS.__new__(IRS).npv(None), TypeError, "PyInterestRateSwap object is not initialized"),
    (lambda: DEP.__new__(DEP).rate(None), TypeError, "PyDeposit object is not initialized"),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error) as e:
        call()
    assert str(e.value) == message
