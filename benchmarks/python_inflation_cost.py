"""Cost of the inflation reads, swaps and refit from Python, against the same
work in C++ where the C++ benchmark program has it.

The market is that of benchmarks/inflation_benchmark.cpp: evaluation date 15
January 2024, UK RPI for October to December 2023 (100.0, 100.3, 100.5), a
Monthly zero inflation curve at 2.5 % through 1 December 2023, 2028 and 2033
under Actual/365 (Fixed), and the RPI linked to it.

- `rpi.fixing(d)` of 15 June 2027, a forecast off the linked curve (the
  base-date test, the base level, a curve read by date and a power).
- `ZeroCouponInflationSwap.fair_rate()` of the five-year swap to 15 January
  2029, without engine; C++: `BM_ZeroCouponInflationSwapFairRate`.
- `YearOnYearInflationSwap.npv()` on a calculated five-year swap next to
  `VanillaSwap.npv()` on a calculated ten-year swap, in the same run: both
  only read the cache, so the difference is the call road's.
- `quote.set_value(v)` on one of ten zero-coupon quotes (1 to 10 years at
  2.5 % to 2.95 %, Flat), then `curve.nodes()`: the warm refit and the node
  list; C++: `BM_PiecewiseZeroInflationWarmFitFlat` (which reads one rate
  instead of the nodes).

Run with the built module on the path and, for the C++ side, the benchmark
program built (cmake -DKESTRONE_BUILD_BENCHMARKS=ON):

    PYTHONPATH=build/dev/python python3 benchmarks/python_inflation_cost.py \\
        [build/bench/benchmarks/kestrone_benchmarks]

Each Python figure is the best of several timing runs, less the cost of the
timing loop itself; the C++ figure is Google Benchmark's median.
"""

import sys

import zelmar
from python_timing import best_seconds, core_ns
from zelmar.indexes import CpiInterpolationType, Euribor, YoYInflationIndex, ZeroInflationIndex
from zelmar.instruments import MakeVanillaSwap, SwapType, YearOnYearInflationSwap, ZeroCouponInflationSwap
from zelmar.pricingengines import DiscountingSwapEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    FlatForward,
    InterpolatedYoYInflationCurve,
    InterpolatedZeroInflationCurve,
    PiecewiseZeroInflationCurve,
    ZeroCouponInflationSwapHelper,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period
from zelmar.time import Schedule

TODAY = Date(15, 1, 2024)
ACT365 = DayCounter.actual365_fixed()
LAG = Period(3, "Months")
FOLLOWING = BusinessDayConvention.Following
NODES = [Date(1, 12, 2023), Date(1, 12, 2028), Date(1, 12, 2033)]


def market():
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    rpi = ZeroInflationIndex.uk_rpi(settings)
    for month, level in [(10, 100.0), (11, 100.3), (12, 100.5)]:
        rpi.add_fixing(Date(1, month, 2023), level)
    rpi.link_to(InterpolatedZeroInflationCurve(TODAY, NODES, [0.025] * 3, Frequency.Monthly, ACT365))
    return settings, rpi


def best(statement, names, number):
    return best_seconds(statement, names, number, repeat=7)


def yoy_swap(settings, rpi, engine):
    index = YoYInflationIndex.from_underlying(rpi)
    index.link_to(InterpolatedYoYInflationCurve(TODAY, NODES, [0.02, 0.025, 0.025], Frequency.Monthly, ACT365))
    schedule = Schedule(TODAY, Date(15, 1, 2029), Frequency.Annual, Calendar.target(),
                        BusinessDayConvention.Unadjusted, DateGeneration.Backward)
    swap = YearOnYearInflationSwap(SwapType.Payer, 1.0e6, schedule, 0.022, ACT365, schedule, index, LAG,
                                   CpiInterpolationType.Flat, 0.0, ACT365, Calendar.target(),
                                   BusinessDayConvention.ModifiedFollowing, settings)
    swap.set_engine(engine)
    swap.npv()
    return swap


def refit_strip(settings, rpi):
    quotes = [SimpleQuote(0.025 + 0.0005 * (i - 1)) for i in range(1, 11)]
    helpers = [ZeroCouponInflationSwapHelper(q, LAG, Date(15, 1, 2024 + i), Calendar.null_calendar(), FOLLOWING,
                                             ACT365, rpi, CpiInterpolationType.Flat, settings)
               for i, q in enumerate(quotes, start=1)]
    curve = PiecewiseZeroInflationCurve(TODAY, NODES[0], Frequency.Monthly, ACT365, helpers)
    curve.nodes()
    return quotes[5], curve


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/benchmarks/kestrone_benchmarks"
    core = core_ns(program, "^BM_(ZeroCouponInflationSwapFairRate|PiecewiseZeroInflationWarmFitFlat|"
                            "CalculatedSwapNpv)$")
    settings, rpi = market()
    flat = FlatForward(TODAY, 0.03, ACT365)
    engine = DiscountingSwapEngine(flat, settings)
    zero_coupon = ZeroCouponInflationSwap(SwapType.Payer, 1.0e6, TODAY, Date(15, 1, 2029), Calendar.null_calendar(),
                                          FOLLOWING, ACT365, 0.02, rpi, LAG, CpiInterpolationType.Flat, None, None,
                                          settings)
    year_on_year = yoy_swap(settings, rpi, engine)
    vanilla = MakeVanillaSwap(Period(10, "Years"), Euribor.six_months(flat, settings), settings,
                              nominal=1.0e6).build()
    vanilla.npv()
    moved, curve = refit_strip(settings, rpi)
    loop = best("pass", {}, 1_000_000)

    def ns(statement, names, number):
        return (best(statement, names, number) - loop) * 1e9

    print(f"{'per call':40s} {'Python':>10s} {'C++':>10s}")
    fixing = ns("fixing(d)", {"fixing": rpi.fixing, "d": Date(15, 6, 2027)}, 300_000)
    print(f"{'rpi.fixing(d), forecast':40s} {fixing:8.1f}ns")
    fair = ns("fair_rate()", {"fair_rate": zero_coupon.fair_rate}, 300_000)
    line = f"{'ZeroCouponInflationSwap.fair_rate()':40s} {fair:8.1f}ns"
    if "ZeroCouponInflationSwapFairRate" in core:
        line += f" {core['ZeroCouponInflationSwapFairRate']:8.1f}ns"
    print(line)
    yoy_npv = ns("npv()", {"npv": year_on_year.npv}, 300_000)
    vanilla_npv = ns("npv()", {"npv": vanilla.npv}, 300_000)
    print(f"{'calculated YearOnYearInflationSwap.npv()':40s} {yoy_npv:8.1f}ns   ratio {yoy_npv / vanilla_npv:5.2f}")
    line = f"{'calculated VanillaSwap.npv()':40s} {vanilla_npv:8.1f}ns"
    if "CalculatedSwapNpv" in core:
        line += f" {core['CalculatedSwapNpv']:8.1f}ns"
    print(line)

    base = moved.value()
    state = {"up": False}

    def refit():
        state["up"] = not state["up"]
        moved.set_value(base + 1e-4 if state["up"] else base)
        return curve.nodes()

    warm = (best("refit()", {"refit": refit}, 2_000) - loop) * 1e6
    line = f"{'quote.set_value(v); curve.nodes()':40s} {warm:8.2f}us"
    if "PiecewiseZeroInflationWarmFitFlat" in core:
        cpp = core["PiecewiseZeroInflationWarmFitFlat"] / 1e3
        line += f" {cpp:8.2f}us   ratio {warm / cpp:5.2f}"
    print(line)
    if not core:
        print(f"\n(no C++ figures: {program} was not found)")


if __name__ == "__main__":
    main()
