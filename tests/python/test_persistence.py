"""Whole-solver documents: round trips, the read solver's calibration, and readers that only ever
raise on damaged text."""
import json
import random
import re
from datetime import date

import pytest

from korb._korb_ext import curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

BASE = date(2025, 1, 2)
ENDS = [date(2026, 1, 2), date(2028, 1, 3), date(2030, 1, 2)]


def flat(id, ends=ENDS, cls=curves.DiscountCurve, value=1.0, **kw):
    return cls({BASE: 1.0 if cls is curves.DiscountCurve else value,
                **{e: value for e in ends}}, id=id, **kw)


def usd_only(pre_solvers=None):
    swaps = [(I.PyInterestRateSwap(BASE, e), t) for e, t in zip(ENDS, [3.0, 3.2, 3.4])]
    return S.PySolver([flat("usd")], swaps, pre_solvers=pre_solvers)


def full_solver():
    """Discount, foreign, credit and forward curves; swaps, a CDS, an FX forward and a
    cross-currency swap; FX rates; pre-solvers two deep."""
    usd, eur = flat("usd", interpolation="log_linear"), flat("eur")
    credit = flat("cr", ends=[date(2028, 1, 3), date(2030, 1, 3)], convention="act365f")
    fwd = flat("fwd", ends=[ENDS[-1]], cls=curves.ForwardCurve, value=0.03)
    entries = [(I.PyInterestRateSwap(BASE, e), t) for e, t in zip(ENDS, [3.0, 3.3, 3.6])]
    entries += [{"instrument": I.CreditDefaultSwap(trade_date=BASE, tenor=t), "target": s,
                 "disc_curve_idx": 0, "forecast_curve_idx": 2, "label": "cds" + t}
                for t, s in (("3Y", 90.0), ("5Y", 120.0))]
    entries += [{"instrument": I.FXForward("eurusd", 1e6, e), "target": t, "disc_curve_idx": 1,
                 "forecast_curve_idx": 0, "currency": "EUR"}
                for e, t in zip(ENDS[:2], [1.12, 1.18])]
    entries.append({"instrument": I.CrossCurrencySwap(BASE, ENDS[2]), "target": -0.1,
                    "disc_curve_idx": 1, "forecast_curve_idx": 1, "leg2_disc_curve_idx": 0,
                    "leg2_forecast_curve_idx": 0, "currency": "EUR", "label": "xcs"})
    entries.append({"instrument": I.PyInterestRateSwap(BASE, ENDS[2]), "target": 3.5,
                    "disc_curve_idx": 0, "forecast_curve_idx": 3, "label": "fwd5y"})
    spot = fx.FXRates({"eurusd": 1.1}, BASE)
    return S.PySolver([usd, eur, credit, fwd], entries, fx_rates=spot,
                      pre_solvers=[usd_only([usd_only()])], algorithm="levenberg_marquardt",
                      ini_lambda=(2.0, 0.25, 4.0))


def nodes(slv):
    return [list(json.loads(slv.get_curve(i).to_json())["nodes"].values())
            for i in range(len(slv.curve_ids()))]


def test_full_solver_round_trips_and_calibrates_to_the_same_nodes():
    s = full_solver()
    text = s.to_json()
    doc = json.loads(text)
    assert list(doc) == ["curves", "instruments", "weights", "func_tol", "grad_tol", "max_iter",
                         "algorithm", "pre_solvers", "fx_rates"]
    assert [next(iter(c)) for c in doc["curves"]] == ["Discount", "Discount", "Discount",
                                                      "Forward"]
    assert [next(iter(e["instrument"])) for e in doc["instruments"]] == \
        ["IRS"] * 3 + ["CDS"] * 2 + ["FXForward"] * 2 + ["XCS", "IRS"]
    assert doc["algorithm"] == {"LevenbergMarquardt": {"ini_lambda": [2.0, 0.25, 4.0]}}
    assert len(doc["pre_solvers"][0]["pre_solvers"]) == 1
    read = S.PySolver.from_json(text)
    assert read.to_json() == text
    assert repr(read) == repr(s)
    assert read.instrument_labels() == s.instrument_labels()
    assert read.instrument_tenors() == s.instrument_tenors()
    a, b = s.iterate(), read.iterate()
    assert a.converged and b.converged, (a.status, b.status)
    for x, y in zip(nodes(s), nodes(read)):
        assert x == pytest.approx(y, abs=1e-12)
    # A calibrated solver stores its calibrated nodes.
    assert S.PySolver.from_json(s.to_json()).to_json() == s.to_json()


def test_defaults_and_algorithms():
    doc = json.loads(usd_only([usd_only()]).to_json())
    del doc["algorithm"], doc["pre_solvers"][0]["algorithm"], doc["fx_rates"]
    back = json.loads(S.PySolver.from_json(json.dumps(doc)).to_json())
    lm = {"LevenbergMarquardt": {"ini_lambda": [1.0, 0.5, 2.0]}}
    assert back["algorithm"] == lm and back["pre_solvers"][0]["algorithm"] == lm
    assert back["fx_rates"] is None
    for algorithm, expected in [("GaussNewton", "GaussNewton"),
                                ({"GaussNewton": None}, "GaussNewton"),
                                ({"GradientDescent": {"learning_rate": 0.5}},
                                 {"GradientDescent": {"learning_rate": 0.5}})]:
        doc["algorithm"] = algorithm
        assert json.loads(S.PySolver.from_json(json.dumps(doc)).to_json())["algorithm"] == expected
    for algorithm, message in [
            (None, "expected value"),
            ("GradientDescent", "invalid type: unit variant, expected struct variant"),
            ("Newton", "unknown variant `Newton`, expected one of `LevenbergMarquardt`, "
                       "`GaussNewton`, `GradientDescent`"),
            ({"LevenbergMarquardt": {}}, "missing field `ini_lambda`"),
            ({"LevenbergMarquardt": {"ini_lambda": [1.0, 2.0]}},
             "invalid length 2, expected a tuple of size 3")]:
        doc["algorithm"] = algorithm
        with pytest.raises(ValueError, match=message.replace("(", r"\(")):
            S.PySolver.from_json(json.dumps(doc))


def test_instrument_and_curve_tags():
    doc = json.loads(full_solver().to_json())
    entry = doc["instruments"][5]  # the FX forward
    payload = entry["instrument"]["FXForward"]
    entry["instrument"] = {"NDF": payload}
    swap = doc["instruments"][0]["instrument"]["IRS"]
    doc["instruments"][0]["instrument"] = {"NDIRS": swap}
    # A payload without what its non-deliverable tag values by is refused as read.
    with pytest.raises(ValueError, match=r"^NDIRS requires pair at line 1 column \d+$"):
        S.PySolver.from_json(json.dumps(doc))
    swap["pair"] = {"lhs": "usd", "rhs": "eur"}
    with pytest.raises(ValueError, match=r"^NDF requires settlement_currency at line 1 column"):
        S.PySolver.from_json(json.dumps(doc))
    payload["settlement_currency"] = "USD"
    back = json.loads(S.PySolver.from_json(json.dumps(doc)).to_json())
    assert next(iter(back["instruments"][5]["instrument"])) == "NDF"
    assert next(iter(back["instruments"][0]["instrument"])) == "NDIRS"
    irs = doc["instruments"][1]["instrument"]["IRS"]
    tags = ("`IRS`, `FRA`, `ZCS`, `SBS`, `OIS`, `Deposit`, `IRFuture`, `Bond`, `CDS`, `XCS`, "
            "`FXForward`, `AssetSwap`, `CallableBond`, `NDF`, `NDIRS`, `NDXCS`")
    for bad, message in [
            ("IRS", "invalid type: unit variant, expected newtype variant"),
            ("Swap", "unknown variant `Swap`, expected one of " + tags),
            ({"irs": irs}, "unknown variant `irs`"),
            ({"IRS": irs, "FRA": irs}, "expected value"),
            ({"IRS": {"float_leg": irs["float_leg"]}}, "missing field `fixed_leg`"),
            ({}, "expected value")]:
        doc["instruments"][1]["instrument"] = bad
        with pytest.raises(ValueError, match=message):
            S.PySolver.from_json(json.dumps(doc))
    doc = json.loads(usd_only().to_json())
    entry = doc["instruments"][0]
    for key in ("forecast_curve_idx", "leg2_disc_curve_idx", "leg2_forecast_curve_idx"):
        del entry[key]
    assert json.loads(S.PySolver.from_json(json.dumps(doc)).to_json())["instruments"][0][
        "forecast_curve_idx"] is None
    del entry["label"]
    with pytest.raises(ValueError, match="missing field `label`"):
        S.PySolver.from_json(json.dumps(doc))


@pytest.mark.parametrize("interpolation", ["spline", "natural_cubic", "log_linear"])
def test_curves_read_from_a_solver_answer_as_when_read_alone(interpolation):
    c = curves.DiscountCurve({BASE: 1.0, ENDS[0]: 0.97, ENDS[1]: 0.9, ENDS[2]: 0.85},
                             interpolation=interpolation, id="usd")
    doc = json.loads(S.PySolver([c], []).to_json())
    alone = curves.DiscountCurve.from_json(json.dumps(doc["curves"][0]["Discount"]))
    doc["curves"].append({"Forward": doc["curves"][0]["Discount"]})
    read = S.PySolver.from_json(json.dumps(doc))
    q = date(2027, 3, 5)
    assert read.get_curve(0).discount_factor(q) == alone.discount_factor(q) and type(read.get_curve(1)) is curves.ForwardCurve


# Knot dates given as `t` set the spline's shape between the nodes as much as the node values
# do: a curve rebuilt for new node values (read from its document, shifted, solved) lays the same
# knots, so it stays the curve that was built.
SPLINE_NODE_DATES = [BASE] + [date(2025 + y, 1, 2) for y in (1, 2, 3, 5, 7, 10, 15, 20, 30)]
SPLINE_KNOTS = [BASE, date(2026, 6, 1), date(2027, 6, 1), date(2029, 1, 2), date(2031, 1, 2),
                date(2034, 1, 2), date(2038, 1, 2), date(2043, 1, 2), date(2050, 1, 2),
                date(2055, 1, 2)]
SPLINE_DFS = [0.97 ** (i * 1.3) for i in range(len(SPLINE_NODE_DATES))]
SPLINE_PROBES = [date(2025, 7, 1), date(2028, 3, 3), date(2036, 5, 5), date(2042, 1, 2),
                 date(2052, 9, 9)]


def spline(**kw):
    return curves.DiscountCurve(dict(zip(SPLINE_NODE_DATES, SPLINE_DFS)), interpolation="spline",
                                id="sp", **kw)


def test_a_splines_knot_dates_stay_with_its_document_its_transforms_and_its_solves():
    given = spline(t=SPLINE_KNOTS)
    text = given.to_json()
    assert json.loads(text)["interpolator"]["t"] == [str(d) for d in SPLINE_KNOTS]
    read = curves.DiscountCurve.from_json(text)
    assert read.to_json() == text
    # The automatic knots would move the curve between the nodes by up to a few percent.
    assert max(abs(spline().discount_factor(d) / given.discount_factor(d) - 1)
               for d in SPLINE_PROBES) > 1e-3
    for d in SPLINE_PROBES:
        assert read.discount_factor(d) == given.discount_factor(d)
        assert given.shift(0.0).discount_factor(d) == given.discount_factor(d)
        # Translated, the nodes and knots move together: the same curve, days later.
        assert given.translate(10).discount_factor(date.fromordinal(d.toordinal() + 10)) == \
            pytest.approx(given.discount_factor(d), rel=1e-12)
    # Swaps quoted at their rates on the curve: the curve already solves them, and the solver,
    # which rebuilds the spline at every step, leaves it where it is.
    swaps = [I.PyInterestRateSwap(BASE, d, "a") for d in SPLINE_NODE_DATES[1:]]
    for solver in (S.PySolver([given], [(s, s.rate(given)) for s in swaps]),
                   S.PySolver.from_json(S.PySolver([given], [(s, s.rate(given))
                                                              for s in swaps]).to_json())):
        solver.iterate()
        for d in SPLINE_PROBES:
            assert solver.get_curve(0).discount_factor(d) == pytest.approx(
                given.discount_factor(d), rel=1e-12)


def test_a_spline_document_without_knot_dates_lays_them_from_the_node_dates():
    automatic = spline()
    assert "t" not in json.loads(automatic.to_json())["interpolator"]
    read = curves.DiscountCurve.from_json(automatic.to_json())
    assert [read.discount_factor(d) for d in SPLINE_PROBES] == \
        [automatic.discount_factor(d) for d in SPLINE_PROBES]


def test_bad_curve_positions_are_refused_on_use():
    inner = json.loads(usd_only().to_json())
    outer = json.loads(usd_only().to_json())
    swap = I.PyInterestRateSwap(BASE, ENDS[0])
    for place, key, value, message in [
            (outer, "disc_curve_idx", 7, r"Instrument 'inst_0': curve index 7 out of range "
                                         r"\(have 1 curves\)"),
            (outer, "leg2_forecast_curve_idx", 1, "curve index 1 out of range"),
            (inner, "forecast_curve_idx", 3, "curve index 3 out of range")]:
        doc = json.loads(json.dumps(outer))
        target = doc
        if place is inner:
            doc["pre_solvers"] = [json.loads(json.dumps(inner))]
            target = doc["pre_solvers"][0]
        target["instruments"][0][key] = value
        s = S.PySolver.from_json(json.dumps(doc))  # reading makes no such test
        for call in (s.iterate, lambda: s.delta(swap, [[1.0] * 3] * 3),
                     lambda: s.gamma(swap, [[1.0] * 3] * 3)):
            with pytest.raises(ValueError, match=message):
                call()


@pytest.mark.parametrize("nested", [False, True])
@pytest.mark.parametrize("count", [0, 1, 2, 3, 4])
def test_weights_other_than_none_or_one_per_instrument_are_refused_when_read(nested, count):
    doc = json.loads(usd_only().to_json())
    if nested:
        doc = json.loads(usd_only([S.PySolver.from_json(json.dumps(doc))]).to_json())
    target = doc["pre_solvers"][0] if nested else doc
    assert target["weights"] == []
    target["weights"] = [1.0] * count
    text = json.dumps(doc)
    if count in (0, 3):  # none at all stands for a unit weight each
        assert S.PySolver.from_json(text).iterate().converged
        return
    with pytest.raises(ValueError, match=f"^weights has {count} entries but the solver has 3 "
                                         r"instruments at line 1 column \d+$"):
        S.PySolver.from_json(text)


@pytest.mark.parametrize("nested", [False, True])
def test_weights_below_zero_are_refused_when_read(nested):
    doc = json.loads(usd_only().to_json())
    if nested:
        doc = json.loads(usd_only([S.PySolver.from_json(json.dumps(doc))]).to_json())
    target = doc["pre_solvers"][0] if nested else doc
    target["weights"] = [1.0, 0.0, 2.0]  # zero leaves an instrument out
    assert S.PySolver.from_json(json.dumps(doc)).iterate().converged
    target["weights"] = [1.0, -0.5, 2.0]
    with pytest.raises(ValueError, match=r"^weights\[1\] is -0\.5; a weight must be finite and at "
                                         r"least 0 \(0 leaves its instrument out\) at line 1 "
                                         r"column \d+$"):
        S.PySolver.from_json(json.dumps(doc))


def test_documents_hold_at_most_a_thousand_pre_solvers():
    empty = ('{"curves":[],"instruments":[],"weights":[],"func_tol":0,"grad_tol":0,'
             '"max_iter":0,"pre_solvers":[%s]}')
    message = r"^pre_solvers hold more than 1000 solvers at all depths together at line 1"
    flat = S.PySolver.from_json(empty % ",".join([empty % ""] * 1000))
    assert len(json.loads(flat.to_json())["pre_solvers"]) == 1000
    with pytest.raises(ValueError, match=message):
        S.PySolver.from_json(empty % ",".join([empty % ""] * 1001))
    # Each level names the one below twice: nine levels hold 1022 solvers.
    text = empty % ""
    for levels in range(1, 10):
        text = empty % f"{text},{text}"
        if levels == 8:
            S.PySolver.from_json(text)
    with pytest.raises(ValueError, match=message):
        S.PySolver.from_json(text)


def test_nesting_deeper_than_the_limit_is_refused():
    inner = '{"curves":[],"instruments":[],"weights":[],"func_tol":0,"grad_tol":0,"max_iter":0,' \
            '"pre_solvers":[%s]}'
    text = "%s"
    for _ in range(80):
        text = text % inner
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        S.PySolver.from_json(text % "")


def test_pre_solvers_nest_no_deeper_than_their_documents_read():
    # The deepest entries under the deepest nesting still make a document that reads back.
    s = every_kind_solver(every_kind())
    for _ in range(50):
        s = S.PySolver([], [], pre_solvers=[s])
    text = s.to_json()
    assert S.PySolver.from_json(text).to_json() == text
    too_deep = "pre_solvers nested deeper than 50 levels"
    with pytest.raises(ValueError, match=f"^{too_deep}$"):
        S.PySolver([], [], pre_solvers=[S.PySolver([], []), s])
    outer = ('{"curves":[],"instruments":[],"weights":[],"func_tol":0,"grad_tol":0,"max_iter":0,'
             '"pre_solvers":[%s]}')
    with pytest.raises(ValueError, match=rf"^{too_deep} at line 1 column {len(outer % text)}$"):
        S.PySolver.from_json(outer % text)


# ---- damaged documents --------------------------------------------------------------------------

READERS = [S.PySolver.from_json, curves.DiscountCurve.from_json, curves.LineCurve.from_json,
           curves.ForwardCurve.from_json, curves.CreditImpliedCurve.from_json]


def mutations(text, rng, count):
    alphabet = '{}[]":,0123456789.-eEtrufalsn \\x'
    for _ in range(count):
        kind = rng.randrange(4)
        i = rng.randrange(len(text) + 1)
        if kind == 0:
            yield text[:i] + rng.choice(alphabet) + text[i:]
        elif kind == 1:
            yield text[:i] + text[i + rng.randrange(1, 8):]
        elif kind == 2 and i < len(text):
            yield text[:i] + chr(ord(text[i]) ^ (1 << rng.randrange(7))) + text[i + 1:]
        else:
            j = rng.randrange(len(text) + 1)
            yield text[:i] + rng.choice(["1e999", "-0.0", "-0", "1e-400", "18446744073709551616",
                                         "-1", "null", '"\\ud800"']) + text[j:]


def valid_documents():
    s = full_solver()
    docs = [s.to_json(), every_kind_solver(every_kind()).to_json()]
    doc = json.loads(docs[0])
    docs += [json.dumps(c[next(iter(c))], separators=(",", ":")) for c in doc["curves"]]
    return docs


def test_damaged_documents_raise_and_valid_ones_round_trip():
    rng = random.Random(26)
    originals = valid_documents()
    for text in originals:
        for case in list(mutations(text, rng, 150)) + ["[" * 5000, "{" * 5000, '{"a":' * 3000]:
            for read in READERS:
                try:
                    obj = read(case)
                except ValueError:
                    continue
                assert type(obj).from_json(obj.to_json()).to_json() == obj.to_json()


def test_instruments_submodule_lists_every_class_in_order():
    expected = ["PyInterestRateSwap", "PyForwardRateAgreement", "PyZeroCouponSwap",
                "PySingleBasisSwap", "PyOvernightIndexedSwap", "PyDeposit", "PyIRFuture",
                "PyCapFloor", "CrossCurrencySwap", "FXForward", "NDF", "NDIRS", "NDXCS",
                "PyBondInstrument", "CreditDefaultSwap", "PyAssetSwap", "PyCallableBond"]
    assert I.__all__ == expected


def every_kind():
    d0, d1 = date(2025, 3, 3), date(2028, 3, 3)
    bond = I.PyBondInstrument("fixed_rate_bond", BASE, date(2030, 1, 2), coupon=0.05,
                              frequency="s", convention="act365f", settlement_days=0)
    return [
        ("IRS", I.PyInterestRateSwap(BASE, ENDS[1])),
        ("FRA", I.PyForwardRateAgreement(date(2025, 4, 2), date(2025, 7, 2))),
        ("ZCS", I.PyZeroCouponSwap(BASE, ENDS[1])),
        ("SBS", I.PySingleBasisSwap(BASE, ENDS[1])),
        ("OIS", I.PyOvernightIndexedSwap(BASE, ENDS[1])),
        ("Deposit", I.PyDeposit(BASE, ENDS[0])),
        ("IRFuture", I.PyIRFuture(date(2025, 9, 17), date(2025, 12, 17), price=97.0)),
        ("Bond", bond),
        ("CDS", I.CreditDefaultSwap(trade_date=BASE, tenor="5Y")),
        ("XCS", I.CrossCurrencySwap(d0, d1)),
        ("FXForward", I.FXForward("eurusd", 1e6, ENDS[0])),
        ("AssetSwap", I.PyAssetSwap(bond)),
        ("CallableBond", I.PyCallableBond(bond, [(date(2028, 1, 3), 100.0)])),
        ("NDF", I.NDF("eurusd", 1e6, ENDS[0], "usd", 1.12, fx_fixing=1.1)),
        ("NDIRS", I.NDIRS(date(2025, 2, 3), date(2030, 2, 4), "q", 3.4, 1e6, "act360", "act360",
                          "rfr_payment_delay", 0.1, "usd", "USDBRL", "BRL")),
        ("NDXCS", I.NDXCS(d0, d1, settlement_currency="usd")),
    ]


def every_kind_solver(kinds):
    """A solver holding every kind, with the FX rates and the second leg's curve that the
    cross-currency kinds need."""
    entries = [{"instrument": inst, "target": 1.0, "leg2_disc_curve_idx": 0}
               if kind in ("XCS", "NDXCS", "NDIRS") else (inst, 1.0) for kind, inst in kinds]
    return S.PySolver([flat("usd")], entries,
                      fx_rates=fx.FXRates({"eurusd": 1.1, "usdbrl": 5.0}, BASE))


def cds_solver(**kw):
    credit = flat("cr", ends=[date(2028, 1, 3), date(2030, 1, 3)], convention="act365f")
    cds = I.CreditDefaultSwap(trade_date=BASE, tenor="5Y", **kw)
    return S.PySolver([flat("usd"), credit], [{"instrument": cds, "target": 60.0,
                                               "disc_curve_idx": 0, "forecast_curve_idx": 1}])


# Each figure reads one fixed copy of the terms (the par spread the top notional, the premiums
# the legs' and periods'), so a document whose copies disagree would price a swap that never
# was: the top notional doubled alone halves the par spread.
@pytest.mark.parametrize("path, value, message", [
    (["notional"], 2e7, "premium_leg.notional is 10000000 but notional is 20000000"),
    (["premium_leg", "fixed_rate"], 50.0, "premium_leg.fixed_rate is 50 but fixed_rate is 100"),
    (["protection_leg", "notional"], -1e7,
     "protection_leg.notional is -10000000 but notional is 10000000"),
    (["protection_leg", "recovery_rate"], 0.25,
     "protection_leg.recovery_rate is 0.25 but recovery_rate is 0.4"),
    (["premium_leg", "currency"], "usd", 'premium_leg.currency is "usd" but currency is "USD"'),
    (["premium_leg", "periods", 3, "notional"], 1e7 + 1,
     "premium_leg.periods[3].notional is 10000001 but notional is 10000000"),
    (["premium_leg", "periods", 0, "fixed_rate"], 100.5,
     "premium_leg.periods[0].fixed_rate is 100.5 but fixed_rate is 100"),
    (["premium_leg", "periods", 19, "recovery_rate"], 0.0,
     "premium_leg.periods[19].recovery_rate is 0 but recovery_rate is 0.4"),
    (["protection_leg", "periods", 2, "notional"], 5e6,
     "protection_leg.periods[2].notional is 5000000 but notional is 10000000"),
    (["protection_leg", "periods", 2, "recovery_rate"], 0.4000000000000001,
     "protection_leg.periods[2].recovery_rate is 0.4000000000000001 but recovery_rate is 0.4"),
])
def test_a_credit_default_swap_whose_copies_disagree_is_refused(path, value, message):
    text = cds_solver().to_json()
    assert S.PySolver.from_json(text).to_json() == text
    doc = json.loads(text)
    place = doc["instruments"][0]["instrument"]["CDS"]
    for key in path[:-1]:
        place = place[key]
    place[path[-1]] = value
    with pytest.raises(ValueError, match="^" + re.escape(message) + r" at line 1 column \d+$"):
        S.PySolver.from_json(json.dumps(doc))


def test_every_kind_round_trips_under_its_tag():
    kinds = every_kind()
    s = every_kind_solver(kinds)
    text = s.to_json()
    doc = json.loads(text)
    assert [next(iter(e["instrument"])) for e in doc["instruments"]] == [k for k, _ in kinds]
    read = S.PySolver.from_json(text)
    assert read.to_json() == text
    assert read.instrument_tenors() == s.instrument_tenors()
    # A deliverable payload read under its non-deliverable tag becomes that kind, and back.
    fxf, ndf = doc["instruments"][10]["instrument"], doc["instruments"][13]["instrument"]
    fxf["FXForward"]["settlement_currency"] = "USD"
    fxf["NDF"], ndf["FXForward"] = fxf.pop("FXForward"), ndf.pop("NDF")
    swapped = json.loads(S.PySolver.from_json(json.dumps(doc)).to_json())
    assert next(iter(swapped["instruments"][10]["instrument"])) == "NDF"
    assert next(iter(swapped["instruments"][13]["instrument"])) == "FXForward"
    assert swapped["instruments"][13]["instrument"]["FXForward"]["fx_fixing"] == 1.1


# Every shape the constructors build: short and long stubs, month ends and February's last day,
# payment lags either way, amortization, lookbacks, holiday calendars, frequencies that differ
# between the legs. What a constructor builds, its document reader must take back as written.
SHAPES = [(date(2025, 1, 31), date(2030, 2, 28), "m", "shortfront", None, "nyc"),
          (date(2024, 2, 29), date(2027, 11, 15), "q", "longfront", 2, "tgt"),
          (date(2025, 3, 17), date(2026, 3, 17), "s", "shortback", -1, None),
          (date(2025, 5, 30), date(2035, 5, 31), "a", "longback", 0, "ldn")]
BUILDERS = {
    "irs": lambda d0, d1, f, stub, lag, cal: I.PyInterestRateSwap(
        d0, d1, f, 3.0, 1e6, "30e/360", "act365f", "rfr_lookback_3", 0.1, calendar=cal,
        payment_lag=lag, stub=stub, fixed_amortization="constant_100",
        float_amortization="percentage_1"),
    "ois": lambda d0, d1, f, stub, lag, cal: I.PyOvernightIndexedSwap(
        d0, d1, f, -0.5, -2e6, calendar=cal, payment_lag=lag, stub=stub,
        compounding_method="spread_exclusive", modifier="p"),
    "sbs": lambda d0, d1, f, stub, lag, cal: I.PySingleBasisSwap(
        d0, d1, f, {"m": "q", "q": "a", "s": "m", "a": "s"}[f], 3e6, 0.2, calendar=cal,
        payment_lag=lag, stub=stub, leg2_fixing_method="rfr_observation_shift_2"),
    "zcs": lambda d0, d1, f, stub, lag, cal: I.PyZeroCouponSwap(
        d0, d1, 2.0, 1e6, "30/360", "act360", "rfr_lockout_2", 0.3, calendar=cal),
    "fra": lambda d0, d1, f, stub, lag, cal: I.PyForwardRateAgreement(
        d0, d1, 0.0, 4.0, "act365f", "rfr_lookback_1", cal),
    "xcs": lambda d0, d1, f, stub, lag, cal: I.CrossCurrencySwap(
        d0, d1, f, "eur", "usd", -1e6, 0.0, fixed_rate=2.0, stub=stub, mtm_leg=2,
        leg2_convention="30/360"),
    "ndxcs": lambda d0, d1, f, stub, lag, cal: I.NDXCS(
        d0, d1, f, stub=stub, nd_leg=1, calendar=cal, nd_fx_fixings={d0: 5.0}),
    "ndirs": lambda d0, d1, f, stub, lag, cal: I.NDIRS(
        d0, d1, f, 3.0, 1e6, "act360", "act360", "rfr_payment_delay", 0.0, "brl", "usdbrl",
        "USD", stub=stub, calendar=cal, payment_lag=lag, amortization="constant_1000"),
    "cds": lambda d0, d1, f, stub, lag, cal: I.CreditDefaultSwap(
        d0, d1, f, -1e7, 0.0, 500.0, "act365f", stub=stub, premium_accrued=False),
}


@pytest.mark.parametrize("kind", BUILDERS)
def test_every_built_shape_reads_back_as_written(kind):
    for shape in SHAPES:
        entry = {"instrument": BUILDERS[kind](*shape), "target": 0.0, "label": kind,
                 "leg2_disc_curve_idx": 0}
        text = S.PySolver([flat("usd")], [entry], fx_rates=fx.FXRates(
            {"eurusd": 1.1, "usdbrl": 5.0}, BASE)).to_json()
        assert S.PySolver.from_json(text).to_json() == text
