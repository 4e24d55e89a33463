"""korb: fixed-income and derivatives analytics with first- and second-order sensitivities."""

from importlib.metadata import version as _version

from korb import _korb_ext

# The version of the installed distribution, as its metadata states it (set in pyproject.toml).
__version__ = _version("korb")
del _version

__all__ = ["_korb_ext"]
