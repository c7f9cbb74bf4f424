import pytest

import zelmar
from zelmar.time import BusinessDayConvention as BDC
from zelmar.time import Calendar, Date, DateGeneration, Frequency, Schedule, is_imm_date, next_imm_date


def quarterly(start, end, **extra):
    return Schedule(start, end, Frequency.Quarterly, Calendar.target(), BDC.ModifiedFollowing, **extra)


def test_schedule_dates_and_accessors():
    # Backward from 15 Jan 2025 with a short first stub starting 20 Feb 2024.
    schedule = quarterly(Date(20, 2, 2024), Date(15, 1, 2025), rule=DateGeneration.Backward)
    expected = [Date(20, 2, 2024), Date(15, 4, 2024), Date(15, 7, 2024), Date(15, 10, 2024), Date(15, 1, 2025)]
    assert schedule.dates() == expected
    assert schedule.size() == 5
    assert schedule.date(4) == Date(15, 1, 2025)
    listed = schedule.dates()
    listed.clear()
    assert schedule.size() == 5
    forward = quarterly(Date(20, 2, 2024), Date(15, 1, 2025))
    assert forward.dates()[:2] == [Date(20, 2, 2024), Date(20, 5, 2024)]


def test_termination_convention_defaults_to_the_convention():
    # 31 Aug 2025 is a Sunday: ModifiedFollowing rolls back, Following would roll into September.
    start, end = Date(28, 2, 2025), Date(31, 8, 2025)
    a = quarterly(start, end)
    b = quarterly(start, end, termination_convention=None)
    c = quarterly(start, end, termination_convention=BDC.ModifiedFollowing)
    d = quarterly(start, end, termination_convention=BDC.Unadjusted)
    assert a.dates() == b.dates() == c.dates()
    assert a.dates()[-1] == Date(29, 8, 2025) and d.dates()[-1] == Date(31, 8, 2025)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: quarterly(Date(1, 1, 2025), Date(1, 1, 2025)), zelmar.ZelmarError,
         "schedule start (2025-01-01) is not strictly before end (2025-01-01)"),
        (lambda: quarterly(Date(2, 1, 2025), Date(1, 1, 2025)), zelmar.ZelmarError,
         "schedule start (2025-01-02) is not strictly before end (2025-01-01)"),
        (lambda: quarterly(Date(1, 1, 2024), Date(1, 1, 2025)).date(5), zelmar.ZelmarError,
         "schedule date index 5 out of range [0, 5)"),
        (lambda: quarterly(Date(1, 1, 2024), Date(1, 1, 2025), rule=None), TypeError,
         "'None' is not an instance of 'DateGeneration'"),
        (lambda: Schedule(1, 2, Frequency.Annual, Calendar.target(), BDC.Following), TypeError,
         "'int' object is not an instance of 'Date'"),
        (lambda: Schedule(Date(1, 1, 2024), Date(1, 1, 2025), 2, Calendar.target(), BDC.Following), TypeError,
         "'int' object is not an instance of 'Frequency'"),
    ],
)
def test_schedule_refusals(call, error, message):
    with pytest.raises(error) as caught:
        call()
    assert str(caught.value) == message


@pytest.mark.parametrize("index", [-1, 2**64])
def test_index_outside_64_unsigned_bits_is_a_conversion_error(index):
    with pytest.raises(OverflowError) as caught:
        quarterly(Date(1, 1, 2024), Date(1, 1, 2025)).date(index)
    assert caught.value.__notes__ == ["while processing 'i'"]


def test_index_beyond_the_signed_range_is_still_an_index():
    with pytest.raises(zelmar.ZelmarError) as caught:
        quarterly(Date(1, 1, 2024), Date(1, 1, 2025)).date(2**63)
    assert str(caught.value) == "schedule date index 9223372036854775808 out of range [0, 5)"


@pytest.mark.parametrize("function", [is_imm_date, next_imm_date])
def test_imm_functions_refuse_the_date_before_the_flag(function):
    with pytest.raises(TypeError) as caught:
        function(5, 1)
    assert str(caught.value) == "'int' object is not an instance of 'Date'"
    assert caught.value.__notes__ == ["while processing 'date'"]


def test_imm_dates():
    assert is_imm_date(Date(20, 3, 2024)) and is_imm_date(Date(20, 3, 2024), main_cycle=True)
    assert is_imm_date(Date(17, 4, 2024)) and not is_imm_date(Date(17, 4, 2024), True)
    assert not is_imm_date(Date(10, 4, 2024))  # the second Wednesday
    assert next_imm_date(Date(20, 3, 2024)) == Date(17, 4, 2024)
    assert next_imm_date(Date(20, 3, 2024), main_cycle=True) == Date(19, 6, 2024)
    assert next_imm_date(Date(18, 12, 2024)) == Date(15, 1, 2025)
    assert next_imm_date(Date(17, 12, 2199)) == Date(18, 12, 2199)
    with pytest.raises(TypeError):
        is_imm_date(Date(20, 3, 2024), 1)
    with pytest.raises(TypeError):
        next_imm_date(Date(20, 3, 2024), None)


def test_library_error_arrives_located():
    # Past the last IMM date of the range the library's own date check refuses;
    # Python sees it as ZelmarError with the file and line of that check.
    with pytest.raises(zelmar.ZelmarError) as caught:
        next_imm_date(Date(18, 12, 2199))
    text = str(caught.value)
    path, line, message = text.split(":", 2)
    assert path.startswith("library/") and path.endswith((".cpp", ".hpp"))
    assert line.isdigit()
    assert message == " year 2200 out of bound. It must be in [1901,2199]"
