"""A short tour of what korb does so far."""

import datetime as dt
import math
from datetime import date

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

# Curves: discount factors and zero rates, with sensitivities to dual-valued nodes.
DiscountCurve = korb.curves.DiscountCurve
nodes = {date(2025, 1, 2): Dual("eur0", 1.0), date(2026, 1, 2): Dual("eur1", 0.97),
         date(2027, 1, 2): Dual("eur2", 0.94)}
curve = DiscountCurve(nodes, convention="act365f", id="eur")
print("\n" + repr(curve))
print("  df(2026-07-01) =", curve.discount_factor(date(2026, 7, 1)))
print("  zero rate 1Y->2Y =", curve.zero_rate("1Y", "2Y"))

# Mixing first- and second-order numbers is refused.
try:
    r + r2
except TypeError as e:
    print("\nDual + Dual2 ->", type(e).__name__ + ":", e)

# FX: spot rates on a spanning tree; every cross rate carries derivatives to the quotes.
fxr = korb.fx.FXRates({"eurusd": 1.10, "usdjpy": 150.0}, date(2025, 1, 3))
eurjpy = fxr.rate("eurjpy")
print("\nEURJPY from EURUSD 1.10 and USDJPY 150:", eurjpy.real)
print("  gradient over", eurjpy.vars, "=", eurjpy.gradient().tolist())
print("  EUR 1mm + USD 0.5mm in JPY:", fxr.convert_positions({"eur": 1e6, "usd": 5e5}, "jpy").real)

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

# Cashflows: a fixed leg over the schedule above, its cashflow table and present value.
cfl = korb.cashflows
eur_curve = korb.curves.DiscountCurve({dt.date(2025, 1, 2): 1.0, dt.date(2027, 1, 2): 0.95})
fixed = cfl.FixedLeg(swap, 3.5, 10e6, convention="30/360", currency="EUR",
                     amortization="percentage_10")
print(f"\n{fixed!r}, 10mm EUR at 3.5% amortizing 10% a period:")
for row in fixed.cashflows(eur_curve):
    print(f"  {row.period_type:<8} {row.payment} notional {row.notional:>12,.2f} "
          f"cashflow {row.cashflow:>14,.2f}  df {row.df:.6f}  pv {row.npv:>14,.2f}")
print(f"  npv {fixed.npv(eur_curve):,.2f}, analytic delta {fixed.analytic_delta(eur_curve):,.2f}"
      " per bp")

# Swaps: the par rate of a 5Y fixed-for-overnight swap, its value off par, and the gradient of
# that value to the curve's nodes (Dual nodes on one list of names).
ins = korb.instruments
d0 = dt.date(2025, 1, 2)
node_dates = [d0] + [d0.replace(year=2025 + y) for y in (1, 2, 5, 7)]
usd_dfs = [math.exp(-0.04 * (d - d0).days / 360) for d in node_dates]
usd = korb.curves.DiscountCurve(dict(zip(node_dates, usd_dfs)), convention="act360")
par = ins.PyInterestRateSwap(d0, dt.date(2030, 1, 2)).rate(usd)
irs = ins.PyInterestRateSwap(d0, dt.date(2030, 1, 2), fixed_rate=par + 0.25, notional=10e6)
print(f"\n5Y swap on a flat 4% curve: par rate {par:.6f}%; 10mm paying par + 25bp: "
      f"npv {irs.npv(usd):,.2f}")
names = [f"usd{i}" for i in range(len(node_dates))]
usd_dual = korb.curves.DiscountCurve(
    {d: Dual.new_multi_py(v, names, [float(i == j) for j in range(len(names))])
     for i, (d, v) in enumerate(zip(node_dates, usd_dfs))}, convention="act360")
value = irs.npv(usd_dual)
print("  d(npv)/d(discount factor):",
      {n: round(g) for n, g in zip(value.vars, value.gradient())})
# A seasoned swap: coupons paid before today (the curve's first date) keep their rows but count
# nothing, so its value is that of the flows still to come.
seasoned_irs = ins.PyInterestRateSwap(dt.date(2024, 3, 6), dt.date(2027, 3, 8), "q", 4.0)
rows = seasoned_irs.cashflows(usd)
past = [r for r in rows if r.payment < d0]
print(f"  a 3Y swap traded 2024-03-06: {len(past)} of {len(rows)} rows paid before today count "
      f"{sum(r.npv for r in past):.2f}; npv {seasoned_irs.npv(usd):,.2f}")

# Calibration: a discount curve fitted to a deposit and three par swaps by Levenberg-Marquardt;
# the result carries the Jacobian of the quotes to the free nodes, the calibrated curve comes
# back as a new DiscountCurve.
pillars = [dt.date(2025, 7, 2), dt.date(2026, 1, 2), dt.date(2028, 1, 3), dt.date(2030, 1, 2)]
start = korb.curves.DiscountCurve({d0: 1.0, **{p: 1.0 for p in pillars}}, id="usd",
                                  convention="act360")
quotes = [(ins.PyDeposit(d0, pillars[0]), 0.0410, 0, "6M"),  # a decimal rate
          (ins.PyInterestRateSwap(d0, pillars[1]), 4.00, 0, "1Y"),  # par rates in percent
          (ins.PyInterestRateSwap(d0, dt.date(2028, 1, 2)), 3.80, 0, "3Y"),
          (ins.PyInterestRateSwap(d0, pillars[3]), 3.70, 0, "5Y")]
solver = korb.solver.PySolver([start], quotes)
result = solver.iterate()
print(f"\n{solver!r}: {result!r}")
print(f"  {result.status}; condition number {result.condition_number:.1f}")
fitted = solver.get_curve_by_id("usd")
for label, tenor, (inst, target, *_) in zip(solver.instrument_labels(),
                                            solver.instrument_tenors(), quotes):
    print(f"  {label:<3} to {tenor}: quote {target}, calibrated curve gives {inst.rate(fitted):.8f}")
print("  d(5Y par rate)/d(discount factor) per free node (percent):",
      ", ".join(f"{x:.4g}" for x in result.jacobian[3]))

# Risk against the quotes: how a 4Y swap's value moves per unit of each calibrating quote
# (delta, per 1% for the swaps and per 1.00 for the deposit's decimal rate), and its second
# derivatives (gamma), from the calibration's Jacobian; then the same curve node by node.
book = ins.PyInterestRateSwap(d0, dt.date(2029, 1, 2), fixed_rate=3.9, notional=10e6)
jac = result.jacobian.tolist()
delta = solver.delta(book, jac)
print("\n4Y swap paying 3.9% on 10mm, value per 1bp of each quote:",
      {label: round(d / (1e4 if label == "6M" else 100), 2)
       for label, d in zip(solver.instrument_labels(), delta)})
gamma = solver.gamma(book, jac)
print(f"  gamma to the 3Y and 5Y quotes, per 1% each: {gamma[2][3]:,.2f}")
# A floating-rate note forecast and discounted on the same curve barely moves: its coupons
# rise with the rates that discount them.
floater = ins.PyBondInstrument("float_rate_note", d0, dt.date(2029, 1, 2), frequency="q")
print("  a 4Y floating-rate note (per 100), per 1bp of each quote:",
      {label: round(d / (1e4 if label == "6M" else 100), 5) + 0.0
       for label, d in zip(solver.instrument_labels(), solver.delta(floater, jac))})
booted = korb.solver.bootstrap(
    [start], [{"instrument": q[0], "target": q[1], "label": q[3]} for q in quotes], 0,
    bracket_low=0.5, bracket_high=1.2)
gap = max(abs(booted.discount_factor(p) - fitted.discount_factor(p)) for p in pillars)
print(f"  bootstrap node by node: the same discount factors to {gap:.0e}")

# Bonds: a 5Y 4.5% semi-annual bond's coupons and accrued interest, and a floating-rate note
# whose first coupon is fixed from a past fixing while the later ones read the curve.
bond = ins.PyBondInstrument("fixed_rate_bond", dt.date(2025, 1, 15), dt.date(2030, 1, 15),
                            coupon=0.045, ex_div_days=5)
table = bond.cashflows(usd)
print(f"\n5Y 4.5% bond: {len(table) - 1} coupons of {table[0].cashflow}, redemption "
      f"{table[-1].cashflow} on {table[-1].payment}; pv of the table "
      f"{sum(r.npv for r in table):.4f}")
for day in (dt.date(2025, 4, 15), dt.date(2025, 7, 10)):  # the second is ex-dividend
    print(f"  settling {day}: accrued {bond.accrued_interest(day):.6f} "
          f"over {bond.accrued_days(day)} days")
settle = dt.date(2025, 4, 15)
clean = bond.price(usd, settlement=settle)
y = bond.ytm(clean, settle)
print(f"  on the curve: clean {clean:.4f}, yield {y:.4%}, modified duration "
      f"{bond.duration_from_ytm(y, settle):.4f}, convexity {bond.convexity_from_ytm(y, settle):.2f}")
print(f"  at 99.00: z-spread {bond.z_spread(usd, 99.0, settle):.4%}, par asset-swap spread "
      f"{bond.asw_spread(usd, 99.0):.4%}, DV01 {bond.dv01(usd):.5f}")
frn = ins.PyBondInstrument("float_rate_note", dt.date(2025, 1, 15), dt.date(2027, 1, 15),
                           spread=0.005, frequency="q")
frn.set_fixings({dt.date(2025, 1, 13): 0.0425})  # two business days before the start
print("  FRN coupon rates:", ", ".join(f"{r.rate:.4%}" for r in frn.cashflows(usd)[:4]))
# A note whose quarterly coupon compounds monthly fixings pays a little more than the quarterly
# forward: the coupon rate is the growth over the quarter as a rate a year.
monthly = ins.PyBondInstrument("sub_period_frn", dt.date(2025, 1, 15), dt.date(2027, 1, 15),
                               spread=0.005, frequency="q", fixing_frequency="m")
print("  the same note compounding monthly fixings:",
      ", ".join(f"{r.rate:.4%}" for r in monthly.cashflows(usd)[:4]))
# Inside the ex-dividend window the buyer does not get the next coupon: the clean price on the
# curve runs on through the ex-dividend date. A bond issued years ago is valued today once
# set_eval_date sets today (the curve's first date); every figure without a settlement uses it.
print("  clean price on the curve, settling 7-16 July 2025:",
      ", ".join(f"{bond.price(usd, settlement=dt.date(2025, 7, d)):.4f}" for d in (7, 8, 15, 16)))
seasoned = ins.PyBondInstrument("fixed_rate_bond", dt.date(2020, 1, 15), dt.date(2030, 1, 15),
                                coupon=0.03, convention="30360")
seasoned.set_eval_date(d0)
print(f"  3% bond issued 2020, valued {d0}: clean {seasoned.price(usd):.4f}, "
      f"dv01 {seasoned.dv01(usd):.5f}")

# Zero-coupon and basis swaps, an FRA and an IR future on the same curve, and a cap and floor
# priced caplet by caplet (Black-76 and Bachelier): cap minus floor is the forward strip.
zcs = ins.PyZeroCouponSwap(d0, dt.date(2030, 1, 2))
sbs = ins.PySingleBasisSwap(d0, dt.date(2030, 1, 2), frequency="q", leg2_frequency="a")
fra = ins.PyForwardRateAgreement(dt.date(2025, 7, 2), dt.date(2025, 10, 2))
fut = ins.PyIRFuture(dt.date(2025, 3, 19), dt.date(2025, 6, 18), price=95.9)
print(f"\n5Y zero-coupon swap rate {zcs.rate(usd):.6f}%, 5Y q/a basis {sbs.rate(usd):.6f}%, "
      f"3x6 FRA {fra.rate(usd):.6%}, June future value {fut.npv(usd):,.2f}")
for model, vol in (("black76", 0.2), ("bachelier", 0.008)):
    cap = ins.PyCapFloor(d0, dt.date(2028, 1, 3), strike=3.5, vol=vol, model=model)
    floor = ins.PyCapFloor(d0, dt.date(2028, 1, 3), strike=3.5, vol=vol, model=model,
                           cap_floor_type="floor")
    strip = sum(r.df * r.dcf * r.notional * (r.rate - 0.035) for r in cap.cashflows(usd, usd))
    print(f"  3Y 3.5% cap ({model}) {cap.npv(usd, usd):,.2f}, floor {floor.npv(usd, usd):,.2f}, "
          f"cap - floor - forward strip {cap.npv(usd, usd) - floor.npv(usd, usd) - strip:.1e}")
# A deposit and a cap that start after today: the deposit's rate is the curve's forward over its
# own period, and each caplet's option time runs from today, the curve's first date.
spot_dep = ins.PyDeposit(dt.date(2025, 1, 6), dt.date(2025, 2, 6))
fwd_cap = ins.PyCapFloor(dt.date(2026, 1, 2), dt.date(2029, 1, 2), strike=3.5, vol=0.2)
print(f"  spot-start 1M deposit rate {spot_dep.rate(usd):.6%}; 1Y-forward 3Y cap "
      f"{fwd_cap.npv(usd, usd):,.2f}")

# Credit default swap: a 5Y CDS traded on a CDS date against a flat 2% hazard rate (the credit
# curve's discount factors are survival probabilities); its par spread, its value at a 100bp
# coupon as an upfront, and the exposure at default.
trade = dt.date(2024, 12, 20)
survival = korb.curves.DiscountCurve(
    {trade.replace(year=2024 + y): math.exp(-0.02 * y) for y in range(0, 11)}, convention="act365f")
ois = korb.curves.DiscountCurve(
    {trade.replace(year=2024 + y): math.exp(-0.03 * y) for y in range(0, 11)}, convention="act365f")
cds = ins.CreditDefaultSwap(trade_date=trade, tenor="5Y", fixed_rate=100.0, recovery_rate=0.4)
print(f"\n{cds!r}: par spread {cds.rate(ois, survival):.2f}bp, upfront "
      f"{cds.upfront(ois, survival):.4f}% (npv {cds.npv(ois, survival):,.0f}), "
      f"exposure at default {cds.ead():,.0f}")
# Traded between roll dates, the buyer pays the full first coupon and is paid back the premium
# accrued before the trade: on the same flat curves started on the trade date, the par spread
# stays where it was on the roll date.
for day in (dt.date(2025, 2, 3), dt.date(2025, 3, 17)):
    years = [day.replace(year=day.year + y) for y in range(0, 11)]
    surv_d = korb.curves.DiscountCurve({d: math.exp(-0.02 * y) for y, d in enumerate(years)},
                                       convention="act365f")
    ois_d = korb.curves.DiscountCurve({d: math.exp(-0.03 * y) for y, d in enumerate(years)},
                                      convention="act365f")
    late = ins.CreditDefaultSwap(trade_date=day, tenor="5Y", fixed_rate=100.0, recovery_rate=0.4)
    print(f"  traded {day}: par spread {late.rate(ois_d, surv_d):.2f}bp, premium accrued "
          f"since the roll date {late.accrued(day):,.0f}")

# FX: a 1Y EUR/USD forward by covered interest parity with its sensitivity to the spot quote, the
# value in dollars of a forward struck there (zero, with its spot delta), an NDF settled in
# dollars, and a 3Y non-deliverable cross-currency swap whose leg-2 flows, converted at their
# forward FX rates, give the deliverable swap's value.
eur = korb.curves.DiscountCurve(
    dict(zip(node_dates, [math.exp(-0.025 * (d - d0).days / 360) for d in node_dates])),
    convention="act360")
spot = korb.fx.FXRates({"eurusd": 1.10}, d0)
fwd = ins.FXForward("eurusd", 10e6, dt.date(2026, 1, 2))
rate = fwd.rate(eur, usd, spot)
value = fwd.npv(eur, usd, spot)
print(f"\n1Y EUR/USD forward {rate.real:.6f} (spot 1.10); d/d(spot) "
      f"{dict(zip(rate.vars, rate.gradient()))['fx_eurusd']:.6f}; 10mm EUR forward npv "
      f"{value.real:,.2f} USD, spot delta "
      f"{dict(zip(value.vars, value.gradient()))['fx_eurusd']:,.0f} USD per unit")
ndf = ins.NDF("eurusd", 10e6, dt.date(2026, 1, 2), "USD", 1.12)
print(f"  NDF at 1.12 settled in USD: npv {ndf.npv(eur, usd, spot).real:,.2f}")
terms = dict(leg1_currency="EUR", leg2_currency="USD", leg2_notional=1.1e6)
xcs = ins.CrossCurrencySwap(d0, dt.date(2028, 1, 3), **terms)
ndxcs = ins.NDXCS(d0, dt.date(2028, 1, 3), settlement_currency="eur", **terms)
print(f"  3Y EUR/USD swap, non-deliverable {ndxcs.npv(eur, eur, usd, usd, spot).real:,.2f} EUR, "
      f"deliverable {xcs.npv(eur, eur, usd, usd, spot).real:,.2f} EUR")

# Callable bond: a 10Y 4% semi-annual bond callable at par on its coupon dates from year 2,
# priced on a Hull-White tree (a = 3%, sigma = 1%) fitted to the curve; the issuer's option
# lowers the price below the straight bond's, and the option-adjusted spread inverts the price.
flat3 = korb.curves.DiscountCurve(
    {d0.replace(year=2025 + y): math.exp(-0.03 * y * 365.25 / 365) for y in range(0, 12)},
    convention="act365f")
bond10 = ins.PyBondInstrument("fixed_rate_bond", d0, dt.date(2035, 1, 2), coupon=0.04,
                              frequency="s", convention="act365f", settlement_days=0)
callable10 = ins.PyCallableBond(bond10, [(r.payment, 100.0) for r in bond10.cashflows(flat3)[3:-1]])
price = callable10.tree_price(flat3, 0.03, 0.01)
print(f"\n{callable10!r}: straight {callable10.npv(flat3):.4f}, on the tree {price:.4f}, "
      f"at 99.0 an OAS of {callable10.oas(flat3, 99.0, 0.03, 0.01) * 1e4:.2f}bp, "
      f"effective duration {callable10.effective_duration(flat3, 0.03, 0.01):.3f}, "
      f"vega {callable10.vega(flat3, 0.03, 0.01):.2f}")

# Speed on long periods and large curves: a 30Y overnight swap's float leg compounds some 7,500
# business days, taken stretch by stretch between curve nodes in closed form; a log-cubic curve
# of 20,000 daily nodes builds in milliseconds (banded solves).
long_swap = ins.PyInterestRateSwap(d0, dt.date(2055, 1, 4), fixed_rate=4.0)
t0 = dt.datetime.now()
for _ in range(100):
    long_value = long_swap.npv(usd)
per_call = (dt.datetime.now() - t0).total_seconds() / 100
big = {d0 + dt.timedelta(days=i): math.exp(-0.04 * i / 360) for i in range(20_000)}
t0 = dt.datetime.now()
big_curve = korb.curves.DiscountCurve(big, interpolation="log_cubic", convention="act360")
built = (dt.datetime.now() - t0).total_seconds()
print(f"\n30Y swap npv {long_value:,.2f} in {per_call * 1e6:.0f} us; 20,000-node log-cubic curve "
      f"built in {built * 1e3:.1f} ms, DF(10Y) {big_curve.discount_factor(dt.date(2035, 1, 2)):.6f}")

# A Nelson-Siegel curve fitted to the clean prices of eight government-style bonds, and the same
# prices fitted exactly by Smith-Wilson; the fitted curve prices instruments like any other.
settle = dt.date(2025, 1, 15)
quotes = [(2, 0.025, 99.12), (3, 0.0275, 98.95), (5, 0.03, 98.10), (7, 0.0325, 97.60),
          (10, 0.035, 96.85), (15, 0.0375, 95.90), (20, 0.04, 96.40), (30, 0.04, 94.20)]
gov = [ins.PyBondInstrument("fixed_rate_bond", settle, settle.replace(year=2025 + y), coupon=c)
       for y, c, _ in quotes]
fitted_ns = korb.curves.FittedBondCurve(gov, [p for *_, p in quotes], settle, "NS")
fitted_sw = korb.curves.FittedBondCurve(gov, [p for *_, p in quotes], settle, "SW", ufr=0.042,
                                        alpha=0.1)
ten = settle.replace(year=2035)
print(f"\n{fitted_ns!r} in {fitted_ns.iterations} iterations: 10Y zero "
      f"{fitted_ns.zero_rate(settle, ten):.4%}, largest price error "
      f"{max(map(abs, fitted_ns.pricing_errors())):.3f}; {fitted_sw!r}: 10Y zero "
      f"{fitted_sw.zero_rate(settle, ten):.4%}")
# Persistence: the calibrated solver, with its curves, instruments and options, stored as JSON
# and read back in another process would resume where it stopped.
stored = solver.to_json()
resumed = korb.solver.PySolver.from_json(stored)
again = resumed.iterate()
print(f"\nSolver stored in {len(stored):,} characters of JSON; read back as {resumed!r}, "
      f"re-calibrated in {again.iterations} passes (objective {again.objective:.1e}); "
      f"same text: {resumed.to_json() == stored}")
