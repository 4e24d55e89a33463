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
