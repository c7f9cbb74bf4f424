"""The Ibor leg builder, the discounting swap engine, Results snapshots and
the class tree of the indexes, cash flows, instruments, engines and results."""

import pytest

import zelmar
from support import RATE, TODAY, assert_located, market, notes, run_in_thread
from zelmar.cashflows import CashFlow, IborLeg, Leg
from zelmar.indexes import (
    CustomIborIndex,
    Eonia,
    Estr,
    EurLibor,
    Euribor,
    GbpLibor,
    IborIndex,
    JpyLibor,
    OvernightIndex,
    Sofr,
    SwapIndex,
    UsdLibor,
)
from zelmar.instruments import (
    ForwardRateAgreement,
    MakeOis,
    MakeVanillaSwap,
    OvernightIndexedSwap,
    Position,
    SwapType,
    VanillaSwap,
)
from zelmar.pricingengines import DiscountingSwapEngine
from zelmar.quotes import SimpleQuote
from zelmar.results import Results
from zelmar.termstructures import FlatForward
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Period
from zelmar.time import Schedule


def schedule(end=Date(17, 1, 2026)):
    return Schedule(Date(17, 1, 2024), end, Frequency.Semiannual, Calendar.target(),
                    BusinessDayConvention.ModifiedFollowing, DateGeneration.Backward)


# --- Ibor legs -----------------------------------------------------------------------


def test_ibor_leg_needs_a_notional_and_each_with_returns_a_new_builder():
    settings, curve = market()
    bare = IborLeg(schedule(), Euribor(Period(6, "Months"), curve, settings))
    with pytest.raises(zelmar.ZelmarError) as caught:
        bare.coupon_count()
    assert_located(caught.value, "no notional given")
    leg = bare.with_notional(1e6)
    assert leg is not bare and leg.coupon_count() == 4
    with pytest.raises(zelmar.ZelmarError, match="no notional given$"):
        bare.coupon_count()
    # Every setting is carried into the next builder.
    dressed = (
        leg.with_fixing_days(0)
        .with_payment_adjustment(BusinessDayConvention.Preceding)
        .with_payment_day_counter(DayCounter.actual365_fixed())
    )
    assert dressed.coupon_count() == 4
    two_dates = Schedule(Date(17, 1, 2024), Date(17, 7, 2024), Frequency.Semiannual, Calendar.target(),
                         BusinessDayConvention.Following)
    assert IborLeg(two_dates, Euribor(Period(6, "Months"), None, settings)).with_notional(1.0).coupon_count() == 1


@pytest.mark.parametrize(
    "days, error, message",
    [
        (-1, OverflowError, "can't convert negative int to unsigned"),
        (2**32, OverflowError, "Python int too large to convert to C unsigned int"),
        (2**31, zelmar.ZelmarError, "fixing_days (2147483648) is beyond the largest day count (2147483647)"),
    ],
)
def test_fixing_days_never_wrap(days, error, message):
    leg = IborLeg(schedule(), Euribor(Period(6, "Months"), None, zelmar.Settings())).with_notional(1.0)
    with pytest.raises(error) as caught:
        leg.with_fixing_days(days)
    assert str(caught.value) == message
    if error is OverflowError:
        assert notes(caught.value) == ["while processing 'fixing_days'"]


def test_ibor_leg_refusals_name_the_parameter():
    settings = zelmar.Settings()
    with pytest.raises(TypeError) as caught:
        IborLeg(schedule(), Sofr(None, settings))
    assert str(caught.value) == "'Sofr' object is not an instance of 'IborIndex'"
    assert notes(caught.value) == ["while processing 'index'"]
    leg = IborLeg(schedule(), Euribor(Period(6, "Months"), None, settings))
    with pytest.raises(TypeError) as caught:
        leg.with_payment_adjustment(1)
    assert notes(caught.value) == ["while processing 'convention'"]


# --- Engine and results -----------------------------------------------------------------


def test_a_snapshot_keeps_its_valuation():
    settings, _ = market()
    quote = SimpleQuote(RATE)
    curve = FlatForward.from_quote(TODAY, quote, DayCounter.actual365_fixed())
    swap = MakeVanillaSwap(Period(5, "Years"), Euribor(Period(6, "Months"), curve, settings), settings, 0.03).build()
    assert not swap.is_calculated()
    snapshot = swap.results()
    assert swap.is_calculated()
    taken = snapshot.npv
    assert taken == swap.npv()
    assert snapshot.error_estimate is None
    assert snapshot.valuation_date == TODAY
    quote.set_value(0.04)
    assert swap.npv() != taken
    assert snapshot.npv == taken
    assert swap.results().npv == swap.npv()
    # The discounting engine sets no further figures: an empty dict, new on every read.
    first, second = snapshot.additional_results, snapshot.additional_results
    assert first == second == {} and first is not second
    with pytest.raises(AttributeError):
        snapshot.npv = 1.0


def test_a_snapshot_is_read_on_any_thread():
    settings, curve = market()
    swap = MakeVanillaSwap(Period(2, "Years"), Euribor(Period(6, "Months"), curve, settings), settings).build()
    snapshot = swap.results()
    outcome = run_in_thread(lambda: (snapshot.npv, snapshot.additional_results))
    assert outcome["value"] == (snapshot.npv, {})
    outcome = run_in_thread(lambda: swap.results())
    assert type(outcome["error"]) is zelmar.ZelmarStop
    assert str(outcome["error"]) == "zelmar::swap::PyVanillaSwap is unsendable, but sent to another thread"


def test_discounting_swap_engine_arguments():
    settings, curve = market()
    assert type(DiscountingSwapEngine(curve, settings)) is DiscountingSwapEngine
    with pytest.raises(TypeError) as caught:
        DiscountingSwapEngine(None, settings)
    assert str(caught.value) == "'None' is not an instance of 'YieldTermStructure'"
    assert notes(caught.value) == ["while processing 'discount'"]
    with pytest.raises(TypeError) as caught:
        DiscountingSwapEngine(curve, curve)
    assert notes(caught.value) == ["while processing 'settings'"]


# --- The class tree ---------------------------------------------------------------------

ROWS = [
    # class, sub-module, base
    (IborIndex, "zelmar.indexes", object),
    (CustomIborIndex, "zelmar.indexes", IborIndex),
    (Euribor, "zelmar.indexes", IborIndex),
    (EurLibor, "zelmar.indexes", IborIndex),
    (GbpLibor, "zelmar.indexes", IborIndex),
    (JpyLibor, "zelmar.indexes", IborIndex),
    (UsdLibor, "zelmar.indexes", IborIndex),
    (OvernightIndex, "zelmar.indexes", object),
    (Eonia, "zelmar.indexes", OvernightIndex),
    (Estr, "zelmar.indexes", OvernightIndex),
    (Sofr, "zelmar.indexes", OvernightIndex),
    (SwapIndex, "zelmar.indexes", object),
    (CashFlow, "zelmar.cashflows", object),
    (Leg, "zelmar.cashflows", object),
    (IborLeg, "zelmar.cashflows", object),
    (VanillaSwap, "zelmar.instruments", object),
    (MakeVanillaSwap, "zelmar.instruments", object),
    (SwapType, "zelmar.instruments", object),
    (ForwardRateAgreement, "zelmar.instruments", object),
    (Position, "zelmar.instruments", object),
    (OvernightIndexedSwap, "zelmar.instruments", object),
    (MakeOis, "zelmar.instruments", object),
    (DiscountingSwapEngine, "zelmar.pricingengines", object),
    (Results, "zelmar.results", object),
]
SUBCLASSABLE = {IborIndex, OvernightIndex}


@pytest.mark.parametrize("cls, module, base", ROWS, ids=[row[0].__name__ for row in ROWS])
def test_class_rows(cls, module, base):
    assert cls.__module__ == module
    assert cls.__bases__ == (base,)
    if cls in SUBCLASSABLE:
        type("Derived", (cls,), {})
    else:
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})


@pytest.mark.parametrize("cls", [OvernightIndex, OvernightIndexedSwap, Results, Leg, CashFlow])
def test_classes_without_constructor_cannot_be_called(cls):
    with pytest.raises(TypeError) as caught:
        cls()
    assert str(caught.value) == f"cannot create '{cls.__module__}.{cls.__name__}' instances"


def test_an_overnight_index_is_no_ibor_index():
    assert not issubclass(Sofr, IborIndex) and not issubclass(Euribor, OvernightIndex)


def test_instances_take_no_attributes_and_no_weak_references():
    import weakref

    settings, curve = market()
    for instance in (Euribor(Period(3, "Months"), curve, settings), Estr(curve, settings),
                     DiscountingSwapEngine(curve, settings)):
        with pytest.raises(AttributeError):
            instance.anything = 1
        with pytest.raises(TypeError):
            weakref.ref(instance)


def test_a_python_subclass_of_the_ibor_index_is_an_ibor_index():
    settings, curve = market()

    class House(IborIndex):
        pass

    house = House("House", Period(6, "Months"), 2, zelmar.indexes.Currency.eur(), Calendar.target(),
                  BusinessDayConvention.ModifiedFollowing, True, DayCounter.actual360(), curve, settings)
    assert house.name() == "House6M Actual/360"
    swap = MakeVanillaSwap(Period(5, "Years"), house, settings).build()
    assert abs(swap.npv()) < 1e-12


def test_a_base_constructor_refuses_an_instance_of_a_family():
    # A family instance holds a second reference beside its base part; the
    # base constructor would leave it unset, and the family's own methods
    # (and its release) would then read an unset reference.
    settings, curve = market()
    terms = ("House", Period(6, "Months"), 2, zelmar.indexes.Currency.eur(), Calendar.target(),
             BusinessDayConvention.ModifiedFollowing, True, DayCounter.actual360(), curve, settings)
    for cls in (Euribor, EurLibor, GbpLibor, JpyLibor, UsdLibor, CustomIborIndex):
        blank = cls.__new__(cls)
        with pytest.raises(TypeError) as caught:
            IborIndex.__init__(blank, *terms)
        assert str(caught.value) == f"IborIndex.__init__() cannot initialise a '{cls.__name__}' object"
        with pytest.raises(TypeError, match=f"^'{cls.__name__}' object is not an instance of '{cls.__name__}'$"):
            blank.fixing(Date(1, 2, 2024), False)
        with pytest.raises(TypeError, match=f"^'{cls.__name__}' object is not an instance of 'IborIndex'"):
            MakeVanillaSwap(Period(5, "Years"), blank, settings)
        del blank
    # A Python subclass of the base is still the base's to initialise.

    class House(IborIndex):
        def __init__(self):
            pass

    house = House()
    IborIndex.__init__(house, *terms)
    assert house.name() == "House6M Actual/360"


def test_fixings_through_a_family_and_its_base_meet_in_one_record():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    IborIndex.add_fixing(euribor, Date(10, 1, 2024), 0.0377)
    assert euribor.fixing(Date(10, 1, 2024), False) == 0.0377
    assert IborIndex.fixing(euribor, Date(10, 1, 2024), False) == 0.0377


def test_an_index_used_on_another_thread_stops_naming_its_level():
    settings, curve = market()
    euribor, sofr = Euribor(Period(6, "Months"), curve, settings), Sofr(curve, settings)
    for use, path in (
        (lambda: euribor.fixing(Date(1, 2, 2024), False), "zelmar::hullwhite::PyEuribor"),
        (lambda: euribor.name(), "zelmar::hullwhite::PyIborIndex"),
        (lambda: sofr.fixing(Date(1, 2, 2024)), "zelmar::helpers::PyOvernightIndex"),
    ):
        outcome = run_in_thread(use)
        assert "caught" not in outcome
        assert type(outcome["error"]) is zelmar.ZelmarStop
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"
    # Passed as an argument, the conversion names the class it asks for.
    outcome = run_in_thread(lambda: MakeVanillaSwap(Period(1, "Years"), euribor, zelmar.Settings()))
    assert str(outcome["error"]) == "zelmar::hullwhite::PyIborIndex is unsendable, but sent to another thread"


def test_dropped_on_another_thread_each_level_reports():
    import sys

    holder = run_in_thread(lambda: {"index": Euribor(Period(6, "Months"), None, zelmar.Settings())})["value"]
    seen = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: seen.append(str(report.exc_value))
    try:
        holder.clear()
    finally:
        sys.unraisablehook = previous
    assert seen == [
        "zelmar::hullwhite::PyEuribor is unsendable, but is being dropped on another thread",
        "zelmar::hullwhite::PyIborIndex is unsendable, but is being dropped on another thread",
    ]
