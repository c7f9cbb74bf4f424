import pytest

import zelmar
from zelmar.time import Date, Period


@pytest.mark.parametrize(
    "args, message",
    [
        ((29, 2, 2100), "day 29 outside [1, 28] for month 2 of 2100"),
        ((0, 13, 1800), "month 13 outside [1, 12]"),
        ((0, 12, 1800), "year 1800 outside [1901, 2199]"),
        ((0, 12, 2024), "day 0 outside [1, 31] for month 12 of 2024"),
    ],
)
def test_construction_checks_month_then_year_then_day(args, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        Date(*args)
    assert str(caught.value) == message


def test_accessors_and_representation():
    date = Date(29, 2, 2000)
    assert (date.day, date.month, date.year) == (29, 2, 2000)
    assert repr(Date(1, 1, 1901)) == str(Date(1, 1, 1901)) == "Date(1, 1, 1901)"


def test_arithmetic():
    assert Date(1, 1, 2024) - Date(31, 12, 2023) == 1
    assert Date(31, 12, 2023) - Date(1, 1, 2024) == -1
    assert Date(1, 1, 2024) + -1 == Date(31, 12, 2023)
    assert Date(1, 1, 2024) - 365 == Date(1, 1, 2023)
    with pytest.raises(zelmar.ZelmarError, match=r"^date arithmetic result serial 109575 outside \[367, 109574\]$"):
        Date(31, 12, 2199) + 1
    with pytest.raises(zelmar.ZelmarError, match=r"^date arithmetic result serial 366 outside \[367, 109574\]$"):
        Date(1, 1, 1901) - 1


@pytest.mark.parametrize(
    "operation, error",
    [
        (lambda d: d + "1", TypeError),
        (lambda d: 1 + d, TypeError),
        (lambda d: d + 2**40, TypeError),  # unsupported operand, not an overflow
        (lambda d: d - "1", TypeError),
        (lambda d: d - 2**40, OverflowError),
        (lambda d: d < d, TypeError),
    ],
)
def test_unsupported_operations(operation, error):
    with pytest.raises(error):
        operation(Date(1, 1, 2024))


def test_date_equality_and_hash():
    assert Date(5, 3, 2024) == Date(5, 3, 2024)
    assert hash(Date(5, 3, 2024)) == hash(Date(5, 3, 2024))
    assert Date(5, 3, 2024) != 5
    assert len({Date(5, 3, 2024), Date(5, 3, 2024), Date(6, 3, 2024)}) == 2


def test_periods():
    assert Period(1, "Years") == Period(12, "Months")
    assert Period(7, "Days") == Period(1, "Weeks")
    assert Period(0, "Years") == Period(0, "Days")
    assert Period(1, "Months") != Period(30, "Days")
    assert repr(Period(-3, "Months")) == str(Period(-3, "Months")) == "Period(-3, Months)"
    assert repr(Period(14, "Days")) == "Period(14, Days)"
    assert hash(Period(14, "Days")) == hash(Period(2, "Weeks"))
    with pytest.raises(TypeError):
        Period(1, "Months") < Period(1, "Years")


@pytest.mark.parametrize(
    "unit, shown",
    [
        ("months", '"months"'),
        ('a"b\\c', '"a\\"b\\\\c"'),
        ("x\ty\n", '"x\\ty\\n"'),
        ("\x00\x01\x7f", '"\\0\\u{1}\\u{7f}"'),
        # A combining mark and unprintable spaces are escaped by code point;
        # printable letters beyond ASCII stand as they are.
        ("Mo\u0301nths", '"Mo\\u{301}nths"'),
        ("\u00a0Days\u200b", '"\\u{a0}Days\\u{200b}"'),
        ("Jahre\u00e9\u65e5", '"Jahre\u00e9\u65e5"'),
    ],
)
def test_unknown_time_unit_is_echoed_as_a_quoted_literal(unit, shown):
    with pytest.raises(zelmar.ZelmarError) as caught:
        Period(1, unit)
    assert str(caught.value) == f"unknown time unit {shown}, expected one of Days, Weeks, Months, Years"
