"""Overnight-indexed swaps from MakeOis, against the closed forms of a flat
curve: daily compounding of the overnight forwards telescopes, so a one-period
overnight coupon pays P(s)/P(e) - 1 on its forwarding curve."""

import pytest

import zelmar
from support import RATE, TODAY, assert_located, discount, market, notes, run_in_thread
from zelmar.indexes import Estr
from zelmar.instruments import MakeOis, OvernightIndexedSwap
from zelmar.termstructures import FlatForward, RateAveraging
from zelmar.time import Date, DayCounter, Period

# The 1-year swap at spot from Monday 15 January 2024: ESTR settles two
# TARGET days on, Wednesday 17 January; one annual period to Friday
# 17 January 2025, 366 days on the index's Actual/360.
START, END = Date(17, 1, 2024), Date(17, 1, 2025)
TAU = 366 / 360


def floating(rate=RATE):
    return discount(START, rate) / discount(END, rate) - 1


def test_par_swap_against_the_closed_form():
    settings, curve = market()
    swap = MakeOis(Period(1, "Years"), Estr(curve, settings), settings).build()
    assert isinstance(swap, OvernightIndexedSwap)
    assert swap.fixed_rate() == pytest.approx(floating() / TAU, rel=1e-12)
    assert abs(swap.npv()) < 1e-12
    assert swap.fair_rate() == pytest.approx(floating() / TAU, rel=1e-12)
    assert swap.nominal() == 1.0
    assert swap.is_calculated()
    assert swap.results().npv == swap.npv()


def test_a_given_rate_is_kept_and_valued_off_market():
    settings, curve = market()
    estr = Estr(curve, settings)
    rate = 0.05
    swap = MakeOis(Period(1, "Years"), estr, settings, fixed_rate=rate, nominal=100.0).build()
    assert swap.fixed_rate() == rate
    assert swap.nominal() == 100.0
    assert not swap.is_calculated()
    # A payer swap: the overnight leg received, the fixed leg paid, both at the end.
    assert swap.npv() == pytest.approx(100.0 * (floating() - rate * TAU) * discount(END), rel=1e-12)
    assert swap.fair_rate() == pytest.approx(floating() / TAU, rel=1e-12)

    # Two TARGET days of payment lag move both payments from Friday
    # 17 January to Tuesday 21 January 2025; the accruals stay.
    lagged = MakeOis(Period(1, "Years"), estr, settings, fixed_rate=rate, payment_lag=2).build()
    assert lagged.npv() == pytest.approx((floating() - rate * TAU) * discount(Date(21, 1, 2025)), rel=1e-12)

    # Another discounting curve: the overnight coupon still forecasts on the index's.
    other = FlatForward(TODAY, 0.05, DayCounter.actual365_fixed())
    discounted = MakeOis(Period(1, "Years"), estr, settings, fixed_rate=rate,
                         discounting_term_structure=other).build()
    assert discounted.npv() == pytest.approx((floating() - rate * TAU) * discount(END, 0.05), rel=1e-12)
    # price() replaces the engine by one on the curve it is given.
    assert discounted.price(curve, settings) == pytest.approx(swap.npv() / 100.0, rel=1e-12)


def test_simple_averaging_and_the_fixed_day_count_reach_the_swap():
    settings, curve = market()
    estr = Estr(curve, settings)
    compound = MakeOis(Period(1, "Years"), estr, settings, averaging_method=RateAveraging.Compound).build()
    assert compound.fixed_rate() == pytest.approx(floating() / TAU, rel=1e-12)
    # Averaging the daily forwards pays less than compounding them.
    simple = MakeOis(Period(1, "Years"), estr, settings, averaging_method=RateAveraging.Simple).build()
    assert simple.fixed_rate() < compound.fixed_rate()
    assert abs(simple.npv()) < 1e-12
    # On Actual/365 (Fixed) the same fixed amount needs 360/365 of the rate.
    act365 = MakeOis(Period(1, "Years"), estr, settings,
                     fixed_leg_day_count=DayCounter.actual365_fixed()).build()
    assert act365.fixed_rate() == pytest.approx(floating() / (366 / 365), rel=1e-12)


def test_the_builder_needs_an_evaluation_date():
    settings = zelmar.Settings()
    builder = MakeOis(Period(1, "Years"), Estr(FlatForward(TODAY, RATE, DayCounter.actual365_fixed()), settings),
                      settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        builder.build()
    assert_located(caught.value, "no evaluation date set: MakeOIS needs a reference date to derive the start date")


@pytest.mark.parametrize("argument, value", [("payment_lag", 2.5), ("averaging_method", 1),
                                             ("overnight_index", None), ("discounting_term_structure", 0.03)])
def test_argument_type_errors_name_the_argument(argument, value):
    settings, curve = market()
    arguments = {"swap_tenor": Period(1, "Years"), "overnight_index": Estr(curve, settings), "settings": settings,
                 argument: value}
    with pytest.raises(TypeError) as caught:
        MakeOis(**arguments)
    assert notes(caught.value) == [f"while processing '{argument}'"]


def test_payment_lag_beyond_32_bits_is_refused_and_a_negative_lag_never_pays_early():
    settings, curve = market()
    estr = Estr(curve, settings)
    for lag in (2**31, -2**31 - 1, 2**64):
        with pytest.raises(OverflowError) as caught:
            MakeOis(Period(1, "Years"), estr, settings, payment_lag=lag)
        assert notes(caught.value) == ["while processing 'payment_lag'"]
    with pytest.raises(zelmar.ZelmarError) as caught:
        MakeOis(Period(1, "Years"), estr, settings, fixed_rate=0.03, payment_lag=-1).build()
    assert_located(caught.value, "Payment date cannot be earlier than accrual end date")


def test_each_build_is_an_independent_swap_bound_to_its_thread():
    settings, curve = market()
    builder = MakeOis(Period(1, "Years"), Estr(curve, settings), settings, fixed_rate=0.05)
    first, second = builder.build(), builder.build()
    assert first is not second
    # Re-pricing one swap on another curve leaves the other's engine alone.
    other = FlatForward(TODAY, 0.05, DayCounter.actual365_fixed())
    assert second.price(other, settings) == pytest.approx((floating() - 0.05 * TAU) * discount(END, 0.05), rel=1e-12)
    assert first.npv() == pytest.approx((floating() - 0.05 * TAU) * discount(END), rel=1e-12)
    with pytest.raises(TypeError):
        MakeOis.__new__(MakeOis).build()
    with pytest.raises(TypeError):
        first.price(None, settings)
    error = run_in_thread(first.npv)["error"]
    assert type(error) is zelmar.ZelmarStop
    assert str(error) == "zelmar::ois::PyOvernightIndexedSwap is unsendable, but sent to another thread"
