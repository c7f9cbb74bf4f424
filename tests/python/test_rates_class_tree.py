"""The class tree of the rates API: where each of its 54 classes lives, what
it derives from, whether Python may derive from it, whether it can be
called, and which one class takes weak references."""

import threading
import weakref

import pytest

import zelmar
from support import ACT365, TODAY, run_in_thread
from test_bootstrap import Market
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    FraRateHelper,
    IterativeBootstrapOptions,
    PiecewiseLogLinearDiscount,
    PiecewiseYieldCurve,
    Pillar,
)
from zelmar.time import Period

YES, NO = True, False

# (sub-module, class, base or None for object, subclassable, constructor)
CLASS_TREE = [
    ("termstructures", "YieldTermStructure", None, YES, NO),
    ("termstructures", "FlatForward", "YieldTermStructure", NO, YES),
    ("termstructures", "ZeroCurve", "YieldTermStructure", NO, YES),
    ("termstructures", "DiscountCurve", "YieldTermStructure", NO, YES),
    ("termstructures", "ForwardCurve", "YieldTermStructure", NO, YES),
    ("termstructures", "PiecewiseYieldCurve", "YieldTermStructure", NO, YES),
    ("termstructures", "PiecewiseLogLinearDiscount", "YieldTermStructure", NO, YES),
    ("termstructures", "PiecewiseLinearZero", "YieldTermStructure", NO, YES),
    ("termstructures", "PiecewiseCubicZero", "YieldTermStructure", NO, YES),
    ("termstructures", "PiecewiseFlatForward", "YieldTermStructure", NO, YES),
    ("termstructures", "PiecewiseLinearForward", "YieldTermStructure", NO, YES),
    ("termstructures", "PiecewiseConvexMonotoneForward", "YieldTermStructure", NO, YES),
    ("termstructures", "JointYieldCurves", None, NO, YES),
    ("termstructures", "RateHelper", None, YES, NO),
    ("termstructures", "DepositRateHelper", "RateHelper", NO, YES),
    ("termstructures", "FraRateHelper", "RateHelper", NO, YES),
    ("termstructures", "FuturesRateHelper", "RateHelper", NO, YES),
    ("termstructures", "SwapRateHelper", "RateHelper", NO, YES),
    ("termstructures", "OISRateHelper", "RateHelper", NO, YES),
    ("termstructures", "FixedRateBondHelper", "RateHelper", NO, YES),
    ("termstructures", "SofrFutureRateHelper", "RateHelper", NO, YES),
    ("termstructures", "OvernightIndexFutureRateHelper", "RateHelper", NO, YES),
    ("termstructures", "IborIborBasisSwapRateHelper", "RateHelper", NO, YES),
    ("termstructures", "IterativeBootstrapOptions", None, NO, YES),
    ("termstructures", "SimpleQuoteVariables", None, NO, YES),
    ("termstructures", "FuturesType", None, NO, NO),
    ("termstructures", "Pillar", None, NO, NO),
    ("termstructures", "RateAveraging", None, NO, NO),
    ("termstructures", "BondPriceType", None, NO, NO),
    ("indexes", "IborIndex", None, YES, YES),
    ("indexes", "CustomIborIndex", "IborIndex", NO, YES),
    ("indexes", "Euribor", "IborIndex", NO, YES),
    ("indexes", "EurLibor", "IborIndex", NO, YES),
    ("indexes", "GbpLibor", "IborIndex", NO, YES),
    ("indexes", "JpyLibor", "IborIndex", NO, YES),
    ("indexes", "UsdLibor", "IborIndex", NO, YES),
    ("indexes", "OvernightIndex", None, YES, NO),
    ("indexes", "Eonia", "OvernightIndex", NO, YES),
    ("indexes", "Estr", "OvernightIndex", NO, YES),
    ("indexes", "Sofr", "OvernightIndex", NO, YES),
    ("indexes", "SwapIndex", None, NO, YES),
    ("cashflows", "CashFlow", None, NO, NO),
    ("cashflows", "Leg", None, NO, NO),
    ("cashflows", "IborLeg", None, NO, YES),
    ("instruments", "VanillaSwap", None, NO, YES),
    ("instruments", "MakeVanillaSwap", None, NO, YES),
    ("instruments", "SwapType", None, NO, NO),
    ("instruments", "OvernightIndexedSwap", None, NO, NO),
    ("instruments", "MakeOis", None, NO, YES),
    ("instruments", "ForwardRateAgreement", None, NO, YES),
    ("instruments", "Position", None, NO, NO),
    ("instruments", "OvernightIndexFuture", None, NO, YES),
    ("pricingengines", "DiscountingSwapEngine", None, NO, YES),
    ("results", "Results", None, NO, NO),
]


def test_the_tree_names_54_classes_once_each():
    assert len(CLASS_TREE) == 54
    assert len({name for _, name, _, _, _ in CLASS_TREE}) == 54


@pytest.mark.parametrize("module, name, base, subclassable, constructor", CLASS_TREE,
                         ids=[row[1] for row in CLASS_TREE])
def test_class_tree(module, name, base, subclassable, constructor):
    submodule = getattr(zelmar, module)
    cls = getattr(submodule, name)
    assert name in submodule.__all__
    assert cls.__module__ == f"zelmar.{module}"
    assert cls.__bases__ == ((getattr(submodule, base),) if base else (object,))
    if subclassable:
        derived = type("Derived", (cls,), {})
        assert issubclass(derived, cls)
    else:
        with pytest.raises(TypeError, match="prohibits subclassing"):
            type("Derived", (cls,), {})
    # A class with a constructor opens its docstring with the constructor's
    # signature; one without refuses to be called, arguments or none.
    if constructor:
        assert cls.__text_signature__ is not None and cls.__text_signature__.startswith("(")
    else:
        assert cls.__text_signature__ is None
        for args in ((), (1,)):
            with pytest.raises(TypeError) as caught:
                cls(*args)
            assert str(caught.value) == f"cannot create 'zelmar.{module}.{name}' instances"
    # No instance dictionary anywhere; a weak-reference slot only where a
    # bootstrap callback needs to reach its curve without holding it.
    assert cls.__dictoffset__ == 0
    assert (cls.__weakrefoffset__ != 0) == (name == "PiecewiseYieldCurve")


def test_weak_references_reach_the_general_curve_only():
    market = Market()
    curve = PiecewiseYieldCurve(TODAY, market.helpers, ACT365)
    ref = weakref.ref(curve)
    assert ref() is curve
    with pytest.raises(AttributeError):
        curve.anything = 1
    named = PiecewiseLogLinearDiscount(TODAY, market.helpers, ACT365)
    with pytest.raises(TypeError):
        weakref.ref(named)
    # The reference dies with the curve.
    del curve
    assert ref() is None


def test_immutable_classes_serve_every_thread():
    # Options and enumeration members made on one thread are used by a
    # curve on another; thread-bound classes would stop the call.
    made = {}

    def make():
        made["options"] = IterativeBootstrapOptions(max_attempts=2)
        made["pillar"] = Pillar.MaturityDate

    worker = threading.Thread(target=make)
    worker.start()
    worker.join()
    market = Market()
    curve = PiecewiseLogLinearDiscount(TODAY, market.helpers, ACT365, made["options"])
    assert curve.data()[0] == 1.0
    fra = FraRateHelper(SimpleQuote(0.037), Period(3, "Months"), market.euribor, pillar=made["pillar"])
    assert fra.pillar_date() == fra.maturity_date()
    assert made["pillar"] == Pillar.MaturityDate and repr(made["pillar"]) == "Pillar.MaturityDate"


# The constructor signature that opens each docstring, as published: a
# default that is an enumeration member is written "...".
PUBLISHED_SIGNATURES = [
    ("termstructures", "DepositRateHelper", "(quote, index)"),
    ("termstructures", "FraRateHelper",
     "(quote, period_to_start, index, use_indexed_coupon=True, pillar=..., custom_pillar_date=None)"),
    ("termstructures", "FuturesRateHelper",
     "(price, ibor_start_date, length_in_months, calendar, convention, end_of_month, day_counter, conv_adj, "
     "futures_type, *, register_conv_adj=True)"),
    ("termstructures", "SwapRateHelper",
     "(quote, tenor, calendar, fixed_frequency, fixed_convention, fixed_day_count, ibor_index, discount=None, "
     "pillar=..., custom_pillar_date=None)"),
    ("termstructures", "OISRateHelper",
     "(settlement_days, tenor, quote, overnight_index, payment_lag, payment_convention, payment_frequency, "
     "forward_start, settings, discounting_curve=None, overnight_spread=None, pillar=..., averaging_method=..., "
     "custom_pillar_date=None)"),
    ("termstructures", "FixedRateBondHelper",
     "(price, settlement_days, face_amount, schedule, coupons, day_counter, payment_convention, redemption, "
     "price_type, settings, issue_date=None)"),
    ("termstructures", "OvernightIndexFutureRateHelper",
     "(price, value_date, maturity_date, index, convexity_adjustment=None, averaging_method=..., pillar=..., "
     "custom_pillar_date=None)"),
    ("termstructures", "SofrFutureRateHelper",
     "(price, reference_month, reference_year, reference_frequency, settings, convexity_adjustment=None, "
     "pillar=..., custom_pillar_date=None)"),
    ("termstructures", "IborIborBasisSwapRateHelper",
     "(quote, tenor, settlement_days, calendar, convention, end_of_month, base_index, other_index, discount, "
     "bootstrap_base_curve)"),
    ("termstructures", "JointYieldCurves",
     "(reference_date, first_helpers, second_helpers, basis_helpers, day_counter, accuracy=1e-10)"),
    ("termstructures", "PiecewiseYieldCurve",
     '(reference_date, helpers, day_counter, interpolation="LogLinear", bootstrap="iterative", '
     "additional_helpers=None, *, additional_penalties=None, additional_dates=None, additional_variables=None, "
     "iterative_options=None)"),
    ("termstructures", "PiecewiseLogLinearDiscount", "(reference_date, helpers, day_counter, iterative_options=None)"),
    ("termstructures", "PiecewiseConvexMonotoneForward",
     '(reference_date, helpers, day_counter, bootstrap="iterative", iterative_options=None)'),
    ("termstructures", "IterativeBootstrapOptions",
     "(accuracy=None, min_value=None, max_value=None, max_attempts=1, max_factor=2.0, min_factor=2.0, "
     "dont_throw=False, dont_throw_steps=10, max_evaluations=100)"),
    ("termstructures", "SimpleQuoteVariables", "(quotes, initial_guesses=None, lower_bounds=None)"),
    ("instruments", "OvernightIndexFuture",
     "(index, value_date, maturity_date, convexity_adjustment=None, averaging_method=...)"),
]


@pytest.mark.parametrize("module, name, signature", PUBLISHED_SIGNATURES, ids=[row[1] for row in PUBLISHED_SIGNATURES])
def test_docstrings_open_with_the_published_signature(module, name, signature):
    assert getattr(getattr(zelmar, module), name).__text_signature__ == signature


def make_on_this_thread():
    """One instance of each curve, helper and bootstrap class not covered
    elsewhere, with every input made on the calling thread."""
    from zelmar.indexes import Euribor
    from zelmar.termstructures import (
        DepositRateHelper,
        FlatForward,
        FuturesRateHelper,
        FuturesType,
        IborIborBasisSwapRateHelper,
        JointYieldCurves,
        PiecewiseConvexMonotoneForward,
        PiecewiseCubicZero,
        PiecewiseFlatForward,
        PiecewiseLinearForward,
        PiecewiseLinearZero,
        SimpleQuoteVariables,
        SwapRateHelper,
    )
    from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Frequency

    settings, today, dc = zelmar.Settings(), Date(15, 1, 2024), DayCounter.actual365_fixed()
    settings.set_evaluation_date(today)
    e3, e6 = Euribor(Period(3, "Months"), None, settings), Euribor(Period(6, "Months"), None, settings)
    swap = SwapRateHelper(SimpleQuote(0.03), Period(1, "Years"), Calendar.target(), Frequency.Annual,
                          BusinessDayConvention.ModifiedFollowing, dc, e6)
    helpers = [DepositRateHelper(SimpleQuote(0.03), e6), swap]
    basis = [IborIborBasisSwapRateHelper(SimpleQuote(0.001), Period(years, "Years"), 2, Calendar.target(),
                                         BusinessDayConvention.ModifiedFollowing, False, e3, e6,
                                         FlatForward(today, 0.03, dc), on_base)
             for years, on_base in ((2, True), (3, False))]
    joint = JointYieldCurves(today, [DepositRateHelper(SimpleQuote(0.03), e3)], [], basis, dc)
    made = {
        "DepositRateHelper": helpers[0],
        "FraRateHelper": FraRateHelper(SimpleQuote(0.03), Period(3, "Months"), e6),
        "FuturesRateHelper": FuturesRateHelper(SimpleQuote(96.0), Date(20, 3, 2024), 3, Calendar.target(),
                                               BusinessDayConvention.Following, False, dc, None, FuturesType.Imm),
        "SwapRateHelper": swap,
        "IborIborBasisSwapRateHelper": basis[0],
        "JointYieldCurves": joint,
        "SimpleQuoteVariables": SimpleQuoteVariables([SimpleQuote(0.1)]),
        "IterativeBootstrapOptions": IterativeBootstrapOptions(),
        "PiecewiseYieldCurve": PiecewiseYieldCurve(today, helpers, dc),
        "member": joint.curve(0),
    }
    for cls in (PiecewiseLogLinearDiscount, PiecewiseLinearZero, PiecewiseCubicZero, PiecewiseFlatForward,
                PiecewiseLinearForward, PiecewiseConvexMonotoneForward):
        made[cls.__name__] = cls(today, helpers, dc)
    return made


HELPER, CURVE = "zelmar::helpers::PyRateHelper", "zelmar::curve::PyYieldTermStructure"
# The class levels each instance names, the most derived first, when it is
# dropped on a thread other than its creator's; none for an immutable class.
LEVELS = [
    ("DepositRateHelper", ["zelmar::helpers::PyDepositRateHelper", HELPER]),
    ("FraRateHelper", ["zelmar::helpers::PyFraRateHelper", HELPER]),
    ("FuturesRateHelper", ["zelmar::helpers::PyFuturesRateHelper", HELPER]),
    ("SwapRateHelper", ["zelmar::helpers::PySwapRateHelper", HELPER]),
    ("IborIborBasisSwapRateHelper", ["zelmar::jointcurves::PyIborIborBasisSwapRateHelper", HELPER]),
    ("JointYieldCurves", ["zelmar::jointcurves::PyJointYieldCurves"]),
    ("SimpleQuoteVariables", ["zelmar::bootstrap::PySimpleQuoteVariables"]),
    ("IterativeBootstrapOptions", []),
    ("PiecewiseYieldCurve", ["zelmar::curve::PyPiecewiseYieldCurve", CURVE]),
    ("member", [CURVE]),
    ("PiecewiseLogLinearDiscount", ["zelmar::curve::PyPiecewiseLogLinearDiscount", CURVE]),
    ("PiecewiseLinearZero", ["zelmar::curve::PyPiecewiseLinearZero", CURVE]),
    ("PiecewiseCubicZero", ["zelmar::curve::PyPiecewiseCubicZero", CURVE]),
    ("PiecewiseFlatForward", ["zelmar::curve::PyPiecewiseFlatForward", CURVE]),
    ("PiecewiseLinearForward", ["zelmar::curve::PyPiecewiseLinearForward", CURVE]),
    ("PiecewiseConvexMonotoneForward", ["zelmar::curve::PyPiecewiseConvexMonotoneForward", CURVE]),
]


def test_thread_bound_classes_name_each_level_when_dropped_elsewhere():
    import sys

    made = run_in_thread(lambda: {"made": make_on_this_thread()})["value"]["made"]
    seen = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: seen.append(str(report.exc_value))
    try:
        for name, levels in LEVELS:
            seen.clear()
            del made[name]
            assert seen == [f"{path} is unsendable, but is being dropped on another thread" for path in levels], name
    finally:
        sys.unraisablehook = previous
    assert not made
