"""Curves bootstrapped from deposits and swaps, checked against hand formulas
on the curve's own discount factors, and the rules every helper shares."""

import math

import pytest
import zelmar
from support import ACT360, TODAY, assert_located
from zelmar.indexes import Euribor
from zelmar.instruments import MakeVanillaSwap
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    DepositRateHelper,
    FuturesRateHelper,
    FuturesType,
    FraRateHelper,
    IterativeBootstrapOptions,
    PiecewiseConvexMonotoneForward,
    PiecewiseCubicZero,
    PiecewiseFlatForward,
    PiecewiseLinearForward,
    PiecewiseLinearZero,
    PiecewiseLogLinearDiscount,
    PiecewiseYieldCurve,
    Pillar,
    RateHelper,
    SwapRateHelper,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Frequency, Period

THIRTY360 = DayCounter.thirty360_bond_basis()
SPOT = Date(17, 1, 2024)  # TODAY (Monday 15 January) plus two TARGET days
# Deposit maturities: spot plus the tenor, Modified Following (17 February
# 2024 is a Saturday).
DEPOSITS = [(1, 0.036, Date(19, 2, 2024)), (3, 0.037, Date(17, 4, 2024)), (6, 0.038, Date(17, 7, 2024))]
SWAPS = [(1, 0.035), (2, 0.032), (3, 0.030), (5, 0.029), (7, 0.029), (10, 0.0295)]
# The fixed-leg payment dates: each 17 January, Modified Following (weekends
# in 2026, 2027 and 2032).
ANNIVERSARIES = [SPOT, Date(17, 1, 2025), Date(19, 1, 2026), Date(18, 1, 2027), Date(17, 1, 2028),
                 Date(17, 1, 2029), Date(17, 1, 2030), Date(17, 1, 2031), Date(19, 1, 2032), Date(17, 1, 2033),
                 Date(17, 1, 2034)]


def thirty360(start, end):
    """30/360 Bond Basis between two dates whose days are below 30."""
    return (360 * (end.year - start.year) + 30 * (end.month - start.month) + end.day
            - start.day) / 360


class Market:
    """Three deposits and six swaps on Euribor, each over a live quote."""

    def __init__(self):
        self.settings = zelmar.Settings()
        self.settings.set_evaluation_date(TODAY)
        self.deposit_quotes = [SimpleQuote(rate) for _, rate, _ in DEPOSITS]
        self.swap_quotes = [SimpleQuote(rate) for _, rate in SWAPS]
        self.euribor = Euribor(Period(6, "Months"), None, self.settings)
        self.deposits = [DepositRateHelper(quote, Euribor(Period(months, "Months"), None, self.settings))
                         for quote, (months, _, _) in zip(self.deposit_quotes, DEPOSITS)]
        self.swaps = [SwapRateHelper(quote, Period(years, "Years"), Calendar.target(), Frequency.Annual,
                                     BusinessDayConvention.ModifiedFollowing, THIRTY360, self.euribor)
                      for quote, (years, _) in zip(self.swap_quotes, SWAPS)]
        self.helpers = self.deposits + self.swaps


@pytest.fixture
def market():
    return Market()


@pytest.mark.parametrize("bootstrap", ["iterative", "global"])
def test_main_road_against_hand_formulas(market, bootstrap):
    curve = PiecewiseYieldCurve(TODAY, market.helpers, DayCounter.actual365_fixed(), bootstrap=bootstrap)
    P = curve.discount_date
    # The first query bootstraps and links the helpers to the curve.
    assert P(TODAY) == 1.0
    for helper in market.helpers:
        assert abs(helper.quote_error()) < 1e-10
    # Deposits: (P(spot) / P(maturity) - 1) / tau, Actual/360.
    for helper, (_, rate, maturity) in zip(market.deposits, DEPOSITS):
        assert (helper.earliest_date(), helper.maturity_date()) == (SPOT, maturity)
        tau = (maturity - SPOT) / 360
        assert (P(SPOT) / P(maturity) - 1) / tau == pytest.approx(rate, abs=1e-10)
    # Swaps: the floating leg telescopes to P(spot) - P(end) (par coupons);
    # the fixed leg's annuity is the sum of tau_i P(p_i) over 30/360 periods.
    for helper, (years, rate) in zip(market.swaps, SWAPS):
        dates = ANNIVERSARIES[: years + 1]
        assert helper.maturity_date() == dates[-1]
        annuity = sum(thirty360(a, b) * P(b) for a, b in zip(dates, dates[1:]))
        assert (P(SPOT) - P(dates[-1])) / annuity == pytest.approx(rate, abs=1e-10)
    # A 5-year swap with the helpers' conventions at the quoted rate is worth
    # nothing, and its fair rate is the quote.
    on_curve = Euribor(Period(6, "Months"), curve, market.settings)
    swap = MakeVanillaSwap(Period(5, "Years"), on_curve, market.settings, fixed_rate=0.029).build()
    assert abs(swap.npv()) < 1e-10
    assert swap.fair_rate() == pytest.approx(0.029, abs=1e-10)


def test_curve_classes_agree_where_they_should(market):
    reference = PiecewiseLogLinearDiscount(TODAY, market.helpers, DayCounter.actual365_fixed())
    general = PiecewiseYieldCurve(TODAY, market.helpers, DayCounter.actual365_fixed())
    fitted = PiecewiseYieldCurve(TODAY, market.helpers, DayCounter.actual365_fixed(), bootstrap="global")
    flat = PiecewiseFlatForward(TODAY, market.helpers, DayCounter.actual365_fixed())
    dates, values = reference.dates(), reference.data()
    assert dates[0] == TODAY and len(dates) == len(values) == len(market.helpers) + 1
    assert values[0] == 1.0
    for date in dates + [Date(1, 3, 2027), Date(20, 10, 2031)]:
        assert general.discount_date(date) == pytest.approx(reference.discount_date(date), abs=1e-10)
        assert fitted.discount_date(date) == pytest.approx(reference.discount_date(date), abs=1e-10)
        # Flat forwards between nodes are exactly log-linear discount factors.
        assert flat.discount_date(date) == pytest.approx(reference.discount_date(date), abs=1e-10)
    assert flat.dates() == dates
    assert flat.data()[1] == pytest.approx(-math.log(values[1]) / ((dates[1] - TODAY) / 365), rel=1e-9)
    for cls in (PiecewiseLinearZero, PiecewiseCubicZero, PiecewiseFlatForward, PiecewiseLinearForward,
                PiecewiseConvexMonotoneForward):
        data = cls(TODAY, market.helpers, DayCounter.actual365_fixed()).data()
        assert data[0] == data[1], cls.__name__


@pytest.mark.parametrize("bootstrap", ["iterative", "global"])
def test_quote_change_refits_on_next_query(market, bootstrap):
    curve = PiecewiseYieldCurve(TODAY, market.helpers, DayCounter.actual365_fixed(), bootstrap=bootstrap)
    before = curve.discount_date(Date(17, 1, 2029))
    market.swap_quotes[3].set_value(0.031)
    # The helper reprices its new quote: asking it refits the stale curve.
    assert market.swaps[3].quote_value() == 0.031
    assert abs(market.swaps[3].quote_error()) < 1e-10
    assert curve.discount_date(Date(17, 1, 2029)) < before
    for helper in market.helpers:
        assert abs(helper.quote_error()) < 1e-10


def test_local_convex_monotone_reprices_to_its_own_tolerance(market):
    curve = PiecewiseConvexMonotoneForward(TODAY, market.helpers, DayCounter.actual365_fixed(), "local")
    curve.discount(1.0)
    for helper in market.helpers:
        assert abs(helper.quote_error()) < 1e-7
    assert curve.dates()[0] == TODAY


def test_max_date_never_raises_and_failures_surface_from_queries(market):
    market.swap_quotes[0].set_value(float("nan"))
    curve = PiecewiseLogLinearDiscount(TODAY, market.helpers, DayCounter.actual365_fixed())
    assert curve.max_date() - TODAY >= 0
    for query in (curve.data, curve.dates, lambda: curve.discount(1.0)):
        with pytest.raises(zelmar.ZelmarError):
            query()
    assert curve.max_date() - TODAY >= 0


def test_helper_queries_need_a_curve_only_for_the_implied_quote(market):
    helper = market.deposits[0]
    assert helper.quote_value() == 0.036 and helper.pillar_date() == Date(19, 2, 2024)
    message = "term structure not set to this instance of bootstrap helper"
    with pytest.raises(zelmar.ZelmarError) as before:
        helper.implied_quote()
    assert str(before.value).endswith(message)
    curve = PiecewiseYieldCurve(TODAY, market.helpers, DayCounter.actual365_fixed())
    with pytest.raises(zelmar.ZelmarError):
        helper.implied_quote()
    curve.discount(1.0)
    assert helper.implied_quote() == pytest.approx(0.036, abs=1e-10)
    del curve
    with pytest.raises(zelmar.ZelmarError) as after:
        helper.quote_error()
    assert str(after.value).endswith(message)
    fixed = DepositRateHelper.from_rate(0.03, market.euribor)
    assert fixed.quote_value() == 0.03 and isinstance(fixed, RateHelper)
    with pytest.raises(TypeError):
        RateHelper()


def test_pillar_and_tenor_rules_come_before_anything_is_built(market):
    quote = SimpleQuote(0.03)
    args = (quote, Period(3, "Months"), market.euribor)
    cases = [
        (dict(pillar=Pillar.CustomDate), "custom pillar date must be provided"),
        (dict(custom_pillar_date=Date(1, 6, 2024)), "custom pillar date requires CustomDate convention"),
        (dict(pillar=Pillar.MaturityDate, custom_pillar_date=Date(1, 6, 2024)),
         "custom pillar date requires CustomDate convention"),
    ]
    for kwargs, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            FraRateHelper(*args, **kwargs)
        assert str(caught.value) == message
    swap_args = (quote, Calendar.target(), Frequency.Annual, BusinessDayConvention.ModifiedFollowing, THIRTY360,
                 market.euribor)
    for tenor in (Period(0, "Years"), Period(-1, "Years")):
        with pytest.raises(zelmar.ZelmarError) as caught:
            SwapRateHelper(swap_args[0], tenor, *swap_args[1:], pillar=Pillar.CustomDate)
        assert str(caught.value) == "swap tenor must be positive"
    custom = FraRateHelper(*args, pillar=Pillar.CustomDate, custom_pillar_date=Date(1, 6, 2024))
    assert custom.pillar_date() == Date(1, 6, 2024)
    with pytest.raises(TypeError):
        FraRateHelper(*args, pillar=1)
    with pytest.raises(TypeError):
        FraRateHelper(*args, pillar=None)
    with pytest.raises(TypeError):
        DepositRateHelper(0.03, market.euribor)


def test_binding_refusals_come_before_the_library_reads_the_evaluation_date():
    # Over a Settings without evaluation date the library would refuse to
    # build any of these; the binding's own checks speak first, so nothing
    # reached the library.
    from zelmar.indexes import Estr
    from zelmar.termstructures import OISRateHelper, SofrFutureRateHelper

    undated = zelmar.Settings()
    index, quote, custom = Euribor(Period(6, "Months"), None, undated), SimpleQuote(0.03), Date(1, 6, 2024)
    swap = (Calendar.target(), Frequency.Annual, BusinessDayConvention.ModifiedFollowing, THIRTY360, index)

    def ois(lag=0, **kwargs):
        return lambda: OISRateHelper(2, Period(1, "Years"), quote, Estr(None, undated), lag,
                                     BusinessDayConvention.Following, Frequency.Annual, Period(0, "Days"), undated,
                                     **kwargs)

    cases = [
        (lambda: FraRateHelper(quote, Period(3, "Months"), index, pillar=Pillar.CustomDate),
         zelmar.ZelmarError, "custom pillar date must be provided"),
        (lambda: FraRateHelper.from_rate(0.03, Period(3, "Months"), index, custom_pillar_date=custom),
         zelmar.ZelmarError, "custom pillar date requires CustomDate convention"),
        (lambda: FraRateHelper.from_months(quote, 3, index, pillar=Pillar.CustomDate),
         zelmar.ZelmarError, "custom pillar date must be provided"),
        (lambda: SwapRateHelper(quote, Period(0, "Years"), *swap, pillar=Pillar.CustomDate),
         zelmar.ZelmarError, "swap tenor must be positive"),
        (lambda: SwapRateHelper(quote, Period(5, "Years"), *swap, pillar=Pillar.CustomDate),
         zelmar.ZelmarError, "custom pillar date must be provided"),
        (ois(pillar=Pillar.CustomDate), zelmar.ZelmarError, "custom pillar date must be provided"),
        (ois(lag=-1, pillar=Pillar.CustomDate), zelmar.ZelmarError, "payment_lag (-1) must not be negative"),
        (lambda: SofrFutureRateHelper(quote, 13, 2024, Frequency.Annual, undated), ValueError, "month outside 1-12"),
    ]
    for build, error, message in cases:
        with pytest.raises(error) as caught:
            build()
        assert str(caught.value) == message


def test_enumerations_compare_with_ints_only_by_equality():
    assert Pillar.LastRelevantDate == 1 and not (Pillar.LastRelevantDate != 1)
    assert repr(FuturesType.Custom) == "FuturesType.Custom" and int(zelmar.termstructures.BondPriceType.Dirty) == 1
    with pytest.raises(TypeError):
        hash(zelmar.termstructures.RateAveraging.Compound)
    with pytest.raises(TypeError):
        Pillar.MaturityDate < Pillar.CustomDate


def test_futures_helper_dates_and_convexity():
    price = SimpleQuote(96.0)
    with pytest.raises(zelmar.ZelmarError) as caught:
        FuturesRateHelper.from_end_date(price, Date(21, 3, 2024), None, ACT360, None, FuturesType.Imm)
    assert "is not a valid IMM date" in str(caught.value)
    imm = FuturesRateHelper.from_end_date(price, Date(20, 3, 2024), None, ACT360, None, FuturesType.Imm)
    assert imm.maturity_date() == Date(19, 6, 2024) and imm.convexity_adjustment() == 0.0
    with pytest.raises(zelmar.ZelmarError) as caught:
        FuturesRateHelper.from_end_date(price, Date(20, 3, 2024), None, ACT360, None, FuturesType.Custom)
    assert_located(caught.value, "a Custom futures helper requires an explicit end date")
    adjustment = SimpleQuote(0.002)
    for registered in (True, False):
        helper = FuturesRateHelper(price, Date(20, 3, 2024), 3, Calendar.target(),
                                   BusinessDayConvention.ModifiedFollowing, False, ACT360, adjustment,
                                   FuturesType.Imm, register_conv_adj=registered)
        adjustment.set_value(0.001)
        assert helper.convexity_adjustment() == 0.001
        adjustment.set_value(0.002)
    with pytest.raises(TypeError):
        FuturesRateHelper.from_end_date(price, Date(20, 3, 2024), None, ACT360, None, FuturesType.Imm, True)


def test_money_market_helper_refusals_name_their_dates(market):
    price, target = SimpleQuote(96.0), Calendar.target()

    def futures(start, futures_type, months=3):
        return lambda: FuturesRateHelper(price, start, months, target, BusinessDayConvention.Following, False, ACT360,
                                         None, futures_type)

    def fra(**kwargs):
        return lambda: FraRateHelper(SimpleQuote(0.03), Period(3, "Months"), market.euribor, **kwargs)

    cases = [
        # 21 March 2024 is a Thursday, 15 March the third Friday, 22 May the
        # fourth Wednesday.
        (futures(Date(21, 3, 2024), FuturesType.Imm), "2024-03-21 is not a valid IMM date"),
        (futures(Date(22, 5, 2024), FuturesType.Imm), "2024-05-22 is not a valid IMM date"),
        (futures(Date(15, 3, 2024), FuturesType.Asx), "2024-03-15 is not a valid ASX date"),
        (lambda: FuturesRateHelper.from_index(price, Date(22, 3, 2024), market.euribor, None, FuturesType.Imm),
         "2024-03-22 is not a valid IMM date"),
        (lambda: FuturesRateHelper.from_end_date(price, Date(20, 3, 2024), Date(20, 3, 2024), ACT360, None,
                                                 FuturesType.Imm),
         "end date (2024-03-20) must be greater than start date (2024-03-20)"),
        (lambda: FraRateHelper.from_months(SimpleQuote(0.03), 2**31, market.euribor),
         "months to start exceed supported range"),
        (lambda: FraRateHelper(SimpleQuote(0.03), Period(2**31 - 1, "Months"), market.euribor),
         "helper dates exceed supported range"),
        # The window runs from spot plus 3 months (17 April) to 17 October.
        (fra(pillar=Pillar.CustomDate, custom_pillar_date=Date(16, 4, 2024)),
         "pillar date must be later than or equal to the instrument's earliest date"),
        (fra(pillar=Pillar.CustomDate, custom_pillar_date=Date(18, 10, 2024)),
         "pillar date must be before or equal to the instrument's latest relevant date"),
    ]
    for build, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            build()
        assert_located(caught.value, message)
    # The second Friday of March; three months on is Saturday 8 June, rolled
    # to Monday; without an end date the third ASX date after the start.
    assert futures(Date(8, 3, 2024), FuturesType.Asx)().maturity_date() == Date(10, 6, 2024)
    assert FuturesRateHelper.from_end_date(price, Date(8, 3, 2024), None, ACT360, None,
                                           FuturesType.Asx).maturity_date() == Date(14, 6, 2024)
    assert fra(pillar=Pillar.CustomDate, custom_pillar_date=Date(17, 10, 2024))().pillar_date() == Date(17, 10, 2024)


def test_piecewise_construction_checks(market):
    helpers, dc = market.helpers, DayCounter.actual365_fixed()
    options = IterativeBootstrapOptions()
    cases = [
        (dict(bootstrap="global", interpolation="Spline", iterative_options=options),
         'iterative_options require bootstrap="iterative"'),
        (dict(bootstrap="Iterative"), 'unknown bootstrap "Iterative", expected iterative or global'),
        (dict(interpolation="loglinear"), 'unknown interpolation "loglinear", expected LogLinear, Linear or Cubic'),
        (dict(interpolation="Spline", additional_penalties=lambda t, v: []),
         'additional_helpers, additional_penalties, additional_dates and additional_variables require '
         'bootstrap="global"'),
        (dict(bootstrap="global", interpolation="Cubic", additional_penalties=1),
         "additional_penalties must be callable"),
        (dict(bootstrap="global", interpolation="Cubic"), 'bootstrap="global" supports LogLinear or Linear'),
        (dict(bootstrap="global", interpolation='a"b'),
         'unknown interpolation "a\\"b", expected LogLinear, Linear or Cubic'),
    ]
    for kwargs, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            PiecewiseYieldCurve(TODAY, helpers, dc, **kwargs)
        assert str(caught.value) == message, kwargs
    PiecewiseYieldCurve(TODAY, helpers, dc, additional_helpers=[])
    for interpolation in ("LogLinear", "Linear", "Cubic"):
        curve = PiecewiseYieldCurve(TODAY, helpers, dc, interpolation, iterative_options=options)
        curve.discount(1.0)
        assert max(abs(helper.quote_error()) for helper in helpers) < 1e-10, interpolation
    # The outcomes of the global rows: LogLinear and Linear, with or without
    # the additional items (an empty list, functions adding nothing).
    for interpolation, extras in [("LogLinear", {}), ("Linear", {}),
                                  ("Linear", dict(additional_helpers=[], additional_penalties=lambda t, v: [],
                                                  additional_dates=lambda: []))]:
        curve = PiecewiseYieldCurve(TODAY, helpers, dc, interpolation, "global", **extras)
        curve.discount(1.0)
        assert max(abs(helper.quote_error()) for helper in helpers) < 1e-10, interpolation
    with pytest.raises(TypeError):
        PiecewiseYieldCurve(TODAY, helpers, dc, None)
    with pytest.raises(zelmar.ZelmarError) as caught:
        PiecewiseYieldCurve(TODAY, [], dc)
    assert_located(caught.value, "no bootstrap helpers given")
    with pytest.raises(zelmar.ZelmarError) as caught:
        PiecewiseConvexMonotoneForward(TODAY, helpers, dc, "local", options)
    assert str(caught.value) == 'iterative_options require bootstrap="iterative"'
    with pytest.raises(zelmar.ZelmarError) as caught:
        PiecewiseConvexMonotoneForward(TODAY, helpers, dc, "global")
    assert str(caught.value) == 'unknown bootstrap "global", expected iterative or local'


def test_weak_references_only_to_the_general_curve(market):
    import weakref

    curve = PiecewiseYieldCurve(TODAY, market.helpers, DayCounter.actual365_fixed())
    assert weakref.ref(curve)() is curve
    with pytest.raises(TypeError):
        weakref.ref(PiecewiseLogLinearDiscount(TODAY, market.helpers, DayCounter.actual365_fixed()))


def test_iterative_options_validation_table():
    cases = [
        (dict(accuracy=0.0), "bootstrap accuracy must be finite and positive"),
        (dict(min_value=float("nan")), "bootstrap bounds must be finite"),
        (dict(max_value=float("inf")), "bootstrap bounds must be finite"),
        (dict(min_value=-1.0, max_value=-1.0), "bootstrap minimum must be below maximum with finite width"),
        (dict(min_value=-1e308, max_value=1e308), "bootstrap minimum must be below maximum with finite width"),
        (dict(max_attempts=0), "bootstrap attempt, fallback step, and evaluation limits must be positive"),
        (dict(max_evaluations=0), "bootstrap attempt, fallback step, and evaluation limits must be positive"),
        (dict(min_factor=0.999), "bootstrap widening factors must be finite and at least one"),
        # The first failing check wins.
        (dict(accuracy=-1.0, max_attempts=0), "bootstrap accuracy must be finite and positive"),
    ]
    # The checks in their order: with every fault present the first one
    # speaks; lifting it lets the next one speak.
    faults = [("accuracy", 0.0, "bootstrap accuracy must be finite and positive"),
              ("max_value", float("nan"), "bootstrap bounds must be finite"),
              ("min_value", -1e308, "bootstrap minimum must be below maximum with finite width"),
              ("dont_throw_steps", 0, "bootstrap attempt, fallback step, and evaluation limits must be positive"),
              ("max_factor", 0.999, "bootstrap widening factors must be finite and at least one")]
    for k, (_, _, message) in enumerate(faults):
        kwargs = {name: value for name, value, _ in faults[k:]}
        if "min_value" in kwargs and "max_value" not in kwargs:
            kwargs["max_value"] = 1e308  # the width overflows
        cases.append((kwargs, message))
    for kwargs, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            IterativeBootstrapOptions(**kwargs)
        assert_located(caught.value, message)
    IterativeBootstrapOptions(accuracy=5e-324, max_factor=1.0, min_value=-0.5, dont_throw=True, dont_throw_steps=1)
    for kwargs in (dict(max_factor=None), dict(max_attempts=-1), dict(dont_throw=1)):
        with pytest.raises((TypeError, OverflowError)):
            IterativeBootstrapOptions(**kwargs)


def test_evaluation_limit_fails_the_bootstrap_unless_dont_throw(market):
    dc = DayCounter.actual365_fixed()
    starved = PiecewiseLogLinearDiscount(TODAY, market.helpers, dc,
                                         IterativeBootstrapOptions(max_evaluations=1))
    with pytest.raises(zelmar.ZelmarError) as caught:
        starved.discount(1.0)
    # The solver's own refusal, behind the pillar it failed at.
    assert str(caught.value).endswith(
        "bootstrap failed at pillar 2024-02-19 (maturity 2024-02-19): maximum number of function evaluations (1) "
        "exceeded")
    rescued = PiecewiseLogLinearDiscount(TODAY, market.helpers, dc,
                                         IterativeBootstrapOptions(max_evaluations=1, dont_throw=True))
    assert 0.0 < rescued.discount(1.0) < 1.0


def test_convexity_quote_moves_the_curve_only_when_registered():
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    deposit = DepositRateHelper(SimpleQuote(0.037), Euribor(Period(3, "Months"), None, settings))
    moved = {}
    for registered in (True, False):
        adjustment = SimpleQuote(0.0)
        futures = [FuturesRateHelper(SimpleQuote(96.2), start, 3, Calendar.target(),
                                     BusinessDayConvention.ModifiedFollowing, False, ACT360, adjustment,
                                     FuturesType.Imm, register_conv_adj=registered)
                   for start in (Date(20, 3, 2024), Date(19, 6, 2024))]
        curve = PiecewiseLogLinearDiscount(TODAY, [deposit, *futures], DayCounter.actual365_fixed())
        before = curve.discount_date(Date(19, 9, 2024))
        adjustment.set_value(0.001)
        moved[registered] = curve.discount_date(Date(19, 9, 2024)) != before
    # A larger adjustment lowers the forward the price implies: the curve moves.
    assert moved == {True: True, False: False}


def test_relative_helpers_need_an_evaluation_date():
    index = Euribor(Period(6, "Months"), None, zelmar.Settings())
    for build in (lambda: DepositRateHelper(SimpleQuote(0.03), index),
                  lambda: FraRateHelper(SimpleQuote(0.03), Period(3, "Months"), index)):
        with pytest.raises(zelmar.ZelmarError) as caught:
            build()
        assert_located(caught.value, "a relative-date helper always tracks an evaluation date")
    with pytest.raises(zelmar.ZelmarError) as caught:
        SwapRateHelper(SimpleQuote(0.03), Period(5, "Years"), Calendar.target(), Frequency.Annual,
                       BusinessDayConvention.ModifiedFollowing, THIRTY360, index)
    assert_located(caught.value,
                   "no evaluation date set: MakeVanillaSwap needs a reference date to derive the start date")


def test_fra_and_futures_builders_reprice_their_quotes_on_one_curve():
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    euribor3m = Euribor(Period(3, "Months"), None, settings)
    window_quote, months_quote, price = SimpleQuote(0.037), SimpleQuote(0.0375), SimpleQuote(96.5)
    by_dates = FraRateHelper.from_dates(window_quote, Date(17, 4, 2024), Date(17, 7, 2024), euribor3m, False)
    by_months = FraRateHelper.from_months(months_quote, 6, euribor3m)
    by_rate = FraRateHelper.from_rate(0.036, Period(9, "Months"), euribor3m)
    future = FuturesRateHelper.from_index(price, Date(18, 12, 2024), euribor3m, None, FuturesType.Imm)
    helpers = [DepositRateHelper(SimpleQuote(0.036), euribor3m), by_dates, by_months, by_rate, future]
    helpers += [SwapRateHelper(SimpleQuote(rate), Period(years, "Years"), Calendar.target(), Frequency.Annual,
                               BusinessDayConvention.ModifiedFollowing, THIRTY360,
                               Euribor(Period(6, "Months"), None, settings))
                for years, rate in SWAPS[1:]]
    # Each builder lays its window where its own rule puts it.
    windows = [(by_dates, Date(17, 4, 2024), Date(17, 7, 2024)), (by_months, Date(17, 7, 2024), Date(17, 10, 2024)),
               (by_rate, Date(17, 10, 2024), Date(17, 1, 2025)), (future, Date(18, 12, 2024), Date(18, 3, 2025))]
    for helper, start, end in windows:
        assert (helper.earliest_date(), helper.maturity_date(), helper.pillar_date()) == (start, end, end)
    curve = PiecewiseLogLinearDiscount(TODAY, helpers, DayCounter.actual365_fixed())
    P = curve.discount_date

    def forward(start, end):
        return (P(start) / P(end) - 1) / ((end - start) / 360)

    for (helper, start, end), rate in zip(windows, [0.037, 0.0375, 0.036, 0.035]):
        assert forward(start, end) == pytest.approx(rate, abs=1e-10), type(helper).__name__
    for helper in helpers:
        assert abs(helper.quote_error()) < 1e-10
    # A moved window quote refits; the fixed-rate FRA's quote cannot move.
    window_quote.set_value(0.039)
    price.set_value(96.0)
    assert forward(Date(17, 4, 2024), Date(17, 7, 2024)) == pytest.approx(0.039, abs=1e-10)
    assert forward(Date(18, 12, 2024), Date(18, 3, 2025)) == pytest.approx(0.04, abs=1e-10)
    assert by_rate.quote_value() == 0.036 and abs(by_rate.quote_error()) < 1e-10


@pytest.mark.parametrize("bootstrap", ["iterative", "global"])
def test_swaps_set_up_before_the_coupon_mode_changes_fit_in_the_new_mode(bootstrap):
    # A 6M swap on Euribor 12M: its one floating coupon forecasts to its own
    # end at par (17 Jul 2024) and over the whole index tenor indexed (17 Jan
    # 2025). The mode is switched after the helpers are built; the curve,
    # built before and after the switch, fits every quote in the mode its
    # coupons then read.
    settings = zelmar.Settings()
    settings.set_evaluation_date(TODAY)
    euribor12m = Euribor(Period(12, "Months"), None, settings)
    quotes = {6: SimpleQuote(0.036), 24: SimpleQuote(0.034)}
    helpers = [SwapRateHelper(quote, Period(months, "Months"), Calendar.target(), Frequency.Annual,
                              BusinessDayConvention.ModifiedFollowing, THIRTY360, euribor12m)
               for months, quote in quotes.items()]
    before = PiecewiseYieldCurve(TODAY, helpers, DayCounter.actual365_fixed(), bootstrap=bootstrap)
    before.discount(1.0)
    assert helpers[0].latest_relevant_date() == Date(17, 7, 2024)
    settings.set_using_at_par_coupons(False)
    assert helpers[0].latest_relevant_date() == Date(17, 1, 2025)
    after = PiecewiseYieldCurve(TODAY, helpers, DayCounter.actual365_fixed(), bootstrap=bootstrap)
    quotes[24].set_value(0.035)
    for curve in (before, after):
        curve.discount(1.0)
        for helper in helpers:
            assert abs(helper.quote_error()) < 1e-12
        # Indexed, the short swap pays the 12M forward from spot (366 days)
        # over its 182 days against half a year of fixed rate.
        P = curve.discount_date
        forward = (P(Date(17, 1, 2024)) / P(Date(17, 1, 2025)) - 1) / (366 / 360)
        assert forward * (182 / 360) / 0.5 == pytest.approx(0.036, abs=1e-12)
