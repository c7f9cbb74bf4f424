"""Batches of zelmar.randomnumbers and a Monte Carlo price beside the same
work in NumPy and SciPy, timed side by side in one process, single thread.

- `GaussianRandomGenerator.with_seed(1).next_gaussians(10**6)` against
  `np.random.RandomState(1).standard_normal(10**6)`, NumPy's legacy polar
  Gaussians over MT19937;
- `SobolRsg(d).next_sequences(2**16)` against
  `scipy.stats.qmc.Sobol(d, scramble=False).random(2**16)` for d = 1 and 100,
  both generators built once and kept drawing;
- `MCEuropeanEngine` with one time step and 100,000 samples (a one-year call
  at the money, S = K = 100, r = 5 %, q = 0, vol 20 %, seed 42) against the
  vectorised NumPy pricer of benchmarks/montecarlo_vs_numpy.py on the same
  number of paths.

Each round times one run of ours, then one of theirs (alternating, so that a
slow spell of the machine hits both); the figures are the medians over the
rounds and the ratio is ours / theirs (below 1: zelmar is faster).

    PYTHONPATH=build/dev/python python3 benchmarks/python_random_vs_numpy.py [rounds]
"""

import os
import statistics
import sys
import time

# One thread for NumPy's helpers, as for the engine; set before the import.
for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(variable, "1")

import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from montecarlo_vs_numpy import RATE, SPOT, STRIKE, VOLATILITY, numpy_price  # noqa: E402

import zelmar  # noqa: E402
from zelmar.instruments import OptionType, VanillaOption  # noqa: E402
from zelmar.pricingengines import MCEuropeanEngine  # noqa: E402
from zelmar.processes import BlackScholesProcess  # noqa: E402
from zelmar.randomnumbers import GaussianRandomGenerator, SobolRsg  # noqa: E402
from zelmar.time import Date, DayCounter  # noqa: E402

try:
    from scipy.stats import qmc
except ImportError:
    qmc = None

GAUSSIANS = 10**6
SOBOL_POINTS = 2**16
MC_SAMPLES = 100_000


def seconds(call, number):
    start = time.perf_counter()
    for _ in range(number):
        call()
    return (time.perf_counter() - start) / number


def side_by_side(label, ours, theirs, rounds, number=1):
    """Median seconds of ours and theirs over alternating rounds, printed with
    their ratio."""
    ours(), theirs()  # warm both up (imports, first-touch of buffers)
    mine, peer = [], []
    for _ in range(rounds):
        mine.append(seconds(ours, number))
        peer.append(seconds(theirs, number))
    a, b = statistics.median(mine), statistics.median(peer)
    print(f"{label:<44} {a * 1e3:9.3f} ms {b * 1e3:9.3f} ms {a / b:7.2f}")
    return a / b


def european_call():
    today = Date(15, 1, 2024)
    settings = zelmar.Settings()
    settings.set_evaluation_date(today)
    option = VanillaOption(OptionType.Call, STRIKE, today + 365, settings)
    process = BlackScholesProcess(SPOT, RATE, 0.0, VOLATILITY, today, DayCounter.actual365_fixed())
    engine = MCEuropeanEngine(process, steps=1, samples=MC_SAMPLES, seed=42)
    return lambda: option.price_mc(engine)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 21
    print(f"{'work':<44} {'zelmar':>12} {'peer':>12} {'ratio':>7}   (medians of {rounds} alternating rounds)")

    gaussian = GaussianRandomGenerator.with_seed(1)
    legacy = np.random.RandomState(1)
    side_by_side("next_gaussians(10**6) / RandomState", lambda: gaussian.next_gaussians(GAUSSIANS),
                 lambda: legacy.standard_normal(GAUSSIANS), rounds)

    if qmc is None:
        print("SciPy is not installed: no Sobol comparison")
    else:
        for dimension in (1, 100):
            sobol = SobolRsg(dimension)
            scipy_sobol = qmc.Sobol(dimension, scramble=False)
            side_by_side(f"SobolRsg({dimension}).next_sequences(2**16) / SciPy",
                         lambda: sobol.next_sequences(SOBOL_POINTS),
                         lambda: scipy_sobol.random(SOBOL_POINTS), rounds, number=5 if dimension == 1 else 1)

    price = european_call()
    rng = np.random.default_rng(42)
    side_by_side("MCEuropeanEngine 10**5 x 1 step / NumPy", price,
                 lambda: numpy_price(rng, MC_SAMPLES, 1, False), rounds, number=3)
    assert abs(price() - 10.4506) < 0.2  # the engine has priced, not merely answered a cached value


if __name__ == "__main__":
    main()
