"""Rate options with zelmar: price European swaptions with the Black engine
(on a flat volatility and on a surface) and the Bachelier engine, a cap and a
floor with the Black engine, calibrate Hull-White to a strip of co-terminal
swaptions, and price European and Bermudan swaptions on the calibrated
model."""

import zelmar
from zelmar.indexes import Currency, Euribor, SwapIndex
from zelmar.instruments import (BermudanExercise, CapFloor, CapFloorType, MakeSwaption, MakeVanillaSwap,
                                SettlementMethod, SettlementType, Swaption)
from zelmar.models import CalibrationErrorType, HullWhite, SwaptionHelper
from zelmar.optimization import EndCriteria, LevenbergMarquardt
from zelmar.pricingengines import BachelierSwaptionEngine, BlackCapFloorEngine, BlackSwaptionEngine, TreeSwaptionEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import FlatForward, SwaptionVolatilityMatrix, VolatilityType
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Period

settings = zelmar.Settings()
today = Date(15, 1, 2024)
settings.set_evaluation_date(today)

# A flat 3% curve (continuous, Actual/365 (Fixed)) that both forwards Euribor
# 6M and discounts; the 5-year EUR swap index pays annual 30/360 against it.
curve = FlatForward(today, 0.03, DayCounter.actual365_fixed())
euribor = Euribor(Period(6, "Months"), curve, settings)
thirty360 = DayCounter.thirty360_bond_basis()
swap_index = SwapIndex("EuriborSwapIsdaFixA", Period(5, "Years"), 2, Currency.eur(), Calendar.target(),
                       Period(1, "Years"), BusinessDayConvention.ModifiedFollowing, thirty360, euribor, settings)

# A 1y x 5y payer swaption at the money on a notional of 1,000,000.
swaption = MakeSwaption(swap_index, Period(1, "Years"), nominal=1.0e6).build()
print(f"1y x 5y payer, exercise {swaption.exercise_date()}, strike {swaption.underlying_fixed_rate():.4%}")

# Black on a flat 20% lognormal volatility that follows its quote.
black_vol = SimpleQuote(0.20)
black = BlackSwaptionEngine.with_flat_vol(curve, black_vol, DayCounter.actual365_fixed(), 0.0, settings)
print(f"  Black 20%:           {swaption.price(black):12,.2f}")
black_vol.set_value(0.25)
print(f"  Black 25%:           {swaption.npv():12,.2f}")
results = swaption.results()
print(f"  annuity {results.additional_results['annuity']:,.2f}, forward {results.additional_results['atmForward']:.4%}")

# Black on an at-the-money lognormal surface over option and swap tenors.
surface = SwaptionVolatilityMatrix(
    today, Calendar.target(), BusinessDayConvention.ModifiedFollowing,
    [Period(n, "Years") for n in (1, 2, 5)], [Period(n, "Years") for n in (2, 5, 10)],
    [[0.24, 0.22, 0.20], [0.22, 0.21, 0.19], [0.20, 0.19, 0.18]],
    DayCounter.actual365_fixed(), VolatilityType.ShiftedLognormal)
swaption.set_black_engine(BlackSwaptionEngine(surface, curve, settings))
print(f"  Black on the surface:{swaption.npv():12,.2f}")

# Bachelier on a flat 60bp normal volatility.
bachelier = BachelierSwaptionEngine.with_flat_vol(curve, SimpleQuote(0.0060), DayCounter.actual365_fixed(), 0.0,
                                                  settings)
swaption.set_bachelier_engine(bachelier)
print(f"  Bachelier 60bp:      {swaption.npv():12,.2f}")

# A 5-year cap and floor on Euribor 6M struck at 3%, on a flat 20% Black
# caplet volatility; a spot-starting cap leaves out the first, fixed caplet.
cap = CapFloor(CapFloorType.Cap, Period(5, "Years"), euribor, 0.03, Period(0, "Days"), settings)
floor = CapFloor(CapFloorType.Floor, Period(5, "Years"), euribor, 0.03, Period(0, "Days"), settings)
caplet_vol = BlackCapFloorEngine.with_flat_vol(curve, SimpleQuote(0.20), DayCounter.actual365_fixed(), 0.0,
                                               settings)
print(f"5y cap at 3%, {cap.coupon_count()} caplets per unit notional: {cap.price(caplet_vol):.6f}, "
      f"vega {cap.results().additional_results['vega']:.6f}; floor {floor.price(caplet_vol):.6f}")

# Hull-White fitted to co-terminal swaptions into 10 years, quoted at 20%.
helpers = [SwaptionHelper(Period(n, "Years"), Period(10 - n, "Years"), 0.20, euribor, Period(1, "Years"), thirty360,
                          DayCounter.actual360(), curve, CalibrationErrorType.RelativePriceError, 1.0)
           for n in (1, 2, 3, 5, 7)]
model = HullWhite(curve, 0.1, 0.01)
model.calibrate(helpers, LevenbergMarquardt(), EndCriteria(400, 100, 1e-8, 1e-8, 1e-8), False)
print(f"Hull-White: a = {model.a():.5f}, sigma = {model.sigma():.5f}, r0 = {model.r0():.4%}")
for n, helper in zip((1, 2, 3, 5, 7), helpers):
    print(f"  {n}y x {10 - n}y relative error {helper.calibration_error():+.2e}")

# The swaption on the calibrated model (Jamshidian's decomposition).
swaption.set_jamshidian_engine(model)
print(f"  Jamshidian:          {swaption.npv():12,.2f}")

# The same swaption on a trinomial tree of the model, then as a Bermudan
# exercisable on the fixed coupon dates of its first four years as well.
tree = TreeSwaptionEngine(model, 200, settings)
swaption.set_tree_engine(tree)
print(f"  tree, 200 steps:     {swaption.npv():12,.2f}")
underlying = MakeSwaption(swap_index, Period(1, "Years"), nominal=1.0e6).build()
swap = MakeVanillaSwap(Period(5, "Years"), euribor, settings, fixed_rate=underlying.underlying_fixed_rate(),
                       forward_start=Period(1, "Years"), nominal=1.0e6, fixed_leg_tenor=Period(1, "Years"),
                       fixed_leg_day_count=thirty360).build()
dates = [Date(15, 1, 2025), Date(15, 1, 2026), Date(15, 1, 2027), Date(13, 1, 2028), Date(15, 1, 2029)]
bermudan = Swaption.from_bermudan(swap, BermudanExercise(dates), SettlementType.Physical,
                                  SettlementMethod.PhysicalOTC, settings)
bermudan.set_tree_engine(tree)
print(f"  Bermudan, tree:      {bermudan.npv():12,.2f}")
