import math
from datetime import date

import pytest

from korb._korb_ext import autodiff, calendar, cashflows as cf, curves

BusinessCalendar, Schedule = calendar.BusinessCalendar, calendar.Schedule
Dual = autodiff.Dual


def internal_error(match):
    """Expects the module's internal error (a BaseException, not an Exception) with `match`."""

    class Check:
        def __enter__(self):
            self.ctx = pytest.raises(BaseException, match=match)
            self.info = self.ctx.__enter__()
            return self.info

        def __exit__(self, *exc):
            suppressed = self.ctx.__exit__(*exc)
            assert not isinstance(self.info.value, Exception), repr(self.info.value)
            return suppressed

    return Check()


WEEKENDS = BusinessCalendar.new_custom([], [5, 6])
CURVE = curves.DiscountCurve({date(2024, 1, 1): 1.0, date(2028, 1, 1): 0.85})


def test_fixed_period_and_leg_price_against_a_curve():
    p = cf.FixedPeriod(date(2024, 1, 1), date(2024, 7, 1), date(2024, 7, 1), 100, 5)
    assert repr(p) == "FixedPeriod(2024-01-01 -> 2024-07-01, notional=100, rate=5)"
    assert p.cashflow() == -2.5277777777777777
    crv = curves.DiscountCurve({date(2024, 1, 1): 1.0, date(2025, 1, 1): 0.96})
    expected = crv.discount_factor(date(2024, 7, 1)) * (182 / 360 * 100 * 5 / -100)
    assert math.isclose(p.npv(crv), expected, rel_tol=1e-15)

    sch = Schedule(date(2025, 1, 15), date(2027, 1, 15), "q")
    leg = cf.FixedLeg(sch, 4.0, 1e6)
    assert repr(leg) == "FixedLeg(periods=8, currency='USD')"
    assert math.isclose(leg.npv(CURVE), sum(r.npv for r in leg.cashflows(CURVE)), rel_tol=1e-12)
    with internal_error("index out of bounds"):
        cf.FixedLeg(sch, 4.0, 100, amortization=[100.0] * 9)


def test_cashflow_row_is_made_only_by_the_library():
    with pytest.raises(TypeError):
        cf.CashflowRow()
