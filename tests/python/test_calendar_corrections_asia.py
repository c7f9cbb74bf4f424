import pytest

from zelmar.time import BusinessDayConvention as BDC
from zelmar.time import Calendar, Date


@pytest.mark.parametrize(
    "calendar, date, business_day",
    [
        # Hong Kong: the first weekday after a weekend Christmas.
        (Calendar.hong_kong(), Date(27, 12, 2021), False),  # Monday, Christmas a Saturday
        (Calendar.hong_kong(), Date(27, 12, 2022), False),  # Tuesday, Christmas a Sunday
        (Calendar.hong_kong(), Date(27, 12, 2023), True),   # Wednesday, Christmas a Monday
        (Calendar.hong_kong(), Date(10, 5, 2012), True),    # Thursday, dropped from the 2012 row
        # Singapore: 2016 has its Chinese New Year, Labour Day moves off a Sunday.
        (Calendar.singapore(), Date(8, 2, 2016), False),    # Monday
        (Calendar.singapore(), Date(2, 5, 2016), False),    # Monday, 1 May a Sunday
        (Calendar.singapore(), Date(20, 3, 2026), True),    # Friday, dropped from the 2026 row
    ],
)
def test_corrected_dates(calendar, date, business_day):
    assert calendar.is_business_day(date) is business_day


def test_adjusting_steps_over_the_corrected_holidays():
    # Saturday 25 December 2021: Sunday, then Monday 27 December closed.
    assert Calendar.hong_kong().adjust(Date(25, 12, 2021), BDC.Following) == Date(28, 12, 2021)
    # Saturday 6 February 2016: Sunday, then Chinese New Year on Monday and Tuesday.
    assert Calendar.singapore().adjust(Date(6, 2, 2016), BDC.Following) == Date(10, 2, 2016)
    assert Calendar.hong_kong().holiday_list(Date(24, 12, 2022), Date(31, 12, 2022)) == [
        Date(26, 12, 2022),
        Date(27, 12, 2022),
    ]
