"""Cost of bootstrapping a curve from Python, in microseconds per call.

The market is that of examples/quickstart.py: three Euribor deposits (1, 3
and 6 months) and six swaps (1 to 10 years, annual 30/360 against Euribor
6M on TARGET) over live quotes, evaluated on 15 January 2024.

- build: the nine helpers and a `PiecewiseLogLinearDiscount` over them, and
  the first query, which runs the bootstrap.
- refit: one quote moved and the curve queried, which bootstraps again over
  the same helpers.
- query: `curve.discount(t)` on the calculated curve, the Python call's own
  cost for comparison.
- penalty callback: the same market fitted by the global (least-squares)
  bootstrap, from scratch, with and without a Python penalty function that
  adds no residual; the difference over the number of cost evaluations (one
  call each) is the cost of one call: the interpreter lock, the callback
  depth, two new lists of ten floats, the call and the conversion of its
  empty result.

Run with the built module on the path:

    PYTHONPATH=build/dev/python python3 benchmarks/python_bootstrap_cost.py

Each figure is the best of several timing runs (the least disturbed one).
"""

import zelmar
from python_timing import best_seconds
from zelmar.indexes import Euribor
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import DepositRateHelper, PiecewiseLogLinearDiscount, PiecewiseYieldCurve, SwapRateHelper
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Frequency, Period

TODAY = Date(15, 1, 2024)
DEPOSITS = {1: 0.036, 3: 0.037, 6: 0.038}
SWAPS = {1: 0.035, 2: 0.032, 3: 0.030, 5: 0.029, 7: 0.029, 10: 0.0295}

settings = zelmar.Settings()
settings.set_evaluation_date(TODAY)
euribor = Euribor(Period(6, "Months"), None, settings)
deposit_indexes = {n: Euribor(Period(n, "Months"), None, settings) for n in DEPOSITS}
quotes = [SimpleQuote(rate) for rate in (*DEPOSITS.values(), *SWAPS.values())]


def make_helpers():
    helpers = [DepositRateHelper(q, deposit_indexes[n]) for q, n in zip(quotes, DEPOSITS)]
    helpers += [SwapRateHelper(q, Period(n, "Years"), Calendar.target(), Frequency.Annual,
                               BusinessDayConvention.ModifiedFollowing, DayCounter.thirty360_bond_basis(), euribor)
                for q, n in zip(quotes[3:], SWAPS)]
    return helpers


def build():
    curve = PiecewiseLogLinearDiscount(TODAY, make_helpers(), DayCounter.actual365_fixed())
    curve.discount(1.0)
    return curve


curve = build()
moved = quotes[6]


def refit():
    moved.set_value(0.029 if moved.value() != 0.029 else 0.0291)
    curve.discount(1.0)


names = {"build": build, "refit": refit, "curve": curve}
print(f"build and bootstrap, 9 helpers: {best_seconds('build()', names, 20) * 1e6:9.1f} us")
print(f"refit after one quote change:   {best_seconds('refit()', names, 20) * 1e6:9.1f} us")
print(f"curve.discount(t), calculated:  {best_seconds('curve.discount(1.0)', names, 20000) * 1e6:9.3f} us")

global_helpers = make_helpers()


def global_fit(penalty=None):
    curve = PiecewiseYieldCurve(TODAY, global_helpers, DayCounter.actual365_fixed(), bootstrap="global",
                                additional_penalties=penalty)
    curve.discount(1.0)


calls = []
global_fit(lambda times, data: calls.append(None) or [])
names = {"global_fit": global_fit, "nothing": lambda times, data: []}
plain = best_seconds("global_fit()", names, 10)
with_penalty = best_seconds("global_fit(nothing)", names, 10)
print(f"global fit, no penalty:         {plain * 1e6:9.1f} us")
print(f"global fit, Python penalty:     {with_penalty * 1e6:9.1f} us ({len(calls)} calls)")
print(f"one penalty callback:           {(with_penalty - plain) / len(calls) * 1e6:9.3f} us")
