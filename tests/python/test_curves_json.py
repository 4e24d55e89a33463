import json
import math
import random
import struct
from datetime import date, timedelta

import pytest

from conftest import message
from korb._korb_ext import autodiff, curves
from option_names import DOCUMENT_SCHEMES

DC, LC = curves.DiscountCurve, curves.LineCurve
D0, D1 = date(2024, 1, 1), date(2025, 1, 1)
EUR = ('{"nodes":{"2024-01-01":1.0,"2025-01-01":0.95},"interpolator":"log_linear",'
       '"convention":"Act360","modifier":"ModifiedFollowing","calendar":null,"id":"eur"}')
REST = '"interpolator":"linear","convention":"Act360","modifier":"Following","id":"x"}'


def test_issue_example():
    c = DC({D0: 1.0, D1: 0.95}, id="eur")
    s = c.to_json()
    assert s == EUR
    c2 = DC.from_json(s)
    assert type(c2) is DC and c2.to_json() == s
    assert c2.discount_factor(date(2024, 7, 1)) == c.discount_factor(date(2024, 7, 1))
    assert message(DC, "") == "EOF while parsing a value at line 1 column 0"
    assert message(DC, "null") == (
        "invalid type: null, expected struct DiscountCurve at line 1 column 4")


def test_methods_and_argument_types():
    for cls in (DC, LC):
        names = [n for n in vars(cls) if not n.startswith("_")]
        assert names[-2:] == ["to_json", "from_json"]
    assert DC({D0: 1.0, D1: 0.9}).from_json(EUR).to_json() == EUR
    with pytest.raises(TypeError):
        DC.from_json(EUR.encode())
    with pytest.raises(TypeError):
        DC.from_json()


def test_each_class_reads_the_others_document_unchanged():
    line = LC({D0: 0.03, D1: 0.04}, interpolation="flat_forward", convention="act365f",
              modifier="preceding", id="l")
    text = line.to_json()
    assert text == ('{"nodes":{"2024-01-01":0.03,"2025-01-01":0.04},"interpolator":"flat_forward",'
                    '"convention":"Act365F","modifier":"Preceding","calendar":null,"id":"l"}')
    assert type(LC.from_json(text)) is LC and LC.from_json(text).to_json() == text
    # The discount reader takes the rates as discount factors: no first-node rule, no sorting.
    as_discount = DC.from_json(text)
    assert as_discount.to_json() == text
    assert as_discount.discount_factor(D1) == 0.04
    assert LC.from_json(EUR).discount_factor(D0) == 1.0


def test_dual_nodes_are_written_as_real_parts():
    c = DC({D0: autodiff.Dual("a", 1.0), D1: autodiff.Dual("b", 0.95)}, id="eur")
    assert isinstance(c.discount_factor(date(2024, 7, 1)), autodiff.Dual)
    back = DC.from_json(c.to_json())
    assert c.to_json() == EUR
    assert isinstance(back.discount_factor(date(2024, 7, 1)), float)


def test_escaped_id_round_trip():
    ident = 'a"b\\c\t\n\x1f/é'
    c = DC({D0: 1.0, D1: 0.95}, id=ident)
    text = c.to_json()
    assert text.endswith(',"id":"a\\"b\\\\c\\t\\n\\u001f/é"}')
    back = DC.from_json(text)
    assert back.to_json() == text and repr(back) == f"DiscountCurve(id='{ident}', nodes=2)"


FLOAT_FORMS = [
    (0.1, "0.1"), (100.0, "100.0"), (1e15, "1000000000000000.0"), (1e16, "1e+16"),
    (0.00001, "0.00001"), (0.000001, "1e-6"), (-2.5e-7, "-2.5e-7"), (123.456, "123.456"),
    (5e-324, "5e-324"), (1.7976931348623157e308, "1.7976931348623157e+308"), (-0.0, "-0.0"),
    (0.9739898574739931, "0.9739898574739931"),
]


@pytest.mark.parametrize("x, form", FLOAT_FORMS)
def test_float_form_and_exact_read_back(x, form):
    text = LC({D0: x, D1: 1.0}).to_json()
    assert text.startswith('{"nodes":{"2024-01-01":' + form + ',"2025')
    again = LC.from_json(text).to_json()
    assert again == text
    value = struct.pack("<d", x)
    assert struct.pack("<d", json.loads(again)["nodes"]["2024-01-01"]) == value


def test_null_nodes_do_not_read_back():
    text = LC({D0: 0.5, D1: 1.0}).to_json().replace("0.5", "null", 1)
    assert text.startswith('{"nodes":{"2024-01-01":null,')
    assert message(LC, text) == "invalid type: null, expected float64 at line 1 column 27"


def test_random_doubles_round_trip_bit_for_bit():
    rng = random.Random(9)
    values = []
    while len(values) < 2000:
        x = struct.unpack("<d", rng.getrandbits(64).to_bytes(8, "little"))[0]
        if math.isfinite(x):
            values.append(x)
    values += [rng.uniform(0.9, 1.0) for _ in range(2000)]
    nodes = {D0 + timedelta(days=i): x for i, x in enumerate(values)}
    text = LC(nodes).to_json()
    back = json.loads(LC.from_json(text).to_json())["nodes"]
    assert [struct.pack("<d", v) for v in back.values()] == [struct.pack("<d", x) for x in values]


@pytest.mark.parametrize("text, expected", [
    ('{"nodes":{"2024-01-01":1},"nodes":{},' + REST,
     "duplicate field `nodes` at line 1 column 33"),
    ('{"nodes":{"2024-01-01":1},"convention":"Act360"}', "missing field `interpolator` at line 1 column 48"),
    ('{"nodes":{"2024-01-01":1},"interpolator":"linear","convention":"Act360",\n"modifier":"following","id":"x"}',
     "unknown variant `following`, expected one of `Actual`, `Following`, `ModifiedFollowing`, "
     "`Preceding`, `ModifiedPreceding` at line 2 column 22"),
    ('[{"2024-01-01":1},"linear","Act360"]',
     "invalid length 3, expected struct DiscountCurve with 6 elements at line 1 column 36"),
    ('[{"2024-01-01":1},"linear","Act360","Actual",null,"x",1]', "trailing characters at line 1 column 55"),
    ('{"nodes":{"2024-13-01":1},' + REST, "input is out of range at line 1 column 22"),
    ('{"nodes":{"2024-01-05T00:00":1},' + REST, "trailing input at line 1 column 28"),
    ('{"nodes":{"2024-01":1},' + REST, "premature end of input at line 1 column 19"),
    ('{"nodes":{"2024-01-01":1},"interpolator":"spline","convention":"Act360"}',
     f"Unknown interpolator: spline. Use: {DOCUMENT_SCHEMES} at line 1 column 49"),
    ('{"nodes":{"2024-01-01":1},"interpolator":null}',
     "data did not match any variant of untagged enum InterpolatorRepr at line 1 column 45"),
    ('{"nodes":{},' + REST, "invalid length 0, expected at least one node at line 1 column 11"),
    ('{"nodes":{"2024-01-02":1,"2024-01-01":1},' + REST,
     "invalid value: node date 2024-01-01 after 2024-01-02, expected node dates in ascending order"
     " at line 1 column 40"),
    ('{"id":"x\\q"}', "invalid escape at line 1 column 10"),
    ('{"id":"x\x01"}', "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 9"),
])
def test_messages(text, expected):
    assert message(DC, text) == expected


def test_forms_white_space_and_unknown_keys():
    reordered = ('\n {"id":"eur" ,"calendar":null,"x":[{"y":[1,2]},"z"],"modifier":{"ModifiedFollowing":null},'
                 '"convention":"Act360","interpolator":"log_linear",\t"nodes":{"2024-1-1":1,'
                 '"2025-01-01":0.95}}\r\n')
    array = '[{"2024-01-01":1.0,"2025-01-01":0.95},"log_linear","Act360","ModifiedFollowing",null,"eur"]'
    without_calendar = EUR.replace('"calendar":null,', "")
    for text in (reordered, array, without_calendar):
        assert DC.from_json(text).to_json() == EUR


def test_deep_values():
    depth = 10_000_000
    skipped = '{"skip":' + "[" * depth + "]" * depth + "," + EUR[1:]
    assert DC.from_json(skipped).to_json() == EUR
    unclosed = '{"skip":' + "[" * depth
    assert message(DC, unclosed) == f"EOF while parsing a list at line 1 column {len(unclosed)}"
    nested = '{"interpolator":' + "[" * 127 + "]" * 127 + "}"
    assert message(DC, nested) == "recursion limit exceeded at line 1 column 143"


SPLINE_NODES = {date(2024, 1, 1): 1.0, date(2024, 7, 1): 0.98, date(2025, 1, 1): 0.96,
                date(2026, 1, 1): 0.93, date(2027, 1, 1): 0.9, date(2029, 1, 1): 0.84}
BETWEEN = [date(2024, 3, 15), date(2025, 6, 15), date(2028, 2, 29)]


@pytest.mark.parametrize("cls, endpoints, interpolator", [
    (DC, "not_a_knot",
     '{"type":"spline","endpoint":"NotAKnot","local_interp":"log_linear","log_transform":true}'),
    (LC, "natural",
     '{"type":"spline","endpoint":"Natural","local_interp":"flat_forward","log_transform":false}'),
])
def test_spline_curve_round_trip_rebuilds_the_spline(cls, endpoints, interpolator):
    c = cls(SPLINE_NODES, interpolation="spline", endpoints=endpoints, id="s")
    text = c.to_json()
    assert f'"interpolator":{interpolator},' in text
    back = cls.from_json(text)
    assert back.to_json() == text
    assert [back.discount_factor(x) for x in BETWEEN] == [c.discount_factor(x) for x in BETWEEN]


def test_spline_with_given_knots_reads_back_on_its_knots():
    dates = list(SPLINE_NODES)
    knots = [dates[0], date(2024, 10, 1), dates[2], dates[3], date(2026, 6, 1), dates[5]]
    given = DC(SPLINE_NODES, interpolation="spline", t=knots)
    automatic = DC(SPLINE_NODES, interpolation="spline")
    assert given.to_json() == automatic.to_json().replace(
        '"log_transform":true}', '"log_transform":true,"t":["2024-01-01","2024-10-01",'
        '"2025-01-01","2026-01-01","2026-06-01","2029-01-01"]}')
    back = DC.from_json(given.to_json())
    values = [back.discount_factor(x) for x in BETWEEN]
    assert values == [given.discount_factor(x) for x in BETWEEN]
    assert values != [automatic.discount_factor(x) for x in BETWEEN]


@pytest.mark.parametrize("scheme", ["natural_cubic", "log_cubic", "hermite", "monotone_cubic",
                                    "convex_monotone", "linear_zero_rate", "flat_backward"])
def test_table_schemes_round_trip(scheme):
    c = DC(SPLINE_NODES, interpolation=scheme)
    back = DC.from_json(c.to_json())
    assert f'"interpolator":"{scheme}",' in c.to_json()
    assert [back.discount_factor(x) for x in BETWEEN] == [c.discount_factor(x) for x in BETWEEN]


@pytest.mark.parametrize("interpolator, expected", [
    ('{"type":"anything","endpoint":{"Natural":null},"local_interp":"natural_cubic","log_transform":true}',
     '{"type":"spline","endpoint":"Natural","local_interp":"log_linear","log_transform":true}'),
    ('{"type":"spline","endpoint":"not_a_knot","local_interp":"linear","log_transform":true}',
     "data did not match any variant of untagged enum InterpolatorRepr at line 1 column {end}"),
    ('"LOG_LINEAR"',
     "Unknown interpolator: LOG_LINEAR. Use: " + DOCUMENT_SCHEMES + " at line 1 column {end}"),
])
def test_interpolator_documents(interpolator, expected):
    nodes = ",".join(f'"{d.isoformat()}":{v}' for d, v in SPLINE_NODES.items())
    text = '{"nodes":{' + nodes + '},"interpolator":' + interpolator + ',' + REST[len('"interpolator":"linear",'):]
    if expected.startswith("{"):
        assert f'"interpolator":{expected},' in DC.from_json(text).to_json()
    else:
        end = text.index(interpolator) + len(interpolator)
        assert message(DC, text) == expected.format(end=end)
