import subprocess
import sys

import korb._korb_ext as k


def test_root_lists_eight_submodules_in_creation_order():
    assert k.__all__ == ["autodiff", "calendar", "curves", "cashflows", "instruments", "solver", "fx",
                         "numerical"]
    assert k.__doc__ == ""
    interpreter_attrs = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__"}
    assert set(dir(k)) == interpreter_attrs | {"__all__"} | set(k.__all__)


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
