"""Yield curves from Python: the query surface, the node curves against hand
values, constructor refusals, argument refusals, the thread rule and the class
tree."""

import inspect
import math
import sys
import weakref

import numpy
import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import DiscountCurve, FlatForward, ForwardCurve, YieldTermStructure, ZeroCurve
from zelmar.time import Calendar, Date, DayCounter

REF = Date(15, 1, 2024)
ACT365 = DayCounter.actual365_fixed()
# Nodes one and two years on under Actual/365 (Fixed): 2024 is a leap year,
# so 366 and 731 days give the times 366/365 and 731/365; the hand values
# below use the node times through these two names.
D1, D2 = Date(15, 1, 2025), Date(15, 1, 2026)
T1, T2 = 366 / 365, 731 / 365


# --- Queries ----------------------------------------------------------------------


@pytest.mark.parametrize(
    "day_counter",
    [DayCounter.actual360(), ACT365, DayCounter.actual_actual_isda(), DayCounter.thirty360_bond_basis()],
    ids=repr,
)
def test_flat_forward_discount_takes_the_time_directly(day_counter):
    curve = FlatForward(REF, 0.05, day_counter)
    assert curve.discount(1.0) == pytest.approx(math.exp(-0.05), rel=1e-15)
    # An integer time is a float time.
    assert curve.discount(1) == curve.discount(1.0)
    assert curve.discount(0.0) == 1.0


@pytest.mark.parametrize("t", [0.0, 1e-4, 0.5, 1, 30.0])
def test_flat_forward_zero_and_forward_rates_are_the_rate(t):
    curve = FlatForward(REF, 0.05, ACT365)
    # A zero time is evaluated at 1e-4: exp(-0.05 * 1e-4) read back.
    assert curve.zero_rate(t) == pytest.approx(0.05, rel=1e-10)
    assert curve.forward_rate(t, t + 1.0) == pytest.approx(0.05, rel=1e-10)
    assert curve.forward_rate(t, t) == pytest.approx(0.05, rel=1e-8)


def test_forward_rate_refuses_a_start_later_than_its_end():
    curve = FlatForward(REF, 0.05, ACT365)
    with pytest.raises(zelmar.ZelmarError) as caught:
        curve.forward_rate(2.0, 1.0)
    assert_located(caught.value, "2 later than 1")


def test_discount_by_date():
    curve = FlatForward(REF, 0.05, ACT365)
    assert curve.discount_date(REF) == 1.0
    assert curve.discount_date(D1) == pytest.approx(math.exp(-0.05 * T1), rel=1e-15)
    with pytest.raises(zelmar.ZelmarError) as caught:
        curve.discount_date(Date(14, 1, 2024))
    assert_located(caught.value, "date (2024-01-14) before reference date (2024-01-15)")


def test_dates_of_the_curve_are_new_objects():
    curve = FlatForward(REF, 0.05, ACT365)
    first, second = curve.reference_date(), curve.reference_date()
    assert first is not second and first == second == REF
    assert curve.max_date() == Date(31, 12, 2199)


def node_curves():
    return {
        # log-linear discounts 1, 0.95, 0.88
        "DiscountCurve": DiscountCurve([REF, D1, D2], [1.0, 0.95, 0.88], ACT365),
        "ZeroCurve": ZeroCurve([REF, D1, D2], [0.02, 0.03, 0.035], ACT365),
        "ForwardCurve": ForwardCurve([REF, D1, D2], [0.03, 0.04, 0.05], ACT365),
    }


def test_discount_curve_is_log_linear_between_nodes():
    curve = node_curves()["DiscountCurve"]
    assert curve.discount(T1) == pytest.approx(0.95, rel=1e-15)
    # Half-way in time the geometric mean of the two node discounts.
    assert curve.discount(T1 / 2) == pytest.approx(math.sqrt(0.95), rel=1e-14)
    assert curve.discount((T1 + T2) / 2) == pytest.approx(math.sqrt(0.95 * 0.88), rel=1e-14)


def test_zero_curve_reproduces_its_nodes_and_is_linear_in_the_rate():
    for interpolation in ("Linear", "Cubic"):
        curve = ZeroCurve([REF, D1, D2], [0.02, 0.03, 0.035], ACT365, interpolation)
        assert curve.discount(T1) == pytest.approx(math.exp(-0.03 * T1), rel=1e-14)
        assert curve.discount(T2) == pytest.approx(math.exp(-0.035 * T2), rel=1e-14)
    linear = node_curves()["ZeroCurve"]
    t = (T1 + T2) / 2
    assert linear.zero_rate(t) == pytest.approx(0.0325, rel=1e-12)


def test_forward_curve_is_backward_flat():
    curve = ForwardCurve([REF, Date(15, 1, 2025)], [0.03, 0.04], DayCounter.actual360())
    # On (0, t1] the forward is the later node's 0.04.
    assert curve.discount(0.5) == pytest.approx(math.exp(-0.02), rel=1e-14)


def test_cubic_discount_curve_reproduces_its_nodes():
    curve = DiscountCurve([REF, D1, D2], [1.0, 0.95, 0.88], ACT365, interpolation="Cubic")
    assert curve.discount(T1) == pytest.approx(0.95, rel=1e-14)
    assert curve.discount(T2) == pytest.approx(0.88, rel=1e-14)


@pytest.mark.parametrize("name", ["DiscountCurve", "ZeroCurve", "ForwardCurve"])
def test_node_curves_end_at_their_last_node_unless_extrapolating(name):
    curve = node_curves()[name]
    past = 2.5
    message = f"time ({past}) is past max curve time ({731 / 365!r})"
    with pytest.raises(zelmar.ZelmarError) as caught:
        curve.discount(past)
    assert_located(caught.value, message)
    assert curve.max_date() == D2
    assert not curve.allows_extrapolation()
    answer = curve.discount(past, extrapolate=True)
    assert 0.0 < answer < curve.discount(T2)
    assert curve.discount(past, numpy.bool_(True)) == answer
    curve.enable_extrapolation()
    assert curve.allows_extrapolation() and curve.discount(past) == answer
    curve.disable_extrapolation()
    assert not curve.allows_extrapolation()
    with pytest.raises(zelmar.ZelmarError):
        curve.discount(past)


# --- Constructors ------------------------------------------------------------------

A, B = [REF, D1], [REF, D1, D2]


@pytest.mark.parametrize(
    "build, message",
    [
        # Checks of the binding itself: plain text, no location.
        (lambda: ZeroCurve(A, [0.01, 0.02], ACT365, "linear"),
         'unknown interpolation "linear", expected Linear or Cubic'),
        (lambda: ZeroCurve(A, [0.01, 0.02], ACT365, 'Lin"ear'),
         'unknown interpolation "Lin\\"ear", expected Linear or Cubic'),
        (lambda: DiscountCurve(A, [1.0, 0.9], ACT365, interpolation="Linear"),
         'unknown interpolation "Linear", expected LogLinear or Cubic'),
        # The name is matched before the nodes are looked at.
        (lambda: DiscountCurve(A, [0.99], ACT365, interpolation="loglinear"),
         'unknown interpolation "loglinear", expected LogLinear or Cubic'),
    ],
)
def test_unknown_interpolation_is_a_plain_zelmar_error(build, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        build()
    assert str(caught.value) == message


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: ZeroCurve(A, [0.01, 0.02, 0.03], ACT365), "dates/data count mismatch"),
        (lambda: ZeroCurve([], [], ACT365), "not enough input dates given"),
        (lambda: ZeroCurve([REF], [0.01], ACT365), "not enough input dates given"),
        (lambda: DiscountCurve(A, [1.0], ACT365), "dates/data count mismatch"),
        (lambda: DiscountCurve(A, [0.99, 0.9], ACT365),
         "the first discount must be == 1.0 to flag the corresponding date as reference date"),
        (lambda: DiscountCurve(B, [1.0, 0.9, 0.0], ACT365), "negative discount"),
        (lambda: ZeroCurve([D1, REF], [0.01, 0.02], ACT365), "dates not sorted: 2024-01-15 passed after 2025-01-15"),
        (lambda: ForwardCurve([], [], ACT365), "the constructor requires at least one node"),
        (lambda: ForwardCurve(A, [0.01], ACT365), "dates/data count mismatch"),
    ],
)
def test_node_refusals_of_the_library_are_located(build, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        build()
    assert_located(caught.value, message)


def test_discount_curve_calendar_is_optional():
    without = DiscountCurve(B, [1.0, 0.95, 0.88], ACT365)
    none = DiscountCurve(B, [1.0, 0.95, 0.88], ACT365, None)
    target = DiscountCurve(B, [1.0, 0.95, 0.88], ACT365, calendar=Calendar.target())
    for t in (0.3, T1, 1.7):
        assert without.discount(t) == none.discount(t) == target.discount(t)


def test_flat_forward_from_quote_follows_the_quote():
    quote = SimpleQuote(0.05)
    curve = FlatForward.from_quote(REF, quote, ACT365)
    assert type(curve) is FlatForward
    assert curve.zero_rate(1.0) == pytest.approx(0.05, rel=1e-12)
    quote.set_value(0.03)
    fixed = FlatForward(REF, 0.03, ACT365)
    for t in (0.0, 0.5, 10.0):
        assert curve.zero_rate(t) == pytest.approx(0.03, rel=1e-10)
        assert curve.discount(t) == fixed.discount(t)


# --- Argument refusals ---------------------------------------------------------------

CURVE = FlatForward(REF, 0.05, ACT365)


@pytest.mark.parametrize(
    "call, error, message, parameter",
    [
        (lambda: CURVE.discount("1"), TypeError, "must be real number, not str", "t"),
        (lambda: CURVE.discount(None), TypeError, "must be real number, not NoneType", "t"),
        (lambda: CURVE.discount(1.0, 1), TypeError, "'int' object is not an instance of 'bool'", "extrapolate"),
        (lambda: CURVE.discount(1.0, None), TypeError, "'None' is not an instance of 'bool'", "extrapolate"),
        (lambda: CURVE.forward_rate(1.0, "2"), TypeError, "must be real number, not str", "t2"),
        (lambda: CURVE.discount_date(5), TypeError, "'int' object is not an instance of 'Date'", "date"),
        (lambda: CURVE.discount_date(None), TypeError, "'None' is not an instance of 'Date'", "date"),
        (lambda: FlatForward(REF, "x", ACT365), TypeError, "must be real number, not str", "rate"),
        (lambda: FlatForward(REF, 0.05, CURVE), TypeError,
         "'FlatForward' object is not an instance of 'DayCounter'", "day_counter"),
        (lambda: FlatForward.from_quote(REF, 0.05, ACT365), TypeError,
         "'float' object is not an instance of 'SimpleQuote'", "quote"),
        (lambda: ZeroCurve("2024", [0.01], ACT365), TypeError,
         "'str' object is not an instance of 'Sequence'", "dates"),
        (lambda: ZeroCurve([REF, 5], [0.01, 0.02], ACT365), TypeError,
         "'int' object is not an instance of 'Date'", "dates"),
        (lambda: ZeroCurve(A, [0.01, "x"], ACT365), TypeError, "must be real number, not str", "yields"),
        (lambda: ZeroCurve(A, [0.01, 0.02], ACT365, None), TypeError,
         "'None' is not an instance of 'str'", "interpolation"),
        (lambda: DiscountCurve(A, [1.0, 0.9], ACT365, ACT365), TypeError,
         "'DayCounter' object is not an instance of 'Calendar'", "calendar"),
    ],
)
def test_argument_refusals_name_the_parameter(call, error, message, parameter):
    with pytest.raises(error) as caught:
        call()
    assert str(caught.value) == message
    if sys.version_info >= (3, 11):
        assert notes(caught.value) == [f"while processing '{parameter}'"]


def test_numpy_booleans_are_flags():
    assert CURVE.discount(40.0, numpy.bool_(False)) == CURVE.discount(40.0)


# --- Threads ---------------------------------------------------------------------------


def quietly_drop(holder):
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: None
    try:
        holder.clear()
    finally:
        sys.unraisablehook = previous


@pytest.mark.parametrize(
    "make",
    [lambda: FlatForward(REF, 0.05, ACT365), lambda: ZeroCurve(A, [0.01, 0.02], ACT365)],
    ids=["FlatForward", "ZeroCurve"],
)
def test_a_curve_used_on_another_thread_stops_naming_the_base(make):
    curve = make()
    for use in (lambda: curve.discount(1.0), lambda: curve.reference_date(), lambda: curve.enable_extrapolation()):
        outcome = run_in_thread(use)
        assert "caught" not in outcome
        assert type(outcome["error"]) is zelmar.ZelmarStop
        assert str(outcome["error"]) == "zelmar::curve::PyYieldTermStructure is unsendable, but sent to another thread"
    assert not curve.allows_extrapolation()
    # A date made on the other thread stops a query here, before the curve is asked.
    holder = run_in_thread(lambda: {"date": Date(1, 2, 2024)})["value"]
    with pytest.raises(zelmar.ZelmarStop, match="^zelmar::time::PyDate is unsendable"):
        curve.discount_date(holder["date"])
    quietly_drop(holder)


def test_a_curve_dropped_on_another_thread_reports_each_class_level():
    holder = run_in_thread(lambda: {"curve": FlatForward(Date(15, 1, 2024), 0.05, DayCounter.actual360())})["value"]
    seen = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: seen.append((type(report.exc_value), str(report.exc_value)))
    try:
        holder.clear()
    finally:
        sys.unraisablehook = previous
    assert seen == [
        (RuntimeError, "zelmar::curve::PyFlatForward is unsendable, but is being dropped on another thread"),
        (RuntimeError, "zelmar::curve::PyYieldTermStructure is unsendable, but is being dropped on another thread"),
    ]


# --- The class tree ---------------------------------------------------------------------

CURVE_CLASSES = [FlatForward, ZeroCurve, DiscountCurve, ForwardCurve]


def test_the_base_has_no_constructor_but_takes_python_subclasses():
    with pytest.raises(TypeError) as caught:
        YieldTermStructure()
    assert str(caught.value) == "cannot create 'zelmar.termstructures.YieldTermStructure' instances"
    derived = type("MyCurve", (YieldTermStructure,), {})
    assert issubclass(derived, YieldTermStructure)
    # A Python subclass inherits the refusal: only the library's curves are made.
    with pytest.raises(TypeError):
        derived()


@pytest.mark.parametrize("cls", CURVE_CLASSES, ids=lambda cls: cls.__name__)
def test_curve_classes_are_final_subclasses_of_the_base(cls):
    assert cls.__bases__ == (YieldTermStructure,)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_instances_take_no_attributes_and_no_weak_references():
    quote = SimpleQuote(0.02)
    for curve in list(node_curves().values()) + [CURVE, FlatForward.from_quote(REF, quote, ACT365)]:
        with pytest.raises(AttributeError):
            curve.anything = 1
        with pytest.raises(TypeError):
            weakref.ref(curve)


def test_classes_live_in_termstructures():
    for cls in [YieldTermStructure, *CURVE_CLASSES]:
        assert cls.__module__ == "zelmar.termstructures"
        assert cls.__qualname__ == cls.__name__
    # Listed in registration-table order; other areas add their classes to the
    # same sub-module, so the curves and helpers are checked as a subsequence.
    listed = zelmar.termstructures.__all__
    expected = [
        "YieldTermStructure", "FlatForward", "ZeroCurve", "DiscountCurve", "ForwardCurve", "RateHelper",
        "IborIborBasisSwapRateHelper", "JointYieldCurves", "OvernightIndexFutureRateHelper", "SofrFutureRateHelper",
        "DepositRateHelper", "SwapRateHelper", "FuturesType", "FuturesRateHelper", "Pillar", "FraRateHelper",
        "RateAveraging", "OISRateHelper", "BondPriceType", "FixedRateBondHelper", "SimpleQuoteVariables",
        "IterativeBootstrapOptions", "PiecewiseYieldCurve",
        "PiecewiseLogLinearDiscount", "PiecewiseLinearZero", "PiecewiseCubicZero", "PiecewiseLinearForward",
        "PiecewiseConvexMonotoneForward", "PiecewiseFlatForward",
    ]
    assert [name for name in listed if name in expected] == expected
    assert listed.index("PiecewiseFlatForward") < listed.index("SwaptionVolatilityStructure")


def test_constructor_signatures():
    assert str(inspect.signature(DiscountCurve)) == (
        "(dates, discounts, day_counter, calendar=None, interpolation='LogLinear')"
    )
    assert str(inspect.signature(ZeroCurve)) == "(dates, yields, day_counter, interpolation='Linear')"
    assert str(inspect.signature(FlatForward)) == "(reference_date, rate, day_counter)"
    assert str(inspect.signature(FlatForward.from_quote)) == "(reference_date, quote, day_counter)"
    assert str(inspect.signature(ForwardCurve)) == "(dates, forwards, day_counter)"
    assert str(inspect.signature(YieldTermStructure)) == "()"
    assert str(inspect.signature(CURVE.forward_rate)) == "(t1, t2, extrapolate=False)"
    assert str(inspect.signature(YieldTermStructure.discount_date)) == "(self, date, extrapolate=False)"
