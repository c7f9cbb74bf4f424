import pytest

import zelmar
from zelmar.time import BusinessDayConvention as BDC
from zelmar.time import Calendar, Date


def test_constructors_build_named_rule_sets():
    cases = [
        (Calendar.target(), "TARGET"),
        (Calendar.null_calendar(), "Null"),
        (Calendar.weekends_only(), "weekends only"),
        (Calendar.japan(), "Japan"),
        (Calendar.switzerland(), "Switzerland"),
        (Calendar.united_states(), "US settlement"),
        (Calendar.united_states("sofr"), "SOFR fixing calendar"),
        (Calendar.united_states(market="LiborImpact"), "US with Libor impact"),
        (Calendar.germany("frankfurtstockexchange"), "Frankfurt stock exchange"),
        (Calendar.united_kingdom("Exchange"), "London stock exchange"),
        (Calendar.malta("mse"), "Malta Stock Exchange"),
    ]
    for calendar, name in cases:
        assert calendar.name == name
        assert repr(calendar) == str(calendar) == f"Calendar({name})"


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: Calendar.germany("Frankfurt StockExchange"),
         'unknown Germany market "Frankfurt StockExchange", expected one of Settlement, FrankfurtStockExchange, '
         "Xetra, Eurex, Euwax"),
        (lambda: Calendar.united_states("Moon"),
         'unknown UnitedStates market "Moon", expected one of Settlement, NYSE, GovernmentBond, NERC, LiborImpact, '
         "FederalReserve, SOFR"),
        (lambda: Calendar.joint([], "Both"),
         'unknown joint-calendar rule "Both", expected one of JoinHolidays, JoinBusinessDays'),
        (lambda: Calendar.joint([]), "a joint calendar needs at least one calendar"),
        (lambda: Calendar.target().advance(Date(1, 1, 2024), 1, "days", BDC.Following, False),
         'unknown time unit "days", expected one of Days, Weeks, Months, Years'),
        (lambda: Calendar.target().holiday_list(Date(2, 1, 2024), Date(1, 1, 2024)),
         "'from' date (Date(2, 1, 2024)) must be equal to or earlier than 'to' date (Date(1, 1, 2024))"),
    ],
)
def test_refusals(call, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        call()
    assert str(caught.value) == message


def test_market_argument_must_be_a_str_when_given():
    with pytest.raises(TypeError, match="'None' is not an instance of 'str'"):
        Calendar.united_states(None)
    with pytest.raises(TypeError):
        Calendar.united_states(1)
    with pytest.raises(TypeError):
        Calendar()


def test_queries_on_target():
    target = Calendar.target()
    good_friday, easter_monday = Date(29, 3, 2024), Date(1, 4, 2024)
    assert target.is_holiday(good_friday) and not target.is_business_day(easter_monday)
    assert target.is_weekend(Date(30, 3, 2024)) and not target.is_weekend(good_friday)
    assert target.adjust(good_friday, BDC.Following) == Date(2, 4, 2024)
    assert target.adjust(good_friday, BDC.Preceding) == Date(28, 3, 2024)
    assert target.adjust(Date(31, 3, 2024), BDC.ModifiedFollowing) == Date(28, 3, 2024)
    assert target.advance(Date(28, 3, 2024), 1, "Days", BDC.Following, False) == Date(2, 4, 2024)
    assert target.advance(Date(29, 3, 2024), 0, "Days", BDC.Following, False) == Date(2, 4, 2024)
    assert target.advance(Date(29, 2, 2024), 1, "Months", BDC.Following, True) == Date(29, 3, 2024) + 0 - 1
    assert target.holiday_list(Date(29, 3, 2024), Date(1, 4, 2024)) == [good_friday, easter_monday]
    assert len(target.holiday_list(Date(29, 3, 2024), Date(1, 4, 2024), include_weekends=True)) == 4
    assert target.holiday_list(good_friday, good_friday) == [good_friday]
    # 25 March to 2 April 2024: 26, 27, 28 March and 2 April, with the first day excluded.
    assert target.business_days_between(Date(25, 3, 2024), Date(2, 4, 2024), include_first=False,
                                        include_last=True) == 4
    assert target.business_days_between(Date(2, 4, 2024), Date(25, 3, 2024)) == -4


def test_joint_calendars_and_equality():
    joint = Calendar.joint([Calendar.target(), Calendar.united_states()])
    assert joint.name == "JoinHolidays(TARGET, US settlement)"
    independence_day = Date(4, 7, 2024)
    assert joint.is_holiday(independence_day)
    either = Calendar.joint((Calendar.target(), Calendar.united_states()), rule="joinbusinessdays")
    assert either.is_business_day(independence_day)
    with pytest.raises(TypeError):
        Calendar.joint("TARGET")
    assert Calendar.target() == Calendar.target() and Calendar.target() is not Calendar.target()
    assert hash(Calendar.target()) == hash(Calendar.target())
    assert Calendar.target() != 5 and not (Calendar.target() == 5)
    with pytest.raises(TypeError):
        Calendar.target() < Calendar.target()
