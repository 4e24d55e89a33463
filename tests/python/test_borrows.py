"""Borrow flags: Python code that calls back into an object while one of its calls is running.

Every member of every class borrows its object for the length of its call: shared for the
members that read it, exclusive for the three methods that change it (`PySolver.iterate`,
`PyBondInstrument.set_fixings` and `set_eval_date`). The borrow is taken before the arguments
are converted, so a conversion (`__float__`, `__index__`, an `_inner` property) or the Python
code a method runs itself (polars' `DataFrame` in `IRImpliedCurve.bucket_delta`) meets it: a
shared borrow of an object held exclusively raises RuntimeError "Already mutably borrowed", an
exclusive borrow of an object in use "Already borrowed". The outer call goes on, and every path
out of it releases its borrow.
"""

from datetime import date

import pytest

from korb._korb_ext import calendar, curves
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

D0, D1, D2, D5 = date(2025, 1, 2), date(2026, 1, 2), date(2027, 1, 4), date(2030, 1, 2)
MUT = "Already mutably borrowed"
BORROWED = "Already borrowed"


class Probe:
    """A number whose conversion makes one call back into an object and records what that call
    gave or raised (the conversion itself still answers `value`)."""

    def __init__(self, value, call):
        self.value, self.call, self.outcome = value, call, None

    def fire(self):
        call, self.call = self.call, None
        if call is None:
            return
        try:
            self.outcome = ("value", call())
        except Exception as e:
            self.outcome = (type(e), str(e))

    def __float__(self):
        self.fire()
        return float(self.value)

    def __index__(self):
        self.fire()
        return int(self.value)


def disc():
    return curves.DiscountCurve({D0: 1.0, D1: 0.97, D2: 0.94, D5: 0.86}, id="disc")


def frn():
    return I.PyBondInstrument("float_rate_note", D0, D5, spread=0.001, frequency="a")


def fixed_bond():
    return I.PyBondInstrument("fixed_rate_bond", D0, D5, coupon=0.04, frequency="a")


def irs():
    return I.PyInterestRateSwap(D0, D5, fixed_rate=3.0)


def implied():
    return curves.IRImpliedCurve(disc(), D0, ["1Y", "2Y", "5Y"], calendar.BusinessCalendar("NYC"))


# ---- an exclusive call running, Python code calls back in -----------------------------------

# (label, the call back into a bond that `set_fixings` holds, what that call meets)
INTO_SET_FIXINGS = [
    ("price", lambda b: b.price(disc()), (RuntimeError, MUT)),
    ("repr", lambda b: repr(b), (RuntimeError, MUT)),
    ("accrued_days", lambda b: b.accrued_days(D1), (RuntimeError, MUT)),
    ("set_eval_date", lambda b: b.set_eval_date(D1), (RuntimeError, BORROWED)),
    ("set_fixings", lambda b: b.set_fixings({}), (RuntimeError, BORROWED)),
    # Readers of other objects: one that needs a bond raises the borrow error, the instrument and
    # bond readers that try several classes count the held bond as no bond at all.
    ("PyAssetSwap(bond)", lambda b: I.PyAssetSwap(b), (RuntimeError, MUT)),
    ("PyCallableBond(bond)", lambda b: I.PyCallableBond(b, [(D2, 100.0)]), (RuntimeError, MUT)),
    ("PySolver entry", lambda b: S.PySolver([disc()], [(b, 100.0)]),
     (ValueError, "instrument must be a supported instrument type (PyInterestRateSwap, "
                  "PyForwardRateAgreement, PyZeroCouponSwap, PySingleBasisSwap, "
                  "PyOvernightIndexedSwap, PyDeposit, PyIRFuture, PyBondInstrument, "
                  "CreditDefaultSwap, CrossCurrencySwap, FXForward, PyAssetSwap, PyCallableBond, "
                  "NDF, NDIRS or NDXCS)")),
    ("FittedBondCurve bonds", lambda b: curves.FittedBondCurve([b], [100.0], D0),
     (ValueError, "Each bond must be a FixedRateBond, ZeroCouponBond, Bill, FloatRateNote, "
                  "StepUpBond, AmortizingBond, PIKBond, SubPeriodFRN, CappedFloatRateNote, or "
                  "PyBondInstrument")),
]


@pytest.mark.parametrize("call,expected", [c[1:] for c in INTO_SET_FIXINGS],
                         ids=[c[0] for c in INTO_SET_FIXINGS])
def test_set_fixings_holds_the_bond_exclusively(call, expected):
    bond, plain = frn(), frn()
    probe = Probe(0.03, lambda: call(bond))
    assert bond.set_fixings({D0: probe, D1: 0.032}) is None
    assert probe.outcome == expected
    # The outer call did its work, and released its borrow.
    plain.set_fixings({D0: 0.03, D1: 0.032})
    assert [r.rate for r in bond.cashflows(disc())] == [r.rate for r in plain.cashflows(disc())]
    bond.set_eval_date(D1)


def test_set_fixings_releases_its_borrow_when_a_value_fails():
    bond = frn()
    with pytest.raises(TypeError):
        bond.set_fixings({D0: "3%"})
    bond.set_eval_date(D1)
    assert isinstance(bond.price(disc()), float)


def inner_calling(call):
    class Wrapped:
        @property
        def _inner(self):
            return call()

    return Wrapped()


# (label, a read of the curve made from the instrument's `_inner` during bucket_delta)
INTO_BUCKET_DELTA = [
    ("discount_factor", lambda c: c.discount_factor(D1)),
    ("repr", lambda c: repr(c)),
    ("tenor_labels", lambda c: c.tenor_labels()),
    ("bucket_delta", lambda c: c.bucket_delta(irs()).to_dicts()),
]


@pytest.mark.parametrize("call", [c[1] for c in INTO_BUCKET_DELTA],
                         ids=[c[0] for c in INTO_BUCKET_DELTA])
def test_bucket_delta_only_reads_the_curve_so_other_reads_go_on(call):
    # bucket_delta changes nothing: a read of the curve while it runs (from another thread while
    # Python code releases the interpreter, or from that code itself) gives what it gives alone.
    curve = implied()
    seen = []

    def inner():
        try:
            seen.append(("value", call(curve)))
        except Exception as e:
            seen.append((type(e), str(e)))
        return irs()

    frame = curve.bucket_delta(inner_calling(inner))
    assert seen == [("value", call(implied()))]
    assert frame.to_dicts() == implied().bucket_delta(irs()).to_dicts()
    assert curve.discount_factor(D1) == implied().discount_factor(D1)


def test_the_curve_is_read_while_polars_builds_the_bucket_delta_frame(monkeypatch):
    # Building the frame runs Python code, during which another thread may read the curve.
    import polars

    curve = implied()
    alone = (curve.discount_factor(D1), curve.bucket_delta(irs()).to_dicts())
    seen = []
    frame_class = polars.DataFrame

    def frame(columns):
        if not seen:
            seen.append(None)
            seen[0] = (curve.discount_factor(D1), curve.bucket_delta(irs()).to_dicts())
        return frame_class(columns)

    monkeypatch.setattr(polars, "DataFrame", frame)
    curve.bucket_delta(irs())
    assert seen == [alone]


def test_bucket_delta_releases_its_borrow_on_failure():
    curve = implied()
    with pytest.raises(TypeError, match="^argument 'instrument'"):
        curve.bucket_delta(object())
    with pytest.raises(ValueError, match="instrument must be"):
        curve.bucket_delta(inner_calling(lambda: 3))
    assert len(curve.bucket_delta(irs())) == 4


# ---- a shared call running, Python code calls an exclusive method ---------------------------

def solver_and_rows():
    s = S.PySolver([curves.DiscountCurve({D0: 1.0, D5: 0.86}, id="disc")], [(irs(), 3.0)])
    return s, s.iterate().jacobian.tolist()


# (label, make(probe) -> the outer shared call, the object, the exclusive call back into it)
UNDER_SHARED = [
    ("PyBondInstrument.ytm clean_price -> set_eval_date",
     lambda: fixed_bond(), lambda b, p: b.ytm(p, D1), lambda b: b.set_eval_date(D2), 99.0),
    ("PyBondInstrument.price_from_ytm ytm -> set_fixings",
     lambda: frn(), lambda b, p: b.price_from_ytm(p, D1), lambda b: b.set_fixings({D0: 0.03}),
     0.04),
    ("PyBondInstrument.z_spread clean_price -> set_eval_date",
     lambda: fixed_bond(), lambda b, p: b.z_spread(disc(), p), lambda b: b.set_eval_date(D2),
     99.0),
    ("PySolver.get_curve index -> iterate",
     lambda: solver_and_rows()[0], lambda s, p: s.get_curve(p), lambda s: s.iterate(), 0),
]


@pytest.mark.parametrize("make,outer,inner,value", [c[1:] for c in UNDER_SHARED],
                         ids=[c[0] for c in UNDER_SHARED])
def test_exclusive_call_under_a_shared_one(make, outer, inner, value):
    obj, plain = make(), make()
    probe = Probe(value, lambda: inner(obj))
    got = outer(obj, probe)
    assert probe.outcome == (RuntimeError, BORROWED)
    # The refused call changed nothing: the outer call answers as on an untouched object.
    assert repr(got) == repr(outer(plain, value))
    inner(obj)  # and the object is free again


def test_iterate_under_delta():
    s, rows = solver_and_rows()
    probe = Probe(rows[0][0], lambda: s.iterate())
    rows[0][0] = probe
    assert s.delta(irs(), rows) == s.delta(irs(), [[probe.value]])
    assert probe.outcome == (RuntimeError, BORROWED)
    assert s.iterate().converged
