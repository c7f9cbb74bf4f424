"""What the Python timing scripts share: the best of several timing runs, and
the median figures of the C++ benchmark program."""

import json
import subprocess
import timeit
from pathlib import Path


def best_seconds(statement, names, number, repeat=9):
    """Seconds per run of statement: the least disturbed of several runs."""
    timer = timeit.Timer(statement, globals=names)
    return min(timer.repeat(repeat=repeat, number=number)) / number


def _runs(program, benchmark_filter, options):
    """The JSON runs of the C++ benchmarks that the filter selects."""
    output = subprocess.run(
        [program, f"--benchmark_filter={benchmark_filter}", "--benchmark_format=json", *options],
        capture_output=True, text=True, check=True,
    ).stdout
    return json.loads(output)["benchmarks"]


def _ns(run):
    return run["real_time"] * {"ns": 1.0, "us": 1e3, "ms": 1e6}[run["time_unit"]]


def core_ns(program, benchmark_filter):
    """Median nanoseconds per iteration of the C++ benchmarks that the filter
    selects, by name without the "BM_" prefix; empty when the program is not
    there."""
    if not program or not Path(program).exists():
        return {}
    runs = _runs(program, benchmark_filter,
                 ["--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"])
    return {run["run_name"].removeprefix("BM_"): _ns(run) for run in runs
            if run.get("aggregate_name") == "median"}


def core_best_ns(program, benchmark_filter, repetitions=7):
    """Least nanoseconds per iteration over several repetitions of the C++
    benchmarks that the filter selects, by name without the "BM_" prefix:
    the figure to set beside best_seconds. Empty when the program is not
    there."""
    if not program or not Path(program).exists():
        return {}
    figures = {}
    for run in _runs(program, benchmark_filter, [f"--benchmark_repetitions={repetitions}"]):
        if run.get("run_type") == "iteration":
            name = run["run_name"].removeprefix("BM_")
            figures[name] = min(figures.get(name, float("inf")), _ns(run))
    return figures
