import math

import numpy as np
import pytest
from finite_diff import check_derivatives

from korb._korb_ext import autodiff

Dual, Dual2 = autodiff.Dual, autodiff.Dual2


def test_classes_are_final_with_documented_signatures():
    assert Dual.__module__ == Dual2.__module__ == "korb._korb_ext.autodiff"
    assert Dual.__doc__.startswith("A dual number data type supporting first order derivatives.")
    assert Dual2.__doc__.startswith("A dual number data type supporting second order derivatives.")
    assert Dual.__text_signature__ == Dual2.__text_signature__ == "(var, real)"
    for cls in (Dual, Dual2):
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})


def test_unary_dunders_are_methods_beside_their_slots():
    # Called by name they are plain methods (not wrappers of the slots) and agree with float()
    # and unary minus, which go through the slots.
    for cls in (Dual, Dual2):
        x = cls("x", 2.5)
        for name, op in (("__float__", float), ("__neg__", lambda v: -v)):
            member = cls.__dict__[name]
            assert type(member).__name__ == "method_descriptor", (cls, name)
            assert member.__text_signature__ == "($self, /)"
            assert repr(getattr(x, name)()) == repr(op(x))
        assert cls.__float__.__doc__ == "float(self)" and cls.__neg__.__doc__ == "-self"
        with pytest.raises(TypeError, match="not initialized"):
            cls.__new__(cls).__float__()


def test_constructor_repr_and_accessors():
    d, q = Dual("x", 2.0), Dual2("x", 2.5)
    assert repr(d) == "Dual(real=2, vars=['x'], dual=[1])"
    assert repr(q) == "Dual2(real=2.5, vars=['x'], dual=[1])"
    assert q.gradient2().tolist() == [[0.0]]
    assert float(d) == d.real == 2.0
    # A dual given where a float is expected contributes its real part only.
    assert repr(Dual("x", Dual("y", 3.0))) == "Dual(real=3, vars=['x'], dual=[1])"
    assert repr(Dual.new_multi_py(1.0, [])) == "Dual(real=1, vars=[], dual=[])"
    assert Dual.new_multi_py(1.0, []).gradient().shape == (0,)
    assert repr(Dual.new_multi_py(0.1, ["a"], [-1.5])) == "Dual(real=0.1, vars=['a'], dual=[-1.5])"
    assert repr(Dual.new_multi_py(float("nan"), ["a"], [float("-inf")])) == \
        "Dual(real=NaN, vars=['a'], dual=[-inf])"
    assert repr(Dual.new_multi_py(1e22, ["a"], [1e-7])) == \
        "Dual(real=10000000000000000000000, vars=['a'], dual=[0.0000001])"
    # The shortest digits padded with zeros, not the binary expansion 99999999999999991611392.
    assert repr(Dual.new_multi_py(1e23, ["a"], [0.0])) == \
        "Dual(real=100000000000000000000000, vars=['a'], dual=[0])"
    assert repr(Dual2.new_multi_py(-2.5e25, ["a"], [-0.0])) == \
        "Dual2(real=-25000000000000000000000000, vars=['a'], dual=[-0])"


def test_results_do_not_share_memory_with_the_object():
    d = Dual2.new_multi_py(1.0, ["a", "b"])
    d.vars.append("c")
    d.gradient()[0] = 99.0
    d.gradient2()[0, 0] = 99.0
    assert d.vars == ["a", "b"] and d.gradient().tolist() == [1.0, 1.0]
    assert d.gradient2().tolist() == [[0.0, 0.0], [0.0, 0.0]]
    assert d.gradient().dtype == np.float64 and d.gradient().flags.writeable


def test_new_multi_py():
    d = Dual.new_multi_py(1.5, ["a", "b", "a"])
    assert d.vars == ["a", "b"] and d.gradient().tolist() == [1.0, 1.0]
    assert Dual.new_multi_py(1.5, ("a", "b"), [3.0, 4.0]).gradient().tolist() == [3.0, 4.0]
    assert Dual.new_multi_py(1.5, ["a"], []).gradient().tolist() == [1.0]
    q = Dual2.new_multi_py(0.0, ["x", "y"], None, [1.0, 2.0, 3.0, 4.0])
    assert q.gradient().tolist() == [1.0, 1.0]
    assert q.gradient2().tolist() == [[2.0, 4.0], [6.0, 8.0]]
    assert Dual2.new_multi_py(0.0, ["x"], None, []).gradient2().tolist() == [[0.0]]
    assert Dual("x", 1.0).new_multi_py(2.0, ["z"]).vars == ["z"]


@pytest.mark.parametrize("call, message", [
    (lambda: Dual.new_multi_py(1.0, ["a", "b"], [1.0]), "`vars` and `dual` must have the same length."),
    (lambda: Dual.new_multi_py(1.0, ["a", "b", "a"], [1.0, 2.0, 3.0]),
     "`vars` and `dual` must have the same length."),
    (lambda: Dual2.new_multi_py(1.0, ["x", "y"], [1.0], [1.0] * 3),
     "`vars` and `dual` must have the same length."),
    (lambda: Dual2.new_multi_py(1.0, ["x", "y"], None, [1.0] * 3),
     "`vars` and `dual2` must have compatible lengths."),
    (lambda: Dual.new_multi_py(1.0, "ab"), "argument 'vars'"),
    (lambda: Dual.new_multi_py("1", ["a"]), "argument 'real'"),
    (lambda: Dual.new_multi_py(1.0, ["a"], ["x"]), "argument 'dual'"),
    (lambda: Dual.new_multi_py(1.0, [1]), "argument 'vars'"),
    (lambda: Dual(1, 2.0), "argument 'var'"),
    (lambda: Dual("x"), None),
    (lambda: Dual("x", 1.0, 2.0), None),
    (lambda: Dual(var="x", real=1.0, other=2), None),
])
def test_bad_arguments_raise_type_error(call, message):
    with pytest.raises(TypeError) as e:
        call()
    if message:
        assert message in str(e.value)


def test_log_of_zero_and_negative():
    z = Dual.new_multi_py(0.0, ["x"], [1.0]).log()
    assert z.real == -math.inf and z.gradient().tolist() == [math.inf]
    n = Dual.new_multi_py(-1.0, ["x"], [1.0]).log()
    assert math.isnan(n.real) and n.gradient().tolist() == [-1.0]


D = Dual("x", 2.0)


@pytest.mark.parametrize("expr, real, grad", [
    (lambda: D + 1, 3.0, [1.0]),
    (lambda: 1 - D, -1.0, [-1.0]),
    (lambda: D - 1, 1.0, [1.0]),
    (lambda: D * 3, 6.0, [3.0]),
    (lambda: 3 * D, 6.0, [3.0]),
    (lambda: D / 4.0, 0.5, [0.25]),
    (lambda: 1.0 / D, 0.5, [-0.25]),
    (lambda: D ** 3, 8.0, [12.0]),
    (lambda: D ** 0.5, pow(2.0, 0.5), [0.5 * pow(2.0, -0.5)]),
    (lambda: D + True, 3.0, [1.0]),
    (lambda: -D, -2.0, [-1.0]),
    (lambda: D / 0.0, math.inf, [math.inf]),
])
def test_dual_operators(expr, real, grad):
    r = expr()
    assert type(r) is Dual and r.vars == ["x"]
    assert r.real == real and r.gradient().tolist() == grad


def test_operator_edge_cases():
    z = Dual("x", 0.0) ** 0.0
    assert z.real == 1.0 and z.gradient().tolist() == [0.0]
    s = D + Dual("y", 3.0)
    assert s.vars == ["x", "y"] and s.gradient().tolist() == [1.0, 1.0] and s.real == 5.0
    assert math.copysign(1.0, (-Dual.new_multi_py(1.0, ["x"], [0.0])).gradient()[0]) == -1.0
    q = Dual2("x", 2.0)
    assert (q ** 3).real == 8.0 and (q ** 3).gradient().tolist() == [12.0]
    assert (q ** 3).gradient2().tolist() == [[12.0]]
    assert (q * 3).gradient().tolist() == [3.0] and (q * 3).gradient2().tolist() == [[0.0]]
    assert (q / 2.0).real == 1.0 and (q / 2.0).gradient().tolist() == [0.5]
    assert (1.0 - q).real == -1.0 and (1.0 - q).gradient().tolist() == [-1.0]
    assert Dual("x", 1.0) != Dual("x", 1.0)
    x = D
    x += 1
    assert x is not D and D.real == 2.0


@pytest.mark.parametrize("op", ["+", "-", "*", "/", "**"])
def test_mixing_dual_kinds_raises(op):
    d, q = Dual("x", 2.0), Dual2("x", 2.0)
    for a, b in ((d, q), (q, d)):
        with pytest.raises(TypeError, match="Cannot mix Dual and Dual2 types"):
            eval(f"a {op} b")


@pytest.mark.parametrize("expr", [
    lambda: 2.0 ** D, lambda: D + "a", lambda: D < 3.0, lambda: pow(D, 2.0, -1),
    lambda: pow(D, 2.0, 2 ** 32), lambda: pow(D, 2.0, 1.0), lambda: D ** "a", lambda: abs(D),
    lambda: D // 2,
])
def test_unsupported_operations_raise_type_error(expr):
    with pytest.raises(TypeError):
        expr()


FUNCTIONS = [
    lambda x, y: x * y + x / y - 3.0 * x,
    lambda x, y: (x * x + 1.0) / (y - 0.5),
    lambda x, y: 2.0 / (x * y) - 1.0 / x + (y - x) * 0.25,
    lambda x, y: (x ** 2.5) * (y ** -1.5),
    # Dual exponents: d(x^y) = x^y (y' ln x + y x' / x).
    lambda x, y: x ** y,
    lambda x, y: (x * y + 1.0) ** (y - x),
    lambda x, y: x ** (x * y) / y ** x,
]


def test_a_dual_exponent_enters_the_derivatives():
    r = D ** Dual("y", 3.0)
    assert r.vars == ["x", "y"] and r.real == 8.0
    assert r.gradient() == pytest.approx([12.0, 8.0 * math.log(2.0)], rel=1e-15)
    # A constant exponent on other variables adds them with zero derivatives.
    r = D ** Dual.new_multi_py(3.0, ["y"], [0.0])
    assert r.vars == ["x", "y"] and r.gradient().tolist() == [12.0, 0.0]


@pytest.mark.parametrize("cls", [Dual, Dual2])
@pytest.mark.parametrize("n, first, second", [
    # The derivatives of x^n at x = 0: n 0^(n-1) and n (n-1) 0^(n-2), a zero factor making
    # its term zero.
    (0, 0.0, 0.0), (0.0, 0.0, 0.0), (1, 1.0, 0.0), (1.0, 1.0, 0.0), (2, 0.0, 2.0), (3, 0.0, 0.0),
])
def test_powers_of_zero_take_the_derivatives_of_the_monomial(cls, n, first, second):
    r = cls("x", 0.0) ** n
    assert r.gradient().tolist() == [first]
    if cls is Dual2:
        assert r.gradient2().tolist() == [[second]]


@pytest.mark.parametrize("base", [D, Dual2("x", 2.0)])
@pytest.mark.parametrize("exponent", [2.0, 3, "same class"])
@pytest.mark.parametrize("modulus", [5, 0, 2 ** 40, -1, 1.0])
def test_pow_refuses_a_modulus_as_floats_do(base, exponent, modulus):
    if exponent == "same class":
        exponent = type(base)("y", 3.0)
    with pytest.raises(TypeError) as e:
        pow(base, exponent, modulus)
    with pytest.raises(TypeError) as floats:
        pow(2.0, 3.0, 5)
    assert str(e.value) == str(floats.value)


@pytest.mark.parametrize("y", [0.5, 1.0, 2.0, 3.0])
def test_a_zero_base_raised_to_a_dual_takes_the_closed_form_derivatives(y):
    # f = x^y at x = 0, y > 0: f = 0 near x = 0 along y, so f_y = f ln x and f_yy = f ln^2 x are
    # 0; f_x = y 0^(y-1), f_xx = y (y - 1) 0^(y-2) and f_xy = 0^(y-1) (1 + y ln 0), a zero factor
    # making its term zero and 0^(y-1) ln 0 infinite where y - 1 <= 0.
    r = Dual2("x", 0.0) ** Dual2("y", y)
    f_x = {0.5: math.inf, 1.0: 1.0, 2.0: 0.0, 3.0: 0.0}[y]
    f_xx = {0.5: -math.inf, 1.0: 0.0, 2.0: 2.0, 3.0: 0.0}[y]
    f_xy = {0.5: -math.inf, 1.0: -math.inf, 2.0: 0.0, 3.0: 0.0}[y]
    assert r.real == 0.0 and r.vars == ["x", "y"]
    assert r.gradient().tolist() == [f_x, 0.0]
    assert r.gradient2().tolist() == [[f_xx, f_xy], [f_xy, 0.0]]
    first = Dual("x", 0.0) ** Dual("y", y)
    assert first.gradient().tolist() == [f_x, 0.0]


@pytest.mark.parametrize("cls", [Dual, Dual2])
@pytest.mark.parametrize("f", FUNCTIONS)
def test_arithmetic_derivatives_match_finite_differences(cls, f):
    check_derivatives(f, [1.3, 0.7], cls)


@pytest.mark.parametrize("cls", [Dual, Dual2])
def test_exp_and_log_derivatives_match_finite_differences(cls):
    def f(x, y):
        if isinstance(x, float):
            return math.exp(x * y) + math.log(x + y)
        return (x * y).exp() + (x + y).log()

    check_derivatives(f, [0.4, 0.9], cls)
