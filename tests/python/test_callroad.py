"""The shared road of every call: thread binding, argument errors, refusals."""

import sys
import threading

import pytest

import zelmar
from support import notes, release_frames
from zelmar.indexes import Currency
from zelmar.quotes import SimpleQuote
from zelmar.time import (
    BusinessDayConvention,
    Calendar,
    Date,
    DateGeneration,
    DayCounter,
    Frequency,
    Period,
    Schedule,
    is_imm_date,
    next_imm_date,
)


def run_in_thread(function):
    outcome = {}

    def target():
        try:
            outcome["value"] = function()
        except BaseException as error:  # the stop exception is a BaseException
            outcome["error"] = error

    thread = threading.Thread(target=target)
    thread.start()
    thread.join()
    release_frames(outcome)
    return outcome


def test_call_from_another_thread_is_a_stop_naming_the_type_path():
    date = Date(1, 1, 2024)
    outcome = run_in_thread(lambda: date.year)
    error = outcome["error"]
    assert type(error) is zelmar.ZelmarStop
    assert not isinstance(error, Exception)
    assert str(error) == "zelmar::time::PyDate is unsendable, but sent to another thread"


def test_wrapped_argument_from_another_thread_is_a_stop():
    holder = {}
    run_in_thread(lambda: holder.setdefault("date", Date(2, 1, 2024)))
    with pytest.raises(zelmar.ZelmarStop, match="zelmar::time::PyDate is unsendable"):
        Date(1, 1, 2024) - holder["date"]
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: None
    try:
        del holder["date"]
    finally:
        sys.unraisablehook = previous


def test_value_dropped_on_another_thread_is_reported_not_freed():
    holder = {"date": None}
    run_in_thread(lambda: holder.__setitem__("date", Date(2, 1, 2024)))
    seen = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: seen.append(str(report.exc_value))
    try:
        del holder["date"]
    finally:
        sys.unraisablehook = previous
    assert seen == ["zelmar::time::PyDate is unsendable, but is being dropped on another thread"]


@pytest.mark.parametrize(
    "call, message, note",
    [
        (lambda: Period(1, 5), "'int' object is not an instance of 'str'", "while processing 'unit'"),
        (lambda: Period(1, None), "'None' is not an instance of 'str'", "while processing 'unit'"),
        (lambda: Date("1", 1, 2024), "'str' object cannot be interpreted as an integer", "while processing 'day'"),
    ],
)
def test_argument_type_errors_carry_the_processing_note(call, message, note):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == message or message in str(caught.value)
    if note is not None and sys.version_info >= (3, 11):
        assert notes(caught.value) == [note]


def test_overflowing_integer_argument():
    with pytest.raises(OverflowError) as caught:
        Date(1, 1, 2**40)
    if sys.version_info >= (3, 11):
        assert notes(caught.value) == ["while processing 'year'"]


def test_binding_refusal_is_a_bare_zelmar_error():
    with pytest.raises(zelmar.ZelmarError) as caught:
        Date(32, 1, 2024)
    assert str(caught.value) == "day 32 outside [1, 31] for month 1 of 2024"
    assert caught.value.args == ("day 32 outside [1, 31] for month 1 of 2024",)


def test_arguments_by_keyword_and_wrong_counts():
    assert Date(year=2024, month=3, day=5) == Date(5, 3, 2024)
    with pytest.raises(TypeError):
        Date(1, 1)
    with pytest.raises(TypeError):
        Date(1, 1, 2024, hour=3)


def test_keywords_may_be_str_subclasses():
    # The interpreter matches keyword names by their text, whatever class of
    # str carries it (a str-valued enumeration member, say).
    class Name(str):
        pass

    assert Date(**{Name("day"): 5, Name("month"): 3, "year": 2024}) == Date(5, 3, 2024)
    assert Calendar.target().is_business_day(**{Name("date"): Date(5, 3, 2024)})
    assert Calendar.germany(**{Name("market"): "Settlement"}).name == Calendar.germany().name
    with pytest.raises(TypeError) as caught:
        Date(1, 1, 2024, **{Name("hour"): 3})
    assert str(caught.value) == "Date.__init__() got an unexpected keyword argument 'hour'"


D = Date(5, 3, 2024)


@pytest.mark.parametrize(
    "call, message",
    [
        # constructors
        (lambda: Date(1, 1), "Date.__init__() missing 1 required positional argument: 'year'"),
        (lambda: Date(1), "Date.__init__() missing 2 required positional arguments: 'month' and 'year'"),
        (lambda: Date(), "Date.__init__() missing 3 required positional arguments: 'day', 'month', and 'year'"),
        (lambda: Date(1, 1, 2024, 5), "Date.__init__() takes 3 positional arguments but 4 were given"),
        (lambda: Date(1, 1, 2024, hour=3), "Date.__init__() got an unexpected keyword argument 'hour'"),
        (lambda: Date(1, 1, day=3), "Date.__init__() got multiple values for argument 'day'"),
        (lambda: Schedule(D, D),
         "Schedule.__init__() missing 3 required positional arguments: 'frequency', 'calendar', and 'convention'"),
        # methods
        (lambda: zelmar.Settings().set_evaluation_date(),
         "Settings.set_evaluation_date() missing 1 required positional argument: 'date'"),
        (lambda: DayCounter.actual360().year_fraction(D, D, D),
         "DayCounter.year_fraction() takes 2 positional arguments but 3 were given"),
        (lambda: Calendar.target().business_days_between(D, D, True, False, True),
         "Calendar.business_days_between() takes from 2 to 4 positional arguments but 5 were given"),
        (lambda: Calendar.target().is_business_day(day=D),
         "Calendar.is_business_day() got an unexpected keyword argument 'day'"),
        (lambda: Calendar.is_business_day(), "unbound method Calendar.is_business_day() needs an argument"),
        # static constructors
        (lambda: Calendar.joint(), "Calendar.joint() missing 1 required positional argument: 'calendars'"),
        (lambda: Calendar.joint([], "JoinHolidays", 1),
         "Calendar.joint() takes from 1 to 2 positional arguments but 3 were given"),
        (lambda: Calendar.target(1), "Calendar.target() takes 0 positional arguments but 1 was given"),
        (lambda: Calendar.germany(market="Xetra", rule="x"),
         "Calendar.germany() got an unexpected keyword argument 'rule'"),
        (lambda: DayCounter.actual360(1), "DayCounter.actual360() takes 0 positional arguments but 1 was given"),
        # module functions
        (lambda: is_imm_date(), "is_imm_date() missing 1 required positional argument: 'date'"),
        (lambda: next_imm_date(D, False, 1), "next_imm_date() takes from 1 to 2 positional arguments but 3 were given"),
        # enumeration members
        (lambda: Frequency.Annual.__eq__(), "Frequency.__eq__() missing 1 required positional argument: 'other'"),
    ],
)
def test_argument_count_errors_name_the_class_and_the_parameter(call, message):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == message
    assert notes(caught.value) == []


@pytest.mark.parametrize(
    "call, parameter",
    [
        (lambda: DayCounter.actual360().year_fraction(D, d2=5), "d2"),
        # The instance given by keyword is the instance: the arguments fit.
        (lambda: Calendar.is_business_day(self=Calendar.target(), date=5), "date"),
        (lambda: DayCounter.year_fraction(d1=D, self=DayCounter.actual360(), d2=5), "d2"),
    ],
)
def test_a_body_that_refuses_fitting_arguments_keeps_its_own_error(call, parameter):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == "'int' object is not an instance of 'Date'"
    if sys.version_info >= (3, 11):
        assert notes(caught.value) == [f"while processing '{parameter}'"]


def test_the_instance_given_twice():
    with pytest.raises(TypeError) as caught:
        Calendar.is_business_day(Calendar.target(), D, self=Calendar.target())
    assert str(caught.value) == "Calendar.is_business_day() got multiple values for argument 'self'"


def test_a_type_whose_name_is_not_text_is_refused_by_its_class_name():
    # The type's own name stands in the refusal even when a metaclass hides
    # it behind a property that gives no text.
    class Meta(type):
        @property
        def __name__(cls):
            return 5

    odd = Meta("Odd", (), {})()
    with pytest.raises(TypeError) as caught:
        Calendar.target().is_business_day(odd)
    assert str(caught.value) == "'Odd' object is not an instance of 'Date'"
    with pytest.raises(TypeError) as caught:
        Date(odd, 1, 2024)
    assert str(caught.value) == "'Odd' object cannot be interpreted as an integer"


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: Calendar.is_business_day(5, D), "'int' object is not an instance of 'Calendar'"),
        (lambda: Calendar.is_business_day(None, D), "'None' is not an instance of 'Calendar'"),
        (lambda: Date.year.fget(None), "'None' is not an instance of 'Date'"),
        (lambda: Frequency.__int__(1.5), "'float' object is not an instance of 'Frequency'"),
        (lambda: Frequency.__repr__(None), "'None' is not an instance of 'Frequency'"),
        (lambda: DateGeneration.__eq__(0, DateGeneration.Backward), "'int' object is not an instance of 'DateGeneration'"),
        (lambda: BusinessDayConvention.__ne__(Frequency.Annual, 0),
         "'Frequency' object is not an instance of 'BusinessDayConvention'"),
        # A constructor run on an object of another class, with arguments
        # that would build one of its own.
        (lambda: Date.__init__(5, 1, 2, 2024), "'int' object is not an instance of 'Date'"),
        (lambda: SimpleQuote.__init__(Period(1, "Days"), 0.5), "'Period' object is not an instance of 'SimpleQuote'"),
        (lambda: zelmar.Settings.__init__(None), "'None' is not an instance of 'Settings'"),
    ],
)
def test_method_called_on_an_instance_of_another_class(call, message):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == message
    assert notes(caught.value) == []


# --- Thread identity -------------------------------------------------------------


def test_object_of_a_finished_thread_stays_bound_to_it():
    # The C library hands a finished thread's id to the next thread it starts;
    # the binding must still tell the two apart, every time.
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: None  # the dates are dropped here, on the main thread
    try:
        for _ in range(20):
            made = run_in_thread(lambda: Date(1, 1, 2024))["value"]
            error = run_in_thread(lambda: made.year)["error"]
            assert type(error) is zelmar.ZelmarStop
            assert str(error) == "zelmar::time::PyDate is unsendable, but sent to another thread"
            error = run_in_thread(lambda: Date(2, 1, 2024) - made)["error"]
            assert type(error) is zelmar.ZelmarStop
            del made
    finally:
        sys.unraisablehook = previous


# --- None as the other operand ---------------------------------------------------

VALUES = {
    "Date": lambda: Date(5, 3, 2024),
    "Period": lambda: Period(3, "Months"),
    "DayCounter": DayCounter.actual360,
    "Calendar": Calendar.target,
    "Frequency": lambda: Frequency.Monthly,
}


@pytest.mark.parametrize("name", list(VALUES))
def test_equality_with_none_answers(name):
    value = VALUES[name]()
    assert (value == None) is False  # noqa: E711
    assert (None == value) is False  # noqa: E711
    assert (value != None) is True  # noqa: E711
    assert (None != value) is True  # noqa: E711
    assert None not in [value]
    assert value in [None, value]
    assert [None, value].index(value) == 1


@pytest.mark.parametrize(
    "operation, message",
    [
        (lambda: D + None, "unsupported operand type(s) for +: 'Date' and 'NoneType'"),
        (lambda: None + D, "unsupported operand type(s) for +: 'NoneType' and 'Date'"),
        (lambda: D - None, "'NoneType' object cannot be interpreted as an integer"),
        (lambda: None - D, "unsupported operand type(s) for -: 'NoneType' and 'Date'"),
        (lambda: Period(1, "Days") + None, "unsupported operand type(s) for +: 'Period' and 'NoneType'"),
    ],
)
def test_arithmetic_with_none(operation, message):
    with pytest.raises(TypeError) as caught:
        operation()
    assert str(caught.value) == message
    assert notes(caught.value) == []


# --- Instances without a value ---------------------------------------------------


@pytest.mark.parametrize(
    "cls",
    [Calendar, DayCounter, Currency, Frequency, BusinessDayConvention, DateGeneration],
    ids=lambda cls: cls.__name__,
)
def test_a_class_without_constructor_makes_no_instance(cls):
    message = f"cannot create '{cls.__module__}.{cls.__name__}' instances"
    for make in (lambda: cls(), lambda: cls.__new__(cls)):
        with pytest.raises(TypeError) as caught:
            make()
        assert str(caught.value) == message
    with pytest.raises(TypeError):
        object.__new__(cls)


def test_classes_cannot_be_patched(run_python):
    # An instance made by object.__new__ behind a patched __new__ is unknown
    # to the binding layer, which aborts the process when it is dropped; a
    # patched method could likewise bypass every check of the call road.
    output = run_python(
        """
        import zelmar

        classes = [zelmar.Settings] + [
            getattr(module, name)
            for module in (zelmar.time, zelmar.quotes, zelmar.indexes)
            for name in module.__all__
            if isinstance(getattr(module, name), type)
        ]
        refused = 0
        for cls in classes:
            for patch in (
                lambda: setattr(cls, "__new__", staticmethod(lambda c, *a, **k: object.__new__(c))),
                lambda: setattr(cls, "__repr__", lambda self: "patched"),
                lambda: delattr(cls, "__repr__"),
            ):
                try:
                    patch()
                except TypeError as error:
                    assert "immutable type" in str(error), error
                    refused += 1
            try:
                made = cls()
            except TypeError:
                pass
            else:
                del made
        print(len(classes), refused)
        """
    )
    assert output == "26 78\n"


# Every method that takes a wrapped argument goes through the same extractor;
# dates are the wrapped arguments that today's methods take.
@pytest.mark.parametrize(
    "call, parameter",
    [
        (lambda x: DayCounter.actual360().year_fraction(x, D), "d1"),
        (lambda x: DayCounter.actual360().year_fraction(D, d2=x), "d2"),
        (lambda x: Calendar.target().is_business_day(x), "date"),
        (lambda x: zelmar.Settings().set_evaluation_date(x), "date"),
        (lambda x: Schedule(x, D, Frequency.Monthly, Calendar.target(), BusinessDayConvention.Following), "start"),
        (lambda x: Date(6, 3, 2024) - x, "other"),
        (lambda x: is_imm_date(x), "date"),
    ],
)
def test_an_instance_without_value_is_refused_as_an_argument(call, parameter):
    with pytest.raises(TypeError) as caught:
        call(Date.__new__(Date))
    assert str(caught.value) == "'Date' object is not an instance of 'Date'"
    if sys.version_info >= (3, 11):
        assert notes(caught.value) == [f"while processing '{parameter}'"]


@pytest.mark.parametrize(
    "cls, use",
    [
        (Date, lambda x: x.year),
        (Date, lambda x: x + 1),
        (Date, lambda x: hash(x)),
        (Period, lambda x: repr(x)),
        (Schedule, lambda x: x.size()),
        (zelmar.Settings, lambda x: x.using_at_par_coupons()),
        (SimpleQuote, lambda x: x.value()),
    ],
)
def test_an_instance_without_value_refuses_its_methods(cls, use):
    with pytest.raises(TypeError) as caught:
        use(cls.__new__(cls))
    assert str(caught.value) == f"'{cls.__name__}' object is not an instance of '{cls.__name__}'"
    assert notes(caught.value) == []


def test_an_instance_without_value_compares_unequal_and_can_still_be_initialised():
    empty = Date.__new__(Date)
    assert Date(5, 3, 2024) != empty and empty != Date(5, 3, 2024)
    assert not (empty == Date(5, 3, 2024)) and empty == empty
    assert not (Period(1, "Days") == Period.__new__(Period))
    empty.__init__(5, 3, 2024)
    assert empty == Date(5, 3, 2024)


def test_an_instance_initialised_while_its_constructor_runs_keeps_that_value():
    # The argument's conversion runs Python code that initialises the same
    # instance; constructing it a second time would drop the first value
    # without releasing it.
    quote = SimpleQuote.__new__(SimpleQuote)

    class Reentrant:
        def __float__(self):
            quote.__init__(1.0)
            return 2.0

    with pytest.raises(TypeError) as caught:
        quote.__init__(Reentrant())
    assert str(caught.value) == "'SimpleQuote' object was initialised while its constructor ran"
    assert quote.value() == 1.0


# --- Cases that could crash or hang: each runs in its own interpreter --------------


def test_sequence_items_made_on_the_fly_stay_alive_while_borrowed(run_python):
    # Each item the sequence hands out is a new calendar that nothing else
    # holds, and the sequence allocates between items, so a borrow that
    # outlived its calendar would be released into memory that now holds
    # something else. Twelve items pass the holder's inline room.
    output = run_python(
        """
        from zelmar.time import Calendar, Date

        for size in (2, 12):
            kept = []

            class Seq:
                def __len__(self):
                    return size

                def __getitem__(self, i):
                    if i >= size:
                        raise IndexError(i)
                    if i:
                        kept.append(tuple(object() for _ in range(7)))
                    return Calendar.united_kingdom() if i % 2 else Calendar.target()

            joint = Calendar.joint(Seq())
            assert all(len(t) == 7 and all(type(x) is object for x in t) for t in kept)
            assert joint.name.startswith("JoinHolidays(TARGET, UK settlement")
            # 1 May 2024 closes TARGET only, the spring bank holiday of 27 May
            # the United Kingdom only; joined by holidays, both are closed.
            assert not joint.is_business_day(Date(1, 5, 2024))
            assert not joint.is_business_day(Date(27, 5, 2024))
            assert joint.is_business_day(Date(2, 5, 2024))
            fresh = [Calendar.target() for _ in range(50)]
            assert all(c.is_business_day(Date(2, 1, 2024)) for c in fresh)
        print("ok")
        """
    )
    assert output == "ok\n"


def test_first_non_ascii_refusals_on_four_threads_do_not_hang(run_python):
    output = run_python(
        """
        import threading
        import zelmar
        from zelmar.time import Calendar

        start = threading.Barrier(4)
        messages = []

        def refuse():
            start.wait()
            try:
                Calendar.germany("\u00e9\u0301")
            except zelmar.ZelmarError as error:
                messages.append(str(error))

        threads = [threading.Thread(target=refuse) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        print(len(set(messages)), len(messages), messages[0])
        """,
        timeout=30,
    )
    assert output == (
        '1 4 unknown Germany market "\u00e9\\u{301}", expected one of Settlement, FrankfurtStockExchange, '
        "Xetra, Eurex, Euwax\n"
    )


def test_docstrings_start_with_the_text_signature():
    assert Date.__init__.__doc__.splitlines()[0] == "__init__(self, day: int, month: int, year: int) -> None"
    assert Date.__text_signature__ == "(day, month, year)"
