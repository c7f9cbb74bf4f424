"""Swaption volatility surfaces from Python: the constant surface and the
matrix against hand values, their grid and axis refusals, moving reference
dates and live quotes, and the SABR and interpolated cubes over them."""

import inspect

import numpy
import pytest

import zelmar
from support import assert_located, market, notes, run_in_thread
from zelmar.indexes import Currency, Euribor, SwapIndex
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    ConstantSwaptionVolatility,
    InterpolatedSwaptionVolatilityCube,
    SabrSmileSection,
    SabrSwaptionVolatilityCube,
    SwaptionVolatilityMatrix,
    SwaptionVolatilityStructure,
    VolatilityType,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Period

# Monday 15 January 2024; 2024 is a leap year, so one year on (Wednesday 15
# January 2025) is 366 days and two years on (Thursday 15 January 2026) 731
# days, both business days on TARGET. Option times are Actual/365 (Fixed).
REF = Date(15, 1, 2024)
ONE_YEAR, TWO_YEARS = Date(15, 1, 2025), Date(15, 1, 2026)
T1, T2 = 366 / 365, 731 / 365
TARGET = Calendar.target()
ACT365 = DayCounter.actual365_fixed()
FOLLOWING = BusinessDayConvention.Following
MF = BusinessDayConvention.ModifiedFollowing
LOGNORMAL, NORMAL = VolatilityType.ShiftedLognormal, VolatilityType.Normal


def years(n):
    return Period(n, "Years")


def months(n):
    return Period(n, "Months")


def bare(error, message):
    """A refusal of the binding itself: the message alone, no location."""
    assert str(error) == message


def constant(vol=0.2, volatility_type=LOGNORMAL, **kwargs):
    return ConstantSwaptionVolatility(REF, TARGET, FOLLOWING, vol, ACT365, volatility_type, **kwargs)


GRID = [[0.20, 0.21], [0.22, 0.23]]
OPTIONS = [years(1), years(2)]
SWAPS = [years(1), years(5)]


def matrix(volatilities=GRID, options=OPTIONS, swaps=SWAPS, **kwargs):
    return SwaptionVolatilityMatrix(REF, TARGET, FOLLOWING, options, swaps, volatilities, ACT365, LOGNORMAL, **kwargs)


# --- The constant surface --------------------------------------------------------------


@pytest.mark.parametrize(
    "option_tenor, swap_tenor, strike",
    [
        (months(1), months(1), 0.0),
        (years(1), years(5), 0.03),
        (years(30), years(100), -0.5),
        (years(2), months(18), 1e6),
    ],
)
def test_constant_surface_answers_its_volatility_everywhere(option_tenor, swap_tenor, strike):
    surface = constant()
    assert surface.volatility(option_tenor, swap_tenor, strike) == 0.2
    assert surface.volatility(option_tenor, swap_tenor, strike, extrapolate=False) == 0.2
    assert surface.volatility(strike=strike, swap_tenor=swap_tenor, option_tenor=option_tenor) == 0.2


@pytest.mark.parametrize(
    "option_tenor, days",
    [
        (years(1), 366),
        (months(6), 182),  # Monday 15 July 2024
        (months(1), 31),  # Thursday 15 February 2024
        (years(2), 731),
    ],
)
def test_black_variance_is_the_volatility_squared_times_the_time_to_the_resolved_date(option_tenor, days):
    surface = constant()
    assert surface.black_variance(option_tenor, years(5), 0.02) == pytest.approx(0.04 * days / 365, rel=1e-14)
    assert surface.reference_date() == REF


def test_black_variance_rolls_the_option_date_on_the_calendar():
    # One month from Wednesday 15 May 2024 is Saturday 15 June: rolled
    # Following to Monday 17 June (33 days), Preceding to Friday 14 June (30).
    for convention, days in [(FOLLOWING, 33), (BusinessDayConvention.Preceding, 30)]:
        surface = ConstantSwaptionVolatility(Date(15, 5, 2024), TARGET, convention, 0.2, ACT365, LOGNORMAL)
        assert surface.black_variance(months(1), years(1), 0.0) == pytest.approx(0.04 * days / 365, rel=1e-14)


def test_constant_shift_is_the_given_one_and_a_normal_surface_has_none():
    assert constant().shift(ONE_YEAR, 5.0) == 0.0
    assert constant(shift=0.01).shift(ONE_YEAR, 5.0) == 0.01
    normal = constant(volatility_type=NORMAL, shift=0.01)
    assert normal.volatility(years(1), years(5), 0.0) == 0.2
    with pytest.raises(zelmar.ZelmarError) as caught:
        normal.shift(ONE_YEAR, 5.0)
    assert_located(caught.value, "shift parameter only makes sense for lognormal volatilities")


@pytest.mark.parametrize(
    "query, message",
    [
        (lambda s: s.volatility(years(1), years(101), 0.0), "swap length (101) is past max length (100)"),
        (lambda s: s.volatility(years(1), Period(2, "Weeks"), 0.0), "invalid time unit (Weeks) for swap length"),
        (lambda s: s.volatility(years(1), Period(30, "Days"), 0.0), "invalid time unit (Days) for swap length"),
        (lambda s: s.volatility(years(1), years(0), 0.0), "non-positive swap tenor (0Y) given"),
        (lambda s: s.volatility_date(ONE_YEAR, -1.0, 0.0), "non-positive swap length (-1) given"),
        (lambda s: s.volatility_date(Date(12, 1, 2024), 1.0, 0.0), "date (2024-01-12) before reference date (2024-01-15)"),
        (lambda s: s.volatility(years(1), years(1), float("inf")), "strike (inf) must be finite"),
        (lambda s: s.black_variance(years(1), years(101), 0.0), "swap length (101) is past max length (100)"),
        (lambda s: s.shift(ONE_YEAR, 101.0), "swap length (101) is past max length (100)"),
    ],
)
def test_query_refusals_are_the_structure_s_located_messages(query, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        query(constant())
    assert_located(caught.value, message)


def test_extrapolation_lifts_only_the_maximum_swap_length():
    surface = constant()
    assert surface.volatility(years(1), years(101), 0.0, True) == 0.2
    assert surface.volatility_date(ONE_YEAR, 150.0, 0.0, extrapolate=True) == 0.2
    assert surface.shift(ONE_YEAR, 101.0, extrapolate=True) == 0.0
    with pytest.raises(zelmar.ZelmarError):
        surface.volatility(years(1), Period(2, "Weeks"), 0.0, extrapolate=True)
    with pytest.raises(zelmar.ZelmarError):
        surface.volatility_date(Date(12, 1, 2024), 1.0, 0.0, extrapolate=True)


def test_with_quote_follows_the_quote_and_the_number_form_does_not():
    quote = SimpleQuote(0.2)
    live = ConstantSwaptionVolatility.with_quote(REF, TARGET, FOLLOWING, quote, ACT365, LOGNORMAL)
    moving = ConstantSwaptionVolatility.moving_with_quote(2, TARGET, FOLLOWING, quote, ACT365, LOGNORMAL,
                                                          zelmar.Settings())
    quote.set_value(0.3)
    assert live.volatility(years(1), years(5), 0.0) == 0.3
    assert live.black_variance(years(1), years(5), 0.0) == pytest.approx(0.09 * T1, rel=1e-14)
    settings = zelmar.Settings()
    settings.set_evaluation_date(REF)
    fixed = ConstantSwaptionVolatility.moving(0, TARGET, FOLLOWING, 0.2, ACT365, LOGNORMAL, settings)
    assert fixed.volatility(years(1), years(5), 0.0) == 0.2
    with pytest.raises(zelmar.ZelmarError):
        moving.volatility(years(1), years(5), 0.0)  # no evaluation date yet


def test_moving_surface_builds_without_an_evaluation_date_and_follows_it():
    settings = zelmar.Settings()
    surface = ConstantSwaptionVolatility.moving(2, TARGET, FOLLOWING, 0.2, ACT365, NORMAL, settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        surface.reference_date()
    assert_located(caught.value, "no evaluation date set: a moving term structure needs one")
    settings.set_evaluation_date(REF)
    assert surface.reference_date() == Date(17, 1, 2024)
    # Friday 19 January plus two TARGET business days is Tuesday 23 January.
    settings.set_evaluation_date(Date(19, 1, 2024))
    assert surface.reference_date() == Date(23, 1, 2024)
    assert surface.volatility(years(1), years(5), 0.0) == 0.2


@pytest.mark.parametrize(
    "days, error",
    [(-1, OverflowError), (2**32, OverflowError), (2.0, TypeError), ("2", TypeError), (None, TypeError)],
)
@pytest.mark.parametrize("factory", ["moving", "moving_with_quote"])
def test_settlement_days_is_an_unsigned_32_bit_integer(factory, days, error):
    volatility = 0.2 if factory == "moving" else SimpleQuote(0.2)
    with pytest.raises(error) as caught:
        getattr(ConstantSwaptionVolatility, factory)(days, TARGET, FOLLOWING, volatility, ACT365, LOGNORMAL,
                                                     zelmar.Settings())
    assert notes(caught.value) == ["while processing 'settlement_days'"]


class Two:
    """Not an int but an integer index, as NumPy's integer scalars are."""

    def __index__(self):
        return 2


@pytest.mark.parametrize("days", [numpy.int64(2), numpy.uint8(2), Two()], ids=["int64", "uint8", "index"])
@pytest.mark.parametrize("factory", ["moving", "moving_with_quote"])
def test_settlement_days_takes_any_integer_index(factory, days):
    settings = zelmar.Settings()
    settings.set_evaluation_date(REF)
    volatility = 0.2 if factory == "moving" else SimpleQuote(0.2)
    surface = getattr(ConstantSwaptionVolatility, factory)(days, TARGET, FOLLOWING, volatility, ACT365, LOGNORMAL,
                                                           settings)
    assert surface.reference_date() == Date(17, 1, 2024)  # Monday plus two TARGET business days


def test_largest_settlement_days_build_and_fail_only_when_queried():
    settings = zelmar.Settings()
    settings.set_evaluation_date(REF)
    surface = ConstantSwaptionVolatility.moving(2**32 - 1, TARGET, FOLLOWING, 0.2, ACT365, LOGNORMAL, settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        surface.reference_date()
    assert_located(caught.value, "settlement days (4294967295) overflow Integer")


@pytest.mark.parametrize(
    "call, parameter",
    [
        (lambda: ConstantSwaptionVolatility(REF, TARGET, FOLLOWING, 0.2, ACT365, 0), "volatility_type"),
        (lambda: ConstantSwaptionVolatility(REF, TARGET, FOLLOWING, SimpleQuote(0.2), ACT365, LOGNORMAL),
         "volatility"),
        (lambda: ConstantSwaptionVolatility.with_quote(REF, TARGET, FOLLOWING, 0.2, ACT365, LOGNORMAL), "volatility"),
        (lambda: ConstantSwaptionVolatility(REF, TARGET, 0, 0.2, ACT365, LOGNORMAL), "business_day_convention"),
        (lambda: ConstantSwaptionVolatility(REF, TARGET, FOLLOWING, 0.2, ACT365, LOGNORMAL, None), "shift"),
        (lambda: constant().volatility(1.0, years(1), 0.0), "option_tenor"),
        (lambda: constant().volatility(years(1), years(1), "0"), "strike"),
        (lambda: constant().volatility(years(1), years(1), 0.0, 1), "extrapolate"),
        (lambda: constant().shift(years(1), 1.0), "option_date"),
    ],
)
def test_wrongly_typed_arguments_name_the_parameter(call, parameter):
    with pytest.raises(TypeError) as caught:
        call()
    assert notes(caught.value) == [f"while processing '{parameter}'"]


def test_a_query_from_another_thread_is_a_stop():
    surface = constant()
    outcome = run_in_thread(lambda: surface.volatility(years(1), years(1), 0.0))
    assert type(outcome["error"]) is zelmar.ZelmarStop


def test_every_surface_is_a_swaption_volatility_structure():
    for surface in (constant(), matrix()):
        assert isinstance(surface, SwaptionVolatilityStructure)
    with pytest.raises(TypeError):
        type("Derived", (ConstantSwaptionVolatility,), {})
    with pytest.raises(AttributeError):
        constant().anything = 1


# --- The matrix ----------------------------------------------------------------------------


def test_matrix_answers_its_nodes_exactly_and_bilinearly_between():
    surface = matrix()
    for i, option in enumerate(OPTIONS):
        for j, swap in enumerate(SWAPS):
            assert surface.volatility(option, swap, 0.05) == GRID[i][j]
    assert surface.volatility_date(TWO_YEARS, 5.0, -0.01) == 0.23
    # Linear in swap length between 1 and 5 years, linear in option time.
    assert surface.volatility_date(ONE_YEAR, 3.0, 0.0) == pytest.approx(0.205, rel=1e-14)
    middle = Date(16, 7, 2025)  # 548 days on, (T1 + T2) / 2 away from both nodes by 182.5 days
    expected = 0.20 + (0.22 - 0.20) * (548 / 365 - T1) / (T2 - T1)
    assert surface.volatility_date(middle, 1.0, 0.0) == pytest.approx(expected, rel=1e-14)
    assert surface.black_variance(years(2), years(5), 0.0) == pytest.approx(0.23**2 * T2, rel=1e-14)
    for date in (ONE_YEAR, middle, TWO_YEARS):
        assert surface.shift(date, 3.0) == 0.0


def test_matrix_shifts_are_interpolated_like_the_volatilities():
    # A normal grid has shifts too.
    surface = SwaptionVolatilityMatrix(REF, TARGET, FOLLOWING, OPTIONS, SWAPS, GRID, ACT365, NORMAL,
                                       [[0.01, 0.02], [0.03, 0.05]])
    assert surface.shift(ONE_YEAR, 1.0) == 0.01
    assert surface.shift(TWO_YEARS, 5.0) == 0.05
    assert surface.shift(ONE_YEAR, 3.0) == pytest.approx(0.015, rel=1e-14)


def test_flat_extrapolation_holds_the_edge_and_the_default_continues_it():
    linear, flat = matrix(), matrix(flat_extrapolation=True)
    for surface in (linear, flat):
        with pytest.raises(zelmar.ZelmarError) as caught:
            surface.volatility(years(1), years(9), 0.0)
        assert_located(caught.value, "swap length (9) is past max length (5)")
        with pytest.raises(zelmar.ZelmarError) as caught:
            surface.volatility(years(3), years(1), 0.0)
        assert_located(caught.value, "date (2027-01-15) is past max curve date (2026-01-15)")
    # 0.20 at one year, 0.21 at five: 0.0025 a year, continued to nine years.
    assert linear.volatility(years(1), years(9), 0.0, True) == pytest.approx(0.22, rel=1e-13)
    assert flat.volatility(years(1), years(9), 0.0, True) == 0.21
    assert flat.volatility(years(3), years(9), 0.0, True) == 0.23


GRID_REFUSALS = [
    ([], "swaption {} grid must have at least one row"),
    ([[]], "swaption {} grid rows must have at least one column"),
    ([[], [0.2]], "swaption {} grid rows must have at least one column"),
    ([[0.2, 0.21], [0.2]], "swaption {} grid rows must all have the same length"),
    ([[0.2], [0.2, 0.21]], "swaption {} grid rows must all have the same length"),
    ([[0.2], []], "swaption {} grid rows must all have the same length"),
]


@pytest.mark.parametrize("grid, message", GRID_REFUSALS)
def test_grid_shape_refusals_are_bare_and_name_the_grid(grid, message):
    # The volatility grid is checked first, the shift grid after it, before
    # the axes are looked at (here there are none).
    with pytest.raises(zelmar.ZelmarError) as caught:
        matrix(grid, options=[], swaps=[], shifts=[[0.0]])
    bare(caught.value, message.format("volatility"))
    with pytest.raises(zelmar.ZelmarError) as caught:
        matrix(grid, options=[], swaps=[], shifts=grid)
    bare(caught.value, message.format("volatility"))
    with pytest.raises(zelmar.ZelmarError) as caught:
        matrix(shifts=grid)
    bare(caught.value, message.format("shift"))
    quotes = [[SimpleQuote(v) for v in row] for row in grid]
    with pytest.raises(zelmar.ZelmarError) as caught:
        SwaptionVolatilityMatrix.fixed_quotes(REF, TARGET, FOLLOWING, OPTIONS, SWAPS, quotes, ACT365, LOGNORMAL)
    bare(caught.value, message.format("volatility"))
    live = [[SimpleQuote(v) for v in row] for row in GRID]
    with pytest.raises(zelmar.ZelmarError) as caught:
        SwaptionVolatilityMatrix.fixed_quotes(REF, TARGET, FOLLOWING, OPTIONS, SWAPS, live, ACT365, LOGNORMAL, grid)
    bare(caught.value, message.format("shift"))


def test_no_shifts_are_zero_shifts_but_an_empty_list_is_refused():
    assert matrix(shifts=None).shift(ONE_YEAR, 1.0) == 0.0
    with pytest.raises(zelmar.ZelmarError) as caught:
        matrix(shifts=[])
    bare(caught.value, "swaption shift grid must have at least one row")


@pytest.mark.parametrize(
    "kwargs, message",
    [
        (dict(options=[]), "at least one option tenor is required"),
        (dict(options=[years(0), years(1)]), "first option tenor is negative (0Y)"),
        (dict(options=[years(2), years(1)]), "non increasing option tenor: 1 is 2Y, 2 is 1Y"),
        (dict(swaps=[]), "at least one swap tenor is required"),
        (dict(swaps=[years(5), years(1)]), "non increasing swap tenor: 1 is 5Y, 2 is 1Y"),
        (dict(volatilities=GRID + [[0.2, 0.2]]),
         "mismatch between number of option dates (2) and number of rows (3) in the vol matrix"),
        (dict(volatilities=[[0.2], [0.2]]),
         "mismatch between number of swap tenors (2) and number of columns (1) in the vol matrix"),
        (dict(shifts=[[0.0, 0.0]] * 3),
         "mismatch between number of option dates (2) and number of rows (3) in the shift matrix"),
        (dict(shifts=[[0.0, 0.0, 0.0]] * 2),
         "mismatch between number of swap tenors (2) and number of columns (3) in the shift matrix"),
        # The option axis is checked before the swap axis.
        (dict(options=[], swaps=[]), "at least one option tenor is required"),
    ],
)
def test_axis_and_shape_refusals_are_the_library_s(kwargs, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        matrix(**kwargs)
    assert_located(caught.value, message)


def test_option_dates_must_start_after_the_reference_date():
    with pytest.raises(zelmar.ZelmarError) as caught:
        SwaptionVolatilityMatrix.with_option_dates(REF, TARGET, FOLLOWING, [REF, ONE_YEAR], SWAPS, GRID, ACT365,
                                                   LOGNORMAL)
    assert_located(caught.value, "first option date (2024-01-15) must be greater than reference date (2024-01-15)")
    with pytest.raises(zelmar.ZelmarError) as caught:
        SwaptionVolatilityMatrix.with_option_dates(REF, TARGET, FOLLOWING, [], SWAPS, [], ACT365, LOGNORMAL)
    bare(caught.value, "swaption volatility grid must have at least one row")
    # An option date off the tenor grid, answered at its own time.
    surface = SwaptionVolatilityMatrix.with_option_dates(
        REF, TARGET, FOLLOWING, [Date(15, 7, 2024), ONE_YEAR], SWAPS, GRID, ACT365, LOGNORMAL
    )
    assert surface.volatility_date(Date(15, 7, 2024), 1.0, 0.0) == 0.20
    assert surface.black_variance(years(1), years(5), 0.0) == pytest.approx(0.23**2 * T1, rel=1e-14)


def test_a_live_grid_follows_its_quotes_and_a_copied_one_does_not():
    quotes = [[SimpleQuote(v) for v in row] for row in GRID]
    live = SwaptionVolatilityMatrix.fixed_quotes(REF, TARGET, FOLLOWING, OPTIONS, SWAPS, quotes, ACT365, LOGNORMAL)
    values = [[q.value() for q in row] for row in quotes]
    copied = matrix(values)
    assert live.volatility(years(2), years(5), 0.0) == 0.23
    quotes[1][1].set_value(0.25)
    assert live.volatility(years(2), years(5), 0.0) == 0.25
    assert live.volatility(years(1), years(1), 0.0) == 0.20
    assert copied.volatility(years(2), years(5), 0.0) == 0.23


def test_moving_grids_need_an_evaluation_date_and_follow_it():
    quotes = [[SimpleQuote(v) for v in row] for row in GRID]
    empty = zelmar.Settings()
    for build in (
        lambda s: SwaptionVolatilityMatrix.moving(TARGET, FOLLOWING, OPTIONS, SWAPS, quotes, ACT365, LOGNORMAL, s),
        lambda s: SwaptionVolatilityMatrix.moving_matrix(TARGET, FOLLOWING, OPTIONS, SWAPS, GRID, ACT365, LOGNORMAL,
                                                         s),
    ):
        with pytest.raises(zelmar.ZelmarError) as caught:
            build(empty)
        assert_located(caught.value, "no evaluation date set: a moving term structure needs one")
        settings = zelmar.Settings()
        settings.set_evaluation_date(REF)
        surface = build(settings)
        assert surface.reference_date() == REF
        assert surface.black_variance(years(1), years(1), 0.0) == pytest.approx(0.04 * T1, rel=1e-14)
        # A year on, the option dates are derived again from the tenors: the
        # one-year node is one year from the new date (365 days), where a
        # grid left on the old dates would read the two-year row there.
        settings.set_evaluation_date(ONE_YEAR)
        assert surface.reference_date() == ONE_YEAR
        assert surface.volatility(years(1), years(1), 0.0) == 0.20
        assert surface.black_variance(years(1), years(1), 0.0) == pytest.approx(0.04, rel=1e-14)
    quotes[0][0].set_value(0.3)
    assert surface.volatility(years(1), years(1), 0.0) == 0.20  # the copied grid
    live = SwaptionVolatilityMatrix.moving(TARGET, FOLLOWING, OPTIONS, SWAPS, quotes, ACT365, LOGNORMAL, settings,
                                           [[0.0, 0.01], [0.0, 0.01]], True)
    assert live.volatility(years(1), years(1), 0.0) == 0.3
    assert live.shift(TWO_YEARS, 5.0) == 0.01


@pytest.mark.parametrize(
    "kwargs, parameter",
    [
        (dict(volatilities=[[0.2, "x"], [0.2, 0.2]]), "volatilities"),
        (dict(volatilities="abc"), "volatilities"),
        (dict(volatilities=[0.2, 0.2]), "volatilities"),  # a row that is not a sequence
        (dict(options=[years(1), 1]), "option_tenors"),
        (dict(swaps="1Y"), "swap_tenors"),
        (dict(shifts=[["x"]]), "shifts"),
        (dict(flat_extrapolation=None), "flat_extrapolation"),
        (dict(flat_extrapolation=0), "flat_extrapolation"),
    ],
)
def test_matrix_arguments_of_the_wrong_type_name_the_parameter(kwargs, parameter):
    with pytest.raises(TypeError) as caught:
        matrix(**kwargs)
    assert notes(caught.value) == [f"while processing '{parameter}'"]


def test_a_quote_grid_takes_only_quotes():
    with pytest.raises(TypeError) as caught:
        SwaptionVolatilityMatrix.fixed_quotes(REF, TARGET, FOLLOWING, OPTIONS, SWAPS, GRID, ACT365, LOGNORMAL)
    assert notes(caught.value) == ["while processing 'volatilities'"]
    with pytest.raises(TypeError) as caught:
        matrix([[SimpleQuote(0.2)]])
    assert notes(caught.value) == ["while processing 'volatilities'"]


def test_matrix_signature_and_class_names():
    assert str(inspect.signature(SwaptionVolatilityMatrix)).endswith("shifts=None, flat_extrapolation=False)")
    for cls in (ConstantSwaptionVolatility, SwaptionVolatilityMatrix, SabrSwaptionVolatilityCube,
                InterpolatedSwaptionVolatilityCube):
        assert cls.__module__ == "zelmar.termstructures" and cls.__qualname__ == cls.__name__
        assert issubclass(cls, SwaptionVolatilityStructure)


# --- The cubes ---------------------------------------------------------------------------------


def cube_market():
    """The Settings on REF, a flat 3% curve, and the long (10Y, annual fixed
    leg) and short (2Y, semiannual fixed leg) base swap indexes on 6M
    Euribor."""
    settings, curve = market(0.03, REF)
    euribor = Euribor(months(6), curve, settings)

    def swap_index(tenor, fixed_leg_tenor):
        return SwapIndex("EuriborSwapIsdaFixA", tenor, 2, Currency.eur(), TARGET, fixed_leg_tenor, MF,
                         DayCounter.thirty360_bond_basis(), euribor, settings)

    return settings, swap_index


def quote_rows(values):
    return [[SimpleQuote(v) for v in row] for row in values]


def sabr_cube(atm, options, swaps, spreads, vol_spreads, guesses, fixed=(False, False, False, False), **kwargs):
    settings, swap_index = cube_market()
    return SabrSwaptionVolatilityCube(atm, options, swaps, spreads, vol_spreads, swap_index(years(10), years(1)),
                                      swap_index(years(2), months(6)), guesses, list(fixed), False, settings, **kwargs)


def guess_rows(n):
    return quote_rows([[0.03, 0.5, 0.3, 0.0]] * n)


@pytest.mark.parametrize(
    "vol_spreads, guesses, flags, message",
    [
        ([], 6, 4, "swaption vol spread grid must have at least one row"),
        ([[0.0] * 5] * 5 + [[0.0] * 4], 6, 4, "swaption vol spread grid rows must all have the same length"),
        ([[0.0] * 5] * 5, 6, 4,
         "vol spread grid must have one row per (option tenor, swap tenor) node: expected 6, got 5"),
        ([[0.0] * 4] * 6, 6, 4, "vol spread rows must have one column per strike spread: expected 5, got 4"),
        # The vol spreads are checked before the guesses, the guesses before the flags.
        ([[0.0] * 4] * 6, 5, 5, "vol spread rows must have one column per strike spread: expected 5, got 4"),
        ([[0.0] * 5] * 6, 5, 5,
         "parameters guess grid must have one row per (option tenor, swap tenor) node: expected 6, got 5"),
        ([[0.0] * 5] * 6, [[0.03, 0.5, 0.3]] * 6, 5,
         "parameters guess rows must have one column per SABR parameter (alpha, beta, nu, rho): expected 4, got 3"),
        ([[0.0] * 5] * 6, 6, 5,
         "is_parameter_fixed must hold one flag per SABR parameter (alpha, beta, nu, rho): expected 4, got 5"),
        ([[0.0] * 5] * 6, 6, 0,
         "is_parameter_fixed must hold one flag per SABR parameter (alpha, beta, nu, rho): expected 4, got 0"),
    ],
)
def test_cube_grid_checks_come_in_order_with_expected_and_given_counts(vol_spreads, guesses, flags, message):
    # Two option tenors by three swap tenors: six nodes; five strike spreads.
    options, swaps = [years(1), years(2)], [years(2), years(5), years(10)]
    spreads = [-0.02, -0.01, 0.0, 0.01, 0.02]
    guesses = guess_rows(guesses) if isinstance(guesses, int) else quote_rows(guesses)
    with pytest.raises(zelmar.ZelmarError) as caught:
        sabr_cube(constant(), options, swaps, spreads, quote_rows(vol_spreads), guesses, [False] * flags)
    bare(caught.value, message)
    if "guess" in message or "is_parameter_fixed" in message:
        return
    settings, swap_index = cube_market()
    with pytest.raises(zelmar.ZelmarError) as caught:
        InterpolatedSwaptionVolatilityCube(constant(), options, swaps, spreads, quote_rows(vol_spreads),
                                           swap_index(years(10), years(1)), swap_index(years(2), months(6)), settings)
    bare(caught.value, message)


def test_cube_checks_of_the_library_are_located():
    with pytest.raises(zelmar.ZelmarError) as caught:
        sabr_cube(constant(), [years(1), years(2)], [years(5), years(10)], [0.01, 0.0], quote_rows([[0.0, 0.0]] * 4),
                  guess_rows(4))
    assert_located(caught.value, "non increasing strike spreads: 1 is 0.01, 2 is 0")


OPTIONAL_DEFAULTS = [
    ("vega_weighted_smile_fit", False),
    ("use_max_error", False),
    ("max_guesses", 50),
    ("cutoff_strike", 0.0001),
    ("backward_flat", False),
]


def test_sabr_cube_defaults_and_their_refusal_of_none():
    signature = inspect.signature(SabrSwaptionVolatilityCube)
    assert [(name, signature.parameters[name].default) for name, _ in OPTIONAL_DEFAULTS] == OPTIONAL_DEFAULTS
    options, swaps, spreads = [years(1), years(2)], [years(5), years(10)], [-0.01, 0.0, 0.01]
    spread_rows = quote_rows([[0.01, 0.0, 0.005]] * 4)
    default = sabr_cube(constant(), options, swaps, spreads, spread_rows, guess_rows(4), (False, True, False, False))
    explicit = sabr_cube(constant(), options, swaps, spreads, spread_rows, guess_rows(4), (False, True, False, False),
                         **dict(OPTIONAL_DEFAULTS))
    for strike in (0.02, 0.03, 0.045):
        assert default.volatility(years(1), years(5), strike) == explicit.volatility(years(1), years(5), strike)
    for name, _ in OPTIONAL_DEFAULTS:
        with pytest.raises(TypeError) as caught:
            sabr_cube(constant(), options, swaps, spreads, spread_rows, guess_rows(4), **{name: None})
        assert notes(caught.value) == [f"while processing '{name}'"]
    with pytest.raises(OverflowError) as caught:
        sabr_cube(constant(), options, swaps, spreads, spread_rows, guess_rows(4), max_guesses=-1)
    assert notes(caught.value) == ["while processing 'max_guesses'"]
    indexed = sabr_cube(constant(), options, swaps, spreads, spread_rows, guess_rows(4), (False, True, False, False),
                        max_guesses=numpy.int64(50))
    assert indexed.volatility(years(1), years(5), 0.03) == default.volatility(years(1), years(5), 0.03)


def test_a_sabr_cube_builds_without_fitting_and_fails_at_its_first_query():
    # A shifted at-the-money surface cannot anchor an unshifted SABR fit.
    atm = constant(shift=0.01)
    cube = sabr_cube(atm, [years(1), years(2)], [years(5), years(10)], [-0.01, 0.0, 0.01],
                     quote_rows([[0.01, 0.0, 0.005]] * 4), guess_rows(4))
    assert isinstance(cube, SwaptionVolatilityStructure)
    assert cube.reference_date() == REF
    for _ in range(2):  # a failed fit is tried again by the next query
        with pytest.raises(zelmar.ZelmarError) as caught:
            cube.volatility(years(1), years(5), 0.03)
        assert_located(caught.value, "SABR cube with non-zero ATM shift (0.01) - displaced SABR - is not supported")


def test_sabr_cube_recovers_the_smiles_it_was_quoted_from():
    # Every node quotes the smile of its own SABR parameters (nu differs from
    # node to node) at strikes around its at-the-money swap rate F; the
    # at-the-money matrix carries each smile's value at F. With beta held at
    # its guess of 0.5 the fit recovers each smile: a node read from another
    # node's quotes would miss by far more than the tolerance.
    settings, swap_index = cube_market()
    long_index, short_index = swap_index(years(10), years(1)), swap_index(years(2), months(6))
    options, swaps, times = [years(1), years(2)], [years(5), years(10)], [T1, T2]
    spreads = [-0.01, -0.005, 0.0, 0.005, 0.01, 0.02]
    forwards = [[long_index_fixing(swap_index, option_date, swap) for swap in swaps]
                for option_date in (ONE_YEAR, TWO_YEARS)]
    smiles = [[SabrSmileSection(times[i], forwards[i][j], 0.02, 0.5, 0.2 + 0.1 * (2 * i + j), -0.2)
               for j in range(2)] for i in range(2)]
    atm = SwaptionVolatilityMatrix(REF, TARGET, MF, options, swaps,
                                   [[smiles[i][j].volatility(forwards[i][j]) for j in range(2)] for i in range(2)],
                                   ACT365, LOGNORMAL)
    # One row per node, the swap tenor varying fastest.
    vol_spreads = quote_rows([[smiles[i][j].volatility(forwards[i][j] + s) - smiles[i][j].volatility(forwards[i][j])
                               for s in spreads] for i in range(2) for j in range(2)])
    cube = SabrSwaptionVolatilityCube(atm, options, swaps, spreads, vol_spreads, long_index, short_index,
                                      guess_rows(4), [False, True, False, False], False, settings)
    for i, option in enumerate(options):
        for j, swap in enumerate(swaps):
            assert cube.atm_strike_from_tenor(option, swap) == forwards[i][j]
            for strike in [forwards[i][j] + s for s in spreads + [0.015, -0.0075]]:
                assert cube.volatility(option, swap, strike) == pytest.approx(smiles[i][j].volatility(strike),
                                                                              abs=1e-9)


def long_index_fixing(swap_index, option_date, swap_tenor):
    """The at-the-money rate of a node: the fixing at the option date of the
    long base index family with the node's swap tenor (both nodes' swap
    tenors are longer than the short base's two years)."""
    return swap_index(swap_tenor, years(1)).fixing(option_date)


def test_atm_strike_picks_the_short_base_up_to_its_tenor():
    settings, swap_index = cube_market()
    long_index, short_index = swap_index(years(10), years(1)), swap_index(years(2), months(6))
    options, swaps = [years(1), years(2)], [years(1), years(5)]
    cube = InterpolatedSwaptionVolatilityCube(constant(), options, swaps, [-0.01, 0.0], quote_rows([[0.0, 0.0]] * 4),
                                              long_index, short_index, settings)
    # A 2Y swap takes the short base's semiannual fixed leg, a 3Y swap the
    # long base's annual one; the two legs give different par rates.
    short_rate = swap_index(years(2), months(6)).fixing(ONE_YEAR)
    long_rate = swap_index(years(3), years(1)).fixing(ONE_YEAR)
    assert cube.atm_strike_from_tenor(years(1), years(2)) == short_rate
    assert cube.atm_strike_from_tenor(years(1), years(3)) == long_rate
    assert short_rate != swap_index(years(2), years(1)).fixing(ONE_YEAR)
    with pytest.raises(TypeError) as caught:
        cube.atm_strike_from_tenor(years(1), 2)
    assert notes(caught.value) == ["while processing 'swap_tenor'"]


def test_interpolated_cube_adds_the_node_s_spreads_to_the_atm_volatility():
    settings, swap_index = cube_market()
    options, swaps = [years(1), years(2)], [years(5), years(10)]
    # Node n = i * 2 + j quotes the spreads (0.02, 0, 0.01) + 0.001 n.
    vol_spreads = quote_rows([[v + 0.001 * n for v in (0.02, 0.0, 0.01)] for n in range(4)])
    cube = InterpolatedSwaptionVolatilityCube(constant(), options, swaps, [-0.01, 0.0, 0.01], vol_spreads,
                                              swap_index(years(10), years(1)), swap_index(years(2), months(6)),
                                              settings)
    forward = cube.atm_strike_from_tenor(years(1), years(10))
    # Node (1Y, 10Y) is row 1: the smile runs linearly through
    # (F - 0.01, 0.221), (F, 0.201), (F + 0.01, 0.211) and on along its ends.
    for offset, expected in [(-0.01, 0.221), (-0.005, 0.211), (0.0, 0.201), (0.01, 0.211), (0.02, 0.221)]:
        assert cube.volatility(years(1), years(10), forward + offset) == pytest.approx(expected, rel=1e-12)
    # A spread quote moves the cube at the next query.
    vol_spreads[1][1].set_value(0.004)
    assert cube.volatility(years(1), years(10), forward) == pytest.approx(0.204, rel=1e-12)


def test_a_cube_stands_wherever_a_surface_is_taken():
    settings, swap_index = cube_market()
    options, swaps = [years(1), years(2)], [years(5), years(10)]
    indexes = (swap_index(years(10), years(1)), swap_index(years(2), months(6)))
    inner = InterpolatedSwaptionVolatilityCube(constant(), options, swaps, [-0.01, 0.0], quote_rows([[0.0, 0.0]] * 4),
                                               *indexes, settings)
    outer = InterpolatedSwaptionVolatilityCube(inner, options, swaps, [-0.01, 0.0], quote_rows([[0.01, 0.0]] * 4),
                                               *indexes, settings)
    forward = outer.atm_strike_from_tenor(years(1), years(5))
    assert outer.volatility(years(1), years(5), forward) == pytest.approx(0.2, rel=1e-12)
    with pytest.raises(TypeError) as caught:
        InterpolatedSwaptionVolatilityCube(0.2, options, swaps, [-0.01, 0.0], quote_rows([[0.0, 0.0]] * 4),
                                           *indexes, settings)
    assert notes(caught.value) == ["while processing 'atm_vol'"]
