"""Cost of a swaption volatility query from Python, in nanoseconds per call.

- constant: `ConstantSwaptionVolatility.volatility(option_tenor, swap_tenor,
  strike)` on a fixed surface of 20% (TARGET, Following, Actual/365 (Fixed)).
- matrix 10x10: the same query on a `SwaptionVolatilityMatrix` of ten option
  tenors (1M to 10Y) by ten swap tenors (1Y to 30Y), at a point inside the
  grid, so the answer is a bilinear interpolation.
- matrix by date: `volatility_date(option_date, swap_length, strike)` on the
  same grid, without the tenor resolution on the calendar.

Each call takes the whole road: argument parsing, the call guard, the two
`Period` (or the `Date`) extractions, the option date's calendar advance and
the core lookup. Run with the built module on the path:

    PYTHONPATH=build/dev/python python3 benchmarks/python_swaptionvol_cost.py

Each figure is the best of several timing runs (the least disturbed one),
less the cost of the timing loop itself.
"""

from python_timing import best_seconds
from zelmar.termstructures import ConstantSwaptionVolatility, SwaptionVolatilityMatrix, VolatilityType
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Period

REFERENCE = Date(15, 1, 2024)
TARGET = Calendar.target()
FOLLOWING = BusinessDayConvention.Following
ACT365 = DayCounter.actual365_fixed()

OPTION_TENORS = [Period(1, "Months"), Period(3, "Months"), Period(6, "Months")] + [
    Period(n, "Years") for n in (1, 2, 3, 4, 5, 7, 10)
]
SWAP_TENORS = [Period(n, "Years") for n in (1, 2, 3, 4, 5, 7, 10, 15, 20, 30)]


def best_ns(statement, names, number=200_000, repeat=9):
    return best_seconds(statement, names, number, repeat) * 1e9


def main():
    constant = ConstantSwaptionVolatility(REFERENCE, TARGET, FOLLOWING, 0.2, ACT365, VolatilityType.ShiftedLognormal)
    grid = [[0.2 + 0.002 * i + 0.001 * j for j in range(10)] for i in range(10)]
    matrix = SwaptionVolatilityMatrix(REFERENCE, TARGET, FOLLOWING, OPTION_TENORS, SWAP_TENORS, grid, ACT365,
                                      VolatilityType.ShiftedLognormal)
    names = {"constant": constant, "matrix": matrix, "option": Period(18, "Months"), "swap": Period(6, "Years"),
             "date": Date(15, 7, 2025)}
    loop = best_ns("pass", {})
    for label, statement in [
        ("constant.volatility(option, swap, k)", "constant.volatility(option, swap, 0.03)"),
        ("matrix 10x10 .volatility(option, swap, k)", "matrix.volatility(option, swap, 0.03)"),
        ("matrix 10x10 .volatility_date(date, 6.0, k)", "matrix.volatility_date(date, 6.0, 0.03)"),
    ]:
        print(f"{label:46s} {best_ns(statement, names) - loop:7.1f}ns")


if __name__ == "__main__":
    main()
