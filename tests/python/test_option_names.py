"""Every option text of every entry point: an unknown text is refused with a message that lists
the accepted names, and each listed name is accepted where it is listed."""

import inspect
import re
from datetime import date

import pytest

import korb._korb_ext as k
from korb._korb_ext import calendar as C
from korb._korb_ext import cashflows as cf
from conftest import is_internal_error, real
from korb._korb_ext import curves, fx, numerical, solver
from korb._korb_ext import instruments as I
from option_names import (ADJUSTERS, ASW_SPREAD_METHODS, CALENDAR_FREQUENCIES, CALENDARS,
                          CASHFLOW_FIXING_METHODS, COMPOUNDINGS, DAY_COUNT_NAMES, DURATION_METRICS,
                          FREQUENCIES, INSTRUMENT_FIXING_METHODS, SCHEMES, STUBS,
                          YIELD_CONVENTIONS)

E, T = date(2025, 1, 2), date(2027, 1, 4)
WEEKENDS = C.BusinessCalendar.new_custom([], [5, 6])
# Lower-case ASCII letters, which no parser normalises: every message quotes it as it is.
UNKNOWN = "nosuchname"


def disc():
    return curves.DiscountCurve({E: 1.0, T: 0.93})


def bond(**kw):
    return I.PyBondInstrument("fixed", E, T, coupon=0.04, **kw)


# (entry point, parameter, call with the text, the message's start, the names listed after
# "Use: ", or None for a message that states its names itself).
CASES = [
    ("calendar.Schedule", "frequency", lambda t: C.Schedule(E, T, t),
     "Unknown frequency", CALENDAR_FREQUENCIES),
    ("calendar.Schedule", "adjuster", lambda t: C.Schedule(E, T, "Q", adjuster=t),
     "Unknown adjuster", ADJUSTERS),
    ("calendar.Schedule", "roll_day", lambda t: C.Schedule(E, T, "Q", roll_day=t),
     "Unknown roll day", "'eom', 'imm', or a day number 1-31"),
    ("calendar.Schedule", "stub_inference", lambda t: C.Schedule(E, T, "Q", stub_inference=t),
     "Unknown stub inference", STUBS),
    ("calendar.Schedule", "rule", lambda t: C.Schedule(E, T, "Q", rule=t),
     "Unknown schedule rule", "'standard', 'cds'"),
    ("calendar.dcf", "convention", lambda t: C.dcf(t, E, T),
     "Unknown day count convention", DAY_COUNT_NAMES),
    *[(f"curves.{cls}", p, (lambda cls, p: lambda t: getattr(curves, cls)(
        {E: 1.0, T: 0.9}, **{p: t}))(cls, p), start, names)
      for cls in ("DiscountCurve", "LineCurve", "ForwardCurve")
      for p, start, names in (
          ("interpolation", "Unknown interpolation", SCHEMES),
          ("convention", "Unknown day count convention", DAY_COUNT_NAMES),
          ("modifier", "Unknown adjuster", ADJUSTERS),
          ("endpoints", "Unknown spline endpoint", "'not_a_knot', 'natural'"))],
    ("curves.DiscountCurve", "node_type", lambda t: curves.DiscountCurve({E: 0.0, T: 0.03},
                                                                         node_type=t),
     "Unknown node_type", "'df', 'zero'"),
    ("curves.DiscountCurve", "compounding",
     lambda t: curves.DiscountCurve({E: 0.0, T: 0.03}, node_type="zero", compounding=t),
     "Unknown compounding convention", COMPOUNDINGS),
    ("curves.CreditImpliedCurve", "convention",
     lambda t: curves.CreditImpliedCurve({E: 0.01}, convention=t),
     "Unknown day count convention", DAY_COUNT_NAMES),
    ("curves.NelsonSiegel", "convention",
     lambda t: curves.NelsonSiegel(0.03, -0.01, 0.01, 2.0, E, convention=t),
     "Unknown day count convention", DAY_COUNT_NAMES),
    ("curves.NelsonSiegelSvensson", "convention",
     lambda t: curves.NelsonSiegelSvensson(0.03, -0.01, 0.01, 0.01, 2.0, 5.0, E, convention=t),
     "Unknown day count convention", DAY_COUNT_NAMES),
    ("curves.SmithWilson", "convention",
     lambda t: curves.SmithWilson([T], [0.03], 0.042, 0.1, E, convention=t),
     "Unknown day count convention", DAY_COUNT_NAMES),
    ("curves.SpreadCurve", "mode",
     lambda t: curves.SpreadCurve(disc().to_json(), {E: 0.001, T: 0.001}, mode=t),
     "Unknown spread mode", "'additive', 'multiplicative'"),
    ("curves.SpreadCurve", "spread_interpolation",
     lambda t: curves.SpreadCurve(disc().to_json(), {E: 0.001, T: 0.001}, spread_interpolation=t),
     "Unknown interpolation", SCHEMES),
    ("curves.SpreadCurve", "convention",
     lambda t: curves.SpreadCurve(disc().to_json(), {E: 0.001, T: 0.001}, convention=t),
     "Unknown day count convention", DAY_COUNT_NAMES),
    ("curves.TurnOfYearCurve", "convention",
     lambda t: curves.TurnOfYearCurve(disc().to_json(), {}, convention=t),
     "Unknown day count convention", DAY_COUNT_NAMES),
    ("curves.IRImpliedCurve", "convention",
     lambda t: curves.IRImpliedCurve(disc(), E, ["1Y"], WEEKENDS, convention=t),
     "Unknown day count convention", DAY_COUNT_NAMES),
    ("curves.FittedBondCurve", "model", lambda t: curves.FittedBondCurve([bond()], [100.0], E,
                                                                         model=t, ufr=0.04,
                                                                         alpha=0.1),
     "model must be", None),
    ("curves.FittedBondCurve", "convention",
     lambda t: curves.FittedBondCurve([bond()], [100.0], E, convention=t),
     "Unknown day count convention", DAY_COUNT_NAMES),
    *[(f"cashflows.{cls}", "convention", (lambda make: lambda t: make(convention=t))(make),
       "Unknown day count convention", DAY_COUNT_NAMES)
      for cls, make in (
          ("FixedPeriod", lambda **kw: cf.FixedPeriod(E, T, T, 1e6, 3.0, **kw)),
          ("FloatPeriod", lambda **kw: cf.FloatPeriod(E, T, T, 1e6, WEEKENDS, **kw)),
          ("IborPeriod", lambda **kw: cf.IborPeriod(E, T, T, 1e6, WEEKENDS, **kw)),
          ("ZeroFixedPeriod", lambda **kw: cf.ZeroFixedPeriod(E, T, T, 1e6, 3.0, **kw)),
          ("ZeroFloatPeriod", lambda **kw: cf.ZeroFloatPeriod(E, T, T, 1e6, WEEKENDS, **kw)),
          ("FixedLeg", lambda **kw: cf.FixedLeg(C.Schedule(E, T, "Q"), 3.0, 1e6, **kw)),
          ("FloatLeg", lambda **kw: cf.FloatLeg(C.Schedule(E, T, "Q"), 1e6, WEEKENDS, **kw)),
          ("ZeroFixedLeg", lambda **kw: cf.ZeroFixedLeg(E, T, T, 3.0, 1e6, **kw)),
          ("ZeroFloatLeg", lambda **kw: cf.ZeroFloatLeg(E, T, T, 1e6, WEEKENDS, **kw)))],
    *[(f"cashflows.{cls}", p, (lambda make, p: lambda t: make(**{p: t}))(make, p), start, names)
      for cls, make in (
          ("FloatPeriod", lambda **kw: cf.FloatPeriod(E, T, T, 1e6, WEEKENDS, **kw)),
          ("ZeroFloatPeriod", lambda **kw: cf.ZeroFloatPeriod(E, T, T, 1e6, WEEKENDS, **kw)),
          ("FloatLeg", lambda **kw: cf.FloatLeg(C.Schedule(E, T, "Q"), 1e6, WEEKENDS, **kw)),
          ("ZeroFloatLeg", lambda **kw: cf.ZeroFloatLeg(E, T, T, 1e6, WEEKENDS, **kw)))
      for p, start, names in (
          ("fixing_method", "Unknown fixing method", CASHFLOW_FIXING_METHODS),
          ("spread_method", "Unknown spread method", "'none_simple', 'isda_compounding'"))],
    *[(f"instruments.{cls}", p, (lambda make, p: lambda t: make(**{p: t}))(make, p), start, names)
      for cls, make, params in (
          ("PyInterestRateSwap", lambda **kw: I.PyInterestRateSwap(E, T, **kw),
           ("frequency", "convention", "float_convention", "fixing_method", "modifier", "stub")),
          ("PyOvernightIndexedSwap", lambda **kw: I.PyOvernightIndexedSwap(E, T, **kw),
           ("frequency", "convention", "float_convention", "fixing_method", "modifier", "stub",
            "compounding_method")),
          ("PyForwardRateAgreement", lambda **kw: I.PyForwardRateAgreement(E, T, **kw),
           ("convention", "fixing_method")),
          ("PyZeroCouponSwap", lambda **kw: I.PyZeroCouponSwap(E, T, **kw),
           ("convention", "float_convention", "fixing_method")),
          ("PySingleBasisSwap", lambda **kw: I.PySingleBasisSwap(E, T, **kw),
           ("frequency", "leg2_frequency", "convention", "leg2_convention", "fixing_method",
            "leg2_fixing_method", "modifier", "stub")),
          ("PyDeposit", lambda **kw: I.PyDeposit(E, T, **kw), ("convention",)),
          ("PyIRFuture", lambda **kw: I.PyIRFuture(E, T, **kw),
           ("convention", "quote_convention")),
          ("PyCapFloor", lambda **kw: I.PyCapFloor(E, T, **kw),
           ("frequency", "cap_floor_type", "model", "convention")),
          ("CrossCurrencySwap", lambda **kw: I.CrossCurrencySwap(E, T, **kw),
           ("frequency", "convention", "leg2_convention", "fixing_method", "modifier", "stub")),
          ("NDIRS", lambda **kw: I.NDIRS(**{
              **dict(effective=E, termination=T, frequency="q", fixed_rate=3.0, notional=1e6,
                     convention="act360", float_convention="act360",
                     fixing_method="rfr_payment_delay", spread=0.0, settlement_currency="usd",
                     pair="USDBRL", currency="BRL"), **kw}),
           ("frequency", "convention", "float_convention", "fixing_method", "modifier", "stub")),
          ("NDXCS", lambda **kw: I.NDXCS(E, T, **kw),
           ("frequency", "convention", "leg2_convention", "fixing_method", "modifier", "stub")),
          ("PyBondInstrument", lambda **kw: bond(**kw),
           ("frequency", "convention", "accrued_convention", "modifier")),
          ("CreditDefaultSwap", lambda **kw: I.CreditDefaultSwap(E, T, **kw),
           ("frequency", "convention", "modifier", "stub")))
      for p in params
      for start, names in [{
          "frequency": ("Unknown frequency", FREQUENCIES),
          "leg2_frequency": ("Unknown frequency", FREQUENCIES),
          "convention": ("Unknown day count convention", DAY_COUNT_NAMES),
          "float_convention": ("Unknown day count convention", DAY_COUNT_NAMES),
          "leg2_convention": ("Unknown day count convention", DAY_COUNT_NAMES),
          "accrued_convention": ("Unknown day count convention", DAY_COUNT_NAMES),
          "fixing_method": ("Unknown fixing method", INSTRUMENT_FIXING_METHODS),
          "leg2_fixing_method": ("Unknown fixing method", INSTRUMENT_FIXING_METHODS),
          "modifier": ("Unknown adjuster", ADJUSTERS),
          "stub": ("Unknown stub inference", STUBS),
          "compounding_method": ("Unknown compounding_method",
                                 "'standard', 'spread_exclusive', 'simple_average'"),
          "quote_convention": ("Unknown quote_convention", "'price', 'rate'"),
          "cap_floor_type": ("Unknown cap_floor_type", "'cap', 'floor'"),
          "model": ("Unknown model", "'black76', 'bachelier'"),
      }[p]]],
    ("instruments.PyInterestRateSwap", "calendar",
     lambda t: I.PyInterestRateSwap(E, T, calendar=t),
     "Unknown calendar name", CALENDARS + ", a BusinessCalendar, or None."),
    ("instruments.PyBondInstrument", "variant", lambda t: I.PyBondInstrument(t, E, T),
     "Unknown bond variant", "'fixed_rate_bond', 'bill', 'float_rate_note', 'zero_coupon_bond', "
     "'step_up_bond', 'amortizing_bond', 'pik_bond', 'sub_period_frn', 'capped_floored'"),
    ("instruments.PyBondInstrument", "fixing_frequency",
     lambda t: I.PyBondInstrument("sub_period_frn", E, T, fixing_frequency=t),
     "Unknown frequency", FREQUENCIES),
    ("instruments.PyBondInstrument", "vol_model",
     lambda t: I.PyBondInstrument("capped_floored", E, T, vol=0.2, vol_model=t),
     "Unknown vol_model", "'black76', 'bachelier'"),
    ("instruments.PyBondInstrument.z_spread", "compounding",
     lambda t: bond().z_spread(disc(), 100.0, compounding=t),
     "Unknown compounding convention", COMPOUNDINGS),
    *[(f"instruments.PyBondInstrument.{method}", "convention", call, "Unknown yield convention",
       YIELD_CONVENTIONS)
      for method, call in (
          ("ytm", lambda t: bond().ytm(99.0, E, convention=t)),
          ("price_from_ytm", lambda t: bond().price_from_ytm(0.04, E, convention=t)),
          ("duration_from_ytm", lambda t: bond().duration_from_ytm(0.04, E, convention=t)),
          ("convexity_from_ytm", lambda t: bond().convexity_from_ytm(0.04, E, convention=t)))],
    ("instruments.PyBondInstrument.duration", "metric",
     lambda t: bond().duration(disc(), metric=t), "Unknown duration metric", DURATION_METRICS),
    ("instruments.PyBondInstrument.duration_from_ytm", "metric",
     lambda t: bond().duration_from_ytm(0.04, E, metric=t), "Unknown duration metric",
     DURATION_METRICS),
    ("instruments.PyBondInstrument.asw_spread", "method",
     lambda t: bond().asw_spread(disc(), 99.0, method=t), "Unknown asset-swap spread method",
     ASW_SPREAD_METHODS),
    ("instruments.PyAssetSwap", "asw_type", lambda t: I.PyAssetSwap(bond(), asw_type=t),
     "asw_type must be", None),
    ("instruments.CrossCurrencySwap.rate", "metric",
     lambda t: I.CrossCurrencySwap(E, T).rate(disc(), disc(), disc(), disc(),
                                              fx.FXRates({"eurusd": 1.1}, E), metric=t),
     "metric must be", None),
    ("solver.PySolver", "algorithm", lambda t: solver.PySolver([], [], algorithm=t),
     "Unknown algorithm", "'levenberg_marquardt', 'gauss_newton', 'gradient_descent'"),
    ("numerical.discount_factor", "compounding", lambda t: numerical.discount_factor(0.03, 1.0, t),
     "Unknown compounding convention", COMPOUNDINGS),
    ("numerical.rate_from_df", "compounding", lambda t: numerical.rate_from_df(0.97, 1.0, t),
     "Unknown compounding convention", COMPOUNDINGS),
    ("numerical.convert_rate", "from_compounding",
     lambda t: numerical.convert_rate(0.03, 1.0, t, "annual"),
     "Unknown compounding convention", COMPOUNDINGS),
    ("numerical.convert_rate", "to_compounding",
     lambda t: numerical.convert_rate(0.03, 1.0, "annual", t),
     "Unknown compounding convention", COMPOUNDINGS),
]

# Option parameters that are not walked here: a calendar (a calendar name or an object: one
# instrument's is walked above, every class's in test_instrument_calendars.py), the amortization
# (a form with an amount, or a list) and a schedule's explicit stub dates.
NOT_TABLES = {
    "calendar", "amortization", "fixed_amortization", "float_amortization", "front_stub",
    "back_stub",
}
OPTION_PARAMETER = re.compile(
    r"(convention|frequency|modifier|adjuster|method|interpolation|endpoints|node_type|"
    r"compounding|mode|model|type|algorithm|variant|metric|roll_day|stub|inference|rule|calendar|"
    r"amortization)$")


def option_parameters():
    """Every (entry point, parameter) of the public classes, methods and functions whose
    parameter names an option."""
    found = set()
    for module_name in k.__all__:
        module = getattr(k, module_name)
        for name in module.__all__:
            obj = getattr(module, name)
            entries = [(f"{module_name}.{name}", obj)]
            if inspect.isclass(obj):
                entries += [(f"{module_name}.{name}.{m}", getattr(obj, m)) for m in vars(obj)
                            if not m.startswith("_") and callable(getattr(obj, m))]
            for label, f in entries:
                try:
                    params = inspect.signature(f).parameters
                except (TypeError, ValueError):
                    continue
                found |= {(label, p) for p in params if OPTION_PARAMETER.search(p)}
    return found


def test_every_option_parameter_is_walked():
    walked = {(label, p) for label, p, *_ in CASES}
    expected = {(label, p) for label, p in option_parameters()
                if p not in NOT_TABLES and (label, p) not in NOT_TABLES}
    assert expected <= walked, expected - walked


def listed(names):
    return re.findall(r"'([^']*)'", names)


def refusal(call, text):
    """The exception `call(text)` raises: a ValueError or the internal error (which an accepted
    name may meet further on, such as a day count that needs a calendar), or None."""
    try:
        call(text)
    except ValueError as e:
        return e
    except BaseException as e:  # noqa: B036 - the internal error is a BaseException
        if not is_internal_error(e):
            raise
        return e
    return None


@pytest.mark.parametrize("label, param, call, start, names", CASES,
                         ids=[f"{c[0]}-{c[1]}" for c in CASES])
def test_unknown_text_lists_the_accepted_names(label, param, call, start, names):
    refused = refusal(call, UNKNOWN)
    assert isinstance(refused, ValueError)
    message = str(refused)
    assert message.startswith(f"{start}: '{UNKNOWN}'" if names else start)
    if names is None:
        # These messages state the names they take before the text.
        accepted = listed(message[:message.index(", got '")])
    else:
        assert message == f"{start}: '{UNKNOWN}'. Use: {names}"
        accepted = listed(names)
    assert accepted
    # Each listed name is taken where it is listed: it is not refused as unknown.
    for name in accepted:
        other = refusal(call, name)
        assert other is None or not str(other).startswith(start), (name, str(other))


# ---- docstrings list the names the tables accept --------------------------------------------

def accepted_names(call):
    """The names the message of a miss of `call` lists: those the parser's table accepts."""
    message = str(refusal(call, UNKNOWN))
    return listed(message.replace(f"'{UNKNOWN}'", "").replace(UNKNOWN, ""))


def case(label, param):
    return next(c[2] for c in CASES if c[:2] == (label, param))


def quoted(names, last=", "):
    return ", ".join(f'"{n}"' for n in names[:-1]) + last + f'"{names[-1]}"'


# (docstring, a call that reads the option, the text the docstring shows for the names); each
# text lists every name of the table, in its order.
DOC_LISTS = [
    ("calendar.BusinessCalendar", lambda t: C.BusinessCalendar(t), ", ".join),
    ("calendar.Schedule", case("calendar.Schedule", "frequency"), quoted),
    ("calendar.Schedule", case("calendar.Schedule", "rule"), lambda n: quoted(n, ' (None) or ')),
    ("calendar.dcf", case("calendar.dcf", "convention"), quoted),
    ("curves.FittedBondCurve", case("curves.FittedBondCurve", "model"),
     lambda n: quoted(n, " or ")),
    ("instruments.PyOvernightIndexedSwap",
     case("instruments.PyOvernightIndexedSwap", "compounding_method"),
     lambda n: quoted(n, " or ")),
    ("instruments.PyCapFloor", case("instruments.PyCapFloor", "model"),
     lambda n: f'lognormal for "{n[0]}", normal in decimal rate units for "{n[1]}"'),
    ("instruments.CrossCurrencySwap.rate", case("instruments.CrossCurrencySwap.rate", "metric"),
     lambda n: quoted(n, " or ")),
    ("instruments.PyBondInstrument", case("instruments.PyBondInstrument", "variant"), quoted),
    ("instruments.PyBondInstrument.ytm", case("instruments.PyBondInstrument.ytm", "convention"),
     lambda n: f'"{n[0]}" (the coupon frequency) or {quoted(n[1:])}'),
    ("solver.PySolver", case("solver.PySolver", "algorithm"), quoted),
    ("numerical.discount_factor", case("numerical.discount_factor", "compounding"), quoted),
    ("numerical.rate_from_df", case("numerical.rate_from_df", "compounding"), quoted),
]


@pytest.mark.parametrize("path, call, shown", DOC_LISTS, ids=[c[0] for c in DOC_LISTS])
def test_docstrings_list_the_names_the_table_accepts(path, call, shown):
    obj = k
    for part in path.split("."):
        obj = getattr(obj, part)
    doc = " ".join(obj.__doc__.split())  # line breaks read as spaces
    names = accepted_names(call)
    assert len(names) >= 2
    assert shown(names) in doc


# ---- the accepted texts keep their figures ---------------------------------------------------

D0, D1 = date(2025, 1, 2), date(2027, 5, 4)
SETTLE = date(2025, 3, 17)


@pytest.fixture(scope="module")
def market():
    nodes = (date(2025, 1, 2), date(2030, 1, 2), date(2036, 1, 2))
    return dict(
        d1=curves.DiscountCurve(dict(zip(nodes, (1.0, 0.85, 0.7)))),
        d2=curves.DiscountCurve(dict(zip(nodes, (1.0, 0.88, 0.74)))),
        credit=curves.CreditImpliedCurve({nodes[0]: 0.01, nodes[1]: 0.012}),
        eurusd=fx.FXRates({"eurusd": 1.1}, D0), usdbrl=fx.FXRates({"usdbrl": 5.0}, D0))


# The value of each swap with each stub rule ("shortfront", "longfront", "shortback",
# "longback") on a schedule with a stub, as before the instruments refused unknown rules.
STUB_VALUES = {
    "IRS": ((lambda s: I.PyInterestRateSwap(D0, D1, "q", 3.0, stub=s)),
            (lambda i, m: i.npv([m["d2"], m["d1"]])),
            (-10716.631215574467, -10698.695220638561, -10714.822618068742, -10699.926946260748)),
    "OIS": ((lambda s: I.PyOvernightIndexedSwap(D0, D1, "q", 3.0, stub=s)),
            (lambda i, m: i.npv([m["d2"], m["d1"]])),
            (-10716.631215574467, -10698.695220638561, -10714.822618068742, -10699.926946260748)),
    "SBS": ((lambda s: I.PySingleBasisSwap(D0, D1, spread=10.0, stub=s)),
            (lambda i, m: i.npv([m["d2"], m["d1"]])),
            (226115.223970126, 225543.5033504737, 226104.97170339187, 225577.68285222258)),
    "XCS": ((lambda s: I.CrossCurrencySwap(D0, D1, stub=s)),
            (lambda i, m: i.npv(m["d1"], m["d1"], m["d2"], m["d2"], m["eurusd"])),
            (2.285550882468339, 2.286552096621811, 2.2856777098072185, 2.286480438503945)),
    "NDIRS": ((lambda s: I.NDIRS(D0, D1, "q", 3.0, 1e6, "act360", "act360", "rfr_payment_delay",
                                 0.0, "usd", "USDBRL", "BRL", stub=s)),
              (lambda i, m: i.npv(m["d1"], m["d1"], m["d2"], m["usdbrl"])),
              (991.7706060119672, 996.2208800360459, 992.2001267502195, 995.9495605090824)),
    "NDXCS": ((lambda s: I.NDXCS(D0, D1, stub=s)),
              (lambda i, m: i.npv(m["d1"], m["d1"], m["d2"], m["d2"], m["usdbrl"])),
              (2.285550882224925, 2.286552096484229, 2.2856777096167207, 2.286480438313447)),
    "CDS": ((lambda s: I.CreditDefaultSwap(D0, D1, stub=s)),
            (lambda i, m: i.npv(m["d1"], m["credit"])),
            (-89220.70858409174, -89147.84465344955, -89214.1518862989, -89155.105570516)),
}
STUB_SPELLINGS = (("shortfront", "short_front", "Short-Front", "SHORT FRONT"),
                  ("longfront", "long_front", "Long Front"),
                  ("shortback", "short_back", "Short-Back"),
                  ("longback", "long_back", "LONG-BACK", "long back"))


@pytest.mark.parametrize("kind", STUB_VALUES)
def test_stub_rules_keep_their_values(kind, market):
    make, value, expected = STUB_VALUES[kind]
    for spellings, figure in zip(STUB_SPELLINGS, expected):
        for text in spellings:
            assert real(value(make(text), market)) == pytest.approx(figure, rel=1e-12), text


def fixed_bond():
    return I.PyBondInstrument("fixed", D0, date(2035, 1, 2), coupon=0.04)


# A 10-year semi-annual 4% bond settled on SETTLE, yields at 4.3%, and a 2025 bill, as before the
# yield conventions, metrics, methods and compoundings refused unknown texts.
BOND_FIGURES = [
    *[(f"price_from_ytm-{c}", lambda m, c=c: fixed_bond().price_from_ytm(0.043, SETTLE, c), v)
      for c, v in (("periodic", 98.43478672187554), ("continuous", 98.0717310373053),
                   ("annual", 98.78923225853013), ("semi_annual", 98.43478672187554),
                   ("quarterly", 98.25435781842991), ("daily", 98.07374450581182),
                   ("simple", 103.57897915433287))],
    *[(f"ytm-{c}", lambda m, c=c: fixed_bond().ytm(98.5, SETTLE, convention=c), v)
      for c, v in (("periodic", 0.0418847706175365), ("continuous", 0.041452215844229374),
                   ("annual", 0.04232335411995739), ("semi_annual", 0.0418847706175365),
                   ("quarterly", 0.04166774549075123), ("daily", 0.041454569750049165),
                   ("simple", 0.050338741234649646))],
    *[(f"duration_from_ytm-{metric}-{c}",
       lambda m, metric=metric, c=c: fixed_bond().duration_from_ytm(0.043, SETTLE, metric, c), v)
      for metric, c, v in (("modified", "periodic", 7.9393485845217695),
                           ("macaulay", "periodic", 8.110044579088989),
                           ("modified", "continuous", 8.106175866217296),
                           ("macaulay", "continuous", 8.106175866217296),
                           ("macaulay", "simple", 8.1773395692665))],
    *[(f"convexity_from_ytm-{c}", lambda m, c=c: fixed_bond().convexity_from_ytm(0.043, SETTLE, c),
       v)
      for c, v in (("periodic", 75.04683006534361), ("continuous", 74.20751237621617),
                   ("annual", 75.75679608417252))],
    *[(f"duration-{metric}", lambda m, metric=metric: fixed_bond().duration(m["d1"], metric), v)
      for metric, v in (("modified", 8.263206674093915), ("macaulay", 8.39831628656797))],
    *[(f"z_spread-{c}",
       lambda m, c=c: fixed_bond().z_spread(m["d1"], 98.5, SETTLE, compounding=c), v)
      for c, v in (("continuous", 0.009008390589160904), ("annual", 0.009049088254691116),
                   ("semi_annual", 0.009028708858776987), ("quarterly", 0.009018542096084612),
                   ("daily", 0.009008501755967258), ("simple", 0.009389798799159552))],
    *[(f"bill-z_spread-{c}", lambda m, c=c: I.PyBondInstrument(
        "bill", D0, date(2025, 12, 2)).z_spread(m["d1"], 97.0, compounding=c), v)
      for c, v in (("continuous", 0.0008002743167711379), ("annual", 0.0008005946217004172),
                   ("simple", 0.0008005674110788032))],
    *[(f"xcs-rate-{leg}", lambda m, leg=leg: I.CrossCurrencySwap(D0, D1).rate(
        m["d1"], m["d1"], m["d2"], m["d2"], m["eurusd"], metric=leg), v)
      for leg, v in (("leg1", 0.01006772215518823), ("leg2", -0.00997908233541443))],
]


@pytest.mark.parametrize("label, call, expected", BOND_FIGURES,
                         ids=[c[0] for c in BOND_FIGURES])
def test_accepted_names_keep_their_figures(label, call, expected, market):
    assert real(call(market)) == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize("method", ["par_par", "market_value"])
def test_accepted_asset_swap_methods_give_their_spreads(method, market):
    # The bond valued on SETTLE less the face value (par/par) or the dirty price (market
    # value), over the annuity of the coupons left from SETTLE on (the running one's act/act
    # days in 2025 from SETTLE), also on SETTLE, times the face value.
    c, bond = market["d1"], fixed_bond()
    rows = [r for r in bond.cashflows(c) if r.payment > SETTLE]
    value = sum(r.npv for r in rows) / c.discount_factor(SETTLE)
    annuity = sum(r.df * (r.dcf if r.start >= SETTLE else (r.end - SETTLE).days / 365)
                  for r in rows if r.rate) / c.discount_factor(SETTLE)
    reference = {"par_par": 100.0, "market_value": 98.5 + bond.accrued_interest(SETTLE)}[method]
    assert bond.asw_spread(c, 98.5, method, SETTLE) == pytest.approx(
        (value - reference) / (annuity * 100.0), rel=1e-12)
