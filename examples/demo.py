"""A short tour of what korb does so far."""

import datetime as dt

from korb import _korb_ext as korb

Dual, Dual2 = korb.autodiff.Dual, korb.autodiff.Dual2

print("korb._korb_ext submodules:", korb.__all__)

# First-order sensitivities: a discount factor exp(-r t) for a rate variable r.
r = Dual("r", 0.03)
t = 5.0
df = (r * -t).exp()
print(f"\nDiscount factor at r = 3%, t = {t}y:", df)
print("  d(df)/dr =", df.gradient()[0], "(analytically -t * df =", -t * df.real, ")")

# Variables combine by name: a two-variable price.
notional = Dual("notional", 1_000_000.0)
price = notional * df
print("\nPV of 1mm in 5y:", price)
print("  gradient over", price.vars, "=", price.gradient().tolist())

# Second order: convexity of the discount factor comes with Dual2.
r2 = Dual2("r", 0.03)
df2 = (r2 * -t).exp()
print("\nWith Dual2: d2(df)/dr2 =", df2.gradient2()[0, 0], "(analytically t^2 * df =",
      t * t * df2.real, ")")

# Root finding and compounding.
num = korb.numerical
print("\nRoot of x^2 - 2 on [0, 2] by Brent:", num.brent_solve(lambda x: x * x - 2.0, 0.0, 2.0))
print("5% annual as a continuous rate over 1y:", num.convert_rate(0.05, 1.0, "annual", "continuous"))

# Mixing first- and second-order numbers is refused.
try:
    r + r2
except TypeError as e:
    print("\nDual + Dual2 ->", type(e).__name__ + ":", e)

# Calendars and schedules.
cal = korb.calendar
nyc = cal.BusinessCalendar("NYC")
print(f"\n{nyc!r}: is 2025-07-04 a business day?", nyc.is_business_day(dt.date(2025, 7, 4)))
swap = cal.Schedule(dt.date(2025, 2, 10), dt.date(2026, 7, 20), "Q", calendar=nyc)
print("Quarterly schedule with a short front stub:", swap, "front stub:", swap.has_front_stub())
print("  adjusted dates:", [d.isoformat() for d in swap.adjusted_dates])
print("Act/360 year fraction of its first period:",
      cal.dcf("act360", swap.adjusted_dates[0], swap.adjusted_dates[1]))
print("Next CDS date after 2025-07-04:", cal.next_imm_cds_date(dt.date(2025, 7, 4)))
