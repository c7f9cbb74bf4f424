"""Year-on-year inflation caps, floors and collars from Python: the five
constructors over a leg's coupons, valuation by the engine under its three
optionlet models against their closed forms and against the year-on-year
swap (cap less floor), lazy results, the market-convention builder, and the
thread rule."""

import math

import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from yoy_option_market import (
    ACT365,
    ANNUITY,
    DISCOUNTS,
    FLAT,
    LAG,
    MF,
    NOMINAL,
    TARGET,
    THIRTY360,
    TODAY,
    Market,
    annual_schedule,
    bachelier,
    black,
    constant_volatility,
    option_value,
    unit_displaced,
)
from zelmar.cashflows import YoYInflationLeg, YoYInflationOptionletCouponPricer
from zelmar.instruments import (
    CapFloorType,
    MakeYoYInflationCapFloor,
    SwapType,
    YearOnYearInflationSwap,
    YoYInflationCapFloor,
)
from zelmar.pricingengines import DiscountingSwapEngine, YoYInflationCapFloorEngine
from zelmar.quotes import SimpleQuote
from zelmar.indexes import YoYInflationIndex
from zelmar.termstructures import ConstantYoYOptionletVolatility, FlatForward, InterpolatedYoYInflationCurve
from zelmar.time import BusinessDayConvention, Date, DateGeneration, Frequency, Period, Schedule

CAP, FLOOR, COLLAR = CapFloorType.Cap, CapFloorType.Floor, CapFloorType.Collar


@pytest.fixture
def market():
    return Market()


def coupons(market, end=Date(15, 1, 2030)):
    return YoYInflationLeg(annual_schedule(end), TARGET, market.index, LAG, FLAT, THIRTY360,
                           notional=NOMINAL).coupons()


def engine(market, factory=YoYInflationCapFloorEngine.black, sigma=0.2):
    return factory(market.index, constant_volatility(market.settings, sigma), market.nominal)


# --- Constructors ---------------------------------------------------------------------------

def test_constructors_pad_the_lists_they_use(market):
    five = coupons(market)
    two = coupons(market, Date(15, 1, 2027))
    four = coupons(market, Date(15, 1, 2029))
    s = market.settings
    for build, count, cap_rates, floor_rates in [
        (lambda: YoYInflationCapFloor.cap(five, [0.02], s), 5, [0.02] * 5, []),
        (lambda: YoYInflationCapFloor.new(FLOOR, four, [0.03], [0.01], s), 4, [0.03], [0.01] * 4),
        (lambda: YoYInflationCapFloor.floor(two, [0.01, 0.02, 0.03], s), 2, [], [0.01, 0.02, 0.03]),
        (lambda: YoYInflationCapFloor.collar(two, [0.03], [0.01, 0.015], s), 2, [0.03, 0.03], [0.01, 0.015]),
        (lambda: YoYInflationCapFloor.with_strikes(FLOOR, two, [0.01], s), 2, [], [0.01, 0.01]),
        (lambda: YoYInflationCapFloor.with_strikes(CAP, two, [0.04], s), 2, [0.04, 0.04], []),
        (lambda: YoYInflationCapFloor.new(COLLAR, two, [0.03], [0.01], s), 2, [0.03, 0.03], [0.01, 0.01]),
    ]:
        instrument = build()
        assert (instrument.coupon_count(), instrument.cap_rates(), instrument.floor_rates()) == (
            count, cap_rates, floor_rates)
    cap = YoYInflationCapFloor.cap(five, [0.02], s)
    assert (cap.start_date(), cap.maturity_date()) == (Date(15, 1, 2025), Date(15, 1, 2030))


def test_constructor_refusals(market):
    two, s = coupons(market, Date(15, 1, 2027)), market.settings
    for build, message in [
        (lambda: YoYInflationCapFloor.collar(two, [], [0.01], s), "no cap rates given"),
        (lambda: YoYInflationCapFloor.collar(two, [], [], s), "no cap rates given"),
        (lambda: YoYInflationCapFloor.collar(two, [0.03], [], s), "no floor rates given"),
        (lambda: YoYInflationCapFloor.cap(two, [], s), "no cap rates given"),
        (lambda: YoYInflationCapFloor.new(FLOOR, two, [0.03], [], s), "no floor rates given"),
        (lambda: YoYInflationCapFloor.with_strikes(COLLAR, two, [0.02], s),
         "only Cap/Floor types allowed in this constructor"),
        (lambda: YoYInflationCapFloor.with_strikes(COLLAR, two, [], s), "no strikes given"),
        (lambda: YoYInflationCapFloor.with_strikes(CAP, [], [], s), "no strikes given"),
        (lambda: YoYInflationCapFloor.with_strikes(CAP, [], [0.02], s), "no coupons given"),
        (lambda: YoYInflationCapFloor.new(CAP, [], [0.02], [0.01], s), "no coupons given"),
        (lambda: YoYInflationCapFloor.cap([], [0.02], s), "no coupons given"),
        (lambda: YoYInflationCapFloor.floor([], [0.02], s), "no coupons given"),
        (lambda: YoYInflationCapFloor.collar([], [], [], s), "no coupons given"),
    ]:
        with pytest.raises(zelmar.ZelmarError) as caught:
            build()
        assert_located(caught.value, message)


def test_constructor_argument_types(market):
    pricer = YoYInflationOptionletCouponPricer.black(constant_volatility(market.settings))
    capped = YoYInflationLeg(annual_schedule(), TARGET, market.index, LAG, FLAT, THIRTY360, notional=NOMINAL,
                             caps=[0.03]).capped_floored_coupons(pricer)
    plain = coupons(market)
    for build, name in [
        (lambda: YoYInflationCapFloor.cap(capped, [0.02], market.settings), "coupons"),
        (lambda: YoYInflationCapFloor.cap(plain[:1] + capped[:1], [0.02], market.settings), "coupons"),
        (lambda: YoYInflationCapFloor.cap("coupons", [0.02], market.settings), "coupons"),
        (lambda: YoYInflationCapFloor.floor(plain, "0.02", market.settings), "strikes"),
        (lambda: YoYInflationCapFloor.new(0, plain, [0.02], [], market.settings), "cap_floor_type"),
        (lambda: YoYInflationCapFloor.collar(plain, [0.03], [0.01], None), "settings"),
    ]:
        with pytest.raises(TypeError) as caught:
            build()
        assert any(name in note for note in notes(caught.value)), (name, notes(caught.value))
    with pytest.raises(TypeError):
        YoYInflationCapFloor()


# --- Valuation ------------------------------------------------------------------------------

def test_engines_price_the_closed_forms_and_cap_less_floor_is_the_swap(market):
    leg = coupons(market)
    # The Payer swap at 2 % on the same schedule receives 0.5 % on every period.
    schedule = annual_schedule()
    swap = YearOnYearInflationSwap(SwapType.Payer, NOMINAL, schedule, 0.02, THIRTY360, schedule, market.index, LAG,
                                   FLAT, 0.0, THIRTY360, TARGET, MF, market.settings)
    swap_npv = swap.price(DiscountingSwapEngine(market.nominal, market.settings))
    assert swap_npv == pytest.approx(NOMINAL * 0.005 * ANNUITY, rel=1e-12)
    assert swap_npv == pytest.approx(22867.379039208423, rel=1e-12)
    for factory, formula, sigma, cap_npv, floor_npv in [
        (YoYInflationCapFloorEngine.black, black, 0.2, 28084.432485425189, 5217.0534462167655),
        (YoYInflationCapFloorEngine.unit_displaced, unit_displaced, 0.01, 43814.233392977609, 20946.854353769185),
        (YoYInflationCapFloorEngine.bachelier, bachelier, 0.01, 43165.669910019257, 20298.290870810834),
    ]:
        assert (option_value(formula, sigma, 0.02, True), option_value(formula, sigma, 0.02, False)) == \
            pytest.approx((cap_npv, floor_npv), rel=1e-13)
        cap = YoYInflationCapFloor.cap(leg, [0.02], market.settings)
        floor = YoYInflationCapFloor.floor(leg, [0.02], market.settings)
        assert cap.price(engine(market, factory, sigma)) == pytest.approx(cap_npv, rel=1e-10)
        assert floor.price(engine(market, factory, sigma)) == pytest.approx(floor_npv, rel=1e-10)
        assert cap.npv() - floor.npv() == pytest.approx(swap_npv, rel=1e-10)
    collar = YoYInflationCapFloor.collar(leg, [0.03], [0.01], market.settings)
    assert option_value(black, 0.2, 0.03, True) - option_value(black, 0.2, 0.01, False) == pytest.approx(
        7630.4887506096008, rel=1e-12)
    assert collar.price(engine(market)) == pytest.approx(7630.4887506096008, rel=1e-10)


def test_engine_and_pricer_agree_on_a_curve_forecast(market):
    leg = YoYInflationLeg(annual_schedule(), TARGET, market.index, LAG, FLAT, THIRTY360, notional=NOMINAL,
                          caps=[0.02])
    pricer = YoYInflationOptionletCouponPricer.black(constant_volatility(market.settings))
    capped = leg.capped_floored_coupons(pricer)
    cap = YoYInflationCapFloor.cap(leg.coupons(), [0.02], market.settings)
    # Each capped coupon pays 2.5 % less its caplet; discounted, the caplets are the cap.
    caplets = sum((0.025 * NOMINAL - c.amount()) * d for c, d in zip(capped, DISCOUNTS))
    assert cap.price(engine(market)) == pytest.approx(caplets, rel=1e-10)


# A quoted index published at 4 % for March 2025, on a 2.5 % curve, valued on 20 May 2025.
SEASONED_TODAY = Date(20, 5, 2025)


def seasoned_market(curve_rates=(0.025, 0.025)):
    settings = zelmar.Settings()
    settings.set_evaluation_date(SEASONED_TODAY)
    index = YoYInflationIndex("YYI", "UK", "UK", False, Frequency.Monthly, Period(1, "Months"), "GBP", "GBP", 826,
                              "x", "p", 100, settings)
    index.add_fixing(Date(1, 3, 2025), 0.04)
    index.link_to(InterpolatedYoYInflationCurve(SEASONED_TODAY, [Date(1, 2, 2025), Date(1, 2, 2040)],
                                                list(curve_rates), Frequency.Monthly, ACT365))
    return settings, index, FlatForward(SEASONED_TODAY, 0.03, ACT365)


def test_a_published_fixing_prices_its_payoff_under_every_model():
    settings, index, nominal = seasoned_market()
    # One coupon 16 June 2024 - 16 June 2025 (accrual 1.0) fixes on 16 March 2025, after the surface's base
    # date, at the published 4 %, and pays 27 days after the valuation date.
    schedule = Schedule(Date(16, 6, 2024), Date(16, 6, 2025), Frequency.Annual, TARGET,
                        BusinessDayConvention.Unadjusted, DateGeneration.Backward)
    discount = NOMINAL * math.exp(-0.03 * 27 / 365)
    cap_value, floor_value = discount * (0.04 - 0.02), discount * (0.05 - 0.04)
    assert (cap_value, floor_value) == pytest.approx((19955.67, 9977.83), abs=5e-3)
    for factory, pricer, sigma in [
        (YoYInflationCapFloorEngine.black, YoYInflationOptionletCouponPricer.black, 0.2),
        (YoYInflationCapFloorEngine.unit_displaced, YoYInflationOptionletCouponPricer.unit_displaced, 0.01),
        (YoYInflationCapFloorEngine.bachelier, YoYInflationOptionletCouponPricer.bachelier, 0.01),
    ]:
        vol = ConstantYoYOptionletVolatility(sigma, 0, TARGET, MF, ACT365, LAG, Frequency.Monthly, False, -1.0,
                                             100.0, settings)
        leg = YoYInflationLeg(schedule, TARGET, index, LAG, FLAT, ACT365, notional=NOMINAL)
        (coupon,) = leg.coupons()
        assert (coupon.fixing_date(), coupon.index_fixing()) == (Date(16, 3, 2025), 0.04)
        cap = YoYInflationCapFloor.cap([coupon], [0.02], settings)
        floor = YoYInflationCapFloor.floor([coupon], [0.05], settings)
        assert cap.price(factory(index, vol, nominal)) == pytest.approx(cap_value, rel=1e-14)
        assert floor.price(factory(index, vol, nominal)) == pytest.approx(floor_value, rel=1e-14)
        # The coupon pricer on the same coupon gives the published fixing no variance either: a capped coupon
        # pays the fixing less its caplet, a floored one the fixing plus its floorlet.
        (capped,) = YoYInflationLeg(schedule, TARGET, index, LAG, FLAT, ACT365, notional=NOMINAL,
                                    caps=[0.02]).capped_floored_coupons(pricer(vol, nominal))
        (floored,) = YoYInflationLeg(schedule, TARGET, index, LAG, FLAT, ACT365, notional=NOMINAL,
                                     floors=[0.05]).capped_floored_coupons(pricer(vol, nominal))
        caplet = (0.04 * NOMINAL - capped.amount()) * discount / NOMINAL
        floorlet = (floored.amount() - 0.04 * NOMINAL) * discount / NOMINAL
        assert (caplet, floorlet) == pytest.approx((cap_value, floor_value), abs=1e-6)
        assert (caplet, floorlet) == pytest.approx((cap.npv(), floor.npv()), abs=1e-6)


@pytest.mark.parametrize("today, fixing_days", [
    (Date(15, 1, 2025), 0), (Date(15, 1, 2025), 5), (Date(20, 11, 2025), 0), (Date(20, 11, 2025), 5)])
def test_cap_less_floor_is_the_coupon_leg_whatever_the_fixing_days(today, fixing_days):
    """Five annual coupons from 2 January 2025 observe each October; five fixing days move their fixing dates
    into September, on a curve climbing from 1 % to 6 %. On 20 November 2025 the first coupon's October 2025
    is due and published at 4.1 %."""
    settings = zelmar.Settings()
    settings.set_evaluation_date(today)
    index = YoYInflationIndex("YYI", "UK", "UK", False, Frequency.Monthly, Period(1, "Months"), "GBP", "GBP", 826,
                              "x", "p", 100, settings)
    index.add_fixing(Date(1, 10, 2025), 0.041)
    index.link_to(InterpolatedYoYInflationCurve(today, [Date(1, 10, 2024), Date(1, 10, 2040)], [0.01, 0.06],
                                                Frequency.Monthly, ACT365))
    nominal = FlatForward(today, 0.03, ACT365)
    vol = ConstantYoYOptionletVolatility(0.2, 0, TARGET, MF, ACT365, LAG, Frequency.Monthly, False, -1.0, 100.0,
                                         settings)
    schedule = Schedule(Date(2, 1, 2025), Date(2, 1, 2030), Frequency.Annual, TARGET,
                        BusinessDayConvention.Unadjusted, DateGeneration.Forward)
    leg = YoYInflationLeg(schedule, TARGET, index, LAG, FLAT, THIRTY360, notional=NOMINAL,
                          fixing_days=fixing_days).coupons()
    for strike in (0.02, 0.045):
        swap = sum((c.amount() - c.nominal() * c.accrual_period() * strike) * nominal.discount_date(c.date())
                   for c in leg if c.date() - today > 0)
        for factory in (YoYInflationCapFloorEngine.black, YoYInflationCapFloorEngine.unit_displaced,
                        YoYInflationCapFloorEngine.bachelier):
            cap = YoYInflationCapFloor.cap(leg, [strike], settings).price(factory(index, vol, nominal))
            floor = YoYInflationCapFloor.floor(leg, [strike], settings).price(factory(index, vol, nominal))
            assert cap - floor == pytest.approx(swap, abs=1e-10 * NOMINAL)


def test_results_and_lazy_state(market):
    cap = YoYInflationCapFloor.cap(coupons(market), [0.02], market.settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        cap.npv()
    assert_located(caught.value, "null pricing engine")
    assert cap.is_calculated() is False
    black_engine = engine(market)
    cap.set_engine(black_engine)
    assert cap.is_calculated() is False
    cap.calculate()
    assert cap.is_calculated()
    results = cap.results()
    assert results.npv == pytest.approx(28084.432485425189, rel=1e-10)
    # The engine's per-optionlet results are lists, which the snapshot leaves out.
    assert results.additional_results == {}
    cap.set_engine(black_engine)
    assert cap.is_calculated() is False
    cap.npv()
    market.settings.set_evaluation_date(Date(16, 1, 2025))
    assert cap.is_calculated() is False
    # Every payment has occurred on 1 February 2030: worth nothing, without an engine.
    expired = YoYInflationCapFloor.cap(coupons(market), [0.02], market.settings)
    market.settings.set_evaluation_date(Date(1, 2, 2030))
    assert expired.npv() == 0.0
    undated = YoYInflationCapFloor.cap(coupons(market), [0.02], zelmar.Settings())
    with pytest.raises(zelmar.ZelmarError, match="no evaluation date set"):
        undated.price(engine(market))


def test_a_live_volatility_reprices(market):
    quote = SimpleQuote(0.2)
    vol = ConstantYoYOptionletVolatility.with_quote(quote, 0, TARGET, MF, zelmar.time.DayCounter.actual365_fixed(),
                                                    LAG, Frequency.Monthly, False, -1.0, 100.0, market.settings)
    cap = YoYInflationCapFloor.cap(coupons(market), [0.02], market.settings)
    cap.set_engine(YoYInflationCapFloorEngine.black(market.index, vol, market.nominal))
    assert cap.npv() == pytest.approx(28084.432485425189, rel=1e-10)
    quote.set_value(0.3)
    assert cap.is_calculated() is False
    assert option_value(black, 0.3, 0.02, True) == pytest.approx(33708.438846336883, rel=1e-13)
    assert cap.npv() == pytest.approx(33708.438846336883, rel=1e-10)


def test_atm_rate_and_engine_arguments(market):
    cap = YoYInflationCapFloor.cap(coupons(market), [0.02], market.settings)
    assert cap.atm_rate(market.nominal) == pytest.approx(0.025, rel=1e-12)
    with pytest.raises(TypeError) as caught:
        cap.atm_rate(market.index)
    assert any("discount_curve" in note for note in notes(caught.value))
    assert [engine(market, f).distribution() for f in (YoYInflationCapFloorEngine.black,
                                                       YoYInflationCapFloorEngine.unit_displaced,
                                                       YoYInflationCapFloorEngine.bachelier)] == [
        "black", "unit_displaced", "bachelier"]
    with pytest.raises(TypeError):
        YoYInflationCapFloorEngine()
    for arguments, name in [
        ((market.index, market.nominal, market.nominal), "volatility"),
        ((market.nominal, constant_volatility(market.settings), market.nominal), "index"),
        ((market.index, constant_volatility(market.settings), None), "nominal_ts"),
    ]:
        with pytest.raises(TypeError) as caught:
            YoYInflationCapFloorEngine.black(*arguments)
        assert any(name in note for note in notes(caught.value)), name
    with pytest.raises(TypeError) as caught:
        cap.set_engine(DiscountingSwapEngine(market.nominal, market.settings))
    assert any("engine" in note for note in notes(caught.value))


# --- Builder --------------------------------------------------------------------------------

def make(market, cap_floor_type=CAP, length=5, settings=None, **options):
    return MakeYoYInflationCapFloor(cap_floor_type, market.index, length, TARGET, LAG, FLAT,
                                    settings or market.settings, **options)


def test_builder_refusals(market):
    for builder, message in [
        (make(market), "no strike and no ATM curve given"),
        (make(market, strike=0.02, atm_strike=market.nominal), "explicit strike and ATM curve both given"),
        (make(market, COLLAR, strike=0.02), "only Cap/Floor types allowed in this constructor"),
        # The start date comes first, even with the strike rules broken.
        (make(market, settings=zelmar.Settings()),
         "no evaluation date set: MakeYoYInflationCapFloor needs a reference date to derive the start date"),
        (make(market, settings=zelmar.Settings(), strike=0.02, atm_strike=market.nominal),
         "no evaluation date set: MakeYoYInflationCapFloor needs a reference date to derive the start date"),
    ]:
        with pytest.raises(zelmar.ZelmarError) as caught:
            builder.build()
        assert_located(caught.value, message)


def test_builder_argument_conversions(market):
    for options, error, name in [
        (dict(length=-1), OverflowError, "length"),
        (dict(length=2 ** 64), OverflowError, "length"),
        (dict(fixing_days=-1), OverflowError, "fixing_days"),
        (dict(as_optionlet=None), TypeError, "as_optionlet"),
        (dict(first_caplet_excluded=1), TypeError, "first_caplet_excluded"),
        (dict(engine=constant_volatility(market.settings)), TypeError, "engine"),
        (dict(atm_strike=market.index), TypeError, "atm_strike"),
        (dict(payment_adjustment=0), TypeError, "payment_adjustment"),
    ]:
        with pytest.raises(error) as caught:
            make(market, **options)
        assert any(name in note for note in notes(caught.value)), (name, notes(caught.value))
    for options, text in [
        (dict(length=2 ** 31), "length (2147483648) is beyond the largest year count (2147483647)"),
        (dict(fixing_days=2 ** 31), "fixing_days (2147483648) is beyond the largest day count (2147483647)"),
    ]:
        with pytest.raises(zelmar.ZelmarError) as caught:
            make(market, strike=0.02, **options)
        assert str(caught.value) == text
    # A length that fits but runs past 2199 is the date's located refusal, at build().
    for length, year in [(180, 2205), (2 ** 31 - 1, 2025 + 2 ** 31 - 1)]:
        built = make(market, length=length, strike=0.02)
        with pytest.raises(zelmar.ZelmarError) as caught:
            built.build()
        assert_located(caught.value, f"year {year} out of bounds. It must be in [1901,2199]")


def test_builder_prices_the_market_cap(market):
    black_engine = engine(market)
    builder = make(market, strike=0.02, engine=black_engine)
    first, second = builder.build(), builder.build()
    assert first is not second
    # Nominal 1,000,000 and 30/360 by default: the coupon cap of the same strike.
    assert first.npv() == pytest.approx(28084.432485425189, rel=1e-10)
    assert second.npv() == pytest.approx(first.npv(), rel=1e-15)
    assert (first.start_date(), first.maturity_date(), first.cap_rates()) == (
        TODAY, Date(15, 1, 2030), [0.02] * 5)
    floor = make(market, FLOOR, strike=0.02, nominal=2e6).build()
    assert floor.price(engine(market)) == pytest.approx(2 * 5217.0534462167655, rel=1e-10)


def test_builder_trims_before_solving_the_atm_strike(market):
    for options, count in [
        (dict(), 5),
        (dict(as_optionlet=True), 1),
        (dict(first_caplet_excluded=True), 4),
        (dict(as_optionlet=True, first_caplet_excluded=True), 1),
    ]:
        built = make(market, strike=0.02, **options).build()
        assert built.coupon_count() == count, options
        # The last optionlet always stays.
        assert built.maturity_date() == Date(15, 1, 2030)
    # On the flat 2.5 % year-on-year curve every trimmed leg is at the money at 2.5 %.
    for options in (dict(), dict(as_optionlet=True), dict(first_caplet_excluded=True)):
        at_the_money = make(market, atm_strike=market.nominal, **options).build()
        assert at_the_money.cap_rates()[0] == pytest.approx(0.025, rel=1e-12)
        assert at_the_money.atm_rate(market.nominal) == pytest.approx(at_the_money.cap_rates()[0], rel=1e-12)


def test_builder_start_date(market):
    for options, start in [
        # Two TARGET business days after Wednesday 15 January 2025.
        (dict(fixing_days=2), Date(17, 1, 2025)),
        (dict(fixing_days=2, forward_start=Period(1, "Years")), Date(17, 1, 2026)),
        (dict(effective_date=Date(3, 3, 2025), fixing_days=2, forward_start=Period(1, "Years")), Date(3, 3, 2025)),
    ]:
        built = make(market, strike=0.02, **options).build()
        assert built.start_date() == start, options
        assert built.maturity_date() == Date(start.day, start.month, start.year + 5)


def test_bound_to_their_thread(market):
    cap = YoYInflationCapFloor.cap(coupons(market), [0.02], market.settings)
    builder = make(market, strike=0.02)
    black_engine = engine(market)
    for call, path in [
        (cap.coupon_count, "PyYoYInflationCapFloor"),
        (builder.build, "PyMakeYoYInflationCapFloor"),
        (black_engine.distribution, "PyYoYInflationCapFloorEngine"),
    ]:
        outcome = run_in_thread(call)
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"zelmar::inflation::{path} is unsendable, but sent to another thread"
