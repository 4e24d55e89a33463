"""A caller's mistake is a ValueError (or TypeError) that names the input, caught by
`except Exception`, with nothing written to standard error; the internal error is kept for
faults of the library itself."""

import json
import math
from datetime import date

import pytest

from conftest import is_internal_error
from korb._korb_ext import autodiff
from korb._korb_ext import calendar as K
from korb._korb_ext import cashflows as CF
from korb._korb_ext import curves as C
from korb._korb_ext import fx as F
from korb._korb_ext import instruments as I
from korb._korb_ext import numerical as N
from korb._korb_ext import solver as S

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
D0 = date(2025, 1, 6)
D1 = date(2026, 1, 6)
CURVE = C.DiscountCurve({D0: 1.0, date(2030, 1, 6): 0.8})
EURUSD = F.FXRates({"eurusd": 1.04}, D0)
DUAL_CURVE = C.DiscountCurve({D0: Dual("a", 1.0), date(2030, 1, 6): Dual("b", 0.8)})
DUAL2_CURVE = C.DiscountCurve({D0: Dual2("a", 1.0), date(2030, 1, 6): Dual2("b", 0.8)})
NO_BUSINESS_DAY = K.BusinessCalendar.new_custom([], [0, 1, 2, 3, 4, 5, 6])
FEB_END, FEB_END_2027 = date(2025, 2, 28), date(2027, 2, 28)
WEEKENDS = K.BusinessCalendar.new_custom([], [5, 6])
HAZARD = C.CreditImpliedCurve({D0: 0.02, date(2030, 1, 6): 0.02})
# A period ending on a Saturday in the range's last week; a calendar whose week ends on
# Thursday, so that no business day follows Thursday 9999-12-30.
SATURDAY_END_9999 = date(9999, 6, 25), date(9999, 12, 25)
THURSDAYS_LAST = K.BusinessCalendar.new_custom([], [4, 5, 6])
SPLINE_DATES = [date(2025 + y, 1, 6) for y in range(6)]
SPLINE_NODES = dict(zip(SPLINE_DATES, [1.0, 0.99, 0.98, 0.97, 0.96, 0.95]))
BUS252_CURVE = C.DiscountCurve({D0: 1.0, date(2030, 1, 6): 0.8}, convention="bus252")
ISDA_CURVE = C.DiscountCurve({D0: 1.0, date(2030, 1, 6): 0.8}, convention="30e/360isda")
FIXED_BOND = I.PyBondInstrument("fixed", D0, date(2030, 1, 6), coupon=0.03)
FIRST, LAST = date(1, 1, 1), date(9999, 12, 31)
CALLABLE = I.PyCallableBond(FIXED_BOND, [(date(2028, 1, 6), 100.0)])
# A curve of two free nodes and a deposit to each of its first two years (the second moved by
# both nodes, the first by the first alone).
TWO_NODES = C.DiscountCurve({D0: 1.0, D1: 0.97, date(2030, 1, 6): 0.8})
TWO_DEPOSITS = [(I.PyDeposit(D0, D1), 0.03), (I.PyDeposit(D0, date(2027, 1, 6)), 0.03)]


def matured_callable():
    """A callable bond whose evaluation date is its bond's last payment date."""
    bond = I.PyBondInstrument("fixed", D0, date(2030, 1, 6), coupon=0.03)
    bond.set_eval_date(date(2030, 1, 6))
    return I.PyCallableBond(bond, [(date(2028, 1, 6), 100.0)])


def ndf(settlement="GBP", **kw):
    return I.NDF("eurusd", 1e6, D1, settlement, 1.1, **kw)


def xcs(leg1="GBP", leg2="JPY"):
    return I.CrossCurrencySwap(D0, date(2027, 1, 6), leg1_currency=leg1, leg2_currency=leg2)


def solver_document(instrument, edit, **kw):
    """A solver's document holding `instrument`, its payload changed by `edit`, read back."""
    document = json.loads(S.PySolver([CURVE], [{"instrument": instrument, "target": 0.0,
                                                "leg2_disc_curve_idx": 0, "label": "i"}],
                                     **kw).to_json())
    edit(next(iter(document["instruments"][0]["instrument"].values())))
    return S.PySolver.from_json(json.dumps(document))


D2027 = date(2027, 1, 6)


def each_dict(node):
    """Every object of a parsed document, each before those it holds."""
    if isinstance(node, dict):
        yield node
        for value in node.values():
            yield from each_dict(value)
    elif isinstance(node, list):
        for value in node:
            yield from each_dict(value)


def with_convention(convention):
    """An edit that gives every period of a document the day count `convention`."""
    def edit(node):
        for period in each_dict(node):
            if "start" in period and "convention" in period:
                period["convention"] = convention
    return edit


# Every swap kind, built from February's last day to February's last day; some of
# their periods end on the last day of February.
SWAP_KINDS = [
    ("PyInterestRateSwap", lambda d0, d1: I.PyInterestRateSwap(d0, d1, "a", 3.0)),
    ("PyOvernightIndexedSwap", lambda d0, d1: I.PyOvernightIndexedSwap(d0, d1, "a", 3.0)),
    ("PySingleBasisSwap", lambda d0, d1: I.PySingleBasisSwap(d0, d1, "a", "a")),
    ("PyZeroCouponSwap", lambda d0, d1: I.PyZeroCouponSwap(d0, d1, 3.0)),
    ("CrossCurrencySwap", lambda d0, d1: I.CrossCurrencySwap(
        d0, d1, frequency="a", leg1_currency="EUR", leg2_currency="USD")),
    ("NDIRS", lambda d0, d1: I.NDIRS(d0, d1, "a", 3.0, 1e6, "act360", "act360",
                                     "rfr_payment_delay", 0.0, "usd", "eurusd", "EUR")),
    ("NDXCS", lambda d0, d1: I.NDXCS(d0, d1, frequency="a", leg1_currency="EUR",
                                     leg2_currency="USD", settlement_currency="EUR")),
]


def amortizing():
    return I.PyBondInstrument("amortizing", D0, D2027, coupon=0.04, frequency="a",
                              amortization_schedule=[(D1, 20.0)])


def knots_document(knots):
    """A spline curve's document read back with the knot dates `knots`."""
    curve = C.DiscountCurve(SPLINE_NODES, interpolation="spline", t=SPLINE_DATES)
    interpolator = json.loads(curve.to_json())["interpolator"]
    return curve_document(curve, interpolator={**interpolator, "t": [str(d) for d in knots]})


def payload(bond_document):
    """The kind's own fields in a bond's document."""
    return next(iter(bond_document["variant"].values()))


def curve_document(curve, **fields):
    return type(curve).from_json(json.dumps({**json.loads(curve.to_json()), **fields}))


def ndirs(**kw):
    return I.NDIRS(D0, date(2027, 1, 6), "q", 3.0, 1e6, "act360", "act360", "rfr_payment_delay",
                   0.0, "usd", "usdbrl", "BRL", **kw)


def sub_period_frn():
    return I.PyBondInstrument("sub_period_frn", D0, date(2027, 1, 6), fixing_frequency="m")


def frn_issued_before_today():
    """A floating-rate note in its first coupon period on CURVE's first date, nothing fixed."""
    return I.PyBondInstrument("frn", date(2024, 10, 6), date(2027, 3, 6))


def seasoned_sub_period_frn():
    """A sub-period note valued a month into its first coupon period, nothing fixed."""
    bond = sub_period_frn()
    bond.set_eval_date(date(2025, 2, 3))
    return bond


def curves_named(*ids):
    """Curves of twelve annual nodes with the given ids, and a swap to each node of each."""
    ends = [date(2025 + k, 1, 6) for k in range(1, 13)]
    curves = [C.DiscountCurve({D0: 1.0, **{e: 1.0 for e in ends}}, id=i) for i in ids]
    swaps = [{"instrument": I.PyInterestRateSwap(D0, e, "a", 3.0), "target": 3.0,
              "disc_curve_idx": k, "label": f"{k}_{e}"} for k in range(len(ids)) for e in ends]
    return curves, swaps


def call_named(call, *ids):
    """iterate, delta or gamma of a solver of `curves_named(*ids)`."""
    solver = S.PySolver(*curves_named(*ids))
    if call == "iterate":
        return solver.iterate()
    n = 12 * len(ids)
    return getattr(solver, call)(I.PyInterestRateSwap(D0, D1, "a", 3.0),
                                 [[float(i == j) for j in range(n)] for i in range(n)])


def thirty_360(convention="30/360"):
    """A curve in a 30/360-family day count: the night from 2025-01-30 (a Thursday) to
    2025-01-31 counts no time."""
    return C.DiscountCurve({date(2025, 1, 2): 1.0, date(2030, 1, 2): 0.85}, convention=convention)


NIGHT = date(2025, 1, 30), date(2025, 1, 31)


def night_irs(**kw):
    """A swap over the night from 2025-01-30 to 2025-01-31, one period a leg."""
    return I.PyInterestRateSwap(*NIGHT, "a", 3.0, **kw)


def without_business_days(document):
    """A document's text with every calendar's weekend made all seven weekdays."""
    tree = json.loads(document)
    for calendar in each_dict(tree):
        if "weekmask" in calendar:
            calendar["weekmask"] = 127
    return json.dumps(tree)


def zero_face(variant="fixed", face=0.0):
    """A bond of `variant` from D0 to D2027 paying nothing: its face value is `face`, 0 (a
    zero-coupon bond of face value 0 is issued at 0)."""
    kw = {"fixed": dict(coupon=0.03), "zero_coupon_bond": dict(issue_price=face)}.get(variant, {})
    return I.PyBondInstrument(variant, D0, D2027, face_value=face, **kw)


def zero_coupon_bond(face, issue, read=False):
    """A zero-coupon bond from D0 to D2027 of face value `face` issued at `issue`, built, or
    (`read`) read from a solver's document into which they are written."""
    if not read:
        return I.PyBondInstrument("zero_coupon_bond", D0, D2027, face_value=face, issue_price=issue)

    def edit(document):
        document["face_value"] = face
        payload(document)["issue_price"] = issue
    return solver_document(I.PyBondInstrument("zero_coupon_bond", D0, D2027, issue_price=90.0), edit)


ZERO_FACE = r"the bond's face_value is 0: it pays nothing, so "


def solver_of(instrument, **kw):
    """A solver on CURVE calibrating `instrument` alone, labelled "i"."""
    return S.PySolver([CURVE], [{"instrument": instrument, "target": 3.0,
                                 "leg2_disc_curve_idx": 0, "label": "i"}], **kw)


def no_days(document):
    """An edit that ends every period of an instrument's document on its start."""
    for period in each_dict(document):
        if "start" in period and "end" in period:
            period["end"] = period["payment"] = period["start"]


def fx_implied_document(rates):
    """An FX-implied curve's document with the spot rates replaced."""
    curve = C.FXImpliedCurve("eur", "usd", EURUSD, {}, CURVE, CURVE)
    document = json.loads(curve.to_json())
    document["fx_rates"]["rates"] = rates
    return C.FXImpliedCurve.from_json(json.dumps(document))


ENDED_CDS = I.CreditDefaultSwap(date(2024, 1, 5), D0, "q")
LIVE_CDS = I.CreditDefaultSwap(D0, date(2030, 1, 6), "q")
# The refusal of a swap ended by today, an entry labelled "old" of a solver, as its own rate's.
ENDED_ENTRY = (r"^Instrument 'old': the last premium period ends on 2025-01-06, on or before the "
               r"discount curve's first date 2025-01-06: nothing is left to price, so the swap has "
               r"no par spread$")


def credit_solver():
    """A deposit on the discount curve and two credit default swaps on the credit curve, the one
    labelled "old" ended by today: three quotes for three unknowns."""
    return S.PySolver([CURVE, HAZARD], [(I.PyDeposit(D0, date(2030, 1, 6)), 0.03)] + [
        {"instrument": c, "target": t, "forecast_curve_idx": 1, "label": label}
        for c, t, label in ((ENDED_CDS, 90.0, "old"), (LIVE_CDS, 100.0, "5y"))])


IDENTITY3 = [[1.0 if i == j else 0.0 for j in range(3)] for i in range(3)]
TWO_BONDS = [I.PyBondInstrument("fixed", D0, end, coupon=0.03) for end in (D1, D2027)]

CASES = [
    # FX rates that cannot give a rate the instrument reads.
    ("ndf third currency unreachable", lambda: ndf().npv(CURVE, CURVE, EURUSD),
     ValueError, r"^No path found from usd to gbp in fx_rates$"),
    ("ndf settlement currency not a code", lambda: ndf("usd "),
     ValueError, r"^settlement_currency must be a 3-character currency code, got 'usd '$"),
    ("ndf pair unreachable", lambda: I.NDF("gbpjpy", 1e6, D1, "JPY", 150.0).rate(
        CURVE, CURVE, EURUSD), ValueError, r"^No path found from gbp to jpy in fx_rates$"),
    ("ndxcs settlement currency not a code",
     lambda: I.NDXCS(D0, date(2027, 1, 6), settlement_currency="dollar"),
     ValueError, r"^settlement_currency must be a 3-character currency code, got 'dollar'$"),
    ("fx forward unreachable", lambda: I.FXForward("gbpjpy", 1e6, D1).npv(CURVE, CURVE, EURUSD),
     ValueError, r"^No path found from gbp to jpy in fx_rates$"),
    ("fx forward rows unreachable",
     lambda: I.FXForward("gbpjpy", 1e6, D1).cashflows(CURVE, CURVE, EURUSD),
     ValueError, r"^No path found from gbp to jpy in fx_rates$"),
    ("xcs unreachable", lambda: xcs().npv(CURVE, CURVE, CURVE, CURVE, EURUSD),
     ValueError, r"^No path found from jpy to gbp in fx_rates$"),
    ("xcs rate unreachable", lambda: xcs().rate(CURVE, CURVE, CURVE, CURVE, EURUSD),
     ValueError, r"^No path found from jpy to gbp in fx_rates$"),
    ("xcs currency not a code", lambda: xcs("EURO", "USD").npv(CURVE, CURVE, CURVE, CURVE, EURUSD),
     ValueError, r"^Currency code must be 3 characters, got 'EURO'$"),
    ("ndxcs unreachable",
     lambda: I.NDXCS(D0, date(2027, 1, 6)).npv(CURVE, CURVE, CURVE, CURVE, EURUSD),
     ValueError, r"^No path found from usd to brl in fx_rates$"),
    ("ndirs unreachable",
     lambda: I.NDIRS(D0, date(2027, 1, 6), "q", 3.0, 1e6, "act360", "act360",
                     "rfr_payment_delay", 0.0, "usd", "usdbrl", "BRL").npv(
         CURVE, CURVE, CURVE, EURUSD),
     ValueError, r"^No path found from usd to brl in fx_rates$"),
    ("fx rates rate unreachable", lambda: EURUSD.rate("eurjpy"),
     ValueError, r"^No path found from eur to jpy in fx_rates$"),
    ("fx rates convert to itself", lambda: EURUSD.convert(1.0, "eur", "EUR"),
     ValueError, r"^FXPair must have two distinct currencies, got 'eur'$"),
    ("fx rates convert code", lambda: EURUSD.convert(1.0, "EURO", "usd"),
     ValueError, r"^Currency code must be 3 characters, got 'EURO'$"),
    ("fx rates positions unreachable", lambda: EURUSD.convert_positions({"gbp": 1.0}, "usd"),
     ValueError, r"^No path found from gbp to usd in fx_rates$"),
    ("fx rates restate unreachable", lambda: EURUSD.restate(["eurjpy"]),
     ValueError, r"^No path found from eur to jpy in fx_rates$"),
    ("fx forwards unreachable",
     lambda: F.FXForwards(EURUSD, {}).rate("eurjpy", D1, {"eur": CURVE, "jpy": CURVE}),
     ValueError, r"^No path found from eur to jpy in fx_rates$"),
    ("fx forwards missing curve", lambda: F.FXForwards(EURUSD, {}).rate("eurusd", D1, {}),
     ValueError, r"^Missing discount curve for domestic currency 'eur' in curves$"),
    ("fx implied curve unreachable",
     lambda: C.FXImpliedCurve("gbp", "usd", EURUSD, {}, CURVE, CURVE),
     ValueError, r"^No path found from gbp to usd in fx_rates$"),
    # FX rates that are no spanning tree.
    ("fx rates cycle", lambda: F.FXRates({"eurusd": 1.04, "usdeur": 0.96}, D0),
     ValueError, r"^fx_rates: Expected 1 pairs for 2 currencies \(spanning tree\), got 2$"),
    ("fx rates surplus pair", lambda: F.FXRates({"eurusd": 1.04, "gbpjpy": 190.0}, D0),
     ValueError, r"^fx_rates: Expected 3 pairs for 4 currencies \(spanning tree\), got 2$"),
    ("fx rates pair twice",
     lambda: F.FXRates({"eurusd": 1.04, "EURUSD": 1.05, "gbpjpy": 190.0}, D0),
     ValueError, r"^fx_rates: FX rate graph is not connected -- currencies are not all "
     r"reachable$"),
    # Bonds.
    ("bond termination before effective",
     lambda: I.PyBondInstrument("fixed", D1, D0, coupon=0.03),
     ValueError, r"^Schedule error: Effective date must be before termination date$"),
    ("frn termination before effective", lambda: I.PyBondInstrument("frn", D1, D0),
     ValueError, r"^Schedule error: Effective date must be before termination date$"),
    ("bond bus252 convention",
     lambda: I.PyBondInstrument("fixed", D0, D1, coupon=0.03, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which PyBondInstrument does not pass to "
     r"its year fractions$"),
    ("capped floored without cap and floor",
     lambda: I.PyBondInstrument("capped_floored", D0, D1, vol=0.2),
     ValueError, r"^CappedFloored requires at least one of cap_rate or floor_rate$"),
    ("capped floored negative vol",
     lambda: I.PyBondInstrument("capped_floored", D0, D1, cap_rate=0.05, vol=-0.2),
     ValueError, r"^vol must not be negative, got -0.2$"),
    ("frn accrual unfixed",
     lambda: I.PyBondInstrument("frn", D0, date(2027, 1, 6)).accrued_interest(date(2025, 2, 1)),
     ValueError, r"^settlement 2025-02-01: the accrued interest runs at the fixing of the coupon "
     r"period 2025-01-06 to 2025-07-06, and the period has no fixing \(set_fixings\)$"),
    ("capped floored accrual unfixed",
     lambda: I.PyBondInstrument("capped_floored", D0, date(2027, 1, 6), cap_rate=0.05,
                                vol=0.2).ytm(99.0, date(2025, 3, 3)),
     ValueError, r"^settlement 2025-03-03: the accrued interest runs at the fixing of the coupon "
     r"period 2025-01-06 to 2025-07-06, and the period has no fixing \(set_fixings\)$"),
    ("sub-period accrual unfixed", lambda: sub_period_frn().accrued_interest(date(2025, 2, 1)),
     ValueError, r"^settlement 2025-02-01: the accrued interest compounds every sub-period of the "
     r"coupon period 2025-01-06 to 2025-07-06, and the sub-period starting 2025-01-06 has no "
     r"fixing \(set_fixings\)$"),
    # A yield whose discount factors take powers of a base not above 0, or overflow.
    ("bond price at a periodic yield of -2",
     lambda: FIXED_BOND.price_from_ytm(-2.0, D1),
     ValueError, r'^ytm is -2: under "periodic" compounding 1 \+ ytm / 2 must be above 0$'),
    ("bond duration at an annual yield of -1.5",
     lambda: FIXED_BOND.duration_from_ytm(-1.5, D1, convention="annual"),
     ValueError, r'^ytm is -1.5: under "annual" compounding 1 \+ ytm must be above 0$'),
    ("bond convexity at a quarterly yield of -4",
     lambda: FIXED_BOND.convexity_from_ytm(-4.0, D1, "quarterly"),
     ValueError, r'^ytm is -4: under "quarterly" compounding 1 \+ ytm / 4 must be above 0$'),
    ("bill price at a simple yield of -1",
     lambda: I.PyBondInstrument("bill", D0, date(2027, 1, 6), convention="act365f")
     .price_from_ytm(-1.0, D0),
     ValueError, r'^ytm is -1: under "periodic" compounding 1 \+ ytm x t must be above 0 for each '
     r'flow, and the flow 2 years away has -1$'),
    ("bond price overflowing at a continuous yield",
     lambda: FIXED_BOND.price_from_ytm(-200.0, D1, "continuous"),
     ValueError, r"^ytm is -200: the price it gives is not finite$"),
    # Everything that subtracts the accrued interest from a dirty price, at its own settlement.
    ("sub-period clean price", lambda: seasoned_sub_period_frn().price(CURVE),
     ValueError, r"^settlement 2025-02-03: the accrued interest compounds"),
    ("capped floored yield",
     lambda: I.PyBondInstrument("capped_floored", D0, date(2027, 1, 6), fixing_frequency="m",
                                cap_rate=0.05, vol=0.2).ytm(99.0, date(2025, 3, 3)),
     ValueError, r"^settlement 2025-03-03: the accrued interest compounds every sub-period of the "
     r"coupon period 2025-01-06 to 2025-07-06, and the sub-period starting 2025-01-06 has"),
    ("sub-period z-spread", lambda: seasoned_sub_period_frn().z_spread(CURVE, 99.0),
     ValueError, r"^settlement 2025-02-03: the accrued interest compounds"),
    ("sub-period dv01", lambda: seasoned_sub_period_frn().dv01(CURVE),
     ValueError, r"^settlement 2025-02-03: the accrued interest compounds"),
    ("sub-period rate", lambda: seasoned_sub_period_frn().rate(CURVE),
     ValueError, r"^settlement 2025-02-03: the accrued interest compounds"),
    ("sub-period in a solver", lambda: S.PySolver([CURVE], [(seasoned_sub_period_frn(), 99.0, 0, "s")]),
     ValueError, r"^Instrument 's': settlement 2025-02-03: the accrued interest compounds"),
    ("sub-period in a fitted curve",
     lambda: C.FittedBondCurve([I.PyBondInstrument("fixed", D0, D1, coupon=0.03),
                                sub_period_frn()], [99.0, 99.0], date(2025, 2, 3)),
     ValueError, r"^bonds\[1\]: settlement 2025-02-03: the accrued interest compounds"),
    # A note left at an effective date before the curve's first date is valued today: inside
    # its running coupon period, whose fixing is not given.
    *[(f"frn valued today without its running fixing: {what}", make, ValueError,
       rf"^{prefix}settlement 2025-01-06: the accrued interest runs at the fixing of the coupon "
       r"period 2024-10-06 to 2025-03-06, and the period has no fixing \(set_fixings\)$")
      for what, prefix, make in [
          ("rate", "", lambda: frn_issued_before_today().rate(CURVE)),
          ("solver", "Instrument 's': ",
           lambda: S.PySolver([CURVE], [(frn_issued_before_today(), 99.0, 0, "s")])),
          ("bootstrap", "Instrument 'b': ", lambda: S.bootstrap(
              [CURVE], [{"instrument": frn_issued_before_today(), "target": 99.0, "label": "b"}],
              0)),
          ("callable rate", "", lambda: I.PyCallableBond(frn_issued_before_today(),
                                                        [(D1, 100.0)]).rate(CURVE)),
      ]],
    ("callable frn on the tree",
     lambda: I.PyCallableBond(I.PyBondInstrument("frn", D0, date(2027, 1, 6)),
                              [(D1, 100.0)]).tree_price(CURVE, 0.03, 0.01),
     ValueError, r"^the coupon period 2025-01-06 to 2025-07-06 has no fixing, and its flows are "
     r"priced without a curve \(set_fixings\)$"),
    # A Hull-White model the tree cannot price on; zero volatility stays accepted.
    ("callable bond negative sigma", lambda: CALLABLE.tree_price(CURVE, 0.03, -1.0),
     ValueError, r"^sigma must be finite and at least 0, got -1$"),
    ("callable bond nan sigma", lambda: CALLABLE.oas(CURVE, 100.0, 0.03, math.nan),
     ValueError, r"^sigma must be finite and at least 0, got NaN$"),
    ("callable bond infinite sigma", lambda: CALLABLE.vega(CURVE, 0.03, math.inf),
     ValueError, r"^sigma must be finite and at least 0, got inf$"),
    ("callable bond nan a", lambda: CALLABLE.effective_duration(CURVE, math.nan, 0.01),
     ValueError, r"^a must be finite, got NaN$"),
    ("callable bond infinite a", lambda: CALLABLE.effective_convexity(CURVE, -math.inf, 0.01),
     ValueError, r"^a must be finite, got -inf$"),
    # A tree whose discounting overflows gives no finite price; spreads and bumps that are not
    # finite (or a bump not above 0) give no figure.
    ("callable bond sigma too large", lambda: CALLABLE.tree_price(CURVE, 0.03, 1000.0),
     ValueError, r"^the Hull-White tree gives no finite price at a 0.03, sigma 1000 and spread 0: "
     r"its discounting overflows \(too large a sigma or spread\)$"),
    ("callable bond oas sigma too large", lambda: CALLABLE.oas(CURVE, 100.0, 0.03, 1000.0),
     ValueError, r"^the Hull-White tree gives no finite price at a 0.03, sigma 1000 and spread "
     r"-0.2: its discounting overflows"),
    ("callable bond vega sigma too large", lambda: CALLABLE.vega(CURVE, 0.03, 1000.0),
     ValueError, r"^the Hull-White tree gives no finite price at a 0.03, sigma 1000.0001 and "
     r"spread 0: its discounting overflows"),
    ("callable bond duration sigma too large",
     lambda: CALLABLE.effective_duration(CURVE, 0.03, 1000.0),
     ValueError, r"^the Hull-White tree gives no finite price at a 0.03, sigma 1000 and spread 0"),
    ("callable bond spread too negative", lambda: CALLABLE.tree_price(CURVE, 0.03, 0.01, -1e6),
     ValueError, r"^the Hull-White tree gives no finite price at a 0.03, sigma 0.01 and spread "
     r"-1000000: its discounting overflows"),
    ("callable bond nan spread", lambda: CALLABLE.tree_price(CURVE, 0.03, 0.01, math.nan),
     ValueError, r"^spread must be finite, got NaN$"),
    ("callable bond nan oas", lambda: CALLABLE.effective_duration(CURVE, 0.03, 0.01, oas=math.nan),
     ValueError, r"^oas must be finite, got NaN$"),
    ("callable bond zero bump", lambda: CALLABLE.effective_duration(CURVE, 0.03, 0.01, bump=0.0),
     ValueError, r"^bump must be finite and above 0, got 0$"),
    ("callable bond negative bump",
     lambda: CALLABLE.effective_convexity(CURVE, 0.03, 0.01, bump=-1e-4),
     ValueError, r"^bump must be finite and above 0, got -0.0001$"),
    ("callable bond infinite bump", lambda: CALLABLE.vega(CURVE, 0.03, 0.01, bump=math.inf),
     ValueError, r"^bump must be finite and above 0, got inf$"),
    ("callable bond duration after its last flow",
     lambda: matured_callable().effective_duration(CURVE, 0.03, 0.01),
     ValueError, r"^the bond pays nothing after its evaluation date 2030-01-06: nothing is left "
     r"to price$"),
    ("callable bond duration at a zero price",
     lambda: I.PyCallableBond(I.PyBondInstrument("zero_coupon_bond", D0, date(2030, 1, 6),
                                                 issue_price=80.0),
                              [(D1, 0.0)]).effective_duration(CURVE, 0.03, 0.01),
     ValueError, r"^effective_duration is not finite: the tree prices the bond at 0 at oas 0$"),
    ("callable bond convexity after its last flow",
     lambda: matured_callable().effective_convexity(CURVE, 0.03, 0.01),
     ValueError, r"^the bond pays nothing after its evaluation date 2030-01-06: nothing is left "
     r"to price$"),
    # Curves.
    ("discount curve one node", lambda: C.DiscountCurve({D0: 1.0}),
     ValueError, r"^nodes: 'log_linear' interpolation needs at least 2 nodes, got 1$"),
    ("line curve one node", lambda: C.LineCurve({D0: 0.02}),
     ValueError, r"^nodes: 'linear' interpolation needs at least 2 nodes, got 1$"),
    ("convex monotone two nodes",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, interpolation="convex_monotone"),
     ValueError, r"^nodes: 'convex_monotone' interpolation needs at least 3 nodes, got 2$"),
    ("spread curve one spread node", lambda: C.SpreadCurve(CURVE.to_json(), {D0: 0.001}),
     ValueError, r"^nodes: 'linear' interpolation needs at least 2 nodes, got 1$"),
    ("cubic one node", lambda: C.ForwardCurve({D0: 0.02}, interpolation="natural_cubic"),
     ValueError, r"^nodes: 'natural_cubic' interpolation needs at least 2 nodes, got 1$"),
    ("spline one node", lambda: C.LineCurve({D0: 0.02}, interpolation="spline"),
     ValueError, r"^nodes: 'spline' interpolation needs at least 2 nodes, got 1$"),
    ("spline knots on three nodes",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97, date(2027, 1, 6): 0.94},
                             interpolation="spline", t=[D0, D1, date(2027, 1, 6)]),
     ValueError, r"^spline knot dates t need at least 4 nodes \(on 2 or 3 nodes the spline is one "
     r"polynomial and takes no knots: leave t out\), got 3 nodes$"),
    ("spline knots out of order",
     lambda: C.DiscountCurve(SPLINE_NODES, interpolation="spline",
                             t=[SPLINE_DATES[i] for i in (0, 2, 1, 3, 4, 5)]),
     ValueError, r"^spline knot dates t must be in ascending order: 2026-01-06 after "
     r"2027-01-06$"),
    ("spline knots too few for the nodes",
     lambda: C.DiscountCurve(SPLINE_NODES, interpolation="spline", t=SPLINE_DATES[:5]),
     ValueError, r"^spline knot dates t must be as many as the nodes \(len\(t\) == len\(nodes\)\), "
     r"got 5 for 6 nodes$"),
    # A spline's document keeps the knot dates it was given, refused as the constructor refuses
    # them.
    ("spline document with knots out of order",
     lambda: knots_document([SPLINE_DATES[i] for i in (0, 2, 1, 3, 4, 5)]),
     ValueError, r"^spline knot dates t must be in ascending order: 2026-01-06 after "
     r"2027-01-06 at line 1 column \d+$"),
    ("spline document with too few knots for the nodes",
     lambda: knots_document(SPLINE_DATES[:5]),
     ValueError, r"^spline knot dates t must be as many as the nodes \(len\(t\) == len\(nodes\)\), "
     r"got 5 for 6 nodes at line 1 column \d+$"),
    ("spline document with knots on three nodes",
     lambda: C.DiscountCurve.from_json(json.dumps({
         **json.loads(C.DiscountCurve(dict(list(SPLINE_NODES.items())[:3])).to_json()),
         "interpolator": {"type": "spline", "endpoint": "NotAKnot", "local_interp": "log_linear",
                          "log_transform": True, "t": [str(d) for d in SPLINE_DATES[:3]]}})),
     ValueError, r"^spline knot dates t need at least 4 nodes \(on 2 or 3 nodes the spline is one "
     r"polynomial and takes no knots: leave t out\), got 3 nodes at line 1 column \d+$"),
    ("spline on knot dates too ill-conditioned",
     lambda: C.DiscountCurve({date(2025 + m // 12, 1 + m % 12, 6): 0.999 ** m for m in range(60)},
                             interpolation="spline",
                             t=[date(2025 + m // 12, 1 + m % 12, 6) for m in range(60)]),
     ValueError, r"^spline interpolation on 60 nodes is too ill-conditioned to give accurate "
     r"values \(condition number \d\.\d\de\d+, more than 1e11\); the knot dates t lay knots "
     r"these nodes cannot fix: leave t out \(the knots then follow the end condition\) or give "
     r"knot dates between the node dates$"),
    # A discount curve's spline runs through the logarithms of its discount factors, which keeps
    # them above 0; a line or forward curve's spline on logarithms takes them of its values.
    ("discount curve document spline without logarithms",
     lambda: curve_document(C.DiscountCurve(SPLINE_NODES, interpolation="spline"), interpolator={
         "type": "spline", "endpoint": "NotAKnot", "local_interp": "log_linear",
         "log_transform": False}),
     ValueError, r"^interpolator: log_transform must be true for a DiscountCurve, whose spline "
     r"runs through the logarithms of its discount factors and so keeps them above 0 at line 1 "
     r"column \d+$"),
    *[(f"{cls.__name__} document spline on logarithms of a value below 0",
       lambda cls=cls: curve_document(
           cls({**SPLINE_NODES, SPLINE_DATES[2]: -0.001}, interpolation="spline"),
           interpolator={"type": "spline", "endpoint": "NotAKnot", "local_interp": "flat_forward",
                         "log_transform": True}),
       ValueError, r"^nodes \('spline' interpolation with log_transform takes their logarithms\) "
       r"must be finite and above zero: the value on 2027-01-06 is -0\.001 at line 1 column \d+$")
      for cls in (C.LineCurve, C.ForwardCurve)],
    ("spread curve on an untagged line curve's spline",
     lambda: C.SpreadCurve(C.LineCurve(SPLINE_NODES, interpolation="spline").to_json(),
                           {D0: 0.001, D1: 0.001}),
     ValueError, r"^Could not parse base curve JSON\. Must be a valid DiscountCurve, LineCurve, or "
     r"ForwardCurve JSON\.$"),
    # Calendars in which no day is a business day.
    ("swap on a calendar without business days",
     lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "a", 3.0, calendar=NO_BUSINESS_DAY),
     ValueError, r"^calendar has no business days: every weekday is a weekend day$"),
    ("add_business_days on a calendar without business days",
     lambda: K.add_business_days(D0, 1, NO_BUSINESS_DAY),
     ValueError, r"^calendar has no business days: every weekday is a weekend day$"),
    ("curve on a calendar without business days",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, calendar=NO_BUSINESS_DAY),
     ValueError, r"^calendar has no business days: every weekday is a weekend day$"),
    # A document holding such a calendar is refused when read, as its constructor refuses it.
    *[(f"{name} document on a calendar without business days",
       lambda kind=kind, make=make: kind.from_json(without_business_days(make().to_json())),
       ValueError, r"^calendar has no business days: every weekday is a weekend day at line 1 "
       r"column \d+$")
      for name, kind, make in [
          ("discount curve", C.DiscountCurve,
           lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, calendar="nyc", modifier="mf")),
          ("line curve", C.LineCurve, lambda: C.LineCurve({D0: 0.03, D1: 0.03}, calendar=WEEKENDS)),
          ("forward curve", C.ForwardCurve, lambda: C.ForwardCurve({D0: 1e-4}, calendar="ldn")),
          ("turn-of-year curve", C.TurnOfYearCurve,
           lambda: C.TurnOfYearCurve(CURVE.to_json(), {}, calendar="tgt")),
          ("ois solver", S.PySolver,
           lambda: solver_of(I.PyOvernightIndexedSwap(D0, D2027, "a", 3.0))),
          ("fra solver", S.PySolver, lambda: solver_of(I.PyForwardRateAgreement(D0, D1))),
          ("zero-coupon swap solver", S.PySolver, lambda: solver_of(I.PyZeroCouponSwap(D0, D1))),
          ("basis swap solver", S.PySolver, lambda: solver_of(I.PySingleBasisSwap(D0, D2027))),
          ("bond solver", S.PySolver, lambda: solver_of(FIXED_BOND)),
          ("ndirs solver", S.PySolver, lambda: solver_of(ndirs(), fx_rates=USDBRL)),
          ("cross-currency swap solver", S.PySolver,
           lambda: solver_of(xcs("EUR", "USD"), fx_rates=EURUSD))]],
    ("ois solver document on a calendar without business days iterated",
     lambda: S.PySolver.from_json(without_business_days(solver_of(
         I.PyOvernightIndexedSwap(D0, D2027, "a", 3.0)).to_json())).iterate(),
     ValueError, r"^calendar has no business days: every weekday is a weekend day at line 1 "
     r"column \d+$"),
    # Solvers and risk: instruments their market inputs cannot price.
    ("solver xcs without fx rates",
     lambda: S.PySolver([CURVE], [{"instrument": xcs("EUR", "USD"), "target": 0.0,
                                   "leg2_disc_curve_idx": 0, "label": "x"}]),
     ValueError, r"^Instrument 'x': XCS requires fx_rates$"),
    ("solver xcs without leg 2 curve",
     lambda: S.PySolver([CURVE], [(xcs("EUR", "USD"), 0.0, 0, "x")], fx_rates=EURUSD),
     ValueError, r"^Instrument 'x': XCS requires leg2_disc_curve$"),
    ("solver fx forward unreachable",
     lambda: S.PySolver([CURVE], [(I.FXForward("gbpjpy", 1e6, D1), 150.0, 0, "f")],
                        fx_rates=EURUSD),
     ValueError, r"^Instrument 'f': No path found from gbp to jpy in fx_rates$"),
    ("bootstrap xcs",
     lambda: S.bootstrap([CURVE], [{"instrument": xcs("EUR", "USD"), "target": 0.0,
                                    "label": "b"}], 0),
     ValueError, r"^Instrument 'b': XCS requires fx_rates$"),
    ("bootstrap of a node its instrument does not move",
     lambda: S.bootstrap([TWO_NODES], [{"instrument": I.PyDeposit(D0, D1), "target": 0.03}] * 2,
                         0, bracket_low=0.2, bracket_high=1.5),
     ValueError, r"^Bootstrap node 1 \(inst_1\) failed: No sign change in bracket: f\(a\) and "
     r"f\(b\) have the same sign; its rate is the same at both ends of the bracket: the node of "
     r"curve 'curve' on 2030-01-06 does not move it$"),
    ("delta with a short jacobian",
     lambda: S.PySolver([CURVE], [(I.PyDeposit(D0, D1), 3.0)]).delta(I.PyDeposit(D0, D1), []),
     ValueError, r"^jacobian has 0 rows, fewer than the 1 calibrating instruments$"),
    # A Jacobian that delta and gamma cannot invert: the quotes do not fix the nodes.
    *[(f"{risk} of {what}",
       lambda risk=risk, jac=jac: getattr(S.PySolver([TWO_NODES], TWO_DEPOSITS), risk)(
           I.PyDeposit(D0, date(2026, 7, 6)), jac),
       ValueError, f"^{risk} cannot invert the Jacobian: {message}$")
      for risk in ("delta", "gamma") for what, jac, message in (
          ("a node no quote moves", [[1.0, 0.0], [2.0, 0.0]],
           r"no calibrating instrument's rate moves the node of curve 'curve' on 2030-01-06 "
           r"\(variable 'curve1'\)"),
          ("a quote no node moves", [[1.0, 1.0], [0.0, 0.0]],
           r"the rate of instrument 'inst_1' moves with none of the unknowns"),
          ("rows in proportion", [[1.0, 2.0], [2.0, 4.0]],
           r"it is singular: the calibrating instruments do not fix the unknowns one by one"),
          ("rows a rounding apart", [[1.0, 1.0], [1.0, 1.0 + 2.3e-16]],
           r"it is singular to working precision \(condition number at least 1\.80e16\): the "
           r"calibrating instruments do not fix the unknowns one by one"),
          ("an entry not finite", [[1.0, math.inf], [1.0, 2.0]],
           r"its entry \[0\]\[1\], the derivative of the rate of instrument 'inst_0' by the node "
           r"of curve 'curve' on 2030-01-06 \(variable 'curve1'\), is inf"))],
    # Day counts whose year fractions need a calendar (bus252) or, ending on the last day of
    # February, a termination date (30e/360isda), neither of which these paths pass.
    ("discount curve bus252 zero rate",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, convention="bus252").zero_rate(D0, D1),
     ValueError, r"^convention 'bus252' needs a calendar, which zero_rate does not pass to its "
     r"year fractions$"),
    ("discount curve 30e/360isda rate to february's end",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, convention="30e/360isda").forward_rate(
         D0, FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date for a year fraction ending "
     r"on the last day of February \(2025-02-28\), which forward_rate does not pass$"),
    ("line curve bus252 discount factor",
     lambda: C.LineCurve({D0: 0.02, D1: 0.03}, convention="bus252").discount_factor(D1),
     ValueError, r"^convention 'bus252' needs a calendar, which discount_factor does not pass"),
    ("line curve 30e/360isda rate from february's end",
     lambda: C.LineCurve({D0: 0.02, D1: 0.03}, convention="30e/360isda").zero_rate(
         FEB_END, "1M"),
     ValueError, r"^convention '30e/360isda' needs a termination date for a year fraction ending "
     r"on the last day of February \(2025-02-28\), which zero_rate does not pass$"),
    # A discount curve's shift takes each node's year fraction from the first node date.
    ("discount curve bus252 shift",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, convention="bus252").shift(10.0),
     ValueError, r"^convention 'bus252' needs a calendar, which shift does not pass to its year "
     r"fractions$"),
    ("fx-implied curve shift of a 30e/360isda node at february's end",
     lambda: C.FXImpliedCurve("eur", "usd", EURUSD, {}, CURVE, C.DiscountCurve(
         {D0: 1.0, FEB_END: 0.99, D1: 0.97}, convention="30e/360isda")).shift(10.0),
     ValueError, r"^convention '30e/360isda' needs a termination date for a year fraction ending "
     r"on the last day of February \(2025-02-28\), which shift does not pass$"),
    # A line curve's roll takes zero rates, whose year fractions the same day counts refuse.
    ("line curve bus252 roll",
     lambda: C.LineCurve({D0: 0.02, D1: 0.03}, convention="bus252").roll(1),
     ValueError, r"^convention 'bus252' needs a calendar, which roll does not pass to its year "
     r"fractions$"),
    ("line curve 30e/360isda roll over a node at february's end",
     lambda: C.LineCurve({D0: 0.02, FEB_END: 0.025, D1: 0.03}, convention="30e/360isda").roll(1),
     ValueError, r"^convention '30e/360isda' needs a termination date for a year fraction ending "
     r"on the last day of February \(2025-02-28\), which roll does not pass$"),
    ("line curve 30e/360isda roll onto february's end",
     lambda: C.LineCurve({D0: 0.02, D1: 0.03}, convention="30e/360isda").roll(53),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"roll does not pass$"),
    # Far before the base date the Nelson-Siegel formula's discount factor underflows.
    ("nelson-siegel discount factor 25 years before its base",
     lambda: C.NelsonSiegel(0.04, -0.02, 0.02, 2.0, D0).discount_factor(date(2000, 1, 6)),
     ValueError, r"^discount_factor: the Nelson-Siegel formula gives no discount factor finite "
     r"and above zero on 2000-01-06, 9132 days before base_date 2025-01-06 \(it gives 0\)$"),
    ("nelson-siegel zero rate from 25 years before its base",
     lambda: C.NelsonSiegel(0.04, -0.02, 0.02, 2.0, D0).zero_rate(date(2000, 1, 6), D1),
     ValueError, r"^zero_rate: the Nelson-Siegel formula gives no discount factor finite and "
     r"above zero on 2000-01-06, 9132 days before base_date 2025-01-06 \(it gives 0\)$"),
    ("svensson forward rate to 25 years before its base",
     lambda: C.NelsonSiegelSvensson(0.04, -0.02, 0.02, 0.01, 2.0, 5.0, D0).forward_rate(
         D1, date(2000, 1, 6)),
     ValueError, r"^forward_rate: the Nelson-Siegel-Svensson formula gives no discount factor "
     r"finite and above zero on 2000-01-06, 9132 days before base_date 2025-01-06 \(it gives "
     r"0\)$"),
    ("nelson-siegel overflowing before its base, in a valuation",
     lambda: I.PyDeposit(date(1990, 1, 6), D1, 0.03).npv(
         C.NelsonSiegel(0.04, 0.5, -0.3, 2.0, D0)),
     ValueError, r"^NelsonSiegel: the Nelson-Siegel formula gives no discount factor finite and "
     r"above zero on 1990-01-06, 12784 days before base_date 2025-01-06 \(it gives inf\)$"),
    ("nelson-siegel betas overflowing after its base",
     lambda: C.NelsonSiegel(100.0, -0.02, 2147483648.0, 2.0, D0).discount_factor(D1),
     ValueError, r"^discount_factor: the Nelson-Siegel formula gives no discount factor finite "
     r"and above zero on 2026-01-06, 365 days after base_date 2025-01-06 \(it gives 0\)$"),
    ("svensson betas overflowing after its base, in a valuation",
     lambda: I.PyDeposit(D0, D1, 0.03).npv(
         C.NelsonSiegelSvensson(0.04, -0.02, 0.02, -5e9, 2.0, 5.0, D0)),
     ValueError, r"^NelsonSiegelSvensson: the Nelson-Siegel-Svensson formula gives no discount "
     r"factor finite and above zero on 2026-01-06, 365 days after base_date 2025-01-06 "
     r"\(it gives inf\)$"),
    ("nelson-siegel bus252 discount factor",
     lambda: C.NelsonSiegel(0.04, -0.02, 0.02, 2.0, D0, convention="bus252").discount_factor(D1),
     ValueError, r"^convention 'bus252' needs a calendar, which discount_factor does not pass"),
    ("svensson 30e/360isda rate to february's end",
     lambda: C.NelsonSiegelSvensson(0.04, -0.02, 0.02, 0.01, 2.0, 5.0, D0,
                                    convention="30e/360isda").zero_rate(D1, FEB_END_2027),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2027-02-28\), which "
     r"zero_rate does not pass$"),
    ("smith-wilson bus252",
     lambda: C.SmithWilson([D1], [0.02], 0.04, 0.1, D0, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which SmithWilson does not pass to its "
     r"year fractions$"),
    ("smith-wilson 30e/360isda market date at february's end",
     lambda: C.SmithWilson([D1, FEB_END_2027], [0.02, 0.03], 0.04, 0.1, D0,
                           convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2027-02-28\), which "
     r"SmithWilson does not pass$"),
    ("smith-wilson 30e/360isda discount factor at february's end",
     lambda: C.SmithWilson([D1], [0.02], 0.04, 0.1, D0,
                           convention="30e/360isda").discount_factor(FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"discount_factor does not pass$"),
    ("forward curve bus252 zero rate",
     lambda: C.ForwardCurve({D0: 0.02, D1: 0.03}, convention="bus252").zero_rate(D0, "1Y"),
     ValueError, r"^convention 'bus252' needs a calendar, which zero_rate does not pass to its "
     r"year fractions$"),
    ("forward curve 30e/360isda rate to february's end",
     lambda: C.ForwardCurve({D0: 0.02, D1: 0.03}, convention="30e/360isda").forward_rate(
         D0, FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"forward_rate does not pass$"),
    ("credit curve bus252 survival",
     lambda: C.CreditImpliedCurve({D0: 0.02}, convention="bus252").survival_probability(D1),
     ValueError, r"^convention 'bus252' needs a calendar, which survival_probability does not "
     r"pass to its year fractions$"),
    ("credit curve 30e/360isda node at february's end",
     lambda: C.CreditImpliedCurve({D0: 0.02, FEB_END: 0.03}, convention="30e/360isda")
     .discount_factor(D1),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"discount_factor does not pass$"),
    ("credit curve 30e/360isda rate to february's end",
     lambda: C.CreditImpliedCurve({D0: 0.02}, convention="30e/360isda").zero_rate(D0, FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"zero_rate does not pass$"),
    ("spread curve on a bus252 line curve",
     lambda: C.SpreadCurve(json.dumps({"Line": json.loads(
         C.LineCurve({D0: 0.02, D1: 0.03}, convention="bus252").to_json())}),
         {D0: 0.001, D1: 0.002}).discount_factor(D1),
     ValueError, r"^convention 'bus252' needs a calendar, which discount_factor does not pass"),
    ("spread curve 30e/360isda rate to february's end",
     lambda: C.SpreadCurve(CURVE.to_json(), {D0: 0.001, D1: 0.002},
                           convention="30e/360isda").zero_rate(D0, FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"zero_rate does not pass$"),
    ("turn-of-year curve 30e/360isda turn ending on february's end",
     lambda: C.TurnOfYearCurve(CURVE.to_json(), {date(2025, 2, 27): 5.0},
                               convention="30e/360isda").discount_factor(D1),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"discount_factor does not pass$"),
    ("turn-of-year curve bus252 rate",
     lambda: C.TurnOfYearCurve(CURVE.to_json(), {}, convention="bus252").forward_rate(D0, D1),
     ValueError, r"^convention 'bus252' needs a calendar, which forward_rate does not pass"),
    ("ir-implied curve bus252 rate",
     lambda: C.IRImpliedCurve(CURVE, D0, ["1Y"], WEEKENDS, convention="bus252").zero_rate(D0, D1),
     ValueError, r"^convention 'bus252' needs a calendar, which zero_rate does not pass"),
    ("fx-implied curve on a 30e/360isda collateral curve, rate to february's end",
     lambda: C.FXImpliedCurve("eur", "usd", EURUSD, {}, C.DiscountCurve(
         {D0: 1.0, D1: 0.97}, convention="30e/360isda"), CURVE).forward_rate(D0, FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"forward_rate does not pass$"),
    ("fixed period bus252", lambda: CF.FixedPeriod(D0, D1, D1, 1e6, 3.0, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which FixedPeriod does not pass to its "
     r"year fractions$"),
    ("zero fixed period 30e/360isda to february's end",
     lambda: CF.ZeroFixedPeriod(D0, FEB_END_2027, FEB_END_2027, 1e6, 3.0,
                                convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date for a year fraction ending "
     r"on the last day of February \(2027-02-28\), which ZeroFixedPeriod does not pass$"),
    ("float period 30e/360isda to february's end",
     lambda: CF.FloatPeriod(D0, FEB_END, FEB_END, 1e6, WEEKENDS, convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date .*which FloatPeriod does "
     r"not pass$"),
    ("zero float period bus252",
     lambda: CF.ZeroFloatPeriod(D0, D1, D1, 1e6, WEEKENDS, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which ZeroFloatPeriod does not pass"),
    ("ibor period bus252", lambda: CF.IborPeriod(D0, D1, D1, 1e6, WEEKENDS, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which IborPeriod does not pass"),
    ("fixed leg bus252",
     lambda: CF.FixedLeg(K.Schedule(D0, D1, "q"), 3.0, 1e6, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which FixedLeg does not pass"),
    ("float leg 30e/360isda coupon to february's end",
     lambda: CF.FloatLeg(K.Schedule(date(2024, 11, 30), date(2025, 5, 31), "q"), 1e6, WEEKENDS,
                         convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"FloatLeg does not pass$"),
    ("zero fixed leg bus252",
     lambda: CF.ZeroFixedLeg(D0, D1, D1, 3.0, 1e6, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which ZeroFixedLeg does not pass"),
    ("zero float leg bus252",
     lambda: CF.ZeroFloatLeg(D0, D1, D1, 1e6, WEEKENDS, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which ZeroFloatLeg does not pass"),
    ("ndirs bus252",
     lambda: I.NDIRS(D0, date(2027, 1, 6), "q", 3.0, 1e6, "bus252", "act360",
                     "rfr_payment_delay", 0.0, "usd", "usdbrl", "BRL"),
     ValueError, r"^convention 'bus252' needs a calendar, which NDIRS does not pass"),
    ("ndxcs bus252", lambda: I.NDXCS(D0, date(2027, 1, 6), convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which NDXCS does not pass"),
    ("xcs leg 2 bus252",
     lambda: I.CrossCurrencySwap(D0, date(2027, 1, 6), leg2_convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which CrossCurrencySwap does not pass"),
    ("cap bus252", lambda: I.PyCapFloor(D0, D1, convention="bus252").npv(CURVE, CURVE),
     ValueError, r"^convention 'bus252' needs a calendar, which PyCapFloor does not pass"),
    ("cap 30e/360isda caplet to february's end",
     lambda: I.PyCapFloor(date(2024, 11, 29), date(2025, 5, 30), frequency="q",
                          convention="30e/360isda").cashflows(CURVE, CURVE),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"PyCapFloor does not pass$"),
    # Composite and fitted curves answer their queries as their members and models do.
    ("composite of a bus252 discount curve, rate",
     lambda: C.CompositeCurve([BUS252_CURVE, CURVE]).zero_rate(D0, D1),
     ValueError, r"^convention 'bus252' needs a calendar, which zero_rate does not pass to its "
     r"year fractions$"),
    ("composite of 30e/360isda line curves, rate to february's end",
     lambda: C.CompositeCurve([C.LineCurve({D0: 0.02, D1: 0.03}), C.LineCurve(
         {D0: 0.01, D1: 0.01}, convention="30e/360isda")]).forward_rate(D0, FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"forward_rate does not pass$"),
    ("fitted bond curve bus252",
     lambda: C.FittedBondCurve([FIXED_BOND], [100.0], D0, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which FittedBondCurve does not pass to "
     r"its year fractions$"),
    ("fitted bond curve 30e/360isda settled on february's end",
     lambda: C.FittedBondCurve([FIXED_BOND], [100.0], FEB_END, convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"FittedBondCurve does not pass$"),
    ("fitted smith-wilson 30e/360isda maturity on february's end",
     lambda: C.FittedBondCurve(
         [I.PyBondInstrument("fixed", D0, FEB_END_2027, coupon=0.03), FIXED_BOND], [100.0, 100.0],
         D0, "SW", ufr=0.04, alpha=0.1, convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2027-02-28\), which "
     r"FittedBondCurve does not pass$"),
    ("fitted bond curve 30e/360isda discount factor at february's end",
     lambda: C.FittedBondCurve([FIXED_BOND], [100.0], D0, convention="30e/360isda")
     .discount_factor(FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"discount_factor does not pass$"),
    # The solver values its instruments natively: it refuses their own year fractions when built
    # or read, and the curves' at iterate.
    ("solver deposit bus252",
     lambda: S.PySolver([CURVE], [(I.PyDeposit(D0, D1, convention="bus252"), 3.0, 0, "dep")]),
     ValueError, r"^Instrument 'dep': convention 'bus252' needs a calendar, which PyDeposit does "
     r"not pass to its year fractions$"),
    ("solver credit default swap 30e/360isda premium to february's end",
     lambda: S.PySolver([CURVE], [{"instrument": I.CreditDefaultSwap(
         date(2024, 11, 29), date(2025, 5, 30), "q", convention="30e/360isda"), "target": 0.0,
         "label": "cds"}]),
     ValueError, r"^Instrument 'cds': convention '30e/360isda' needs a termination date .*"
     r"\(2025-02-28\), which CreditDefaultSwap does not pass$"),
    ("solver document deposit bus252",
     lambda: solver_document(I.PyDeposit(D0, D1), lambda p: p.update(convention="Bus252")),
     ValueError, r"^Instrument 'i': convention 'bus252' needs a calendar, which PyDeposit does "
     r"not pass"),
    ("solver delta of a 30e/360isda fra to february's end",
     lambda: S.PySolver([CURVE], [(I.PyDeposit(D0, D1), 3.0)]).delta(I.PyForwardRateAgreement(
         D0, FEB_END, fixed_rate=3.0, convention="30e/360isda"), [[1.0]]),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"PyForwardRateAgreement does not pass$"),
    ("solver on a bus252 line curve",
     lambda: S.PySolver([C.LineCurve({D0: 0.02, D1: 0.03}, convention="bus252")],
                        [(I.PyDeposit(D0, D1), 3.0, 0, "d")]).iterate(),
     ValueError, r"^Instrument 'd': convention 'bus252' needs a calendar, which LineCurve does "
     r"not pass to its year fractions$"),
    ("solver delta on a bus252 curve forecasting a swap",
     lambda: S.PySolver([BUS252_CURVE], [(I.PyDeposit(D0, D1), 3.0)]).delta(
         I.PyInterestRateSwap(D0, date(2027, 1, 6), "q", 3.0), [[1.0]]),
     ValueError, r"^convention 'bus252' needs a calendar, which DiscountCurve does not pass to "
     r"its year fractions$"),
    ("solver gamma on a bus252 curve forecasting a swap",
     lambda: S.PySolver([BUS252_CURVE], [(I.PyDeposit(D0, D1), 3.0)]).gamma(
         I.PyInterestRateSwap(D0, date(2027, 1, 6), "q", 3.0), [[1.0]]),
     ValueError, r"^convention 'bus252' needs a calendar, which DiscountCurve does not pass"),
    ("bootstrap of a bus252 line curve",
     lambda: S.bootstrap([C.LineCurve({D0: 0.02, D1: 0.03}, convention="bus252")],
                         [{"instrument": I.PyDeposit(D0, date(2025, 7, 7)), "target": 0.03,
                           "label": "b"},
                          {"instrument": I.PyDeposit(D0, D1), "target": 0.03, "label": "c"}], 0),
     ValueError, r"^Instrument 'b': convention 'bus252' needs a calendar, which LineCurve does "
     r"not pass to its year fractions$"),
    ("bootstrap deposit bus252",
     lambda: S.bootstrap([CURVE], [{"instrument": I.PyDeposit(D0, D1, convention="bus252"),
                                    "target": 3.0, "label": "b"}], 0),
     ValueError, r"^Instrument 'b': convention 'bus252' needs a calendar, which PyDeposit does "
     r"not pass"),
    # A curve whose queries need a calendar or a termination date, inside another valuation.
    ("cds on a bus252 credit curve",
     lambda: I.CreditDefaultSwap(D0, date(2027, 1, 6), "q").npv(
         CURVE, C.CreditImpliedCurve({D0: 0.02}, convention="bus252")),
     ValueError, r"^convention 'bus252' needs a calendar, which CreditImpliedCurve does not pass "
     r"to its year fractions$"),
    ("irs forecasting on a bus252 discount curve",
     lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "q", 3.0).npv(BUS252_CURVE),
     ValueError, r"^convention 'bus252' needs a calendar, which DiscountCurve does not pass"),
    ("irs forecasting on a composite of a bus252 curve",
     lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "q", 3.0).npv(
         [C.CompositeCurve([BUS252_CURVE]), CURVE]),
     ValueError, r"^convention 'bus252' needs a calendar, which CompositeCurve does not pass"),
    ("frn forecasting on a 30e/360isda curve to february's end",
     lambda: I.PyBondInstrument("frn", date(2024, 11, 28), date(2025, 5, 28), frequency="q",
                                settlement_days=0).npv(ISDA_CURVE),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"DiscountCurve does not pass$"),
    ("float period on a bus252 line curve",
     lambda: CF.FloatPeriod(D0, D1, D1, 1e6, WEEKENDS).npv(
         C.LineCurve({D0: 0.02, D1: 0.03}, convention="bus252")),
     ValueError, r"^convention 'bus252' needs a calendar, which LineCurve does not pass"),
    ("xcs forecasting on a bus252 curve",
     lambda: xcs("EUR", "USD").npv(CURVE, BUS252_CURVE, CURVE, CURVE, EURUSD),
     ValueError, r"^convention 'bus252' needs a calendar, which DiscountCurve does not pass"),
    ("ir-implied curve over a bus252 line curve",
     lambda: C.IRImpliedCurve(C.LineCurve({D0: 0.02, D1: 0.03}, convention="bus252"), D0,
                              ["1Y"], WEEKENDS),
     ValueError, r"^convention 'bus252' needs a calendar, which LineCurve does not pass to its "
     r"year fractions$"),
    ("bucket delta of a swap on a bus252 ir-implied curve",
     lambda: C.IRImpliedCurve(CURVE, D0, ["1Y", "2Y"], WEEKENDS, convention="bus252")
     .bucket_delta(I.PyInterestRateSwap(D0, date(2027, 1, 6), "q", 3.0)),
     ValueError, r"^convention 'bus252' needs a calendar, which IRImpliedCurve does not pass to "
     r"its year fractions$"),
    ("ir-implied bucket delta of a bus252 deposit",
     lambda: C.IRImpliedCurve(CURVE, D0, ["1Y"], WEEKENDS).bucket_delta(
         I.PyDeposit(D0, D1, 0.03, convention="bus252")),
     ValueError, r"^convention 'bus252' needs a calendar, which PyDeposit does not pass"),
    # The rates instruments: the swaps refuse when built (a calendar given for the schedule
    # does not reach the year fractions); the others when a figure takes the year fraction.
    ("irs bus252 with a calendar",
     lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "q", 3.0, convention="bus252",
                                  calendar="tgt"),
     ValueError, r"^convention 'bus252' needs a calendar, which PyInterestRateSwap does not pass "
     r"to its year fractions$"),
    ("irs float 30e/360isda coupon to february's end",
     lambda: I.PyInterestRateSwap(date(2024, 11, 29), date(2025, 5, 30), "q", 3.0,
                                  float_convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date for a year fraction ending "
     r"on the last day of February \(2025-02-28\), which PyInterestRateSwap does not pass$"),
    ("ois float bus252",
     lambda: I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0, float_convention="bus252",
                                      calendar=WEEKENDS),
     ValueError, r"^convention 'bus252' needs a calendar, which PyOvernightIndexedSwap does not "
     r"pass"),
    ("ois fixed 30e/360isda coupon to february's end",
     lambda: I.PyOvernightIndexedSwap(date(2024, 11, 29), date(2025, 5, 30), "q", 3.0,
                                      convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"PyOvernightIndexedSwap does not pass$"),
    ("sbs leg 2 bus252",
     lambda: I.PySingleBasisSwap(D0, date(2027, 1, 6), leg2_convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which PySingleBasisSwap does not pass"),
    ("zcs fixed bus252",
     lambda: I.PyZeroCouponSwap(D0, date(2027, 1, 6), 3.0, convention="bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which PyZeroCouponSwap does not pass"),
    ("zcs float 30e/360isda to february's end",
     lambda: I.PyZeroCouponSwap(D0, FEB_END_2027, 3.0, float_convention="30e/360isda"),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2027-02-28\), which "
     r"PyZeroCouponSwap does not pass$"),
    ("fra bus252 npv",
     lambda: I.PyForwardRateAgreement(D0, D1, fixed_rate=3.0, convention="bus252").npv(CURVE),
     ValueError, r"^convention 'bus252' needs a calendar, which PyForwardRateAgreement does not "
     r"pass to its year fractions$"),
    ("fra 30e/360isda cashflows to february's end",
     lambda: I.PyForwardRateAgreement(D0, FEB_END, convention="30e/360isda").cashflows(CURVE),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"PyForwardRateAgreement does not pass$"),
    ("deposit bus252 rate",
     lambda: I.PyDeposit(D0, D1, convention="bus252").rate(CURVE),
     ValueError, r"^convention 'bus252' needs a calendar, which PyDeposit does not pass to its "
     r"year fractions$"),
    ("deposit 30e/360isda npv to february's end",
     lambda: I.PyDeposit(D0, FEB_END, 0.03, convention="30e/360isda").npv(CURVE),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"PyDeposit does not pass$"),
    ("deposit bus252 cashflows",
     lambda: I.PyDeposit(D0, D1, 0.03, convention="bus252").cashflows(CURVE),
     ValueError, r"^convention 'bus252' needs a calendar, which PyDeposit does not pass"),
    ("ir future bus252 npv",
     lambda: I.PyIRFuture(D0, D1, 97.0, convention="bus252").npv(CURVE),
     ValueError, r"^convention 'bus252' needs a calendar, which PyIRFuture does not pass to its "
     r"year fractions$"),
    ("ir future 30e/360isda cashflows to february's end",
     lambda: I.PyIRFuture(D0, FEB_END, 97.0, convention="30e/360isda").cashflows(CURVE),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"PyIRFuture does not pass$"),
    # A credit default swap takes every premium period's year fraction in its valuations, and
    # the one to `today` of the period running on it in accrued and jtd.
    ("cds bus252 npv",
     lambda: I.CreditDefaultSwap(D0, date(2027, 1, 6), "q", convention="bus252").npv(
         CURVE, HAZARD),
     ValueError, r"^convention 'bus252' needs a calendar, which CreditDefaultSwap does not pass "
     r"to its year fractions$"),
    ("cds 30e/360isda premium to february's end",
     lambda: I.CreditDefaultSwap(date(2024, 11, 29), date(2025, 5, 30), "q",
                                 convention="30e/360isda").cashflows(CURVE, HAZARD),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"CreditDefaultSwap does not pass$"),
    ("cds bus252 accrued",
     lambda: I.CreditDefaultSwap(D0, date(2027, 1, 6), "q", convention="bus252").accrued(
         date(2025, 3, 3)),
     ValueError, r"^convention 'bus252' needs a calendar, which CreditDefaultSwap does not pass"),
    ("cds 30e/360isda jtd on february's end",
     lambda: I.CreditDefaultSwap(D0, date(2027, 1, 6), "q", convention="30e/360isda").jtd(FEB_END),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2025-02-28\), which "
     r"CreditDefaultSwap does not pass$"),
    # A swap whose last premium period ended by the discount curve's first date has no premium
    # left to divide its protection by: it has no par spread.
    *[(f"cds ended by today {figure}",
       lambda figure=figure: getattr(I.CreditDefaultSwap(date(2024, 1, 5), D0, "q"), figure)(
           CURVE, HAZARD),
       ValueError, r"^the last premium period ends on 2025-01-06, on or before the discount "
       r"curve's first date 2025-01-06: nothing is left to price, so the swap has no par spread$")
      for figure in ("rate", "spread", "to_upfront_spread")],
    # The solver refuses it in the same words, naming the entry, wherever it takes its quote.
    ("solver iterating a cds ended by today", lambda: credit_solver().iterate(),
     ValueError, ENDED_ENTRY),
    ("solver document iterating a cds ended by today",
     lambda: S.PySolver.from_json(credit_solver().to_json()).iterate(), ValueError, ENDED_ENTRY),
    *[(f"solver {risk} beside a cds ended by today",
       lambda risk=risk: getattr(credit_solver(), risk)(LIVE_CDS, IDENTITY3),
       ValueError, ENDED_ENTRY) for risk in ("delta", "gamma")],
    # So does it a swap whose coupons are all paid before today, in the words of its rate.
    *[(f"solver {call} of a swap ended by today",
       lambda call=call: getattr(S.PySolver([CURVE], [
           {"instrument": I.PyInterestRateSwap(date(2023, 1, 4), date(2024, 1, 4)), "target": 3.0,
            "label": "old"}]), call)(*([] if call == "iterate" else [FIXED_BOND, [[1.0]]])),
       ValueError, r"^Instrument 'old': the last fixed coupon is paid on 2024-01-04, before the "
       r"discount curve's first date 2025-01-06: nothing is left to price, so the swap has no "
       r"par rate$") for call in ("iterate", "delta", "gamma")],
    ("solver iterating a cross-currency swap ended by today",
     lambda: S.PySolver([CURVE], [
         {"instrument": I.CrossCurrencySwap(date(2023, 1, 4), date(2024, 1, 4)), "target": 0.0,
          "leg2_disc_curve_idx": 0, "label": "old"}], fx_rates=EURUSD).iterate(),
     ValueError, r"^Instrument 'old': the last leg2 coupon is paid on 2024-01-04, before the "
     r"discount curve's first date 2025-01-06: nothing is left to price, so the swap has no "
     r"par spread$"),
    ("bootstrap of a cds ended by today",
     lambda: S.bootstrap([CURVE, HAZARD], [
         {"instrument": c, "target": t, "forecast_curve_idx": 1, "label": label}
         for c, t, label in ((ENDED_CDS, 90.0, "old"), (LIVE_CDS, 100.0, "5y"))], 1),
     ValueError, ENDED_ENTRY),
    # A swap whose coupons are all paid before the discount curve's first date has nothing left
    # to divide by: no par rate or spread.
    *[(f"swap ended by today {name}", call, ValueError,
       rf"^the last {coupon} is paid on {paid}, before the discount curve's first date "
       rf"2025-01-06: nothing is left to price, so the swap has no par {figure}$")
      for name, call, coupon, paid, figure in [
          ("irs rate", lambda: I.PyInterestRateSwap(date(2023, 1, 4), date(2024, 1, 4)).rate(CURVE),
           "fixed coupon", "2024-01-04", "rate"),
          ("ois spread", lambda: I.PyOvernightIndexedSwap(
              date(2023, 1, 4), date(2025, 1, 2), "q", payment_lag=1).spread(CURVE),
           "overnight coupon", "2025-01-03", "spread"),
          ("sbs rate", lambda: I.PySingleBasisSwap(date(2023, 1, 4), date(2024, 1, 4)).rate(CURVE),
           "leg2 coupon", "2024-01-04", "spread"),
          ("zcs spread", lambda: I.PyZeroCouponSwap(date(2023, 1, 4), date(2025, 1, 5)).spread(
              CURVE), "fixed coupon", "2025-01-05", "rate"),
          ("ndirs rate", lambda: I.NDIRS(
              date(2023, 1, 4), date(2024, 1, 4), "a", 3.0, 1e6, "act360", "act360",
              "rfr_payment_delay", 0.0, "EUR", "eurusd", "USD").rate(CURVE, CURVE, CURVE, EURUSD),
           "fixed coupon", "2024-01-04", "rate"),
          ("ndirs spread", lambda: I.NDIRS(
              date(2023, 1, 4), date(2024, 1, 4), "a", 3.0, 1e6, "act360", "act360",
              "rfr_payment_delay", 0.0, "EUR", "eurusd", "USD").spread(CURVE, CURVE, CURVE,
                                                                       EURUSD),
           "overnight coupon", "2024-01-04", "spread"),
          ("xcs rate", lambda: I.CrossCurrencySwap(date(2023, 1, 4), date(2024, 1, 4)).rate(
              CURVE, CURVE, CURVE, CURVE, EURUSD, "leg1"), "leg1 coupon", "2024-01-04",
           "spread"),
          ("ndxcs spread", lambda: I.NDXCS(date(2023, 1, 4), date(2024, 1, 4), "q", "EUR",
                                           "USD").spread(CURVE, CURVE, CURVE, CURVE, EURUSD),
           "leg2 coupon", "2024-01-04", "spread")]],
    # A swap of notional 0 is worth 0 whatever its rates: its par rate or spread would divide 0
    # by an annuity of 0. So is one whose coupons left to price are all amortized to 0.
    *[(f"swap of notional 0 {name}", call, ValueError,
       rf"^every {coupon} left to price has notional 0, so the swap has no par {figure}$")
      for name, call, coupon, figure in [
          ("irs rate", lambda: I.PyInterestRateSwap(D0, D2027, "a", 3.0, notional=0.0).rate(CURVE),
           "fixed coupon", "rate"),
          ("irs spread", lambda: I.PyInterestRateSwap(D0, D2027, "a", 3.0, notional=0.0).spread(
              CURVE), "overnight coupon", "spread"),
          ("ois rate", lambda: I.PyOvernightIndexedSwap(D0, D2027, "a", 3.0, notional=0.0).rate(
              CURVE), "fixed coupon", "rate"),
          ("zcs rate", lambda: I.PyZeroCouponSwap(D0, D2027, 3.0, notional=0.0).rate(CURVE),
           "fixed coupon", "rate"),
          ("zcs spread", lambda: I.PyZeroCouponSwap(D0, D2027, 3.0, notional=0.0).spread(CURVE),
           "fixed coupon", "rate"),
          ("sbs rate", lambda: I.PySingleBasisSwap(D0, D2027, notional=0.0).rate(CURVE),
           "leg2 coupon", "spread"),
          ("ndirs rate", lambda: I.NDIRS(
              D0, D2027, "a", 3.0, 0.0, "act360", "act360", "rfr_payment_delay", 0.0, "usd",
              "usdbrl", "BRL").rate(CURVE, CURVE, CURVE, USDBRL), "fixed coupon", "rate"),
          ("ndirs spread", lambda: I.NDIRS(
              D0, D2027, "a", 3.0, 0.0, "act360", "act360", "rfr_payment_delay", 0.0, "usd",
              "usdbrl", "BRL").spread(CURVE, CURVE, CURVE, USDBRL), "overnight coupon", "spread"),
          ("xcs leg2 rate", lambda: I.CrossCurrencySwap(
              D0, D2027, leg1_currency="EUR", leg2_currency="USD", leg2_notional=0.0).rate(
              CURVE, CURVE, CURVE, CURVE, EURUSD), "leg2 coupon", "spread"),
          ("xcs leg1 rate", lambda: I.CrossCurrencySwap(
              D0, D2027, leg1_currency="EUR", leg2_currency="USD", leg1_notional=0.0).rate(
              CURVE, CURVE, CURVE, CURVE, EURUSD, "leg1"), "leg1 coupon", "spread"),
          ("ndxcs spread", lambda: I.NDXCS(D0, D2027, "q", "EUR", "USD", leg2_notional=0.0).spread(
              CURVE, CURVE, CURVE, CURVE, EURUSD), "leg2 coupon", "spread"),
          ("irs amortized to 0 after its paid coupon", lambda: I.PyInterestRateSwap(
              date(2023, 1, 4), date(2027, 1, 4), "a", 3.0,
              amortization=[1e6, 0.0, 0.0, 0.0]).rate(CURVE), "fixed coupon", "rate")]],
    # A zero-coupon swap's par rate k makes its fixed amount, grown by (1 + k / 100)^dcf, offset
    # the rest of its value: no rate gives a growth at or below 0, nor one past the floats.
    *[(f"zcs {figure} {what}", lambda figure=figure, end=end, kw=kw: getattr(
        I.PyZeroCouponSwap(D0, end, **kw), figure)(CURVE), ValueError,
       r"^no fixed rate gives the swap a value of 0: the rest of it is worth " + rest +
       r", which the fixed amount offsets at a growth \(1 \+ rate / 100\)\^" + growth + ", and " +
       words + "$")
      for figure in ("rate", "spread")
      for what, end, kw, rest, growth, words in [
          ("of a spread of -100 percent over two years", D2027, dict(spread=-100.0),
           r"-1769381\.6233015247", r"2\.0277777777777777 of -0\.9344801988553524",
           "a growth must be above 0"),
          ("of a spread of -50000 percent over a night", date(2025, 1, 7), dict(spread=-5e4),
           r"-1388596\.9836604483", r"0\.002777777777777778 of -0\.38876668541062265",
           "a growth must be above 0"),
          ("whose rate overflows", date(2025, 1, 7), dict(spread=3e5),
           r"8332437\.22178111", r"0\.002777777777777778 of 9\.333455536811599",
           "no finite rate gives it")]],
    *[(f"cds of notional 0 {figure}",
       lambda figure=figure: getattr(I.CreditDefaultSwap(D0, D2027, "q", notional=0.0), figure)(
           CURVE, HAZARD),
       ValueError, rf"^notional is 0, so the swap has no {words}$")
      for figure, words in [("rate", "par spread"), ("spread", "par spread"),
                            ("to_upfront_spread", "par spread"), ("upfront", "upfront")]],
    # The solver refuses such an entry, naming it, wherever it takes its quote.
    *[(f"solver {call} of a swap of notional 0",
       lambda call=call: getattr(S.PySolver([CURVE], [
           {"instrument": I.PyOvernightIndexedSwap(D0, D2027, "a", 3.0, notional=0.0),
            "target": 3.0, "label": "zero"}]), call)(*([] if call == "iterate" else
                                                       [FIXED_BOND, [[1.0]]])),
       ValueError, r"^Instrument 'zero': every fixed coupon left to price has notional 0, so the "
       r"swap has no par rate$") for call in ("iterate", "delta", "gamma")],
    ("solver document iterating a swap of notional 0",
     lambda: S.PySolver.from_json(solver_of(I.PyZeroCouponSwap(D0, D1, notional=0.0)).to_json()
                                  ).iterate(),
     ValueError, r"^Instrument 'i': every fixed coupon left to price has notional 0, so the swap "
     r"has no par rate$"),
    # A search for a node at which a zero-coupon swap has no par rate says why, naming it.
    ("bootstrap of a zcs with no par rate in its bracket",
     lambda: S.bootstrap([C.DiscountCurve({D0: 1.0, date(2030, 1, 6): 0.8})], [
         {"instrument": I.PyZeroCouponSwap(D0, D2027, spread=-100.0), "target": 3.0,
          "label": "z"}], 0, bracket_low=0.2, bracket_high=1.5),
     ValueError, r"^Bootstrap node 0 \(z\) failed: Brent's method did not converge after \d+ "
     r"iterations \(\|f\(b\)\|=NaN\); the search tried node values at which the instrument has "
     r"no rate \(at 0\.2: no fixed rate gives the swap a value of 0: the rest of it is worth "
     r"-591594\.4192080824, which the fixed amount offsets at a growth \(1 \+ rate / 100\)\^"
     r"2\.0277777777777777 of -0\.1257940659432797, and a growth must be above 0\)$"),
    ("bootstrap of a cds of notional 0",
     lambda: S.bootstrap([CURVE, HAZARD], [
         {"instrument": I.CreditDefaultSwap(D0, D2027, "q", notional=n), "target": 100.0,
          "forecast_curve_idx": 1, "label": label} for n, label in ((1e7, "2y"), (0.0, "zero"))],
         1),
     ValueError, r"^Instrument 'zero': notional is 0, so the swap has no par spread$"),
    # Amortization lists of another length than the schedule's periods.
    ("swap amortization too short",
     lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "a", 3.0, amortization=[1e6]),
     ValueError, r"^amortization must hold one notional per schedule period: got 1 notionals for "
     r"2 periods$"),
    ("swap fixed amortization too long",
     lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "a", 3.0,
                                  fixed_amortization=[1e6, 1e6, 1e6]),
     ValueError, r"^fixed_amortization must hold one notional per schedule period: got 3 "
     r"notionals for 2 periods$"),
    ("ois float amortization too short",
     lambda: I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0, float_amortization=[1e6]),
     ValueError, r"^float_amortization must hold one notional per schedule period: got 1 "
     r"notionals for 2 periods$"),
    ("ndirs amortization too short", lambda: I.NDIRS(
        D0, date(2027, 1, 6), "q", 3.0, 1e6, "act360", "act360", "rfr_payment_delay", 0.0, "usd",
        "usdbrl", "BRL", amortization=[1e6]),
     ValueError, r"^amortization must hold one notional per schedule period: got 1 notionals for "
     r"8 periods$"),
    ("fixed leg amortization too long",
     lambda: CF.FixedLeg(K.Schedule(D0, date(2027, 1, 6), "a"), 3.0, 1e6,
                         amortization=[1e6, 1e6, 1e6]),
     ValueError, r"^amortization must hold one notional per schedule period: got 3 notionals for "
     r"2 periods$"),
    ("float leg amortization too short",
     lambda: CF.FloatLeg(K.Schedule(D0, date(2027, 1, 6), "a"), 1e6, K.BusinessCalendar("tgt"),
                         amortization=[1e6]),
     ValueError, r"^amortization must hold one notional per schedule period: got 1 notionals for "
     r"2 periods$"),
    # Documents read back: refused as the constructors and valuations refuse their fields.
    ("nelson-siegel document tau zero",
     lambda: curve_document(C.NelsonSiegel(0.04, -0.02, 0.02, 2.0, D0), tau=0.0),
     ValueError, r"^tau must be positive, got 0 at line 1 column \d+$"),
    ("svensson document tau2 negative",
     lambda: curve_document(C.NelsonSiegelSvensson(0.04, -0.02, 0.02, 0.01, 2.0, 5.0, D0),
                            tau2=-1.0),
     ValueError, r"^tau2 must be positive at line 1 column \d+$"),
    ("smith-wilson document without maturities",
     lambda: curve_document(C.SmithWilson([D1], [0.03], 0.04, 0.1, D0), maturities=[], zeta=[]),
     ValueError, r"^Must provide at least one market point at line 1 column \d+$"),
    # Weights that no fit gives: discount factors at or below 0 at a maturity or far beyond.
    ("smith-wilson document weights below 0 at a maturity",
     lambda: curve_document(C.SmithWilson([D1], [0.03], 0.04, 0.1, D0), zeta=[-200.0]),
     ValueError, r"^zeta: the weights give a discount factor of -0\.76\d+ at maturities\[0\] 1: a "
     r"Smith-Wilson curve's discount factors must be above 0 at line 1 column \d+$"),
    ("smith-wilson document weights below 0 far beyond the last maturity",
     lambda: curve_document(C.SmithWilson([D1], [0.03], 0.04, 0.1, D0), zeta=[-20.0]),
     ValueError, r"^zeta: the weights give discount factors that reach 0 or below after the last "
     r"maturity \(exp\(ufr t\) DF\(t\) tends to -0\.92\d+\): a Smith-Wilson curve's discount "
     r"factors must be above 0 at line 1 column \d+$"),
    ("smith-wilson rates whose extrapolation turns negative",
     lambda: C.SmithWilson([D1, date(2027, 1, 6), date(2030, 1, 6)], [0.3, 0.3, 0.3], 0.042, 0.1,
                           D0),
     ValueError, r"^zeta: the weights give discount factors that reach 0 or below after the last "
     r"maturity \(exp\(ufr t\) DF\(t\) tends to -0\.51\d+\): a Smith-Wilson curve's discount "
     r"factors must be above 0$"),
    # The factor is checked between the market points too, where it can turn below 0 though it
    # is above 0 at each of them and far beyond.
    ("smith-wilson rates whose curve turns negative before the first market date",
     lambda: C.SmithWilson([D1, date(2027, 1, 6), date(2028, 1, 6), date(2030, 1, 6)],
                           [0.02, 0.022, 0.024, 0.025], 2.0, 0.1, D0),
     ValueError, r"^zeta: the weights give a discount factor of -11\.4\d+ at time 0\.55\d+, between "
     r"the base date and maturities\[0\] 1: a Smith-Wilson curve's discount factors must be above "
     r"0$"),
    ("smith-wilson document weights below 0 between maturities",
     lambda: curve_document(C.SmithWilson([D1, date(2027, 1, 6), date(2030, 1, 6)],
                                          [0.03, 0.03, 0.03], 0.04, 0.1, D0),
                            zeta=[-237.0, -119.0, 110.0]),
     ValueError, r"^zeta: the weights give a discount factor of -0\.065\d+ at time 3\.19\d+, "
     r"between maturities\[1\] 2 and maturities\[2\] 5\.0027\d+: a Smith-Wilson curve's "
     r"discount factors must be above 0 at line 1 column \d+$"),
    ("smith-wilson document alpha zero",
     lambda: curve_document(C.SmithWilson([D1], [0.03], 0.04, 0.1, D0), alpha=0.0),
     ValueError, r"^alpha must be positive at line 1 column \d+$"),
    # Maturities no fit gives, as the constructor refuses their dates: a singular system.
    ("smith-wilson document maturity zero",
     lambda: curve_document(C.SmithWilson([D1, D2027], [0.03, 0.03], 0.04, 0.1, D0),
                            maturities=[0.0, 2.0]),
     ValueError, r"^maturities\[0\] is 0: a market point needs a time other than 0 at line 1 "
     r"column \d+$"),
    ("smith-wilson document maturity twice",
     lambda: curve_document(C.SmithWilson([D1, D2027], [0.03, 0.03], 0.04, 0.1, D0),
                            maturities=[1.0, 1.0]),
     ValueError, r"^maturities\[0\] and maturities\[1\] are both 1: market points need distinct "
     r"times at line 1 column \d+$"),
    ("smith-wilson document bus252",
     lambda: curve_document(C.SmithWilson([D1], [0.03], 0.04, 0.1, D0), convention="Bus252"),
     ValueError, r"^convention 'bus252' needs a calendar, which SmithWilson does not pass to its "
     r"year fractions at line 1 column \d+$"),
    # A maturity that regenerates as 2026-02-28, whose rate the refit takes first.
    ("smith-wilson 30e/360isda document shifted onto february's end",
     lambda: curve_document(C.SmithWilson([D1], [0.03], 0.04, 0.1, D0),
                            convention="ThirtyE360ISDA", maturities=[418.5 / 365.25]).shift(1.0),
     ValueError, r"^convention '30e/360isda' needs a termination date .*\(2026-02-28\), which "
     r"SmithWilson does not pass$"),
    # A hazard rate below zero makes the survival probability rise.
    ("credit curve hazard negative", lambda: C.CreditImpliedCurve({D0: 0.02, D1: -0.5}),
     ValueError, r"^nodes \(hazard rates\) must be finite and at least zero: the value on "
     r"2026-01-06 is -0.5$"),
    ("credit curve document hazard negative",
     lambda: curve_document(HAZARD, nodes={str(D0): -0.001, "2030-01-06": 0.02}),
     ValueError, r"^nodes \(hazard rates\) must be finite and at least zero: the value on "
     r"2025-01-06 is -0.001 at line 1 column \d+$"),
    ("credit curve shifted below zero", lambda: HAZARD.shift(-250.0),
     ValueError, r"^nodes \(hazard rates\) must be finite and at least zero: the value on "
     r"2025-01-06 is -0.005000000000000001$"),
    ("ndxcs document without nd_leg",
     lambda: solver_document(I.NDXCS(D0, date(2027, 1, 6)), lambda d: d.pop("nd_leg"),
                             fx_rates=F.FXRates({"usdbrl": 5.0}, D0)),
     ValueError, r"^NDXCS requires nd_leg at line 1 column \d+$"),
    ("ndirs document without pair",
     lambda: solver_document(ndirs(), lambda d: d.pop("pair"),
                             fx_rates=F.FXRates({"usdbrl": 5.0}, D0)),
     ValueError, r"^NDIRS requires pair at line 1 column \d+$"),
    ("ndf document without settlement currency",
     lambda: solver_document(ndf("USD"), lambda d: d.update(settlement_currency=None),
                             fx_rates=EURUSD),
     ValueError, r"^NDF requires settlement_currency at line 1 column \d+$"),
    ("ndirs document settlement currency not a code",
     lambda: solver_document(ndirs(), lambda d: d.update(settlement_currency="usd "),
                             fx_rates=F.FXRates({"usdbrl": 5.0}, D0)),
     ValueError, r"^settlement_currency must be a 3-character currency code, got 'usd ' at line 1 "
     r"column \d+$"),
    ("swap document lookback out of the date range",
     lambda: solver_document(I.PyInterestRateSwap(D0, date(2027, 1, 6), "a", 3.0),
                             lambda d: [p.update(fixing_method={"RFRLookback": 2**31 - 1})
                                        for p in d["float_leg"]["periods"]]),
     ValueError, r"^lookback moves 2025-01-06 by -2147483647 business days, outside the dates "
     r"0001-01-01 to 9999-12-31 at line 1 column \d+$"),
    ("bond document ex-dividend days out of the date range",
     lambda: solver_document(I.PyBondInstrument("fixed", D0, date(2027, 1, 6), coupon=0.03,
                                                frequency="a"),
                             lambda d: d.update(ex_div_days=2**31 - 1)),
     ValueError, r"^ex_div_days moves 2026-01-06 by -2147483647 business days, outside the dates "
     r"0001-01-01 to 9999-12-31 at line 1 column \d+$"),
    ("basis swap document without periods",
     lambda: solver_document(I.PySingleBasisSwap(D0, date(2027, 1, 6)),
                             lambda d: [d[leg]["periods"].clear() for leg in ("leg1", "leg2")]),
     ValueError, r"^leg1.periods and leg2.periods are both empty: a SingleBasisSwap needs at "
     r"least one period at line 1 column \d+$"),
    ("credit default swap document without periods",
     lambda: solver_document(I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
                             lambda d: [d[leg]["periods"].clear()
                                        for leg in ("premium_leg", "protection_leg")]),
     ValueError, r"^premium_leg.periods and protection_leg.periods are both empty: a "
     r"CreditDefaultSwap needs at least one period at line 1 column \d+$"),
    # A swap's constructor builds each leg with a period: a document with one leg empty is none.
    *[(f"{kind} document with {leg} empty",
       lambda make=make, leg=leg, kw=kw: solver_document(
           make(), lambda d: (d[leg] if "periods" in d[leg] else next(iter(d[leg].values())))[
               "periods"].clear(), **kw),
       ValueError, rf"^{leg}.periods is empty: an? {kind} needs at least one period in each leg "
       r"at line 1 column \d+$")
      for kind, leg, make, kw in [
          ("SingleBasisSwap", "leg2", lambda: I.PySingleBasisSwap(D0, date(2027, 1, 6)), {}),
          ("SingleBasisSwap", "leg1", lambda: I.PySingleBasisSwap(D0, date(2027, 1, 6)), {}),
          ("CreditDefaultSwap", "premium_leg",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"), {}),
          ("CreditDefaultSwap", "protection_leg",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"), {}),
          ("InterestRateSwap", "fixed_leg",
           lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "a", 3.0), {}),
          ("InterestRateSwap", "float_leg", ndirs, {"fx_rates": F.FXRates({"usdbrl": 5.0}, D0)}),
          ("OvernightIndexedSwap", "float_leg",
           lambda: I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0), {}),
          ("CrossCurrencySwap", "leg2", lambda: xcs("EUR", "USD"), {"fx_rates": EURUSD}),
          ("CrossCurrencySwap", "leg1", lambda: I.NDXCS(D0, date(2027, 1, 6)),
           {"fx_rates": F.FXRates({"usdbrl": 5.0}, D0)})]],
    ("swap document without periods",
     lambda: solver_document(I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0),
                             lambda d: [d[leg]["periods"].clear()
                                        for leg in ("fixed_leg", "float_leg")]),
     ValueError, r"^fixed_leg.periods and float_leg.periods are both empty: an "
     r"OvernightIndexedSwap needs at least one period at line 1 column \d+$"),
    # A document holds what its constructor would refuse: refused when read, with the
    # constructor's message, before a valuation meets it.
    ("asset swap document at market value without a dirty price",
     lambda: solver_document(I.PyAssetSwap(FIXED_BOND, asw_type="market_value", dirty_price=101.0),
                             lambda d: d.update(dirty_price=None)),
     ValueError, r"^dirty_price is required for non_par \(market_value\) asset swap at line 1 "
     r"column \d+$"),
    ("capped/floored note document without cap or floor",
     lambda: solver_document(I.PyBondInstrument("capped_floored", D0, D2027, cap_rate=0.05, vol=0.2),
                             lambda d: payload(d).update(cap_rate=None)),
     ValueError, r"^CappedFloored requires at least one of cap_rate or floor_rate at line 1 "
     r"column \d+$"),
    ("capped/floored note document with a negative volatility",
     lambda: solver_document(I.PyBondInstrument("capped_floored", D0, D2027, cap_rate=0.05, vol=0.2),
                             lambda d: payload(d).update(vol=-0.2)),
     ValueError, r"^vol must not be negative, got -0\.2 at line 1 column \d+$"),
    # A zero-coupon bond accretes its issue price P towards its face value F at the yield
    # (F / P)^(1 / term) - 1: F / P must be finite and above 0, or both 0 (a bond of nothing).
    # A zero-coupon bond accretes its issue price P towards its face value F at the yield
    # (F / P)^(1 / term) - 1: F / P must be finite and above 0, or both 0 (a bond of nothing).
    *[(f"zero-coupon bond issued at {issue} for a face value of {face}{how}",
       lambda face=face, issue=issue, read=read: zero_coupon_bond(face, issue, read), ValueError,
       rf"^issue_price is {issue_text} and face_value is {face_text}: a zero-coupon bond accretes "
       r"from its issue price to its face value at a constant yield, so face_value / issue_price "
       r"must be finite and above 0, or both must be 0" + (r" at line 1 column \d+$" if read else "$"))
      for how, read in (("", False), (" (document)", True))
      for face, issue, face_text, issue_text in [
          (100.0, 0.0, "100", "0"), (100.0, -90.0, "100", "-90"), (-100.0, 90.0, "-100", "90"),
          (0.0, 90.0, "0", "90"), (100.0, 1e-320, "100", "1e-320")]],
    ("callable bond document without exercise entries",
     lambda: solver_document(I.PyCallableBond(FIXED_BOND, [(date(2028, 1, 6), 100.0)]),
                             lambda d: d.update(call_schedule=[])),
     ValueError, r"^CallableBondInstrument requires at least one call or put entry at line 1 "
     r"column \d+$"),
    ("bond document whose convention gives no period year fraction",
     lambda: solver_document(FIXED_BOND, lambda d: d.update(convention="Bus252")),
     ValueError, r"^convention: convention 'bus252' needs a calendar at line 1 column \d+$"),
    # Copies of one term that disagree: each figure reads one of them, so the document would
    # price an instrument that was never built. A document that to_json writes always agrees.
    *[(f"{kind} document whose {what} disagrees", lambda make=make, edit=edit: solver_document(
        make(), edit, fx_rates=EURUSD), ValueError, rf"^{message} at line 1 column \d+$")
      for kind, what, make, edit, message in [
          # Floating coupons read the stored year fraction: doubled, a residual moves fourfold.
          ("floating-rate note", "period year fraction",
           lambda: I.PyBondInstrument("frn", D0, D2027),
           lambda d: payload(d)["periods"][1].update(dcf=1.0082191780821916),
           r"periods\[1\]\.dcf is 1\.0082191780821916 but the convention gives "
           r"0\.5041095890410958 from 2025-07-06 to 2026-01-06"),
          ("fixed-rate bond", "period year fraction", lambda: FIXED_BOND,
           lambda d: payload(d)["periods"][0].update(dcf=0.5),
           r"periods\[0\]\.dcf is 0\.5 but the convention gives 0\.4958904109589041 from "
           r"2025-01-06 to 2025-07-06"),
          ("sub-period note", "sub-period year fraction",
           lambda: I.PyBondInstrument("sub_period_frn", D0, D2027, fixing_frequency="m"),
           lambda d: payload(d)["periods"][0]["sub_periods"][2].update(dcf=0.1),
           r"periods\[0\]\.sub_periods\[2\]\.dcf is 0\.1 but the convention gives "
           r"0\.08493150684931507 from 2025-03-06 to 2025-04-06"),
          ("PIK bond", "coupon", lambda: I.PyBondInstrument("pik", D0, D2027, coupon=0.06),
           lambda d: payload(d).update(coupon=0.07),
           r"periods\[0\]\.coupon_rate is 0\.06 but coupon is 0\.07"),
          ("PIK bond", "PIK fraction",
           lambda: I.PyBondInstrument("pik", D0, D2027, coupon=0.06, pik_fraction=0.5),
           lambda d: payload(d)["periods"][2].update(pik_fraction=1.0),
           r"periods\[2\]\.pik_fraction is 1 but pik_fraction is 0\.5"),
          ("amortizing bond", "coupon",
           lambda: I.PyBondInstrument("amortizing", D0, D2027, coupon=0.04, frequency="a",
                                      amortization_schedule=[(D1, 20.0)]),
           lambda d: payload(d).update(coupon=0.05),
           r"periods\[0\]\.coupon_rate is 0\.04 but coupon is 0\.05"),
          ("credit default swap", "period day count",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
           lambda d: d["protection_leg"]["periods"][3].update(convention="Act365F"),
           r'protection_leg\.periods\[3\]\.convention is "act365f" but '
           r'premium_leg\.periods\[0\]\.convention is "act360"'),
          ("credit default swap", "premium accrual",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
           lambda d: d["premium_leg"]["periods"][1].update(premium_accrued=False),
           r"premium_leg\.periods\[1\]\.premium_accrued is false but "
           r"premium_leg\.periods\[0\]\.premium_accrued is true"),
          ("interest-rate swap", "float period spread",
           lambda: I.PyInterestRateSwap(D0, D2027, "q", 3.0),
           lambda d: d["float_leg"]["periods"][2].update(spread=1.0),
           r"float_leg\.periods\[2\]\.spread is 1 but float_leg\.periods\[0\]\.spread is 0"),
          ("interest-rate swap", "fixed period rate",
           lambda: I.PyInterestRateSwap(D0, D2027, "q", 3.0),
           lambda d: d["fixed_leg"]["periods"][2].update(fixed_rate=3.5),
           r"fixed_leg\.periods\[2\]\.fixed_rate is 3\.5 but fixed_leg\.periods\[0\]\."
           r"fixed_rate is 3"),
          ("overnight swap", "period day count",
           lambda: I.PyOvernightIndexedSwap(D0, D2027, "a", 3.0),
           lambda d: d["fixed_leg"]["periods"][1].update(convention="Act365F"),
           r'fixed_leg\.periods\[1\]\.convention is "act365f" but fixed_leg\.periods\[0\]\.'
           r'convention is "act360"'),
          ("basis swap", "period spread", lambda: I.PySingleBasisSwap(D0, D2027),
           lambda d: d["leg2"]["periods"][1].update(spread=5.0),
           r"leg2\.periods\[1\]\.spread is 5 but leg2\.periods\[0\]\.spread is 0"),
          ("cross-currency swap", "leg-1 notional", lambda: xcs("EUR", "USD"),
           lambda d: d.update(leg1_notional=2e6),
           r"leg1\.periods\[0\]\.notional is 1000000 but leg1_notional is 2000000"),
          # The exchanges are made of the periods' notionals: a period alone differs from them.
          ("cross-currency swap", "leg-2 period notional", lambda: xcs("EUR", "USD"),
           lambda d: d["leg2"]["Float"]["periods"][0].update(notional=-1e6),
           r'cashflow_periods\[0\] is 1100000 "USD" on 2025-01-06 but the periods\' notionals '
           r'exchange 1000000 "USD" on 2025-01-06'),
          ("cross-currency swap", "leg-2 notional", lambda: xcs("EUR", "USD"),
           lambda d: d.update(leg2_notional=1e6),
           r"leg2\.periods\[0\]\.notional is -1100000 but -leg2_notional is -1000000"),
          # Periods built on one schedule: dropped, overlapping or moved periods and payments.
          ("interest-rate swap", "missing period",
           lambda: I.PyInterestRateSwap(D0, D2027, "q", 3.0),
           lambda d: [leg["periods"].pop(2) for leg in (d["fixed_leg"], d["float_leg"])],
           r"periods\[2\]\.start is 2025-10-06 but periods\[1\]\.end is 2025-07-07; each "
           r"period starts where the one before ends"),
          ("interest-rate swap", "overlapping period",
           lambda: I.PyInterestRateSwap(D0, D2027, "q", 3.0),
           lambda d: d["float_leg"]["periods"][3].update(start="2025-09-01"),
           r"periods\[3\]\.start is 2025-09-01 but periods\[2\]\.end is 2025-10-06; each "
           r"period starts where the one before ends"),
          ("interest-rate swap", "last period dropped from both legs",
           lambda: I.PyInterestRateSwap(D0, D2027, "q", 3.0),
           lambda d: [leg["periods"].pop() for leg in (d["fixed_leg"], d["float_leg"])],
           r'cashflow_periods\[1\] is 1000000 "USD" on 2027-01-06 but the periods\' notionals '
           r'exchange 1000000 "USD" on 2026-10-06'),
          ("interest-rate swap", "period moved in one leg",
           lambda: I.PyInterestRateSwap(D0, D2027, "q", 3.0, payment_lag=2),
           lambda d: [d["float_leg"]["periods"][i].update(**kw) for i, kw in [
               (0, {"end": "2025-04-08"}), (1, {"start": "2025-04-08"})]],
           r"float_leg\.periods\[0\]\.end is 2025-04-08 but fixed_leg\.periods\[0\]\.end is "
           r"2025-04-07"),
          ("overnight swap", "payment moved in one leg",
           lambda: I.PyOvernightIndexedSwap(D0, D2027, "q", 3.0, payment_lag=2),
           lambda d: d["fixed_leg"]["periods"][1].update(payment="2025-07-10"),
           r"float_leg\.periods\[1\]\.payment is 2025-07-09 but fixed_leg\.periods\[1\]\."
           r"payment is 2025-07-10"),
          ("overnight swap", "payment before the one of the period before",
           lambda: I.PyOvernightIndexedSwap(D0, D2027, "q", 3.0),
           lambda d: d["fixed_leg"]["periods"][2].update(payment="2025-07-01"),
           r"periods\[2\]\.payment 2025-07-01 is before periods\[1\]\.payment 2025-07-07"),
          ("overnight swap", "float period fixing method",
           lambda: I.PyOvernightIndexedSwap(D0, D2027, "q", 3.0),
           lambda d: d["float_leg"]["periods"][1].update(fixing_method={"RFRLookback": 2}),
           r"float_leg\.periods\[1\]\.fixing_method differs from float_leg\.periods\[0\]\."
           r"fixing_method"),
          ("interest-rate swap", "float period calendar",
           lambda: I.PyInterestRateSwap(D0, D2027, "q", 3.0),
           lambda d: d["float_leg"]["periods"][2].update(
               calendar={"holidays": ["2025-12-25"], "weekmask": 96}),
           r"float_leg\.periods\[2\]\.calendar differs from float_leg\.periods\[0\]\.calendar"),
          ("basis swap", "leg-2 period notional",
           lambda: I.PySingleBasisSwap(D0, D2027, "q", "q"),
           lambda d: [d["leg2"]["periods"][i].update(notional=-2e6) for i in range(8)]
           + [x.update(notional=x["notional"] * 2) for x in d["leg2"]["cashflow_periods"]],
           r"leg2\.periods\[0\]\.notional is -2000000 but -leg1\.periods\[0\]\.notional is "
           r"-1000000"),
          ("forward rate agreement", "float period end",
           lambda: I.PyForwardRateAgreement(D0, date(2025, 7, 7), fixed_rate=3.0),
           lambda d: d["float_period"].update(end="2025-10-06", payment="2025-10-06"),
           r"float_period\.end is 2025-10-06 but fixed_period\.end is 2025-07-07"),
          ("forward rate agreement", "float period notional",
           lambda: I.PyForwardRateAgreement(D0, date(2025, 7, 7), fixed_rate=3.0),
           lambda d: d["float_period"].update(notional=-2e6),
           r"float_period\.notional is -2000000 but -fixed_period\.notional is -1000000"),
          ("forward rate agreement", "payment before the end",
           lambda: I.PyForwardRateAgreement(D0, date(2025, 7, 7), fixed_rate=3.0),
           lambda d: [d[k].update(payment="2025-01-06") for k in ("fixed_period", "float_period")],
           r"fixed_period\.payment is 2025-01-06 but fixed_period\.end is 2025-07-07"),
          ("zero-coupon swap", "float period payment",
           lambda: I.PyZeroCouponSwap(D0, D2027, 3.0),
           lambda d: d["float_leg"]["period"].update(payment="2027-02-08"),
           r"float_leg\.period\.payment is 2027-02-08 but fixed_leg\.period\.payment is "
           r"2027-01-06"),
          ("zero-coupon swap", "float period notional",
           lambda: I.PyZeroCouponSwap(D0, D2027, 3.0),
           lambda d: [d["float_leg"]["period"].update(notional=-2e6)]
           + [x.update(notional=x["notional"] * 2) for x in d["float_leg"]["cashflow_periods"]],
           r"float_leg\.period\.notional is -2000000 but -fixed_leg\.period\.notional is "
           r"-1000000"),
          ("zero-coupon swap", "exchange",
           lambda: I.PyZeroCouponSwap(D0, D2027, 3.0),
           lambda d: d["fixed_leg"]["cashflow_periods"][1].update(payment="2027-02-08"),
           r'cashflow_periods\[1\] is 1000000 "USD" on 2027-02-08 but the periods\' notionals '
           r'exchange 1000000 "USD" on 2027-01-06'),
          ("credit default swap", "protection period dates",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
           lambda d: d["protection_leg"]["periods"][3].update(payment="2026-01-05"),
           r"protection_leg\.periods\[3\]\.payment is 2026-01-05 but premium_leg\.periods\[3\]"
           r"\.payment is 2025-12-22"),
          ("credit default swap", "protection period count",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
           lambda d: d["protection_leg"]["periods"].pop(),
           r"protection_leg\.periods has 19 periods but premium_leg\.periods has 20; both legs "
           r"run on one schedule"),
          ("credit default swap", "premium period paid before its end",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
           lambda d: [d[leg]["periods"][0].update(payment="2025-03-19")
                      for leg in ("premium_leg", "protection_leg")],
           r"premium_leg\.periods\[0\]\.payment is 2025-03-19 but premium_leg\.periods\[0\]"
           r"\.end is 2025-03-20"),
          ("credit default swap", "recovery rate above 1 in every copy",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
           lambda d: [d.update(recovery_rate=2.0), d["protection_leg"].update(recovery_rate=2.0)]
           + [p.update(recovery_rate=2.0) for leg in ("premium_leg", "protection_leg")
              for p in d[leg]["periods"]],
           r"recovery_rate must be at least 0 and below 1, got 2"),
          ("amortizing bond", "period notional", amortizing,
           lambda d: payload(d)["periods"][1].update(notional=90.0),
           r"periods\[1\]\.notional is 90 but face_value less the principal repayments before "
           r"it is 80"),
          ("amortizing bond", "final redemption", amortizing,
           lambda d: payload(d).update(final_redemption=100.0),
           r"final_redemption is 100 but face_value less every principal repayment is 80"),
          ("PIK bond", "final notional", lambda: I.PyBondInstrument("pik", D0, D2027, coupon=0.06),
           lambda d: payload(d).update(final_notional=100.0),
           r"final_notional is 100 but face_value with the coupons capitalised to it is "
           r"112\.5508680995838"),
          ("bill", "maturity", lambda: I.PyBondInstrument("bill", D0, date(2025, 7, 7)),
           lambda d: payload(d).update(maturity="2025-08-07"),
           r"the bill's maturity is 2025-08-07 but the bond's termination is 2025-07-07"),
      ]],
    # A day count whose year fractions need a calendar or a termination date, which no swap
    # passes: refused when read, as when built, rather than failing in the solver's iteration.
    *[(f"{kind} document whose periods count {convention}",
       lambda make=make, convention=convention: solver_document(
           make(FEB_END, date(2030, 2, 28)), with_convention(convention),
           fx_rates=EURUSD).iterate(),
       ValueError, rf"^{message.format(kind)} at line 1 column \d+$")
      for kind, make in SWAP_KINDS
      for convention, message in [
          ("Bus252", "convention 'bus252' needs a calendar, which {} does not pass to its year "
                     "fractions"),
          ("ThirtyE360ISDA", "convention '30e/360isda' needs a termination date for a year "
                             r"fraction ending on the last day of February \(\d{{4}}-02-2\d\), which "
                             "{} does not pass")]],
    # A figure that combines the numbers of two curves cannot mix first- and second-order
    # duals; one that reads a single curve still answers (see NOT_REFUSED).
    *[(f"{kind} {method} on Dual and Dual2 curves", lambda make=make, method=method, args=args:
       getattr(make(), method)(*args), TypeError, rf"^Cannot mix Dual and Dual2 types: {message}$")
      for kind, make, methods, args, message in [
          ("irs", lambda: I.PyInterestRateSwap(D0, D1, "q", 3.0),
           ("npv", "rate", "spread", "cashflows", "float_leg_npv"), ([DUAL_CURVE, DUAL2_CURVE],),
           "the discount curve is Dual2 and the forecast curve is Dual"),
          ("ois", lambda: I.PyOvernightIndexedSwap(D0, D1, "q", 3.0), ("npv", "cashflows"),
           ([DUAL2_CURVE, DUAL_CURVE],),
           "the forecast curve is Dual2 and the discount curve is Dual"),
          ("zcs", lambda: I.PyZeroCouponSwap(D0, D1, 3.0),
           ("npv", "rate", "cashflows", "float_leg_npv"), ({"disc": DUAL_CURVE,
                                                             "forecast": DUAL2_CURVE},),
           "the forecast curve is Dual2 and the discount curve is Dual"),
          ("sbs", lambda: I.PySingleBasisSwap(D0, D1), ("npv", "rate", "leg1_npv", "cashflows"),
           ([DUAL_CURVE, DUAL2_CURVE],),
           "the discount curve is Dual2 and the forecast curve is Dual"),
          ("fra", lambda: I.PyForwardRateAgreement(D0, date(2025, 7, 7), fixed_rate=3.0),
           ("npv", "cashflows"), ([DUAL_CURVE, DUAL2_CURVE],),
           "the discount curve is Dual2 and the forecast curve is Dual"),
          ("cap", lambda: I.PyCapFloor(D0, D1, strike=3.0, vol=20.0), ("npv", "cashflows"),
           (DUAL2_CURVE, DUAL_CURVE), "disc_curve is Dual2 and forecast_curve is Dual"),
          ("cds", lambda: I.CreditDefaultSwap(D0, date(2029, 3, 20)),
           ("npv", "rate", "cashflows", "analytic_rec_risk", "upfront"),
           (DUAL_CURVE, C.CreditImpliedCurve({D0: Dual2("h", 0.02)})),
           "credit_curve is Dual2 and disc_curve is Dual")]
      for method in methods],
    ("cds recovery rate above 1",
     lambda: I.CreditDefaultSwap(D0, date(2030, 3, 20), recovery_rate=1.5),
     ValueError, r"^recovery_rate must be at least 0 and below 1, got 1\.5$"),
    ("cds recovery rate of 1",
     lambda: I.CreditDefaultSwap(D0, date(2030, 3, 20), recovery_rate=1.0),
     ValueError, r"^recovery_rate must be at least 0 and below 1, got 1$"),
    ("cds recovery rate negative",
     lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y", recovery_rate=-0.1),
     ValueError, r"^recovery_rate must be at least 0 and below 1, got -0\.1$"),
    # Periods a document stores beside the terms that give them: a copy that differs would
    # price a bond that was never built (a frequency changed under its periods prices its
    # coupon at the new frequency over the old dates).
    *[(f"bond document whose {what}", lambda make=make, edit=edit: solver_document(make(), edit),
       ValueError, rf"^{message} at line 1 column \d+$")
      for what, make, edit, message in [
          ("frequency differs from its periods", lambda: FIXED_BOND,
           lambda d: payload(d).update(frequency="Annual"),
           r"periods holds 10 coupon periods but the schedule of effective, termination, "
           r"frequency, calendar and modifier gives 5"),
          ("termination differs from its last period", lambda: FIXED_BOND,
           lambda d: d.update(termination="2030-02-06"),
           r"periods holds 10 coupon periods but the schedule of effective, termination, "
           r"frequency, calendar and modifier gives 11"),
          ("last period is missing", lambda: FIXED_BOND,
           lambda d: payload(d)["periods"].pop(),
           r"periods holds 9 coupon periods but the schedule of effective, termination, "
           r"frequency, calendar and modifier gives 10"),
          ("period overlaps the one before", lambda: FIXED_BOND,
           lambda d: payload(d)["periods"][1].update(start="2025-06-06"),
           r"periods\[1\]\.dcf is 0\.5041095890410958 but the convention gives "
           r"0\.5863013698630137 from 2025-06-06 to 2026-01-06"),
          ("period is paid off its end", lambda: FIXED_BOND,
           lambda d: payload(d)["periods"][1].update(payment="2025-07-08"),
           r"periods\[1\]\.payment is 2025-07-08 but its end is 2026-01-06"),
          ("sub-period is missing", sub_period_frn,
           lambda d: payload(d)["periods"][0]["sub_periods"].pop(),
           r"periods\[0\]\.sub_periods holds 5 coupon periods but the schedule of its dates and "
           r"fixing_frequency gives 6"),
          ("sub-periods outlive their fixing frequency",
           lambda: I.PyBondInstrument("capped_floored", D0, D2027, cap_rate=0.05, vol=0.2,
                                      fixing_frequency="q"),
           lambda d: payload(d).update(fixing_frequency=None),
           r"periods\[0\] has sub_periods but fixing_frequency is absent or equal to frequency"),
          ("repayment is negative", amortizing,
           lambda d: payload(d)["periods"][0].update(principal_repayment=-5.0),
           r"periods\[0\]\.principal_repayment is -5: a repayment must be at least 0"),
          ("asset swap's dirty price is negative",
           lambda: I.PyAssetSwap(FIXED_BOND, "market_value", dirty_price=101.0),
           lambda d: d.update(dirty_price=-50.0), r"dirty_price must be finite and above 0, got -50"),
      ]],
    # A market-value asset swap's dirty price, refused as the spreads refuse a price.
    *[(f"asset swap dirty price {price}",
       lambda price=price: I.PyAssetSwap(FIXED_BOND, "market_value", dirty_price=price),
       ValueError, rf"^dirty_price must be finite and above 0, got {shown}$")
      for price, shown in [(0.0, "0"), (-50.0, "-50")]],
    # An argument the kind does not use, given a value other than its default, which the bond
    # would price as if it were not there.
    *[(f"{kind} given {argument}",
       lambda kind=kind, kw=kw: I.PyBondInstrument(kind, D0, D2027, **kw),
       ValueError, rf"^{name} takes no {argument}; leave it out$")
      for kind, name, argument, kw in [
          ("fixed", "fixed_rate_bond", "amortization_schedule",
           dict(coupon=0.03, amortization_schedule=[(D1, 500.0)])),
          ("fixed", "fixed_rate_bond", "pik_fraction", dict(coupon=0.03, pik_fraction=0.5)),
          ("fixed", "fixed_rate_bond", "cap_rate", dict(coupon=0.03, cap_rate=0.05)),
          ("fixed", "fixed_rate_bond", "vol", dict(coupon=0.03, vol=-5.0)),
          ("fixed", "fixed_rate_bond", "vol_model", dict(vol_model="sabr")),
          ("fixed", "fixed_rate_bond", "spread", dict(spread=0.01)),
          ("frn", "float_rate_note", "coupon", dict(coupon=0.03)),
          ("frn", "float_rate_note", "ex_div_days", dict(ex_div_days=5)),
          ("step_up", "step_up_bond", "coupon", dict(coupon=0.03, coupon_rates=[(D0, 0.02)])),
          ("bill", "bill", "frequency", dict(frequency="a")),
          ("bill", "bill", "modifier", dict(modifier="preceding")),
          ("bill", "bill", "accrued_convention", dict(accrued_convention="act360")),
          ("zero_coupon_bond", "zero_coupon_bond", "ex_div_days",
           dict(issue_price=90.0, ex_div_days=5)),
          ("pik", "pik_bond", "issue_price", dict(issue_price=90.0)),
          ("amortizing", "amortizing_bond", "coupon_rates",
           dict(amortization_schedule=[(D1, 20.0)], coupon_rates=[(D0, 0.02)])),
          ("sub_period_frn", "sub_period_frn", "fixing_lag",
           dict(fixing_frequency="q", fixing_lag=0)),
          ("frn", "float_rate_note", "fixing_frequency", dict(fixing_frequency="q")),
          ("capped_floored", "capped_floored", "pik_fraction",
           dict(cap_rate=0.05, vol=0.2, pik_fraction=0.5)),
      ]],
    ("amortizing bond negative repayment",
     lambda: I.PyBondInstrument("amortizing", D0, D2027, coupon=0.04, frequency="a",
                                amortization_schedule=[(D1, -5.0)]),
     ValueError, r"^amortization_schedule amounts must be finite and at least 0: item 0 is -5$"),
    # What the constructors refuse of dates and amounts, refused when read too.
    *[(f"{kind} document {what}", lambda make=make, edit=edit: solver_document(
        make(), edit, fx_rates=EURUSD),
       ValueError, rf"^{message} at line 1 column \d+$")
      for kind, what, make, edit, message in [
          ("FX forward", "whose pair names one currency twice",
           lambda: I.FXForward("eurusd", 1e6, D1),
           lambda d: d["pair"].update(rhs="eur"),
           r"FXPair must have two distinct currencies, got 'eur'"),
          ("deposit", "ending before it starts", lambda: I.PyDeposit(D0, D1),
           lambda d: d.update(end="2024-01-08"), r"end 2024-01-08 is before start 2025-01-06"),
          ("IR future", "ending before it starts",
           lambda: I.PyIRFuture(date(2025, 9, 17), date(2025, 12, 17), price=97.0),
           lambda d: d.update(end="2025-09-16"), r"end 2025-09-16 is before start 2025-09-17"),
          ("IR future", "with a volatility below 0",
           lambda: I.PyIRFuture(date(2025, 9, 17), date(2025, 12, 17), price=97.0, sigma=0.01),
           lambda d: d.update(sigma=-0.01), r"sigma must be finite and at least 0, got -0.01"),
          ("swap", "with a period ending before it starts",
           lambda: I.PyInterestRateSwap(D0, D2027, "a", 3.0),
           lambda d: d["fixed_leg"]["periods"][0].update(end="2024-12-31"),
           r"end 2024-12-31 is before start 2025-01-06"),
          ("credit default swap", "with a period ending before it starts",
           lambda: I.CreditDefaultSwap(trade_date=D0, tenor="5Y"),
           lambda d: d["premium_leg"]["periods"][0].update(end="2024-01-01"),
           r"end 2024-01-01 is before start 2024-12-20"),
          ("bill", "ending before it starts", lambda: I.PyBondInstrument("bill", D0, date(2025, 7, 7)),
           lambda d: d.update(effective="2026-01-06"),
           r"termination 2025-07-07 is before effective 2026-01-06"),
          ("fixed-rate bond", "with a period ending before it starts", lambda: FIXED_BOND,
           lambda d: payload(d)["periods"][0].update(end="2024-12-01"),
           r"periods\[0\]\.end 2024-12-01 is before periods\[0\]\.start 2025-01-06"),
          ("amortizing bond", "repaying more than its face value", amortizing,
           lambda d: payload(d)["periods"][0].update(principal_repayment=150.0),
           r"amortization_schedule repays more than face_value 100: the outstanding notional "
           r"after 2026-01-06 would be -50"),
      ]],
    # A solve names a variable by its curve's id and the node's place: two curves whose names
    # meet would share one column of the Jacobian for two unknowns.
    ("iterate with two curves of one id",
     lambda: S.PySolver(*curves_named("a", "a")).iterate(),
     ValueError, r"^iterate needs curves with distinct ids: curves 0 and 1 are both 'a'$"),
    ("iterate read back with two curves of one id",
     lambda: S.PySolver.from_json(S.PySolver(*curves_named("a", "a")).to_json()).iterate(),
     ValueError, r"^iterate needs curves with distinct ids: curves 0 and 1 are both 'a'$"),
    ("iterate with a pre-solver of two curves of one id",
     lambda: S.PySolver(*curves_named("b"),
                        pre_solvers=[S.PySolver(*curves_named("a", "a"))]).iterate(),
     ValueError, r"^iterate of pre_solvers\[0\] needs curves with distinct ids: curves 0 and 1 "
     r"are both 'a'$"),
    *[(f"{call} with ids that spell one variable", lambda call=call: call_named(call, "a", "a1"),
       ValueError, rf"^{call} names one variable 'a10' for two unknowns: a node of curve 0 \('a'\) "
       r"and a node of curve 1 \('a1'\)$") for call in ("iterate", "delta", "gamma")],
    ("iterate with an id that spells an fx variable",
     lambda: S.PySolver(*curves_named("fx_usdus"),
                        fx_rates=F.FXRates({"usdus1": 1.0}, D0)).iterate(),
     ValueError, r"^iterate names one variable 'fx_usdus1' for two unknowns: a node of curve 0 "
     r"\('fx_usdus'\) and an FX rate$"),
    # Day counts that move a date out of the range 0001-01-01 to 9999-12-31.
    ("translate out of the date range", lambda: CURVE.translate(10**7),
     ValueError, r"^days moves 2025-01-06 by 10000000 days, outside the dates 0001-01-01 to "
     r"9999-12-31$"),
    ("roll before the first date", lambda: CURVE.roll(-10**7),
     ValueError, r"^days moves 2025-01-06 by -10000000 days, outside the dates"),
    ("translate a credit curve", lambda: C.CreditImpliedCurve({D0: 0.02}).translate(-10**7),
     ValueError, r"^days moves 2025-01-06 by -10000000 days, outside the dates"),
    ("translate a nelson-siegel curve",
     lambda: C.NelsonSiegel(0.04, -0.02, 0.02, 2.0, D0).translate(2**63 - 1),
     ValueError, r"^days moves 2025-01-06 by 9223372036854775807 days, outside the dates"),
    ("roll a smith-wilson curve",
     lambda: C.SmithWilson([D1], [0.03], 0.04, 0.1, D0).roll(10**7),
     ValueError, r"^days moves 2025-01-06 by 10000000 days, outside the dates"),
    ("add_tenor in years", lambda: K.add_tenor(D0, "99999Y"),
     ValueError, r"^tenor moves 2025-01-06 by 1199988 months, outside the dates 0001-01-01 to "
     r"9999-12-31$"),
    ("add_tenor in days", lambda: K.add_tenor(D0, "-9999999D"),
     ValueError, r"^tenor moves 2025-01-06 by -9999999 days, outside the dates"),
    ("add_tenor in business days", lambda: K.add_tenor(D0, "9999999B", K.BusinessCalendar("tgt")),
     ValueError, r"^tenor moves 2025-01-06 by 9999999 business days, outside the dates"),
    ("add_business_days out of the date range",
     lambda: K.add_business_days(D0, 2**31 - 1, K.BusinessCalendar("tgt")),
     ValueError, r"^days moves 2025-01-06 by 2147483647 business days, outside the dates"),
    ("ibor fixing lag out of the date range",
     lambda: CF.IborPeriod(D0, D1, D1, 1.0, K.BusinessCalendar("tgt"), fixing_lag=-2**31),
     ValueError, r"^fixing_lag moves 2025-01-06 by 2147483648 business days, outside the dates"),
    # A payment lag bounded by the last period end (a delay) or the first (an advance).
    ("swap payment lag out of the date range",
     lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "a", 3.0, payment_lag=2**31 - 1),
     ValueError, r"^payment_lag moves 2027-01-06 by 2147483647 business days, outside the dates "
     r"0001-01-01 to 9999-12-31$"),
    ("ois payment lag before the first date",
     lambda: I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0, payment_lag=-2**31),
     ValueError, r"^payment_lag moves 2026-01-06 by -2147483648 business days, outside the dates"),
    ("basis swap payment lag out of the date range",
     lambda: I.PySingleBasisSwap(D0, date(2027, 1, 6), payment_lag=2**31 - 1),
     ValueError, r"^payment_lag moves 2027-01-06 by 2147483647 business days, outside the dates"),
    ("ndirs payment lag out of the date range", lambda: I.NDIRS(
        D0, date(2027, 1, 6), "q", 3.0, 1e6, "act360", "act360", "rfr_payment_delay", 0.0, "usd",
        "usdbrl", "BRL", payment_lag=-2**31),
     ValueError, r"^payment_lag moves 2025-04-07 by -2147483648 business days, outside the dates"),
    # Days observed n business days before a period's own: the first start bounds a lookback
    # or observation shift, the last end a look forward.
    ("float period lookback out of the date range",
     lambda: CF.FloatPeriod(D0, D1, D1, 1e6, WEEKENDS, fixing_method="rfr_lookback_2147483647"),
     ValueError, r"^lookback moves 2025-01-06 by -2147483647 business days, outside the dates "
     r"0001-01-01 to 9999-12-31$"),
    ("zero float leg observation shift out of the date range",
     lambda: CF.ZeroFloatLeg(D0, D1, D1, 1e6, WEEKENDS,
                             fixing_method="rfr_observation_shift_2147483647"),
     ValueError, r"^observation_shift moves 2025-01-06 by -2147483647 business days"),
    ("float leg lookback out of the date range",
     lambda: CF.FloatLeg(K.Schedule(D0, date(2027, 1, 6), "a"), 1e6, WEEKENDS,
                         fixing_method="rfr_lookback_average_2147483647"),
     ValueError, r"^lookback moves 2025-01-06 by -2147483647 business days"),
    ("swap lookback out of the date range",
     lambda: I.PyInterestRateSwap(D0, date(2027, 1, 6), "a", 3.0,
                                  fixing_method="rfr_lookback_2147483647"),
     ValueError, r"^lookback moves 2025-01-06 by -2147483647 business days"),
    ("ois lookback past the last date",
     lambda: I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0,
                                      compounding_method="standard", lookback=-2**31),
     ValueError, r"^lookback moves 2027-01-06 by 2147483648 business days"),
    ("basis swap observation shift out of the date range",
     lambda: I.PySingleBasisSwap(D0, date(2027, 1, 6),
                                 leg2_fixing_method="rfr_observation_shift_2147483647"),
     ValueError, r"^observation_shift moves 2025-01-06 by -2147483647 business days"),
    ("xcs lookback out of the date range",
     lambda: I.CrossCurrencySwap(D0, date(2027, 1, 6), fixing_method="rfr_lookback_2147483647"),
     ValueError, r"^lookback moves 2025-01-06 by -2147483647 business days"),
    ("fra observation shift out of the date range",
     lambda: I.PyForwardRateAgreement(FIRST, date(2028, 3, 4),
                                      fixing_method="rfr_observation_shift").npv(CURVE),
     ValueError, r"^observation_shift moves 0001-01-01 by -2 business days, outside the dates "
     r"0001-01-01 to 9999-12-31$"),
    ("zero-coupon swap observation shift out of the date range",
     lambda: I.PyZeroCouponSwap(FIRST, date(2028, 3, 4),
                                fixing_method="rfr_observation_shift_5").float_leg_npv(CURVE),
     ValueError, r"^observation_shift moves 0001-01-01 by -5 business days, outside the dates "
     r"0001-01-01 to 9999-12-31$"),
    # A look forward moves the first business day on or after a period's end, the day its last
    # night closes on; an end after the range's last business day leaves nothing to close on.
    ("ois look forward from a weekend end past the last date",
     lambda: I.PyOvernightIndexedSwap(*SATURDAY_END_9999, "m", 3.0, calendar=WEEKENDS,
                                      modifier="none", compounding_method="standard",
                                      lookback=-5),
     ValueError, r"^lookback moves 9999-12-27 by 5 business days, outside the dates 0001-01-01 "
     r"to 9999-12-31$"),
    ("ois document look forward from a weekend end past the last date",
     lambda: solver_document(I.PyOvernightIndexedSwap(*SATURDAY_END_9999, "m", 3.0,
                                                      calendar=WEEKENDS, modifier="none"),
                             lambda d: [p.update(fixing_method={"RFRLookbackAverage": -5})
                                        for p in d["float_leg"]["periods"]]),
     ValueError, r"^lookback moves 9999-12-27 by 5 business days, outside the dates 0001-01-01 "
     r"to 9999-12-31 at line 1 column \d+$"),
    *[(f"float period {method} ending after the last business day",
       lambda method=method: CF.FloatPeriod(date(9999, 12, 1), date(9999, 12, 31),
                                            date(9999, 12, 31), 1e6, THURSDAYS_LAST,
                                            fixing_method=method),
       ValueError, r"^an overnight period ending 9999-12-31 closes its last night on the next "
       r"business day, outside the dates 0001-01-01 to 9999-12-31$")
      for method in ("rfr_payment_delay", "rfr_lookback_2", "rfr_lockout_average_2",
                     "rfr_observation_shift_0")],
    ("ois ending after the last business day",
     lambda: I.PyOvernightIndexedSwap(date(9999, 6, 30), date(9999, 12, 31), "m", 3.0,
                                      calendar=THURSDAYS_LAST, modifier="none"),
     ValueError, r"^an overnight period ending 9999-12-31 closes its last night"),
    ("zero float leg ending after the last business day",
     lambda: CF.ZeroFloatLeg(date(9999, 12, 1), date(9999, 12, 31), date(9999, 12, 31), 1e6,
                             THURSDAYS_LAST),
     ValueError, r"^an overnight period ending 9999-12-31 closes its last night"),
    # A bond's lags, bounded by the dates each moves: coupon ends (ex-dividend dates), coupon
    # starts (fixings of a floating note), sub-period starts (fixings of a sub-period note).
    ("bond ex-dividend days before the first date",
     lambda: I.PyBondInstrument("fixed", D0, date(2027, 1, 6), coupon=0.03, frequency="a",
                                ex_div_days=2**31 - 1),
     ValueError, r"^ex_div_days moves 2026-01-06 by -2147483647 business days, outside the dates "
     r"0001-01-01 to 9999-12-31$"),
    ("bond ex-dividend days out of the date range",
     lambda: I.PyBondInstrument("fixed", D0, date(2027, 1, 6), coupon=0.03, frequency="a",
                                ex_div_days=-2**31),
     ValueError, r"^ex_div_days moves 2027-01-06 by 2147483648 business days, outside the dates"),
    ("frn fixing lag out of the date range",
     lambda: I.PyBondInstrument("frn", D0, date(2027, 1, 6), frequency="a", fixing_lag=-2**31),
     ValueError, r"^fixing_lag moves 2026-01-06 by 2147483648 business days, outside the dates"),
    ("frn fixing lag before the first date",
     lambda: I.PyBondInstrument("frn", D0, date(2027, 1, 6), frequency="a", fixing_lag=2**31 - 1),
     ValueError, r"^fixing_lag moves 2025-01-06 by -2147483647 business days, outside the dates"),
    ("sub-period frn settlement days before the first date",
     lambda: I.PyBondInstrument("sub_period_frn", D0, date(2027, 1, 6), fixing_frequency="m",
                                settlement_days=2**31 - 1),
     ValueError, r"^settlement_days moves 2025-01-06 by -2147483647 business days, outside the "
     r"dates"),
    ("capped floored settlement days out of the date range",
     lambda: I.PyBondInstrument("capped_floored", D0, date(2027, 1, 6), frequency="a",
                                cap_rate=0.05, vol=0.2, settlement_days=-2**31),
     ValueError, r"^settlement_days moves 2026-01-06 by 2147483648 business days, outside the "
     r"dates"),
    ("fixed leg payment lag out of the date range",
     lambda: CF.FixedLeg(K.Schedule(D0, date(2027, 1, 6), "a"), 3.0, 1e6, payment_lag=2**31 - 1),
     ValueError, r"^payment_lag moves 2027-01-06 by 2147483647 business days, outside the dates"),
    ("float leg payment lag before the first date",
     lambda: CF.FloatLeg(K.Schedule(D0, date(2027, 1, 6), "a"), 1e6, K.BusinessCalendar("tgt"),
                         payment_lag=-2**31),
     ValueError, r"^payment_lag moves 2026-01-06 by -2147483648 business days, outside the dates"),
    # Curves of second-order duals priced with first-order FX rates (FX rates always carry
    # first-order derivatives) or curves.
    ("fx forward dual2 curve and fx rates",
     lambda: I.FXForward("eurusd", 1e6, D1).npv(DUAL2_CURVE, CURVE, EURUSD),
     TypeError, r"^Cannot mix Dual and Dual2 types: disc_curve is Dual2 and fx_rates is Dual$"),
    ("ndf dual and dual2 curves",
     lambda: ndf("USD").spread(DUAL_CURVE, DUAL2_CURVE, EURUSD),
     TypeError, r"^Cannot mix Dual and Dual2 types: forecast_curve is Dual2 and disc_curve is "
     r"Dual$"),
    ("xcs dual2 curves and fx rates",
     lambda: xcs("EUR", "USD").npv(CURVE, CURVE, DUAL2_CURVE, DUAL2_CURVE, EURUSD),
     TypeError, r"^Cannot mix Dual and Dual2 types: leg2_disc is Dual2 and fx_rates is Dual$"),
    ("xcs in one currency, dual and dual2 curves",
     lambda: xcs("USD", "USD").rate(DUAL_CURVE, CURVE, CURVE, DUAL2_CURVE, EURUSD),
     TypeError, r"^Cannot mix Dual and Dual2 types: leg2_forecast is Dual2 and leg1_disc is "
     r"Dual$"),
    ("ndxcs dual2 curves and fx rates",
     lambda: I.NDXCS(D0, date(2027, 1, 6), leg2_currency="EUR").npv(
         DUAL2_CURVE, DUAL2_CURVE, DUAL2_CURVE, DUAL2_CURVE, EURUSD),
     TypeError, r"^Cannot mix Dual and Dual2 types: leg1_disc is Dual2 and fx_rates is Dual$"),
    ("ndirs dual2 leg 2 curve and fx rates",
     lambda: ndirs().npv(CURVE, CURVE, DUAL2_CURVE, F.FXRates({"usdbrl": 5.0}, D0)),
     TypeError, r"^Cannot mix Dual and Dual2 types: leg2_disc_curve is Dual2 and fx_rates is "
     r"Dual$"),
    # Cash-flow tables combine what each row reads: the forward in the rows of an FX forward or
    # NDF, each leg's curves in a swap's, the projected FX rate in a non-deliverable row's.
    ("fx forward rows dual2 curve and fx rates",
     lambda: I.FXForward("eurusd", 1e6, D1).cashflows(DUAL2_CURVE, CURVE, EURUSD),
     TypeError, r"^Cannot mix Dual and Dual2 types: disc_curve is Dual2 and fx_rates is Dual$"),
    ("ndf rows dual and dual2 curves",
     lambda: ndf("USD").cashflows(DUAL_CURVE, DUAL2_CURVE, EURUSD),
     TypeError, r"^Cannot mix Dual and Dual2 types: forecast_curve is Dual2 and disc_curve is "
     r"Dual$"),
    ("xcs rows, one leg's dual and dual2 curves",
     lambda: xcs("EUR", "USD").cashflows(CURVE, CURVE, DUAL_CURVE, DUAL2_CURVE),
     TypeError, r"^Cannot mix Dual and Dual2 types: leg2_forecast is Dual2 and leg2_disc is "
     r"Dual$"),
    ("ndxcs rows dual2 forecast curve and fx rates",
     lambda: I.NDXCS(D0, date(2027, 1, 6), leg2_currency="EUR").cashflows(
         CURVE, CURVE, CURVE, DUAL2_CURVE, EURUSD),
     TypeError, r"^Cannot mix Dual and Dual2 types: leg2_forecast is Dual2 and fx_rates is Dual$"),
    ("ndirs rows dual2 forecast curve and fx rates",
     lambda: ndirs().cashflows(CURVE, DUAL2_CURVE, CURVE, F.FXRates({"usdbrl": 5.0}, D0)),
     TypeError, r"^Cannot mix Dual and Dual2 types: forecast_curve is Dual2 and fx_rates is "
     r"Dual$"),
    ("ndirs fixed on one date, dual2 leg 2 curve",
     lambda: ndirs(fx_fixings={date(2025, 4, 8): 5.1}).npv(
         CURVE, CURVE, DUAL2_CURVE, F.FXRates({"usdbrl": 5.0}, D0)),
     TypeError, r"^Cannot mix Dual and Dual2 types: leg2_disc_curve is Dual2 and fx_rates is "
     r"Dual$"),
    ("fx forwards dual2 curve and fx rates",
     lambda: F.FXForwards(EURUSD, {}).rate("eurusd", D1, {"eur": CURVE, "usd": DUAL2_CURVE}),
     TypeError, r"^Cannot mix Dual and Dual2 types: curves\['usd'\] is Dual2 and fx_rates is "
     r"Dual$"),
    ("fx forwards points, dual and dual2 curves",
     lambda: F.FXForwards(EURUSD, {}).points("usdeur", D1, {"eur": DUAL2_CURVE,
                                                            "usd": DUAL_CURVE}),
     TypeError, r"^Cannot mix Dual and Dual2 types: curves\['eur'\] is Dual2 and "
     r"curves\['usd'\] is Dual$"),
    ("fx-implied curve of a dual2 curve",
     lambda: C.FXImpliedCurve("eur", "usd", EURUSD, {}, CURVE, DUAL2_CURVE),
     TypeError, r"^Cannot mix Dual and Dual2 types: cashflow_curve is Dual2 and fx_rates is "
     r"Dual$"),
    # An FX-implied curve read from a document whose FX rates cannot link its two currencies.
    ("fx-implied curve document of an unlinked currency",
     lambda: curve_document(C.FXImpliedCurve("eur", "usd", EURUSD, {}, CURVE, CURVE),
                            cashflow_ccy="gbp"),
     ValueError, r"^No path found from gbp to usd in fx_rates at line 1 column \d+$"),
    # Other arguments.
    ("pair text cut inside a character", lambda: F.FXPair("ab\u20acc"),
     ValueError, r"^FXPair string 'ab\u20acc' cannot be split into two currency codes"),
    ("cap with reversed dates", lambda: I.PyCapFloor(D1, D0),
     ValueError, r"^CapFloor: failed to build schedule: "),
    ("cap negative vol", lambda: I.PyCapFloor(D0, D1, strike=3.0, vol=-0.2),
     ValueError, r"^vol must not be negative, got -0.2$"),
    ("floor negative normal vol",
     lambda: I.PyCapFloor(D0, D1, vol=-1e-3, cap_floor_type="floor", model="bachelier"),
     ValueError, r"^vol must not be negative, got -0.001$"),
    ("nelson-siegel mixing dual kinds",
     lambda: C.NelsonSiegel(Dual("a", 0.04), Dual2("b", -0.02), 0.02, 2.0, D0),
     ValueError, r"^parameters cannot mix Dual and Dual2 values$"),
    # Members multiply (discount) or add (line): their numbers must be of one dual kind.
    ("discount composite mixing dual kinds",
     lambda: C.CompositeCurve([CURVE, DUAL_CURVE, DUAL2_CURVE, DUAL_CURVE]),
     TypeError, r"^Cannot mix Dual and Dual2 types: curves\[2\] is Dual2 and curves\[1\] is Dual$"),
    ("line composite mixing dual kinds",
     lambda: C.CompositeCurve([C.LineCurve({D0: Dual2("a", 0.01), D1: Dual2("b", 0.02)}),
                               C.LineCurve({D0: Dual("a", 0.01), D1: Dual("b", 0.02)})]),
     TypeError, r"^Cannot mix Dual and Dual2 types: curves\[0\] is Dual2 and curves\[1\] is Dual$"),
    ("smith-wilson alpha in a fit",
     lambda: C.FittedBondCurve([I.PyBondInstrument("fixed", D0, D1, coupon=0.03)], [99.0], D0,
                               "SW", ufr=0.04, alpha=0.0),
     ValueError, r"^alpha must be positive$"),
    ("newton objective of the wrong kind", lambda: N.newton_raphson_solve(lambda x: 1.0, 1.0),
     TypeError, r"^newton_raphson_solve: f must return a tuple \(value, derivative\), not float$"),
    ("newton objective raising", lambda: N.newton_raphson_solve(lambda x: 1 / 0, 1.0),
     ValueError, r"^newton_raphson_solve: f raised ZeroDivisionError: division by zero$"),
    ("delta of an xcs",
     lambda: S.PySolver([CURVE], [], fx_rates=EURUSD).delta(xcs("EUR", "USD"), []),
     ValueError, r"^delta values the instrument with the solver's curve 0 discounting and curve 1 "
     r"forecasting only, without a second leg's curves: the risk of this CrossCurrencySwap is "
     r"not available this way$"),
    # Without FX rates the solver cannot value an FX kind, nor a cross-currency one.
    *[(f"{risk} of an fx forward without fx rates",
       lambda risk=risk: getattr(S.PySolver([CURVE], []), risk)(I.FXForward("eurusd", 1e6, D1), []),
       ValueError, rf"^{risk} values the instrument with the solver's FX rates, and the solver "
       r"holds none: the risk of this FXForward needs a solver built with fx_rates$")
      for risk in ("delta", "gamma")],
    ("delta of an xcs without fx rates",
     lambda: S.PySolver([CURVE], []).delta(xcs("EUR", "USD"), []),
     ValueError, r"^delta values the instrument with the solver's curve 0 discounting and curve 1 "
     r"forecasting only, without a second leg's curves: the risk of this CrossCurrencySwap is "
     r"not available this way$"),
    ("schedule date adjusted past the last date",
     lambda: K.Schedule(date(9999, 6, 1), LAST, "m", adjuster="following",
                        calendar=K.BusinessCalendar.new_custom(["9999-12-31"], [5, 6])),
     ValueError, r"^no business day on or after 9999-12-31 within the dates 0001-01-01 to "
     r"9999-12-31 to adjust it to$"),
    ("next cds date past the last date", lambda: K.next_imm_cds_date(LAST),
     ValueError, r"^date 9999-12-31 has no CDS date on or after it within the dates 0001-01-01 "
     r"to 9999-12-31$"),
    ("previous cds date before the first date", lambda: K.previous_imm_cds_date(FIRST),
     ValueError, r"^date 0001-01-01 has no CDS date on or before it within the dates"),
    ("cds trade date before the first cds date",
     lambda: I.CreditDefaultSwap(trade_date=FIRST, tenor="5Y"),
     ValueError, r"^trade_date 0001-01-01 has no CDS date on or before it within the dates"),
    ("cds tenor out of the date range",
     lambda: I.CreditDefaultSwap(trade_date=D0, tenor="999999Y"),
     ValueError, r"^tenor moves 2024-09-20 by 11999991 months, outside the dates 0001-01-01 to "
     r"9999-12-31$"),
    ("ir-implied curve without tenors", lambda: C.IRImpliedCurve(CURVE, D0, [], WEEKENDS),
     ValueError, r"^tenors must hold at least one tenor, got none$"),
    ("ir-implied curve whose discount factor underflows",
     lambda: C.IRImpliedCurve(C.LineCurve({D0: 2.0, date(2030, 1, 6): 2.0}), D0, ["1Y", "400Y"],
                              None),
     ValueError, r"^tenors: the source curve's discount factor at each tenor must be finite and "
     r"above 0 with a finite inverse: the one at '400Y' \(2425-01-06\) is 0$"),
    ("ir-implied curve whose discount factor overflows",
     lambda: C.IRImpliedCurve(C.LineCurve({D0: -2.0, date(2030, 1, 6): -2.0}), D0, ["400Y"],
                              None),
     ValueError, r"^tenors: the source curve's discount factor at each tenor must be finite and "
     r"above 0 with a finite inverse: the one at '400Y' \(2425-01-06\) is inf$"),
    # A fit's weights and start follow the solver's rules for its weights and its numbers.
    ("fitted curve weights all zero",
     lambda: C.FittedBondCurve(TWO_BONDS, [99.0, 98.0], D0, weights=[0.0, 0.0]),
     ValueError, r"^weights are all 0: at least one bond must have a weight above 0$"),
    *[(f"fitted curve weight {w}",
       lambda w=w: C.FittedBondCurve(TWO_BONDS, [99.0, 98.0], D0, weights=[1.0, w]),
       ValueError, rf"^weights\[1\] is {text}; a weight must be finite and at least 0 \(0 leaves "
       r"its bond out\)$")
      for w, text in ((-1.0, "-1"), (math.inf, "inf"), (math.nan, "NaN"))],
    *[(f"fitted curve start {x}",
       lambda x=x: C.FittedBondCurve(TWO_BONDS, [99.0, 98.0], D0, initial_params=[0.03, x, 0.0, 0.0]),
       ValueError, rf"^initial_params must be finite: item 1 is {text}$")
      for x, text in ((math.nan, "NaN"), (-math.inf, "-inf"))],
    *[(f"fitted curve func_tol {text}",
       lambda tol=tol: C.FittedBondCurve(TWO_BONDS, [99.0, 98.0], D0, func_tol=tol),
       ValueError, rf"^func_tol must be finite and at least 0, got {text}$")
      for tol, text in ((math.inf, "inf"), (-1.0, "-1"), (math.nan, "NaN"))],
    # A pass limit past 64 bits, refused as the solver, the bootstrap and brent_solve refuse it.
    *[(f"fitted curve max_iter {limit}",
       lambda limit=limit: C.FittedBondCurve(TWO_BONDS, [99.0, 98.0], D0, max_iter=limit),
       OverflowError, r"^argument 'max_iter': integer out of range$")
      for limit in (2**64, 10**30)],
    ("fitted curve price not finite",
     lambda: C.FittedBondCurve([I.PyBondInstrument("fixed", D0, D1, coupon=0.03)],
                               [math.inf], D0),
     ValueError, r"^clean_prices must be finite: item 0 is inf$"),
    ("bootstrap of a log-linear line curve below zero",
     lambda: S.bootstrap([C.LineCurve({D0: 0.02, D1: 0.03}, interpolation="log_linear", id="c")],
                         [{"instrument": I.PyDeposit(D0, date(2025, 7, 7)), "target": 0.03,
                           "label": "b"},
                          {"instrument": I.PyDeposit(D0, D1), "target": 0.03, "label": "d"}], 0),
     ValueError, r"^Bootstrap node 0 \(b\) failed: Brent's method did not converge after \d+ "
     r"iterations \(.*\); the search tried node values the curve refuses \(curve 'c': nodes "
     r"\('log_linear' interpolation takes their logarithms\) must be finite and above zero: the "
     r"value on 2025-01-06 is -0.05\): give a bracket of values its scheme takes$"),
    ("bootstrap curve index out of range",
     lambda: S.bootstrap([CURVE], [{"instrument": I.PyDeposit(D0, D1), "target": 3.0,
                                    "disc_curve_idx": 2**40, "label": "d"}], 0),
     ValueError, r"^Instrument 'd': curve index 1099511627776 out of range \(have 1 curves\)$"),
    ("fx-implied curve document currency not a code",
     lambda: curve_document(C.FXImpliedCurve("eur", "usd", EURUSD, {}, CURVE, CURVE),
                            cashflow_ccy="eurx"),
     ValueError, r"^Currency code must be 3 characters, got 'eurx' at line 1 column \d+$"),
    ("fitted curve start without a decay time",
     lambda: C.FittedBondCurve([I.PyBondInstrument("fixed", D0, D1, coupon=0.03)], [99.0], D0,
                               initial_params=[0.03, 0.0, 0.0, -1000.0]),
     ValueError, r"^initial_params give no curve: the decay time exp\(ln tau\) must be "
     r"positive, got ln tau -1000$"),
    # Smith-Wilson points at time 0 or two at one time leave the Wilson system singular.
    ("smith-wilson point twice",
     lambda: C.SmithWilson([D1, D1], [0.03, 0.03], 0.042, 0.1, base_date=D0),
     ValueError, r"^dates\[0\] 2026-01-06 and dates\[1\] 2026-01-06 are at one time from "
     r"base_date 2025-01-06: market points need distinct times$"),
    ("smith-wilson point at time 0",
     lambda: C.SmithWilson([D0, D1], [0.03, 0.03], 0.042, 0.1, base_date=D0),
     ValueError, r"^dates\[0\] 2025-01-06 is at time 0 from base_date 2025-01-06"),
    ("smith-wilson fit to two bonds of one maturity",
     lambda: C.FittedBondCurve([I.PyBondInstrument("fixed", D0, D1, coupon=c) for c in (0.03, 0.04)],
                               [99.0, 100.0], D0, "SW", ufr=0.042, alpha=0.1),
     ValueError, r"^maturities: bonds\[0\] 2026-01-06 and bonds\[1\] 2026-01-06 are at one "
     r"time from base_date 2025-01-06"),
    ("smith-wilson document refitted past the last date",
     lambda: C.SmithWilson.from_json(json.dumps(
         {"ufr": 0.04, "alpha": 0.1, "maturities": [1e4], "zeta": [0.0],
          "convention": "Act365F", "base_date": "2025-01-01", "id": ""})).shift(1.0),
     ValueError, r"^maturity moves 2025-01-01 by 3652500 days, outside the dates "),
    # Curve nodes, parameters and FX rates that no query can use: refused when built and read.
    *[(f"discount curve node {v}", lambda v=v: C.DiscountCurve({D0: 1.0, D1: v}),
       ValueError, r"^nodes \(discount factors\) must be finite and above zero: the value on "
       rf"2026-01-06 is {text}$") for v, text in [(math.nan, "NaN"), (math.inf, "inf"),
                                                 (0.0, "0"), (-0.5, "-0.5")]],
    ("discount curve first node nan", lambda: C.DiscountCurve({D0: math.nan, D1: 0.9}),
     ValueError, r"^nodes \(discount factors\) must be finite and above zero: the value on "
     r"2025-01-06 is NaN$"),
    ("discount curve negative linear node",
     lambda: C.DiscountCurve({D0: 1.0, D1: -0.5}, interpolation="linear"),
     ValueError, r"^nodes \(discount factors\) must be finite and above zero: the value on "
     r"2026-01-06 is -0.5$"),
    ("discount curve dual node nan", lambda: C.DiscountCurve({D0: Dual("a", 1.0),
                                                            D1: Dual("b", math.nan)}),
     ValueError, r"^nodes \(discount factors\) must be finite and above zero: the value on "
     r"2026-01-06 is NaN$"),
    ("discount curve compounding not a name, on discount factors",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, compounding="zzz"),
     ValueError, r"^Unknown compounding convention: 'zzz'\. Use: 'continuous', 'annual', "
     r"'semi_annual', 'quarterly', 'daily', 'simple'$"),
    ("discount curve zero rate nan",
     lambda: C.DiscountCurve({D0: 0.01, D1: math.nan}, node_type="zero"),
     ValueError, r"^nodes \(zero rates\) must be finite: the value on 2026-01-06 is NaN$"),
    ("discount curve zero rate without a discount factor",
     lambda: C.DiscountCurve({D0: 0.0, D1: 1e300}, node_type="zero"),
     ValueError, r"^nodes \(zero rates\) on 2026-01-06: rate is 1e\+300: the discount factor it "
     r"gives over 1.0138888888888888 years is 0; it must be finite and above 0$"),
    ("discount curve simple zero rate without a discount factor",
     lambda: C.DiscountCurve({D0: 0.0, date(2055, 1, 6): -0.3}, node_type="zero",
                             compounding="simple", convention="act365f"),
     ValueError, r"^nodes \(zero rates\) on 2055-01-06: rate is -0.3: under \"simple\" compounding "
     r"1 \+ rate x t must be above 0, and the flow 30.019178082191782 years away has "
     r"-8.005753424657534$"),
    ("discount curve document zero discount factor",
     lambda: curve_document(CURVE, nodes={"2025-01-06": 1.0, "2030-01-06": 0.0}),
     ValueError, r"^nodes \(discount factors\) must be finite and above zero: the value on "
     r"2030-01-06 is 0 at line 1 column \d+$"),
    ("discount curve shift leaving no discount factor",
     lambda: C.DiscountCurve({D0: 1.0, date(2900, 1, 6): 0.5}).shift(10000.0),
     ValueError, r"^nodes \(discount factors\) must be finite and above zero: the value on "
     r"2900-01-06 is 0$"),
    ("discount curve shift nan", lambda: CURVE.shift(math.nan),
     ValueError, r"^bp must be finite, got NaN$"),
    # One rule for a shift in basis points, whatever the curve.
    *[(f"{type(c).__name__} shift {bp}", lambda c=c, bp=bp: c.shift(bp),
       ValueError, rf"^bp must be finite, got {text}$")
      for c in (CURVE, C.LineCurve({D0: 0.01, D1: 0.02}), HAZARD, C.CompositeCurve([CURVE]),
                C.FXImpliedCurve("eur", "usd", EURUSD, {}, CURVE, CURVE),
                C.NelsonSiegel(0.04, -0.02, 0.02, 2.0, D0),
                C.NelsonSiegelSvensson(0.04, -0.02, 0.02, 0.01, 2.0, 5.0, D0),
                C.SmithWilson([D1], [0.03], 0.04, 0.1, D0))
      for bp, text in ((math.inf, "inf"), (-math.inf, "-inf"), (math.nan, "NaN"))],
    ("line curve node inf", lambda: C.LineCurve({D0: 0.01, D1: math.inf}),
     ValueError, r"^nodes must be finite: the value on 2026-01-06 is inf$"),
    ("line curve log-linear negative node",
     lambda: C.LineCurve({D0: 0.01, D1: -0.01}, interpolation="log_linear"),
     ValueError, r"^nodes \('log_linear' interpolation takes their logarithms\) must be finite "
     r"and above zero: the value on 2026-01-06 is -0.01$"),
    ("line curve document log-linear zero node",
     lambda: C.LineCurve.from_json(CURVE.to_json().replace("0.8", "0")),
     ValueError, r"^nodes \('log_linear' interpolation takes their logarithms\) must be finite "
     r"and above zero: the value on 2030-01-06 is 0 at line 1 column \d+$"),
    # Convex monotone takes the logarithm of each ratio of neighbouring values.
    ("line curve convex-monotone nodes changing sign",
     lambda: C.LineCurve({D0: -0.001, D1: 0.001, date(2030, 1, 6): 0.002},
                         interpolation="convex_monotone"),
     ValueError, r"^nodes \('convex_monotone' interpolation takes the logarithms of their ratios\) "
     r"must be finite, not zero and all of one sign: the value on 2025-01-06 is -0.001 and the "
     r"value on 2026-01-06 is 0.001$"),
    ("line curve document convex-monotone zero node",
     lambda: curve_document(C.LineCurve({D0: 0.01, D1: 0.02, date(2030, 1, 6): 0.03},
                                        interpolation="convex_monotone"),
                            nodes={str(D0): 0.01, str(D1): 0.0, "2030-01-06": 0.03}),
     ValueError, r"^nodes \('convex_monotone' interpolation takes the logarithms of their ratios\) "
     r"must be finite, not zero and all of one sign: the value on 2026-01-06 is 0 at line 1 "
     r"column \d+$"),
    ("line curve convex-monotone shift across zero",
     lambda: C.LineCurve({D0: 0.01, D1: 0.02, date(2030, 1, 6): 0.03},
                         interpolation="convex_monotone").shift(-150.0),
     ValueError, r"^nodes \('convex_monotone' interpolation takes the logarithms of their ratios\) "
     r"must be finite, not zero and all of one sign: the value on 2025-01-06 is -0.00499+\d* and "
     r"the value on 2026-01-06 is 0.00500+\d*$"),
    ("forward curve node nan", lambda: C.ForwardCurve({D0: 0.0001, D1: math.nan}),
     ValueError, r"^nodes must be finite: the value on 2026-01-06 is NaN$"),
    ("forward curve log-linear zero forward",
     lambda: C.ForwardCurve({D0: 0.0, D1: 0.0001}, interpolation="log_linear"),
     ValueError, r"^nodes \('log_linear' interpolation takes their logarithms\) must be finite "
     r"and above zero: the value on 2025-01-06 is 0$"),
    ("forward curve log-cubic negative forward",
     lambda: C.ForwardCurve({D0: 0.0001, D1: -0.0001, date(2030, 1, 6): 0.0001},
                            interpolation="log_cubic"),
     ValueError, r"^nodes \('log_cubic' interpolation takes their logarithms\) must be finite "
     r"and above zero: the value on 2026-01-06 is -0.0001$"),
    ("forward curve convex-monotone zero forward",
     lambda: C.ForwardCurve({D0: 0.0001, D1: 0.0, date(2030, 1, 6): 0.0001},
                            interpolation="convex_monotone"),
     ValueError, r"^nodes \('convex_monotone' interpolation takes the logarithms of their ratios\) "
     r"must be finite, not zero and all of one sign: the value on 2026-01-06 is 0$"),
    ("forward curve document log-linear negative forward",
     lambda: curve_document(C.ForwardCurve({D0: 0.0001, D1: 0.0001}, interpolation="log_linear"),
                            nodes={str(D0): 0.0001, str(D1): -0.0001}),
     ValueError, r"^nodes \('log_linear' interpolation takes their logarithms\) must be finite "
     r"and above zero: the value on 2026-01-06 is -0.0001 at line 1 column \d+$"),
    ("spread curve spread nan",
     lambda: C.SpreadCurve(CURVE.to_json(), {D0: 0.001, D1: math.nan}),
     ValueError, r"^spread_nodes must be finite: the value on 2026-01-06 is NaN$"),
    ("spread curve log-linear negative spread",
     lambda: C.SpreadCurve(CURVE.to_json(), {D0: 0.001, D1: -0.001},
                           spread_interpolation="log_linear"),
     ValueError, r"^spread_nodes \('log_linear' interpolation takes their logarithms\) must be "
     r"finite and above zero: the value on 2026-01-06 is -0.001$"),
    ("spread curve convex-monotone zero spreads",
     lambda: C.SpreadCurve(CURVE.to_json(), {D0: 0.0, D1: 0.0, date(2030, 1, 6): 0.0},
                           spread_interpolation="convex_monotone"),
     ValueError, r"^spread_nodes \('convex_monotone' interpolation takes the logarithms of their "
     r"ratios\) must be finite, not zero and all of one sign: the value on 2025-01-06 is 0$"),
    ("turn-of-year bump nan",
     lambda: C.TurnOfYearCurve(CURVE.to_json(), {date(2025, 12, 31): math.nan}),
     ValueError, r"^bumps must be finite: the premium on 2025-12-31 is NaN$"),
    ("credit curve hazard inf", lambda: C.CreditImpliedCurve({D0: 0.02, D1: math.inf}),
     ValueError, r"^nodes \(hazard rates\) must be finite and at least zero: the value on "
     r"2026-01-06 is inf$"),
    ("credit curve recovery nan",
     lambda: C.CreditImpliedCurve({D0: 0.02}, recovery_rate=math.nan),
     ValueError, r"^recovery_rate must be finite, got NaN$"),
    ("nelson-siegel beta0 nan", lambda: C.NelsonSiegel(math.nan, -0.02, 0.02, 2.0, D0),
     ValueError, r"^beta0 must be finite, got NaN$"),
    ("nelson-siegel tau inf", lambda: C.NelsonSiegel(0.04, -0.02, 0.02, math.inf, D0),
     ValueError, r"^tau must be finite, got inf$"),
    ("svensson dual beta3 inf",
     lambda: C.NelsonSiegelSvensson(0.04, -0.02, 0.02, Dual("b3", math.inf), 2.0, 5.0, D0),
     ValueError, r"^beta3 must be finite, got inf$"),
    ("smith-wilson rate nan", lambda: C.SmithWilson([D1], [math.nan], 0.04, 0.1, D0),
     ValueError, r"^rates must be finite: item 0 is NaN$"),
    ("smith-wilson ufr inf", lambda: C.SmithWilson([D1], [0.03], math.inf, 0.1, D0),
     ValueError, r"^ufr must be finite, got inf$"),
    ("smith-wilson alpha inf", lambda: C.SmithWilson([D1], [0.03], 0.04, math.inf, D0),
     ValueError, r"^alpha must be finite, got inf$"),
    ("smith-wilson fit ufr nan",
     lambda: C.FittedBondCurve([FIXED_BOND], [100.0], D0, "SW", ufr=math.nan, alpha=0.1),
     ValueError, r"^ufr must be finite, got NaN$"),
    *[(f"fx rates {v}", lambda v=v: F.FXRates({"eurusd": v}, D0), ValueError,
       rf"^fx_rates: the rate of eurusd must be finite and above zero, got {text}$")
      for v, text in [(0.0, "0"), (-1.04, "-1.04"), (math.nan, "NaN"), (math.inf, "inf")]],
    ("fx-implied curve document fx rate zero", lambda: fx_implied_document([0.0]),
     ValueError, r"^fx_rates: the rate of eurusd must be finite and above zero, got 0 at line 1 "
     r"column \d+$"),
    # A rate whose inverse overflows converts nothing against its quoted direction.
    ("fx rates of an infinite inverse", lambda: F.FXRates({"eurusd": 5e-324}, D0).rate("usdeur"),
     ValueError, r"^fx_rates: the rate of eurusd must have a finite inverse, got 5e-324$"),
    ("fx-implied curve document fx rate of an infinite inverse",
     lambda: fx_implied_document([1e-309]),
     ValueError, r"^fx_rates: the rate of eurusd must have a finite inverse, got 1e-309 at line 1 "
     r"column \d+$"),
    # A fixing stands for the pair's rate: zero, negative or of an infinite inverse, it converts
    # nothing.
    *[(f"ndf fx fixing {v}", lambda v=v: ndf(fx_fixing=v), ValueError,
       rf"^fx_fixing must be finite and above 0 with a finite inverse, got {text}$")
      for v, text in [(0.0, "0"), (-1.0, "-1"), (5e-324, "5e-324"), (1e-320, "1e-320")]],
    ("ndf document fx fixing zero",
     lambda: solver_document(ndf("USD"), lambda d: d.update(fx_fixing=0.0), fx_rates=EURUSD),
     ValueError, r"^fx_fixing must be finite and above 0 with a finite inverse, got 0 at line 1 "
     r"column \d+$"),
    ("ndirs fx fixing zero", lambda: ndirs(fx_fixings={date(2025, 4, 8): 0.0}),
     ValueError, r"^fx_fixings must be finite and above 0 with a finite inverse: 2025-04-08 is "
     r"0$"),
    ("ndirs document fx fixing negative",
     lambda: solver_document(ndirs(fx_fixings={date(2025, 4, 8): 5.1}),
                             lambda d: d.update(fx_fixings={"2025-04-08": -5.1}),
                             fx_rates=F.FXRates({"usdbrl": 5.0}, D0)),
     ValueError, r"^fx_fixings must be finite and above 0 with a finite inverse: 2025-04-08 is "
     r"-5\.1 at line 1 column \d+$"),
    ("ndxcs fx fixing zero",
     lambda: I.NDXCS(D0, date(2027, 1, 6), nd_fx_fixings={date(2025, 4, 8): 0.0}),
     ValueError, r"^nd_fx_fixings must be finite and above 0 with a finite inverse: 2025-04-08 is "
     r"0$"),
    ("ndxcs document fx fixing zero",
     lambda: solver_document(I.NDXCS(D0, date(2027, 1, 6), nd_fx_fixings={date(2025, 4, 8): 5.1}),
                             lambda d: d.update(nd_fx_fixings={"2025-04-08": 0.0}),
                             fx_rates=F.FXRates({"usdbrl": 5.0}, D0)),
     ValueError, r"^nd_fx_fixings must be finite and above 0 with a finite inverse: 2025-04-08 is "
     r"0 at line 1 column \d+$"),
    # Node lists and dicts whose values cannot pair with their dates or mix kinds.
    ("nodes lists values empty", lambda: C.DiscountCurve(([D0, D1], [])),
     ValueError, r"^dates and values must have the same length \(nodes: 2 dates, 0 values\)$"),
    ("nodes lists values short", lambda: C.LineCurve(([D0, D1], [0.01])),
     ValueError, r"^dates and values must have the same length \(nodes: 2 dates, 1 values\)$"),
    ("nodes dict float then dual", lambda: C.DiscountCurve({D0: 1.0, D1: Dual("b", 0.9)}),
     ValueError, r"^nodes must all be of one kind \(float, Dual or Dual2\): the first value is "
     r"a float, the value on 2026-01-06 a Dual$"),
    ("nodes dict dual then float", lambda: C.CreditImpliedCurve({D0: Dual("a", 0.02), D1: 0.03}),
     ValueError, r"^nodes must all be of one kind \(float, Dual or Dual2\): the first value is "
     r"a Dual, the value on 2026-01-06 a float$"),
    ("nodes lists dual then dual2",
     lambda: C.ForwardCurve(([D0, D1], [Dual("a", 1e-4), Dual2("b", 1e-4)])),
     ValueError, r"^nodes must all be of one kind \(float, Dual or Dual2\): the first value is "
     r"a Dual, value 1 a Dual2$"),
    ("curve calendar unknown name", lambda: C.DiscountCurve({D0: 1.0, D1: 0.9}, calendar="xyz"),
     ValueError, r"^Unknown calendar name: 'xyz'\. Use: 'NYC'"),
    ("turn-of-year calendar of another type",
     lambda: C.TurnOfYearCurve(CURVE.to_json(), {}, calendar=1),
     TypeError, r"^argument 'calendar': expected str, BusinessCalendar or None, not int$"),
    ("ir-implied bucket delta of a float",
     lambda: C.IRImpliedCurve(CURVE, D0, ["1Y"], WEEKENDS).bucket_delta(1.0),
     TypeError, r"^argument 'instrument': expected an instrument of the instruments submodule, "
     r"not float$"),
    ("dcf bus252 without calendar", lambda: K.dcf("bus252", D0, D1),
     ValueError, r"^calendar: convention 'bus252' needs a calendar, got None$"),
    ("dcf 30e/360isda to february's end without termination",
     lambda: K.dcf("30e/360isda", D0, FEB_END),
     ValueError, r"^termination: convention '30e/360isda' needs a termination date for a year "
     r"fraction ending on the last day of February \(2025-02-28\), got None$"),
    # A night that a 30/360-family curve counts as no time: its rate would be infinite.
    ("30/360 curve forward rate over the night to the 31st",
     lambda: thirty_360().forward_rate(date(2025, 1, 30), date(2025, 1, 31)),
     ValueError, r"^convention '30/360' counts no time in the night from 2025-01-30 to 2025-01-31, so "
     r"forward_rate gives no finite rate over it$"),
    ("ois on a 30/360 curve over the night to the 31st",
     lambda: I.PyOvernightIndexedSwap(date(2025, 1, 2), date(2026, 1, 2),
                                      fixed_rate=3.0).npv(thirty_360()),
     ValueError, r"^convention '30/360' counts no time in the night from 2025-01-30 to 2025-01-31, so "
     r"DiscountCurve gives no finite rate over it$"),
    ("irs rate on a 30/360 curve over the night to the 31st",
     lambda: I.PyInterestRateSwap(date(2025, 1, 2), date(2026, 1, 2), "q", 3.0).rate(
         thirty_360()),
     ValueError, r"^convention '30/360' counts no time in the night from 2025-01-30 to 2025-01-31, so "
     r"DiscountCurve gives no finite rate over it$"),
    ("fra over the night to the 31st on a 30/360 curve",
     lambda: I.PyForwardRateAgreement(date(2025, 1, 30), date(2025, 1, 31),
                                      fixed_rate=3.0).npv(thirty_360()),
     ValueError, r"^convention '30/360' counts no time in the night from 2025-01-30 to 2025-01-31, so "
     r"DiscountCurve gives no finite rate over it$"),
    ("solver of an ois over the night to the 31st on a 30/360 curve",
     lambda: S.PySolver([thirty_360()], [(I.PyOvernightIndexedSwap(
         date(2025, 1, 2), date(2026, 1, 2), fixed_rate=3.0), 3.0, 0, "ois")]).iterate(),
     ValueError, r"^Instrument 'ois': convention '30/360' counts no time in the night from "
     r"2025-01-30 to 2025-01-31, so DiscountCurve gives no finite rate over it$"),
    ("30e/360 line curve in a float period over the night to the 31st",
     lambda: CF.FloatPeriod(date(2025, 1, 2), date(2025, 2, 3), date(2025, 2, 3), 1e6,
                            WEEKENDS).npv(C.LineCurve({date(2025, 1, 2): 0.03, D1: 0.03},
                                                      convention="30e/360")),
     ValueError, r"^convention '30e/360' counts no time in the night from 2025-01-30 to "
     r"2025-01-31, so LineCurve gives no finite rate over it$"),
    *[(f"{name} over the night to the 31st",
       lambda make=make: make().zero_rate(date(2025, 1, 30), date(2025, 1, 31)),
       ValueError, r"^convention '30/360' counts no time in the night from 2025-01-30 to 2025-01-31, so "
     r"zero_rate gives no finite rate over it$")
      for name, make in [
          ("credit curve", lambda: C.CreditImpliedCurve({D0: 0.02}, convention="30/360")),
          ("spread curve", lambda: C.SpreadCurve(CURVE.to_json(), {D0: 0.001, D1: 0.002},
                                                 convention="30/360")),
          ("turn-of-year curve", lambda: C.TurnOfYearCurve(CURVE.to_json(), {},
                                                           convention="30/360")),
          ("composite curve", lambda: C.CompositeCurve([thirty_360(), thirty_360()])),
          ("fx-implied curve", lambda: C.FXImpliedCurve("eur", "usd", EURUSD, {},
                                                        thirty_360(), CURVE)),
          ("ir-implied curve", lambda: C.IRImpliedCurve(CURVE, D0, ["1Y"], WEEKENDS,
                                                        convention="30/360"))]],
    # A figure over a span its own day count counts as no time: a rate divided by a zero year
    # fraction would be infinite or NaN.
    *[(name, make, ValueError,
       rf"^convention '{conv}' counts no time {span}2025-01-30 to 2025-01-{end}, so {who} gives "
       r"no finite rate over it$")
      for name, make, conv, span, end, who in [
          ("deposit rate over a 30/360 night",
           lambda: I.PyDeposit(NIGHT[0], NIGHT[1], 0.03, convention="30/360").rate(CURVE),
           "30/360", "in the night from ", "31", "PyDeposit"),
          ("deposit rate over no days",
           lambda: I.PyDeposit(NIGHT[0], NIGHT[0], 0.03).rate(CURVE),
           "act360", "from ", "30", "PyDeposit"),
          ("irs rate over a 30/360 night", lambda: night_irs(convention="30/360").rate(CURVE),
           "30/360", "in the night from ", "31", "PyInterestRateSwap"),
          ("irs value of an overnight leg over a 30e/360 night",
           lambda: night_irs(float_convention="30e/360").npv(CURVE),
           "30e/360", "in the night from ", "31", "PyInterestRateSwap"),
          ("ois rate over a 30/360 night",
           lambda: I.PyOvernightIndexedSwap(*NIGHT, fixed_rate=3.0, convention="30/360").rate(
               CURVE), "30/360", "in the night from ", "31", "PyOvernightIndexedSwap"),
          ("zcs rate over a 30/360 night",
           lambda: I.PyZeroCouponSwap(*NIGHT, 3.0, convention="30/360").rate(CURVE),
           "30/360", "in the night from ", "31", "PyZeroCouponSwap"),
          ("zcs rate over no days", lambda: I.PyZeroCouponSwap(NIGHT[0], NIGHT[0], 3.0).rate(CURVE),
           "act360", "from ", "30", "PyZeroCouponSwap"),
          ("sbs value over a 30/360 night",
           lambda: I.PySingleBasisSwap(*NIGHT, convention="30/360").npv(CURVE),
           "30/360", "in the night from ", "31", "PySingleBasisSwap"),
          ("sbs par spread over a 30/360 night",
           lambda: I.PySingleBasisSwap(*NIGHT, convention="30/360").rate(CURVE),
           "30/360", "in the night from ", "31", "PySingleBasisSwap"),
          ("cds rate over a 30/360 night",
           lambda: I.CreditDefaultSwap(*NIGHT, convention="30/360").rate(CURVE, HAZARD),
           "30/360", "in the night from ", "31", "CreditDefaultSwap"),
          ("fra value over a 30/360 night",
           lambda: I.PyForwardRateAgreement(*NIGHT, fixed_rate=3.0, convention="30/360").npv(
               CURVE), "30/360", "in the night from ", "31", "PyForwardRateAgreement"),
          ("fra rows over a 30/360 night",
           lambda: I.PyForwardRateAgreement(*NIGHT, convention="30/360").cashflows(CURVE),
           "30/360", "in the night from ", "31", "PyForwardRateAgreement"),
          ("fra rate over no days",
           lambda: I.PyForwardRateAgreement(NIGHT[0], NIGHT[0]).rate(CURVE),
           "act360", "from ", "30", "PyForwardRateAgreement"),
          ("ir future rate over no days", lambda: I.PyIRFuture(NIGHT[0], NIGHT[0]).rate(CURVE),
           "act360", "from ", "30", "PyIRFuture"),
          ("ndirs rate over a 30/360 night",
           lambda: I.NDIRS(*NIGHT, "a", 3.0, 1e6, "30/360", "act360", "rfr_payment_delay", 0.0,
                           "usd", "usdbrl", "BRL").rate(CURVE, CURVE, CURVE, USDBRL),
           "30/360", "in the night from ", "31", "NDIRS"),
          ("ndxcs value over a 30/360 night",
           lambda: I.NDXCS(*NIGHT, convention="30/360").npv(CURVE, CURVE, CURVE, CURVE, USDBRL),
           "30/360", "in the night from ", "31", "NDXCS"),
          ("xcs rate over a 30/360 night",
           lambda: I.CrossCurrencySwap(*NIGHT, convention="30/360").rate(CURVE, CURVE, CURVE,
                                                                         CURVE, EURUSD),
           "30/360", "in the night from ", "31", "CrossCurrencySwap"),
          ("xcs leg-1 par rate of a fixed leg over a 30/360 night",
           lambda: I.CrossCurrencySwap(*NIGHT, fixed_rate=3.0, convention="30/360",
                                       leg2_convention="act360").rate(
               CURVE, CURVE, CURVE, CURVE, EURUSD, metric="leg1"),
           "30/360", "in the night from ", "31", "CrossCurrencySwap")]],
    ("solver of a deposit over a 30/360 night",
     lambda: S.PySolver([CURVE], [(I.PyDeposit(*NIGHT, 0.03, convention="30/360"), 0.03, 0,
                                   "dep")]).iterate(),
     ValueError, r"^Instrument 'dep': convention '30/360' counts no time in the night from "
     r"2025-01-30 to 2025-01-31, so PyDeposit gives no finite rate over it$"),
    # An agreement over no days is refused when built, so no solver holds one: a solver's
    # document holding one is refused when read.
    ("solver document of an fra over no days",
     lambda: solver_document(I.PyForwardRateAgreement(*NIGHT), no_days),
     ValueError, r"^convention 'act360' counts no time from 2025-01-30 to 2025-01-30, so "
     r"FloatPeriod gives no finite rate over it at line 1 column \d+$"),
    ("solver document of a zero-coupon swap over no days",
     lambda: solver_document(I.PyZeroCouponSwap(*NIGHT),
                             lambda d: no_days(d["float_leg"]["period"])),
     ValueError, r"^convention 'act360' counts no time from 2025-01-30 to 2025-01-30, so "
     r"ZeroFloatPeriod gives no finite rate over it at line 1 column \d+$"),
    # A float-rate period over no days has no rate, nor has an overnight one over a night its
    # day count counts as no time: refused when built, whatever the fixing method.
    *[(f"{name} over no days {method}",
       lambda make=make, method=method: make(fixing_method=method).npv(CURVE), ValueError,
       rf"^convention 'act360' counts no time from 2026-01-06 to 2026-01-06, so {name} gives no "
       r"finite rate over it$")
      for name, make in [("FloatPeriod", lambda **kw: CF.FloatPeriod(D1, D1, D1, 1e6, None, **kw)),
                         ("ZeroFloatPeriod",
                          lambda **kw: CF.ZeroFloatPeriod(D1, D1, D1, 1e6, None, **kw)),
                         ("ZeroFloatLeg", lambda **kw: CF.ZeroFloatLeg(D1, D1, D1, 1e6, None, **kw))]
      for method in ("rfr_payment_delay", "rfr_lockout", "rfr_lookback_average",
                     "rfr_observation_shift_0")],
    ("ibor period over no days", lambda: CF.IborPeriod(D1, D1, D1, 1e6, None).npv(CURVE),
     ValueError, r"^convention 'act360' counts no time from 2026-01-06 to 2026-01-06, so "
     r"IborPeriod gives no finite rate over it$"),
    # The day count `one` counts a year between any two dates, but no days have no rate.
    *[(f"{name} over no days in the day count one", make, ValueError,
       rf"^convention 'one' counts a year from 2026-01-06 to 2026-01-06, but {name} gives no rate "
       r"over no days$")
      for name, make in [
          ("FloatPeriod", lambda: CF.FloatPeriod(D1, D1, D1, 1e6, None, convention="one",
                                                 fixing_method="rfr_lockout").npv(CURVE)),
          ("IborPeriod", lambda: CF.IborPeriod(D1, D1, D1, 1e6, None, convention="one").npv(
              CURVE)),
          ("PyForwardRateAgreement", lambda: I.PyForwardRateAgreement(
              D1, D1, convention="one", fixing_method="rfr_lockout_average").npv(CURVE)),
          ("PyZeroCouponSwap", lambda: I.PyZeroCouponSwap(
              D1, D1, 3.0, float_convention="one", fixing_method="rfr_lockout").npv(CURVE)),
          ("PyIRFuture", lambda: I.PyIRFuture(D1, D1, convention="one").rate(CURVE))]],
    *[(f"{name} over a 30/360 night", make, ValueError,
       rf"^convention '30/360' counts no time in the night from 2025-01-30 to 2025-01-31, so "
       rf"{name} gives no finite rate over it$")
      for name, make in [
          ("FloatPeriod", lambda: CF.FloatPeriod(*NIGHT, NIGHT[1], 1e6, None,
                                                 convention="30/360").rate(CURVE)),
          ("ZeroFloatPeriod", lambda: CF.ZeroFloatPeriod(*NIGHT, NIGHT[1], 1e6, None,
                                                         convention="30/360").npv(CURVE)),
          ("FloatLeg", lambda: CF.FloatLeg(K.Schedule(*NIGHT, "a"), 1e6, None,
                                           convention="30/360").npv(CURVE)),
          ("ZeroFloatLeg", lambda: CF.ZeroFloatLeg(*NIGHT, NIGHT[1], 1e6, None,
                                                   convention="30/360").cashflows(CURVE))]],
    # A curve's rate over no days, and over the night back from the 31st.
    *[(f"{name} {query} over no days",
       lambda make=make, query=query: getattr(make(), query)(NIGHT[0], NIGHT[0]), ValueError,
       rf"^convention '{conv}' counts no time from 2025-01-30 to 2025-01-30, so {query} gives no "
       r"finite rate over it$")
      for query in ("zero_rate", "forward_rate")
      for name, make, conv in [
          ("discount curve", lambda: CURVE, "act360"),
          ("line curve", lambda: C.LineCurve({D0: 0.03, D1: 0.03}, convention="act365f"),
           "act365f"),
          ("credit curve", lambda: HAZARD, "act360"),
          ("spread curve", lambda: C.SpreadCurve(CURVE.to_json(), {D0: 0.001, D1: 0.002}),
           "act365f"),
          ("composite curve", lambda: C.CompositeCurve([CURVE, CURVE]), "act360"),
          ("fx-implied curve", lambda: C.FXImpliedCurve("eur", "usd", EURUSD, {}, CURVE, CURVE),
           "act360")]],
    ("30/360 curve rate over the night back from the 31st",
     lambda: thirty_360().zero_rate(date(2025, 1, 31), date(2025, 1, 30)),
     ValueError, r"^convention '30/360' counts no time in the night from 2025-01-31 to "
     r"2025-01-30, so zero_rate gives no finite rate over it$"),
    # An instrument, period or leg that ends before it starts (one day stays accepted).
    ("deposit termination before effective",
     lambda: I.PyDeposit(date(2025, 3, 3), date(2025, 2, 3), 0.03),
     ValueError, r"^termination 2025-02-03 is before effective 2025-03-03$"),
    ("fra termination before effective",
     lambda: I.PyForwardRateAgreement(date(2025, 3, 3), date(2025, 2, 3)),
     ValueError, r"^termination 2025-02-03 is before effective 2025-03-03$"),
    ("future termination before effective",
     lambda: I.PyIRFuture(date(2025, 3, 3), date(2025, 2, 3), 97.0),
     ValueError, r"^termination 2025-02-03 is before effective 2025-03-03$"),
    ("zero coupon swap termination before effective",
     lambda: I.PyZeroCouponSwap(date(2025, 3, 3), date(2025, 2, 3)),
     ValueError, r"^termination 2025-02-03 is before effective 2025-03-03$"),
    ("bill termination before effective", lambda: I.PyBondInstrument("bill", D1, D0),
     ValueError, r"^termination 2025-01-06 is before effective 2026-01-06$"),
    ("zero coupon bond termination before effective",
     lambda: I.PyBondInstrument("zero_coupon", D1, D0),
     ValueError, r"^termination 2025-01-06 is before effective 2026-01-06$"),
    ("fixed period end before start", lambda: CF.FixedPeriod(D1, D0, D1, 1e6, 3.0),
     ValueError, r"^end 2025-01-06 is before start 2026-01-06$"),
    ("float period end before start", lambda: CF.FloatPeriod(D1, D0, D1, 1e6, WEEKENDS),
     ValueError, r"^end 2025-01-06 is before start 2026-01-06$"),
    ("ibor period end before start", lambda: CF.IborPeriod(D1, D0, D1, 1e6, WEEKENDS),
     ValueError, r"^end 2025-01-06 is before start 2026-01-06$"),
    ("zero fixed period end before start", lambda: CF.ZeroFixedPeriod(D1, D0, D1, 1e6, 3.0),
     ValueError, r"^end 2025-01-06 is before start 2026-01-06$"),
    ("zero float period end before start",
     lambda: CF.ZeroFloatPeriod(D1, D0, D1, 1e6, WEEKENDS),
     ValueError, r"^end 2025-01-06 is before start 2026-01-06$"),
    ("zero fixed leg end before start", lambda: CF.ZeroFixedLeg(D1, D0, D1, 3.0, 1e6),
     ValueError, r"^end 2025-01-06 is before start 2026-01-06$"),
    ("zero float leg end before start", lambda: CF.ZeroFloatLeg(D1, D0, D1, 1e6, WEEKENDS),
     ValueError, r"^end 2025-01-06 is before start 2026-01-06$"),
    # Amortization that no period pays or that repays more than the notional.
    ("amortizing bond repayment off the coupon dates",
     lambda: I.PyBondInstrument("amortizing_bond", D0, date(2028, 1, 6), coupon=0.04,
                                amortization_schedule=[(date(2026, 6, 15), 20.0)]),
     ValueError, r"^amortization_schedule item 0 is dated 2026-06-15, which is not a coupon "
     r"payment date of the bond; the one before is 2026-01-06; the one after is 2026-07-06$"),
    ("amortizing bond repayment on the effective date",
     lambda: I.PyBondInstrument("amortizing_bond", D0, date(2028, 1, 6), coupon=0.04,
                                amortization_schedule=[(D1, 20.0), (D0, 20.0)]),
     ValueError, r"^amortization_schedule item 1 is dated 2025-01-06, which is not a coupon "
     r"payment date of the bond; the one after is 2025-07-06$"),
    ("amortizing bond repays more than the face",
     lambda: I.PyBondInstrument("amortizing_bond", D0, date(2028, 1, 6), coupon=0.04,
                                amortization_schedule=[(D1, 80.0), (date(2027, 1, 6), 80.0)]),
     ValueError, r"^amortization_schedule repays more than face_value 100: the outstanding "
     r"notional after 2027-01-06 would be -60$"),
    ("swap constant amortization past the notional",
     lambda: I.PyInterestRateSwap(D0, date(2030, 1, 6), "a", 3.0, amortization="constant_1e12"),
     ValueError, r"^amortization repays 1000000000000 a period, which takes the notional 1000000 "
     r"past zero: period 2 of 5 would have -999999000000$"),
    ("ois percentage amortization past the notional",
     lambda: I.PyOvernightIndexedSwap(D0, date(2030, 1, 6), "a", 3.0,
                                      float_amortization="percentage_200"),
     ValueError, r"^float_amortization repays 200% of the notional left a period, which takes "
     r"the notional 1000000 past zero: period 2 of 5 would have -1000000$"),
    ("paid swap amortization past the notional",
     lambda: I.PyInterestRateSwap(D0, date(2030, 1, 6), "a", 3.0, notional=-1e6,
                                  fixed_amortization="constant_-300000"),
     ValueError, r"^fixed_amortization repays -300000 a period, which takes the notional -1000000 "
     r"past zero: period 5 of 5 would have 200000$"),
    ("ndirs amortization past the notional", lambda: ndirs(amortization="constant_400000"),
     ValueError, r"^amortization repays 400000 a period, which takes the notional 1000000 past "
     r"zero: period 4 of 8 would have -200000$"),
    ("fixed leg amortization past the notional",
     lambda: CF.FixedLeg(K.Schedule(D0, date(2027, 1, 6), "q"), 3.0, 1e6,
                         amortization="percentage_200"),
     ValueError, r"^amortization repays 200% of the notional left a period, which takes the "
     r"notional 1000000 past zero: period 2 of 8 would have -1000000$"),
    ("float leg amortization past the notional",
     lambda: CF.FloatLeg(K.Schedule(D0, date(2027, 1, 6), "q"), 1e6, WEEKENDS,
                         amortization="constant_1e12"),
     ValueError, r"^amortization repays 1000000000000 a period"),
    # Numbers a figure needs finite: the rule names the argument.
    ("bond coupon not finite", lambda: I.PyBondInstrument("fixed", D0, D1, coupon=math.nan),
     ValueError, r"^coupon must be finite, got NaN$"),
    ("bond face value not finite",
     lambda: I.PyBondInstrument("fixed", D0, D1, coupon=0.03, face_value=math.inf),
     ValueError, r"^face_value must be finite, got inf$"),
    ("frn spread not finite", lambda: I.PyBondInstrument("frn", D0, D1, spread=-math.inf),
     ValueError, r"^spread must be finite, got -inf$"),
    ("pik fraction not finite",
     lambda: I.PyBondInstrument("pik_bond", D0, D1, coupon=0.05, pik_fraction=math.nan),
     ValueError, r"^pik_fraction must be finite, got NaN$"),
    ("capped note cap not finite",
     lambda: I.PyBondInstrument("capped_floored", D0, D1, cap_rate=math.nan, vol=0.2),
     ValueError, r"^cap_rate must be finite, got NaN$"),
    ("step-up rate not finite",
     lambda: I.PyBondInstrument("step_up_bond", D0, D1, coupon_rates=[(D0, 0.02), (D1, math.inf)]),
     ValueError, r"^coupon_rates must be finite: item 1 is inf$"),
    ("bond fixing not finite",
     lambda: I.PyBondInstrument("frn", D0, D1).set_fixings({D0: 0.03, D1: math.nan}),
     ValueError, r"^fixings must be finite: 2026-01-06 is NaN$"),
    ("callable bond call price not finite",
     lambda: I.PyCallableBond(FIXED_BOND, [(D1, math.nan)]),
     ValueError, r"^call_schedule must be finite: item 0 is NaN$"),
    ("callable bond put price not finite",
     lambda: I.PyCallableBond(FIXED_BOND, [], [(D1, 100.0), (date(2027, 1, 6), math.inf)]),
     ValueError, r"^put_schedule must be finite: item 1 is inf$"),
    # An asset swap pays its spread on the bond's face value: none leaves it no spread.
    *[(f"asset swap of a bond of face value {face} ({how})", make, ValueError,
       r"^the bond's face_value is 0: an asset swap needs a face value to swap$")
      for face in (0.0, -0.0)
      for how, make in [
          ("built", lambda face=face: I.PyAssetSwap(
              I.PyBondInstrument("fixed", D0, date(2030, 1, 6), coupon=0.03, face_value=face),
              "par")),
          ("the bond's spread", lambda face=face: I.PyBondInstrument(
              "fixed", D0, date(2030, 1, 6), coupon=0.03, face_value=face).asw_spread(
                  CURVE, 100.0))]],
    # A bond of face value 0 pays nothing: no yield or spread reprices a price, and nothing is
    # a ratio to its price of 0.
    *[(f"{variant} of face value {face} {figure}", lambda variant=variant, face=face, f=f: f(
        zero_face(variant, face)), ValueError, "^" + ZERO_FACE + words + "$")
      for variant, face in [("fixed", 0.0), ("bill", -0.0), ("zero_coupon_bond", 0.0)]
      for figure, f, words in [
          ("ytm", lambda b: b.ytm(99.0, D1), "no yield reprices clean_price"),
          ("z_spread", lambda b: b.z_spread(CURVE, 99.0), "no spread reprices clean_price"),
          ("spread", lambda b: b.spread(CURVE), "it has no spread over the curve"),
          ("i_spread", lambda b: b.i_spread(D1, CURVE), "it has no yield to spread over the curve"),
          ("duration", lambda b: b.duration(CURVE, "macaulay"), "it has no duration"),
          ("convexity", lambda b: b.convexity(CURVE), "it has no convexity"),
          ("duration_from_ytm", lambda b: b.duration_from_ytm(0.03, D1), "it has no duration"),
          ("convexity_from_ytm", lambda b: b.convexity_from_ytm(0.03, D1), "it has no convexity")]],
    # Nor can a curve be calibrated to its price, 0 on every curve.
    *[(f"{how} given a bond of face value 0", make, ValueError,
       "^" + label + ZERO_FACE + "its price is 0 on every curve and no curve can be fitted to it$")
      for how, make, label in [
          ("solver", lambda: S.PySolver([CURVE], [
              {"instrument": zero_face(), "target": 99.0, "label": "zero"}]).iterate(),
           "Instrument 'zero': "),
          ("solver document", lambda: S.PySolver.from_json(
              solver_of(zero_face()).to_json()).iterate(), "Instrument 'i': "),
          ("solver on a callable bond", lambda: S.PySolver([CURVE], [
              (I.PyCallableBond(zero_face(), [(D1, 100.0)]), 99.0)]).iterate(),
           "Instrument 'inst_0': "),
          ("bootstrap", lambda: S.bootstrap([CURVE], [
              {"instrument": zero_face(), "target": 99.0, "label": "zero"}], 0),
           "Instrument 'zero': "),
          ("fitted curve", lambda: C.FittedBondCurve(
              [FIXED_BOND, zero_face()], [99.0, 99.0], D0), r"bonds\[1\]: ")]],
    ("asset swap dirty price not finite",
     lambda: I.PyAssetSwap(FIXED_BOND, "market_value", dirty_price=math.nan),
     ValueError, r"^dirty_price must be finite, got NaN$"),
    ("deposit rate not finite", lambda: I.PyDeposit(D0, D1, math.nan),
     ValueError, r"^rate must be finite, got NaN$"),
    ("fra fixed rate not finite", lambda: I.PyForwardRateAgreement(D0, D1, fixed_rate=math.inf),
     ValueError, r"^fixed_rate must be finite, got inf$"),
    ("future price not finite", lambda: I.PyIRFuture(D0, D1, math.nan),
     ValueError, r"^price must be finite, got NaN$"),
    ("future tick size not finite", lambda: I.PyIRFuture(D0, D1, 97.0, tick_size=math.inf),
     ValueError, r"^tick_size must be finite, got inf$"),
    # The future stores its volatility with the contract, whatever its quote: a volatility is
    # finite and at least 0.
    *[(f"future sigma {text} quoted as a {quote}", lambda sigma=sigma, quote=quote: I.PyIRFuture(
        D0, D1, 97.0 if quote == "price" else 0.03, quote_convention=quote, sigma=sigma),
       ValueError, "^sigma must be finite and at least 0, got " + text.replace("+", r"\+") + "$")
      for quote in ("price", "rate")
      for sigma, text in ((-1.0, "-1"), (-1e300, "-1e+300"), (math.nan, "NaN"), (math.inf, "inf"))],
    ("swap notional not finite", lambda: I.PyInterestRateSwap(D0, D1, notional=math.inf),
     ValueError, r"^notional must be finite, got inf$"),
    ("ois spread not finite", lambda: I.PyOvernightIndexedSwap(D0, D1, spread=math.nan),
     ValueError, r"^spread must be finite, got NaN$"),
    ("zero coupon swap rate not finite", lambda: I.PyZeroCouponSwap(D0, D1, math.nan),
     ValueError, r"^fixed_rate must be finite, got NaN$"),
    ("basis swap spread not finite", lambda: I.PySingleBasisSwap(D0, D1, spread=math.inf),
     ValueError, r"^spread must be finite, got inf$"),
    ("cap strike not finite", lambda: I.PyCapFloor(D0, D1, strike=math.nan, vol=0.2),
     ValueError, r"^strike must be finite, got NaN$"),
    ("cds recovery rate not finite",
     lambda: I.CreditDefaultSwap(D0, date(2030, 3, 20), recovery_rate=math.nan),
     ValueError, r"^recovery_rate must be finite, got NaN$"),
    ("cds premium not finite",
     lambda: I.CreditDefaultSwap(D0, date(2030, 3, 20), fixed_rate=math.inf),
     ValueError, r"^fixed_rate must be finite, got inf$"),
    ("fx forward notional not finite", lambda: I.FXForward("eurusd", math.nan, D1),
     ValueError, r"^notional must be finite, got NaN$"),
    ("ndf contracted rate not finite", lambda: I.NDF("eurusd", 1e6, D1, "USD", math.inf),
     ValueError, r"^contracted_rate must be finite, got inf$"),
    ("ndf fixing not finite", lambda: ndf(fx_fixing=math.nan),
     ValueError, r"^fx_fixing must be finite, got NaN$"),
    ("xcs fx rate not finite",
     lambda: I.CrossCurrencySwap(D0, date(2027, 1, 6), initial_fx_rate=math.inf),
     ValueError, r"^initial_fx_rate must be finite, got inf$"),
    ("xcs fixed rate not finite",
     lambda: I.CrossCurrencySwap(D0, date(2027, 1, 6), fixed_rate=math.nan),
     ValueError, r"^fixed_rate must be finite, got NaN$"),
    ("ndxcs notional not finite", lambda: I.NDXCS(D0, date(2027, 1, 6), leg2_notional=math.nan),
     ValueError, r"^leg2_notional must be finite, got NaN$"),
    ("ndxcs fixing not finite",
     lambda: I.NDXCS(D0, date(2027, 1, 6), nd_fx_fixings={D1: math.inf}),
     ValueError, r"^nd_fx_fixings must be finite: 2026-01-06 is inf$"),
    ("ndirs fixed rate not finite",
     lambda: I.NDIRS(D0, date(2027, 1, 6), "q", math.nan, 1e6, "act360", "act360",
                     "rfr_payment_delay", 0.0, "usd", "usdbrl", "BRL"),
     ValueError, r"^fixed_rate must be finite, got NaN$"),
    ("ndirs fixing not finite", lambda: ndirs(fx_fixings={D1: math.nan}),
     ValueError, r"^fx_fixings must be finite: 2026-01-06 is NaN$"),
    ("fixed period rate not finite", lambda: CF.FixedPeriod(D0, D1, D1, 1e6, math.nan),
     ValueError, r"^fixed_rate must be finite, got NaN$"),
    ("float period spread not finite",
     lambda: CF.FloatPeriod(D0, D1, D1, 1e6, WEEKENDS, spread=math.inf),
     ValueError, r"^spread must be finite, got inf$"),
    ("cashflow period notional not finite", lambda: CF.CashflowPeriod(D1, math.nan),
     ValueError, r"^notional must be finite, got NaN$"),
    ("fixed leg rate not finite",
     lambda: CF.FixedLeg(K.Schedule(D0, date(2027, 1, 6), "q"), math.inf, 1e6),
     ValueError, r"^fixed_rate must be finite, got inf$"),
    ("zero float leg notional not finite",
     lambda: CF.ZeroFloatLeg(D0, D1, D1, math.nan, WEEKENDS),
     ValueError, r"^notional must be finite, got NaN$"),
    ("float period fixing not finite",
     lambda: CF.FloatPeriod(D0, D1, D1, 1e6, WEEKENDS).npv(CURVE, {D0: math.inf}),
     ValueError, r"^fixings must be finite: 2025-01-06 is inf$"),
    ("ibor period fixing not finite",
     lambda: CF.IborPeriod(D0, D1, D1, 1e6, WEEKENDS).npv(CURVE, {date(2025, 1, 2): math.nan}),
     ValueError, r"^fixings must be finite: 2025-01-02 is NaN$"),
    ("float leg fixing not finite",
     lambda: CF.FloatLeg(K.Schedule(D0, date(2027, 1, 6), "q"), 1e6, WEEKENDS).cashflows(
         CURVE, {D0: 0.03, date(2025, 1, 7): math.nan}),
     ValueError, r"^fixings must be finite: 2025-01-07 is NaN$"),
    # A price at or below zero (or not finite) starts no yield or spread search.
    ("bill z-spread of a zero price",
     lambda: I.PyBondInstrument("bill", D0, D1).z_spread(CURVE, 0.0),
     ValueError, r"^clean_price must be finite and above 0, got 0$"),
    ("ytm of a negative price", lambda: FIXED_BOND.ytm(-50.0, D1),
     ValueError, r"^clean_price must be finite and above 0, got -50$"),
    ("ytm of a price not finite", lambda: FIXED_BOND.ytm(math.nan, D1),
     ValueError, r"^clean_price must be finite and above 0, got NaN$"),
    ("asw spread of a zero price", lambda: FIXED_BOND.asw_spread(CURVE, 0.0, "market_value"),
     ValueError, r"^clean_price must be finite and above 0, got 0$"),
    # The par/par spread does not read the price, but a price is a price.
    *[(f"par/par asw spread of a price {text}", lambda price=price: FIXED_BOND.asw_spread(
        CURVE, price), ValueError, rf"^clean_price must be finite and above 0, got {text}$")
      for price, text in [(0.0, "0"), (-100.0, "-100"), (math.inf, "inf"), (math.nan, "NaN")]],
    ("oas of a zero price",
     lambda: I.PyCallableBond(FIXED_BOND, [(D1, 100.0)]).oas(CURVE, 0.0, 0.03, 0.01),
     ValueError, r"^market_price must be finite and above 0, got 0$"),
    ("price from a yield not finite", lambda: FIXED_BOND.price_from_ytm(math.inf, D1),
     ValueError, r"^ytm must be finite, got inf$"),
    # A solver with nothing to calibrate.
    ("solver weights all zero",
     lambda: S.PySolver([CURVE], [(I.PyDeposit(D0, D1), 3.0), (I.PyDeposit(D0, D1), 3.0)],
                        weights=[0.0, 0.0]),
     ValueError, r"^weights are all 0: at least one instrument must have a weight above 0$"),
    ("solver document weights all zero",
     lambda: S.PySolver.from_json(json.dumps({**json.loads(
         S.PySolver([CURVE], [(I.PyDeposit(D0, D1), 3.0)]).to_json()), "weights": [0.0]})),
     ValueError, r"^weights are all 0: at least one instrument must have a weight above 0"),
    # A solver's tolerances: 0 is met by no pass (the passes run to max_iter); one below 0 or
    # not finite is no tolerance, and its document could not be read back.
    *[(f"solver {name} {text}", lambda name=name, tol=tol: S.PySolver(
        [CURVE], [(I.PyDeposit(D0, D1), 0.03)], **{name: tol}),
       ValueError, rf"^{name} must be finite and at least 0, got {text}$")
      for name in ("func_tol", "grad_tol")
      for tol, text in ((math.inf, "inf"), (-1.0, "-1"), (math.nan, "NaN"))],
    *[(f"solver document {name} below 0", lambda name=name: S.PySolver.from_json(json.dumps({
        **json.loads(S.PySolver([CURVE], [(I.PyDeposit(D0, D1), 0.03)]).to_json()), name: -1e-14})),
       ValueError, rf"^{name} must be finite and at least 0, got -1e-14 at line 1 column \d+$")
      for name in ("func_tol", "grad_tol")],
    ("solver target not finite",
     lambda: S.PySolver([CURVE], [(I.PyDeposit(D0, D1), 3.0), (I.PyDeposit(D0, D1), math.nan)]),
     ValueError, r"^the target of instruments\[1\] must be finite, got NaN$"),
    ("bootstrap target not finite",
     lambda: S.bootstrap([CURVE], [{"instrument": I.PyDeposit(D0, D1), "target": math.inf}], 0),
     ValueError, r"^the target of instruments\[0\] must be finite, got inf$"),
    # An objective that fails ends a root search naming the failure.
    ("brent objective raises", lambda: N.brent_solve(lambda x: 1 / 0, 0, 2),
     ValueError, r"^brent_solve: f raised ZeroDivisionError: division by zero$"),
    ("brent objective raises inside the bracket",
     lambda: N.brent_solve(lambda x: x - 0.3 if x <= 0.9 else 1 / 0, 0.0, 1.0),
     ValueError, r"^brent_solve: f raised ZeroDivisionError: division by zero$"),
    ("brent objective not callable", lambda: N.brent_solve(None, 0, 2),
     ValueError, r"^brent_solve: f raised TypeError: 'NoneType' object is not callable$"),
    ("brent objective of the wrong arity", lambda: N.brent_solve(lambda: 0.0, 0, 2),
     ValueError, r"^brent_solve: f raised TypeError: .*takes 0 positional arguments but 1 was "
     r"given$"),
    ("brent objective not a float", lambda: N.brent_solve(lambda x: "text", 0, 2),
     TypeError, r"^brent_solve: the value from f is not a float: TypeError: must be real number, "
     r"not str$"),
    # A root search that could never end at a root: a NaN start, a tolerance not above 0.
    ("brent bracket end NaN", lambda: N.brent_solve(abs, math.nan, 1.0),
     ValueError, r"^a must be a number, got NaN$"),
    ("brent other bracket end NaN", lambda: N.brent_solve(abs, 0.0, math.nan),
     ValueError, r"^b must be a number, got NaN$"),
    ("brent tolerance negative at an exact root", lambda: N.brent_solve(lambda x: x, 0.0, 1.0, -1),
     ValueError, r"^tol must be finite and above 0, got -1$"),
    ("brent tolerance zero", lambda: N.brent_solve(lambda x: x - 0.5, 0.0, 1.0, tol=0.0),
     ValueError, r"^tol must be finite and above 0, got 0$"),
    ("brent tolerance NaN", lambda: N.brent_solve(lambda x: x - 0.5, 0.0, 1.0, tol=math.nan),
     ValueError, r"^tol must be finite and above 0, got NaN$"),
    ("newton start NaN", lambda: N.newton_raphson_solve(lambda x: (x, 1.0), math.nan),
     ValueError, r"^x0 must be a number, got NaN$"),
    ("newton tolerance zero", lambda: N.newton_raphson_solve(lambda x: (x, 1.0), 1.0, 0.0),
     ValueError, r"^tol must be finite and above 0, got 0$"),
    ("newton tolerance negative", lambda: N.newton_raphson_solve(lambda x: (x, 1.0), 0.0, -0.5),
     ValueError, r"^tol must be finite and above 0, got -0.5$"),
    # The bootstrap's tolerance bounds each search's |rate - target| at its root, as the root
    # finders' do: at 0 no node is a root, and at infinity every one.
    *[(f"bootstrap tolerance {text}", lambda tol=tol: S.bootstrap(
        [CURVE], [{"instrument": I.PyDeposit(D0, D1), "target": 0.03}], 0, tol=tol),
       ValueError, rf"^tol must be finite and above 0, got {text}$")
      for tol, text in ((math.inf, "inf"), (0.0, "0"), (-1e-12, "-1e-12"), (math.nan, "NaN"))],
    # A rate without a discount factor, and conversions with no finite answer.
    ("simple rate without a discount factor", lambda: N.discount_factor(-0.3, 30, "simple"),
     ValueError, r"^rate is -0.3: under \"simple\" compounding 1 \+ rate x t must be above 0, "
     r"and the flow 30 years away has -8$"),
    ("annual rate without a discount factor", lambda: N.discount_factor(-2.0, 2.0, "annual"),
     ValueError, r"^rate is -2: under \"annual\" compounding 1 \+ rate must be above 0$"),
    ("discount factor below the floats", lambda: N.discount_factor(5.0, 200.0, "continuous"),
     ValueError, r"^rate is 5: the discount factor it gives over 200 years is 0; it must be finite "
     r"and above 0$"),
    ("discount factor of a NaN rate", lambda: N.discount_factor(math.nan, 1.0, "annual"),
     ValueError, r"^rate must be finite, got NaN$"),
    ("discount factor over a NaN time", lambda: N.discount_factor(0.05, math.nan, "annual"),
     ValueError, r"^time must be finite, got NaN$"),
    ("rate of a negative discount factor", lambda: N.rate_from_df(-0.5, 2.0, "annual"),
     ValueError, r"^df must be finite and above 0, got -0.5$"),
    ("rate over no time", lambda: N.rate_from_df(0.9, 0.0, "continuous"),
     ValueError, r"^df is 0.9: the rate it gives over 0 years is inf; it must be finite$"),
    ("rate from a NaN time", lambda: N.rate_from_df(0.9, math.nan, "continuous"),
     ValueError, r"^time must be finite, got NaN$"),
    ("convert a simple rate without a discount factor",
     lambda: N.convert_rate(-0.3, 30, "simple", "annual"),
     ValueError, r"^rate is -0.3: under \"simple\" compounding 1 \+ rate x t must be above 0, "
     r"and the flow 30 years away has -8$"),
    ("convert to a rate that overflows", lambda: N.convert_rate(1000.0, 1.0, "continuous", "annual"),
     ValueError, r"^rate is 1000: as \"annual\" over 1 years it is inf; it must be finite$"),
    ("convert a NaN rate", lambda: N.convert_rate(math.nan, 1.0, "continuous", "annual"),
     ValueError, r"^rate must be finite, got NaN$"),
    # A dual exponent of the other dual class, as every other operator refuses it.
    ("dual raised to a dual2", lambda: Dual("x", 2.0) ** Dual2("y", 3.0),
     TypeError, r"^Cannot mix Dual and Dual2 types$"),
    ("dual2 raised to a dual", lambda: pow(Dual2("x", 2.0), Dual("y", 3.0)),
     TypeError, r"^Cannot mix Dual and Dual2 types$"),
    # A modulus, as floats refuse it.
    ("dual power with a modulus", lambda: pow(Dual("x", 2.0), Dual("y", 3.0), 5),
     TypeError, r"^pow\(\) 3rd argument not allowed unless all arguments are integers$"),
    ("dual2 power with a modulus", lambda: pow(Dual2("x", 2.0), 3.0, 5),
     TypeError, r"^pow\(\) 3rd argument not allowed unless all arguments are integers$"),
    # A schedule whose every date adjusts to one day has no period with time.
    ("schedule from saturday to sunday", lambda: K.Schedule(date(2025, 6, 7), date(2025, 6, 8), "z",
                                                            adjuster="following"),
     ValueError, r"^Effective date 2025-06-07 and termination date 2025-06-08 adjust to the same "
     r"day 2025-06-09: the schedule has no period$"),
    ("cds schedule adjusting onto its end",
     lambda: K.Schedule(date(2025, 12, 20), date(2025, 12, 22), "q", adjuster="following",
                        rule="cds"),
     ValueError, r"^Effective date 2025-12-20 and termination date 2025-12-22 adjust to the same "
     r"day 2025-12-22: the schedule has no period$"),
    # The calendar argument of schedules, date functions, periods and legs.
    ("schedule calendar unknown name", lambda: K.Schedule(D0, D1, "q", calendar="xyz"),
     ValueError, r"^Unknown calendar name: 'xyz'\. Use: 'NYC'"),
    ("add_business_days calendar of another type", lambda: K.add_business_days(D0, 1, 5),
     TypeError, r"^argument 'calendar': expected str, BusinessCalendar or None, not int$"),
    ("union calendar unknown name", lambda: WEEKENDS.union_cal("xyz"),
     ValueError, r"^Unknown calendar name: 'xyz'\. Use: 'NYC'"),
    ("union calendar of another type", lambda: WEEKENDS.union_cal(5),
     TypeError, r"^argument 'other': expected str, BusinessCalendar or None, not int$"),
    ("float period calendar unknown name", lambda: CF.FloatPeriod(D0, D1, D1, 1e6, "tgx"),
     ValueError, r"^Unknown calendar name: 'tgx'\. Use: 'NYC'"),
    ("business-day tenor on a calendar without business days",
     lambda: K.add_tenor(D0, "1B", NO_BUSINESS_DAY),
     ValueError, r"^calendar has no business days: every weekday is a weekend day$"),
]


@pytest.mark.parametrize("make, error, message", [c[1:] for c in CASES],
                         ids=[c[0] for c in CASES])
def test_a_callers_mistake_is_a_catchable_error_naming_the_input(make, error, message, capfd):
    with pytest.raises(error, match=message) as raised:
        make()
    # Of the class the row names, not a subclass of it; an Exception, which the internal error
    # is not; raised without a cause of the library's own, and with nothing on standard error.
    assert type(raised.value) is error
    assert isinstance(raised.value, Exception) and not is_internal_error(raised.value)
    assert raised.value.__cause__ is None
    assert capfd.readouterr().err == ""


GBP_RATES = F.FXRates({"gbpjpy": 190.0}, D0)
USDBRL = F.FXRates({"usdbrl": 5.0}, D0)
FIXED_NDF = I.NDF("eurusd", 1e6, D1, "USD", 1.1, fx_fixing=1.2)
LATE = C.DiscountCurve({date(2028, 1, 6): 1.0, date(2029, 1, 6): 0.97})
CDS_BUS252 = I.CreditDefaultSwap(D0, date(2027, 1, 6), "q", convention="bus252")
FIXED_LEG = CF.FixedLeg(K.Schedule(D0, D1, "q"), 3.0, 1e6)
FITTED_ISDA = C.FittedBondCurve([FIXED_BOND], [100.0], D0, convention="30e/360isda")
DEPOSIT = I.PyDeposit(D0, date(2025, 7, 7), 0.03)


def ndirs_fixings():
    """The payment dates of `ndirs()`, each with a fixing."""
    return {r.payment: 5.1 for r in ndirs().cashflows(CURVE, CURVE, CURVE, USDBRL)}


def one_currency_curve_document():
    """A curve in GBP read from a document, written as one in EUR collateralised in EUR."""
    return curve_document(C.FXImpliedCurve("eur", "eur", EURUSD, {}, CURVE, CURVE),
                          cashflow_ccy="gbp", collateral_ccy="gbp")


def split_week():
    """A calendar whose two halves close every day of the week between them."""
    return K.BusinessCalendar.new_custom([], [0, 1, 2, 3]).union_cal(
        K.BusinessCalendar.new_custom([], [4, 5, 6]))


def type_name(x):
    return type(x).__name__


# Inputs the checks must not refuse, since the figure needs nothing they lack: (what, the figure,
# what it must be).
NOT_REFUSED = [
    # FX rates without a pair that no figure reads.
    ("ndf fixed and settled in a pair currency reads no spot",
     lambda: FIXED_NDF.npv(CURVE, CURVE, GBP_RATES), lambda: FIXED_NDF.npv(CURVE, CURVE, EURUSD)),
    ("xcs in one currency converts at 1.0",
     lambda: xcs("USD", "USD").npv(CURVE, CURVE, CURVE, CURVE, GBP_RATES),
     lambda: xcs("USD", "USD").npv(CURVE, CURVE, CURVE, CURVE, EURUSD)),
    # A swap ended by today is worth nothing.
    ("cds ended by today is worth nothing",
     lambda: (I.CreditDefaultSwap(date(2024, 1, 5), D0, "q").npv(CURVE, HAZARD),
              I.CreditDefaultSwap(date(2024, 1, 5), D0, "q").upfront(CURVE, HAZARD)),
     lambda: (0.0, 0.0)),
    # A figure that reads one of two curves of different dual kinds.
    ("swap's fixed leg on Dual and Dual2 curves reads the discount curve",
     lambda: I.PyInterestRateSwap(D0, D1, "q", 3.0).fixed_leg_npv([DUAL_CURVE, DUAL2_CURVE]).real,
     lambda: I.PyInterestRateSwap(D0, D1, "q", 3.0).fixed_leg_npv(DUAL2_CURVE).real),
    ("fra's rate on Dual and Dual2 curves reads the forecast curve",
     lambda: I.PyForwardRateAgreement(D0, date(2025, 7, 7)).rate([DUAL_CURVE, DUAL2_CURVE]).real,
     lambda: I.PyForwardRateAgreement(D0, date(2025, 7, 7)).rate(DUAL_CURVE).real),
    # One node.
    ("forward curve of one node", lambda: C.ForwardCurve({D0: 0.02}).discount_factor(D1) > 0.0,
     lambda: True),
    ("credit curve of one node",
     lambda: C.CreditImpliedCurve({D0: 0.02}).discount_factor(D1) > 0.0, lambda: True),
    ("a union may close every day", lambda: split_week().is_business_day(D0), lambda: False),
    # A figure over no time that has a value keeps it.
    ("same-day deposit value", lambda: I.PyDeposit(NIGHT[0], NIGHT[0], 0.03).npv(CURVE),
     lambda: 0.0),
    ("deposit value over a 30/360 night",
     lambda: I.PyDeposit(*NIGHT, 0.03, convention="30/360").npv(CURVE),
     lambda: (CURVE.discount_factor(NIGHT[0]) - CURVE.discount_factor(NIGHT[1]) * 1.0) * 1e6),
    ("xcs leg-2 par rate beside a fixed leg 1 over a 30/360 night",
     lambda: math.isfinite(I.CrossCurrencySwap(*NIGHT, fixed_rate=3.0, convention="30/360",
                                               leg2_convention="act360").rate(
         CURVE, CURVE, CURVE, CURVE, EURUSD).real), lambda: True),
    ("fra rate over a 30/360 night is the curve's forward",
     lambda: I.PyForwardRateAgreement(*NIGHT, convention="30/360").rate(CURVE),
     lambda: CURVE.forward_rate(*NIGHT)),
    ("ibor period over a 30/360 night is worth nothing",
     lambda: CF.IborPeriod(*NIGHT, NIGHT[1], 1e6, None, convention="30/360").npv(CURVE),
     lambda: 0.0),
    # Notionals of 0 beside coupons that carry one: the par figure divides by those.
    ("swap amortized to 0 on its last coupon is worth 0 at its par rate",
     lambda: abs(I.PyInterestRateSwap(D0, date(2028, 1, 6), "a", I.PyInterestRateSwap(
         D0, date(2028, 1, 6), "a", amortization=[1e6, 5e5, 0.0]).rate(CURVE),
         amortization=[1e6, 5e5, 0.0]).npv(CURVE)) < 1e-8, lambda: True),
    ("xcs of leg-1 notional 0 has a leg-2 spread",
     lambda: math.isfinite(I.CrossCurrencySwap(
         D0, D2027, leg1_currency="EUR", leg2_currency="USD", leg1_notional=0.0).rate(
         CURVE, CURVE, CURVE, CURVE, EURUSD).real), lambda: True),
    ("forward curve rate over no days", lambda: C.ForwardCurve({D0: 1e-4}).zero_rate(D1, D1),
     lambda: 0.0),
    ("one-convention curve rate over no days",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, convention="one").zero_rate(D1, D1),
     lambda: 0.0),
    # Year fractions that need no calendar or termination date.
    ("bus252 discount curve's discount factor",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, convention="bus252").discount_factor(D1),
     lambda: 0.97),
    ("30e/360isda zero rate ending off February's last day",
     lambda: C.DiscountCurve({D0: 1.0, D1: 0.97}, convention="30e/360isda").zero_rate(
         FEB_END, D1) > 0.0, lambda: True),
    ("30e/360isda forward rate ending off February's last day",
     lambda: C.ForwardCurve({D0: 0.02, D1: 0.03}, convention="30e/360isda").forward_rate(
         FEB_END, D1) > 0.0, lambda: True),
    ("bus252 forward curve of one node",
     lambda: C.ForwardCurve({D0: 0.02}, convention="bus252").discount_factor(D1) > 0.0,
     lambda: True),
    ("turn-of-year curve with no turn before the date",
     lambda: C.TurnOfYearCurve(CURVE.to_json(), {D1: 5.0}, convention="bus252").discount_factor(
         D1), lambda: CURVE.discount_factor(D1)),
    ("credit survival on its first date",
     lambda: C.CreditImpliedCurve({D1: 0.02}, convention="bus252").survival_probability(D0),
     lambda: 1.0),
    ("cap whose caplets were all paid before the curve starts",
     lambda: I.PyCapFloor(D0, D1, convention="bus252").npv(LATE, LATE), lambda: 0.0),
    ("fra rate", lambda: I.PyForwardRateAgreement(D0, D1, fixed_rate=3.0, convention="bus252"
                                                  ).rate(CURVE),
     lambda: CURVE.forward_rate(D0, D1)),
    ("fra spread", lambda: I.PyForwardRateAgreement(D0, D1, fixed_rate=3.0, convention="bus252"
                                                    ).spread(CURVE), lambda: 0.0),
    ("deposit spread", lambda: I.PyDeposit(D0, FEB_END, convention="30e/360isda").spread(CURVE),
     lambda: 0.0),
    ("future rate", lambda: I.PyIRFuture(D0, D1, 97.0, convention="bus252").rate(CURVE),
     lambda: CURVE.forward_rate(D0, D1)),
    ("future spread", lambda: I.PyIRFuture(D0, D1, 97.0, convention="bus252").spread(CURVE),
     lambda: 0.0),
    ("cds recovery risk takes no premium",
     lambda: math.isfinite(CDS_BUS252.analytic_rec_risk(CURVE, HAZARD)), lambda: True),
    ("cds accrued outside its periods", lambda: CDS_BUS252.accrued(date(2028, 1, 6)),
     lambda: 0.0),
    ("cds jtd outside its periods", lambda: CDS_BUS252.jtd(date(2028, 1, 6)),
     lambda: CDS_BUS252.ead()),
    ("30e/360isda cds accrued to another day than February's last",
     lambda: I.CreditDefaultSwap(D0, date(2027, 1, 6), "q", convention="30e/360isda").accrued(
         date(2025, 3, 3)) > 0.0, lambda: True),
    # Curves whose rates need a calendar still discount.
    ("bond on a bus252 discount curve", lambda: FIXED_BOND.npv(BUS252_CURVE),
     lambda: FIXED_BOND.npv(CURVE)),
    ("fixed leg on a bus252 discount curve", lambda: FIXED_LEG.npv(BUS252_CURVE),
     lambda: FIXED_LEG.npv(CURVE)),
    ("composite's rate takes its first member's",
     lambda: C.CompositeCurve([CURVE, BUS252_CURVE]).zero_rate(D0, D1),
     lambda: C.CompositeCurve([CURVE, CURVE]).zero_rate(D0, D1)),
    ("line composite counts a refused year fraction as zero",
     lambda: C.CompositeCurve([C.LineCurve({D0: 0.02, D1: 0.03}, convention="bus252")]
                              ).discount_factor(D1), lambda: 1.0),
    ("ir-implied curve on a bus252 discount curve",
     lambda: C.IRImpliedCurve(BUS252_CURVE, D0, ["1Y"], WEEKENDS).discount_factor(D1),
     lambda: C.IRImpliedCurve(CURVE, D0, ["1Y"], WEEKENDS).discount_factor(D1)),
    ("30e/360isda fit queried off February's last day",
     lambda: FITTED_ISDA.zero_rate(D0, D1), lambda: FITTED_ISDA.curve().zero_rate(D0, D1)),
    ("solver of an fra and a future, whose rates take no year fraction",
     lambda: S.PySolver([CURVE], [
         (I.PyForwardRateAgreement(D0, FEB_END, convention="30e/360isda"), 3.0),
         (I.PyIRFuture(D0, D1, 97.0, convention="bus252"), 3.0)]).iterate().iterations > 0,
     lambda: True),
    ("solver of a 30e/360isda curve whose instruments end elsewhere",
     lambda: S.PySolver([ISDA_CURVE], [(I.PyDeposit(D0, date(2025, 7, 7)), 3.0)]).iterate(
     ).iterations > 0, lambda: True),
    ("deposit delta takes only discount factors",
     lambda: S.PySolver([ISDA_CURVE], [(DEPOSIT, 3.0)]).delta(DEPOSIT, [[1.0]]),
     lambda: S.PySolver([CURVE], [(DEPOSIT, 3.0)]).delta(DEPOSIT, [[1.0]])),
    # Second-order curves where no FX rate is read and one curve is.
    ("xcs in one currency on Dual2 curves",
     lambda: type_name(xcs("USD", "USD").npv(DUAL2_CURVE, CURVE, DUAL2_CURVE, CURVE, EURUSD)),
     lambda: "Dual2"),
    ("ndf fixed and settled in a pair currency on mixed curves",
     lambda: type_name(FIXED_NDF.npv(DUAL2_CURVE, DUAL_CURVE, EURUSD)), lambda: "Dual"),
    # ... and where each row reads curves of one kind.
    ("fixed ndf rows",
     lambda: [type_name(r.npv) for r in FIXED_NDF.cashflows(DUAL2_CURVE, DUAL_CURVE, EURUSD)],
     lambda: ["Dual2", "Dual"]),
    ("xcs rows per leg",
     lambda: {(r.currency, type_name(r.npv))
              for r in xcs("EUR", "USD").cashflows(DUAL2_CURVE, DUAL2_CURVE, DUAL_CURVE,
                                                   DUAL_CURVE)},
     lambda: {("EUR", "Dual2"), ("USD", "Dual")}),
    ("ndirs fixed on every payment date, rows",
     lambda: {type_name(r.npv) for r in ndirs(fx_fixings=ndirs_fixings()).cashflows(
         DUAL2_CURVE, DUAL2_CURVE, DUAL_CURVE, USDBRL)}, lambda: {"Dual2"}),
    ("fx-implied curve in one currency on mixed curves",
     lambda: (type_name(C.FXImpliedCurve("eur", "eur", EURUSD, {}, DUAL_CURVE, DUAL2_CURVE)
                        .discount_factor(D1)),
              C.FXImpliedCurve("eur", "eur", EURUSD, {}, DUAL_CURVE, DUAL2_CURVE)
              .discount_factor(D1).real),
     lambda: ("Dual2", DUAL2_CURVE.discount_factor(D1).real)),
    ("curve in one currency read from a document",
     lambda: one_currency_curve_document().discount_factor(D1),
     lambda: CURVE.discount_factor(D1)),
    # At the edge of a refusal: a span of one day, amortization that repays the notional exactly
    # (also within rounding), a price the par/par spread does not read.
    ("deposit starting and ending on one day", lambda: I.PyDeposit(D1, D1, 0.03).npv(CURVE),
     lambda: 0.0),
    ("amortizing bond repaying its face within rounding",
     lambda: abs(I.PyBondInstrument("amortizing_bond", D0, date(2027, 1, 6), coupon=0.04,
                                    amortization_schedule=[(date(2025, 7, 6), 33.33),
                                                           (D1, 33.33),
                                                           (date(2026, 7, 6), 33.34)]
                                    ).notional_schedule()[-1][1]) < 1e-12, lambda: True),
    ("constant amortization repaying the notional",
     lambda: I.PyInterestRateSwap(D0, date(2030, 1, 6), "a", 3.0,
                                  amortization="constant_250000").npv(CURVE),
     lambda: I.PyInterestRateSwap(D0, date(2030, 1, 6), "a", 3.0,
                                  amortization=[1e6, 7.5e5, 5e5, 2.5e5, 0.0]).npv(CURVE)),
    ("percentage amortization repaying the notional",
     lambda: CF.FixedLeg(K.Schedule(D0, D1, "q"), 3.0, 1e6, amortization="percentage_100"
                         ).npv(CURVE),
     lambda: CF.FixedLeg(K.Schedule(D0, D1, "q"), 3.0, 1e6, amortization=[1e6, 0.0, 0.0, 0.0]
                         ).npv(CURVE)),
    ("par/par asset-swap spread at a price far from par",
     lambda: FIXED_BOND.asw_spread(CURVE, 1.0), lambda: FIXED_BOND.asw_spread(CURVE, 100.0)),
    # A bond that pays nothing is worth nothing, and so is its risk.
    *[(f"bond of face value 0 {figure}", lambda f=f: f(zero_face()), lambda: 0.0)
      for figure, f in [
          ("npv", lambda b: b.npv(CURVE)), ("price", lambda b: b.price(CURVE)),
          ("dirty_price", lambda b: b.dirty_price(CURVE)), ("rate", lambda b: b.rate(CURVE)),
          ("dv01", lambda b: b.dv01(CURVE)), ("cs01", lambda b: b.cs01(CURVE)),
          ("analytic_delta", lambda b: b.analytic_delta(CURVE)),
          ("price_yield_sensitivity", lambda b: b.price_yield_sensitivity(CURVE)),
          ("price_from_ytm", lambda b: b.price_from_ytm(0.03, D1))]],
]


@pytest.mark.parametrize("figure, expected", [c[1:] for c in NOT_REFUSED],
                         ids=[c[0] for c in NOT_REFUSED])
def test_inputs_that_need_nothing_refused_still_price(figure, expected):
    assert figure() == expected()


@pytest.mark.parametrize("make, second_order, plain", [
    (lambda: ndirs(fx_fixings=ndirs_fixings()), (DUAL2_CURVE, DUAL2_CURVE, DUAL_CURVE),
     (CURVE,) * 3),
    (lambda: I.NDXCS(D0, date(2027, 1, 6), nd_fx_fixings=ndirs_fixings()),
     (DUAL2_CURVE, DUAL2_CURVE, DUAL_CURVE, DUAL2_CURVE), (CURVE,) * 4)], ids=["ndirs", "ndxcs"])
@pytest.mark.parametrize("figure", ["npv", "rate", "spread"])
def test_swaps_fixed_on_every_payment_date_price_on_second_order_curves(make, second_order,
                                                                       plain, figure):
    # As on float curves of the same nodes; the leg-2 curve is not read.
    swap = make()
    value = getattr(swap, figure)(*second_order, USDBRL)
    assert type_name(value) == "Dual2"
    assert math.isclose(value.real, getattr(swap, figure)(*plain, USDBRL).real, rel_tol=1e-12)


def test_lags_within_the_date_range_still_build():
    # Lags of up to about two million business days keep every moved date inside the range.
    swap = I.PyInterestRateSwap(D0, date(2027, 1, 6), "a", 3.0, payment_lag=2_000_000)
    assert [r.payment for r in swap.cashflows(CURVE)][-1].year > 9000
    I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0, payment_lag=-500_000)
    CF.FixedLeg(K.Schedule(D0, date(2027, 1, 6), "a"), 3.0, 1e6, payment_lag=-500_000)
    bond = I.PyBondInstrument("fixed", D0, date(2027, 1, 6), coupon=0.03, ex_div_days=500_000)
    assert bond.accrued_interest(date(2025, 3, 3)) < 0.0
    I.PyBondInstrument("frn", D0, date(2027, 1, 6), fixing_lag=-2_000_000)
    I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0, compounding_method="standard",
                             lookback=500_000)
    # The look forward one business day short of the last date, from a weekend end.
    assert math.isfinite(I.PyOvernightIndexedSwap(
        *SATURDAY_END_9999, "m", 3.0, calendar=WEEKENDS, modifier="none",
        compounding_method="standard", lookback=-4).npv(
            C.DiscountCurve({date(9999, 1, 1): 1.0, date(9999, 12, 31): 0.99})))
    # A lockout freezes the last days' rate and moves no date.
    I.PyOvernightIndexedSwap(D0, date(2027, 1, 6), "a", 3.0, compounding_method="standard",
                             lockout=2**31 - 1).npv(CURVE)
    CF.FloatPeriod(D0, D1, D1, 1e6, WEEKENDS, fixing_method="rfr_observation_shift_500000")
    I.PyBondInstrument("sub_period_frn", D0, date(2027, 1, 6), fixing_frequency="m",
                       settlement_days=500_000)


def test_schedules_at_the_ends_of_the_date_range_build_and_price():
    # Steps that would leave the range end the walk as a step past the schedule's end does.
    assert K.Schedule(FIRST, date(2, 1, 1), "q").unadjusted_dates == [
        FIRST, date(1, 4, 1), date(1, 7, 1), date(1, 10, 1), date(2, 1, 1)]
    assert K.Schedule(date(9998, 11, 6), LAST, "q").unadjusted_dates == [
        date(9998, 11, 6), date(9998, 12, 31), date(9999, 3, 31), date(9999, 6, 30),
        date(9999, 9, 30), LAST]
    # Modified following moves back where a move forward would leave the range (and the month).
    holiday = K.BusinessCalendar.new_custom(["9999-12-31"], [5, 6])
    assert K.Schedule(date(9999, 6, 1), LAST, "m", calendar=holiday).adjusted_dates[-1] == \
        date(9999, 12, 30)
    far = C.DiscountCurve({D0: 1.0, LAST: 0.01})
    assert math.isfinite(I.PyInterestRateSwap(date(9990, 1, 6), LAST, "a", 3.0).npv(far))
    # A credit default swap's last protection steps end on the last date.
    cds = I.CreditDefaultSwap(D0, LAST)
    assert math.isfinite(cds.npv(far, C.CreditImpliedCurve({D0: 0.0001})))
    assert K.next_imm_cds_date(date(9999, 12, 20)) == date(9999, 12, 20)
    assert K.previous_imm_cds_date(date(1, 3, 20)) == date(1, 3, 20)
    # Act/act ISDA from a start in 9999 back to an earlier end: minus the forward fraction.
    for start in (LAST, date(9999, 3, 1)):
        assert K.dcf("actactisda", start, D1) == pytest.approx(-K.dcf("actactisda", D1, start),
                                                               rel=1e-15)


@pytest.mark.parametrize("price", [1e300, -1e300])
def test_a_fit_whose_steps_leave_every_curve_ends_unconverged(price):
    # Prices no bond can have drive the search to decay times of 0 or NaN; those steps are
    # refused as steps that raise the objective, until one prices to NaN, which ends the fit at
    # the parameters it accepted last (here the start, whose objective overflows), and the fit
    # reports it did not converge.
    bonds = [I.PyBondInstrument("fixed", D0, date(2025 + y, 1, 6), coupon=0.03)
             for y in range(2, 6)]
    fit = C.FittedBondCurve(bonds, [price, 98.5, 98.0, 97.5], D0, max_iter=20)
    assert not fit.converged and 1 < fit.iterations <= 20
    assert fit.status == (f"Objective not finite (NaN) at iteration {fit.iterations}; the fit "
                          "keeps iteration 1, objective = inf")
    start = C.FittedBondCurve(bonds, [price, 98.5, 98.0, 97.5], D0, max_iter=0)
    assert fit.curve().to_json() == start.curve().to_json()
    assert fit.pricing_errors() == start.pricing_errors()
