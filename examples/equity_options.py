"""Equity options with zelmar: price a European call analytically (with its
greeks), by Monte Carlo and by quasi-Monte Carlo on a Black-Scholes process,
an American put by Longstaff-Schwartz beside its European value, then
calibrate a Heston model to a grid of option quotes and price with it
analytically and by Monte Carlo."""

import zelmar
from zelmar.instruments import OptionType, VanillaOption
from zelmar.models import CalibrationErrorType, HestonModel, HestonModelHelper
from zelmar.optimization import EndCriteria, LevenbergMarquardt
from zelmar.pricingengines import MCAmericanEngine, MCEuropeanEngine, MCEuropeanHestonEngine, QMCEuropeanEngine
from zelmar.processes import BlackScholesProcess, HestonProcess
from zelmar.time import Calendar, Date, DayCounter, Period

settings = zelmar.Settings()
today = Date(15, 1, 2024)
settings.set_evaluation_date(today)
act365 = DayCounter.actual365_fixed()
expiry = today + 365

# Spot 100, risk-free 5%, no dividends, volatility 20%: flat curves and a
# constant volatility from today.
process = BlackScholesProcess(100.0, 0.05, 0.0, 0.20, today, act365)
call = VanillaOption(OptionType.Call, 100.0, expiry, settings)
print(f"One-year call struck at 100, expiry {expiry}")
print(f"  Black-Scholes:       {call.price(process):10.5f}")
print(f"  delta {call.delta():.4f}, gamma {call.gamma():.4f}, vega {call.vega():.4f}, "
      f"theta {call.theta():.4f}, rho {call.rho():.4f}")

# 100,000 exact one-step paths with a fixed seed: the same figures every run.
mc = MCEuropeanEngine(process, steps=1, samples=100_000, seed=42)
print(f"  Monte Carlo:         {call.price_mc(mc):10.5f} +/- {call.error_estimate():.5f}")
qmc = QMCEuropeanEngine(process, steps=1, samples=32_768)
print(f"  quasi-Monte Carlo:   {call.price_qmc(qmc):10.5f}")

# The put of Longstaff and Schwartz: S 36, K 40, r 6%, volatility 20%, one
# year, exercisable on 50 dates a year (the engine's grid).
put_process = BlackScholesProcess(36.0, 0.06, 0.0, 0.20, today, act365)
american = VanillaOption.american(OptionType.Put, 40.0, today, expiry, settings)
american_value = american.price_mc_american(MCAmericanEngine(put_process, steps=50, samples=20_000, seed=42))
european = VanillaOption(OptionType.Put, 40.0, expiry, settings).price(put_process)
print("American put struck at 40, spot 36")
print(f"  Longstaff-Schwartz:  {american_value:10.5f} +/- {american.error_estimate():.5f}")
print(f"  European:            {european:10.5f}")
print(f"  exercise probability {american.exercise_probability():.3f}")

# Black volatilities for 3 months to 2 years at strikes 90, 100 and 110, on
# spot 100 with r 3% and q 1%.
quotes = {3: (0.2300, 0.1905, 0.1553), 6: (0.2205, 0.1851, 0.1540), 12: (0.2088, 0.1816, 0.1575),
          24: (0.2005, 0.1823, 0.1660)}
helpers = [
    HestonModelHelper(Period(months, "Months"), Calendar.null_calendar(), 100.0, strike, vol, 0.03, 0.01,
                      CalibrationErrorType.ImpliedVolError, today, act365, settings)
    for months, vols in quotes.items()
    for strike, vol in zip((90.0, 100.0, 110.0), vols)
]
# Order 64 of the Heston integral is accurate for these maturities (3 months
# and more) and correlations (|rho| well below 0.9): the fit and the prices
# below agree with order 192 to 1e-11. Shorter maturities or |rho| near 1
# need a higher order.
heston_process = HestonProcess(0.03, 0.01, 100.0, 0.03, 1.0, 0.05, 0.4, -0.5, today, act365)
model = HestonModel(heston_process)
model.calibrate(helpers, LevenbergMarquardt(), EndCriteria(400, 100, 1e-8, 1e-8, 1e-8), 64)
print("Heston calibration to 12 quotes")
print(f"  theta {model.theta():.4f}, kappa {model.kappa():.4f}, sigma {model.sigma():.4f}, "
      f"rho {model.rho():.4f}, v0 {model.v0():.4f}")
worst = max(abs(helper.calibration_error()) for helper in helpers)
print(f"  largest calibration error (implied volatility): {worst:.2e}")

print("One-year options under the calibrated Heston model")
for option_type, strike in ((OptionType.Call, 90.0), (OptionType.Call, 100.0), (OptionType.Put, 100.0),
                            (OptionType.Put, 110.0)):
    option = VanillaOption(option_type, strike, expiry, settings)
    print(f"  {option_type!r:15s} {strike:6.1f}: {option.price_heston(model, 64):10.5f}")

# The Monte Carlo engine simulates the process it is given: one built at the
# fitted parameters.
fitted = HestonProcess(0.03, 0.01, 100.0, model.v0(), model.kappa(), model.theta(), model.sigma(), model.rho(),
                       today, act365)
heston_call = VanillaOption(OptionType.Call, 100.0, expiry, settings)
heston_mc = MCEuropeanHestonEngine(fitted, steps=20, samples=20_000, seed=42)
print(f"  Monte Carlo Heston call 100: {heston_call.price_mc_heston(heston_mc):10.5f} "
      f"+/- {heston_call.error_estimate():.5f}")
