"""Cost of credit queries, valuations and bootstraps from Python, against a
curve query and a swap valuation in the same run and against the same work
in C++ (benchmarks/credit_benchmark.cpp).

- `survival_probability(t)` on a FlatHazardRate and on a calculated 6-node
  PiecewiseDefaultCurve, next to `FlatForward.discount(t)`.
- `CreditDefaultSwap.npv()` on a calculated contract, next to
  `VanillaSwap.npv()`.
- `set_value` on the hazard quote and `npv()` of a 5-year contract on the
  mid-point engine; C++: `BM_MidPointCdsRevaluation5Y`.
- Six ISDA spread helpers built and bootstrapped, and a refit after one
  quote moved; C++: `BM_CdsBootstrapColdIsda6`, `BM_CdsBootstrapWarmIsda6`.

Run with the built module on the path and, for the C++ side, the benchmark
program built (cmake -DKESTRONE_BUILD_BENCHMARKS=ON):

    PYTHONPATH=build/dev/python python3 benchmarks/python_credit_cost.py \\
        [build/bench/benchmarks/kestrone_benchmarks]

Each Python figure is the best of several timing runs, less the cost of the
timing loop itself; the C++ figure is Google Benchmark's median.
"""

import sys

import zelmar
from python_timing import best_seconds, core_ns
from zelmar.indexes import Euribor
from zelmar.instruments import MakeCreditDefaultSwap, MakeVanillaSwap, PricingModel
from zelmar.pricingengines import MidPointCdsEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import FlatForward, FlatHazardRate, PiecewiseDefaultCurve, SpreadCdsHelper
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period

TODAY = Date(20, 3, 2024)
ACT365 = DayCounter.actual365_fixed()
TENORS = (1, 2, 3, 5, 7, 10)


def best(statement, names, number):
    return best_seconds(statement, names, number, repeat=7)


def isda_curve(settings, discount, quotes):
    helpers = [SpreadCdsHelper.with_terms(quote, Period(years, "Years"), 1, Calendar.weekends_only(),
                                          Frequency.Quarterly, BusinessDayConvention.Following, DateGeneration.CDS,
                                          DayCounter.actual360(), 0.4, discount, settings, model=PricingModel.Isda)
               for years, quote in zip(TENORS, quotes)]
    curve = PiecewiseDefaultCurve(TODAY, helpers, ACT365)
    curve.calculate()
    return curve


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/benchmarks/kestrone_benchmarks"
    core = core_ns(program, "^BM_(MidPointCdsRevaluation5Y|CdsBootstrapColdIsda6|CdsBootstrapWarmIsda6)$")
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    discount = FlatForward(TODAY, 0.03, ACT365)
    hazard = SimpleQuote(0.02)
    flat = FlatHazardRate(TODAY, hazard, ACT365)
    quotes = [SimpleQuote(0.0100 + 0.0005 * i) for i in range(len(TENORS))]
    piecewise = isda_curve(settings, discount, quotes)
    contract = MakeCreditDefaultSwap(Date(20, 3, 2029), 0.01, settings).build()
    contract.set_engine(MidPointCdsEngine(flat, 0.4, discount, settings))
    contract.npv()
    swap = MakeVanillaSwap(Period(10, "Years"), Euribor.six_months(discount, settings), settings).build()
    swap.set_engine(discount, settings)
    swap.npv()
    loop = best("pass", {}, 1_000_000)

    def ns(statement, names, number=300_000):
        return (best(statement, names, number) - loop) * 1e9

    print(f"{'per call':44s} {'Python':>10s}")
    for label, statement, names in [
        ("FlatForward.discount(t)", "f(t)", {"f": discount.discount, "t": 1.5}),
        ("FlatHazardRate.survival_probability(t)", "f(t)", {"f": flat.survival_probability, "t": 1.5}),
        ("PiecewiseDefaultCurve.survival_probability(t)", "f(t)", {"f": piecewise.survival_probability, "t": 1.5}),
        ("calculated VanillaSwap.npv()", "f()", {"f": swap.npv}),
        ("calculated CreditDefaultSwap.npv()", "f()", {"f": contract.npv}),
    ]:
        print(f"{label:44s} {ns(statement, names):8.1f}ns")

    print(f"\n{'per call':44s} {'Python':>10s} {'C++':>10s}")
    state = {"h": 0.02}

    def revalue():
        state["h"] = 0.045 - state["h"]
        hazard.set_value(state["h"])
        return contract.npv()

    def refit():
        quotes[3].set_value(0.0235 - quotes[3].value())
        piecewise.calculate()

    for label, function, cpp, number in [
        ("hazard set_value + npv() (mid-point 5Y)", revalue, "MidPointCdsRevaluation5Y", 2_000),
        ("6 ISDA helpers built and bootstrapped", lambda: isda_curve(settings, discount, quotes),
         "CdsBootstrapColdIsda6", 50),
        ("refit after one quote moved", refit, "CdsBootstrapWarmIsda6", 100),
    ]:
        python = (best("f()", {"f": function}, number) - loop) * 1e6
        line = f"{label:44s} {python:8.2f}us"
        if cpp in core:
            line += f" {core[cpp] / 1e3:8.2f}us"
        print(line)
    if not core:
        print(f"\n(no C++ figures: {program} was not found)")


if __name__ == "__main__":
    main()
