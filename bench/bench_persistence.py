"""Writing and reading the JSON of a calibrating solver beside Python's own json module, in one run.

The solver: a discount curve and a forward curve of 35 nodes each, 3 deposits and 32 par
overnight swaps (1Y to 30Y, 40Y, 50Y), the swaps forecasting on the forward curve.

korb: PySolver.to_json (the whole document from the native solver) and PySolver.from_json (the
document read back into a solver, every curve's interpolation tables rebuilt).
Floor: json.dumps of the same document parsed to Python objects, and json.loads of its text: the
standard library's C encoder and decoder on the same text, doing less (no types, no checks).
"""

import json
import time
from datetime import date

from korb._korb_ext import curves, instruments
from korb._korb_ext import solver as S

BASE = date(2025, 1, 2)
REPEAT = 200


def add_months(d, m):
    y, mo = divmod(d.month - 1 + m, 12)
    return d.replace(year=d.year + y, month=mo + 1)


def build():
    ends = [add_months(BASE, m) for m in (3, 6, 9)]
    ends += [BASE.replace(year=BASE.year + y) for y in list(range(1, 31)) + [40, 50]]
    disc = curves.DiscountCurve({BASE: 1.0, **{e: 1.0 for e in ends}}, id="usd")
    fwd = curves.ForwardCurve({BASE: 0.03, **{e: 0.03 for e in ends}}, id="fwd")
    entries = [(instruments.PyDeposit(BASE, e), 0.04) for e in ends[:3]]
    entries += [{"instrument": instruments.PyOvernightIndexedSwap(BASE, e), "target": 3.5,
                 "disc_curve_idx": 0, "forecast_curve_idx": 1} for e in ends[3:]]
    return S.PySolver([disc, fwd], entries)


def best(f, repeat=REPEAT):
    times = []
    for _ in range(5):
        t0 = time.perf_counter()
        for _ in range(repeat):
            f()
        times.append((time.perf_counter() - t0) / repeat)
    return min(times)


def main():
    slv = build()
    text = slv.to_json()
    tree = json.loads(text)
    assert S.PySolver.from_json(text).to_json() == text
    write = best(slv.to_json)
    read = best(lambda: S.PySolver.from_json(text))
    dumps = best(lambda: json.dumps(tree, separators=(",", ":")))
    loads = best(lambda: json.loads(text))
    print(f"solver JSON ({len(text):,} characters, 2 curves, 35 instruments)")
    print(f"  write: korb to_json  {write * 1e6:8.1f} us   json.dumps {dumps * 1e6:8.1f} us   "
          f"ratio {dumps / write:.2f}x")
    print(f"  read:  korb from_json {read * 1e6:7.1f} us   json.loads {loads * 1e6:8.1f} us   "
          f"ratio {loads / read:.2f}x")


if __name__ == "__main__":
    main()
