"""Credit with zelmar: bootstrap a hazard-rate curve from CDS running
spreads quoted under the ISDA standard model, then price a 5-year 100 bp
credit default swap on it with the ISDA and mid-point engines and imply the
flat hazard rate at which it is worth nothing."""

import zelmar
from zelmar.instruments import MakeCreditDefaultSwap, PricingModel
from zelmar.pricingengines import IsdaCdsEngine, MidPointCdsEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import FlatForward, PiecewiseDefaultCurve, SpreadCdsHelper
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period

settings = zelmar.Settings()
today = Date(20, 3, 2024)
settings.set_evaluation_date(today)
act365 = DayCounter.actual365_fixed()
recovery = 0.4

# A flat 3% discount curve (continuous, Actual/365 (Fixed)).
discount = FlatForward(today, 0.03, act365)

# Standard CDS spreads from 1 to 10 years, quarterly Actual/360 premiums.
spreads = {1: 0.0080, 2: 0.0090, 3: 0.0100, 5: 0.0115, 7: 0.0125, 10: 0.0135}
quotes = {years: SimpleQuote(spread) for years, spread in spreads.items()}
helpers = [
    SpreadCdsHelper.with_terms(quote, Period(years, "Years"), 1, Calendar.weekends_only(), Frequency.Quarterly,
                               BusinessDayConvention.Following, DateGeneration.CDS, DayCounter.actual360(), recovery,
                               discount, settings, model=PricingModel.Isda)
    for years, quote in quotes.items()
]
curve = PiecewiseDefaultCurve(today, helpers, act365)

print("tenor  pillar              hazard rate  survival    quote     implied")
for (years, quote), helper, (pillar, hazard) in zip(quotes.items(), helpers, curve.nodes()[1:]):
    survival = curve.survival_probability_date(pillar)
    print(f"{years:>3}Y   {str(pillar):<18}  {hazard:.6f}     {survival:.6f}    {quote.value():.4%}   "
          f"{helper.implied_quote():.4%}")

# A 5-year 100 bp contract on a notional of 10 million.
contract = MakeCreditDefaultSwap(Date(20, 3, 2029), 0.01, settings, nominal=1.0e7).build()
contract.set_isda_engine(IsdaCdsEngine(curve, recovery, discount, settings))
print(f"\n5Y 100 bp protection bought on 10,000,000, to {contract.protection_end_date()}")
print(f"  ISDA NPV:            {contract.npv():14,.2f}")
print(f"  fair spread:         {contract.fair_spread():14.4%}")
print(f"  fair upfront:        {contract.fair_upfront():14.4%}")
midpoint = MakeCreditDefaultSwap(Date(20, 3, 2029), 0.01, settings, nominal=1.0e7).build()
print(f"  mid-point NPV:       {midpoint.price(MidPointCdsEngine(curve, recovery, discount, settings)):14,.2f}")
flat = contract.implied_hazard_rate(0.0, discount, act365, recovery, 1e-10, PricingModel.Isda)
print(f"  implied hazard rate: {flat:14.6f}  (flat rate at which the contract is worth nothing)")
