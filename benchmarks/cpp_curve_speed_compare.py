"""The C++ curve-building benchmarks of two builds, run alternately in the
same session: rate-helper construction, cold bootstraps, re-solves after a
quote moves, implied quotes and global fits. Each figure is the median over
rounds of each round's least time per iteration, in microseconds.

    python3 benchmarks/cpp_curve_speed_compare.py BASE_PROGRAM NEW_PROGRAM [rounds]

e.g. build/base/benchmarks/kestrone_benchmarks build/dev/benchmarks/kestrone_benchmarks 5
"""

import statistics
import sys

from python_timing import core_best_ns

FILTER = ("RateHelperConstruction|ColdBootstrapDepositsFuturesAndSwaps|ColdBootstrapOisCurve|WarmRerun"
          "|TenYearSwapImpliedQuote|FiveYearOisImpliedQuote|GlobalFit|JointFit")


def main():
    base, new = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    results = {"base": [], "new": []}
    for _ in range(rounds):
        results["base"].append(core_best_ns(base, FILTER, repetitions=3))
        results["new"].append(core_best_ns(new, FILTER, repetitions=3))
    print(f"{'benchmark':45s} {'base us':>10s} {'new us':>10s} {'base/new':>9s}")
    for name in results["base"][0]:
        b = statistics.median(r[name] for r in results["base"]) / 1e3
        n = statistics.median(r[name] for r in results["new"]) / 1e3
        print(f"{name:45s} {b:10.2f} {n:10.2f} {b / n:9.2f}")


if __name__ == "__main__":
    main()
