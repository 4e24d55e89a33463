"""Checks dual derivatives against central finite differences."""

import math

import numpy as np

from korb._korb_ext import autodiff, curves


def central_difference(f, values, i, h):
    """(f(*up) - f(*down)) / (2 h): the derivative of f to its argument i at `values`, from
    `values` with entry i moved up and down by `h`."""
    up, down = list(values), list(values)
    up[i] += h
    down[i] -= h
    return (f(*up) - f(*down)) / (2 * h)


def check_derivatives(f, point, dual_cls, rel=1e-6, h=1e-5):
    """Evaluates f on duals seeded at `point` and compares gradient (and, for Dual2, the
    second-derivative matrix) with central differences of f on floats."""
    names = [f"v{i}" for i in range(len(point))]
    args = []
    for i, (n, p) in enumerate(zip(names, point)):
        args.append(dual_cls.new_multi_py(p, [n]) if dual_cls else p)
    result = f(*args)
    n = len(point)

    def at(shift):
        return f(*[p + s for p, s in zip(point, shift)])

    e = np.eye(n) * h
    # Fourth-order central differences: steep curves leave a visible h^2 error otherwise.
    grad = np.array([(8 * (at(e[i]) - at(-e[i])) - (at(2 * e[i]) - at(-2 * e[i]))) / (12 * h)
                     for i in range(n)])
    got = dict(zip(result.vars, result.gradient()))
    np.testing.assert_allclose([got.get(v, 0.0) for v in names], grad, rtol=rel, atol=rel)
    if hasattr(result, "gradient2"):
        hess = np.empty((n, n))
        for i in range(n):
            for j in range(n):
                hess[i, j] = (at(e[i] + e[j]) - at(e[i] - e[j]) - at(-e[i] + e[j])
                              + at(-e[i] - e[j])) / (4 * h * h)
        # Variables the result does not depend on are absent from its set: zero rows.
        full = result.gradient2()
        pos = {v: i for i, v in enumerate(result.vars)}
        g2 = np.zeros((n, n))
        for i, a in enumerate(names):
            for j, b in enumerate(names):
                if a in pos and b in pos:
                    g2[i, j] = full[pos[a], pos[b]]
        np.testing.assert_allclose(g2, hess, rtol=1e-4, atol=1e-4)


def check_node_derivatives(price, dates, rates, dual_cls, rel=1e-5, h=3e-4):
    """Checks the derivatives of `price(curve)` to the node values of an act360 DiscountCurve on
    `dates`, whose first node is the base date's fixed 1.0 and whose others discount at the
    continuous `rates` (the first rate is not used). The result must be a `dual_cls`."""
    base = dates[0]
    dfs = [math.exp(-r * (d - base).days / 360) for r, d in zip(rates[1:], dates[1:])]
    duals = (autodiff.Dual, autodiff.Dual2)

    def f(*values):
        kind = type(values[0])
        one = kind.new_multi_py(1.0, []) if kind in duals else 1.0
        values = [v if kind in duals else float(v) for v in values]
        return price(curves.DiscountCurve(dict(zip(dates, [one, *values])), convention="act360"))

    result = f(*[dual_cls("v%d" % i, x) for i, x in enumerate(dfs)])
    assert isinstance(result, dual_cls)
    check_derivatives(f, dfs, dual_cls, rel=rel, h=h)
