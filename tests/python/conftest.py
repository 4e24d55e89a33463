"""Helpers shared by the Python tests: `from conftest import internal_error, ...`."""

import contextlib
import json
import signal
import time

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
def keyboard_interrupt_after(seconds):
    """Raises KeyboardInterrupt from a signal handler `seconds` after entering, as Ctrl-C would
    while a long native call runs."""
    def handler(signum, frame):
        raise KeyboardInterrupt

    old = signal.signal(signal.SIGALRM, handler)
    signal.setitimer(signal.ITIMER_REAL, seconds)
    try:
        yield
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, old)


# A loop interrupted after `INTERRUPT_AFTER` seconds must stop within `STOPPED_WITHIN`; run to
# its end it lasts `UNSTOPPED`, so a stop check that never fires fails within seconds.
INTERRUPT_AFTER, STOPPED_WITHIN, UNSTOPPED = 0.2, 3.0, 6.0


def passes_lasting(seconds, run, probe):
    """About how many passes `run(n)` makes in `seconds` on this machine, timed on `probe`
    passes (a run of a few tenths of a second)."""
    start = time.monotonic()
    run(probe)
    per_pass = (time.monotonic() - start) / probe
    return max(probe, int(seconds / per_pass))
