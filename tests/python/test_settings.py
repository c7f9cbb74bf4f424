import sys
import threading

import pytest

import zelmar
from support import release_frames
from zelmar.time import Date


def noted(error, parameter):
    if sys.version_info >= (3, 11):
        assert error.__notes__ == [f"while processing '{parameter}'"]


def test_defaults_and_flags():
    settings = zelmar.Settings()
    assert settings.using_at_par_coupons() is True
    assert settings.include_todays_cash_flows() is None
    settings.set_using_at_par_coupons(False)
    assert settings.using_at_par_coupons() is False
    settings.set_include_todays_cash_flows(True)
    assert settings.include_todays_cash_flows() is True
    settings.set_include_todays_cash_flows(None)
    assert settings.include_todays_cash_flows() is None


def test_set_evaluation_date_by_position_and_keyword():
    settings = zelmar.Settings()
    settings.set_evaluation_date(Date(15, 3, 2024))
    settings.set_evaluation_date(date=Date(15, 3, 2024))


@pytest.mark.parametrize(
    "call, message, parameter",
    [
        (lambda s: s.set_evaluation_date(45000), "'int' object is not an instance of 'Date'", "date"),
        (lambda s: s.set_evaluation_date(None), "'None' is not an instance of 'Date'", "date"),
        (lambda s: s.set_using_at_par_coupons(1), "'int' object is not an instance of 'bool'", "value"),
        (lambda s: s.set_include_todays_cash_flows(0), "'int' object is not an instance of 'bool'", "value"),
    ],
)
def test_argument_refusals(call, message, parameter):
    with pytest.raises(TypeError) as caught:
        call(zelmar.Settings())
    assert str(caught.value) == message
    noted(caught.value, parameter)


def test_missing_argument_and_extra_arguments():
    settings = zelmar.Settings()
    with pytest.raises(TypeError):
        settings.set_include_todays_cash_flows()
    with pytest.raises(TypeError):
        zelmar.Settings(1)


def test_thread_check_comes_before_argument_conversion():
    settings = zelmar.Settings()
    outcome = {}

    def other():
        try:
            settings.set_evaluation_date("not a date")
        except BaseException as error:
            outcome["error"] = error

    thread = threading.Thread(target=other)
    thread.start()
    thread.join()
    release_frames(outcome)
    assert type(outcome["error"]) is zelmar.ZelmarStop
    assert str(outcome["error"]) == "zelmar::settings::PySettings is unsendable, but sent to another thread"
