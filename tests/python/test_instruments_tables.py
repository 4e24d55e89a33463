"""Cashflow tables of the two-curve instruments: each row is discounted where the value discounts
it, so that the rows' present values add up to the value."""

from datetime import date

import pytest

from conftest import real
from curve_helpers import flat
from korb._korb_ext import fx
from korb._korb_ext import instruments as I

# Forecast and discount curves of each currency, far enough apart to tell them apart.
F, D = flat(0.045, days=360, id="f"), flat(0.03, days=360, id="d")
F2, D2 = flat(0.052, days=360, id="g"), flat(0.041, days=360, id="e")
SPOT = {"eurusd": 1.1, "usdbrl": 5.3}
FX = fx.FXRates(SPOT, date(2025, 1, 2))
E, T = date(2025, 1, 2), date(2032, 1, 5)


def approx(x):
    return pytest.approx(real(x), rel=1e-12, abs=1e-6)


def pv(rows):
    return sum(real(r.npv) for r in rows)


def exchanges(rows):
    return [r for r in rows if r.period_type == "Cashflow"]


def coupons(rows):
    return [r for r in rows if r.period_type != "Cashflow"]


# Instruments of one currency, valued with `curves` as [forecast, discount]. In an interest-rate
# swap or OIS the exchanges take no part in the value; with equal amortization they cancel.
ONE_CURRENCY = {
    "irs": lambda: I.PyInterestRateSwap(E, T, "q", 3.1, 7e6),
    "irs amortizing, paid two days late": lambda: I.PyInterestRateSwap(
        E, T, "s", 3.1, 7e6, payment_lag=2, amortization="constant_400000"),
    "ois": lambda: I.PyOvernightIndexedSwap(E, T, "a", 3.0, 5e6, spread=0.2),
    "ois with lockout": lambda: I.PyOvernightIndexedSwap(
        E, T, "q", 3.0, 5e6, fixing_method="rfr_lockout_3"),
    "sbs": lambda: I.PySingleBasisSwap(E, T, "q", "s", 5e6, 0.1),
    "zcs": lambda: I.PyZeroCouponSwap(E, T, 3.0, 5e6),
    "fra": lambda: I.PyForwardRateAgreement(date(2025, 7, 2), date(2026, 1, 2), fixed_rate=3.5),
}


@pytest.mark.parametrize("make", ONE_CURRENCY.values(), ids=ONE_CURRENCY.keys())
def test_rows_forecast_on_one_curve_discount_on_the_other_and_add_up_to_the_value(make):
    x = make()
    rows = x.cashflows([F, D])
    assert all(r.df == D.discount_factor(r.payment) for r in rows)
    assert [r.rate for r in rows] == [r.rate for r in x.cashflows(F)]
    assert pv(rows) == approx(x.npv([F, D]))
    assert pv(exchanges(rows)) == pytest.approx(0.0, abs=1e-6)


@pytest.mark.parametrize("cls", [I.PyInterestRateSwap, I.PyOvernightIndexedSwap])
def test_exchanges_of_differently_amortized_legs_stay_in_the_table_outside_the_value(cls):
    a = 200_000.0
    x = cls(E, T, "q", 3.1, 7e6, fixed_amortization="constant_200000")
    rows = x.cashflows([F, D])
    assert pv(coupons(rows)) == approx(x.npv([F, D]))
    # The fixed side repays A at each inner date and the rest at the end, where the float side
    # repays the whole notional: the exchanges are worth A x sum(D(d_n) - D(d_i)), i < n.
    dates = [r.end for r in rows if r.period_type == "Fixed"]
    df = [real(D.discount_factor(d)) for d in dates]
    assert pv(exchanges(rows)) == approx(a * sum(df[-1] - v for v in df[:-1]))


# Two currencies: leg 1 in EUR, leg 2 in USD, valued in EUR.
@pytest.mark.parametrize("fixed_rate", [None, 2.5])
def test_cross_currency_rows_add_up_to_the_value_at_spot(fixed_rate):
    x = I.CrossCurrencySwap(E, T, fixed_rate=fixed_rate, spread=0.1)
    rows = x.cashflows(D, F, D2, F2)
    own = {"EUR": D, "USD": D2}
    assert all(r.df == own[r.currency].discount_factor(r.payment) for r in rows)
    leg1 = pv(r for r in rows if r.currency == "EUR")
    leg2 = pv(r for r in rows if r.currency == "USD")
    assert leg1 + leg2 / SPOT["eurusd"] == approx(x.npv(D, F, D2, F2, FX))


def settled(rows):
    """The rows' value in the settlement currency; a converted row's npv is its settled value."""
    for r in rows:
        if r.settlement_amount is not None:
            assert real(r.npv) == real(r.settlement_amount) * real(r.df)
    return sum(real(r.npv) for r in rows)


# A non-deliverable flow is settled in the other currency at its FX rate (a fixing or the
# forward) and discounted on the settlement curve; its value there is its settlement amount
# times its discount factor. Leg 1 in USD, leg 2 in BRL; without its notional exchange the
# non-deliverable leg's exchange rows are listed but not valued.
@pytest.mark.parametrize("nd_leg, exchange", [(2, True), (1, False)])
def test_non_deliverable_cross_currency_rows_add_up_to_the_value(nd_leg, exchange):
    x = I.NDXCS(E, T, nd_leg=nd_leg, fixed_rate=2.5 if nd_leg == 1 else None, spread=0.1,
                notional_exchange=exchange, nd_fx_fixings={date(2025, 7, 7): 5.5})
    rows = x.cashflows(D, F, D2, F2, FX)
    nd, settle, disc = ("BRL", "USD", D) if nd_leg == 2 else ("USD", "BRL", D2)
    assert all(r.df == disc.discount_factor(r.payment) for r in rows)
    assert 5.5 in [r.fx_rate for r in rows]
    nd_rows = [r for r in rows if r.currency == nd and (exchange or r.period_type != "Cashflow")]
    total = settled([r for r in rows if r.currency == settle] + nd_rows)
    # With leg 1 non-deliverable the value is in its currency: the total divided by the spot.
    value = real(x.npv(D, F, D2, F2, FX)) * (SPOT["usdbrl"] if nd_leg == 1 else 1.0)
    assert total == approx(value)


def test_non_deliverable_swap_rows_add_up_to_the_value():
    x = I.NDIRS(E, T, "q", 3.1, 7e6, "act360", "act360", "rfr_payment_delay", 0.1, "usd",
                "USDBRL", "BRL", fx_fixings={date(2026, 1, 5): 5.0})
    rows = x.cashflows(D, F, D2, FX)
    assert all(r.df == D.discount_factor(r.payment) for r in rows)
    assert 5.0 in [r.fx_rate for r in rows]
    assert settled(rows) == approx(x.npv(D, F, D2, FX))


# Figures of the tables on one curve, written down before the tables took a second curve: one
# curve in both roles still gives them bit for bit. The converted rows of the non-deliverable
# swaps give their npv in the settlement currency: their amount at the spot of 5.3 (55,878.63
# and 78,160.34 in the non-deliverable currency before).
ONE_CURVE_ROWS = [
    (lambda: I.PyInterestRateSwap(E, T, "q", 3.1, 7e6).cashflows(F), 9,
     (0.045251628781123356, 0.9550419621907147, 76470.44212993768)),
    (lambda: I.PyOvernightIndexedSwap(E, T, "a", 3.0, 5e6).cashflows(F), 9,
     (0.04603980132887845, 0.832768155737091, 194897.4422526902)),
    (lambda: I.PySingleBasisSwap(E, T, "q", "s", 5e6, 0.1).cashflows(F), 5,
     (0.04525162878112335, 0.9659675861912814, -55246.613928725455)),
    (lambda: I.CrossCurrencySwap(E, T, spread=0.1).cashflows(F, F, F, F), 5,
     (0.04525162878112335, 0.9770181986892416, 12293.299028979685)),
    (lambda: I.NDXCS(E, T, nd_leg=2, spread=0.1, nd_fx_fixings={date(2025, 7, 2): 1.2})
     .cashflows(F, F, F, F, FX), 5,
     (0.04525162878112335, 0.9770181986892416, 10543.13810375616)),
    (lambda: I.NDIRS(E, T, "q", 3.1, 7e6, "act360", "act360", "rfr_payment_delay", 0.1, "usd",
                     "USDBRL", "BRL").cashflows(F, F, F, FX), 9,
     (0.046251628781123356, 0.9550419621907147, 14747.233174367426)),
]


@pytest.mark.parametrize("rows, index, figures", ONE_CURVE_ROWS)
def test_one_curve_gives_the_same_rows(rows, index, figures):
    row = rows()[index]
    assert row.period_type == "Float"
    assert (row.rate, real(row.df), real(row.npv)) == figures


def test_seven_year_swap_on_two_flat_curves():
    # On a 4.5% forecast curve and a 3% discount curve; discounted on the forecast curve, the
    # float rows would add up to -39,749.73.
    x = I.PyInterestRateSwap(E, T, "q", 3.1, 7e6)
    assert real(x.npv([F, D])) == 636249.0533687994
    assert pv(x.cashflows([F, D])) == approx(636249.0533687994)
