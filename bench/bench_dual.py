"""Dual arithmetic from Python beside a bare method call that returns a new object."""

import timeit

from korb._korb_ext import autodiff

Dual = autodiff.Dual


def best(stmt, ns, number=200_000, repeat=5):
    return min(timeit.repeat(stmt, globals=ns, number=number, repeat=repeat)) / number * 1e9


def main():
    names = [f"v{i}" for i in range(33)]
    d = Dual.new_multi_py(1.5, names)
    e = d * 0.5 + 1.0  # same variable-set object as d
    z = Dual.new_multi_py(1.0, [])
    ns = dict(d=d, e=e, z=z)
    floor = best("z.exp()", ns)
    ns["q"] = autodiff.Dual2.new_multi_py(1.5, names[:8])
    rows = [("d * e  (33 shared vars)", best("d * e", ns)), ("d * 2.0", best("d * 2.0", ns)),
            ("d + e  (33 shared vars)", best("d + e", ns)), ("d + 1.0", best("d + 1.0", ns)),
            ("d / 2.0", best("d / 2.0", ns)), ("2.0 / d", best("2.0 / d", ns)),
            ("d ** 2.5", best("d ** 2.5", ns)),
            ("d ** e  (33 shared vars)", best("d ** e", ns)),
            ("q * 2.0  (Dual2, 8 vars)", best("q * 2.0", ns)),
            ("q / 2.0  (Dual2, 8 vars)", best("q / 2.0", ns)),
            ("q ** 2.5  (Dual2, 8 vars)", best("q ** 2.5", ns))]
    print(f"reference: method returning a new object   {floor:7.1f} ns")
    for label, t in rows:
        print(f"{label:28s} {t:7.1f} ns   ratio to reference {t / floor:.2f}")


if __name__ == "__main__":
    main()
