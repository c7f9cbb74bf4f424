import threading

import pytest

from zelmar.time import BusinessDayConvention, Date, DateGeneration, DayCounter, Frequency


@pytest.mark.parametrize(
    "member, value, text",
    [
        (Frequency.Annual, 0, "Frequency.Annual"),
        (Frequency.Monthly, 3, "Frequency.Monthly"),
        (BusinessDayConvention.ModifiedFollowing, 0, "BusinessDayConvention.ModifiedFollowing"),
        (BusinessDayConvention.Following, 1, "BusinessDayConvention.Following"),
        (BusinessDayConvention.Nearest, 6, "BusinessDayConvention.Nearest"),
        (DateGeneration.Backward, 0, "DateGeneration.Backward"),
        (DateGeneration.CDS2015, 9, "DateGeneration.CDS2015"),
    ],
)
def test_members_print_and_convert_by_their_python_values(member, value, text):
    assert int(member) == value
    assert repr(member) == str(member) == text
    assert member == value and not (member != value)
    assert member != value + 1


def test_members_are_singletons_unhashable_and_unordered():
    assert Frequency.Annual is Frequency.Annual
    assert Frequency.Quarterly == Frequency.Quarterly
    assert Frequency.Quarterly != Frequency.Monthly
    assert Frequency.Annual != "Annual" and not (Frequency.Annual == "Annual")
    with pytest.raises(TypeError):
        hash(Frequency.Annual)
    with pytest.raises(TypeError):
        Frequency.Annual < Frequency.Monthly
    with pytest.raises(TypeError):
        Frequency()


def test_members_are_shared_across_threads():
    seen = {}
    thread = threading.Thread(target=lambda: seen.setdefault("text", repr(Frequency.Monthly)))
    thread.start()
    thread.join()
    assert seen["text"] == "Frequency.Monthly"


def test_day_counters():
    a360 = DayCounter.actual360()
    assert a360 == DayCounter.actual360() and a360 is not DayCounter.actual360()
    assert hash(a360) == hash(DayCounter.actual360())
    assert a360 != DayCounter.actual365_fixed()
    assert a360 != "Actual/360"
    assert repr(a360) == "DayCounter(Actual/360)"
    d1, d2 = Date(1, 1, 2024), Date(1, 7, 2024)
    assert a360.year_fraction(d1, d2) == 182 / 360
    assert a360.year_fraction(d2, d1) == -182 / 360
    assert a360.year_fraction(d1, d1) == 0.0
    assert DayCounter.actual365_fixed().year_fraction(d1=d1, d2=d2) == 182 / 365
    # Across a leap year: 184 days of 2023 over 365 plus 182 days of 2024 over 366.
    isda = DayCounter.actual_actual_isda()
    assert isda.year_fraction(Date(1, 7, 2023), Date(1, 7, 2024)) == pytest.approx(184 / 365 + 182 / 366, abs=1e-15)
    # 30/360 Bond Basis, 28 Feb to 31 Mar 2023: 33 days.
    assert DayCounter.thirty360_bond_basis().year_fraction(Date(28, 2, 2023), Date(31, 3, 2023)) == 33 / 360
    with pytest.raises(TypeError):
        DayCounter()
