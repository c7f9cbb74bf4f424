"""Curve building from Python, timed against another build of zelmar in the
same run, in microseconds per call.

The market: four Euribor deposits (1W, 1M, 3M, 6M) and 26 annual 30/360
swaps against Euribor 6M (1 to 25 and 30 years) on TARGET, evaluated on 15
January 2024; and 14 ESTR OIS helpers (1M to 30Y, annual). Each figure:

- helpers + curve: the 30 helpers and a `PiecewiseLogLinearDiscount` over
  them, bootstrapped by the first query;
- swap helpers / OIS helpers: the helpers alone;
- bootstrap: a fresh curve over helpers that already exist;
- OIS helpers + curve: the 14 OIS helpers and their curve;
- re-solve: one swap quote moved by 1 bp (up, then back) and the curve
  queried, on the 30 instruments and on 3 deposits + 6 swaps;
- global fit: `PiecewiseYieldCurve(..., "LogLinear", "global")` over the 30
  helpers from scratch, and its re-solve after one quote moves;
- swap NPV: a 10-year swap forecasting and discounting on the 30-instrument
  curve, repriced after a quote moves (which includes the re-solve);
- discount: `curve.discount(t)` on the calculated curve.

Both builds run alternately in child processes, several rounds each; the
figure of a build is the median over rounds of each round's best run.

    python3 benchmarks/python_curve_speed_compare.py BASE_PYTHONPATH NEW_PYTHONPATH [rounds]

e.g. with the base commit built in build/base and the work in build/dev:

    python3 benchmarks/python_curve_speed_compare.py build/base/python build/dev/python 5
"""

import json
import os
import statistics
import subprocess
import sys
import timeit

DEPOSITS = [((1, "Weeks"), 0.0360), ((1, "Months"), 0.0362), ((3, "Months"), 0.0365), ((6, "Months"), 0.0368)]
SWAP_YEARS = list(range(1, 26)) + [30]
OIS_TENORS = [(1, "Months"), (3, "Months"), (6, "Months"), (9, "Months")] + [
    (n, "Years") for n in (1, 2, 3, 4, 5, 7, 10, 15, 20, 30)]


def swap_rate(years):
    return 0.030 + 0.008 * (1.0 - 1.0 / (1.0 + 0.15 * years))


def worker():
    import zelmar
    from zelmar.indexes import Estr, Euribor
    from zelmar.instruments import MakeVanillaSwap
    from zelmar.quotes import SimpleQuote
    from zelmar.termstructures import (DepositRateHelper, OISRateHelper, PiecewiseLogLinearDiscount,
                                       PiecewiseYieldCurve, SwapRateHelper)
    from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Frequency, Period

    today = Date(15, 1, 2024)
    settings = zelmar.Settings()
    settings.set_evaluation_date(today)
    act365 = DayCounter.actual365_fixed()
    euribor6m = Euribor(Period(6, "Months"), None, settings)
    deposit_indexes = [Euribor(Period(*tenor), None, settings) for tenor, _ in DEPOSITS]
    estr = Estr(None, settings)
    target = Calendar.target()
    thirty360 = DayCounter.thirty360_bond_basis()

    deposit_quotes = [SimpleQuote(rate) for _, rate in DEPOSITS]
    swap_quotes = [SimpleQuote(swap_rate(n)) for n in SWAP_YEARS]
    ois_quotes = [SimpleQuote(swap_rate(n if unit == "Years" else n / 12) - 0.002) for n, unit in OIS_TENORS]

    def deposit_helpers(count=4):
        return [DepositRateHelper(q, i) for q, i in zip(deposit_quotes[:count], deposit_indexes[:count])]

    def swap_helpers(years=SWAP_YEARS):
        return [SwapRateHelper(swap_quotes[SWAP_YEARS.index(n)], Period(n, "Years"), target, Frequency.Annual,
                               BusinessDayConvention.ModifiedFollowing, thirty360, euribor6m) for n in years]

    def ois_helpers():
        return [OISRateHelper(2, Period(*tenor), q, estr, 0, BusinessDayConvention.Following, Frequency.Annual,
                              Period(0, "Days"), settings) for q, tenor in zip(ois_quotes, OIS_TENORS)]

    def helpers_and_curve():
        curve = PiecewiseLogLinearDiscount(today, deposit_helpers() + swap_helpers(), act365)
        curve.discount(1.0)
        return curve

    def ois_curve():
        curve = PiecewiseLogLinearDiscount(today, ois_helpers(), act365)
        curve.discount(1.0)

    existing = deposit_helpers() + swap_helpers()

    def bootstrap():
        PiecewiseLogLinearDiscount(today, existing, act365).discount(1.0)

    curve30 = helpers_and_curve()
    small = PiecewiseLogLinearDiscount(today, deposit_helpers(3) + swap_helpers([1, 2, 3, 5, 7, 10]), act365)
    small.discount(1.0)
    moved = swap_quotes[SWAP_YEARS.index(7)]
    base_rate = moved.value()

    def move():
        moved.set_value(base_rate + 0.0001 if moved.value() == base_rate else base_rate)

    def resolve(curve):
        move()
        curve.discount(1.0)

    global_helpers = deposit_helpers() + swap_helpers()

    def global_fit():
        curve = PiecewiseYieldCurve(today, global_helpers, act365, "LogLinear", "global")
        curve.discount(1.0)
        return curve

    global_curve = global_fit()

    forecasting = Euribor(Period(6, "Months"), curve30, settings)
    swap = MakeVanillaSwap(Period(10, "Years"), forecasting, settings, 0.033).build()
    swap.set_engine(curve30, settings)
    swap.npv()

    def swap_npv():
        move()
        swap.npv()

    cases = {
        "helpers + curve, 30": (helpers_and_curve, 20),
        "swap helpers alone, 26": (swap_helpers, 20),
        "OIS helpers alone, 14": (ois_helpers, 20),
        "bootstrap over helpers, 30": (bootstrap, 20),
        "OIS helpers + curve, 14": (ois_curve, 20),
        "re-solve after 1 bp, 30": (lambda: resolve(curve30), 20),
        "re-solve after 1 bp, 9": (lambda: resolve(small), 200),
        "global fit from scratch, 30": (global_fit, 2),
        "global re-solve after 1 bp, 30": (lambda: resolve(global_curve), 2),
        "swap NPV after 1 bp (with re-solve)": (swap_npv, 20),
        "discount(t), calculated": (lambda: curve30.discount(3.7), 20000),
    }
    figures = {}
    for name, (call, number) in cases.items():
        runs = timeit.Timer(call).repeat(repeat=5, number=number)
        figures[name] = min(runs) / number * 1e6
    print(json.dumps(figures))


def run_side(pythonpath):
    env = dict(os.environ, PYTHONPATH=os.path.abspath(pythonpath))
    out = subprocess.run([sys.executable, __file__, "--worker"], env=env, capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def main():
    base, new = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    results = {"base": [], "new": []}
    for _ in range(rounds):
        results["base"].append(run_side(base))
        results["new"].append(run_side(new))
    names = list(results["base"][0])
    print(f"{'case':40s} {'base us':>11s} {'new us':>11s} {'base/new':>9s}")
    for name in names:
        b = statistics.median(r[name] for r in results["base"])
        n = statistics.median(r[name] for r in results["new"])
        print(f"{name:40s} {b:11.2f} {n:11.2f} {b / n:9.2f}")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--worker"]:
        worker()
    else:
        main()
