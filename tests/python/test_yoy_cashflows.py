"""Year-on-year inflation legs from Python: the replay of the leg's options
on each build, the plain coupons and their accessors, capped and floored
coupons priced by the three optionlet pricers against their closed forms,
and the thread rule."""

import math

import pytest

import zelmar
from inflation_market import NODE_DATES, YOY_RATES, node_rate
from support import assert_located, notes, run_in_thread
from yoy_option_market import (
    ACT365,
    DISCOUNTS,
    FLAT,
    LAG,
    NOMINAL,
    PAYS,
    TARGET,
    THIRTY360,
    TIMES,
    TODAY,
    Market,
    annual_schedule,
    bachelier,
    black,
    constant_volatility,
    unit_displaced,
)
from zelmar.cashflows import (
    CappedFlooredYoYInflationCoupon,
    Leg,
    YoYInflationCoupon,
    YoYInflationLeg,
    YoYInflationOptionletCouponPricer,
    npv,
)
from zelmar.indexes import YoYInflationIndex
from zelmar.termstructures import InterpolatedYoYInflationCurve
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period, Schedule


@pytest.fixture
def market():
    return Market()


def leg(market, end=Date(15, 1, 2030), **options):
    options.setdefault("notional", NOMINAL)
    return YoYInflationLeg(annual_schedule(end), TARGET, market.index, LAG, FLAT, THIRTY360, **options)


THREE_YEARS = Date(15, 1, 2028)


# --- Replaying the options ---------------------------------------------------------------

def test_lists_win_over_scalars_and_absent_options_keep_defaults(market):
    for options, field, expected in [
        (dict(notional=100.0, notionals=[50.0, 60.0]), "nominal", [50.0, 60.0, 60.0]),
        (dict(gearing=2.0, gearings=[]), "gearing", [1.0, 1.0, 1.0]),
        (dict(gearing=2.0), "gearing", [2.0, 2.0, 2.0]),
        (dict(spread=0.01, spreads=[0.002, 0.003]), "spread", [0.002, 0.003, 0.003]),
        (dict(spread=0.01, spreads=[]), "spread", [0.0, 0.0, 0.0]),
        (dict(), "fixing_days", [0, 0, 0]),
        (dict(fixing_days=None, gearing=None), "gearing", [1.0, 1.0, 1.0]),
    ]:
        coupons = leg(market, THREE_YEARS, **options).coupons()
        assert [getattr(c, field)() for c in coupons] == expected, options


def test_build_refusals_come_from_every_build(market):
    for options, message in [
        (dict(notional=None), "no notional given"),
        (dict(notional=100.0, notionals=[]), "no notional given"),
        (dict(notionals=[1.0, 2.0, 3.0, 4.0]), "too many notionals (4), only 3 required"),
        (dict(gearings=[1.0] * 4), "too many gearings (4), only 3 required"),
        (dict(spreads=[0.0] * 5), "too many spreads (5), only 3 required"),
        # The lengths of caps and floors are checked by coupons() too.
        (dict(caps=[0.03] * 4), "too many caps (4), only 3 required"),
        (dict(floors=[0.01] * 4), "too many floors (4), only 3 required"),
    ]:
        described = leg(market, THREE_YEARS, **options)  # construction checks no value
        pricer = YoYInflationOptionletCouponPricer.black(constant_volatility(market.settings))
        for build in (described.coupons, described.build, lambda: described.capped_floored_coupons(pricer)):
            for _ in range(2):
                with pytest.raises(zelmar.ZelmarError) as caught:
                    build()
                assert_located(caught.value, message)


def test_argument_conversions(market):
    with pytest.raises(OverflowError) as caught:
        leg(market, fixing_days=-1)
    assert any("fixing_days" in note for note in notes(caught.value))
    with pytest.raises(zelmar.ZelmarError) as caught:
        leg(market, fixing_days=2 ** 31)
    assert str(caught.value) == "fixing_days (2147483648) is beyond the largest day count (2147483647)"
    assert [c.fixing_days() for c in leg(market, THREE_YEARS, fixing_days=7).coupons()] == [7] * 3
    schedule = annual_schedule()
    for options, name in [
        (dict(interpolation=0), "interpolation"),
        (dict(notionals="1"), "notionals"),
        (dict(payment_adjustment=1), "payment_adjustment"),
        (dict(caps=[0.03, "x"]), "caps"),
        (dict(index=market.nominal), "index"),
    ]:
        arguments = dict(schedule=schedule, payment_calendar=TARGET, index=market.index, observation_lag=LAG,
                         interpolation=FLAT, payment_day_counter=THIRTY360, notional=NOMINAL)
        arguments.update(options)
        with pytest.raises(TypeError) as caught:
            YoYInflationLeg(**arguments)
        assert any(name in note for note in notes(caught.value)), (name, notes(caught.value))


# --- Plain coupons -----------------------------------------------------------------------

def test_coupon_accessors(market):
    coupons = leg(market, fixing_days=2, payment_adjustment=None).coupons()
    assert [type(c) for c in coupons] == [YoYInflationCoupon] * 5
    assert [c.date() for c in coupons] == PAYS
    assert [(c.accrual_start_date(), c.accrual_end_date()) for c in coupons] == [
        (Date(15, 1, 2025 + i), Date(15, 1, 2026 + i)) for i in range(5)]
    # The period end less three months, less two calendar days.
    assert [c.fixing_date() for c in coupons] == [Date(13, 10, 2025 + i) for i in range(5)]
    first, third = coupons[0], coupons[2]
    assert (third.date(), third.fixing_date()) == (Date(17, 1, 2028), Date(13, 10, 2027))
    assert (first.rate(), first.amount(), first.index_fixing()) == pytest.approx((0.025, 25000.0, 0.025), rel=1e-15)
    assert (first.nominal(), first.accrual_period(), first.gearing(), first.spread()) == (NOMINAL, 1.0, 1.0, 0.0)
    assert (first.observation_lag(), first.interpolation(), first.fixing_days()) == (LAG, FLAT, 2)
    assert first.day_counter() == THIRTY360 and first.day_counter() != ACT365
    assert repr(first) == "YoYInflationCoupon(2025-01-15, 2026-01-15)"
    assert repr(coupons[-1]) == "YoYInflationCoupon(2029-01-15, 2030-01-15)"
    no_days = leg(market).coupons()
    assert no_days[0].fixing_date() == Date(15, 10, 2025)
    # Preceding pays the Saturday 15 January 2028 on the Friday before.
    assert leg(market, payment_adjustment=BusinessDayConvention.Preceding).coupons()[2].date() == Date(14, 1, 2028)


def test_rates_follow_the_index_curve_at_the_accrual_end(market):
    sloped = InterpolatedYoYInflationCurve(TODAY, NODE_DATES, YOY_RATES, Frequency.Monthly, ACT365)
    coupons = leg(market, gearings=[2.0, 1.5], spread=0.001).coupons()
    market.index.link_to(sloped)
    for coupon, gearing, end_year in zip(coupons, [2.0, 1.5, 1.5, 1.5, 1.5], range(2026, 2031)):
        # Each observes October of the year before its accrual end, at the start of the month.
        fixing = node_rate(Date(1, 10, end_year - 1), YOY_RATES)
        assert coupon.index_fixing() == pytest.approx(fixing, rel=1e-14)
        assert coupon.rate() == pytest.approx(gearing * fixing + 0.001, rel=1e-14)
        assert coupon.amount() == pytest.approx(NOMINAL * (gearing * fixing + 0.001), rel=1e-14)


def test_built_leg_is_the_coupons_as_flows(market):
    flows = leg(market).build()
    assert type(flows) is Leg and len(flows) == 5
    assert [f.amount() for f in flows] == pytest.approx([25000.0] * 5, rel=1e-15)
    # Each pays 2.5 % of the notional on its payment date.
    assert npv(flows, market.nominal, market.settings) == pytest.approx(25000.0 * sum(DISCOUNTS), rel=1e-13)
    assert npv(flows, market.nominal, market.settings) == pytest.approx(25000.0 * 4.5734758078416846, rel=1e-13)


def test_caps_leave_coupons_without_a_pricer(market):
    capped = leg(market, caps=[0.03])
    for flow_amount in ([c.rate for c in capped.coupons()] + [c.amount for c in capped.coupons()] +
                        [f.amount for f in capped.build()]):
        with pytest.raises(zelmar.ZelmarError) as caught:
            flow_amount()
        assert_located(caught.value, "pricer not set")
    # Empty lists are no caps and no floors: the coupons are priced.
    assert [c.rate() for c in leg(market, caps=[], floors=[]).coupons()] == pytest.approx([0.025] * 5, rel=1e-15)
    # index_fixing needs no pricer.
    assert capped.coupons()[0].index_fixing() == pytest.approx(0.025, rel=1e-15)


def test_every_call_builds_new_coupons(market):
    capped = leg(market, caps=[0.03])
    pricer = YoYInflationOptionletCouponPricer.black(constant_volatility(market.settings))
    first, second = capped.coupons(), capped.coupons()
    assert all(a is not b for a, b in zip(first, second))
    priced = capped.capped_floored_coupons(pricer)
    assert priced[0].rate() < 0.025
    # The pricer went onto that call's coupons only.
    for later in (capped.coupons()[0].rate, capped.build()[0].amount, second[0].rate):
        with pytest.raises(zelmar.ZelmarError, match="pricer not set"):
            later()


# --- Capped and floored coupons ----------------------------------------------------------

def optionlet_rates(formula, sigma, cap=None, floor=None):
    """The coupon rate 2.5 % less the caplet plus the floorlet, undiscounted, per period."""
    rates = []
    for t in TIMES:
        stdev = sigma * math.sqrt(t)
        rate = 0.025
        if cap is not None:
            rate -= formula(0.025, cap, stdev, True)
        if floor is not None:
            rate += formula(0.025, floor, stdev, False)
        rates.append(rate)
    return rates


def test_capped_floored_rates_under_each_pricer(market):
    black_rates = [0.024463176759547331, 0.02379304974004298, 0.023220182676906718, 0.022725125902151424,
                   0.022293821020852543]
    assert optionlet_rates(black, 0.2, 0.03, 0.01) == pytest.approx(black_rates, rel=1e-14)
    collared = leg(market, caps=[0.03], floors=[0.01])
    for factory, formula, sigma in [
        (YoYInflationOptionletCouponPricer.black, black, 0.2),
        (YoYInflationOptionletCouponPricer.unit_displaced, unit_displaced, 0.01),
        (YoYInflationOptionletCouponPricer.bachelier, bachelier, 0.01),
    ]:
        for nominal_ts in (None, market.nominal):
            pricer = factory(constant_volatility(market.settings, sigma), nominal_ts)
            coupons = collared.capped_floored_coupons(pricer)
            assert [type(c) for c in coupons] == [CappedFlooredYoYInflationCoupon] * 5
            expected = optionlet_rates(formula, sigma, 0.03, 0.01)
            assert [c.rate() for c in coupons] == pytest.approx(expected, rel=1e-12), factory
            # One pricer serves every coupon: read in reverse, each still prices its own optionlets.
            assert [c.rate() for c in reversed(coupons)] == pytest.approx(expected[::-1], rel=1e-12)
            assert [c.amount() for c in coupons] == pytest.approx([NOMINAL * r for r in expected], rel=1e-12)
            assert all(c.is_capped() and c.is_floored() for c in coupons)
            assert (coupons[0].effective_cap(), coupons[0].effective_floor()) == (0.03, 0.01)
    assert [c.rate() for c in collared.capped_floored_coupons(
        YoYInflationOptionletCouponPricer.black(constant_volatility(market.settings)))] == pytest.approx(
        black_rates, rel=1e-12)
    assert repr(coupons[1]) == "CappedFlooredYoYInflationCoupon(2026-01-15, 2027-01-15)"


def test_a_cap_alone_and_a_leg_without_either(market):
    pricer = YoYInflationOptionletCouponPricer.black(constant_volatility(market.settings))
    capped = leg(market, caps=[0.03]).capped_floored_coupons(pricer)
    assert [c.rate() for c in capped] == pytest.approx(optionlet_rates(black, 0.2, cap=0.03), rel=1e-12)
    assert [(c.is_capped(), c.is_floored()) for c in capped] == [(True, False)] * 5
    plain = leg(market).capped_floored_coupons(pricer)
    assert [(c.is_capped(), c.is_floored()) for c in plain] == [(False, False)] * 5
    assert [c.rate() for c in plain] == pytest.approx([0.025] * 5, rel=1e-15)


def test_a_negative_gearing_turns_the_cap_into_a_floor(market):
    pricer = YoYInflationOptionletCouponPricer.bachelier(constant_volatility(market.settings, 0.01))
    coupons = leg(market, gearing=-1.0, spread=0.001, caps=[0.05]).capped_floored_coupons(pricer)
    for coupon in coupons:
        assert (coupon.is_capped(), coupon.is_floored()) == (False, True)
        # (0.05 - 0.001) / -1 and, with no cap level, (0 - 0.001) / -1.
        assert coupon.effective_floor() == pytest.approx(-0.049, rel=1e-15)
        assert coupon.effective_cap() == pytest.approx(0.001, rel=1e-15)
    # A zero gearing divides by zero without an error.
    zero = leg(market, gearing=0.0, spread=0.001, caps=[0.05]).capped_floored_coupons(pricer)[0]
    assert (zero.effective_cap(), zero.effective_floor()) == (-math.inf, math.inf)


def test_cap_below_floor_is_refused_whatever_the_gearing(market):
    pricer = YoYInflationOptionletCouponPricer.black(constant_volatility(market.settings))
    for gearing in (1.0, -1.0):
        inverted = leg(market, gearing=gearing, caps=[0.01], floors=[0.02])
        for build in (lambda: inverted.capped_floored_coupons(pricer), inverted.build):
            with pytest.raises(zelmar.ZelmarError) as caught:
                build()
            assert_located(caught.value, "cap level (0.01) less than floor level (0.02)")


def test_pricer_errors_reach_the_coupon_rate(market):
    # The surface refuses strikes outside [-1, 100] at the fixing date.
    narrow = zelmar.termstructures.ConstantYoYOptionletVolatility(0.2, 0, TARGET, BusinessDayConvention.Following,
                                                                  ACT365, LAG, Frequency.Monthly, False, 0.0, 0.02,
                                                                  market.settings)
    coupon = leg(market, caps=[0.03]).capped_floored_coupons(YoYInflationOptionletCouponPricer.black(narrow))[0]
    with pytest.raises(zelmar.ZelmarError) as caught:
        coupon.rate()
    assert_located(caught.value, "strike (0.03) is outside the curve domain [0,0.02] at date = 2025-10-01")


def test_pricer_arguments(market):
    for bad, name in [(market.nominal, "volatility"), (0.2, "volatility")]:
        with pytest.raises(TypeError) as caught:
            YoYInflationOptionletCouponPricer.black(bad)
        assert any(name in note for note in notes(caught.value))
    with pytest.raises(TypeError) as caught:
        YoYInflationOptionletCouponPricer.bachelier(constant_volatility(market.settings), market.index)
    assert any("nominal_ts" in note for note in notes(caught.value))
    with pytest.raises(TypeError) as caught:
        leg(market).capped_floored_coupons(constant_volatility(market.settings))
    assert any("pricer" in note for note in notes(caught.value))
    for cls in (YoYInflationCoupon, CappedFlooredYoYInflationCoupon, YoYInflationOptionletCouponPricer):
        with pytest.raises(TypeError):
            cls()


def test_bound_to_their_thread(market):
    described = leg(market, caps=[0.03])
    pricer = YoYInflationOptionletCouponPricer.black(constant_volatility(market.settings))

    def price_on_a_leg_of_this_thread():
        # Everything but the pricer is made on this thread.
        settings = zelmar.Settings()
        index = YoYInflationIndex("YOY", "UK", "UK", False, Frequency.Monthly, Period(1, "Months"),
                                  "British pound sterling", "GBP", 826, "£", "p", 100, settings)
        schedule = Schedule(Date(15, 1, 2025), Date(15, 1, 2027), Frequency.Annual, Calendar.target(),
                            BusinessDayConvention.Unadjusted, DateGeneration.Backward)
        local = YoYInflationLeg(schedule, Calendar.target(), index, Period(3, "Months"), FLAT,
                                DayCounter.thirty360_bond_basis(), notional=1.0)
        try:
            return local.capped_floored_coupons(pricer)
        finally:
            # The traceback keeps this frame: nothing of this thread may stay in it.
            del settings, index, schedule, local

    for call, path in [
        (described.coupons, "PyYoYInflationLeg"),
        (described.coupons()[0].nominal, "PyYoYInflationCoupon"),
        (described.capped_floored_coupons(pricer)[0].is_capped, "PyCappedFlooredYoYInflationCoupon"),
        (price_on_a_leg_of_this_thread, "PyYoYInflationOptionletCouponPricer"),
    ]:
        outcome = run_in_thread(call)
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"zelmar::cashflows::{path} is unsendable, but sent to another thread"
