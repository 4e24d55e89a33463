"""korb: fixed-income and derivatives analytics with first- and second-order sensitivities.

The library is the extension module `korb._korb_ext`; its eight submodules are reached as its
attributes, as in `from korb._korb_ext import curves, instruments, solver`:

- autodiff: Dual and Dual2, the numbers whose derivatives by named inputs carry the risk.
- calendar: business calendars, schedules, day counts and date arithmetic.
- curves: discount, forward, spread, credit, implied and fitted curves.
- cashflows: coupon periods, legs and CashflowRow, the row of every cashflow table.
- instruments: rates, FX, bond and credit instruments, each with npv and cashflows.
- solver: PySolver and bootstrap, which calibrate curves to instrument quotes.
- fx: FXPair, FXRates and FXForwards.
- numerical: root finders on Python callables and compounding conversions.

Start with `curves.DiscountCurve` and an instrument priced on it; help() of each class states
its units and signs, and README.md walks through an example.
"""

from importlib.metadata import version as _version

from korb import _korb_ext

# The version of the installed distribution, as its metadata states it (set in pyproject.toml).
__version__ = _version("korb")
del _version

__all__ = ["_korb_ext"]
