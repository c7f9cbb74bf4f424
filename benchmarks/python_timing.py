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


def core_ns(program, benchmark_filter):
    """Median nanoseconds per iteration of the C++ benchmarks that the filter
    selects, by name without the "BM_" prefix; empty when the program is not
    there."""
    if not program or not Path(program).exists():
        return {}
    output = subprocess.run(
        [program, f"--benchmark_filter={benchmark_filter}", "--benchmark_format=json", "--benchmark_repetitions=5",
         "--benchmark_report_aggregates_only=true"],
        capture_output=True, text=True, check=True,
    ).stdout
    figures = {}
    for run in json.loads(output)["benchmarks"]:
        if run.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[run["time_unit"]]
        figures[run["run_name"].removeprefix("BM_")] = run["real_time"] * scale
    return figures


def core_best_ns(program, benchmark_filter, repetitions=7):
    """Least nanoseconds per iteration over several repetitions of the C++
    benchmarks that the filter selects, by name without the "BM_" prefix:
    the figure to set beside best_seconds. Empty when the program is not
    there."""
    if not program or not Path(program).exists():
        return {}
    output = subprocess.run(
        [program, f"--benchmark_filter={benchmark_filter}", "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}"],
        capture_output=True, text=True, check=True,
    ).stdout
    figures = {}
    for run in json.loads(output)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[run["time_unit"]]
        name = run["run_name"].removeprefix("BM_")
        figures[name] = min(figures.get(name, float("inf")), run["real_time"] * scale)
    return figures
