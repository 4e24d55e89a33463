"""Checks dual derivatives against central finite differences."""

import numpy as np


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
    grad = np.array([(at(e[i]) - at(-e[i])) / (2 * h) for i in range(n)])
    got = dict(zip(result.vars, result.gradient()))
    np.testing.assert_allclose([got.get(v, 0.0) for v in names], grad, rtol=rel, atol=rel)
    if hasattr(result, "gradient2"):
        hess = np.empty((n, n))
        for i in range(n):
            for j in range(n):
                hess[i, j] = (at(e[i] + e[j]) - at(e[i] - e[j]) - at(-e[i] + e[j])
                              + at(-e[i] - e[j])) / (4 * h * h)
        order = [result.vars.index(v) for v in names]
        g2 = result.gradient2()[np.ix_(order, order)]
        np.testing.assert_allclose(g2, hess, rtol=1e-4, atol=1e-4)
