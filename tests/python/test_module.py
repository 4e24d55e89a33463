import inspect
import pydoc
import re
import subprocess
import sys
from datetime import date

import pytest

import korb._korb_ext as k
from korb._korb_ext import autodiff, curves, fx
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S


def test_root_lists_eight_submodules_in_creation_order():
    assert k.__all__ == ["autodiff", "calendar", "curves", "cashflows", "instruments", "solver", "fx",
                         "numerical"]
    interpreter_attrs = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__"}
    assert set(dir(k)) == interpreter_attrs | {"__all__"} | set(k.__all__)


def test_help_tells_what_each_module_holds():
    import korb
    lines = k.__doc__.split("\n")
    # The root lists each submodule at the start of a line, in creation order.
    listed = [line.split()[0] for line in lines if line.split() and line.split()[0] in k.__all__]
    assert listed == k.__all__
    for name in k.__all__:
        assert f"- {name}: " in korb.__doc__
    # The classes a module's text names are classes of the library.
    classes = {n for sub in k.__all__ for n in getattr(k, sub).__all__}
    for doc in [korb.__doc__, k.__doc__] + [getattr(k, n).__doc__ for n in k.__all__]:
        named = set(re.findall(r"\b(?:Py)?[A-Z][a-z]+[A-Z]\w*\b", doc))
        assert named <= classes, named - classes
    for name in k.__all__:
        sub = getattr(k, name)
        assert len(sub.__doc__) > 100
        assert sub.__doc__.split("\n")[0] in pydoc.plain(pydoc.render_doc(sub))


def test_submodules_have_short_names_and_are_not_in_sys_modules():
    code = ("import sys, korb._korb_ext as k; "
            "assert not [m for m in sys.modules if m.startswith('korb._korb_ext.')]; "
            "assert [getattr(k, n).__name__ for n in k.__all__] == k.__all__")
    subprocess.run([sys.executable, "-c", code], check=True)
    assert k.fx.__name__ == "fx"
    assert k.autodiff.__all__ == ["Dual", "Dual2"]


def test_internal_error_type_is_a_base_exception_outside_the_root():
    assert not any(isinstance(getattr(k, n), type) and issubclass(getattr(k, n), BaseException)
                   for n in dir(k))


# ---- calling a class ----------------------------------------------------------------------

D0, D1 = date(2025, 1, 2), date(2026, 1, 2)

# Each class with the same arguments by position and by keyword.
CALLS = [
    (autodiff.Dual, ("x", 2.0), {"real": 2.0, "var": "x"}),
    (autodiff.Dual2, ("x", 2.0), {"real": 2.0, "var": "x"}),
    (fx.FXPair, ("EURUSD",), {"pair_str": "EURUSD"}),
    (fx.FXRates, ({"eurusd": 1.1}, D0), {"settlement": D0, "fx_rates": {"eurusd": 1.1}}),
    (S.PySolver, ([], []), {"instruments": [], "curves": []}),
]


@pytest.mark.parametrize("cls, args, kwargs", CALLS, ids=[c.__name__ for c, _, _ in CALLS])
def test_a_call_binds_positions_and_keywords_alike(cls, args, kwargs):
    name = cls.__name__
    params = list(inspect.signature(cls).parameters)
    first, total = params[0], len(params)
    mixed = {key: value for key, value in kwargs.items() if key != first}
    assert repr(cls(*args)) == repr(cls(**kwargs)) == repr(cls(args[0], **mixed))
    with pytest.raises(TypeError, match="already initialized"):
        cls(*args).__init__(*args)
    for call, text in [
            (lambda: cls(), rf"{name}\(\) missing required argument '{first}' \(pos 1\)"),
            (lambda: cls(*args, *[None] * (total - len(args) + 1)),
             rf"{name}\(\) takes at most {total} arguments \({total + 1} given\)"),
            (lambda: cls(*args, bogus=1), rf"{name}\(\) got an unexpected keyword argument 'bogus'"),
            (lambda: cls(*args, **{first: args[0]}),
             rf"argument for {name}\(\) given by name \('{first}'\) and position \(1\)")]:
        with pytest.raises(TypeError, match=f"^{text}$"):
            call()


def test_a_subclass_runs_its_own_init():
    class Tagged(S.PySolver):
        def __init__(self, curves, instruments):
            super().__init__(curves, instruments, max_iter=3)
            self.tag = "mine"

    solver = Tagged([], [])
    assert solver.tag == "mine" and repr(solver) == "Solver(curves=0, instruments=0)"


class RaisingFloat:
    """A number whose conversion to float raises `exc`."""

    def __init__(self, exc):
        self.exc = exc

    def __float__(self):
        raise self.exc()


# Each converts its one argument x to a float on the way in.
CONVERSIONS = [
    ("curve node", lambda x: curves.DiscountCurve({D0: 1.0, date(2026, 1, 2): x})),
    ("Dual real", lambda x: autodiff.Dual("a", x)),
    ("Dual operand", lambda x: autodiff.Dual("a", 1.0) * x),
    ("swap fixed_rate", lambda x: I.PyInterestRateSwap(D0, date(2026, 1, 2), fixed_rate=x)),
    ("swap amortization", lambda x: I.PyInterestRateSwap(D0, date(2027, 1, 4), "a",
                                                         amortization=[x])),
    ("solver target", lambda x: S.PySolver([], [(I.PyDeposit(D0, date(2026, 1, 2)), x)])),
]


@pytest.mark.parametrize("exc", [KeyboardInterrupt, SystemExit, MemoryError])
@pytest.mark.parametrize("call", [c for _, c in CONVERSIONS], ids=[n for n, _ in CONVERSIONS])
def test_conversions_let_interrupts_and_memory_errors_through(call, exc):
    # As float() itself does; an ordinary exception still reads as "not a number".
    with pytest.raises(exc):
        call(RaisingFloat(exc))
    with pytest.raises((TypeError, ValueError)):
        call(RaisingFloat(ArithmeticError))


def test_package_version_and_license_come_from_the_distribution():
    import importlib.metadata
    import pydoc

    import korb
    meta = importlib.metadata.metadata("korb")
    assert korb.__version__ == meta["Version"] == importlib.metadata.version("korb")
    assert "VERSION\n    " + korb.__version__ in pydoc.plain(pydoc.render_doc(korb))
    assert meta["License-Expression"] == "MIT"
    assert "LICENSE" in (meta.get_all("License-File") or [])
