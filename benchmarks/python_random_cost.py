"""Cost of drawing random numbers from Python.

- Per call: `next_real()`, `next_gaussian()` and `next_sequence()` of a
  uniform sequence generator of dimension 10, against the module's call cost
  (`curve.discount` takes about 0.2 us, benchmarks/python_bootstrap_cost.py).
- Batches: `next_reals(10**6)` against NumPy's MT19937 raw draws of 10**6
  words, `next_gaussians(10**6)` against NumPy's legacy
  `standard_normal(10**6)`, `SobolRsg(100).next_sequences(2**16)` against
  SciPy's unscrambled Sobol points of the same size (when SciPy is there),
  and `GaussianRandomSequenceGenerator.with_seed(100, 1).next_sequences(10**4)`.

Run with the built module on the path:

    PYTHONPATH=build/dev/python python3 benchmarks/python_random_cost.py

Each figure is the best of several timing runs (the least disturbed one).
"""

import numpy as np

from python_timing import best_seconds
from zelmar.randomnumbers import (
    GaussianRandomGenerator,
    GaussianRandomSequenceGenerator,
    SobolRsg,
    UniformRandomGenerator,
    UniformRandomSequenceGenerator,
)

names = {
    "uniform": UniformRandomGenerator(1),
    "gaussian": GaussianRandomGenerator.with_seed(1),
    "usg": UniformRandomSequenceGenerator.with_seed(10, 1),
    "bit_generator": np.random.MT19937(1),
    "legacy": np.random.RandomState(1),
    "gsg": GaussianRandomSequenceGenerator.with_seed(100, 1),
}


def per_call(label, statement):
    print(f"{label:<60} {best_seconds(statement, names, 100_000) * 1e6:8.3f} us")


def batch(label, statement, number=3):
    seconds = best_seconds(statement, names, number)
    print(f"{label:<60} {seconds * 1e3:8.3f} ms")
    return seconds


per_call("UniformRandomGenerator.next_real()", "uniform.next_real()")
per_call("GaussianRandomGenerator.next_gaussian()", "gaussian.next_gaussian()")
per_call("UniformRandomSequenceGenerator(10).next_sequence()", "usg.next_sequence()")

ours = batch("next_reals(10**6)", "uniform.next_reals(1_000_000)")
numpy_raw = batch("numpy MT19937 random_raw(10**6)", "bit_generator.random_raw(1_000_000)")
print(f"{'  ratio':<60} {ours / numpy_raw:8.2f}")
ours = batch("next_gaussians(10**6)", "gaussian.next_gaussians(1_000_000)")
numpy_normal = batch("numpy RandomState.standard_normal(10**6)", "legacy.standard_normal(1_000_000)")
print(f"{'  ratio':<60} {ours / numpy_normal:8.2f}")

names["sobol"] = SobolRsg(100)
ours = batch("SobolRsg(100).next_sequences(2**16)", "sobol.next_sequences(2**16)")
try:
    from scipy.stats import qmc
except ImportError:
    qmc = None
if qmc is not None:
    names["qmc"] = qmc
    theirs = batch("scipy Sobol(100, unscrambled).random(2**16)",
                   "qmc.Sobol(100, scramble=False).random(2**16)")
    print(f"{'  ratio':<60} {ours / theirs:8.2f}")
batch("GaussianRandomSequenceGenerator(100).next_sequences(10**4)", "gsg.next_sequences(10_000)")
