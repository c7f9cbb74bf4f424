"""Inflation swaps from Python against the closed forms of the shared market:
the zero-coupon swap's flows and fair rate, the year-on-year swap's legs and
fair figures, and the lazy states both share with every instrument."""

import pytest

import zelmar
from inflation_market import (
    ACT365,
    LAG,
    MF,
    NODE_DATES,
    TARGET,
    TODAY,
    YOY_RATES,
    discount,
    forecast_rpi,
    node_rate,
    nominal_curve,
    rpi_with_fixings,
    settings_on,
    yoy_curve,
    zero_curve,
)
from support import assert_located, notes, run_in_thread
from zelmar.indexes import CpiInterpolationType, YoYInflationIndex, ZeroInflationIndex
from zelmar.instruments import SwapType, YearOnYearInflationSwap, ZeroCouponInflationSwap
from zelmar.pricingengines import DiscountingSwapEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import FlatForward
from zelmar.time import BusinessDayConvention, Date, DateGeneration, Frequency, Period, Schedule

NOMINAL = 1e6
K = 0.025
START, MATURITY = TODAY, Date(16, 3, 2030)  # the maturity is a Saturday
PAYMENT = Date(18, 3, 2030)


def zero_coupon_swap(settings, rpi, swap_type=SwapType.Payer, inflation_convention=None):
    return ZeroCouponInflationSwap(swap_type, NOMINAL, START, MATURITY, TARGET, MF, ACT365, K, rpi, LAG,
                                   CpiInterpolationType.Flat, None, inflation_convention, settings)


def linked_market():
    settings = settings_on()
    rpi = rpi_with_fixings(settings)
    rpi.link_to(zero_curve())
    return settings, rpi


# The swap observes October 2024 (300) and December 2029, forecast off the
# zero curve; T runs 1886 days from 15 January 2025 to the raw maturity.
I1 = forecast_rpi(Date(1, 12, 2029))
T = (MATURITY - START) / 365
FAIR = (I1 / 300) ** (1 / T) - 1


def test_zero_coupon_fair_rate_needs_no_engine():
    settings, rpi = linked_market()
    swap = zero_coupon_swap(settings, rpi)
    assert (I1, T, FAIR) == pytest.approx((341.1363668598855, 1886 / 365, 0.025180542508717508), rel=1e-14)
    assert swap.fair_rate() == pytest.approx(FAIR, rel=1e-13)
    assert swap.obs_date() == swap.inflation_fixing_date() == Date(16, 12, 2029)
    assert swap.maturity_date() == MATURITY
    with pytest.raises(zelmar.ZelmarError) as caught:
        swap.npv()
    assert_located(caught.value, "null pricing engine")
    assert swap.is_calculated() is False
    unlinked = zero_coupon_swap(settings, rpi_with_fixings(settings_on()))
    with pytest.raises(zelmar.ZelmarError) as caught:
        unlinked.fair_rate()
    assert_located(caught.value, "empty Handle cannot be dereferenced")


def test_zero_coupon_legs_with_the_engine():
    settings, rpi = linked_market()
    engine = DiscountingSwapEngine(nominal_curve(), settings)
    d = discount(PAYMENT)
    fixed = NOMINAL * ((1 + K) ** T - 1) * d
    inflation = -NOMINAL * (I1 / 300 - 1) * d
    bps = NOMINAL * ((1 + K + 1e-4) ** T - (1 + K) ** T) * d
    assert (fixed, inflation, bps) == pytest.approx((116526.09433333104, -117411.78560781152, 490.49184302493848),
                                                    rel=1e-12)
    payer = zero_coupon_swap(settings, rpi)
    payer.set_engine(engine)
    assert payer.npv() == pytest.approx(fixed + inflation, rel=1e-10)
    assert payer.fixed_leg_npv() == pytest.approx(fixed, rel=1e-12)
    assert payer.inflation_leg_npv() == pytest.approx(inflation, rel=1e-12)
    assert payer.fixed_leg_bps() == pytest.approx(bps, rel=1e-12)
    receiver = zero_coupon_swap(settings, rpi, SwapType.Receiver)
    receiver.set_engine(engine)
    assert receiver.fixed_leg_bps() == pytest.approx(-bps, rel=1e-12)
    assert receiver.npv() == pytest.approx(-(fixed + inflation), rel=1e-10)
    # Rolled Preceding, the indexed flow pays on Friday 15 March.
    preceding = zero_coupon_swap(settings, rpi, SwapType.Receiver, BusinessDayConvention.Preceding)
    preceding.set_engine(engine)
    assert preceding.inflation_leg_npv() == pytest.approx(NOMINAL * (I1 / 300 - 1) * discount(Date(15, 3, 2030)),
                                                          rel=1e-12)
    assert preceding.inflation_leg_npv() == pytest.approx(117440.74002863370, rel=1e-12)


def test_zero_coupon_linear_observation():
    # Linear reads each observation 15/30 of the way through its month
    # towards the next month's level.
    settings = settings_on(Date(15, 5, 2024))
    rpi = ZeroInflationIndex.uk_rpi(settings)
    for date, level in [(Date(1, 1, 2023), 360.3), (Date(1, 2, 2023), 364.5), (Date(1, 1, 2024), 374.5),
                        (Date(1, 2, 2024), 379.0)]:
        rpi.add_fixing(date, level)
    swap = ZeroCouponInflationSwap(SwapType.Payer, NOMINAL, Date(16, 4, 2023), Date(16, 4, 2024), TARGET, MF, ACT365,
                                   K, rpi, LAG, CpiInterpolationType.Linear, None, None, settings)
    start_level, end_level = 360.3 + 0.5 * (364.5 - 360.3), 374.5 + 0.5 * (379.0 - 374.5)
    assert (start_level, end_level) == pytest.approx((362.4, 376.75), rel=1e-15)
    assert swap.fair_rate() == pytest.approx((end_level / start_level) ** (365 / 366) - 1, rel=1e-13)
    assert swap.fair_rate() == pytest.approx(0.039486832954617328, rel=1e-13)


def test_zero_coupon_refusals():
    settings = settings_on()
    rpi = ZeroInflationIndex.uk_rpi(settings)
    linear = ("inconsistency between swap observation lag {}, interpolated index period 1M and index availability "
              "1M: need (obsLag-index period) >= availLag")
    for interpolation, lag, message in [
        (CpiInterpolationType.Flat, Period(0, "Months"),
         "index tries to observe inflation fixings that do not yet exist: availability lag 1M versus obs lag = 0M"),
        (CpiInterpolationType.Linear, Period(1, "Months"), linear.format("1M")),
        # A lag in days is no whole number of months: refused, not stopped.
        (CpiInterpolationType.Linear, Period(90, "Days"), linear.format("90D")),
    ]:
        with pytest.raises(zelmar.ZelmarError) as caught:
            ZeroCouponInflationSwap(SwapType.Payer, NOMINAL, START, MATURITY, TARGET, MF, ACT365, K, rpi, lag,
                                    interpolation, None, None, settings)
        assert_located(caught.value, message)
    zero_length = ZeroCouponInflationSwap(SwapType.Payer, NOMINAL, START, START, TARGET, MF, ACT365, K, rpi, LAG,
                                          CpiInterpolationType.Flat, None, None, settings)
    rpi.add_fixing(Date(1, 10, 2024), 300.0)
    with pytest.raises(zelmar.ZelmarError) as caught:
        zero_length.fair_rate()
    assert_located(caught.value, "fair rate undefined: zero year fraction from start date (2025-01-15) to maturity "
                                 "(2025-01-15)")
    with pytest.raises(TypeError) as caught:
        ZeroCouponInflationSwap(SwapType.Payer, NOMINAL, START, MATURITY, TARGET, MF, ACT365, K,
                                YoYInflationIndex.from_underlying(rpi), LAG, CpiInterpolationType.Flat, None, None,
                                settings)
    assert any("inflation_index" in note for note in notes(caught.value))


# --- Year-on-year swap -----------------------------------------------------------

FIXED_RATE = 0.022
# Annual periods from 15 January 2025 to 15 January 2030; 15 January 2028 is
# a Saturday, paid Monday 17 January.
ENDS = [Date(15, 1, 2026 + i) for i in range(5)]
PAYS = [Date(17, 1, 2028) if d == Date(15, 1, 2028) else d for d in ENDS]
TAUS = [(end - start) / 365 for start, end in zip([TODAY] + ENDS[:-1], ENDS)]
ANNUITY = NOMINAL * sum(tau * discount(p) for tau, p in zip(TAUS, PAYS))
# Each coupon observes October of the year before its end.
YOY_LEG = NOMINAL * sum(tau * node_rate(Date(1, 10, end.year - 1), YOY_RATES) * discount(p)
                        for tau, p, end in zip(TAUS, PAYS, ENDS))


def year_on_year_swap(settings, index, swap_type=SwapType.Payer, spread=0.0):
    schedule = Schedule(TODAY, Date(15, 1, 2030), Frequency.Annual, TARGET, BusinessDayConvention.Unadjusted,
                        DateGeneration.Backward)
    return YearOnYearInflationSwap(swap_type, NOMINAL, schedule, FIXED_RATE, ACT365, schedule, index, LAG,
                                   CpiInterpolationType.Flat, spread, ACT365, TARGET, MF, settings)


def yoy_market():
    settings = settings_on()
    index = YoYInflationIndex.from_underlying(rpi_with_fixings(settings))
    index.link_to(yoy_curve())
    return settings, index


def test_year_on_year_legs_and_fair_figures():
    assert (YOY_LEG, -FIXED_RATE * ANNUITY) == pytest.approx((98244.62827999949, -100669.92159697498), rel=1e-12)
    settings, index = yoy_market()
    engine = DiscountingSwapEngine(nominal_curve(), settings)
    swap = year_on_year_swap(settings, index, spread=0.0)
    assert (swap.fixed_rate(), swap.spread(), swap.is_calculated()) == (FIXED_RATE, 0.0, False)
    swap.set_engine(engine)
    npv = YOY_LEG - FIXED_RATE * ANNUITY
    assert swap.yoy_leg_npv() == pytest.approx(YOY_LEG, rel=1e-12)
    assert swap.fixed_leg_npv() == pytest.approx(-FIXED_RATE * ANNUITY, rel=1e-12)
    assert swap.npv() == pytest.approx(npv, rel=1e-10)
    assert swap.fair_rate() == pytest.approx(YOY_LEG / ANNUITY, rel=1e-12)
    assert swap.fair_spread() == pytest.approx(FIXED_RATE - YOY_LEG / ANNUITY, rel=1e-10)
    assert (swap.fair_rate(), swap.fair_spread()) == pytest.approx((0.021469986147530047, 0.00053001385246995338),
                                                                   rel=1e-10)
    receiver = year_on_year_swap(settings, index, SwapType.Receiver)
    assert receiver.price(engine) == pytest.approx(-npv, rel=1e-10)
    assert receiver.fair_rate() == pytest.approx(swap.fair_rate(), rel=1e-14)


def test_lazy_states_follow_the_engine_and_the_curve():
    settings, index = yoy_market()
    quote = SimpleQuote(0.03)
    engine = DiscountingSwapEngine(FlatForward.from_quote(TODAY, quote, ACT365), settings)
    swap = year_on_year_swap(settings, index)
    with pytest.raises(zelmar.ZelmarError) as caught:
        swap.fair_rate()
    assert_located(caught.value, "null pricing engine")
    swap.set_engine(engine)
    swap.calculate()
    assert swap.is_calculated()
    snapshot = swap.results()
    first = swap.npv()
    assert snapshot.npv == first
    quote.set_value(0.04)
    assert swap.is_calculated() is False
    moved = swap.npv()
    assert moved != first and snapshot.npv == first
    assert swap.is_calculated()
    swap.set_engine(engine)
    assert swap.is_calculated() is False
    # price always revalues, even on the engine already installed.
    assert swap.price(engine) == swap.npv() == moved
    swap.price(engine)
    assert swap.is_calculated()


def test_relinking_the_index_revalues():
    # link_to tells whatever observes the index: a calculated swap goes stale
    # and revalues off the new curve.
    settings, rpi = linked_market()
    ratio = YoYInflationIndex.from_underlying(rpi)
    ratio.link_to(yoy_curve())
    engine = DiscountingSwapEngine(nominal_curve(), settings)
    cases = [(zero_coupon_swap(settings, rpi), rpi, zelmar.termstructures.InterpolatedZeroInflationCurve),
             (year_on_year_swap(settings, ratio), ratio, zelmar.termstructures.InterpolatedYoYInflationCurve)]
    for swap, index, curve_class in cases:
        first = swap.price(engine)
        index.link_to(curve_class(TODAY, NODE_DATES, [0.02, 0.04], Frequency.Monthly, ACT365))
        assert swap.is_calculated() is False
        assert swap.npv() != pytest.approx(first, rel=1e-6)


def test_swaps_are_bound_to_their_thread():
    settings, rpi = linked_market()
    zero = zero_coupon_swap(settings, rpi)
    yoy = year_on_year_swap(*yoy_market())
    for call, path in [(zero.maturity_date, "zelmar::inflation::PyZeroCouponInflationSwap"),
                       (yoy.spread, "zelmar::inflation::PyYearOnYearInflationSwap")]:
        outcome = run_in_thread(call)
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"
