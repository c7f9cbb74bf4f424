"""Bootstrapped curves that cannot meet their quotes raise instead of
answering, and the same quotes always give the same curve, whatever the
quotes held before.

The market is the deposit-and-swap strip of test_bootstrap: Euribor deposits
of 1M, 3M and 6M at 3.6, 3.7 and 3.8 %, annual swaps of 1, 2, 3, 5, 7 and 10
years at 3.5, 3.2, 3.0, 2.9, 2.9 and 2.95 %. Quote 7 is the 7-year swap,
whose pillar is 17 January 2031; quote 8 the 10-year one (17 January 2034).
"""

import re

import pytest
import zelmar
from support import ACT365, TODAY
from test_bootstrap import DEPOSITS, SWAPS, THIRTY360, Market
from zelmar.termstructures import (
    IterativeBootstrapOptions,
    PiecewiseConvexMonotoneForward,
    PiecewiseCubicZero,
    PiecewiseFlatForward,
    PiecewiseLinearForward,
    PiecewiseLinearZero,
    PiecewiseLogLinearDiscount,
    PiecewiseYieldCurve,
    Pillar,
    SwapRateHelper,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, Frequency, Period

RATES = [rate for _, rate, _ in DEPOSITS] + [rate for _, rate in SWAPS]
# Every quote implies a positive forward but the 3M deposit's, which needs a
# negative one between the 1M and 3M pillars.
NEGATIVE_FORWARD = [0.005, -0.005, 0.003] + [0.003] * 6
NUMBER = r"-?[0-9.]+"


def quotes(market):
    return market.deposit_quotes + market.swap_quotes


def set_quotes(market, values):
    for quote, value in zip(quotes(market), values):
        quote.set_value(value)


def worst_quote_error(market):
    return max(abs(helper.quote_error()) for helper in market.helpers)


def raises_located(pattern, query):
    with pytest.raises(zelmar.ZelmarError) as error:
        query()
    assert re.fullmatch(r"[\w/.]+\.cpp:\d+: " + pattern, str(error.value)), str(error.value)


def global_missed(pillar):
    return (f"global bootstrap missed the quote of the helper with pillar {pillar} by {NUMBER} "
            r"\(accuracy 0\.000000000001\)")


BOOTSTRAP_FAILED = (rf"bootstrap failed at pillar \d{{4}}-\d\d-\d\d \(maturity \d{{4}}-\d\d-\d\d\): quote error "
                    rf"{NUMBER} at node value {NUMBER} does not vanish within {NUMBER} of it")

KINDS = {
    "LogLinear": lambda helpers: PiecewiseYieldCurve(TODAY, helpers, ACT365, "LogLinear"),
    "Linear": lambda helpers: PiecewiseYieldCurve(TODAY, helpers, ACT365, "Linear"),
    "Cubic": lambda helpers: PiecewiseYieldCurve(TODAY, helpers, ACT365, "Cubic"),
    "LinearZero": lambda helpers: PiecewiseLinearZero(TODAY, helpers, ACT365),
    "CubicZero": lambda helpers: PiecewiseCubicZero(TODAY, helpers, ACT365),
    "LinearForward": lambda helpers: PiecewiseLinearForward(TODAY, helpers, ACT365),
    "FlatForward": lambda helpers: PiecewiseFlatForward(TODAY, helpers, ACT365),
    "ConvexMonotone": lambda helpers: PiecewiseConvexMonotoneForward(TODAY, helpers, ACT365),
    "LocalConvexMonotone": lambda helpers: PiecewiseConvexMonotoneForward(TODAY, helpers, ACT365, "local"),
    "GlobalLogLinear": lambda helpers: PiecewiseYieldCurve(TODAY, helpers, ACT365, "LogLinear", "global"),
    "GlobalLinear": lambda helpers: PiecewiseYieldCurve(TODAY, helpers, ACT365, "Linear", "global"),
}
PILLARS = [Date(19, 2, 2024), Date(17, 4, 2024), Date(17, 7, 2024), Date(17, 1, 2025), Date(19, 1, 2026),
           Date(18, 1, 2027), Date(17, 1, 2029), Date(17, 1, 2031), Date(17, 1, 2034)]


def discount_factors(curve):
    """The curve at its pillars, or None when its fit raises."""
    try:
        return [curve.discount_date(date) for date in PILLARS]
    except zelmar.ZelmarError:
        return None


@pytest.mark.parametrize("kind", list(KINDS))
def test_every_kind_answers_the_fresh_curve_or_raises_after_far_moves(kind):
    market = Market()
    curve = KINDS[kind](market.helpers)
    assert discount_factors(curve) is not None
    for value in (0.20, 0.029, 0.50, 0.029, -0.05, 0.029):
        market.swap_quotes[4].set_value(value)
        answered = discount_factors(curve)
        if answered is not None:
            assert worst_quote_error(market) < 1e-10, (kind, value)
        # A fresh curve on a market of its own, last, as it relinks its helpers.
        other = Market()
        other.swap_quotes[4].set_value(value)
        expected = discount_factors(KINDS[kind](other.helpers))
        assert (answered is None) == (expected is None), (kind, value)
        if answered is not None:
            assert answered == pytest.approx(expected, abs=1e-14, rel=0), (kind, value)


def lagged_swaps(market):
    """The market's helpers with each swap's node 90 days before its end:
    the swaps then price off the curve past their own nodes."""
    swaps = [SwapRateHelper(quote, Period(years, "Years"), Calendar.target(), Frequency.Annual,
                            BusinessDayConvention.ModifiedFollowing, THIRTY360, market.euribor,
                            pillar=Pillar.CustomDate, custom_pillar_date=swap.latest_relevant_date() - 90)
             for quote, (years, _), swap in zip(market.swap_quotes, SWAPS, market.swaps)]
    return market.deposits + swaps


def test_a_fit_that_repeats_its_passes_answers_the_fresh_curve_after_its_quotes_move():
    market = Market()
    helpers = lagged_swaps(market)
    dates = [helper.pillar_date() for helper in helpers]
    curve = PiecewiseYieldCurve(TODAY, helpers, ACT365, "LogLinear")
    curve.discount(1.0)
    for value in (0.035, 0.029, 0.0291, 0.029):
        market.swap_quotes[4].set_value(value)
        answered = [curve.discount_date(date) for date in dates]
        other = Market()
        other.swap_quotes[4].set_value(value)
        fresh = PiecewiseYieldCurve(TODAY, lagged_swaps(other), ACT365, "LogLinear")
        assert answered == pytest.approx([fresh.discount_date(date) for date in dates], abs=1e-14, rel=0), value


def test_the_global_fit_raises_at_a_stationary_point_that_misses_and_starts_cold_after():
    market = Market()
    curve = PiecewiseYieldCurve(TODAY, market.helpers, ACT365, "Linear", "global")
    curve.discount(5.0)
    # No curve meets a 7-year swap at 20 % between 2.9 % and 2.95 %.
    market.swap_quotes[4].set_value(0.20)
    raises_located(global_missed("2031-01-17"), lambda: curve.discount(5.0))
    # The next query fits again, and raises again.
    raises_located(global_missed("2031-01-17"), lambda: curve.discount(5.0))
    # Back to 2.9 %: the fit does not start from the failed one's nodes.
    market.swap_quotes[4].set_value(0.029)
    fresh = PiecewiseYieldCurve(TODAY, Market().helpers, ACT365, "Linear", "global")
    assert curve.discount_date(Date(15, 1, 2031)) == pytest.approx(fresh.discount_date(Date(15, 1, 2031)),
                                                                   abs=1e-14)
    assert worst_quote_error(market) < 1e-12
    # A 10-year quote at 50 % misses too; the way back gives the fresh curve.
    market.swap_quotes[5].set_value(0.50)
    raises_located(global_missed("2034-01-17"), lambda: curve.discount_date(Date(17, 1, 2034)))
    market.swap_quotes[5].set_value(0.0295)
    assert curve.discount_date(Date(15, 1, 2031)) == pytest.approx(fresh.discount_date(Date(15, 1, 2031)),
                                                                   abs=1e-14)

    loglinear = PiecewiseYieldCurve(TODAY, market.helpers, ACT365, "LogLinear", "global")
    market.swap_quotes[4].set_value(0.50)
    raises_located(global_missed("2031-01-17"), lambda: loglinear.discount(5.0))


def test_the_iterative_fit_raises_where_the_root_misses_its_quote():
    market = Market()
    set_quotes(market, NEGATIVE_FORWARD)
    loglinear = PiecewiseLogLinearDiscount(TODAY, market.helpers, ACT365)
    loglinear.discount(1.0)
    assert worst_quote_error(market) < 1e-14
    # Held positive, the convex-monotone forwards cannot meet the quotes,
    # cold or after other quotes.
    convex = PiecewiseConvexMonotoneForward(TODAY, market.helpers, ACT365)
    raises_located(BOOTSTRAP_FAILED, lambda: convex.discount(1.0))
    market.deposit_quotes[0].set_value(0.50)
    convex.discount(1.0)
    market.deposit_quotes[0].set_value(0.005)
    raises_located(BOOTSTRAP_FAILED, lambda: convex.discount(1.0))
    # dont_throw answers all the same.
    options = IterativeBootstrapOptions(dont_throw=True)
    lenient = PiecewiseConvexMonotoneForward(TODAY, market.helpers, ACT365, iterative_options=options)
    assert 0.0 < lenient.discount(1.0) < 1.0


def test_the_local_fit_passes_over_its_windows_until_the_quotes_are_met():
    market = Market()
    set_quotes(market, [0.08, 0.0797039, 0.0827120, 0.08, 0.08, 0.0760070, 0.0757125, 0.0799390, 0.0794585])
    local = PiecewiseConvexMonotoneForward(TODAY, market.helpers, ACT365, "local")
    nodes = local.data()
    assert worst_quote_error(market) < 1e-13
    iterative = PiecewiseConvexMonotoneForward(TODAY, market.helpers, ACT365)
    assert nodes == pytest.approx(iterative.data(), abs=1e-12, rel=0)

    set_quotes(market, NEGATIVE_FORWARD)
    raises_located(BOOTSTRAP_FAILED, lambda: local.discount(1.0))


HELD = ("helper with pillar 2024-02-19 is being fitted by another curve; curves that share helpers cannot be "
        "calculated inside each other's fit")


def test_a_curve_queried_inside_the_fit_of_another_on_the_same_helpers_raises():
    market = Market()
    other = PiecewiseLogLinearDiscount(TODAY, market.helpers, ACT365)
    curve = PiecewiseYieldCurve(TODAY, market.helpers, ACT365, "LogLinear", "global",
                                additional_penalties=lambda times, data: (other.discount(1.0), [])[1])
    with pytest.raises(zelmar.ZelmarError) as error:
        curve.discount(5.0)
    assert "additional_penalties callback failed: ZelmarError: " in str(error.value)
    assert str(error.value).endswith(HELD)
    # One after the other, curves share their helpers as before.
    fresh = PiecewiseYieldCurve(TODAY, Market().helpers, ACT365, "LogLinear", "global")
    other.discount(1.0)
    assert curve.discount(5.0) == pytest.approx(fresh.discount(5.0), abs=1e-14)
    assert worst_quote_error(market) < 1e-12
    assert other.discount(2.0) > 0.0


def test_a_global_fit_that_leaves_a_discount_factor_at_zero_raises():
    # Every helper's pillar is before the reference date, so the one node is
    # the extra date's, and its only residual is its discount factor to the
    # power 0.001: a Gauss-Newton step lowers the node's log by 1000, past
    # where exp underflows to zero.
    market = Market()
    curve = PiecewiseYieldCurve(Date(15, 1, 2035), market.helpers, ACT365, "Linear", "global",
                                additional_dates=lambda: [Date(15, 1, 2036)],
                                additional_penalties=lambda times, data: [data[-1] ** 0.001])
    raises_located("global bootstrap gave the discount factor 0 at 2036-01-15, not finite and positive",
                   lambda: curve.discount(0.5))
