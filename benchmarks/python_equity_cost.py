"""Cost of valuing equity options and calibrating Heston from Python, against
the same work in C++ and, for Monte Carlo, against numpy.

The markets are those of benchmarks/equity_benchmark.cpp,
benchmarks/montecarlo_benchmark.cpp and benchmarks/heston_benchmark.cpp
(evaluation date 15 January 2025, Actual/365 (Fixed), one-year options):

- `option.npv()` on a calculated call (the call road alone), next to
  `VanillaSwap.npv()` on a calculated swap timed in the same run.
- `option.price(process)`: a new analytic European engine attached and the
  call valued (spot 100, r 5 %, q 1 %, vol 20 %); C++:
  `BM_AnalyticEuropeanReprice` (a re-price after a spot change).
- `option.price_mc(engine)` at 100,000 x 1 and 20,000 x 50 paths, seed 42
  (S = K = 100, r 5 %, q 0, vol 20 %); C++: `BM_MCEuropeanEngine/.../0`,
  and numpy's paths per second for the same paths (the simulation of
  benchmarks/montecarlo_vs_numpy.py).
- `option.price_heston(model, 64)`, engine construction included (set A:
  theta 0.04, kappa 1.5, sigma 0.5, rho -0.7, v0 0.04; r 3 %, q 1 %); C++:
  `BM_AnalyticHestonReprice/64`, which reuses its engine.
- `HestonModel.calibrate` of fifteen helpers (1M to 2Y by strikes 90, 100,
  110) quoted at the Black volatilities of set A, from (0.05, 1.0, 0.4, -0.5,
  0.03) under ImpliedVolError at 64 points, with EndCriteria(400, 40, 1e-8,
  1e-8, 1e-8); C++: `BM_HestonCalibration`. The Python figure includes
  building a new process and model per run.

Run with the built module on the path and, for the C++ side, the benchmark
program built (cmake -DKESTRONE_BUILD_BENCHMARKS=ON):

    PYTHONPATH=build/dev/python python3 benchmarks/python_equity_cost.py \\
        [build/bench/benchmarks/kestrone_benchmarks]

Each Python figure is the best of several timing runs, less the cost of the
timing loop itself where it matters; the C++ figure is Google Benchmark's
median.
"""

import math
import os
import sys
from statistics import NormalDist

for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(variable, "1")

import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelmar  # noqa: E402
from montecarlo_vs_numpy import numpy_price  # noqa: E402
from python_timing import best_seconds, core_ns  # noqa: E402
from zelmar.indexes import Euribor  # noqa: E402
from zelmar.instruments import MakeVanillaSwap, OptionType, VanillaOption  # noqa: E402
from zelmar.models import CalibrationErrorType, HestonModel, HestonModelHelper  # noqa: E402
from zelmar.optimization import EndCriteria, LevenbergMarquardt  # noqa: E402
from zelmar.pricingengines import MCEuropeanEngine  # noqa: E402
from zelmar.processes import BlackScholesProcess, HestonProcess  # noqa: E402
from zelmar.termstructures import FlatForward  # noqa: E402
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Period  # noqa: E402

TODAY = Date(15, 1, 2025)
ACT365 = DayCounter.actual365_fixed()
SET_A = (0.04, 1.5, 0.5, -0.7, 0.04)  # theta, kappa, sigma, rho, v0
START = (0.05, 1.0, 0.4, -0.5, 0.03)


def heston_process(theta, kappa, sigma, rho, v0):
    return HestonProcess(0.03, 0.01, 100.0, v0, kappa, theta, sigma, rho, TODAY, ACT365)


def implied_volatility(price, w, strike, t):
    """Black volatility of an option price on spot 100, r 3 %, q 1 %, by
    bisection."""
    n = NormalDist()
    forward, discount = 100.0 * math.exp(0.02 * t), math.exp(-0.03 * t)

    def black(vol):
        sd = vol * math.sqrt(t)
        d1 = math.log(forward / strike) / sd + sd / 2
        return discount * w * (forward * n.cdf(w * d1) - strike * n.cdf(w * (d1 - sd)))

    low, high = 1e-3, 10.0
    for _ in range(200):
        middle = 0.5 * (low + high)
        low, high = (middle, high) if black(middle) < price else (low, middle)
    return 0.5 * (low + high)


def calibration_helpers(settings):
    """The fifteen helpers, each quoting the Black volatility of its own
    out-of-the-money option priced under set A."""
    model = HestonModel(heston_process(*SET_A))
    made = []
    for months in (1, 3, 6, 12, 24):
        expiry = Calendar.null_calendar().advance(TODAY, months, "Months", BusinessDayConvention.Following, False)
        t = (expiry - TODAY) / 365
        for strike in (90.0, 100.0, 110.0):
            w = 1 if strike * math.exp(-0.03 * t) >= 100.0 * math.exp(-0.01 * t) else -1
            option = VanillaOption(OptionType.Call if w == 1 else OptionType.Put, strike, expiry, settings)
            vol = implied_volatility(option.price_heston(model, 64), w, strike, t)
            made.append(HestonModelHelper(Period(months, "Months"), Calendar.null_calendar(), 100.0, strike, vol,
                                          0.03, 0.01, CalibrationErrorType.ImpliedVolError, TODAY, ACT365, settings))
    return made


def line(label, python, unit, core=None, note=""):
    text = f"{label:44s} {python:10.2f}{unit}"
    if core is not None:
        text += f" {core:10.2f}{unit}"
    return text + note


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/benchmarks/kestrone_benchmarks"
    core = core_ns(program, "^BM_(CalculatedSwapNpv|AnalyticEuropeanReprice|MCEuropeanEngine/(100000/1|20000/50)/0|"
                            "AnalyticHestonReprice/64|HestonCalibration)")
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    loop = best_seconds("pass", {}, 1_000_000)
    print(f"{'per call':44s} {'Python':>12s} {'C++':>12s}")

    process = BlackScholesProcess(100.0, 0.05, 0.01, 0.2, TODAY, ACT365)
    option = VanillaOption(OptionType.Call, 100.0, TODAY + 365, settings)
    option.price(process)
    swap = MakeVanillaSwap(Period(10, "Years"), Euribor(Period(6, "Months"), FlatForward(TODAY, 0.03, ACT365),
                                                        settings), settings).build()
    swap.npv()
    npv = (best_seconds("npv()", {"npv": option.npv}, 300_000) - loop) * 1e9
    swap_npv = (best_seconds("npv()", {"npv": swap.npv}, 300_000) - loop) * 1e9
    print(line("calculated option.npv()", npv, "ns", note=f"   ({npv / swap_npv:.2f} x the swap's)"))
    print(line("calculated swap.npv()", swap_npv, "ns", core.get("CalculatedSwapNpv")))
    priced = (best_seconds("price(process)", {"price": option.price, "process": process}, 50_000) - loop) * 1e6
    reprice = core.get("AnalyticEuropeanReprice")
    print(line("option.price(process), analytic", priced, "us", reprice and reprice / 1e3))

    mc_market = BlackScholesProcess(100.0, 0.05, 0.0, 0.2, TODAY, ACT365)
    rng = np.random.default_rng(42)
    for samples, steps in ((100_000, 1), (20_000, 50)):
        engine = MCEuropeanEngine(mc_market, steps=steps, samples=samples, seed=42)
        seconds = best_seconds("price_mc(engine)", {"price_mc": option.price_mc, "engine": engine}, 3, repeat=7)
        numpy_seconds = best_seconds("numpy_price(rng, samples, steps, False)",
                                     {"numpy_price": numpy_price, "rng": rng, "samples": samples, "steps": steps},
                                     3, repeat=7)
        name = f"MCEuropeanEngine/{samples}/{steps}/0"
        note = f"   numpy {numpy_seconds * 1e3:.2f}ms: {numpy_seconds / seconds:.2f} x its paths per second"
        print(line(f"price_mc, {samples} x {steps}", seconds * 1e3, "ms", core.get(name) and core[name] / 1e6, note))

    model = HestonModel(heston_process(*SET_A))
    heston = VanillaOption(OptionType.Call, 100.0, TODAY + 365, settings)
    seconds = best_seconds("price_heston(model, 64)", {"price_heston": heston.price_heston, "model": model}, 2000)
    repriced = core.get("AnalyticHestonReprice/64")
    print(line("price_heston(model, 64), engine built", seconds * 1e6, "us", repriced and repriced / 1e3,
               "   (C++: a re-price on a built engine)"))

    helpers = calibration_helpers(settings)
    criteria = EndCriteria(400, 40, 1e-8, 1e-8, 1e-8)
    method = LevenbergMarquardt()
    names = {"HestonModel": HestonModel, "heston_process": heston_process, "START": START, "helpers": helpers,
             "method": method, "criteria": criteria}
    seconds = best_seconds("HestonModel(heston_process(*START)).calibrate(helpers, method, criteria, 64)", names, 3,
                           repeat=5)
    calibration = core.get("HestonCalibration")
    print(line("HestonModel.calibrate, 15 helpers, order 64", seconds * 1e3, "ms",
               calibration and calibration / 1e6))
    if not core:
        print(f"\n(no C++ figures: {program} was not found)")


if __name__ == "__main__":
    main()
