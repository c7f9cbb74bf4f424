"""Paths per second of MCEuropeanEngine beside a single-threaded numpy
simulation of the same European call, in the same run.

    cmake -B build/bench -G Ninja -DKESTRONE_BUILD_BENCHMARKS=ON
    cmake --build build/bench
    python3 benchmarks/montecarlo_vs_numpy.py [build/bench/benchmarks/kestrone_benchmarks]

The C++ figures are the best of seven repetitions of BM_MCEuropeanEngine (a
whole calculation, set-up included), as the numpy ones are the best of seven
runs. numpy draws default_rng normals of shape (n, steps), forms
the log increments, sums them along each path, takes exp over the whole path
(as the path generator fills every node), then the discounted payoff's mean
and standard error; with antithetic on it reuses the normals negated, as the
engine does. Both use S = K = 100, r = 5 %, q = 0, vol 20 %, one year. A path
is one simulated trajectory: an antithetic pair counts two.
"""

import math
import os
import sys

# One thread for numpy's helpers, as for the engine; set before the import.
for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(variable, "1")

import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from python_timing import best_seconds, core_best_ns  # noqa: E402

SPOT, STRIKE, RATE, VOLATILITY, MATURITY = 100.0, 100.0, 0.05, 0.2, 1.0
# (samples, steps, antithetic), as registered in montecarlo_benchmark.cpp.
CASES = [(100000, 1, False), (100000, 1, True), (20000, 50, False), (20000, 50, True)]


def numpy_price(rng, samples, steps, antithetic):
    dt = MATURITY / steps
    drift = (RATE - 0.5 * VOLATILITY * VOLATILITY) * dt
    diffusion = VOLATILITY * math.sqrt(dt)
    discount = math.exp(-RATE * MATURITY)
    z = rng.standard_normal((samples, steps))

    def payoff(w):
        paths = SPOT * np.exp(np.cumsum(drift + diffusion * w, axis=1))
        return np.maximum(paths[:, -1] - STRIKE, 0.0) * discount

    prices = payoff(z)
    if antithetic:
        prices = 0.5 * (prices + payoff(-z))
    return prices.mean(), prices.std(ddof=1) / math.sqrt(samples)


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/benchmarks/kestrone_benchmarks"
    engine = core_best_ns(program, "^BM_(MCEuropeanEngine/|PseudoRandomSequence50$)")
    if not engine:
        print(f"no benchmark program at {program}: numpy figures only")
    rng = np.random.default_rng(42)
    print(f"{'samples x steps':>16} {'antithetic':>10} {'engine paths/s':>15} {'numpy paths/s':>14} {'ratio':>6} "
          f"{'engine ns/step':>15} {'numpy ns/step':>14}")
    for samples, steps, antithetic in CASES:
        paths = samples * (2 if antithetic else 1)
        seconds = best_seconds("numpy_price(rng, samples, steps, antithetic)",
                               {"numpy_price": numpy_price, "rng": rng, "samples": samples, "steps": steps,
                                "antithetic": antithetic}, number=3, repeat=7)
        numpy_rate = paths / seconds
        numpy_step = seconds * 1e9 / (paths * steps)
        name = f"MCEuropeanEngine/{samples}/{steps}/{int(antithetic)}"
        line = f"{samples:>8} x {steps:<5} {str(antithetic):>10}"
        if name in engine:
            engine_rate = paths / (engine[name] * 1e-9)
            engine_step = engine[name] / (paths * steps)
            print(f"{line} {engine_rate:>15.4g} {numpy_rate:>14.4g} {engine_rate / numpy_rate:>6.2f} "
                  f"{engine_step:>15.2f} {numpy_step:>14.2f}")
        else:
            print(f"{line} {'-':>15} {numpy_rate:>14.4g} {'-':>6} {'-':>15} {numpy_step:>14.2f}")
    if "PseudoRandomSequence50" in engine:
        print(f"random-number limit: {engine['PseudoRandomSequence50'] / 50:.2f} ns per Gaussian "
              "(PseudoRandom sequence of dimension 50)")


if __name__ == "__main__":
    main()
