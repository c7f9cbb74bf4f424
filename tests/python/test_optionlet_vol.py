"""Cap/floor term volatilities, optionlet volatilities and optionlet
stripping: the four ways to build a term surface and its grid checks, the
constant optionlet volatility, OptionletStripper1 and the adapter that serves
its strip as a surface."""

import inspect
import math
import sys
import weakref

import numpy
import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from zelmar.indexes import Euribor
from zelmar.instruments import CapFloor, CapFloorType
from zelmar.pricingengines import BlackCapFloorEngine
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    CapFloorTermVolSurface,
    ConstantOptionletVolatility,
    FlatForward,
    OptionletStripper1,
    OptionletVolatilityStructure,
    StrippedOptionletAdapter,
    VolatilityType,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Period

TODAY = Date(15, 1, 2024)  # a Monday
ACT365 = DayCounter.actual365_fixed()
TARGET = Calendar.target()
MF = BusinessDayConvention.ModifiedFollowing
LOGNORMAL, NORMAL = VolatilityType.ShiftedLognormal, VolatilityType.Normal
RATE = 0.03

TENORS = [Period(1, "Years"), Period(2, "Years"), Period(3, "Years"), Period(5, "Years")]
STRIKES = [0.02, 0.03, 0.04]
# Rising with the cap length, with a smile around 3 per cent.
GRID = [[0.20, 0.18, 0.19], [0.22, 0.20, 0.21], [0.23, 0.21, 0.22], [0.24, 0.22, 0.23]]


class Market:
    """An evaluation date, a flat 3 % curve and a six-month Euribor on it."""

    def __init__(self):
        self.settings = zelmar.Settings()
        self.settings.set_evaluation_date(TODAY)
        self.curve = FlatForward(TODAY, RATE, ACT365)
        self.index = Euribor(Period(6, "Months"), self.curve, self.settings)

    def flat_surface(self, volatility=0.2, tenors=TENORS):
        """A moving term surface with one volatility at every tenor and strike."""
        return CapFloorTermVolSurface.moving(
            0, TARGET, MF, tenors, STRIKES, [[volatility] * len(STRIKES) for _ in tenors], ACT365, self.settings
        )


@pytest.fixture
def market():
    return Market()


def quote_grid(values):
    return [[SimpleQuote(v) for v in row] for row in values]


# --- Cap/floor term volatility surface -------------------------------------------------------

# Each builds a surface over given tenors and a grid of numbers, handing the
# quote forms a grid of quotes of the same shape.
GRID_BUILDERS = {
    "fixed": lambda m, tenors, grid: CapFloorTermVolSurface(TODAY, TARGET, MF, tenors, STRIKES, grid, ACT365),
    "with_quotes": lambda m, tenors, grid: CapFloorTermVolSurface.with_quotes(
        TODAY, TARGET, MF, tenors, STRIKES, quote_grid(grid), ACT365
    ),
    "moving": lambda m, tenors, grid: CapFloorTermVolSurface.moving(
        0, TARGET, MF, tenors, STRIKES, grid, ACT365, m.settings
    ),
    "moving_with_quotes": lambda m, tenors, grid: CapFloorTermVolSurface.moving_with_quotes(
        0, TARGET, MF, tenors, STRIKES, quote_grid(grid), ACT365, m.settings
    ),
}


@pytest.mark.parametrize("form", GRID_BUILDERS)
def test_a_term_surface_answers_its_nodes(market, form):
    surface = GRID_BUILDERS[form](market, TENORS, GRID)
    for tenor, row in zip(TENORS, GRID):
        for strike, volatility in zip(STRIKES, row):
            assert surface.volatility(tenor, strike) == pytest.approx(volatility, abs=1e-14)
    # 15 January 2025 is a Wednesday, a good TARGET day: one year is 366 days.
    assert surface.volatility_date(Date(15, 1, 2025), 0.03) == pytest.approx(0.18, abs=1e-14)
    assert surface.volatility_time(366 / 365, 0.03) == pytest.approx(0.18, abs=1e-14)
    # The spline answers below the first option time down to zero.
    assert math.isfinite(surface.volatility_time(0.0, 0.03))


@pytest.mark.parametrize(
    "tenors, grid, message",
    [
        ([], [], "cap/floor term volatility grid must have at least one row"),
        (TENORS[:2], [[], [0.2]], "cap/floor term volatility grid rows must have at least one column"),
        (TENORS[:2], [[0.2], []], "cap/floor term volatility grid rows must all have the same length"),
        (TENORS[:2], [[0.2, 0.2], [0.2]], "cap/floor term volatility grid rows must all have the same length"),
    ],
)
@pytest.mark.parametrize("form", GRID_BUILDERS)
def test_a_malformed_grid_is_refused_in_bare_words_before_the_library_looks(market, tenors, grid, message, form):
    with pytest.raises(zelmar.ZelmarError) as caught:
        GRID_BUILDERS[form](market, tenors, grid)
    assert str(caught.value) == message


@pytest.mark.parametrize(
    "tenors, strikes, grid, message",
    [
        (TENORS[:3], STRIKES, GRID[:2],
         "mismatch between number of option tenors (3) and number of volatility rows (2)"),
        (TENORS[:2], STRIKES, [row[:2] for row in GRID[:2]], "mismatch between strikes (3) and vol columns (2)"),
        ([Period(0, "Years"), Period(1, "Years")], STRIKES, GRID[:2], "negative first option tenor: 0Y"),
        ([Period(2, "Years"), Period(1, "Years")], STRIKES, GRID[:2], "non increasing option tenor: 1 is 2Y, 2 is 1Y"),
        (TENORS[:2], [0.02, 0.04, 0.03], GRID[:2], "non increasing strikes: 2 is 0.04, 3 is 0.03"),
    ],
)
def test_the_library_checks_the_grid_against_its_axes(tenors, strikes, grid, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        CapFloorTermVolSurface(TODAY, TARGET, MF, tenors, strikes, grid, ACT365)
    assert_located(caught.value, message)


def test_term_queries_outside_the_grid_need_extrapolation():
    surface = CapFloorTermVolSurface(TODAY, TARGET, MF, TENORS[:2], STRIKES, GRID[:2], ACT365)
    # Three years out is Friday 15 January 2027, two years Thursday 15 January 2026.
    with pytest.raises(zelmar.ZelmarError) as caught:
        surface.volatility(Period(3, "Years"), 0.03)
    assert_located(caught.value, "date (2027-01-15) is past max curve date (2026-01-15)")
    assert math.isfinite(surface.volatility(Period(3, "Years"), 0.03, True))
    with pytest.raises(zelmar.ZelmarError) as caught:
        surface.volatility(Period(1, "Years"), 0.01)
    assert_located(caught.value, "strike (0.01) is outside the curve domain [0.02,0.04]")
    assert math.isfinite(surface.volatility(Period(1, "Years"), 0.01, True))
    for extrapolate in (False, True):
        with pytest.raises(zelmar.ZelmarError) as caught:
            surface.volatility_time(-0.5, 0.03, extrapolate)
        assert_located(caught.value, "negative time (-0.5) given")
        with pytest.raises(zelmar.ZelmarError) as caught:
            surface.volatility_date(TODAY - 1, 0.03, extrapolate)
        assert_located(caught.value, "date (2024-01-14) before reference date (2024-01-15)")


def test_quote_forms_follow_their_quotes_and_number_forms_keep_their_copy(market):
    cells = quote_grid(GRID)
    surfaces = [
        CapFloorTermVolSurface.with_quotes(TODAY, TARGET, MF, TENORS, STRIKES, cells, ACT365),
        CapFloorTermVolSurface.moving_with_quotes(0, TARGET, MF, TENORS, STRIKES, cells, ACT365, market.settings),
    ]
    cells[1][1].set_value(0.3)
    for surface in surfaces:
        assert surface.volatility(TENORS[1], 0.03) == pytest.approx(0.3, abs=1e-14)
    grid = [row[:] for row in GRID]
    surfaces = [GRID_BUILDERS["fixed"](market, TENORS, grid), GRID_BUILDERS["moving"](market, TENORS, grid)]
    grid[1][1] = 0.3
    for surface in surfaces:
        assert surface.volatility(TENORS[1], 0.03) == pytest.approx(0.20, abs=1e-14)


def test_a_moving_term_surface_needs_an_evaluation_date_when_built():
    settings = zelmar.Settings()
    build = lambda: CapFloorTermVolSurface.moving(2, TARGET, MF, TENORS, STRIKES, GRID, ACT365, settings)  # noqa: E731
    with pytest.raises(zelmar.ZelmarError) as caught:
        build()
    assert_located(caught.value, "no evaluation date set: a moving term structure needs one")
    settings.set_evaluation_date(TODAY)
    surface = build()
    # Two TARGET days after Monday 15 January: Wednesday 17 January, so a
    # one-year cap ends on Friday 17 January 2025.
    assert surface.volatility_date(Date(17, 1, 2025), 0.03) == pytest.approx(0.18, abs=1e-14)


# --- Constant optionlet volatility ---------------------------------------------------------------

CONSTANT_FORMS = {
    "fixed": lambda m, v, **kw: ConstantOptionletVolatility(TODAY, TARGET, MF, v, ACT365, LOGNORMAL, **kw),
    "with_quote": lambda m, v, **kw: ConstantOptionletVolatility.with_quote(
        TODAY, TARGET, MF, SimpleQuote(v), ACT365, LOGNORMAL, **kw
    ),
    "moving": lambda m, v, **kw: ConstantOptionletVolatility.moving(
        0, TARGET, MF, v, ACT365, LOGNORMAL, m.settings, **kw
    ),
    "moving_with_quote": lambda m, v, **kw: ConstantOptionletVolatility.moving_with_quote(
        0, TARGET, MF, SimpleQuote(v), ACT365, LOGNORMAL, m.settings, **kw
    ),
}


@pytest.mark.parametrize("form", CONSTANT_FORMS)
def test_a_constant_optionlet_volatility_answers_everywhere(market, form):
    vol = CONSTANT_FORMS[form](market, 0.2)
    for tenor in (Period(1, "Weeks"), Period(6, "Months"), Period(30, "Years")):
        for strike in (-1.0, 0.0, 0.03, 1e300):
            assert vol.volatility(tenor, strike) == 0.2
    # One year from Monday 15 January 2024 is Wednesday 15 January 2025: 366 days.
    assert vol.black_variance(Period(1, "Years"), 0.03) == pytest.approx(0.2**2 * 366 / 365, rel=1e-15)
    assert vol.volatility_date(Date(31, 12, 2199), 0.03) == 0.2
    assert vol.reference_date() == TODAY
    assert vol.displacement() == 0.0
    assert CONSTANT_FORMS[form](market, 0.2, displacement=0.01).displacement() == 0.01
    with pytest.raises(zelmar.ZelmarError) as caught:
        vol.volatility(Period(1, "Years"), math.nan)
    assert_located(caught.value, "strike (NaN) must be finite")
    with pytest.raises(zelmar.ZelmarError) as caught:
        vol.volatility_date(TODAY - 1, 0.03, True)
    assert_located(caught.value, "date (2024-01-14) before reference date (2024-01-15)")


def test_the_quote_forms_follow_their_quote(market):
    quote = SimpleQuote(0.2)
    for vol in (
        ConstantOptionletVolatility.with_quote(TODAY, TARGET, MF, quote, ACT365, NORMAL),
        ConstantOptionletVolatility.moving_with_quote(0, TARGET, MF, quote, ACT365, NORMAL, market.settings),
    ):
        quote.set_value(0.25)
        assert vol.volatility(Period(1, "Years"), 0.03) == 0.25
        quote.set_value(0.2)
        assert vol.volatility(Period(1, "Years"), 0.03) == 0.2


def test_the_extrapolation_switch_belongs_to_the_surface():
    vol = ConstantOptionletVolatility(TODAY, TARGET, MF, 0.2, ACT365, LOGNORMAL)
    assert not vol.allows_extrapolation()
    vol.enable_extrapolation()
    assert vol.allows_extrapolation()
    vol.disable_extrapolation()
    assert not vol.allows_extrapolation()


def test_a_moving_optionlet_volatility_builds_without_an_evaluation_date():
    settings = zelmar.Settings()
    vol = ConstantOptionletVolatility.moving(2, TARGET, MF, 0.2, ACT365, LOGNORMAL, settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        vol.reference_date()
    assert_located(caught.value, "no evaluation date set: a moving term structure needs one")
    with pytest.raises(zelmar.ZelmarError):
        vol.volatility(Period(1, "Years"), 0.03)
    settings.set_evaluation_date(TODAY)
    assert vol.reference_date() == Date(17, 1, 2024)
    # Friday 12 January plus two TARGET days is Tuesday 16 January.
    settings.set_evaluation_date(Date(12, 1, 2024))
    assert vol.reference_date() == Date(16, 1, 2024)


# --- Stripping -------------------------------------------------------------------------------------


def is_a_six_month_forward(rate):
    """Whether rate is a Euribor forward on the flat curve: the simple
    Actual/360 rate of exp(r * days / 365) over a six-month period, which
    business-day rolls stretch or shorten by a few days."""
    return any(abs(rate - (math.exp(RATE * days / 365) - 1) * 360 / days) < 1e-15 for days in range(176, 190))


def test_a_flat_term_surface_strips_to_flat_optionlets(market):
    stripper = OptionletStripper1(market.flat_surface(), market.index, LOGNORMAL)
    rates = stripper.atm_optionlet_rates()
    # One optionlet per six months from six months to four and a half years:
    # each is the last caplet of a cap one period longer, up to five years.
    assert len(rates) == 9
    assert all(is_a_six_month_forward(rate) for rate in rates), rates
    assert stripper.switch_strike() == pytest.approx(sum(rates) / len(rates), rel=1e-15)
    assert stripper.atm_optionlet_rates() is not stripper.atm_optionlet_rates()
    adapter = StrippedOptionletAdapter(stripper, market.settings)
    for months in range(6, 49, 6):
        for strike in (0.02, 0.025, 0.03, 0.04):
            assert adapter.volatility(Period(months, "Months"), strike) == pytest.approx(0.2, abs=1e-6)
    assert adapter.reference_date() == TODAY
    assert adapter.displacement() == 0.0


def test_the_adapter_answers_from_the_latest_strip(market):
    quotes = quote_grid([[0.2] * len(STRIKES) for _ in TENORS])
    surface = CapFloorTermVolSurface.moving_with_quotes(0, TARGET, MF, TENORS, STRIKES, quotes, ACT365,
                                                        market.settings)
    stripper = OptionletStripper1(surface, market.index, LOGNORMAL)
    adapter = StrippedOptionletAdapter(stripper, market.settings)
    assert adapter.volatility(Period(2, "Years"), 0.03) == pytest.approx(0.2, abs=1e-6)
    switch = stripper.switch_strike()
    for row in quotes:
        for quote in row:
            quote.set_value(0.25)
    assert adapter.volatility(Period(2, "Years"), 0.03) == pytest.approx(0.25, abs=1e-6)
    # The forwards come from the curve, not the volatilities.
    assert stripper.switch_strike() == switch


def test_the_adapter_needs_a_term_surface_with_settlement_days(market):
    pinned = [
        CapFloorTermVolSurface(TODAY, TARGET, MF, TENORS, STRIKES, GRID, ACT365),
        CapFloorTermVolSurface.with_quotes(TODAY, TARGET, MF, TENORS, STRIKES, quote_grid(GRID), ACT365),
    ]
    for surface in pinned:
        stripper = OptionletStripper1(surface, market.index, LOGNORMAL)
        assert len(stripper.atm_optionlet_rates()) == 9
        with pytest.raises(zelmar.ZelmarError) as caught:
            StrippedOptionletAdapter(stripper, market.settings)
        assert_located(caught.value, "settlement days not provided for this instance")


def test_normal_stripping_is_refused(market):
    with pytest.raises(zelmar.ZelmarError) as caught:
        OptionletStripper1(market.flat_surface(), market.index, NORMAL, displacement=0.01)
    assert_located(caught.value, "non-null displacement is not allowed with Normal model")
    stripper = OptionletStripper1(market.flat_surface(), market.index, NORMAL)
    refusal = "normal (Bachelier) optionlet stripping is not supported"
    for use in (stripper.switch_strike, stripper.atm_optionlet_rates,
                lambda: StrippedOptionletAdapter(stripper, market.settings)):
        with pytest.raises(zelmar.ZelmarError) as caught:
            use()
        assert_located(caught.value, refusal)


def test_the_surface_must_cover_two_optionlet_periods(market):
    # With a six-month index the last tenor must reach one year.
    OptionletStripper1(market.flat_surface(tenors=[Period(6, "Months"), Period(1, "Years")]), market.index, LOGNORMAL)
    with pytest.raises(zelmar.ZelmarError) as caught:
        OptionletStripper1(market.flat_surface(tenors=[Period(3, "Months"), Period(6, "Months")]), market.index,
                           LOGNORMAL)
    assert_located(caught.value, "too short (6M) capfloor term vol surface for optionlet tenor 6M")


def test_optional_arguments_left_out_or_given_as_their_defaults_strip_alike(market):
    surface = CapFloorTermVolSurface.moving(0, TARGET, MF, TENORS, STRIKES, GRID, ACT365, market.settings)
    plain = StrippedOptionletAdapter(OptionletStripper1(surface, market.index, LOGNORMAL), market.settings)
    given = StrippedOptionletAdapter(
        OptionletStripper1(surface, market.index, LOGNORMAL, discount=market.curve,
                           optionlet_frequency=Period(6, "Months")),
        market.settings,
    )
    for months in (6, 18, 30, 48):
        for strike in (0.02, 0.03, 0.035):
            tenor = Period(months, "Months")
            assert given.volatility(tenor, strike) == pytest.approx(plain.volatility(tenor, strike), abs=1e-12)
    # A smile on the surface gives a smile in the strip.
    assert plain.volatility(Period(2, "Years"), 0.02) > plain.volatility(Period(2, "Years"), 0.03)


def test_the_iteration_limit_bounds_each_solve(market):
    surface = market.flat_surface()
    with pytest.raises(zelmar.ZelmarError) as caught:
        OptionletStripper1(surface, market.index, LOGNORMAL, max_iter=0).switch_strike()
    assert str(caught.value).endswith(": maximum number of function evaluations (0) exceeded")
    # Every count the argument takes is a limit, the largest ones included.
    for limit in (2**31, 2**32 - 1):
        adapter = StrippedOptionletAdapter(OptionletStripper1(surface, market.index, LOGNORMAL, max_iter=limit),
                                           market.settings)
        assert adapter.volatility(Period(2, "Years"), 0.03) == pytest.approx(0.2, abs=1e-6)


def test_unsigned_arguments_take_any_integer_index(market):
    # NumPy's integer scalars are not ints but convert as integer indexes.
    two = numpy.int64(2)
    surface = CapFloorTermVolSurface.moving(two, TARGET, MF, TENORS, STRIKES, GRID, ACT365, market.settings)
    constant = ConstantOptionletVolatility.moving(numpy.uint16(2), TARGET, MF, 0.2, ACT365, LOGNORMAL, market.settings)
    # Monday 15 January plus two TARGET business days.
    assert constant.reference_date() == Date(17, 1, 2024)
    assert surface.volatility_date(Date(17, 1, 2025), 0.02) == 0.20  # the first node: one year on from the 17th
    with pytest.raises(zelmar.ZelmarError) as caught:
        OptionletStripper1(market.flat_surface(), market.index, LOGNORMAL, max_iter=numpy.int64(0)).switch_strike()
    assert str(caught.value).endswith(": maximum number of function evaluations (0) exceeded")


def test_stripped_queries_past_the_last_fixing_need_extrapolation(market):
    adapter = StrippedOptionletAdapter(OptionletStripper1(market.flat_surface(), market.index, LOGNORMAL),
                                       market.settings)
    five_years = Period(5, "Years")
    with pytest.raises(zelmar.ZelmarError, match="is past max curve date"):
        adapter.volatility(five_years, 0.03)
    assert adapter.volatility(five_years, 0.03, True) == pytest.approx(0.2, abs=1e-6)
    with pytest.raises(zelmar.ZelmarError, match=r"strike \(0.05\) is outside the curve domain \[0.02,0.04\]"):
        adapter.volatility(Period(1, "Years"), 0.05)
    adapter.enable_extrapolation()
    assert adapter.volatility(five_years, 0.05) == pytest.approx(0.2, abs=1e-6)


def test_an_engine_sees_the_extrapolation_switch_of_the_surface_it_was_built_on(market):
    adapter = StrippedOptionletAdapter(OptionletStripper1(market.flat_surface(), market.index, LOGNORMAL),
                                       market.settings)
    engine = BlackCapFloorEngine(adapter, market.curve)
    # 5 per cent lies past the strikes the surface was stripped at.
    cap = CapFloor(CapFloorType.Cap, Period(3, "Years"), market.index, 0.05, Period(0, "Days"), market.settings)
    with pytest.raises(zelmar.ZelmarError, match=r"strike \(0.05\) is outside the curve domain"):
        cap.price(engine)
    adapter.enable_extrapolation()
    flat = cap.price(BlackCapFloorEngine(ConstantOptionletVolatility(TODAY, TARGET, MF, 0.2, ACT365, LOGNORMAL),
                                         market.curve))
    assert cap.price(engine) == pytest.approx(flat, rel=1e-5)
    adapter.disable_extrapolation()
    with pytest.raises(zelmar.ZelmarError, match="is outside the curve domain"):
        cap.price(engine)


# --- Arguments -------------------------------------------------------------------------------------

MARKET = Market()
SURFACE = MARKET.flat_surface()


@pytest.mark.parametrize(
    "call, error, message, parameter",
    [
        (lambda: CapFloorTermVolSurface.moving(-1, TARGET, MF, TENORS, STRIKES, GRID, ACT365, MARKET.settings),
         OverflowError, None, "settlement_days"),
        (lambda: CapFloorTermVolSurface.moving(2**32, TARGET, MF, TENORS, STRIKES, GRID, ACT365, MARKET.settings),
         OverflowError, None, "settlement_days"),
        (lambda: CapFloorTermVolSurface.moving(2.0, TARGET, MF, TENORS, STRIKES, GRID, ACT365, MARKET.settings),
         TypeError, None, "settlement_days"),
        (lambda: CapFloorTermVolSurface(TODAY, TARGET, 0, TENORS, STRIKES, GRID, ACT365), TypeError,
         "'int' object is not an instance of 'BusinessDayConvention'", "business_day_convention"),
        (lambda: CapFloorTermVolSurface(TODAY, TARGET, MF, [1], STRIKES, GRID, ACT365), TypeError,
         "'int' object is not an instance of 'Period'", "option_tenors"),
        (lambda: CapFloorTermVolSurface(TODAY, TARGET, MF, TENORS, "0.02", GRID, ACT365), TypeError,
         "'str' object is not an instance of 'Sequence'", "strikes"),
        (lambda: CapFloorTermVolSurface.with_quotes(TODAY, TARGET, MF, TENORS, STRIKES, GRID, ACT365), TypeError,
         "'float' object is not an instance of 'SimpleQuote'", "volatilities"),
        # Every argument converts before the grid's shape is looked at.
        (lambda: CapFloorTermVolSurface(TODAY, TARGET, MF, [], STRIKES, [], None), TypeError,
         "'None' is not an instance of 'DayCounter'", "day_counter"),
        (lambda: ConstantOptionletVolatility(TODAY, TARGET, MF, 0.2, ACT365, 0), TypeError,
         "'int' object is not an instance of 'VolatilityType'", "volatility_type"),
        (lambda: ConstantOptionletVolatility.moving(-1, TARGET, MF, 0.2, ACT365, LOGNORMAL, MARKET.settings),
         OverflowError, None, "settlement_days"),
        (lambda: ConstantOptionletVolatility.with_quote(TODAY, TARGET, MF, 0.2, ACT365, LOGNORMAL), TypeError,
         "'float' object is not an instance of 'SimpleQuote'", "volatility"),
        (lambda: OptionletStripper1(SURFACE, MARKET.index, LOGNORMAL, max_iter=-1), OverflowError, None, "max_iter"),
        (lambda: OptionletStripper1(GRID, MARKET.index, LOGNORMAL), TypeError,
         "'list' object is not an instance of 'CapFloorTermVolSurface'", "term_vol_surface"),
        (lambda: OptionletStripper1(SURFACE, MARKET.curve, LOGNORMAL), TypeError,
         "'FlatForward' object is not an instance of 'IborIndex'", "ibor_index"),
        (lambda: OptionletStripper1(SURFACE, MARKET.index, LOGNORMAL, discount=MARKET.index), TypeError,
         "'Euribor' object is not an instance of 'YieldTermStructure'", "discount"),
        (lambda: OptionletStripper1(SURFACE, MARKET.index, LOGNORMAL, optionlet_frequency="6M"), TypeError,
         "'str' object is not an instance of 'Period'", "optionlet_frequency"),
        (lambda: StrippedOptionletAdapter(SURFACE, MARKET.settings), TypeError,
         "'CapFloorTermVolSurface' object is not an instance of 'OptionletStripper1'", "stripper"),
        (lambda: ConstantOptionletVolatility(TODAY, TARGET, MF, 0.2, ACT365, LOGNORMAL).volatility(1, 0.03),
         TypeError, "'int' object is not an instance of 'Period'", "option_tenor"),
    ],
)
def test_argument_refusals_name_the_parameter(call, error, message, parameter):
    with pytest.raises(error) as caught:
        call()
    assert type(caught.value) is error
    if message is not None:
        assert str(caught.value) == message
    if sys.version_info >= (3, 11):
        assert notes(caught.value) == [f"while processing '{parameter}'"]


# --- The class tree ----------------------------------------------------------------------------------


def test_the_optionlet_surfaces_are_final_subclasses_of_the_base():
    for cls in (ConstantOptionletVolatility, StrippedOptionletAdapter):
        assert cls.__bases__ == (OptionletVolatilityStructure,)
    for cls in (CapFloorTermVolSurface, OptionletStripper1):
        assert cls.__bases__ == (object,)
    for cls in (ConstantOptionletVolatility, StrippedOptionletAdapter, CapFloorTermVolSurface, OptionletStripper1):
        assert cls.__module__ == "zelmar.termstructures" and cls.__qualname__ == cls.__name__
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})


def test_instances_take_no_attributes_and_no_weak_references(market):
    stripper = OptionletStripper1(market.flat_surface(), market.index, LOGNORMAL)
    for instance in (
        market.flat_surface(),
        stripper,
        StrippedOptionletAdapter(stripper, market.settings),
        ConstantOptionletVolatility(TODAY, TARGET, MF, 0.2, ACT365, LOGNORMAL),
    ):
        with pytest.raises(AttributeError):
            instance.anything = 1
        with pytest.raises(TypeError):
            weakref.ref(instance)


def test_constructor_signatures():
    assert str(inspect.signature(CapFloorTermVolSurface)) == (
        "(reference_date, calendar, business_day_convention, option_tenors, strikes, volatilities, day_counter)"
    )
    assert str(inspect.signature(CapFloorTermVolSurface.moving_with_quotes)) == (
        "(settlement_days, calendar, business_day_convention, option_tenors, strikes, volatilities, day_counter, "
        "settings)"
    )
    assert str(inspect.signature(ConstantOptionletVolatility)) == (
        "(reference_date, calendar, business_day_convention, volatility, day_counter, volatility_type, "
        "displacement=0.0)"
    )
    assert str(inspect.signature(ConstantOptionletVolatility.moving)) == (
        "(settlement_days, calendar, business_day_convention, volatility, day_counter, volatility_type, settings, "
        "displacement=0.0)"
    )
    assert str(inspect.signature(StrippedOptionletAdapter)) == "(stripper, settings)"
    assert str(inspect.signature(OptionletStripper1)) == (
        "(term_vol_surface, ibor_index, volatility_type, accuracy=1e-06, max_iter=100, displacement=0.0, "
        "discount=None, optionlet_frequency=None)"
    )


def test_objects_used_on_another_thread_stop_naming_their_class(market):
    stripper = OptionletStripper1(market.flat_surface(), market.index, LOGNORMAL)
    vol = ConstantOptionletVolatility(TODAY, TARGET, MF, 0.2, ACT365, LOGNORMAL)
    surface = market.flat_surface()
    for use, path in (
        (stripper.switch_strike, "zelmar::optionletvol::PyOptionletStripper1"),
        (lambda: vol.volatility(Period(1, "Years"), 0.03), "zelmar::optionletvol::PyOptionletVolatilityStructure"),
        (lambda: surface.volatility_time(1.0, 0.03), "zelmar::capfloortermvol::PyCapFloorTermVolSurface"),
    ):
        outcome = run_in_thread(use)
        assert type(outcome.get("error")) is zelmar.ZelmarStop
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"
