import math
from datetime import date, datetime

import pytest

from korb._korb_ext import autodiff, curves, fx

FXPair, FXRates, FXForwards = fx.FXPair, fx.FXRates, fx.FXForwards
Dual = autodiff.Dual
D0 = date(2025, 1, 3)
D1 = date(2026, 1, 3)


def grad(x):
    return dict(zip(x.vars, x.gradient().tolist()))


@pytest.fixture
def eur_gbp():
    return FXRates({"eurusd": 1.1, "gbpusd": 1.3}, D0)


# ---- the submodule -----------------------------------------------------------------------


def test_submodule_lists_classes_with_text_signatures():
    assert fx.__all__ == ["FXPair", "FXRates", "FXForwards"]
    sigs = {FXPair: "(pair_str)", FXRates: "(fx_rates, settlement)",
            FXForwards: "(fx_rates, settlements)"}
    for cls, sig in sigs.items():
        assert cls.__module__ == "korb._korb_ext.fx"
        assert cls.__text_signature__ == sig
        assert cls.__doc__ and not cls.__doc__.startswith(cls.__name__ + "(")
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})
    methods = {FXPair.invert: "invert($self)", FXRates.rate: "rate($self, pair)",
               FXRates.convert: "convert($self, value, domestic, foreign)",
               FXRates.convert_positions: "convert_positions($self, positions, base)",
               FXRates.restate: "restate($self, new_pairs)",
               FXForwards.rate: "rate($self, pair, delivery, curves)",
               FXForwards.points: "points($self, pair, delivery, curves)"}
    for method, doc in methods.items():
        assert method.__doc__.startswith(doc + "\n\n")
    for prop in (FXPair.lhs, FXPair.rhs, FXRates.currencies, FXRates.settlement):
        assert prop.__doc__


def test_objects_are_immutable_without_instance_dict():
    p = FXPair("eurusd")
    with pytest.raises(AttributeError):
        p.lhs = "gbp"
    with pytest.raises(AttributeError):
        p.extra = 1
    with pytest.raises(AttributeError):
        FXRates({"eurusd": 1.1}, D0).settlement = D1


# ---- FXPair ------------------------------------------------------------------------------


def test_pair_parses_case_insensitively_and_compares_by_identity():
    a, b = FXPair("EURUSD"), FXPair(pair_str="eurusd")
    for p in (a, b):
        assert (p.lhs, p.rhs, str(p), repr(p)) == ("eur", "usd", "eurusd", "FXPair('eurusd')")
    assert a != b and a == a
    inv = a.invert()
    assert (inv.lhs, inv.rhs) == ("usd", "eur") and (a.lhs, a.rhs) == ("eur", "usd")
    assert str(FXPair("abc123")) == "abc123"


@pytest.mark.parametrize("text, message", [
    ("EUR/USD", "FXPair string must be 6 characters, got 'EUR/USD' (7)"),
    ("EUR USD", "FXPair string must be 6 characters, got 'EUR USD' (7)"),
    ("eurus", "FXPair string must be 6 characters, got 'eurus' (5)"),
    ("\u00c9URUSD", "FXPair string must be 6 characters, got '\u00c9URUSD' (7)"),
    ("USDUSD", "FXPair must have two distinct currencies, got 'USDUSD'"),
    ("usdUSD", "FXPair must have two distinct currencies, got 'usdUSD'"),
])
def test_pair_text_errors(text, message):
    with pytest.raises(ValueError) as e:
        FXPair(text)
    assert str(e.value) == message


@pytest.mark.parametrize("text", ["a\u03a3bcd", "bcda\u03a3", "\u212aabcde", "\u0130abc",
                                  "abc\u20ac", "\u00c9x\u00c9y"])
def test_pair_codes_follow_python_lower_casing(text):
    # Texts whose byte length changes with lower-casing, and the final sigma.
    assert str(FXPair(text)) == text.lower()


@pytest.mark.parametrize("text", ["ab\u20acc", "eu\u00e9sd"])
def test_pair_cut_inside_a_character_is_a_value_error(text):
    with pytest.raises(ValueError, match=f"^FXPair string '{text}' cannot be split into two "
                       "currency codes: byte 3 lies inside a character$"):
        FXPair(text)


@pytest.mark.parametrize("arg", [None, 1, b"eurusd", ["eurusd"]])
def test_pair_refuses_non_str(arg):
    with pytest.raises(TypeError, match="pair_str"):
        FXPair(arg)


# ---- FXRates -----------------------------------------------------------------------------


def test_rates_cross_rates_are_duals_on_the_fx_variables(eur_gbp):
    r = eur_gbp.rate("EURGBP")
    assert isinstance(r, Dual)
    assert math.isclose(r.real, 1.1 / 1.3)
    g = grad(r)
    assert math.isclose(g["fx_eurusd"], 1 / 1.3) and math.isclose(g["fx_gbpusd"], -1.1 / 1.3**2)
    usdeur = eur_gbp.rate(pair="USDEUR")
    assert math.isclose(usdeur.real, 1 / 1.1) and math.isclose(grad(usdeur)["fx_eurusd"], -1 / 1.21)
    assert eur_gbp.rate("eurusd").vars == ["fx_eurusd", "fx_gbpusd"]


def test_rates_keep_the_dict_order_and_settlement():
    r = FXRates({"GBPUSD": 1.3, "eurusd": 1.1, "usdjpy": 150}, datetime(2025, 1, 3, 12))
    assert r.currencies == ["gbp", "usd", "eur", "jpy"]
    assert r.rate("gbpusd").vars == ["fx_gbpusd", "fx_eurusd", "fx_usdjpy"]
    assert r.settlement == D0 and type(r.settlement) is date
    assert repr(r) == 'FXRates(currencies=["gbp", "usd", "eur", "jpy"], settlement=2025-01-03)'
    r.currencies.append("chf")
    assert len(r.currencies) == 4


def test_rates_take_float_conversions():
    r = FXRates({"eurusd": Dual("x", 1.25), "usdjpy": 150}, D0)
    assert r.rate("eurusd").real == 1.25 and r.rate("eurusd").vars == ["fx_eurusd", "fx_usdjpy"]
    assert r.rate("jpyusd").real == 1 / 150


@pytest.mark.parametrize("fx_rates, settlement, argument", [
    ([("eurusd", 1.1)], D0, "fx_rates"),
    ({1: 1.1}, D0, "fx_rates"),
    ({"eurusd": "1.1"}, D0, "fx_rates"),
    ({"eurusd": 1.1}, "2025-01-03", "settlement"),
    ({"eur/usd": 1.1}, None, "settlement"),
])
def test_rates_argument_type_errors(fx_rates, settlement, argument):
    with pytest.raises(TypeError, match=argument):
        FXRates(fx_rates, settlement)


@pytest.mark.parametrize("fx_rates, message", [
    ({}, "fx_rates dict must not be empty"),
    ({"eur/usd": 1.1}, "FXPair string must be 6 characters, got 'eur/usd' (7)"),
    ({"eurusd": 1.1, "USDUSD": 1.0}, "FXPair must have two distinct currencies, got 'USDUSD'"),
])
def test_rates_value_errors(fx_rates, message):
    with pytest.raises(ValueError) as e:
        FXRates(fx_rates, D0)
    assert str(e.value) == message


@pytest.mark.parametrize("fx_rates, message", [
    ({"eurusd": 1.1, "gbpjpy": 190.0},
     "^fx_rates: Expected 3 pairs for 4 currencies \\(spanning tree\\), got 2$"),
    ({"EURUSD": 1.1, "eurusd": 1.2},
     "^fx_rates: Expected 1 pairs for 2 currencies \\(spanning tree\\), got 2$"),
    ({"eurusd": 1.1, "usdeur": 0.9, "gbpjpy": 190.0},
     "^fx_rates: FX rate graph is not connected -- currencies are not all reachable$"),
])
def test_rates_not_a_spanning_tree(fx_rates, message):
    with pytest.raises(ValueError, match=message):
        FXRates(fx_rates, D0)


def test_rates_failures_of_pricing(eur_gbp):
    with pytest.raises(ValueError, match="^No path found from eur to jpy in fx_rates$"):
        eur_gbp.rate("eurjpy")
    with pytest.raises(TypeError, match="pair"):
        eur_gbp.rate(FXPair("eurgbp"))
    with pytest.raises(ValueError, match="6 characters"):
        eur_gbp.rate("eur")


def test_convert(eur_gbp):
    x = eur_gbp.convert(100, "EUR", "usd")
    assert isinstance(x, Dual) and math.isclose(x.real, 110.0)
    assert grad(x) == {"fx_eurusd": 100.0, "fx_gbpusd": 0.0}
    with pytest.raises(ValueError, match="^FXPair must have two distinct currencies, got 'eur'$"):
        eur_gbp.convert(100.0, "eur", "EUR")
    with pytest.raises(ValueError, match="^Currency code must be 3 characters, got 'EURO'$"):
        eur_gbp.convert(100.0, "EURO", "usd")
    with pytest.raises(TypeError, match="foreign"):
        eur_gbp.convert(100.0, "eur", None)


def test_convert_positions(eur_gbp):
    empty = eur_gbp.convert_positions({}, "usd")
    assert type(empty) is float and empty == 0.0
    same = eur_gbp.convert_positions({"usd": 5}, base="usd")
    assert type(same) is float and same == 5.0
    total = eur_gbp.convert_positions({"eur": 100.0, "usd": 5.0}, "usd")
    assert isinstance(total, Dual) and math.isclose(total.real, 115.0)
    with pytest.raises(ValueError, match="^FXPair must have two distinct currencies, got 'usd'$"):
        eur_gbp.convert_positions({"USD": 5.0}, "usd")
    with pytest.raises(TypeError, match="positions"):
        eur_gbp.convert_positions({"usd": None}, "usd")
    with pytest.raises(TypeError, match="base"):
        eur_gbp.convert_positions({"usd": 1.0}, 1)


def test_restate_keeps_the_derivatives_to_the_quoted_rates(eur_gbp):
    s = eur_gbp.restate(["EURGBP", "gbpusd"])
    assert s.currencies == ["eur", "gbp", "usd"] and s.settlement == D0
    a, b = s.rate("eurgbp"), eur_gbp.rate("eurgbp")
    assert a.real == b.real and grad(a) == grad(b)
    assert eur_gbp.currencies == ["eur", "usd", "gbp"]
    empty = eur_gbp.restate(())
    assert empty.currencies == []
    with pytest.raises(ValueError, match="^No path found from eur to usd in fx_rates$"):
        empty.rate("eurusd")
    with pytest.raises(ValueError, match="^No path found from eur to jpy in fx_rates$"):
        eur_gbp.restate(["eurjpy"])
    with pytest.raises(TypeError, match="new_pairs"):
        eur_gbp.restate("eurgbp")
    with pytest.raises(ValueError, match="got 'eur/gbp'"):
        eur_gbp.restate(["eurgbp", "eur/gbp"])


# ---- FXForwards --------------------------------------------------------------------------


def test_forwards_construction(eur_gbp):
    fw = FXForwards(eur_gbp, {"EUR": D0, "anything": D1})
    assert repr(fw) == 'FXForwards(currencies=["eur", "usd", "gbp"])'
    assert repr(FXForwards(fx_rates=eur_gbp, settlements={})) == repr(fw)
    for args, argument in [(({"eurusd": 1.1}, {}), "fx_rates"), ((eur_gbp, []), "settlements"),
                           ((eur_gbp, {1: D0}), "settlements"),
                           ((eur_gbp, {"eur": "2025-01-03"}), "settlements")]:
        with pytest.raises(TypeError, match=argument):
            FXForwards(*args)


def test_forwards_arguments_are_read_before_the_pair_is_parsed(eur_gbp):
    fw = FXForwards(eur_gbp, {})
    with pytest.raises(TypeError, match="delivery"):
        fw.rate("eur/usd", "2026-01-03", {})
    with pytest.raises(TypeError, match="curves"):
        fw.points("eur/usd", D1, [])
    with pytest.raises(ValueError, match="6 characters"):
        fw.rate("eur/usd", D1, {"eur": 1.0})
    with pytest.raises(TypeError, match="curves"):
        fw.rate("eurusd", D1, {1: 1.0})


@pytest.mark.parametrize("curve", [1.0, None, "curve", FXRates({"eurusd": 1.1}, D0)])
def test_forwards_refuse_objects_that_are_not_curves(eur_gbp, curve):
    fw = FXForwards(eur_gbp, {})
    with pytest.raises(ValueError) as e:
        fw.rate("eurusd", D1, {"chf": curve})
    assert str(e.value) == ("curve must be a DiscountCurve, LineCurve, NelsonSiegel, "
                            "NelsonSiegelSvensson, or SmithWilson")


@pytest.mark.parametrize("method", ["rate", "points"])
def test_forwards_spot_is_priced_before_curves_are_looked_up(eur_gbp, method):
    fw = FXForwards(eur_gbp, {})
    with pytest.raises(ValueError, match="^No path found from eur to jpy in fx_rates$"):
        getattr(fw, method)("eurjpy", D1, {})
    with pytest.raises(ValueError,
                       match="^Missing discount curve for domestic currency 'eur' in curves$"):
        getattr(fw, method)("EURUSD", D1, {})


needs_discount_curve = pytest.mark.skipif(not hasattr(curves, "DiscountCurve"),
                                          reason="curves.DiscountCurve is not built yet")


@needs_discount_curve
def test_forwards_by_covered_interest_parity():
    one = FXRates({"eurusd": 1.1}, D0)
    eur = curves.DiscountCurve({D0: 1.0, D1: 0.98})
    usd = curves.DiscountCurve({D0: 1.0, D1: 0.97})
    fw = FXForwards(one, {})
    f = fw.rate("eurusd", D1, {"eur": eur, "usd": usd})
    assert math.isclose(f.real, 1.1 * 0.98 / 0.97, rel_tol=1e-14)
    assert math.isclose(grad(f)["fx_eurusd"], 0.98 / 0.97, rel_tol=1e-14)
    p = fw.points("eurusd", D1, {"eur": eur, "usd": usd})
    assert math.isclose(p.real, f.real - 1.1, rel_tol=1e-12)
    assert math.isclose(grad(p)["fx_eurusd"], 0.98 / 0.97 - 1, rel_tol=1e-12)
    same = fw.points("eurusd", D1, {"eur": eur, "usd": eur})
    assert abs(same.real) < 1e-15
    with pytest.raises(ValueError,
                       match="^Missing discount curve for foreign currency 'usd' in curves$"):
        fw.rate("eurusd", D1, {"eur": eur})
    with pytest.raises(ValueError,
                       match="^Missing discount curve for domestic currency 'eur' in curves$"):
        fw.rate("eurusd", D1, {"EUR": eur, "USD": usd})
