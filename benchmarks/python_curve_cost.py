"""Cost of a curve query from Python against the same query in C++, in
nanoseconds per call.

The curves are those of benchmarks/curves_benchmark.cpp: a flat forward at 3%,
and a 30-node log-linear discount curve and a 30-node linear zero curve from
2 January 2025 under Actual/365 (Fixed). Each is queried at one time, from
Python as `curve.discount(t)` and in C++ through a handle (the
`...ThroughHandle` benchmarks); the difference is the Python call's own cost:
parsing the arguments, the call guard, the conversions and the result.

Run with the built module on the path and, for the C++ side, the benchmark
program built (cmake -DKESTRONE_BUILD_BENCHMARKS=ON):

    PYTHONPATH=build/dev/python python3 benchmarks/python_curve_cost.py \\
        [build/bench/benchmarks/kestrone_benchmarks]

Each Python figure is the best of several timing runs (the least disturbed
one), less the cost of the timing loop itself; the C++ figure is Google
Benchmark's time per iteration.
"""

import math
import sys

from python_timing import best_seconds, core_ns
from zelmar.termstructures import DiscountCurve, FlatForward, ZeroCurve
from zelmar.time import Date, DayCounter

REFERENCE = Date(2, 1, 2025)
ACT365 = DayCounter.actual365_fixed()


def node_dates():
    """From three months to thirty years, densest at the short end."""
    return [REFERENCE] + [REFERENCE + 90 + (i - 1) * (i - 1) * 13 for i in range(1, 30)]


def node_times(dates):
    return [ACT365.year_fraction(REFERENCE, d) for d in dates]


def curves():
    dates = node_dates()
    times = node_times(dates)
    return {
        "FlatForward": (FlatForward(REFERENCE, 0.03, ACT365), 1.5),
        "DiscountCurveLogLinear30": (
            DiscountCurve(dates, [math.exp(-(0.02 + 0.001 * t) * t) for t in times], ACT365),
            7.3,
        ),
        "ZeroCurveLinear30": (ZeroCurve(dates, [0.02 + 0.001 * t for t in times], ACT365), 7.3),
    }


def best_ns(statement, names, number=300_000, repeat=9):
    return best_seconds(statement, names, number, repeat) * 1e9


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/benchmarks/kestrone_benchmarks"
    core = {name.removesuffix("ThroughHandle"): ns for name, ns in core_ns(program, "ThroughHandle").items()}
    loop = best_ns("pass", {})
    print(f"{'curve.discount(t)':28s} {'Python':>9s} {'C++':>9s} {'overhead':>9s}")
    for name, (curve, t) in curves().items():
        python = best_ns("discount(t)", {"discount": curve.discount, "t": t}) - loop
        line = f"{name:28s} {python:7.1f}ns"
        if name in core:
            line += f" {core[name]:7.1f}ns {python - core[name]:7.1f}ns"
        print(line)
    curve = curves()["FlatForward"][0]
    print()
    for label, statement in [
        ("bound method each time", "curve.discount(t)"),
        ("with extrapolate", "curve.discount(t, False)"),
        ("zero rate", "curve.zero_rate(t)"),
        ("by date", "curve.discount_date(d)"),
    ]:
        names = {"curve": curve, "t": 1.5, "d": Date(2, 7, 2026)}
        print(f"FlatForward, {label:24s} {best_ns(statement, names) - loop:7.1f}ns")
    if not core:
        print(f"\n(no C++ figures: {program} was not found)")


if __name__ == "__main__":
    main()
