"""Cost of one Python call into zelmar, per kind of call, in nanoseconds.

Run with the built module on the path:

    PYTHONPATH=build/dev/python python3 benchmarks/python_call_cost.py

Each figure is the best of several timing runs (the least disturbed one),
so that two builds can be compared on the same machine.
"""

import timeit

from zelmar.time import Calendar, Date, DayCounter, Period

SETUP = {
    "Date": Date,
    "DayCounter": DayCounter,
    "d": Date(15, 6, 2024),
    "e": Date(15, 9, 2024),
    "p": Period(3, "Months"),
    "cal": Calendar.target(),
    "dc": DayCounter.actual360(),
}

CASES = [
    ("getter           d.year", "d.year"),
    ("method, 1 wrapped cal.is_business_day(d)", "cal.is_business_day(d)"),
    ("method, 2 wrapped dc.year_fraction(d, e)", "dc.year_fraction(d, e)"),
    ("comparison       d == e", "d == e"),
    ("comparison       d == None", "d == None"),
    ("arithmetic       d + 1", "d + 1"),
    ("constructor      Date(15, 6, 2024)", "Date(15, 6, 2024)"),
    ("static method    DayCounter.actual360()", "DayCounter.actual360()"),
]


def best_ns(statement, number=200_000, repeat=7):
    timer = timeit.Timer(statement, globals=SETUP)
    return min(timer.repeat(repeat=repeat, number=number)) / number * 1e9


def main():
    for label, statement in CASES:
        try:
            print(f"{label:45s} {best_ns(statement):7.1f} ns")
        except Exception as error:  # a call the build does not support yet
            print(f"{label:45s} {type(error).__name__}: {error}")


if __name__ == "__main__":
    main()
