"""Cost of the year-on-year coupons, caps and stripped volatilities from
Python, against the same work in C++ where the C++ benchmark program has it.

The market is that of benchmarks/yoycapfloor_benchmark.cpp: evaluation date
15 January 2025, a quoted monthly year-on-year index forecast off a flat
2.5 % curve (nodes 1 October 2024 and 2040, Actual/365 (Fixed)), a flat 3 %
nominal curve, and a constant optionlet volatility of 20 % on a live quote
(TARGET, ModifiedFollowing, lag 3 months, strikes in [-1, 100]).

- `YoYInflationCapFloor.npv()` on a calculated 10-year cap at 2 % next to
  `VanillaSwap.npv()` on a calculated 10-year swap, in the same run: both
  only read the cache, so the difference is the call road's.
- `quote.set_value(v)` then `cap.npv()` on that cap, priced by the Black
  engine on the volatility made by `ConstantYoYOptionletVolatility.with_quote`:
  the notification and the ten optionlets; C++:
  `BM_YoYCapRevaluationAfterVolatilityChange`.
- `YoYInflationLeg(...).coupons()` over a 30-year annual schedule: the
  replay of the configuration on a fresh library builder and 30 wrappers.
- `KInterpolatedYoYOptionletVolatilitySurface(...)` over a price surface of
  3 strikes (floors at 2 % and 2.5 %, caps from 2 %) and 1 to 5 years, priced
  by builder caps and floors of 10,000 under the unit-displaced engine at 1 %
  (all 30/360): one stripping; C++: `BM_YoYKSurfaceBuild3x5`.

Run with the built module on the path and, for the C++ side, the benchmark
program built (cmake -DKESTRONE_BUILD_BENCHMARKS=ON):

    PYTHONPATH=build/dev/python python3 benchmarks/python_yoy_cost.py \\
        [build/bench/benchmarks/kestrone_benchmarks]

Each Python figure is the best of several timing runs, less the cost of the
timing loop itself; the C++ figures are the least of several repetitions.
"""

import sys

import zelmar
from python_timing import best_seconds, core_best_ns
from zelmar.cashflows import YoYInflationLeg
from zelmar.indexes import CpiInterpolationType, Euribor, YoYInflationIndex
from zelmar.instruments import CapFloorType, MakeVanillaSwap, MakeYoYInflationCapFloor
from zelmar.pricingengines import YoYInflationCapFloorEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (ConstantYoYOptionletVolatility, FlatForward, InterpolatedYoYInflationCurve,
                                   KInterpolatedYoYOptionletVolatilitySurface, YoYCapFloorTermPriceSurface)
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period
from zelmar.time import Schedule

TODAY = Date(15, 1, 2025)
ACT365 = DayCounter.actual365_fixed()
THIRTY360 = DayCounter.thirty360_bond_basis()
TARGET = Calendar.target()
MF = BusinessDayConvention.ModifiedFollowing
LAG = Period(3, "Months")
FLAT = CpiInterpolationType.Flat


def market():
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    index = YoYInflationIndex("YOY", "EU", "EU", False, Frequency.Monthly, Period(1, "Months"), "Euro", "EUR", 978,
                              "€", "", 100, settings)
    index.link_to(InterpolatedYoYInflationCurve(TODAY, [Date(1, 10, 2024), Date(1, 10, 2040)], [0.025, 0.025],
                                                Frequency.Monthly, ACT365))
    return settings, index, FlatForward(TODAY, 0.03, ACT365)


def constant_volatility(settings, volatility, day_counter):
    return ConstantYoYOptionletVolatility(volatility, 0, TARGET, MF, day_counter, LAG, Frequency.Monthly, False, -1.0,
                                          100.0, settings)


def quoted_price_surface(settings, index, nominal):
    engine = YoYInflationCapFloorEngine.unit_displaced(index, constant_volatility(settings, 0.01, THIRTY360), nominal)
    floors, caps, years = [0.02, 0.025], [0.02, 0.025, 0.03], range(1, 6)

    def grid(kind, strikes):
        return [[MakeYoYInflationCapFloor(kind, index, n, TARGET, LAG, FLAT, settings, nominal=1e4, strike=k,
                                          engine=engine).build().npv() for n in years] for k in strikes]

    return YoYCapFloorTermPriceSurface(0, LAG, index, FLAT, nominal, THIRTY360, TARGET, MF, caps, floors,
                                       [Period(n, "Years") for n in years], grid(CapFloorType.Cap, caps),
                                       grid(CapFloorType.Floor, floors), settings)


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/benchmarks/kestrone_benchmarks"
    core = core_best_ns(program, "^BM_(YoYCapRevaluationAfterVolatilityChange|YoYKSurfaceBuild3x5)$")
    settings, index, nominal = market()
    sigma = SimpleQuote(0.2)
    volatility = ConstantYoYOptionletVolatility.with_quote(sigma, 0, TARGET, MF, ACT365, LAG, Frequency.Monthly,
                                                           False, -1.0, 100.0, settings)
    engine = YoYInflationCapFloorEngine.black(index, volatility, nominal)
    cap = MakeYoYInflationCapFloor(CapFloorType.Cap, index, 10, TARGET, LAG, FLAT, settings, strike=0.02,
                                   engine=engine).build()
    cap.npv()
    vanilla = MakeVanillaSwap(Period(10, "Years"), Euribor.six_months(nominal, settings), settings,
                              nominal=1.0e6).build()
    vanilla.npv()
    loop = best_seconds("pass", {}, 1_000_000)

    def ns(statement, names, number, repeat=9):
        return (best_seconds(statement, names, number, repeat) - loop) * 1e9

    print(f"{'per call':44s} {'Python':>10s} {'C++':>10s}")
    cap_npv = ns("npv()", {"npv": cap.npv}, 300_000)
    vanilla_npv = ns("npv()", {"npv": vanilla.npv}, 300_000)
    print(f"{'calculated YoYInflationCapFloor.npv()':44s} {cap_npv:8.1f}ns   ratio {cap_npv / vanilla_npv:5.2f}")
    print(f"{'calculated VanillaSwap.npv()':44s} {vanilla_npv:8.1f}ns")

    # Two re-prices a run, the quote moved each time, without a Python
    # function of our own around them.
    reprice_ns = ns("set_value(0.2001); npv(); set_value(0.2); npv()",
                    {"set_value": sigma.set_value, "npv": cap.npv}, 10_000) / 2
    line = f"{'quote.set_value(v); cap.npv(), 10 optionlets':44s} {reprice_ns:8.1f}ns"
    if "YoYCapRevaluationAfterVolatilityChange" in core:
        cpp = core["YoYCapRevaluationAfterVolatilityChange"]
        line += f" {cpp:8.1f}ns   difference {reprice_ns - cpp:6.1f}ns"
    print(line)

    schedule = Schedule(TODAY, Date(15, 1, 2055), Frequency.Annual, TARGET,
                        BusinessDayConvention.Unadjusted, DateGeneration.Forward)
    leg = YoYInflationLeg(schedule, TARGET, index, LAG, FLAT, THIRTY360, notional=1e6)
    assert len(leg.coupons()) == 30
    coupons = ns("coupons()", {"coupons": leg.coupons}, 2_000) / 1e3
    print(f"{'YoYInflationLeg.coupons(), 30 periods':44s} {coupons:8.2f}us")

    prices = quoted_price_surface(settings, index, nominal)
    assert prices.strikes() == [0.02, 0.025, 0.03]

    def strip():
        return KInterpolatedYoYOptionletVolatilitySurface(0, TARGET, MF, THIRTY360, LAG, prices, index, nominal, 0.0,
                                                          settings)

    build = ns("strip()", {"strip": strip}, 5, repeat=5) / 1e6
    line = f"{'KInterpolated... construction, 3 x 5':44s} {build:8.2f}ms"
    if "YoYKSurfaceBuild3x5" in core:
        cpp = core["YoYKSurfaceBuild3x5"] / 1e6
        line += f" {cpp:8.2f}ms"
    print(line)
    if not core:
        print(f"\n(no C++ figures: {program} was not found)")


if __name__ == "__main__":
    main()
