"""brent_solve on a Python callable against the bare calls it makes and QuantLib's Brent."""
import timeit

import QuantLib as ql

from korb._korb_ext import numerical as n


def f(x):
    return x * x * x - 2.0 * x - 5.0


def main():
    points = []

    def recording(x):
        points.append(x)
        return f(x)

    n.brent_solve(recording, 2.0, 3.0)
    calls = len(points)

    def bare_calls():
        for x in points:
            f(x)

    solver = ql.Brent()
    runs = {
        "brent_solve": lambda: n.brent_solve(f, 2.0, 3.0),
        f"{calls} bare calls (Python loop)": bare_calls,
        "QuantLib Brent (accuracy 1e-12)": lambda: solver.solve(f, 1e-12, 2.5, 2.0, 3.0),
    }
    number = 20000
    times = {k: min(timeit.repeat(v, number=number, repeat=7)) / number * 1e9
             for k, v in runs.items()}
    base = times["brent_solve"]
    for k, t in times.items():
        print(f"{k:40s} {t:8.0f} ns  ratio to brent_solve {t / base:5.2f}")


if __name__ == "__main__":
    main()
