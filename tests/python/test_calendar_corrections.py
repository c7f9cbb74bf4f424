"""Market calendars that follow their markets' published calendars and laws."""
from zelmar.time import Calendar, Date


def test_malta_trades_monday_to_friday():
    malta = Calendar.malta()
    friday, saturday, sunday = Date(5, 1, 2024), Date(6, 1, 2024), Date(7, 1, 2024)
    assert malta.is_business_day(friday) and not malta.is_weekend(friday)
    assert malta.is_weekend(saturday) and malta.is_weekend(sunday)
    assert not malta.is_business_day(sunday)
    # Good Friday and Sette Giugno (7 June) close the exchange.
    assert malta.is_holiday(Date(29, 3, 2024)) and not malta.is_weekend(Date(29, 3, 2024))
    assert malta.is_holiday(Date(7, 6, 2023))
    # Good Friday to Easter Monday 2024, weekends included.
    assert malta.holiday_list(Date(28, 3, 2024), Date(2, 4, 2024), include_weekends=True) == [
        Date(29, 3, 2024), Date(30, 3, 2024), Date(31, 3, 2024), Date(1, 4, 2024)]


def test_buenos_aires_closes_on_christmas():
    buenos_aires = Calendar.argentina()
    assert buenos_aires.is_holiday(Date(25, 12, 2024))      # a Wednesday
    assert buenos_aires.is_business_day(Date(23, 12, 2024))
    assert buenos_aires.holiday_list(Date(23, 12, 2024), Date(27, 12, 2024)) == [Date(24, 12, 2024), Date(25, 12, 2024)]


def test_corrected_dates_of_the_second_round():
    # India closed on Mahashivratri, Monday 7 March 2016.
    assert Calendar.india().is_holiday(Date(7, 3, 2016))
    # Botswana closes on the day after New Year's Day, here a Thursday.
    botswana = Calendar.botswana()
    assert botswana.is_holiday(Date(2, 1, 2025))
    assert botswana.holiday_list(Date(1, 1, 2025), Date(7, 1, 2025)) == [Date(1, 1, 2025), Date(2, 1, 2025)]
    # 15 August became a public holiday in 2009; the exchange closed on it before.
    assert Calendar.romania("public").is_business_day(Date(15, 8, 2008))   # a Friday
    assert Calendar.romania("bvb").is_holiday(Date(15, 8, 2008))
    assert Calendar.romania("public").is_holiday(Date(15, 8, 2011))        # a Monday
