"""The integral of a forward curve's interpolated forward from its definition, in 40-digit
arithmetic (mpmath): `exact_integral(scheme, days, forwards, end)`."""

import math

import mpmath as mp

mp.mp.dps = 40


def natural_spline(x, y):
    """The natural cubic spline through (x, y): (a, b, c, d) of a + b u + c u^2 + d u^3 per
    interval, u the distance from its left node."""
    n = len(x)
    h = [x[i + 1] - x[i] for i in range(n - 1)]
    c = [mp.mpf(0)] * n
    if n > 2:
        m = mp.zeros(n - 2, n - 2)
        r = mp.zeros(n - 2, 1)
        for k in range(n - 2):
            m[k, k] = 2 * (h[k] + h[k + 1])
            if k > 0:
                m[k, k - 1] = h[k]
            if k < n - 3:
                m[k, k + 1] = h[k + 1]
            r[k] = 3 * ((y[k + 2] - y[k + 1]) / h[k + 1] - (y[k + 1] - y[k]) / h[k])
        c = [mp.mpf(0)] + list(mp.lu_solve(m, r)) + [mp.mpf(0)]
    return [(y[i], (y[i + 1] - y[i]) / h[i] - (c[i + 1] + 2 * c[i]) * h[i] / 3, c[i],
             (c[i + 1] - c[i]) / (3 * h[i])) for i in range(n - 1)]


def convex_monotone_scale(fd, g0, g1):
    """The scale of an interval's quadratic part that keeps its forward at or above zero: the
    scheme's test, then its 50 steps of bisection, in floats as the scheme takes them."""
    def lowest(g0, g1, scaled):
        def at(u):
            return fd + g0 * ((1.0 - 4.0 * u) + 3.0 * (u * u)) + g1 * (3.0 * (u * u) - 2.0 * u)
        m = min(fd + g0, fd + g1) if scaled else min(fd + g0, fd, fd + g1)
        q = (g0 + g1) * 6.0
        if abs(q) < 1e-15:
            return min(m, at(0.5)) if scaled else m
        u = (g1 + g1 + 4.0 * g0) / q
        if scaled:
            u = min(max(u, 0.0), 1.0)
        return min(m, at(u)) if 0.0 <= u <= 1.0 else m

    if lowest(g0, g1, False) >= 0.0:
        return 1.0
    lo, hi = 0.0, 1.0
    for _ in range(50):
        mid = (lo + hi) * 0.5
        if lowest(mid * g0, mid * g1, True) >= 0.0:
            lo = mid
        else:
            hi = mid
    return lo


def forward_pieces(scheme, days, forwards):
    """The forward on each node interval, a function of the day (days from the first node)."""
    x = [mp.mpf(d) for d in days]
    v = [mp.mpf(f) for f in forwards]
    n = len(x)
    if scheme == "log_linear":
        return [lambda p, i=i: v[i] * (v[i + 1] / v[i]) ** ((p - x[i]) / (x[i + 1] - x[i]))
                for i in range(n - 1)]
    if scheme in ("log_cubic", "natural_cubic"):
        log = scheme == "log_cubic"
        cubic = natural_spline(x, [mp.log(f) if log else f for f in v])
        return [lambda p, i=i, k=k: (mp.exp if log else mp.mpf)(
            k[0] + k[1] * (p - x[i]) + k[2] * (p - x[i]) ** 2 + k[3] * (p - x[i]) ** 3)
                for i, k in enumerate(cubic)]
    # convex_monotone reads the values as discount factors: its forward on interval i is
    # v[i] exp(-h (f s + g0 (s - 2s^2 + s^3) + g1 (s^3 - s^2))), s = (p - x[i]) / h, with g0 and
    # g1 scaled by what the scheme's test finds on its float figures (a bisection to 2^-50, which
    # the last bits of f, g0 and g1 move).
    def node_forwards(f, x):
        return [f[0]] + [(f[k] * (x[k] - x[k - 1]) + f[k - 1] * (x[k + 1] - x[k])) /
                         (x[k + 1] - x[k - 1]) for k in range(1, n - 1)] + [f[-1]]

    f = [-mp.log(v[k + 1] / v[k]) / (x[k + 1] - x[k]) for k in range(n - 1)]
    node = node_forwards(f, x)
    ff = [math.log(forwards[k + 1] / forwards[k]) * (-1.0 / (days[k + 1] - days[k]))
          for k in range(n - 1)]
    fnode = node_forwards(ff, days)
    pieces = []
    for i in range(n - 1):
        h, g0, g1 = x[i + 1] - x[i], node[i] - f[i], node[i + 1] - f[i]
        scale = convex_monotone_scale(ff[i], fnode[i] - ff[i], fnode[i + 1] - ff[i])
        g0, g1 = g0 * scale, g1 * scale

        def piece(p, i=i, h=h, g0=g0, g1=g1):
            s = (p - x[i]) / h
            return v[i] * mp.exp(-h * (f[i] * s + g0 * (s - 2 * s ** 2 + s ** 3) +
                                       g1 * (s ** 3 - s ** 2)))
        pieces.append(piece)
    return pieces


def exact_integral(scheme, days, forwards, end):
    """The integral of the forward from the first node (day 0) to day `end`, at most the last."""
    total = mp.mpf(0)
    for i, piece in enumerate(forward_pieces(scheme, days, forwards)):
        if days[i] >= end:
            break
        total += mp.quad(piece, [days[i], min(days[i + 1], end)])
    return total


def ulps_off(df, integral):
    """How far a discount factor is from exp(-integral), in units of the float spacing times
    max(1, integral): a discount factor within rounding of an integral that is itself within
    rounding is a few units off."""
    exact = mp.exp(-integral)
    return float(abs(mp.mpf(df) - exact) / exact / max(integral, 1) / mp.mpf(2) ** -53)
