"""The Hull-White tree cap/floor engine, the cap calibration helper and the
cap calibration of the Hull-White model from Python: tree prices against the
model's closed form and the model-free parity, explicit grids, the helper's
two prices, and the fit with its refusals."""

import math
import weakref

import pytest

import zelmar
from support import ACT365, TODAY, assert_located, notes, run_in_thread
from zelmar.cashflows import IborLeg
from zelmar.indexes import Euribor
from zelmar.instruments import CapFloor, OptionType
from zelmar.models import CalibrationErrorType, CapHelper, HullWhite, SwaptionHelper
from zelmar.optimization import EndCriteria, LevenbergMarquardt
from zelmar.pricingengines import BlackCapFloorEngine, TreeCapFloorEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import FlatForward, VolatilityType
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period
from zelmar.time import Schedule

RATE = 0.03
NOMINAL = 1_000_000.0
CRITERIA = EndCriteria(400, 100, 1e-8, 1e-8, 1e-8)

# One caplet accruing from Wednesday 17 July 2024 to Friday 17 January 2025
# (184 days, Actual/360). On the tree it is a put on the bond from its start
# T to its end S, struck at 1 / (1 + K tau), times N (1 + K tau); T and S are
# Actual/365 years from the curve's reference date, the evaluation date.
START, END = Date(17, 7, 2024), Date(17, 1, 2025)
ACCRUAL = 184 / 360
T, S = (START - TODAY) / 365, (END - TODAY) / 365


def discount(t):
    return math.exp(-RATE * t)


def forward():
    """The simple rate over the caplet's dates on the flat continuous curve."""
    return (discount(T) / discount(S) - 1) / ACCRUAL


class Market:
    def __init__(self, curve_day_counter=ACT365, reference=TODAY):
        self.settings = zelmar.Settings()
        self.settings.set_evaluation_date(TODAY)
        self.curve = FlatForward(reference, RATE, curve_day_counter)
        self.index = Euribor(Period(6, "Months"), self.curve, self.settings)

    def leg(self, start=START, end=END):
        schedule = Schedule(start, end, Frequency.Semiannual, Calendar.target(),
                            BusinessDayConvention.ModifiedFollowing, DateGeneration.Backward)
        return IborLeg(schedule, self.index).with_notional(NOMINAL)

    def helper(self, years, vol=0.2, error_type=CalibrationErrorType.RelativePriceError,
               volatility_type=VolatilityType.ShiftedLognormal, include_first_swaplet=True, **shift):
        quote = vol if isinstance(vol, SimpleQuote) else SimpleQuote(vol)
        return CapHelper(Period(years, "Years"), quote, self.index, Frequency.Annual, ACT365,
                         include_first_swaplet, self.curve, error_type, volatility_type, **shift)


# --- The tree engine ----------------------------------------------------------------------------------------------


@pytest.mark.parametrize("strike", [0.02, 0.0305, 0.045])
def test_tree_caplet_is_the_model_bond_put_and_parity_holds(strike):
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    engine = TreeCapFloorEngine(model, 400)
    cap = CapFloor.cap(market.leg(), [strike], market.settings)
    floor = CapFloor.floor(market.leg(), [strike], market.settings)
    collar = CapFloor.collar(market.leg(), [strike], [strike], market.settings)
    for instrument in (cap, floor, collar):
        instrument.set_tree_engine(engine)
    scale = NOMINAL * (1 + strike * ACCRUAL)
    put = model.discount_bond_option(OptionType.Put, 1 / (1 + strike * ACCRUAL), T, S)
    call = model.discount_bond_option(OptionType.Call, 1 / (1 + strike * ACCRUAL), T, S)
    # The tree's error: 0.1% of an at-the-money price, or 0.02 basis point
    # on the caplet's annuity far from the money.
    tolerance = dict(rel=1e-3, abs=0.02e-4 * NOMINAL * ACCRUAL * discount(S))
    assert cap.npv() == pytest.approx(scale * put, **tolerance)
    assert floor.npv() == pytest.approx(scale * call, **tolerance)
    # The tree is fitted to the curve, so cap minus floor is the forward
    # value of the coupon less the strike, whatever the model.
    parity = NOMINAL * ACCRUAL * discount(S) * (forward() - strike)
    assert cap.npv() - floor.npv() == pytest.approx(parity, rel=1e-8, abs=1e-6)
    assert collar.npv() == pytest.approx(cap.npv() - floor.npv(), rel=1e-12, abs=1e-6)


def test_tree_and_black_agree_where_the_models_meet():
    # A tiny mean reversion makes the bond's log-volatility to the start
    # sigma (S - T) sqrt(T): a Black caplet at the matching volatility of the
    # simple forward (1 + f tau) / (f tau) times it, to first order.
    market = Market()
    model = HullWhite(market.curve, 1e-6, 0.006)
    cap = CapFloor.cap(market.leg(), [forward()], market.settings)
    cap.set_tree_engine(TreeCapFloorEngine(model, 400))
    tree = cap.npv()
    f = forward()
    vol = 0.006 * (S - T) * (1 + f * ACCRUAL) / (f * ACCRUAL)
    engine = BlackCapFloorEngine.with_flat_vol(market.curve, SimpleQuote(vol), ACT365, 0.0, market.settings)
    assert tree == pytest.approx(cap.price(engine), rel=2e-2)


def test_an_explicit_grid_is_sorted_with_duplicates_dropped_and_zero_added():
    # Actual/360 years from Friday 19 January 2024: the caplet from Wednesday
    # 17 July 2024 to Monday 13 January 2025 starts at 0.5 (180 days) and
    # ends at 1.0 (360 days).
    market = Market(DayCounter.actual360(), Date(19, 1, 2024))
    model = HullWhite(market.curve, 0.1, 0.01)
    cap = CapFloor.cap(market.leg(Date(17, 7, 2024), Date(13, 1, 2025)), [0.03], market.settings)
    prices = []
    for times in ([1.0, 0.5, 0.5], [0.0, 0.5, 1.0], [0.5, 1.0], [0.5, -0.0, 1.0]):
        cap.set_tree_engine(TreeCapFloorEngine.with_time_grid(model, times))
        prices.append(cap.npv())
    assert prices == [prices[0]] * 4 and prices[0] > 0.0
    # A grid that misses the end time fails when the cap is priced.
    cap.set_tree_engine(TreeCapFloorEngine.with_time_grid(model, [0.5, 0.9]))
    with pytest.raises(zelmar.ZelmarError, match="no node is close enough"):
        cap.npv()


@pytest.mark.parametrize("times", [[], (), [0.5, -0.1], [float("nan")], [0.5, float("inf")], [-1e-300]])
def test_grid_times_are_checked_by_the_binding(times):
    model = HullWhite(Market().curve, 0.1, 0.01)
    with pytest.raises(zelmar.ZelmarError) as caught:
        TreeCapFloorEngine.with_time_grid(model, times)
    assert str(caught.value) == "grid times must be finite, non-negative and nonempty"


def test_tree_engine_refusals():
    model = HullWhite(Market().curve, 0.1, 0.01)
    for times in ([0.0], [0.0, -0.0]):
        with pytest.raises(zelmar.ZelmarError) as caught:
            TreeCapFloorEngine.with_time_grid(model, times)
        assert_located(caught.value, "positive grid end required")
    with pytest.raises(zelmar.ZelmarError) as caught:
        TreeCapFloorEngine(model, 0)
    # Unlike the swaption tree's message, without the count.
    assert_located(caught.value, "timeSteps must be positive")
    for call, error, name in [
        (lambda: TreeCapFloorEngine(model, -5), OverflowError, "time_steps"),
        (lambda: TreeCapFloorEngine(model, 2**64), OverflowError, "time_steps"),
        (lambda: TreeCapFloorEngine(model, 10.0), TypeError, "time_steps"),
        (lambda: TreeCapFloorEngine(Market().curve, 10), TypeError, "model"),
        (lambda: TreeCapFloorEngine.with_time_grid(model, "0.5"), TypeError, "times"),
        (lambda: TreeCapFloorEngine.with_time_grid(model, [0.5, None]), TypeError, "times"),
        (lambda: TreeCapFloorEngine.with_time_grid(None, [0.5]), TypeError, "model"),
    ]:
        with pytest.raises(error) as caught:
            call()
        assert notes(caught.value) == [f"while processing '{name}'"]


def test_the_tree_needs_coupons_that_start_on_or_after_the_curve_reference():
    market = Market(reference=Date(1, 8, 2024))
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    cap.set_tree_engine(TreeCapFloorEngine(HullWhite(market.curve, 0.1, 0.01), 50))
    with pytest.raises(zelmar.ZelmarError, match=r"negative time \(-0\.04109589041095"):
        cap.npv()
    assert not cap.is_calculated()
    with pytest.raises(TypeError) as caught:
        cap.set_tree_engine(BlackCapFloorEngine.with_flat_vol(market.curve, SimpleQuote(0.2), ACT365, 0.0,
                                                              market.settings))
    assert notes(caught.value) == ["while processing 'engine'"]


# --- The cap helper -----------------------------------------------------------------------------------------------


def test_market_value_follows_the_quote():
    market = Market()
    quote = SimpleQuote(0.2)
    helper = market.helper(5, quote)
    assert helper.market_value() == helper.black_price(0.2)
    quote.set_value(0.25)
    assert helper.market_value() == helper.black_price(0.25) > helper.black_price(0.2)
    normal = market.helper(5, 0.01, volatility_type=VolatilityType.Normal)
    assert normal.market_value() == normal.black_price(0.01) > 0.0
    # A displaced quote is a different price at the same number.
    shifted = market.helper(5, 0.2, shift=0.01)
    assert shifted.market_value() > helper.black_price(0.2)


def test_mandatory_times_are_starts_then_ends():
    market = Market()
    times = market.helper(5).mandatory_times()
    starts, ends = times[:len(times) // 2], times[len(times) // 2:]
    assert len(starts) == len(ends) == 10
    assert starts[0] == 0.0 and starts[1:] == ends[:-1]
    assert ends[-1] == pytest.approx(5.0, abs=0.02)
    later = market.helper(5, include_first_swaplet=False).mandatory_times()
    assert later == starts[1:] + ends[1:]


@pytest.mark.parametrize(
    "arguments, message",
    [
        (dict(years=0), "cap length must be positive"),
        (dict(shift=float("inf")), "cap shift must be finite"),
        (dict(volatility_type=VolatilityType.Normal, shift=0.01), "normal cap shift must be zero"),
        (dict(vol=-0.01), "cap volatility must be finite and non-negative"),
        (dict(vol=float("nan")), "cap volatility must be finite and non-negative"),
    ],
)
def test_helper_construction_refusals(arguments, message):
    market = Market()
    arguments = dict(arguments)
    years = arguments.pop("years", 5)
    with pytest.raises(zelmar.ZelmarError) as caught:
        market.helper(years, **arguments)
    assert_located(caught.value, message)


def test_a_zero_quote_builds_and_prices_to_intrinsic():
    market = Market()
    helper = market.helper(5, 0.0)
    assert helper.market_value() == helper.black_price(0.0) >= 0.0
    with pytest.raises(zelmar.ZelmarError) as caught:
        helper.black_price(-0.1)
    assert_located(caught.value, "cap volatility must be finite and non-negative")


def test_helper_argument_errors_name_the_argument():
    market = Market()
    q = SimpleQuote(0.2)
    p, ix, c, rel, lognormal = Period(5, "Years"), market.index, market.curve, CalibrationErrorType.PriceError, \
        VolatilityType.ShiftedLognormal
    for call, name in [
        (lambda: CapHelper(5, q, ix, Frequency.Annual, ACT365, True, c, rel, lognormal), "length"),
        (lambda: CapHelper(p, 0.2, ix, Frequency.Annual, ACT365, True, c, rel, lognormal), "volatility"),
        (lambda: CapHelper(p, q, c, Frequency.Annual, ACT365, True, c, rel, lognormal), "index"),
        (lambda: CapHelper(p, q, ix, 1, ACT365, True, c, rel, lognormal), "fixed_leg_frequency"),
        (lambda: CapHelper(p, q, ix, Frequency.Annual, ACT365, 1, c, rel, lognormal), "include_first_swaplet"),
        (lambda: CapHelper(p, q, ix, Frequency.Annual, ACT365, True, c, 0, lognormal), "error_type"),
        (lambda: CapHelper(p, q, ix, Frequency.Annual, ACT365, True, c, rel, 0), "volatility_type"),
        (lambda: CapHelper(p, q, ix, Frequency.Annual, ACT365, True, c, rel, lognormal, shift=None), "shift"),
        (lambda: market.helper(5).black_price("0.2"), "volatility"),
        (lambda: market.helper(5).set_tree_engine(market.helper(5)), "engine"),
    ]:
        with pytest.raises(TypeError) as caught:
            call()
        assert notes(caught.value) == [f"while processing '{name}'"], name


def test_model_side_needs_an_engine_and_then_prices_on_the_tree():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    helper = market.helper(5)
    for ask in (helper.model_value, helper.calibration_error):
        with pytest.raises(zelmar.ZelmarError) as caught:
            ask()
        assert_located(caught.value, "no model pricing engine set on the cap helper")
    engine = TreeCapFloorEngine(model, 100)
    helper.set_tree_engine(engine)
    on_tree = helper.model_value()
    assert 0.0 < on_tree
    # The relative error of the two prices.
    assert helper.calibration_error() == pytest.approx(abs(helper.market_value() - on_tree) / helper.market_value(),
                                                       rel=1e-12)
    # Another engine replaces the first.
    helper.set_tree_engine(TreeCapFloorEngine(HullWhite(market.curve, 0.1, 0.02), 100))
    assert helper.model_value() > on_tree


# --- Cap calibration ----------------------------------------------------------------------------------------------


def test_one_helper_and_a_free_sigma_fit_exactly():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    helper = market.helper(5, error_type=CalibrationErrorType.PriceError)
    model.calibrate_caps([helper], LevenbergMarquardt(), CRITERIA, True, 100)
    assert model.a() == 0.1 and model.sigma() != 0.01
    assert abs(helper.calibration_error()) < 1e-8
    assert model.r0() == pytest.approx(RATE, abs=1e-12)


def implied_quote(helper, target):
    """The flat volatility at which the helper's market price is target, by
    bisection: the price increases with the volatility."""
    low, high = 1e-4, 2.0
    for _ in range(100):
        middle = (low + high) / 2
        low, high = (middle, high) if helper.black_price(middle) < target else (low, middle)
    return (low + high) / 2


def test_calibration_recovers_the_model_behind_tree_implied_quotes():
    market = Market()
    truth = HullWhite(market.curve, 0.05, 0.008)
    quotes = [SimpleQuote(0.2) for _ in range(5)]
    helpers = [market.helper(years, quote, CalibrationErrorType.ImpliedVolError)
               for years, quote in zip((1, 2, 3, 5, 7), quotes)]
    truth_engine = TreeCapFloorEngine(truth, 100)
    for helper, quote in zip(helpers, quotes):
        helper.set_tree_engine(truth_engine)
        quote.set_value(implied_quote(helper, helper.model_value()))
    model = HullWhite(market.curve, 0.1, 0.015)
    # A tree engine built on the model beforehand sees the fitted values.
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    cap.set_tree_engine(TreeCapFloorEngine(model, 100))
    before = cap.npv()
    model.calibrate_caps(helpers, LevenbergMarquardt(), CRITERIA, False, 100)
    assert model.a() == pytest.approx(0.05, rel=1e-3)
    assert model.sigma() == pytest.approx(0.008, rel=1e-3)
    assert max(abs(h.calibration_error()) for h in helpers) < 1e-6
    assert not cap.is_calculated()
    fitted = CapFloor.cap(market.leg(), [0.03], market.settings)
    fitted.set_tree_engine(TreeCapFloorEngine(HullWhite(market.curve, model.a(), model.sigma()), 100))
    assert cap.npv() == pytest.approx(fitted.npv(), rel=1e-12) and cap.npv() != before


def test_refused_calibrations_change_nothing():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    helpers = [market.helper(years) for years in (2, 5)]
    # A refused step count installs no engine.
    with pytest.raises(zelmar.ZelmarError) as caught:
        model.calibrate_caps(helpers, LevenbergMarquardt(), CRITERIA, False, 0)
    assert_located(caught.value, "timeSteps must be positive")
    with pytest.raises(zelmar.ZelmarError, match="no model pricing engine set on the cap helper$"):
        helpers[0].model_value()
    with pytest.raises(zelmar.ZelmarError) as caught:
        model.calibrate_caps([], LevenbergMarquardt(), CRITERIA, False, 100)
    assert_located(caught.value, "no instruments provided")
    assert (model.a(), model.sigma()) == (0.1, 0.01)


def test_a_failed_calibration_leaves_the_parameters_as_they_were():
    # The optimiser's own Jacobian moves the parameters before the negative
    # tolerance is refused: the model must be put back.
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    helpers = [market.helper(years, 0.3) for years in (2, 5)]
    for method in (LevenbergMarquardt(xtol=-1.0, use_cost_functions_jacobian=True), LevenbergMarquardt(xtol=-1.0)):
        with pytest.raises(zelmar.ZelmarError, match="negative x tolerance$"):
            model.calibrate_caps(helpers, method, CRITERIA, False, 50)
        assert (model.a(), model.sigma()) == (0.1, 0.01)
        assert model.r0() == pytest.approx(RATE, abs=1e-12)
        # The engine stays installed in the helpers.
        assert helpers[0].calibration_error() > 0.0


@pytest.mark.parametrize(
    "error_type, helper_message",
    [
        # |market - model| / market with a market value of 0: 0/0.
        (CalibrationErrorType.RelativePriceError, "non-finite calibration error"),
        # The quote 0 lies outside the implied-volatility search, [0.001, 10].
        (CalibrationErrorType.ImpliedVolError, "guess (0) < x_min (0.001)"),
    ],
)
def test_a_zero_quote_is_refused_by_the_errors_that_divide_by_or_search_from_it(error_type, helper_message):
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    helper = market.helper(5, 0.0, error_type)
    assert helper.market_value() == 0.0
    # The fit sees only the NaN the helper's failure leaves in its residual;
    # the helper itself says why.
    with pytest.raises(zelmar.ZelmarError) as caught:
        model.calibrate_caps([helper], LevenbergMarquardt(), CRITERIA, True, 50)
    assert_located(caught.value, "initial cost values Array { data: [NaN] } are not all finite")
    assert (model.a(), model.sigma()) == (0.1, 0.01)
    with pytest.raises(zelmar.ZelmarError) as caught:
        helper.calibration_error()
    assert str(caught.value).endswith(": " + helper_message)
    # A plain price difference has no such trouble: the fit drives the model
    # price of the at-the-money cap to its (zero) market value.
    priced = market.helper(5, 0.0, CalibrationErrorType.PriceError)
    model.calibrate_caps([priced], LevenbergMarquardt(), CRITERIA, True, 50)
    assert model.sigma() < 1e-3 and abs(priced.calibration_error()) < 1e-6


def test_calibration_argument_errors():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    method = LevenbergMarquardt()
    swaption_helper = SwaptionHelper(Period(1, "Years"), Period(5, "Years"), 0.2, market.index, Period(1, "Years"),
                                     ACT365, ACT365, market.curve, CalibrationErrorType.PriceError, 1.0)
    for call, error, name in [
        (lambda: model.calibrate_caps("helpers", method, CRITERIA, False, 50), TypeError, "helpers"),
        (lambda: model.calibrate_caps([market.helper(2), swaption_helper], method, CRITERIA, False, 50), TypeError,
         "helpers"),
        (lambda: model.calibrate_caps([], CRITERIA, CRITERIA, False, 50), TypeError, "method"),
        (lambda: model.calibrate_caps([], method, method, False, 50), TypeError, "end_criteria"),
        (lambda: model.calibrate_caps([], method, CRITERIA, 0, 50), TypeError, "fix_reversion"),
        (lambda: model.calibrate_caps([], method, CRITERIA, False, -1), OverflowError, "time_steps"),
        (lambda: model.calibrate_caps([], method, CRITERIA, False, None), TypeError, "time_steps"),
        # The swaption calibration takes no cap helper.
        (lambda: model.calibrate([market.helper(2)], method, CRITERIA, False), TypeError, "helpers"),
    ]:
        with pytest.raises(error) as caught:
            call()
        assert notes(caught.value) == [f"while processing '{name}'"], name
    assert (model.a(), model.sigma()) == (0.1, 0.01)


# --- Class shape and threads --------------------------------------------------------------------------------------


def test_class_shape():
    assert CapHelper.__module__ == "zelmar.models"
    assert TreeCapFloorEngine.__module__ == "zelmar.pricingengines"
    assert TreeCapFloorEngine.__text_signature__ == "(model, time_steps)"
    assert CapHelper.__text_signature__ == (
        "(length, volatility, index, fixed_leg_frequency, fixed_leg_day_counter, include_first_swaplet, curve, "
        "error_type, volatility_type, shift=0.0)")
    # Each class tells what it is, as every other class of the module does.
    assert CapHelper.__doc__.startswith("Cap calibration instrument")
    assert TreeCapFloorEngine.__doc__.startswith("Hull-White tree cap/floor engine")
    helper = Market().helper(2)
    for cls in (CapHelper, TreeCapFloorEngine):
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})
    with pytest.raises(TypeError):
        weakref.ref(helper)
    with pytest.raises(AttributeError):
        helper.extra = 1


def test_objects_are_bound_to_their_creating_thread():
    market = Market()
    model = HullWhite(market.curve, 0.1, 0.01)
    engine = TreeCapFloorEngine(model, 50)
    helper = market.helper(2)
    cap = CapFloor.cap(market.leg(), [0.03], market.settings)
    for call, path in [
        (helper.market_value, "zelmar::caphelper::PyCapHelper"),
        (lambda: helper.set_tree_engine(engine), "zelmar::caphelper::PyCapHelper"),
        (cap.coupon_count, "zelmar::capfloor::PyCapFloor"),
        (lambda: TreeCapFloorEngine.with_time_grid(model, [1.0]), "zelmar::hullwhite::PyHullWhite"),
    ]:
        error = run_in_thread(call)["error"]
        assert type(error) is zelmar.ZelmarStop
        assert str(error) == f"{path} is unsendable, but sent to another thread"
