"""Black volatility surfaces: the constant volatility, the variance curve and
the variance surface, their twelve queries with the checks every query makes,
and the Python face of the classes."""

import inspect
import math
import sys
import weakref

import numpy
import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from zelmar.termstructures import (
    BlackConstantVol,
    BlackVarianceCurve,
    BlackVarianceSurface,
    BlackVolTermStructure,
    BlackVolTimeExtrapolation,
)
from zelmar.time import Calendar, Date, DayCounter

REF = Date(15, 1, 2024)
ACT365 = DayCounter.actual365_fixed()
# Under Actual/365 (Fixed) these are exactly one and two years.
YEAR1, YEAR2 = REF + 365, REF + 730
LARGEST = sys.float_info.max

FLAT = BlackConstantVol(REF, 0.2, ACT365)


def curve(rule=BlackVolTimeExtrapolation.FlatVolatility):
    """Volatility 0.20 at one year and 0.25 at two: variances 0.04 and 0.125."""
    return BlackVarianceCurve(REF, [YEAR1, YEAR2], [0.20, 0.25], ACT365, False, rule)


# One row per strike (0.9, 1.0, 1.1), one column per date (one and two years).
STRIKES = [0.9, 1.0, 1.1]
VOLS = [[0.30, 0.28], [0.20, 0.22], [0.25, 0.26]]


def surface():
    return BlackVarianceSurface(REF, [YEAR1, YEAR2], STRIKES, VOLS, ACT365)


# --- Values -------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "query, expected",
    [
        (lambda s: s.black_vol(1.0, 100.0), 0.2),
        (lambda s: s.black_vol(0.0, 1.0), 0.2),
        (lambda s: s.black_variance(2.0, -5.0), 2.0 * 0.2**2),
        (lambda s: s.black_vol_date(YEAR2, 1.0), 0.2),
        (lambda s: s.black_variance_date(REF + 146, 1.0), 0.2**2 * 146 / 365),
        (lambda s: s.black_forward_variance(1.0, 3.0, 1.0), 2.0 * 0.2**2),
        (lambda s: s.black_forward_variance(1.0, 1.0, 1.0), 0.0),
        (lambda s: s.black_forward_vol(1.0, 3.0, 1.0), 0.2),
        # Equal times give the local volatility, a central difference.
        (lambda s: s.black_forward_vol(1.0, 1.0, 1.0), 0.2),
        (lambda s: s.black_forward_vol(0.0, 0.0, 1.0), 0.2),
    ],
)
def test_a_constant_volatility_answers_everywhere(query, expected):
    # The central difference of equal times loses digits to cancellation.
    assert query(FLAT) == pytest.approx(expected, rel=1e-9, abs=0.0)


def test_the_domain_of_a_constant_volatility_is_unbounded_in_strike():
    assert FLAT.min_strike() == -LARGEST
    assert FLAT.max_strike() == LARGEST
    assert FLAT.max_date() == Date(31, 12, 2199)
    assert FLAT.max_date() is not FLAT.max_date()


def test_a_constant_volatility_is_stored_as_given():
    negative = BlackConstantVol(REF, -0.2, ACT365)
    assert negative.black_vol(1.0, 1.0) == -0.2
    assert negative.black_variance(1.0, 1.0) == pytest.approx(0.04, rel=1e-15)
    not_a_number = BlackConstantVol(REF, math.nan, ACT365)
    for query in (not_a_number.black_vol, not_a_number.black_variance):
        with pytest.raises(zelmar.ZelmarError) as caught:
            query(1.0, 1.0)
        assert_located(caught.value, "volatility (NaN) must be finite")


@pytest.mark.parametrize(
    "query, expected",
    [
        # Variance linear in time from zero at the reference date.
        (lambda c: c.black_vol(0.5, 1.0), 0.2),
        (lambda c: c.black_variance(1.5, 1.0), (0.04 + 0.125) / 2),
        (lambda c: c.black_vol(2.0, -3.0), 0.25),
        (lambda c: c.black_vol_date(REF, 1.0), 0.2),
        # (0.125 - 0.04) / (2 - 1) = 0.085 between the nodes.
        (lambda c: c.black_forward_vol(1.0, 2.0, 1.0), math.sqrt(0.085)),
        (lambda c: c.black_forward_vol(1.5, 1.5, 1.0), math.sqrt(0.085)),
        (lambda c: c.black_forward_variance(1.0, 1.5, 1.0), 0.085 / 2),
    ],
)
def test_a_variance_curve_is_linear_in_variance(query, expected):
    assert query(curve()) == pytest.approx(expected, rel=1e-9, abs=0.0)


def test_the_forward_volatility_between_the_nodes_of_a_curve():
    assert curve().black_forward_vol(1.0, 2.0, 0.0) == pytest.approx(0.2915476, abs=5e-8)


@pytest.mark.parametrize(
    "rule, volatility",
    [
        (BlackVolTimeExtrapolation.FlatVolatility, 0.25),
        # The last segment's line, 0.125 + 0.085 at three years.
        (BlackVolTimeExtrapolation.LinearVariance, math.sqrt((0.125 + 0.085) / 3)),
    ],
)
def test_a_variance_curve_extrapolates_in_time_by_its_rule(rule, volatility):
    c = curve(rule)
    with pytest.raises(zelmar.ZelmarError) as caught:
        c.black_vol(3.0, 1.0)
    assert_located(caught.value, "time (3) is past max curve time (2)")
    assert c.black_vol(3.0, 1.0, True) == pytest.approx(volatility, rel=1e-12)
    assert c.black_variance(3.0, 1.0, True) == pytest.approx(3 * volatility**2, rel=1e-12)
    c.enable_extrapolation()
    assert c.black_vol(3.0, 1.0) == pytest.approx(volatility, rel=1e-12)


def test_a_variance_curve_cannot_extrapolate_with_its_interpolator():
    c = curve(BlackVolTimeExtrapolation.UseInterpolator)
    assert c.black_vol(2.0, 1.0) == pytest.approx(0.25, rel=1e-12)
    with pytest.raises(zelmar.ZelmarError) as caught:
        c.black_vol(3.0, 1.0, True)
    assert_located(
        caught.value,
        "UseInterpolator time extrapolation needs an extrapolating interpolation, "
        "which the interpolation layer does not expose yet",
    )


def test_the_domain_of_a_variance_curve():
    c = curve()
    assert (c.min_strike(), c.max_strike()) == (-LARGEST, LARGEST)
    assert c.max_date() == YEAR2


@pytest.mark.parametrize(
    "dates, vols, monotone, message",
    [
        ([YEAR1, YEAR2], [0.2], False, "mismatch between date vector and black vol vector"),
        ([], [], False, "no dates given"),
        ([REF, YEAR2], [0.2, 0.25], False, "cannot have dates[0] <= referenceDate"),
        ([YEAR2, YEAR1], [0.2, 0.25], False, "dates must be sorted unique!"),
        # Variances 0.09 then 0.08: falling.
        ([YEAR1, YEAR2], [0.3, 0.2], True, "variance must be non-decreasing"),
    ],
)
def test_variance_curve_refusals_are_located(dates, vols, monotone, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        BlackVarianceCurve(REF, dates, vols, ACT365, monotone)
    assert_located(caught.value, message)


def test_a_falling_variance_is_kept_without_the_monotone_flag():
    c = BlackVarianceCurve(REF, [YEAR1, YEAR2], [0.3, 0.2], ACT365, False)
    assert c.black_variance(2.0, 1.0) == pytest.approx(0.08, rel=1e-12)
    # The forward query refuses the fall it would have to answer.
    with pytest.raises(zelmar.ZelmarError) as caught:
        c.black_forward_variance(1.0, 2.0, 1.0)
    assert_located(caught.value, "variances must be non-decreasing")


def test_a_variance_surface_holds_one_row_per_strike():
    s = surface()
    for i, strike in enumerate(STRIKES):
        for j, t in enumerate((1.0, 2.0)):
            assert s.black_vol(t, strike) == pytest.approx(VOLS[i][j], rel=1e-12)
    # Bilinear in variance: halfway between the first two strikes at one year.
    assert s.black_variance(1.0, 0.95) == pytest.approx((0.30**2 + 0.20**2) / 2, rel=1e-12)
    # Past the last date each strike keeps its last volatility.
    assert s.black_vol(4.0, 1.1, True) == pytest.approx(0.26, rel=1e-12)
    assert (s.min_strike(), s.max_strike(), s.max_date()) == (0.9, 1.1, YEAR2)


def test_a_variance_surface_continues_past_its_strikes_only_when_allowed():
    s = surface()
    with pytest.raises(zelmar.ZelmarError) as caught:
        s.black_vol(1.0, 0.85)
    assert_located(caught.value, "strike (0.85) is outside the curve domain [0.9,1.1]")
    # At one year the variances are 0.09 at 0.9 and 0.04 at 1.0: the line
    # through them falls by 0.5 per unit of strike, so it is 0.115 at 0.85.
    beyond = math.sqrt(0.09 + 0.05 * 0.5)
    assert s.black_vol(1.0, 0.85, True) == pytest.approx(beyond, rel=1e-12)
    assert not s.allows_extrapolation()
    s.enable_extrapolation()
    assert s.allows_extrapolation()
    assert s.black_vol(1.0, 0.85) == pytest.approx(beyond, rel=1e-12)
    s.disable_extrapolation()
    with pytest.raises(zelmar.ZelmarError):
        s.black_vol(1.0, 0.85)


@pytest.mark.parametrize(
    "dates, strikes, matrix, message",
    [
        ([], [], [], "black vol matrix must have at least one row"),
        ([YEAR1], [0.9, 1.0], [[], [0.2]], "black vol matrix rows must have at least one column"),
        ([YEAR1], [0.9, 1.0], [[0.2], []], "black vol matrix rows must all have the same length"),
        ([YEAR1, YEAR2], [0.9, 1.0], [[0.2, 0.21], [0.2]], "black vol matrix rows must all have the same length"),
    ],
)
def test_a_malformed_matrix_is_refused_in_bare_words(dates, strikes, matrix, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        BlackVarianceSurface(REF, dates, strikes, matrix, ACT365)
    assert str(caught.value) == message


@pytest.mark.parametrize(
    "dates, strikes, matrix, message",
    [
        # Rows per date instead of rows per strike.
        ([YEAR1, YEAR2], STRIKES, [[0.3, 0.2, 0.25], [0.28, 0.22, 0.26]],
         "mismatch between date vector and vol matrix columns"),
        ([YEAR1, YEAR2], [0.9, 1.0], VOLS, "mismatch between money-strike vector and vol matrix rows"),
        ([REF - 1, YEAR2], STRIKES, VOLS, "cannot have dates[0] < referenceDate"),
        ([YEAR2, YEAR1], STRIKES, VOLS, "dates must be sorted unique!"),
    ],
)
def test_the_library_checks_the_matrix_against_its_axes(dates, strikes, matrix, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        BlackVarianceSurface(REF, dates, strikes, matrix, ACT365)
    assert_located(caught.value, message)


# --- The checks every query makes ------------------------------------------------------------

SURFACES = [FLAT, curve(), surface()]
SURFACE_IDS = ["constant", "curve", "surface"]


@pytest.mark.parametrize("s", SURFACES, ids=SURFACE_IDS)
@pytest.mark.parametrize(
    "query, message",
    [
        (lambda s: s.black_vol(-0.1, 1.0, True), "negative time (-0.1) given"),
        (lambda s: s.black_variance(math.nan, 1.0, True), "negative time (NaN) given"),
        (lambda s: s.black_vol_date(REF - 1, 1.0, True), "date (2024-01-14) before reference date (2024-01-15)"),
        (lambda s: s.black_variance_date(REF - 1, 1.0, True),
         "date (2024-01-14) before reference date (2024-01-15)"),
        (lambda s: s.black_vol(1.0, math.inf, True), "strike (inf) must be finite"),
        (lambda s: s.black_forward_variance(2.0, 1.0, 1.0), "2 later than 1"),
        (lambda s: s.black_forward_vol(math.nan, 1.0, 1.0, True), "NaN later than 1"),
    ],
)
def test_queries_refuse_what_extrapolation_does_not_lift(s, query, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        query(s)
    assert_located(caught.value, message)


@pytest.mark.parametrize("s", SURFACES[1:], ids=SURFACE_IDS[1:])
def test_dates_past_the_last_need_extrapolation(s):
    with pytest.raises(zelmar.ZelmarError) as caught:
        s.black_vol_date(YEAR2 + 1, 1.0)
    assert_located(caught.value, "date (2026-01-15) is past max curve date (2026-01-14)")
    assert s.black_vol_date(YEAR2 + 1, 1.0, True) == pytest.approx(s.black_vol_date(YEAR2, 1.0), rel=1e-12)


# --- Arguments --------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "call, message, parameter",
    [
        (lambda: FLAT.black_vol("1", 1.0), "must be real number, not str", "t"),
        (lambda: FLAT.black_vol(1.0, None), "must be real number, not NoneType", "strike"),
        (lambda: FLAT.black_vol(1.0, 1.0, 1), "'int' object is not an instance of 'bool'", "extrapolate"),
        (lambda: FLAT.black_vol_date(1.0, 1.0), "'float' object is not an instance of 'Date'", "date"),
        (lambda: FLAT.black_forward_vol(1.0, "2", 1.0), "must be real number, not str", "t2"),
        (lambda: BlackConstantVol(REF, 0.2, ACT365, ACT365), "'DayCounter' object is not an instance of 'Calendar'",
         "calendar"),
        (lambda: BlackVarianceCurve(REF, [YEAR1], [0.2], ACT365, 1), "'int' object is not an instance of 'bool'",
         "force_monotone_variance"),
        (lambda: BlackVarianceCurve(REF, [YEAR1], [0.2], ACT365, False, 0),
         "'int' object is not an instance of 'BlackVolTimeExtrapolation'", "time_extrapolation"),
        (lambda: BlackVarianceCurve(REF, [YEAR1], "0.2", ACT365, False),
         "'str' object is not an instance of 'Sequence'", "black_vol_curve"),
        (lambda: BlackVarianceSurface(REF, [YEAR1], [0.9, 1.0], ["ab", [0.2]], ACT365),
         "'str' object is not an instance of 'Sequence'", "black_vol_matrix"),
        (lambda: BlackVarianceSurface(REF, [YEAR1], [0.9, 1.0], [[0.2], ["x"]], ACT365),
         "must be real number, not str", "black_vol_matrix"),
        # Arguments convert in order before the matrix shape is looked at.
        (lambda: BlackVarianceSurface(REF, [YEAR1], [0.9, 1.0], [], None),
         "'None' is not an instance of 'DayCounter'", "day_counter"),
    ],
)
def test_argument_refusals_name_the_parameter(call, message, parameter):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == message
    if sys.version_info >= (3, 11):
        assert notes(caught.value) == [f"while processing '{parameter}'"]


def test_flags_take_numpy_booleans_and_optional_calendars_take_none():
    assert FLAT.black_vol(1.0, 1.0, numpy.bool_(True)) == 0.2
    c = BlackVarianceCurve(REF, [YEAR1, YEAR2], [0.2, 0.25], ACT365, numpy.bool_(True))
    assert c.black_vol(2.0, 1.0) == pytest.approx(0.25, rel=1e-12)
    with_calendar = BlackConstantVol(REF, 0.2, ACT365, Calendar.target())
    assert BlackConstantVol(REF, 0.2, ACT365, None).black_vol(1.0, 1.0) == with_calendar.black_vol(1.0, 1.0)


# --- The class tree -----------------------------------------------------------------------------

CLASSES = [BlackConstantVol, BlackVarianceCurve, BlackVarianceSurface]


@pytest.mark.parametrize("cls", CLASSES, ids=lambda cls: cls.__name__)
def test_surfaces_are_final_subclasses_of_the_base(cls):
    assert cls.__bases__ == (BlackVolTermStructure,)
    assert cls.__module__ == "zelmar.termstructures" and cls.__qualname__ == cls.__name__
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_a_python_subclass_of_the_base_is_a_black_volatility_but_cannot_be_made():
    derived = type("MyVol", (BlackVolTermStructure,), {})
    with pytest.raises(TypeError):
        derived()


@pytest.mark.parametrize("s", SURFACES, ids=SURFACE_IDS)
def test_instances_take_no_attributes_and_no_weak_references(s):
    assert isinstance(s, BlackVolTermStructure)
    with pytest.raises(AttributeError):
        s.anything = 1
    with pytest.raises(TypeError):
        weakref.ref(s)


def test_constructor_signatures():
    assert str(inspect.signature(BlackConstantVol)) == "(reference_date, volatility, day_counter, calendar=None)"
    assert BlackVarianceCurve.__text_signature__ == (
        "(reference_date, dates, black_vol_curve, day_counter, force_monotone_variance, time_extrapolation=...)"
    )
    default = inspect.signature(BlackVarianceCurve).parameters["time_extrapolation"].default
    assert default is BlackVolTimeExtrapolation.FlatVolatility
    assert str(inspect.signature(BlackVarianceSurface)) == (
        "(reference_date, dates, strikes, black_vol_matrix, day_counter, calendar=None)"
    )
    assert str(inspect.signature(FLAT.black_forward_vol)) == "(t1, t2, strike, extrapolate=False)"


def test_a_surface_used_on_another_thread_stops_naming_the_base():
    s = surface()
    for use in (lambda: s.black_vol(1.0, 1.0), lambda: s.enable_extrapolation()):
        outcome = run_in_thread(use)
        assert type(outcome.get("error")) is zelmar.ZelmarStop
        assert str(outcome["error"]) == "zelmar::vol::PyBlackVolTermStructure is unsendable, but sent to another thread"
    assert not s.allows_extrapolation()
