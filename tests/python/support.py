"""What the tests of the module share: the located-message check, the notes
of an exception, a runner on another thread, and the market of a flat curve
that the tests of the rates classes price on."""

import gc
import math
import re
import threading

import zelmar
from zelmar.termstructures import FlatForward
from zelmar.time import Date, DayCounter

# The evaluation date of the rate tests, a Monday, and the continuously
# compounded rate of their flat Actual/365 (Fixed) curve.
TODAY = Date(15, 1, 2024)
RATE = 0.03
ACT365 = DayCounter.actual365_fixed()
ACT360 = DayCounter.actual360()


def discount(date, rate=RATE, reference=TODAY):
    """The flat curve's discount factor at a date: exp(-r * days / 365)."""
    return math.exp(-rate * (date - reference) / 365)


def market(rate=RATE, reference=TODAY):
    """A Settings on the evaluation date and the flat curve from it."""
    settings = zelmar.Settings()
    settings.set_evaluation_date(reference)
    return settings, FlatForward(reference, rate, ACT365)


def serial(date):
    """A date's serial number, as the library's own messages show it: 367 is
    1 January 1901."""
    return date - Date(1, 1, 1901) + 367


def library_date(date):
    return f"Date {{ serial_number: {serial(date)} }}"


def located(message):
    """A library failure: "file:line: message"."""
    return re.compile(r"^[\w/.]+\.cpp:\d+: " + re.escape(message) + "$")


def assert_located(error, message):
    assert located(message).match(str(error)), str(error)


def notes(error):
    return getattr(error, "__notes__", [])


def run_in_thread(function):
    """Runs function on a new thread: its value, or the exception it raised
    ("caught" for an Exception, "error" for a stop).

    Garbage left in cycles by earlier tests is collected first, here: a
    collection that happened to start on the new thread would drop the
    thread-bound objects in those cycles on a thread not their own."""
    gc.collect()
    outcome = {}

    def target():
        try:
            outcome["value"] = function()
        except Exception as error:
            outcome["caught"] = error
        except BaseException as error:
            outcome["error"] = error

    thread = threading.Thread(target=target)
    thread.start()
    thread.join()
    release_frames(outcome)
    return outcome


def release_frames(outcome):
    """Drops the tracebacks of the exceptions kept in outcome. Each holds the
    thread's frame, which holds outcome: a cycle that only the collector
    frees, and it may run on any thread, where the thread-bound objects in
    the cycle would be dropped on a thread not their own."""
    for value in outcome.values():
        if isinstance(value, BaseException):
            value.__traceback__ = None
