"""The shared road of every call: thread binding, argument errors, refusals."""

import sys
import threading

import pytest

import zelmar
from zelmar.time import Date, Period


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


def notes(error):
    return getattr(error, "__notes__", [])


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


def test_docstrings_start_with_the_text_signature():
    assert Date.__init__.__doc__.splitlines()[0] == "__init__(self, day: int, month: int, year: int) -> None"
    assert Date.__text_signature__ == "(day, month, year)"
