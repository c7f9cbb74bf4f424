"""Cost of valuing swaptions and calibrating Hull-White from Python, against
the same work in C++.

The markets are those of benchmarks/swaption_benchmark.cpp and
benchmarks/shortrate_benchmark.cpp: a flat 2.5% curve (continuous,
Actual/365 (Fixed)) from 2 January 2025 over a quote, the 6-month Euribor on
it, and the 5-year EUR swap index (annual 30/360 Bond Basis fixed leg).

- `swaption.npv()` on a calculated 5y x 5y payer swaption at the money,
  which only reads the cache (the call road alone), next to the same read on
  a calculated swap; C++: `BM_CalculatedSwapNpv`.
- The re-price after `SimpleQuote.set_value` on the flat volatility of a
  `BlackSwaptionEngine.with_flat_vol`: the notification, the argument block,
  the pricing step and the results, plus two Python calls; C++:
  `BM_SwaptionRepriceAfterVolatilityChange`.
- `HullWhite.calibrate` of a and sigma, from 0.1 and 0.01, to ten swaption
  helpers (1y to 5y into co-terminal 6y and 11y swaps) by relative price
  error; C++: `BM_HullWhiteSwaptionCalibration/0`. A helper's quote cannot be
  set from Python, so the helpers here all quote 20%, where the C++ ones
  quote the volatilities that a = 0.05, sigma = 0.008 imply: the two runs
  take different numbers of cost evaluations, and the figures compare only
  in size. The Python figure includes building a new model per run.

Run with the built module on the path and, for the C++ side, the benchmark
program built (cmake -DKESTRONE_BUILD_BENCHMARKS=ON):

    PYTHONPATH=build/dev/python python3 benchmarks/python_swaption_cost.py \\
        [build/bench/benchmarks/kestrone_benchmarks]

Each Python figure is the best of several timing runs, less the cost of the
timing loop itself; the C++ figure is Google Benchmark's median.
"""

import sys

import zelmar
from python_timing import best_seconds, core_ns
from zelmar.indexes import Currency, Euribor, SwapIndex
from zelmar.instruments import MakeSwaption, MakeVanillaSwap
from zelmar.models import CalibrationErrorType, HullWhite, SwaptionHelper
from zelmar.optimization import EndCriteria, LevenbergMarquardt
from zelmar.pricingengines import BlackSwaptionEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import FlatForward
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Period

TODAY = Date(2, 1, 2025)
ACT365 = DayCounter.actual365_fixed()
THIRTY360 = DayCounter.thirty360_bond_basis()


def best(statement, names, number, repeat=7):
    return best_seconds(statement, names, number, repeat=repeat)


def helpers(curve, euribor):
    """Ten co-terminal helpers quoted at 20%."""
    made = []
    for terminal in (6, 11):
        for maturity in range(1, 6):
            made.append(SwaptionHelper(Period(maturity, "Years"), Period(terminal - maturity, "Years"), 0.2, euribor,
                                       Period(1, "Years"), THIRTY360, DayCounter.actual360(), curve,
                                       CalibrationErrorType.RelativePriceError, 1.0))
    return made


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/benchmarks/kestrone_benchmarks"
    core = core_ns(program, "^BM_(CalculatedSwapNpv|SwaptionRepriceAfterVolatilityChange|"
                            "HullWhiteSwaptionCalibration/0)$")
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    curve = FlatForward.from_quote(TODAY, SimpleQuote(0.025), ACT365)
    euribor = Euribor.six_months(curve, settings)
    index = SwapIndex("EuriborSwapIsdaFixA", Period(5, "Years"), 2, Currency.eur(), Calendar.target(),
                      Period(1, "Years"), BusinessDayConvention.ModifiedFollowing, THIRTY360, euribor, settings)
    volatility = SimpleQuote(0.2)
    engine = BlackSwaptionEngine.with_flat_vol(curve, volatility, ACT365, 0.0, settings)
    swaption = MakeSwaption(index, Period(5, "Years")).build()
    swaption.set_black_engine(engine)
    swaption.npv()
    swap = MakeVanillaSwap(Period(10, "Years"), euribor, settings).build()
    swap.npv()
    loop = best("pass", {}, 1_000_000)

    print(f"{'per call':42s} {'Python':>10s} {'C++':>10s}")
    npv = (best("npv()", {"npv": swaption.npv}, 300_000) - loop) * 1e9
    swap_npv = (best("npv()", {"npv": swap.npv}, 300_000) - loop) * 1e9
    line = f"{'calculated swaption.npv()':42s} {npv:8.1f}ns"
    if "CalculatedSwapNpv" in core:
        line += f" {core['CalculatedSwapNpv']:8.1f}ns (a swap's)"
    print(line)
    print(f"{'calculated swap.npv()':42s} {swap_npv:8.1f}ns")

    state = {"flip": False}

    def reprice():
        state["flip"] = not state["flip"]
        volatility.set_value(0.21 if state["flip"] else 0.2)
        return swaption.npv()

    repriced = (best("reprice()", {"reprice": reprice}, 20_000) - loop) * 1e6
    line = f"{'set_value + swaption.npv()':42s} {repriced:8.2f}us"
    if "SwaptionRepriceAfterVolatilityChange" in core:
        line += f" {core['SwaptionRepriceAfterVolatilityChange'] / 1e3:8.2f}us"
    print(line)

    quoted = helpers(curve, euribor)
    criteria = EndCriteria(400, 100, 1e-8, 1e-8, 1e-8)
    method = LevenbergMarquardt()
    calibration = best("HullWhite(curve, 0.1, 0.01).calibrate(quoted, method, criteria, False)",
                       {"HullWhite": HullWhite, "curve": curve, "quoted": quoted, "method": method,
                        "criteria": criteria}, 5, repeat=5)
    line = f"{'HullWhite.calibrate, 10 swaption helpers':42s} {calibration * 1e3:8.2f}ms"
    if "HullWhiteSwaptionCalibration/0" in core:
        line += f" {core['HullWhiteSwaptionCalibration/0'] / 1e6:8.2f}ms"
    print(line)
    if not core:
        print(f"\n(no C++ figures: {program} was not found)")


if __name__ == "__main__":
    main()
