"""Cost of building and pricing swaps from Python, in microseconds per call,
against the same work in C++; and the Python overhead of reading a
calculated swap's NPV against that of a curve query, in nanoseconds.

The market is that of benchmarks/swap_benchmark.cpp: a 30-node log-linear
discount curve from 2 January 2025 under Actual/365 (Fixed), its zero rate
rising from 2% by 0.1% a year, and the 6-month Euribor on it.

- `MakeVanillaSwap(...).build()` of the 10-year EUR swap at par on a
  nominal of 1,000,000: two swaps built (the second at the par rate of the
  first) and one valued; C++: `BM_MakeVanillaSwapAtPar`.
- `SwapIndex.fixing(today, True)` of a 10-year EUR swap index (annual
  30/360 Bond Basis fixed leg): one swap built and valued per call, as the
  swaption volatility cubes ask for it per node; C++:
  `BM_SwapIndexForecastFixing`.
- `swap.npv()` on a calculated swap, which only reads the cache, next to
  `curve.discount(t)` on a flat forward; C++: `BM_CalculatedSwapNpv`.

Run with the built module on the path and, for the C++ side, the benchmark
program built (cmake -DKESTRONE_BUILD_BENCHMARKS=ON):

    PYTHONPATH=build/dev/python python3 benchmarks/python_swap_cost.py \\
        [build/bench/benchmarks/kestrone_benchmarks]

Each Python figure is the best of several timing runs, less the cost of the
timing loop itself; the C++ figure is Google Benchmark's median.
"""

import math
import sys

import zelmar
from python_timing import best_seconds, core_ns
from zelmar.indexes import Currency, Euribor, SwapIndex
from zelmar.instruments import MakeVanillaSwap
from zelmar.termstructures import DiscountCurve, FlatForward
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Period

TODAY = Date(2, 1, 2025)
ACT365 = DayCounter.actual365_fixed()


def market():
    dates = [TODAY] + [TODAY + 90 + (i - 1) * (i - 1) * 14 for i in range(1, 30)]
    times = [ACT365.year_fraction(TODAY, d) for d in dates]
    curve = DiscountCurve(dates, [math.exp(-(0.02 + 0.001 * t) * t) for t in times], ACT365)
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    return settings, curve


def best(statement, names, number):
    return best_seconds(statement, names, number, repeat=7)


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/benchmarks/kestrone_benchmarks"
    core = core_ns(program, "^BM_(MakeVanillaSwapAtPar|SwapIndexForecastFixing|CalculatedSwapNpv)$")
    settings, curve = market()
    euribor = Euribor.six_months(curve, settings)
    builder = MakeVanillaSwap(Period(10, "Years"), euribor, settings, nominal=1.0e6)
    index = SwapIndex("EuriborSwapIsdaFixA", Period(10, "Years"), 2, Currency.eur(), Calendar.target(),
                      Period(1, "Years"), BusinessDayConvention.ModifiedFollowing, DayCounter.thirty360_bond_basis(),
                      euribor, settings)
    swap = builder.build()
    swap.npv()
    flat = FlatForward(TODAY, 0.03, ACT365)
    loop = best("pass", {}, 1_000_000)

    print(f"{'per call':34s} {'Python':>10s} {'C++':>10s}")
    for label, statement, names, cpp in [
        ("MakeVanillaSwap(...).build()", "builder.build()", {"builder": builder}, "MakeVanillaSwapAtPar"),
        ("SwapIndex.fixing(today, True)", "fixing(today, True)", {"fixing": index.fixing, "today": TODAY},
         "SwapIndexForecastFixing"),
    ]:
        python = (best(statement, names, 2_000) - loop) * 1e6
        line = f"{label:34s} {python:8.2f}us"
        if cpp in core:
            line += f" {core[cpp] / 1e3:8.2f}us"
        print(line)

    print()
    npv = (best("npv()", {"npv": swap.npv}, 300_000) - loop) * 1e9
    query = (best("discount(t)", {"discount": flat.discount, "t": 1.5}, 300_000) - loop) * 1e9
    line = f"{'calculated swap.npv()':34s} {npv:8.1f}ns"
    if "CalculatedSwapNpv" in core:
        line += f" {core['CalculatedSwapNpv']:8.1f}ns   overhead {npv - core['CalculatedSwapNpv']:6.1f}ns"
    print(line)
    print(f"{'FlatForward.discount(t)':34s} {query:8.1f}ns")
    if not core:
        print(f"\n(no C++ figures: {program} was not found)")


if __name__ == "__main__":
    main()
