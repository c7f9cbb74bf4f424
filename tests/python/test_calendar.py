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


def test_further_market_constructors():
    cases = [
        (Calendar.botswana(), "Botswana"),
        (Calendar.hungary(), "Hungary"),
        (Calendar.south_africa(), "South Africa"),
        (Calendar.thailand(), "Thailand stock exchange"),
        (Calendar.turkey(), "Turkey"),
        (Calendar.brazil("exchange"), "BOVESPA"),
        (Calendar.canada(), "Canada"),
        (Calendar.canada("tsx"), "TSX"),
        (Calendar.hong_kong(), "Hong Kong stock exchange"),
        (Calendar.new_zealand("Auckland"), "New Zealand (Auckland)"),
        (Calendar.romania(), "Romania"),
        (Calendar.romania("bvb"), "Bucharest stock exchange"),
        (Calendar.north_macedonia(), "Macedonian Stock Exchange"),
    ]
    for calendar, name in cases:
        assert calendar.name == name
    for market in ("sse", "SsE", "SSE"):
        assert Calendar.chile(market).name == "Santiago Stock Exchange"
    for market in ("ss", "sseX", ""):
        with pytest.raises(zelmar.ZelmarError) as caught:
            Calendar.chile(market)
        assert str(caught.value) == f'unknown Chile market "{market}", expected one of SSE'


def test_indonesia_is_guarded_past_its_tables():
    calendars = [Calendar.indonesia(market) for market in ("BEJ", "jsx", "IDX")]
    assert {c.name for c in calendars} == {"Jakarta stock exchange"}
    indonesia = calendars[0]
    assert indonesia.is_holiday(Date(31, 12, 2014)) in (True, False)  # answered, not refused
    with pytest.raises(zelmar.ZelmarError) as caught:
        indonesia.is_business_day(Date(1, 1, 2015))
    assert str(caught.value) == (
        "cannot test a date in 2015: the holidays of Jakarta stock exchange are tabulated only through 2014"
    )
    with pytest.raises(zelmar.ZelmarError, match="^cannot count business days to a date in 2016"):
        indonesia.business_days_between(Date(1, 1, 2014), Date(1, 1, 2016))
    # A joint calendar carries no guard: the member's own horizon check answers, located.
    joint = Calendar.joint([indonesia])
    with pytest.raises(zelmar.ZelmarError) as caught:
        joint.is_business_day(Date(1, 1, 2015))
    assert str(caught.value).startswith("library/")


# Every constructor with its default market, and the name of the rule set it builds.
DEFAULT_NAMES = {
    "argentina": "Buenos Aires stock exchange", "australia": "Australia settlement",
    "austria": "Austrian settlement", "botswana": "Botswana", "brazil": "Brazil", "canada": "Canada",
    "chile": "Santiago Stock Exchange", "china": "Shanghai stock exchange", "croatia": "Zagreb stock exchange",
    "czech_republic": "Prague stock exchange", "denmark": "Denmark", "finland": "Finland",
    "france": "French settlement", "germany": "German settlement", "hong_kong": "Hong Kong stock exchange",
    "hungary": "Hungary", "iceland": "Iceland stock exchange", "india": "National Stock Exchange of India",
    "indonesia": "Jakarta stock exchange", "israel": "Tel Aviv stock exchange", "italy": "Italian settlement",
    "japan": "Japan", "malta": "Malta Stock Exchange", "mexico": "Mexican stock exchange",
    "montenegro": "Montenegro Stock Exchange", "new_zealand": "New Zealand (Wellington)",
    "north_macedonia": "Macedonian Stock Exchange", "norway": "Norway", "null_calendar": "Null",
    "poland": "Poland Settlement", "romania": "Romania", "russia": "Russian settlement", "saudi_arabia": "Tadawul",
    "serbia": "Belgrade stock exchange", "singapore": "Singapore exchange", "slovakia": "Bratislava stock exchange",
    "slovenia": "Ljubljana stock exchange", "south_africa": "South Africa", "south_korea": "South-Korean settlement",
    "sweden": "Sweden", "switzerland": "Switzerland", "taiwan": "Taiwan stock exchange", "target": "TARGET",
    "thailand": "Thailand stock exchange", "turkey": "Turkey", "ukraine": "Ukrainian stock exchange",
    "united_kingdom": "UK settlement", "united_states": "US settlement", "uzbekistan": "Uzbekistan Stock Exchange",
    "weekends_only": "weekends only",
}


def test_all_fifty_constructors():
    assert len(DEFAULT_NAMES) == 50
    for method, name in DEFAULT_NAMES.items():
        assert getattr(Calendar, method)().name == name, method


def test_further_markets_by_name():
    assert Calendar.china("ib").name == "China inter bank market"
    assert Calendar.israel("Settlement") == Calendar.israel("TASE")
    assert hash(Calendar.israel("Settlement")) == hash(Calendar.israel("TASE"))
    assert Calendar.israel("telbor").name == "Telbor fixing calendar"
    assert Calendar.russia("MOEX").name == "Moscow exchange"
    assert Calendar.south_korea("krx").name == "South-Korea exchange"
    with pytest.raises(zelmar.ZelmarError) as caught:
        Calendar.saudi_arabia().adjust(Date(1, 3, 2023), BDC.Following)
    assert str(caught.value) == "cannot adjust a date in 2023: the holidays of Tadawul are tabulated only through 2022"
