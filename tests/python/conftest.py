"""Helpers shared by the Python tests: `from conftest import internal_error, ...`."""

import contextlib
import json
import signal

import pytest

from korb._korb_ext import autodiff


def is_internal_error(exc):
    """Whether `exc` is the module's internal error: a BaseException that is not an Exception."""
    return isinstance(exc, BaseException) and not isinstance(exc, Exception)


def internal_error_type():
    """The module's internal-error type, found among BaseException's subclasses (it is no
    attribute of any module)."""
    import korb._korb_ext  # noqa: F401 - the import creates the type

    found = [c for c in BaseException.__subclasses__()
             if c.__module__ == "korb._korb_ext" and c.__name__ == "InternalError"]
    assert len(found) == 1, found
    return found[0]


@contextlib.contextmanager
def internal_error(match=None):
    """Expects the module's internal error (a BaseException, not an Exception) with `match`."""
    with pytest.raises(BaseException, match=match) as info:
        yield info
    assert is_internal_error(info.value), repr(info.value)


def real(x):
    """The real part of a Dual or Dual2; any other value as it is."""
    return x.real if isinstance(x, (autodiff.Dual, autodiff.Dual2)) else x


def message(cls, text):
    """The message of the ValueError that `cls.from_json(text)` raises."""
    with pytest.raises(ValueError) as e:
        cls.from_json(text)
    return str(e.value)


def node_values(curve):
    """The node values of a curve, in node order, read from its JSON document."""
    return list(json.loads(curve.to_json())["nodes"].values())


@contextlib.contextmanager
def signal_every_millisecond(handler):
    """Runs `handler(signum, frame)` on the main thread for the signals of a timer that fires
    every millisecond while the block runs."""
    old = signal.signal(signal.SIGALRM, handler)
    signal.setitimer(signal.ITIMER_REAL, 0.001, 0.001)
    try:
        yield
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, old)


def _native_call(f, args, kwargs):
    """Calls `f` from a frame that checks for pending signals at its start (its first
    instruction) and once more when the call returns."""
    return f(*args, **kwargs)


def interrupted_inside(f, *args, **kwargs):
    """Calls the native `f(*args, **kwargs)` while a timer signals every millisecond, as Ctrl-C
    would; returns True when `f` ended in the KeyboardInterrupt that the signal handler raised
    inside it, False when it returned.

    Python runs a signal handler where the running code checks for signals: the interpreter
    between instructions, a native call only where it asks (its stop check). The handler counts
    its runs at the instruction that makes the call and raises on the second: after the call
    returns that instruction checks once, so the second run comes from a check inside the call,
    whatever the machine's speed or load. A call that never checks runs to its end."""
    runs = 0

    def handler(signum, frame):
        nonlocal runs
        if frame is not None and frame.f_code is _native_call.__code__ and frame.f_lasti > 0:
            runs += 1
            if runs == 2:
                raise KeyboardInterrupt

    try:
        with signal_every_millisecond(handler):
            _native_call(f, args, kwargs)
    except KeyboardInterrupt:
        return True
    return False
