"""Inflation with zelmar: bootstrap a UK RPI zero inflation curve from
zero-coupon swap quotes, check that a swap at its quote is worth nothing,
bootstrap a year-on-year curve for the RPI ratio index from year-on-year swap
quotes and price a year-on-year swap on it, then price a 5-year year-on-year
cap and floor on a constant optionlet volatility and compare cap - floor with
the swap struck at the same rate."""

import zelmar
from zelmar.indexes import CpiInterpolationType, YoYInflationIndex, ZeroInflationIndex
from zelmar.instruments import (CapFloorType, MakeYoYInflationCapFloor, SwapType, YearOnYearInflationSwap,
                                ZeroCouponInflationSwap)
from zelmar.pricingengines import DiscountingSwapEngine, YoYInflationCapFloorEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (ConstantYoYOptionletVolatility, FlatForward, PiecewiseYoYInflationCurve,
                                   PiecewiseZeroInflationCurve, YearOnYearInflationSwapHelper,
                                   ZeroCouponInflationSwapHelper)
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period, Schedule

settings = zelmar.Settings()
today = Date(15, 1, 2025)
settings.set_evaluation_date(today)

calendar = Calendar.target()
act365 = DayCounter.actual365_fixed()
thirty360 = DayCounter.thirty360_bond_basis()
roll = BusinessDayConvention.ModifiedFollowing  # payment and maturity roll
lag = Period(3, "Months")
flat = CpiInterpolationType.Flat

# A flat 3% nominal curve (continuous, Actual/365 (Fixed)) discounts everything.
nominal = FlatForward(today, 0.03, act365)
engine = DiscountingSwapEngine(nominal, settings)

# UK RPI with its last published levels; with a 3-month lag the curves start
# from October 2024.
rpi = ZeroInflationIndex.uk_rpi(settings)
for month, level in [(8, 387.6), (9, 388.4), (10, 390.7), (11, 390.9), (12, 392.1)]:
    rpi.add_fixing(Date(1, month, 2024), level)
base_date = Date(1, 10, 2024)

# Zero-coupon swap quotes for 1 to 10 years, and the curve that reprices them.
zero_quotes = {n: 0.0300 + 0.0005 * (n - 1) ** 0.5 for n in range(1, 11)}
zero_helpers = [ZeroCouponInflationSwapHelper(SimpleQuote(rate), lag, Date(15, 1, 2025 + n), calendar, roll,
                                              act365, rpi, flat, settings)
                for n, rate in zero_quotes.items()]
zero_curve = PiecewiseZeroInflationCurve(today, base_date, Frequency.Monthly, act365, zero_helpers)
rpi.link_to(zero_curve)
print("Zero inflation curve (node, rate):")
for date, rate in zero_curve.nodes():
    print(f"  {date}  {rate:.6%}")

# A 7-year zero-coupon swap at its quote is worth zero on the curve.
swap = ZeroCouponInflationSwap(SwapType.Payer, 1.0e6, today, Date(15, 1, 2032), calendar, roll, act365,
                               zero_quotes[7], rpi, lag, flat, None, None, settings)
swap.set_engine(engine)
print(f"7-year zero-coupon swap at {zero_quotes[7]:.4%}: NPV {swap.npv():.6f}, fair rate {swap.fair_rate():.6%}")

# The RPI ratio index, forecast off a year-on-year curve bootstrapped from
# year-on-year swap quotes.
yoy_rpi = YoYInflationIndex.from_underlying(rpi)
yoy_quotes = {n: 0.0290 + 0.0004 * n for n in (1, 2, 3, 5, 7, 10)}
yoy_helpers = [YearOnYearInflationSwapHelper(SimpleQuote(rate), lag, Date(15, 1, 2025 + n), calendar, roll,
                                             act365, yoy_rpi, flat, nominal, settings)
               for n, rate in yoy_quotes.items()]
yoy_curve = PiecewiseYoYInflationCurve(today, base_date, yoy_quotes[1], Frequency.Monthly, act365, yoy_helpers)
yoy_rpi.link_to(yoy_curve)
print("Year-on-year inflation curve (node, rate):")
for date, rate in yoy_curve.nodes():
    print(f"  {date}  {rate:.6%}")

# A 5-year annual year-on-year swap paying 2% against the RPI ratio.
strike = 0.02
schedule = Schedule(today, Date(15, 1, 2030), Frequency.Annual, calendar, BusinessDayConvention.Unadjusted,
                    DateGeneration.Backward)
yoy_swap = YearOnYearInflationSwap(SwapType.Payer, 1.0e6, schedule, strike, thirty360, schedule, yoy_rpi, lag, flat,
                                   0.0, thirty360, calendar, roll, settings)
yoy_swap.set_engine(engine)
print(f"5-year year-on-year swap at {strike:.2%}: NPV {yoy_swap.npv():,.2f}, fair rate {yoy_swap.fair_rate():.6%}")

# A 5-year year-on-year cap and floor at the same 2% on the RPI ratio. The
# optionlet volatility is constant; its base date is the evaluation date less
# the lag, at the start of October. A cap and a floor each take an engine of
# their own: an engine keeps the last contract it priced.
def volatility_of(level):
    return ConstantYoYOptionletVolatility(level, 0, calendar, roll, act365, lag, Frequency.Monthly, False, -1.0,
                                          100.0, settings)


def cap_and_floor(make_engine, level):
    """The NPVs of the 5-year cap and floor at the strike on a new engine each."""
    return [MakeYoYInflationCapFloor(kind, yoy_rpi, 5, calendar, lag, flat, settings, strike=strike,
                                     engine=make_engine(yoy_rpi, volatility_of(level), nominal)).build().npv()
            for kind in (CapFloorType.Cap, CapFloorType.Floor)]


# Cap - floor is the swap paying the strike, whatever the model or volatility.
for name, make_engine, level in [("Black 20%", YoYInflationCapFloorEngine.black, 0.20),
                                 ("unit-displaced 1%", YoYInflationCapFloorEngine.unit_displaced, 0.01)]:
    cap, floor = cap_and_floor(make_engine, level)
    print(f"5-year year-on-year cap and floor at {strike:.2%}, {name}: cap {cap:,.2f}, floor {floor:,.2f}, "
          f"cap - floor {cap - floor:,.2f} (swap NPV {yoy_swap.npv():,.2f})")
