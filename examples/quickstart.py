"""A first look at zelmar: bootstrap a Euribor 6M curve from deposits and swaps,
price a 5-year swap on it, and watch the curve refit after a quote moves."""

import zelmar
from zelmar.indexes import Euribor
from zelmar.instruments import MakeVanillaSwap
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import DepositRateHelper, PiecewiseLogLinearDiscount, SwapRateHelper
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Frequency, Period

print(f"zelmar {zelmar.__version__}")

settings = zelmar.Settings()
today = Date(15, 1, 2024)
settings.set_evaluation_date(today)

# Market quotes, each a live SimpleQuote that the curve observes.
deposits = {1: 0.0360, 3: 0.0370, 6: 0.0380}  # months -> rate
swaps = {1: 0.0350, 2: 0.0320, 3: 0.0300, 5: 0.0290, 7: 0.0290, 10: 0.0295}  # years -> rate
quotes = {f"{n}M deposit": SimpleQuote(rate) for n, rate in deposits.items()}
quotes |= {f"{n}Y swap": SimpleQuote(rate) for n, rate in swaps.items()}

# Deposits on Euribor of their own tenor; swaps annual 30/360 fixed against
# Euribor 6M on the TARGET calendar.
euribor = Euribor(Period(6, "Months"), None, settings)
helpers = [DepositRateHelper(quotes[f"{n}M deposit"], Euribor(Period(n, "Months"), None, settings))
           for n in deposits]
helpers += [SwapRateHelper(quotes[f"{n}Y swap"], Period(n, "Years"), Calendar.target(), Frequency.Annual,
                           BusinessDayConvention.ModifiedFollowing, DayCounter.thirty360_bond_basis(), euribor)
            for n in swaps]
curve = PiecewiseLogLinearDiscount(today, helpers, DayCounter.actual365_fixed())

print("node date      discount")
for date, discount in zip(curve.dates(), curve.data()):
    print(f"  {date}  {discount:.8f}")
print("quote errors:")
for name, helper in zip(quotes, helpers):
    print(f"  {name:>12}: {helper.quote_error():+.1e}")

# A 5-year swap forecast and discounted on the curve, at the 5Y quote.
on_curve = Euribor(Period(6, "Months"), curve, settings)
swap = MakeVanillaSwap(Period(5, "Years"), on_curve, settings, fixed_rate=0.029, nominal=1_000_000.0).build()
print(f"5Y swap at 2.90%: NPV {swap.npv():+.6f}, fair rate {swap.fair_rate():.6%}")

# Move one quote: the curve refits on its next query, and so does the swap.
quotes["5Y swap"].set_value(0.0300)
print(f"5Y quote to 3.00%: NPV {swap.npv():+.2f}, fair rate {swap.fair_rate():.6%}")
