"""Discount curves shared by the instrument tests: `from curve_helpers import flat, sloped`."""

import math
from datetime import date

from korb._korb_ext import autodiff, curves

BASE = date(2025, 1, 2)
# The rising zero curve of the rates tests: node dates and continuously compounded rates.
NODE_DATES = [BASE] + [BASE.replace(year=2025 + y) for y in (1, 2, 3, 5, 7, 10, 12)]
RATES = [0.0, 0.030, 0.034, 0.037, 0.040, 0.041, 0.043, 0.044]


def flat(rate, base=BASE, years=12, days=365, dual=None, **kw):
    """A DiscountCurve with yearly nodes from `base` at the flat continuously compounded `rate`
    (or hazard rate), on Act365F (`days` 365) or Act360 (`days` 360). With `dual`, node i is the
    Dual named `dual` followed by i. Other keywords, such as the id, go to the curve."""
    nodes = {base: 1.0}
    for y in range(1, years + 1):
        d = base.replace(year=base.year + y)
        nodes[d] = math.exp(-rate * (d - base).days / days)
    if dual:
        nodes = {d: autodiff.Dual(f"{dual}{i}", v) for i, (d, v) in enumerate(nodes.items())}
    return curves.DiscountCurve(nodes, convention={360: "act360", 365: "act365f"}[days], **kw)


def sloped(shift=0.0, nodes=len(NODE_DATES)):
    """The rising zero curve, moved by `shift`, on its first `nodes` node dates (Act360)."""
    return curves.DiscountCurve(
        {d: math.exp(-(r + shift) * (d - BASE).days / 360)
         for r, d in zip(RATES[:nodes], NODE_DATES[:nodes])},
        convention="act360")
