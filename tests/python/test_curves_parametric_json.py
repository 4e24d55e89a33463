import json
import math
import struct
from datetime import date, timedelta

import pytest

from conftest import message, real
from korb._korb_ext import autodiff, curves, fx

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
NS, NSS, SW = curves.NelsonSiegel, curves.NelsonSiegelSvensson, curves.SmithWilson
CR, FXI, DC = curves.CreditImpliedCurve, curves.FXImpliedCurve, curves.DiscountCurve
B = date(2024, 1, 1)
D0, D1 = date(2025, 1, 1), date(2026, 1, 1)
QUERY_DATES = [B - timedelta(5), B, D0 - timedelta(1), D0, date(2025, 3, 7), date(2026, 2, 28),
               date(2029, 6, 1), date(2060, 1, 1)]


def bits(x):
    return struct.pack("<d", x)


def spline_curve(dfs, convention):
    dates = [D0, date(2025, 7, 1), D1, date(2027, 1, 1), date(2030, 1, 1)]
    return DC(dict(zip(dates, dfs)), interpolation="spline", convention=convention)


def fx_implied(cashflow="USD", collateral="eur", settlements=None):
    rates = fx.FXRates({"eurusd": 1.1}, D0)
    if settlements is None:
        settlements = {"usd": D0, "EUR": D1}
    return FXI(cashflow, collateral, rates, settlements,
               spline_curve([1.0, 0.99, 0.98, 0.96, 0.9], "act360"),
               spline_curve([1.0, 0.985, 0.97, 0.94, 0.86], "act365f"), id="proxy")


# Every class with a document: a curve holding awkward floats and dual values, and its keys.
CURVES = {
    "NelsonSiegel": (
        lambda: NS(Dual("b0", 0.0312345678901234), Dual("b1", -0.01), 0.9739898574739931,
                   1.5, B, convention="act360", id="ns"),
        ["beta0", "beta1", "beta2", "tau", "convention", "base_date", "id"]),
    "NelsonSiegelSvensson": (
        lambda: NSS(0.04, -0.02, Dual2("b2", 1 / 3), 0.01, 2.0, 5.000000000000001, B, id="nss"),
        ["beta0", "beta1", "beta2", "beta3", "tau1", "tau2", "convention", "base_date", "id"]),
    "SmithWilson": (
        lambda: SW([D0, date(2029, 1, 1), date(2034, 1, 1)], [0.03, 0.032, 0.035], 0.042, 0.1, B,
                   id="sw"),
        ["ufr", "alpha", "maturities", "zeta", "convention", "base_date", "id"]),
    "CreditImpliedCurve": (
        lambda: CR({D1: Dual("h1", 0.03), D0: Dual("h0", 0.0212345678901234)},
                   convention="act365f", recovery_rate=0.35, id="cr"),
        ["nodes", "convention", "recovery_rate", "id"]),
    "FXImpliedCurve": (
        fx_implied,
        ["cashflow_ccy", "collateral_ccy", "fx_rates", "fx_settlements", "collateral_curve",
         "cashflow_curve", "id"]),
}


@pytest.mark.parametrize("name", CURVES)
def test_round_trip_keeps_every_value_bit_for_bit(name):
    make, keys = CURVES[name]
    curve = make()
    text = curve.to_json()
    assert list(json.loads(text)) == keys
    back = getattr(curves, name).from_json(text)
    assert type(back) is type(curve) and back.to_json() == text
    assert repr(back) == repr(curve)
    for d in QUERY_DATES:
        df = back.discount_factor(d)
        assert isinstance(df, float)
        assert bits(real(df)) == bits(real(curve.discount_factor(d))), d
        # A zero rate divides discount factors, which Dual2 does by its reciprocal: the dual
        # curve's last bits may differ from those of the float curve read back.
        z = real(curve.zero_rate(date(2024, 6, 1), d))
        assert math.isclose(back.zero_rate(date(2024, 6, 1), d), z, rel_tol=1e-14), d


def test_parameters_read_back_bit_for_bit():
    awkward = [0.9739898574739931, 5e-324, 1.7976931348623157e308, -0.0, 0.1 + 0.2,
               2.2250738585072014e-308, 123456789.12345679, 1e-7 / 3]
    for a, b in zip(awkward, awkward[1:] + awkward[:1]):
        text = NSS(a, b, a, b, 1.5, 2.5, B).to_json()
        read = json.loads(NSS.from_json(text).to_json())
        assert [bits(read[k]) for k in ("beta0", "beta1", "beta2", "beta3")] == [
            bits(a), bits(b), bits(a), bits(b)]


def test_documents_and_their_values():
    assert NS(Dual("a", 0.04), -0.02, 0.02, 2, B).to_json() == (
        '{"beta0":0.04,"beta1":-0.02,"beta2":0.02,"tau":2.0,"convention":"Act365F",'
        '"base_date":"2024-01-01","id":""}')
    nan_text = NS(0.5, -0.02, 0.02, 2, B).to_json().replace("0.5", "null", 1)
    assert nan_text.startswith('{"beta0":null,')
    assert message(NS, nan_text) == "invalid type: null, expected float64 at line 1 column 13"
    cr = CR({D1: 0.03, D0: 0.02})
    assert cr.to_json() == ('{"nodes":{"2025-01-01":0.02,"2026-01-01":0.03},'
                            '"convention":"Act360","recovery_rate":0.4,"id":"credit_curve"}')
    back = CR.from_json(cr.to_json().replace("0.4", "1.5"))
    assert back.recovery_rate == 1.5 and back.id == "credit_curve"
    sw = json.loads(CURVES["SmithWilson"][0]().to_json())
    assert sw["maturities"] == [366 / 365, 1827 / 365, 3653 / 365] and len(sw["zeta"]) == 3
    doc = json.loads(fx_implied().to_json())
    assert doc["fx_settlements"] == {"usd": "2025-01-01", "EUR": "2026-01-01"}
    assert doc["fx_rates"]["rates"] == [1.1]
    assert doc["collateral_curve"]["interpolator"]["type"] == "spline"


def test_fx_implied_curve_reads_in_any_settlement_order_and_links_the_currencies():
    a, b = (fx_implied(settlements=s) for s in ({"usd": D0, "EUR": D1}, {"EUR": D1, "usd": D0}))
    ra, rb = FXI.from_json(a.to_json()), FXI.from_json(b.to_json())
    assert ra.to_json() == rb.to_json()
    # The rates read are plain floats, so the answer carries no FX variables.
    df = ra.discount_factor(date(2026, 6, 15))
    assert isinstance(df, float) and df == a.discount_factor(date(2026, 6, 15)).real
    same = FXI.from_json(fx_implied("usd", "usd", {}).to_json())
    assert json.loads(same.to_json())["fx_settlements"] == {}
    assert isinstance(same.discount_factor(date(2026, 6, 15)), float)


def test_methods_and_signatures():
    for name, (make, _) in CURVES.items():
        cls = getattr(curves, name)
        names = [n for n in vars(cls) if not n.startswith("_")]
        before = ["shift", "translate"] + ([] if cls in (CR, FXI) else ["roll"])
        assert names[names.index("shift"):names.index("from_json") + 1] == (
            before + ["to_json", "from_json"]), name
        assert cls.to_json.__doc__.startswith("to_json($self)\n\n")
        assert cls.from_json.__doc__.startswith("from_json(s)\n\n")
        with pytest.raises(TypeError):
            cls.from_json(make().to_json().encode())


NSS_TEXT = NSS(0.04, -0.02, 0.02, 0.01, 2, 5, B).to_json()
SW_REST = ',"convention":"Act365F","base_date":"2024-01-01","id":""}'


@pytest.mark.parametrize("cls, text, expected", [
    (NS, NSS_TEXT, f"missing field `tau` at line 1 column {len(NSS_TEXT)}"),
    (NSS, '{"beta0":0.04,\n"beta1":null}', "invalid type: null, expected float64 at line 2 column 12"),
    (NS, '[0.04,-0.02,0.02,2.0,"Act365F","2024-01-01"]',
     "invalid length 6, expected struct NelsonSiegel with 7 elements at line 1 column 44"),
    (SW, '{"ufr":0.042,"alpha":0.1,"maturities":[1.0,2.0],"zeta":[0.5]' + SW_REST,
     "invalid length 1, expected one zeta for each of the 2 maturities at line 1 column 117"),
    (CR, '{"nodes":{},"convention":"Act360","recovery_rate":0.4,"id":""}',
     "invalid length 0, expected at least one node at line 1 column 11"),
    (CR, '{"nodes":{"2025-01-01":0.02},"convention":"Act360","id":""}',
     "missing field `recovery_rate` at line 1 column 59"),
    (FXI, '{"fx_rates":null}', "invalid type: null, expected struct FXRates at line 1 column 16"),
])
def test_messages(cls, text, expected):
    assert message(cls, text) == expected


def test_fx_implied_curve_without_settlements_is_refused():
    doc = json.loads(fx_implied().to_json())
    del doc["fx_settlements"]
    text = json.dumps(doc, separators=(",", ":"))
    assert message(FXI, text) == f"missing field `fx_settlements` at line 1 column {len(text)}"
