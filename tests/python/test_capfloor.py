"""Caps, floors and collars from Python with the Black and Bachelier engines:
the two roads to an instrument, the strike lists, prices against the closed
forms on a flat curve, the lazy states and the refusals."""

import math
import os

import pytest

import zelmar
from support import ACT360, ACT365, RATE, TODAY, assert_located, discount, notes
from zelmar.cashflows import IborLeg
from zelmar.indexes import Euribor
from zelmar.instruments import CapFloor, CapFloorType
from zelmar.pricingengines import BachelierCapFloorEngine, BlackCapFloorEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import ConstantOptionletVolatility, FlatForward, VolatilityType
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, Frequency, Period, Schedule

NOMINAL = 1_000_000.0

# The one-period leg of the closed-form tests: accrual from Wednesday 17 July
# 2024 to Friday 17 January 2025 (184 days, Actual/360), fixing two TARGET
# days before the start, on Monday 15 July 2024: 182 days after the
# evaluation date (Actual/365 of the flat surfaces). The 6M Euribor fixing
# forecast on that date runs over the same dates, so on the flat continuous
# curve it is (exp(r * 184 / 365) - 1) * 360 / 184.
START, END, FIXING = Date(17, 7, 2024), Date(17, 1, 2025), Date(15, 7, 2024)
ACCRUAL = 184 / 360
FIXING_TIME = 182 / 365


def forward(rate=RATE):
    return (math.exp(rate * 184 / 365) - 1) / ACCRUAL


def annuity(rate=RATE):
    """Discounted nominal times accrual of the one coupon."""
    return NOMINAL * ACCRUAL * discount(END, rate)


def normal_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def normal_pdf(x):
    return math.exp(-x * x / 2) / math.sqrt(2 * math.pi)


def black(w, f, k, s, shift=0.0):
    """Black 1976 on the displaced forward and strike; w is +1 for a call."""
    f, k = f + shift, k + shift
    d1 = (math.log(f / k) + s * s / 2) / s
    return w * (f * normal_cdf(w * d1) - k * normal_cdf(w * (d1 - s)))


def black_vega(f, k, s, shift=0.0):
    """d black / d stdDev, the same for calls and puts."""
    f, k = f + shift, k + shift
    return f * normal_pdf((math.log(f / k) + s * s / 2) / s)


def bachelier(w, f, k, s):
    d = (f - k) / s
    return w * (f - k) * normal_cdf(w * d) + s * normal_pdf(d)


class Market:
    def __init__(self, rate=RATE, evaluation_date=TODAY):
        self.settings = zelmar.Settings()
        if evaluation_date is not None:
            self.settings.set_evaluation_date(evaluation_date)
        self.rate = SimpleQuote(rate)
        self.curve = FlatForward.from_quote(TODAY, self.rate, ACT365)
        self.index = Euribor(Period(6, "Months"), self.curve, self.settings)

    def leg(self, start=START, end=END, notional=NOMINAL):
        schedule = Schedule(start, end, Frequency.Semiannual, Calendar.target(),
                            BusinessDayConvention.ModifiedFollowing, DateGeneration.Backward)
        leg = IborLeg(schedule, self.index)
        return leg if notional is None else leg.with_notional(notional)

    def four_coupons(self):
        return self.leg(START, Date(17, 7, 2026))

    def black(self, vol=0.2, displacement=0.0):
        return BlackCapFloorEngine.with_flat_vol(self.curve, SimpleQuote(vol), ACT365, displacement, self.settings)

    def bachelier(self, vol=0.01):
        return BachelierCapFloorEngine.with_flat_vol(self.curve, SimpleQuote(vol), ACT365, self.settings)


# --- The two roads to an instrument -------------------------------------------------------------------------


@pytest.mark.parametrize(
    "tenor, index_months, forward_start, coupons",
    [
        # A spot-starting cap leaves out the coupon whose fixing is known,
        # whatever the unit of the zero period.
        (Period(5, "Years"), 6, Period(0, "Days"), 9),
        (Period(5, "Years"), 6, Period(0, "Months"), 9),
        (Period(1, "Years"), 3, Period(0, "Years"), 3),
        (Period(5, "Years"), 6, Period(1, "Days"), 10),
        (Period(1, "Years"), 3, Period(1, "Months"), 4),
    ],
)
def test_the_constructor_lays_out_the_market_leg(tenor, index_months, forward_start, coupons):
    market = Market()
    index = Euribor(Period(index_months, "Months"), market.curve, market.settings)
    cap = CapFloor(CapFloorType.Cap, tenor, index, 0.03, forward_start, market.settings)
    assert cap.coupon_count() == coupons
    assert cap.cap_rates() == [0.03] * coupons and cap.floor_rates() == []
    floor = CapFloor(CapFloorType.Floor, tenor, index, 0.02, forward_start, market.settings)
    assert floor.cap_rates() == [] and floor.floor_rates() == [0.02] * coupons


@pytest.mark.parametrize(
    "given, stored",
    [
        ([0.03], [0.03] * 4),
        ([0.02, 0.03], [0.02, 0.03, 0.03, 0.03]),
        # A longer list stays whole.
        ([0.01, 0.02, 0.03, 0.04, 0.05, 0.06], [0.01, 0.02, 0.03, 0.04, 0.05, 0.06]),
        # Any sequence of numbers, integers included.
        ((1, 2), [1.0, 2.0, 2.0, 2.0]),
    ],
)
def test_strike_lists_are_padded_to_the_leg(given, stored):
    market = Market()
    leg = market.four_coupons()
    cap = CapFloor.cap(leg, given, market.settings)
    assert cap.coupon_count() == 4
    assert cap.cap_rates() == stored and cap.floor_rates() == []
    floor = CapFloor.floor(leg, given, market.settings)
    assert floor.floor_rates() == stored and floor.cap_rates() == []
    collar = CapFloor.collar(leg, given, [0.01], market.settings)
    assert collar.cap_rates() == stored and collar.floor_rates() == [0.01] * 4
    # Each call answers a new list.
    assert cap.cap_rates() is not cap.cap_rates()


def test_pricing_reads_one_strike_per_coupon():
    market = Market()
    engine = market.black()
    leg = market.four_coupons()
    plain = CapFloor.cap(leg, [0.03], market.settings).price(engine)
    longer = CapFloor.cap(leg, [0.03] * 4 + [0.5, 0.9], market.settings).price(engine)
    assert longer == plain and plain > 0.0


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda m, leg: CapFloor.cap(leg, [], m.settings), "no cap rates given"),
        (lambda m, leg: CapFloor.floor(leg, (), m.settings), "no floor rates given"),
        # The cap list is checked first.
        (lambda m, leg: CapFloor.collar(leg, [], [], m.settings), "no cap rates given"),
        (lambda m, leg: CapFloor.collar(leg, [0.03], [], m.settings), "no floor rates given"),
        (lambda m, leg: CapFloor.cap(m.leg(notional=None), [0.03], m.settings), "no notional given"),
        (lambda m, leg: CapFloor(CapFloorType.Collar, Period(5, "Years"), m.index, 0.03, Period(0, "Days"),
                                 m.settings), "MakeCapFloor builds only caps and floors, not collars"),
    ],
)
def test_construction_refusals(build, message):
    market = Market()
    with pytest.raises(zelmar.ZelmarError) as caught:
        build(market, market.four_coupons())
    assert_located(caught.value, message)


def test_the_builder_needs_an_evaluation_date_before_it_looks_at_the_kind():
    market = Market(evaluation_date=None)
    with pytest.raises(zelmar.ZelmarError) as caught:
        CapFloor(CapFloorType.Collar, Period(5, "Years"), market.index, 0.03, Period(0, "Days"), market.settings)
    assert "no evaluation date set" in str(caught.value)


@pytest.mark.parametrize(
    "call, parameter",
    [
        (lambda m: CapFloor.cap(m.leg(), "0.03", m.settings), "cap_rates"),
        (lambda m: CapFloor.cap(m.leg(), 0.03, m.settings), "cap_rates"),
        (lambda m: CapFloor.floor(m.leg(), ["x"], m.settings), "floor_rates"),
        (lambda m: CapFloor.collar(m.leg(), [0.03], "0.01", m.settings), "floor_rates"),
        # Arguments convert in order: the leg comes before the rates.
        (lambda m: CapFloor.cap(m.index, "0.03", m.settings), "leg"),
        (lambda m: CapFloor.cap(m.leg(), [0.03], None), "settings"),
        (lambda m: CapFloor(0, Period(5, "Years"), m.index, 0.03, Period(0, "Days"), m.settings), "cap_floor_type"),
        (lambda m: CapFloor(CapFloorType.Cap, "5Y", m.index, 0.03, Period(0, "Days"), m.settings), "tenor"),
        (lambda m: CapFloor(CapFloorType.Cap, Period(5, "Years"), m.curve, 0.03, Period(0, "Days"), m.settings),
         "ibor_index"),
        (lambda m: CapFloor(CapFloorType.Cap, Period(5, "Years"), m.index, None, Period(0, "Days"), m.settings),
         "strike"),
        (lambda m: CapFloor(CapFloorType.Cap, Period(5, "Years"), m.index, 0.03, 0, m.settings), "forward_start"),
    ],
)
def test_type_errors_name_the_argument(call, parameter):
    with pytest.raises(TypeError) as caught:
        call(Market())
    assert notes(caught.value) == [f"while processing '{parameter}'"]


def test_each_setter_takes_only_its_own_engine():
    market = Market()
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    black, bachelier = market.black(), market.bachelier()
    for install, wrong in [(cap.set_black_engine, bachelier), (cap.set_bachelier_engine, black),
                           (cap.price, bachelier)]:
        with pytest.raises(TypeError) as caught:
            install(wrong)
        assert notes(caught.value) == ["while processing 'engine'"]
    assert not cap.is_calculated()


# --- Prices against the closed forms ----------------------------------------------------------------------------


@pytest.mark.parametrize("strike", [0.02, 0.0305, 0.045])
@pytest.mark.parametrize("vol, shift", [(0.2, 0.0), (0.15, 0.01)])
def test_black_caplet_and_floorlet_are_the_discounted_formula(strike, vol, shift):
    market = Market()
    engine = market.black(vol, shift)
    assert engine.displacement() == shift
    std_dev = vol * math.sqrt(FIXING_TIME)
    f = forward()
    leg = market.leg()
    cap = CapFloor.cap(leg, [strike], market.settings)
    floor = CapFloor.floor(leg, [strike], market.settings)
    collar = CapFloor.collar(leg, [strike], [strike], market.settings)
    assert cap.coupon_count() == 1
    assert cap.price(engine) == pytest.approx(annuity() * black(1, f, strike, std_dev, shift), rel=1e-10)
    assert floor.price(engine) == pytest.approx(annuity() * black(-1, f, strike, std_dev, shift), rel=1e-10)
    # Put-call parity on the one optionlet, and the collar long one short the other.
    assert cap.npv() - floor.npv() == pytest.approx(annuity() * (f - strike), rel=1e-9, abs=1e-9)
    assert collar.price(engine) == pytest.approx(cap.npv() - floor.npv(), rel=1e-12, abs=1e-9)
    # The vega is per unit of volatility: d price / d stdDev times sqrt(t).
    vega = annuity() * black_vega(f, strike, std_dev, shift) * math.sqrt(FIXING_TIME)
    assert cap.results().additional_results["vega"] == pytest.approx(vega, rel=1e-9)
    assert floor.results().additional_results["vega"] == pytest.approx(vega, rel=1e-9)
    assert collar.results().additional_results["vega"] == pytest.approx(0.0, abs=1e-6)


@pytest.mark.parametrize("strike", [0.02, 0.0305, 0.045])
def test_bachelier_caplet_and_floorlet_are_the_discounted_formula(strike):
    market = Market()
    vol = 0.008
    std_dev = vol * math.sqrt(FIXING_TIME)
    f = forward()
    leg = market.leg()
    cap = CapFloor.cap(leg, [strike], market.settings)
    floor = CapFloor.floor(leg, [strike], market.settings)
    engine = market.bachelier(vol)
    cap.set_bachelier_engine(engine)
    floor.set_bachelier_engine(engine)
    assert cap.npv() == pytest.approx(annuity() * bachelier(1, f, strike, std_dev), rel=1e-10)
    assert floor.npv() == pytest.approx(annuity() * bachelier(-1, f, strike, std_dev), rel=1e-10)
    assert cap.npv() - floor.npv() == pytest.approx(annuity() * (f - strike), rel=1e-9, abs=1e-9)
    vega = annuity() * normal_pdf((f - strike) / std_dev) * math.sqrt(FIXING_TIME)
    assert cap.results().additional_results["vega"] == pytest.approx(vega, rel=1e-9)


def test_a_cap_is_the_sum_of_its_caplets():
    market = Market()
    engine = market.black()
    four = CapFloor.cap(market.four_coupons(), [0.025, 0.03, 0.035, 0.04], market.settings).price(engine)
    # Unadjusted bounds: each one-period schedule rolls 17 January 2026 (a
    # Saturday) to the Monday, as the four-period one does.
    bounds = [START, Date(17, 1, 2025), Date(17, 7, 2025), Date(17, 1, 2026), Date(17, 7, 2026)]
    single = 0.0
    for strike, start, end in zip([0.025, 0.03, 0.035, 0.04], bounds, bounds[1:]):
        caplet = CapFloor.cap(market.leg(start, end), [strike], market.settings)
        assert caplet.coupon_count() == 1
        single += caplet.price(engine)
    assert four == pytest.approx(single, rel=1e-12)


def test_engines_follow_their_quote_and_curve():
    market = Market()
    vol = SimpleQuote(0.2)
    engine = BlackCapFloorEngine.with_flat_vol(market.curve, vol, ACT365, 0.0, market.settings)
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    cap.set_black_engine(engine)
    at_20 = cap.npv()
    vol.set_value(0.25)
    assert not cap.is_calculated()
    std_dev = 0.25 * math.sqrt(FIXING_TIME)
    assert cap.npv() == pytest.approx(annuity() * black(1, forward(), 0.03, std_dev), rel=1e-10)
    assert cap.npv() > at_20
    market.rate.set_value(0.04)
    assert not cap.is_calculated()
    assert cap.npv() == pytest.approx(annuity(0.04) * black(1, forward(0.04), 0.03, std_dev), rel=1e-10)


def test_one_engine_prices_many_instruments_and_ignores_their_settings():
    market, other = Market(), Market()
    engine = market.black()
    mine = CapFloor.cap(market.leg(), [0.03], market.settings)
    # Built against another Settings object on the same date: priced without complaint.
    theirs = CapFloor.cap(other.leg(), [0.03], other.settings)
    assert mine.price(engine) == pytest.approx(theirs.price(engine), rel=1e-12)


# --- The lazy states --------------------------------------------------------------------------------------------


def test_is_calculated_cycle():
    market = Market()
    engine = market.black()
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    assert not cap.is_calculated()
    cap.set_black_engine(engine)
    assert not cap.is_calculated()
    value = cap.npv()
    assert cap.is_calculated()
    cap.set_black_engine(engine)  # the same engine again
    assert not cap.is_calculated()
    cap.calculate()
    assert cap.is_calculated() and cap.npv() == value
    market.settings.set_evaluation_date(Date(16, 1, 2024))
    assert not cap.is_calculated()
    assert cap.npv() != value


def test_price_is_set_black_engine_then_npv_and_a_failure_keeps_the_engine():
    market = Market()
    vol = SimpleQuote(float("nan"))
    engine = BlackCapFloorEngine.with_flat_vol(market.curve, vol, ACT365, 0.0, market.settings)
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    with pytest.raises(zelmar.ZelmarError):
        cap.price(engine)
    assert not cap.is_calculated()
    vol.set_value(0.2)
    # No engine is installed again: the failed price left it.
    assert cap.npv() == pytest.approx(annuity() * black(1, forward(), 0.03, 0.2 * math.sqrt(FIXING_TIME)),
                                      rel=1e-10)
    other = CapFloor.cap(market.leg(), [0.03], market.settings)
    other.set_black_engine(engine)
    assert other.npv() == cap.price(engine)


def test_results_snapshot():
    market = Market()
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    cap.set_black_engine(market.black())
    snapshot = cap.results()
    assert cap.is_calculated()
    assert snapshot.npv == cap.npv()
    assert snapshot.error_estimate is None and snapshot.valuation_date is None
    # Only the numbers come across: the per-coupon list stays out.
    assert sorted(snapshot.additional_results) == ["vega"]


def test_without_engine():
    market = Market()
    live = CapFloor.cap(market.leg(), [0.03], market.settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        live.npv()
    assert_located(caught.value, "null pricing engine")
    assert not live.is_calculated()
    # The expiry check comes before the engine, and it needs an evaluation date.
    undated = Market(evaluation_date=None)
    with pytest.raises(zelmar.ZelmarError) as caught:
        CapFloor.cap(undated.leg(), [0.03], undated.settings).npv()
    assert_located(caught.value, "no evaluation date set: an event needs a reference date")
    # Every coupon paid: worth nothing, with no engine consulted.
    paid = CapFloor.cap(market.leg(Date(17, 1, 2022), Date(17, 1, 2023)), [0.03], market.settings)
    assert paid.coupon_count() == 2
    assert paid.npv() == 0.0 and paid.is_calculated()
    snapshot = paid.results()
    assert snapshot.npv == 0.0 and snapshot.error_estimate == 0.0
    assert snapshot.valuation_date is None and snapshot.additional_results == {}


def test_a_coupon_paid_on_the_evaluation_date_counts_only_when_the_settings_say_so():
    market = Market(evaluation_date=END)
    assert CapFloor.cap(market.leg(), [0.03], market.settings).npv() == 0.0
    market.settings.set_include_todays_cash_flows(True)
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    with pytest.raises(zelmar.ZelmarError, match="null pricing engine$"):
        cap.npv()
    # Live, but fixed in the past with no fixing stored: the coupon's own failure.
    cap.set_black_engine(market.black())
    with pytest.raises(zelmar.ZelmarError, match="Missing Euribor6M Actual/360 fixing"):
        cap.npv()
    # Once stored, the caplet fixed before the surface's reference date is
    # worth its intrinsic value, discounted on the (fixed) curve.
    market.index.add_fixing(FIXING, 0.04)
    assert not cap.is_calculated()
    assert cap.npv() == pytest.approx(annuity() * (0.04 - 0.03), rel=1e-12)


# --- Engine classes ---------------------------------------------------------------------------------------------


def surface(vol, volatility_type=VolatilityType.ShiftedLognormal, displacement=0.0):
    return ConstantOptionletVolatility(TODAY, Calendar.target(), BusinessDayConvention.Following, vol, ACT365,
                                       volatility_type, displacement)


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda m: BlackCapFloorEngine(surface(0.2, displacement=0.02), m.curve, 0.01),
         "displacement (0.01) differs from the surface's (0.02)"),
        (lambda m: BlackCapFloorEngine(surface(0.2, displacement=0.02), m.curve, float("nan")),
         "displacement (NaN) differs from the surface's (0.02)"),
        (lambda m: BlackCapFloorEngine(surface(0.2), m.curve, 0.02),
         "displacement (0.02) differs from the surface's (0)"),
        # Whatever the displacement, a normal surface is refused.
        (lambda m: BlackCapFloorEngine(surface(0.01, VolatilityType.Normal), m.curve),
         "BlackCapFloorEngine needs a shifted-lognormal optionlet surface"),
        (lambda m: BlackCapFloorEngine(surface(0.01, VolatilityType.Normal), m.curve, 0.0),
         "BlackCapFloorEngine needs a shifted-lognormal optionlet surface"),
        (lambda m: BachelierCapFloorEngine(surface(0.2), m.curve),
         "BachelierCapFloorEngine needs a normal optionlet surface"),
        (lambda m: BachelierCapFloorEngine(surface(0.2, displacement=0.01), m.curve),
         "BachelierCapFloorEngine needs a normal optionlet surface"),
    ],
)
def test_engines_refuse_a_surface_of_the_other_kind(build, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        build(Market())
    assert_located(caught.value, message)


def test_black_displacement_comes_from_the_surface():
    market = Market()
    shifted = surface(0.15, displacement=0.02)
    for engine in (BlackCapFloorEngine(shifted, market.curve), BlackCapFloorEngine(shifted, market.curve, None),
                   BlackCapFloorEngine(shifted, market.curve, 0.02),
                   BlackCapFloorEngine(vol=shifted, discount=market.curve, displacement=0.02)):
        assert engine.displacement() == 0.02
    assert BlackCapFloorEngine(surface(0.2), market.curve).displacement() == 0.0


def test_engines_on_a_surface_price_the_closed_forms():
    market = Market()
    std_dev = lambda vol: vol * math.sqrt(FIXING_TIME)  # noqa: E731
    black_engine = BlackCapFloorEngine(surface(0.15, displacement=0.02), market.curve)
    bachelier_engine = BachelierCapFloorEngine(surface(0.008, VolatilityType.Normal), market.curve)
    for build, w in ((CapFloor.cap, 1), (CapFloor.floor, -1)):
        instrument = build(market.leg(), [0.03], market.settings)
        instrument.set_black_engine(black_engine)
        assert instrument.npv() == pytest.approx(annuity() * black(w, forward(), 0.03, std_dev(0.15), 0.02),
                                                 rel=1e-10)
        instrument.set_bachelier_engine(bachelier_engine)
        assert instrument.npv() == pytest.approx(annuity() * bachelier(w, forward(), 0.03, std_dev(0.008)),
                                                 rel=1e-10)


@pytest.mark.parametrize(
    "engine, message",
    [
        # The formulas read the variance, the volatility squared: a negative
        # volatility must not price as its absolute value.
        (lambda m, vol: m.black(vol), "lognormal volatility must be finite and non-negative"),
        (lambda m, vol: BlackCapFloorEngine(surface(vol), m.curve),
         "lognormal volatility must be finite and non-negative"),
        (lambda m, vol: m.bachelier(vol / 20), "normal volatility must be finite and non-negative"),
    ],
)
def test_a_negative_volatility_is_refused_at_valuation(engine, message):
    market = Market()
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    for vol in (-0.2, float("-inf")):
        chosen = engine(market, vol)
        install = cap.set_black_engine if isinstance(chosen, BlackCapFloorEngine) else cap.set_bachelier_engine
        install(chosen)
        with pytest.raises(zelmar.ZelmarError) as caught:
            cap.npv()
        assert_located(caught.value, message)
        assert not cap.is_calculated()


def test_a_negative_flat_quote_is_refused_until_it_is_set_back():
    market = Market()
    vol = SimpleQuote(-0.2)
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    cap.set_black_engine(BlackCapFloorEngine.with_flat_vol(market.curve, vol, ACT365, 0.0, market.settings))
    with pytest.raises(zelmar.ZelmarError, match="lognormal volatility must be finite and non-negative$"):
        cap.npv()
    vol.set_value(0.2)
    assert cap.npv() == pytest.approx(annuity() * black(1, forward(), 0.03, 0.2 * math.sqrt(FIXING_TIME)),
                                      rel=1e-10)


@pytest.mark.parametrize(
    "engine, message",
    [
        # A NaN displacement the engine took from its surface is refused as
        # the Black formula refuses it, not compared with itself.
        (lambda m: m.black(0.2, float("nan")), "displacement (NaN) must be non-negative"),
        (lambda m: BlackCapFloorEngine(surface(0.2, displacement=float("nan")), m.curve),
         "displacement (NaN) must be non-negative"),
        (lambda m: m.black(0.2, -0.01), "displacement (-0.01) must be non-negative"),
    ],
)
def test_a_displacement_the_formula_cannot_take_is_refused_at_valuation(engine, message):
    market = Market()
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        cap.price(engine(market))
    assert_located(caught.value, message)


def test_flat_engines_take_their_arguments_in_their_own_order():
    market = Market()
    vol = SimpleQuote(0.2)
    assert BlackCapFloorEngine.with_flat_vol(market.curve, vol, ACT365, 0.01, market.settings).displacement() == 0.01
    for call, parameter in [
        (lambda: BlackCapFloorEngine.with_flat_vol(vol, market.curve, ACT365, 0.0, market.settings), "discount"),
        (lambda: BlackCapFloorEngine.with_flat_vol(market.curve, 0.2, ACT365, 0.0, market.settings), "vol"),
        (lambda: BlackCapFloorEngine.with_flat_vol(market.curve, vol, ACT365, None, market.settings), "displacement"),
        (lambda: BachelierCapFloorEngine.with_flat_vol(market.curve, vol, ACT360, None), "settings"),
        (lambda: BachelierCapFloorEngine.with_flat_vol(market.curve, vol, None, market.settings), "day_counter"),
        # The surface constructors take the volatility first.
        (lambda: BlackCapFloorEngine(market.curve, market.curve), "vol"),
        (lambda: BachelierCapFloorEngine(vol, market.curve), "vol"),
    ]:
        with pytest.raises(TypeError) as caught:
            call()
        assert notes(caught.value) == [f"while processing '{parameter}'"]


def test_engine_classes_are_final_and_bound_to_their_module():
    for cls in (CapFloor, BlackCapFloorEngine, BachelierCapFloorEngine):
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})
    assert CapFloor.__module__ == "zelmar.instruments"
    assert BlackCapFloorEngine.__module__ == BachelierCapFloorEngine.__module__ == "zelmar.pricingengines"
    assert CapFloor.__doc__.startswith("A cap, floor or collar over a floating (ibor) leg.")


def test_the_rate_options_example_prices_caps(run_python):
    path = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "rate_options.py")
    output = run_python(f"import runpy; runpy.run_path({os.path.abspath(path)!r}, run_name='__main__')")
    assert "5y cap at 3%, 9 caplets" in output
