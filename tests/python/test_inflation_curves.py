"""Zero and year-on-year inflation curves from Python: node curves against
their linear closed form, range checks, seasonal corrections as a curve
applies them, and the bootstrapped curves against the swap equations their
nodes solve."""

import math

import pytest

import zelmar
from inflation_market import (
    ACT365,
    LAG,
    MF,
    MONTHLY,
    NODE_DATES,
    RPI,
    TARGET,
    TODAY,
    YOY_RATES,
    ZERO_RATES,
    discount,
    node_rate,
    nominal_curve,
    quoted_yoy_index,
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
from zelmar.termstructures import (
    InterpolatedYoYInflationCurve,
    InterpolatedZeroInflationCurve,
    KerkhofSeasonality,
    MultiplicativePriceSeasonality,
    PiecewiseYoYInflationCurve,
    PiecewiseZeroInflationCurve,
    YearOnYearInflationSwapHelper,
    ZeroCouponInflationSwapHelper,
)
from zelmar.time import BusinessDayConvention, Date, DateGeneration, Frequency, Schedule

CURVES = [(InterpolatedZeroInflationCurve, "zero inflation data < -100 %"),
          (InterpolatedYoYInflationCurve, "year-on-year inflation data < -100 %")]
BASE_TIME = -106 / 365  # 1 October 2024 seen from 15 January 2025
LAST_TIME = 3546 / 365


@pytest.mark.parametrize("cls, rate_message", CURVES, ids=["zero", "yoy"])
def test_node_curve_construction(cls, rate_message):
    three = [NODE_DATES[0], Date(1, 10, 2029), NODE_DATES[1]]
    refusals = [(NODE_DATES[:1], [0.02], "too few dates: 1"),
                (three, [0.02, 0.03], "indices/dates count mismatch: 2 vs 3"),
                (NODE_DATES, [0.02, -1.0], rate_message)]
    for dates, rates, message in refusals:
        with pytest.raises(zelmar.ZelmarError) as caught:
            cls(TODAY, dates, rates, MONTHLY, ACT365)
        assert_located(caught.value, message)
    # The first rate is not checked.
    curve = cls(TODAY, NODE_DATES, [-1.5, 0.03], MONTHLY, ACT365)
    assert curve.nodes() == [(NODE_DATES[0], -1.5), (NODE_DATES[1], 0.03)]
    if cls is InterpolatedYoYInflationCurve:
        assert curve.base_rate() == -1.5
    assert curve.dates() == NODE_DATES and curve.times() == [BASE_TIME, LAST_TIME]
    assert curve.frequency() == Frequency.Monthly and curve.base_date() == NODE_DATES[0]
    with pytest.raises(TypeError) as caught:
        cls(TODAY, "ab", [0.02, 0.03], MONTHLY, ACT365)
    assert any("dates" in note for note in notes(caught.value))


@pytest.mark.parametrize("make, rates, read, read_date", [(zero_curve, ZERO_RATES, "zero_rate", "zero_rate_date"),
                                                          (yoy_curve, YOY_RATES, "yoy_rate", "yoy_rate_date")],
                         ids=["zero", "yoy"])
def test_node_curve_reads(make, rates, read, read_date):
    curve = make()
    by_time, by_date = getattr(curve, read), getattr(curve, read_date)
    slope = (rates[1] - rates[0]) / (LAST_TIME - BASE_TIME)
    assert by_time(1.0) == pytest.approx(rates[0] + slope * (1.0 - BASE_TIME), rel=1e-15)
    # One year past the last node: the last segment continued.
    assert by_time(LAST_TIME + 1, True) == pytest.approx(rates[1] + slope, rel=1e-14)
    with pytest.raises(zelmar.ZelmarError, match=r"is past max curve time"):
        by_time(LAST_TIME + 1)
    for extrapolate in (False, True):
        with pytest.raises(zelmar.ZelmarError, match=r"is before base date"):
            by_time(BASE_TIME - 0.01, extrapolate)
        with pytest.raises(zelmar.ZelmarError, match=r"is before base date"):
            by_date(Date(30, 9, 2024), extrapolate)
    # Every day of a month reads the month's first day.
    assert by_date(Date(1, 7, 2026)) == by_date(Date(31, 7, 2026)) == pytest.approx(
        node_rate(Date(1, 7, 2026), rates), rel=1e-15)


def test_zero_curve_reference_values():
    curve = zero_curve()
    assert curve.zero_rate(1.0) == pytest.approx(0.02128970427163198, rel=1e-15)
    assert curve.zero_rate(LAST_TIME + 1, True) == pytest.approx(0.03099945235487404, rel=1e-14)
    assert yoy_curve().base_rate() == 0.02


# Monthly factors from January 2024, index 0 for January.
FACTORS = [0.9990, 0.9995, 1.0010, 1.0020, 1.0010, 1.0000, 0.9980, 0.9990, 1.0005, 1.0010, 0.9995, 0.9995]
SEASON_BASE = Date(1, 1, 2024)


def test_seasonal_corrections_on_a_zero_curve():
    july = Date(15, 7, 2026)
    r = node_rate(Date(1, 7, 2026), ZERO_RATES)
    t = (Date(1, 7, 2026) - NODE_DATES[0]) / 365  # 638 days from the base date
    assert r == pytest.approx(0.02174698795180723, rel=1e-15)
    kerkhof = math.prod(FACTORS[1:7])
    expected = [
        (None, r),
        # The factor of July against the factor of the base month, October.
        (MultiplicativePriceSeasonality(SEASON_BASE, Frequency.Monthly, FACTORS),
         (1 + r) * (FACTORS[6] / FACTORS[9]) ** (1 / t) - 1),
        # The running product from the seasonality's base month to July.
        (KerkhofSeasonality(SEASON_BASE, FACTORS), kerkhof ** (1 / t) * (1 + r) - 1),
    ]
    assert [value for _, value in expected[1:]] == pytest.approx([0.019993989587807274, 0.022621178952753782],
                                                                 rel=1e-13)
    curve = zero_curve()
    plain = curve.zero_rate(1.5)
    for seasonality, value in expected:
        curve.set_seasonality(seasonality)
        assert curve.has_seasonality() is (seasonality is not None)
        assert curve.zero_rate_date(july) == pytest.approx(value, rel=1e-13)
        assert curve.zero_rate(1.5) == plain
    # In the curve's base month (t = 0) both corrections are the identity.
    for seasonality, _ in expected[1:]:
        curve.set_seasonality(seasonality)
        assert curve.zero_rate_date(Date(10, 10, 2024)) == pytest.approx(ZERO_RATES[0], rel=1e-15)


def test_a_refused_correction_leaves_the_previous_one():
    accepted = MultiplicativePriceSeasonality(SEASON_BASE, Frequency.Monthly, FACTORS)
    # Two years of factors whose Octobers differ.
    inconsistent = FACTORS + FACTORS[:9] + [1.0030] + FACTORS[10:]
    refused = MultiplicativePriceSeasonality(SEASON_BASE, Frequency.Monthly, inconsistent)
    curve = zero_curve()
    curve.set_seasonality(accepted)
    before = curve.zero_rate_date(Date(15, 7, 2026))
    with pytest.raises(zelmar.ZelmarError) as caught:
        curve.set_seasonality(refused)
    assert "seasonality is inconsistent with inflation term structure, factors " in str(caught.value)
    assert curve.has_seasonality() is True
    assert curve.zero_rate_date(Date(15, 7, 2026)) == before
    curve.set_seasonality(None)
    assert curve.has_seasonality() is False
    assert curve.zero_rate_date(Date(15, 7, 2026)) == pytest.approx(node_rate(Date(1, 7, 2026), ZERO_RATES))
    bare = zero_curve()
    with pytest.raises(zelmar.ZelmarError):
        bare.set_seasonality(refused)
    assert bare.has_seasonality() is False
    bare.set_seasonality(None)
    assert bare.has_seasonality() is False
    with pytest.raises(TypeError):
        bare.set_seasonality()
    with pytest.raises(TypeError) as caught:
        bare.set_seasonality(FACTORS)
    assert any("seasonality" in note for note in notes(caught.value))


def test_only_an_accepted_correction_is_installed_and_told():
    # A swap priced off each curve through its index stays calculated while
    # a refused correction changes nothing, and is told of an accepted one.
    inconsistent = MultiplicativePriceSeasonality(SEASON_BASE, Frequency.Monthly,
                                                  FACTORS + FACTORS[:9] + [1.0030] + FACTORS[10:])
    settings = settings_on()
    rpi = rpi_with_fixings(settings)
    yoy_index = YoYInflationIndex.from_underlying(rpi)
    engine = DiscountingSwapEngine(nominal_curve(), settings)
    schedule = Schedule(TODAY, Date(15, 1, 2030), Frequency.Annual, TARGET, BusinessDayConvention.Unadjusted,
                        DateGeneration.Backward)
    cases = [
        (zero_curve(), rpi, "zero_rate_date",
         ZeroCouponInflationSwap(SwapType.Payer, 1e6, TODAY, Date(16, 3, 2030), TARGET, MF, ACT365, 0.025, rpi, LAG,
                                 CpiInterpolationType.Flat, None, None, settings)),
        (yoy_curve(), yoy_index, "yoy_rate_date",
         YearOnYearInflationSwap(SwapType.Payer, 1e6, schedule, 0.022, ACT365, schedule, yoy_index, LAG,
                                 CpiInterpolationType.Flat, 0.0, ACT365, TARGET, MF, settings)),
    ]
    july = Date(15, 7, 2026)
    for curve, index, read, swap in cases:
        index.link_to(curve)
        swap.set_engine(engine)
        for installed in (None, MultiplicativePriceSeasonality(SEASON_BASE, Frequency.Monthly, FACTORS)):
            curve.set_seasonality(installed)
            before, npv = getattr(curve, read)(july), swap.npv()
            with pytest.raises(zelmar.ZelmarError, match="seasonality is inconsistent with inflation term structure"):
                curve.set_seasonality(inconsistent)
            assert curve.has_seasonality() is (installed is not None)
            assert getattr(curve, read)(july) == before
            assert swap.is_calculated() and swap.npv() == npv
        curve.set_seasonality(None)
        assert swap.is_calculated() is False


def test_kerkhof_on_a_yoy_curve():
    curve = yoy_curve()
    curve.set_seasonality(KerkhofSeasonality(SEASON_BASE, FACTORS))
    assert curve.has_seasonality()
    with pytest.raises(zelmar.ZelmarError) as caught:
        curve.yoy_rate_date(Date(15, 7, 2026))
    assert_located(caught.value, "Seasonal Kerkhof model is not defined on YoY rates")
    assert curve.yoy_rate(1.0) == pytest.approx(YOY_RATES[0] + 0.005 * (1 - BASE_TIME) / (LAST_TIME - BASE_TIME))


# --- Bootstrapped zero curve -----------------------------------------------------

ZERO_QUOTES = [(1, 0.0235), (2, 0.024), (3, 0.0245), (5, 0.025), (7, 0.0255), (10, 0.026)]


def zero_helpers(settings, rpi, quotes=None):
    quotes = quotes or [SimpleQuote(q) for _, q in ZERO_QUOTES]
    return quotes, [
        ZeroCouponInflationSwapHelper(quote, LAG, Date(15, 1, 2025 + n), TARGET, MF, ACT365, rpi,
                                      CpiInterpolationType.Flat, settings)
        for quote, (n, _) in zip(quotes, ZERO_QUOTES)
    ]


def test_bootstrapped_zero_curve_reprices_its_quotes():
    settings = settings_on()
    rpi = rpi_with_fixings(settings)
    quotes, helpers = zero_helpers(settings, rpi)
    curve = PiecewiseZeroInflationCurve(TODAY, NODE_DATES[0], MONTHLY, ACT365, helpers)
    # Each helper observes October n years on against October 2024, and its
    # swap runs 15 January to 15 January: both spans have the same Actual/365
    # length T, so (1 + z)^(t/T) - 1 = z puts every node on its quote.
    nodes = curve.nodes()
    assert [d for d, _ in nodes] == [NODE_DATES[0]] + [Date(1, 10, 2024 + n) for n, _ in ZERO_QUOTES]
    assert [z for _, z in nodes[1:]] == pytest.approx([q for _, q in ZERO_QUOTES], abs=1e-10)
    assert nodes[0][1] == nodes[1][1]
    assert curve.times()[0] == BASE_TIME and curve.dates() == [d for d, _ in nodes]
    assert curve.base_date() == NODE_DATES[0]
    quotes[3].set_value(0.027)
    assert curve.nodes()[4][1] == pytest.approx(0.027, abs=1e-10)
    assert curve.nodes()[3][1] == pytest.approx(0.0245, abs=1e-10)


def test_bootstrap_base_date_from_the_latest_fixing():
    settings = settings_on()
    rpi = ZeroInflationIndex.uk_rpi(settings)
    rpi.add_fixing(Date(1, 10, 2024), 300.0)
    quotes = [SimpleQuote(q) for _, q in ZERO_QUOTES]
    _, helpers = zero_helpers(settings, rpi, quotes)
    other = ZeroInflationIndex.uk_hicp(settings)  # no fixings at all
    empty = PiecewiseZeroInflationCurve.with_last_fixing_date(TODAY, other, MONTHLY, ACT365, helpers)
    for read in (empty.calculate, empty.base_date, empty.nodes, empty.dates, empty.times):
        with pytest.raises(zelmar.ZelmarError) as caught:
            read()
        assert_located(caught.value, "no fixings stored for UK HICP")
    curve = PiecewiseZeroInflationCurve.with_last_fixing_date(TODAY, rpi, MONTHLY, ACT365, helpers, None)
    assert curve.base_date() == Date(1, 10, 2024)
    rpi.add_fixing(Date(1, 11, 2024), RPI[Date(1, 11, 2024)])
    rpi.add_fixing(Date(1, 12, 2024), RPI[Date(1, 12, 2024)])
    assert curve.base_date() == Date(1, 12, 2024)
    # Node n forecasts October n years on from the December level:
    # 302 (1 + z)^t = 300 (1 + q)^T, t counted from 1 December 2024.
    expected = []
    for n, q in ZERO_QUOTES:
        big_t = (Date(15, 1, 2025 + n) - TODAY) / 365
        t = (Date(1, 10, 2024 + n) - Date(1, 12, 2024)) / 365
        expected.append(((1 + q) ** big_t * 300 / 302) ** (1 / t) - 1)
    rates = [z for _, z in curve.nodes()[1:]]
    assert rates == pytest.approx(expected, abs=1e-10)
    assert (rates[0], rates[3]) == pytest.approx((0.020110760710696198, 0.024466436970768812), abs=1e-10)
    with pytest.raises(zelmar.ZelmarError) as caught:
        PiecewiseZeroInflationCurve(TODAY, NODE_DATES[0], MONTHLY, ACT365, [])
    assert_located(caught.value, "no bootstrap helpers given")


def test_helper_lists_take_their_own_kind():
    settings = settings_on()
    yoy_helper = YearOnYearInflationSwapHelper(SimpleQuote(0.02), LAG, Date(15, 1, 2027), TARGET, MF, ACT365,
                                               quoted_yoy_index(settings), CpiInterpolationType.Flat,
                                               nominal_curve(), settings)
    for helpers in ([yoy_helper], "helpers", 5):
        with pytest.raises(TypeError) as caught:
            PiecewiseZeroInflationCurve(TODAY, NODE_DATES[0], MONTHLY, ACT365, helpers)
        assert any("helpers" in note for note in notes(caught.value))
    _, zero = zero_helpers(settings, rpi_with_fixings(settings))
    with pytest.raises(TypeError) as caught:
        PiecewiseYoYInflationCurve(TODAY, NODE_DATES[0], 0.02, MONTHLY, ACT365, zero[:1])
    assert any("helpers" in note for note in notes(caught.value))


# --- Bootstrapped year-on-year curve ---------------------------------------------

YOY_QUOTES = [0.021, 0.0215, 0.022, 0.0225, 0.023]


def test_bootstrapped_yoy_curve_solves_the_swap_equations():
    settings = settings_on()
    index = quoted_yoy_index(settings)
    helpers = [YearOnYearInflationSwapHelper(SimpleQuote(q), LAG, Date(15, 1, 2026 + i), TARGET, MF, ACT365,
                                             index, CpiInterpolationType.Flat, nominal_curve(), settings)
               for i, q in enumerate(YOY_QUOTES)]
    curve = PiecewiseYoYInflationCurve(TODAY, NODE_DATES[0], 0.02, MONTHLY, ACT365, helpers)
    assert curve.base_rate() == 0.02 and curve.base_date() == NODE_DATES[0]
    # Coupon i accrues 15 January to 15 January (Actual/365), pays Modified
    # Following on TARGET (15 January 2028 is a Saturday) and observes node i.
    payment = {2028: Date(17, 1, 2028)}
    weights = [(Date(15, 1, 2026 + i) - Date(15, 1, 2025 + i)) / 365
               * discount(payment.get(2026 + i, Date(15, 1, 2026 + i))) for i in range(5)]
    expected = []
    for n, q in enumerate(YOY_QUOTES):
        known = sum(w * y for w, y in zip(weights, expected))
        expected.append((q * sum(weights[: n + 1]) - known) / weights[n])
    nodes = curve.nodes()
    assert nodes[0] == (NODE_DATES[0], 0.02)
    assert [d for d, _ in nodes[1:]] == [Date(1, 10, 2025 + i) for i in range(5)]
    assert [y for _, y in nodes[1:]] == pytest.approx(expected, abs=1e-10)
    assert [y for _, y in nodes[1:]] == pytest.approx(
        [0.021, 0.022015227266976758, 0.023046317523514566, 0.024088925722065488, 0.025158440359425724], abs=1e-10)
    assert curve.base_rate() == 0.02 and curve.times()[0] == BASE_TIME


def test_failed_bootstrap_surfaces_at_each_read():
    settings = settings_on()
    index = quoted_yoy_index(settings)
    # Quotes below -100 % cannot be met by any node.
    helper = YearOnYearInflationSwapHelper(SimpleQuote(-5.0), LAG, Date(15, 1, 2027), TARGET, MF, ACT365, index,
                                           CpiInterpolationType.Flat, nominal_curve(), settings)
    curve = PiecewiseYoYInflationCurve(TODAY, NODE_DATES[0], 0.02, MONTHLY, ACT365, [helper])
    assert curve.base_rate() == 0.02 and curve.base_date() == NODE_DATES[0]
    for read in (curve.calculate, lambda: curve.yoy_rate(1.0), curve.nodes):
        with pytest.raises(zelmar.ZelmarError):
            read()


# --- A fresh curve fits what a re-fit fits -----------------------------------------

# Year-on-year swaps of 1, 2, 3, 5, 7 and 10 years on the RPI ratio index.
REFIT_YEARS = (1, 2, 3, 5, 7, 10)
REFIT_QUOTES = [0.0384, 0.0378, 0.0391, 0.0428, 0.0378, 0.0367]
YOY_BASE_RATE = 0.0294


def ratio_yoy_curve(quoted):
    settings = settings_on()
    index = YoYInflationIndex.from_underlying(rpi_with_fixings(settings))
    quotes = [SimpleQuote(q) for q in quoted]
    helpers = [YearOnYearInflationSwapHelper(q, LAG, Date(15, 1, 2025 + years), TARGET, MF, ACT365, index,
                                             CpiInterpolationType.Flat, nominal_curve(), settings)
               for q, years in zip(quotes, REFIT_YEARS)]
    curve = PiecewiseYoYInflationCurve(TODAY, NODE_DATES[0], YOY_BASE_RATE, MONTHLY, ACT365, helpers)
    return quotes, helpers, curve


def test_a_fresh_yoy_curve_fits_the_quotes_a_refit_fits():
    # The 10-, 7- and 5-year quotes move in turn, each re-fit starting warm
    # from the last: the last node ends below the first cold bracket
    # [-0.5, 0.5], where a fresh curve on the final quotes finds it too.
    quotes, _, refit = ratio_yoy_curve(REFIT_QUOTES)
    assert all(-0.5 < y < 0.5 for _, y in refit.nodes())
    for k, value in ((5, 0.0), (4, 0.077), (3, 0.0)):
        quotes[k].set_value(value)
        refit.nodes()
    warm = [y for _, y in refit.nodes()]
    assert warm[-1] < -0.5
    final = [q.value() for q in quotes]
    fresh = ratio_yoy_curve(final)[2]
    assert [y for _, y in fresh.nodes()] == pytest.approx(warm, rel=0, abs=1e-12)
    assert fresh.nodes()[0] == (NODE_DATES[0], YOY_BASE_RATE)


# A search on [-1 + 2^-9, 128]: -0.5 moved halfway to -100 % eight times,
# 0.5 doubled eight times.
YOY_NO_ROOT = ("bootstrap failed at pillar 2034-10-01 (maturity 2034-10-01): "
               "root not bracketed: f[-0.998046875, 128] -> [")


@pytest.mark.parametrize("last_quote", [-0.2, 40.0], ids=["below-minus-100", "above-12800"])
def test_yoy_quotes_without_a_fit_fail_the_same_fresh_and_warm(last_quote):
    # A 10-year quote of -20 % asks for a last node below -100 %, one of
    # 4,000 % for one above 12,800 %.
    quotes, _, refit = ratio_yoy_curve(REFIT_QUOTES)
    refit.calculate()
    quotes[-1].set_value(last_quote)
    with pytest.raises(zelmar.ZelmarError) as warm:
        refit.nodes()
    with pytest.raises(zelmar.ZelmarError) as cold:
        ratio_yoy_curve(REFIT_QUOTES[:-1] + [last_quote])[2].nodes()
    assert str(warm.value) == str(cold.value)
    assert YOY_NO_ROOT in str(cold.value)


@pytest.mark.parametrize("quote", [0.8, 3.0, 100.0, -0.7, -0.99])
def test_zero_curve_nodes_outside_the_first_bracket(quote):
    # Each helper's node is its quote (see the round trip above), far outside
    # [-0.5, 0.5] here: a fresh curve and a warm re-fit from the round trip's
    # nodes both find it.
    settings = settings_on()
    quotes, helpers = zero_helpers(settings, rpi_with_fixings(settings))
    warm = PiecewiseZeroInflationCurve(TODAY, NODE_DATES[0], MONTHLY, ACT365, helpers)
    warm.calculate()
    quotes[-1].set_value(quote)
    fresh_quotes = [SimpleQuote(q.value()) for q in quotes]
    _, fresh_helpers = zero_helpers(settings, rpi_with_fixings(settings), fresh_quotes)
    fresh = PiecewiseZeroInflationCurve(TODAY, NODE_DATES[0], MONTHLY, ACT365, fresh_helpers)
    for curve in (warm, fresh):
        assert curve.nodes()[-1][1] == pytest.approx(quote, rel=1e-12)
    assert [z for _, z in fresh.nodes()] == pytest.approx([z for _, z in warm.nodes()], rel=0, abs=1e-12)


def test_a_fresh_zero_curve_fits_a_long_swap_past_an_overflowing_end():
    # One 150-year zero-coupon swap quoting 10,000 % a year: the widest cold
    # bracket's upper end, 12,800 %, takes the index to 129^150 > 1e308, whose
    # quote error is not finite; halfway back, 9,600 % brackets the quote. A
    # re-fit from 6,000 % finds the same node.
    settings = settings_on()
    maturity = Date(15, 1, 2175)

    def curve(quote):
        helper = ZeroCouponInflationSwapHelper(quote, LAG, maturity, TARGET, MF, ACT365, rpi_with_fixings(settings),
                                               CpiInterpolationType.Flat, settings)
        return PiecewiseZeroInflationCurve(TODAY, NODE_DATES[0], MONTHLY, ACT365, [helper])

    assert 149 * math.log(129.0) > math.log(1.7976931348623157e308)  # beyond the largest double
    moved = SimpleQuote(60.0)
    warm = curve(moved)
    assert warm.nodes()[-1][1] == pytest.approx(60.0, rel=1e-12)
    moved.set_value(100.0)
    fresh = curve(SimpleQuote(100.0))
    for fitted in (warm, fresh):
        assert fitted.nodes()[-1][1] == pytest.approx(100.0, rel=1e-12)
    assert [z for _, z in fresh.nodes()] == pytest.approx([z for _, z in warm.nodes()], rel=0, abs=1e-12)
    # 20,000 % lies beyond every rate that evaluates: fresh and warm fail at
    # the end that first overflowed.
    moved.set_value(200.0)
    failures = []
    for fitted in (warm, curve(SimpleQuote(200.0))):
        with pytest.raises(zelmar.ZelmarError) as caught:
            fitted.nodes()
        failures.append(str(caught.value))
    assert failures[0] == failures[1]
    assert failures[0].endswith("bootstrap failed at pillar 2174-10-01 (maturity 2174-10-01): "
                                "nonfinite bootstrap quote error")


# --- Class tree and thread rule --------------------------------------------------

INFLATION_CLASS_TREE = [
    ("indexes", "ZeroInflationIndex", None, False, False),
    ("indexes", "YoYInflationIndex", None, False, True),
    ("termstructures", "ZeroInflationTermStructure", None, True, False),
    ("termstructures", "InterpolatedZeroInflationCurve", "ZeroInflationTermStructure", False, True),
    ("termstructures", "PiecewiseZeroInflationCurve", "ZeroInflationTermStructure", False, True),
    ("termstructures", "YoYInflationTermStructure", None, True, False),
    ("termstructures", "InterpolatedYoYInflationCurve", "YoYInflationTermStructure", False, True),
    ("termstructures", "PiecewiseYoYInflationCurve", "YoYInflationTermStructure", False, True),
    ("termstructures", "MultiplicativePriceSeasonality", None, True, True),
    ("termstructures", "KerkhofSeasonality", "MultiplicativePriceSeasonality", False, True),
    ("termstructures", "ZeroInflationHelper", None, True, False),
    ("termstructures", "ZeroCouponInflationSwapHelper", "ZeroInflationHelper", False, True),
    ("termstructures", "YoYInflationHelper", None, True, False),
    ("termstructures", "YearOnYearInflationSwapHelper", "YoYInflationHelper", False, True),
    ("instruments", "ZeroCouponInflationSwap", None, False, True),
    ("instruments", "YearOnYearInflationSwap", None, False, True),
]


@pytest.mark.parametrize("module, name, base, subclassable, constructor", INFLATION_CLASS_TREE,
                         ids=[row[1] for row in INFLATION_CLASS_TREE])
def test_inflation_class_tree(module, name, base, subclassable, constructor):
    from test_rates_class_tree import test_class_tree
    test_class_tree(module, name, base, subclassable, constructor)


def test_curves_are_bound_to_their_thread():
    settings = settings_on()
    _, helpers = zero_helpers(settings, rpi_with_fixings(settings))
    piecewise = PiecewiseZeroInflationCurve(TODAY, NODE_DATES[0], MONTHLY, ACT365, helpers)
    yoy_helper = YearOnYearInflationSwapHelper(SimpleQuote(0.02), LAG, Date(15, 1, 2027), TARGET, MF, ACT365,
                                               quoted_yoy_index(settings), CpiInterpolationType.Flat,
                                               nominal_curve(), settings)
    yoy_piecewise = PiecewiseYoYInflationCurve(TODAY, NODE_DATES[0], 0.02, MONTHLY, ACT365, [yoy_helper])
    cases = [
        (zero_curve().has_seasonality, "zelmar::inflation::PyZeroInflationTermStructure"),
        (zero_curve().nodes, "zelmar::inflation::PyInterpolatedZeroInflationCurve"),
        (piecewise.calculate, "zelmar::inflation::PyPiecewiseZeroInflationCurve"),
        (yoy_curve().base_rate, "zelmar::inflation::PyYoYInflationTermStructure"),
        (yoy_curve().times, "zelmar::inflation::PyInterpolatedYoYInflationCurve"),
        (yoy_piecewise.calculate, "zelmar::inflation::PyPiecewiseYoYInflationCurve"),
        (helpers[0].pillar_date, "zelmar::inflation::PyZeroInflationHelper"),
        (helpers[0].inflation_fixing_date, "zelmar::inflation::PyZeroCouponInflationSwapHelper"),
    ]
    for call, path in cases:
        outcome = run_in_thread(call)
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"
