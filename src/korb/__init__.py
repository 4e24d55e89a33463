"""korb: fixed-income and derivatives analytics with first- and second-order sensitivities."""

from korb import _korb_ext

__all__ = ["_korb_ext"]
