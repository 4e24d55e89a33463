"""The Python operators of Dual and Dual2, bit for bit against a recorded table.

Every real part, gradient entry and second-order term of a grid of operations is compared
with the value recorded in `data/dual_operator_bits.txt`. Regenerate the table only when a
result is meant to change: `python tests/python/test_autodiff_bits.py --record`.
"""

import math
import re
import struct
import sys
from pathlib import Path

import pytest

from korb._korb_ext import autodiff

Dual, Dual2 = autodiff.Dual, autodiff.Dual2
TABLE = Path(__file__).parent / "data" / "dual_operator_bits.txt"

INF, NAN = float("inf"), float("nan")
FLOATS = [0.0, -0.0, 1, True, 3.0, 0.1, -2.5, 7.3e-3, 1e300, 1e-300, INF, -INF, NAN]
EXPONENTS = [0.0, 1.0, 2.0, 3.0, -1.0, 0.5, -0.5, 2.5, 1e-3]


def operands():
    """Named dual operands: shared sets, overlapping sets, special values."""
    a = Dual.new_multi_py(1.7, ["x", "y"], [0.3, -1.1])
    out = {
        "d_a": a,
        "d_a2": Dual.new_multi_py(-0.45, ["x", "y"], [2.0, 0.0]),
        "d_yx": Dual.new_multi_py(2.3, ["y", "x"], [-0.7, 0.6]),
        "d_z": Dual.new_multi_py(0.9, ["z"], [1.3]),
        "d_xyz": Dual.new_multi_py(-3.1, ["x", "y", "z"], [0.1, 0.2, -0.0]),
        "d_zero": Dual.new_multi_py(0.0, ["x"], [1.0]),
        "d_negzero": Dual.new_multi_py(-0.0, ["x", "y"], [-0.0, 0.5]),
        "d_big": Dual.new_multi_py(1e200, ["x"], [1e200]),
        "d_tiny": Dual.new_multi_py(3e-310, ["x"], [2.0]),
        "d_inf": Dual.new_multi_py(INF, ["x"], [1.0]),
        "d_nan": Dual.new_multi_py(NAN, ["x"], [1.0]),
        "d_empty": Dual.new_multi_py(1.25, []),
        "q_a": Dual2.new_multi_py(1.7, ["x", "y"], [0.3, -1.1], [0.2, -0.05, -0.05, 0.4]),
        "q_a2": Dual2.new_multi_py(-0.45, ["x", "y"], [2.0, 0.0], [0.0, 1.5, 1.5, -0.0]),
        "q_yx": Dual2.new_multi_py(2.3, ["y", "x"], [-0.7, 0.6], [0.1, 0.3, 0.3, -0.9]),
        "q_z": Dual2.new_multi_py(0.9, ["z"], [1.3], [0.25]),
        "q_zero": Dual2.new_multi_py(0.0, ["x"], [1.0]),
        "q_negzero": Dual2.new_multi_py(-0.0, ["x"], [-0.0], [0.5]),
        "q_big": Dual2.new_multi_py(1e200, ["x"], [1e200], [1e200]),
        "q_inf": Dual2.new_multi_py(INF, ["x"], [1.0]),
        "q_nan": Dual2.new_multi_py(NAN, ["x"], [1.0]),
        "q_empty": Dual2.new_multi_py(1.25, []),
    }
    return out


BINARY = {
    "+": lambda a, b: a + b,
    "-": lambda a, b: a - b,
    "*": lambda a, b: a * b,
    "/": lambda a, b: a / b,
}


def cases():
    """Yields (label, thunk) for every operation of the grid, in a fixed order."""
    ops = operands()
    duals = {k: v for k, v in ops.items() if k.startswith("d_")}
    dual2s = {k: v for k, v in ops.items() if k.startswith("q_")}
    for group in (duals, dual2s):
        names = list(group)
        for name in names:
            x = group[name]
            yield f"-{name}", lambda x=x: -x
            yield f"{name}.exp()", lambda x=x: x.exp()
            yield f"{name}.log()", lambda x=x: x.log()
            for sym, op in BINARY.items():
                for f in FLOATS:
                    yield f"{name} {sym} {f!r}", lambda x=x, f=f, op=op: op(x, f)
                    yield f"{f!r} {sym} {name}", lambda x=x, f=f, op=op: op(f, x)
                for other in names:
                    y = group[other]
                    yield f"{name} {sym} {other}", lambda x=x, y=y, op=op: op(x, y)
            for n in EXPONENTS:
                yield f"{name} ** {n!r}", lambda x=x, n=n: x ** n
            yield f"pow({name}, 2.0, 7)", lambda x=x: pow(x, 2.0, 7)
    # A chain mixing every rule, so that an order change anywhere shows.
    a, q = ops["d_a"], ops["q_a"]
    yield "chain d", lambda: ((a * 3.0 - 1.0) / (2.0 - a) + a ** 2.5 / 0.7).log() * (1.0 / a)
    yield "chain q", lambda: ((q * 3.0 - 1.0) / (2.0 - q) + q ** 2.5 / 0.7).log() * (1.0 / q)


def word(x):
    """The exact bits of a float, readable: the repr, or the bit pattern of a NaN."""
    if math.isnan(x):
        return "nan:" + struct.pack(">d", x).hex()
    return repr(x)


def comparable(text):
    """The encoded value with every NaN alike: the compiler may swap the operands of a product,
    and with them which NaN (and sign) propagates, so only NaN itself is compared."""
    return re.sub(r"nan:[0-9a-f]+", "nan", text) if text is not None else None


def encode(value):
    parts = [word(value.real)] + [word(g) for g in value.gradient().tolist()]
    text = " ".join(parts)
    if isinstance(value, Dual2):
        text += " | " + " ".join(word(h) for row in value.gradient2().tolist() for h in row)
    return f"{type(value).__name__} {','.join(value.vars)} {text}"


def outcome(thunk):
    """The encoded value of a case, or the exception it raises."""
    try:
        value = thunk()
    except (TypeError, ValueError) as e:
        return f"raises {type(e).__name__}: {e}"
    return encode(value)


def record():
    lines = [f"{label}\t{outcome(thunk)}" for label, thunk in cases()]
    TABLE.parent.mkdir(exist_ok=True)
    TABLE.write_text("\n".join(lines) + "\n")
    print(f"{len(lines)} cases written to {TABLE}")


def recorded():
    table = {}
    for line in TABLE.read_text().splitlines():
        label, value = line.split("\t")
        table[label] = value
    return table


def test_operators_match_the_recorded_bits():
    table = recorded()
    labels = []
    mismatches = []
    for label, thunk in cases():
        labels.append(label)
        got = outcome(thunk)
        if comparable(table.get(label)) != comparable(got):
            mismatches.append(f"{label}: recorded {table.get(label)!r}, now {got!r}")
    assert not mismatches, "\n".join(mismatches[:20])
    assert sorted(labels) == sorted(table)


if __name__ == "__main__":
    if sys.argv[1:] == ["--record"]:
        record()
    else:
        pytest.main([__file__, "-q"])
