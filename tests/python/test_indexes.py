"""Ibor and overnight indexes from Python: names and conventions, date rolls,
stored and forecast fixings, the fixings store shared by name, and the
refusals of arguments and fixings."""

import math

import pytest

import zelmar
from support import ACT360, ACT365, RATE, TODAY, assert_located, discount, library_date, market, notes
from zelmar.indexes import (
    Currency,
    CustomIborIndex,
    Eonia,
    Estr,
    EurLibor,
    Euribor,
    GbpLibor,
    IborIndex,
    JpyLibor,
    OvernightIndex,
    Sofr,
    UsdLibor,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, Period

MF = BusinessDayConvention.ModifiedFollowing
FOLLOWING = BusinessDayConvention.Following
FAMILIES = [Euribor, EurLibor, GbpLibor, JpyLibor, UsdLibor]


def ibor(settings, tenor=Period(6, "Months"), days=2, name="Euribor", calendar=None, curve=None):
    return IborIndex(
        name, tenor, days, Currency.eur(), calendar or Calendar.target(), MF, True, ACT360, curve, settings
    )


# --- Names and conventions ---------------------------------------------------------


@pytest.mark.parametrize(
    "build, name, tenor",
    [
        (lambda s: ibor(s), "Euribor6M Actual/360", Period(6, "Months")),
        # A whole number of years in months is read in years; 18M stays.
        (lambda s: ibor(s, Period(12, "Months")), "Euribor1Y Actual/360", Period(1, "Years")),
        (lambda s: ibor(s, Period(24, "Months")), "Euribor2Y Actual/360", Period(2, "Years")),
        (lambda s: ibor(s, Period(18, "Months")), "Euribor18M Actual/360", Period(18, "Months")),
        # One day is overnight, tom-next, spot-next or a plain day by the settlement days.
        (lambda s: ibor(s, Period(1, "Days"), 0, "Depo"), "DepoON Actual/360", Period(1, "Days")),
        (lambda s: ibor(s, Period(1, "Days"), 1, "Depo"), "DepoTN Actual/360", Period(1, "Days")),
        (lambda s: ibor(s, Period(1, "Days"), 2, "Depo"), "DepoSN Actual/360", Period(1, "Days")),
        (lambda s: ibor(s, Period(1, "Days"), 3, "Depo"), "Depo1D Actual/360", Period(1, "Days")),
        (lambda s: Euribor(Period(1, "Weeks"), None, s), "Euribor1W Actual/360", Period(1, "Weeks")),
        (lambda s: GbpLibor(Period(3, "Months"), None, s), "GBPLibor3M Actual/365 (Fixed)", Period(3, "Months")),
        (lambda s: EurLibor(Period(6, "Months"), None, s), "EURLibor6M Actual/360", Period(6, "Months")),
        (lambda s: JpyLibor(Period(12, "Months"), None, s), "JPYLibor1Y Actual/360", Period(1, "Years")),
        (lambda s: UsdLibor(Period(3, "Months"), None, s), "USDLibor3M Actual/360", Period(3, "Months")),
    ],
)
def test_names_carry_the_family_the_tenor_label_and_the_day_counter(build, name, tenor):
    index = build(zelmar.Settings())
    assert index.name() == name
    assert index.tenor() == tenor


LONDON = "London stock exchange"


@pytest.mark.parametrize(
    "cls, tenor, currency, calendar, day_counter, convention, end_of_month",
    [
        (Euribor, Period(6, "Months"), "EUR", "TARGET", ACT360, MF, True),
        (Euribor, Period(2, "Weeks"), "EUR", "TARGET", ACT360, FOLLOWING, False),
        (EurLibor, Period(3, "Months"), "EUR", f"JoinHolidays({LONDON}, TARGET)", ACT360, MF, True),
        (GbpLibor, Period(6, "Months"), "GBP", LONDON, ACT365, MF, True),
        (JpyLibor, Period(1, "Weeks"), "JPY", LONDON, ACT360, FOLLOWING, False),
        (UsdLibor, Period(1, "Years"), "USD", LONDON, ACT360, MF, True),
    ],
)
def test_family_conventions(cls, tenor, currency, calendar, day_counter, convention, end_of_month):
    index = cls(tenor, None, zelmar.Settings())
    assert isinstance(index, IborIndex)
    assert index.currency().code() == currency
    assert index.fixing_calendar().name == calendar
    assert index.day_counter() == day_counter
    assert index.business_day_convention() == convention
    assert index.end_of_month() is end_of_month


@pytest.mark.parametrize("cls", FAMILIES)
@pytest.mark.parametrize("days", [1, 7])
def test_families_refuse_daily_tenors_and_read_seven_days_as_days(cls, days):
    with pytest.raises(zelmar.ZelmarError) as caught:
        cls(Period(days, "Days"), None, zelmar.Settings())
    assert_located(caught.value, f"for daily tenors ({days}D) dedicated DailyTenor constructor must be used")


def test_euribor_tenor_constructors_require_a_curve():
    settings, curve = market()
    assert Euribor.six_months(curve, settings).name() == "Euribor6M Actual/360"
    assert Euribor.three_months(curve, settings).name() == "Euribor3M Actual/360"
    assert type(Euribor.six_months(curve, settings)) is Euribor
    # The plain constructor takes None for an empty curve; these do not.
    Euribor(Period(6, "Months"), None, settings)
    with pytest.raises(TypeError) as caught:
        Euribor.six_months(None, settings)
    assert str(caught.value) == "'None' is not an instance of 'YieldTermStructure'"
    assert notes(caught.value) == ["while processing 'curve'"]


def test_eonia_answers_its_record():
    eonia = Eonia(None, zelmar.Settings())
    assert isinstance(eonia, OvernightIndex)
    assert eonia.fixing_days() == 0
    assert eonia.currency().code() == "EUR"
    assert eonia.fixing_calendar().name == "TARGET"
    assert eonia.day_counter() == ACT360


# --- Date rolls --------------------------------------------------------------------------


def test_end_of_month_roll():
    euribor = Euribor(Period(6, "Months"), None, zelmar.Settings())
    # Tuesday 27 February 2024: two TARGET days on is the last day of the
    # (leap) February, so the maturity is the last business day of August
    # (the 31st is a Saturday).
    value = euribor.value_date(Date(27, 2, 2024))
    assert value == Date(29, 2, 2024)
    assert euribor.maturity_date(value) == Date(30, 8, 2024)
    assert euribor.fixing_date(value) == Date(27, 2, 2024)


def test_value_date_refuses_a_holiday_and_fixing_date_checks_nothing():
    euribor = Euribor(Period(3, "Months"), None, zelmar.Settings())
    with pytest.raises(zelmar.ZelmarError) as caught:
        euribor.value_date(Date(1, 1, 2024))
    assert_located(caught.value, f"{library_date(Date(1, 1, 2024))} is not a valid fixing date")
    # Back two TARGET days from a Saturday: Thursday.
    assert euribor.fixing_date(Date(6, 1, 2024)) == Date(4, 1, 2024)


def test_gbp_libor_values_on_its_fixing_date():
    gbp = GbpLibor(Period(3, "Months"), None, zelmar.Settings())
    for day in (Date(2, 1, 2024), Date(15, 3, 2024), Date(29, 11, 2024)):
        assert gbp.value_date(day) == day


def test_custom_index_on_one_calendar_rolls_as_the_plain_index():
    settings = zelmar.Settings()
    target = Calendar.target()
    custom = CustomIborIndex(
        "Euribor", Period(6, "Months"), 2, Currency.eur(), target, target, target, MF, True, ACT360, None, settings
    )
    plain = ibor(settings)
    for day in (Date(27, 2, 2024), Date(28, 3, 2024), Date(20, 12, 2024), Date(31, 5, 2024)):
        assert custom.value_date(day) == plain.value_date(day)
        assert custom.maturity_date(day) == plain.maturity_date(day)
        assert custom.fixing_date(day) == plain.fixing_date(day)
    assert custom.fixing_calendar().name == "TARGET"


# --- Fixings -----------------------------------------------------------------------------


def test_euribor_forecast_is_the_simple_forward_of_its_curve():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    # Fixed Monday 4 March 2024; value two TARGET days later, Wednesday 6
    # March; maturity six months on, Friday 6 September: 184 days, t = 184/360.
    fixing, value, maturity = Date(4, 3, 2024), Date(6, 3, 2024), Date(6, 9, 2024)
    assert euribor.value_date(fixing) == value and euribor.maturity_date(value) == maturity
    t = 184 / 360
    # Curve days from 15 January: 51 to the value date, 235 to the maturity.
    expected = (math.exp(-RATE * 51 / 365) / math.exp(-RATE * 235 / 365) - 1) / t
    assert discount(value) / discount(maturity) == pytest.approx(math.exp(RATE * 184 / 365), rel=1e-15)
    assert euribor.fixing(fixing, False) == pytest.approx(expected, rel=1e-14)
    # The family's own method and the inherited one read one index.
    assert IborIndex.fixing(euribor, fixing, False) == euribor.fixing(fixing, False)


def test_a_holiday_is_refused_first_even_with_a_stored_fixing():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    # An index of the same name on a calendar without holidays shares the
    # store and can put a fixing on New Year's Day.
    ibor(settings, calendar=Calendar.null_calendar()).add_fixing(Date(1, 1, 2024), 0.035)
    with pytest.raises(zelmar.ZelmarError) as caught:
        euribor.fixing(Date(1, 1, 2024), False)
    assert_located(caught.value, f"Fixing date {library_date(Date(1, 1, 2024))} is not valid")


def test_a_missing_past_fixing_names_the_index_and_the_date():
    settings, curve = market()
    euribor = Euribor(Period(3, "Months"), curve, settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        euribor.fixing(Date(10, 1, 2024), False)
    assert_located(caught.value, f"Missing Euribor3M Actual/360 fixing for {library_date(Date(10, 1, 2024))}")
    euribor.add_fixing(Date(10, 1, 2024), 0.0391)
    assert euribor.fixing(Date(10, 1, 2024), False) == 0.0391
    # A stored fixing needs no curve.
    assert Euribor(Period(3, "Months"), None, settings).fixing(Date(10, 1, 2024), False) == 0.0391


def test_todays_fixing_is_stored_or_forecast_by_the_flag():
    settings, curve = market()
    euribor = Euribor(Period(6, "Months"), curve, settings)
    forecast = euribor.fixing(TODAY, True)
    assert euribor.fixing(TODAY, False) == forecast  # nothing stored: both forecast
    euribor.add_fixing(TODAY, 0.05)
    assert euribor.fixing(TODAY, False) == 0.05
    assert euribor.fixing(TODAY, True) == forecast


def test_fixings_are_shared_by_name_within_one_settings_only():
    settings, curve = market()
    other, _ = market()
    first = Euribor(Period(6, "Months"), curve, settings)
    twin = ibor(settings, curve=curve)
    stranger = Euribor(Period(6, "Months"), curve, other)
    three_months = Euribor(Period(3, "Months"), curve, settings)
    first.add_fixing(Date(11, 1, 2024), 0.0388)
    assert twin.fixing(Date(11, 1, 2024), False) == 0.0388
    for unrelated in (stranger, three_months):
        with pytest.raises(zelmar.ZelmarError, match="Missing"):
            unrelated.fixing(Date(11, 1, 2024), False)


def test_a_different_value_is_refused_and_a_close_one_replaces_silently():
    settings, _ = market()
    euribor = Euribor(Period(6, "Months"), None, settings)
    day = Date(12, 1, 2024)
    euribor.add_fixing(day, 0.03)
    with pytest.raises(zelmar.ZelmarError) as caught:
        euribor.add_fixing(day, 0.04)
    assert_located(caught.value, f"duplicated fixing 0.04 on {library_date(day)} while 0.03 is already present")
    assert euribor.fixing(day, False) == 0.03
    closest = math.nextafter(0.03, 1.0)
    euribor.add_fixing(day, closest)
    assert euribor.fixing(day, False) == closest


@pytest.mark.parametrize("value", [math.nan, math.inf, -math.inf])
def test_non_finite_fixings_are_refused_before_the_store(value):
    settings, _ = market()
    day = Date(12, 1, 2024)
    # The Ibor classes raise the module's error, the overnight ones ValueError.
    euribor = Euribor(Period(6, "Months"), None, settings)
    with pytest.raises(zelmar.ZelmarError) as caught:
        euribor.add_fixing(day, value)
    assert str(caught.value) == "fixing must be finite"
    for index in (Estr(None, settings), Eonia(None, settings), Sofr(None, settings)):
        with pytest.raises(ValueError) as caught:
            index.add_fixing(day, value)
        assert str(caught.value) == "fixing must be finite"
    with pytest.raises(zelmar.ZelmarError, match="Missing"):
        euribor.fixing(day, False)
    with pytest.raises(zelmar.ZelmarError, match="Missing"):
        Estr(None, settings).fixing(day, False)


def test_forecasting_without_curve_names_the_index():
    settings, _ = market()
    for index, name in ((Estr(None, settings), "ESTRON Actual/360"), (ibor(settings), "Euribor6M Actual/360")):
        with pytest.raises(zelmar.ZelmarError) as caught:
            index.fixing(Date(1, 2, 2024), False)
        assert_located(caught.value, f"null term structure set to this instance of {name}")


def test_sofr_forecasts_over_one_business_day():
    settings, curve = market()
    sofr = Sofr(curve, settings)
    # Friday 1 March 2024 to Monday 4 March: three days, t = 3/360, and
    # Thursday 28 March to Monday 1 April over Good Friday: four days.
    for fixing, days in ((Date(1, 3, 2024), 3), (Date(28, 3, 2024), 4), (Date(5, 3, 2024), 1)):
        expected = (math.exp(RATE * days / 365) - 1) / (days / 360)
        assert sofr.fixing(fixing) == pytest.approx(expected, rel=1e-12)


def test_overnight_fixing_flags_and_shared_histories():
    settings, curve = market()
    estr, eonia = Estr(curve, settings), Eonia(curve, settings)
    # Estr requires the flag; Eonia, Sofr and the base default it to False.
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'forecast_todays_fixing'"):
        estr.fixing(Date(1, 2, 2024))
    assert eonia.fixing(Date(1, 2, 2024)) == OvernightIndex.fixing(estr, Date(1, 2, 2024))
    estr.add_fixing(Date(12, 1, 2024), 0.039)
    assert Estr(None, settings).fixing(Date(12, 1, 2024), False) == 0.039
    with pytest.raises(zelmar.ZelmarError, match="Missing EoniaON Actual/360 fixing"):
        eonia.fixing(Date(12, 1, 2024))
    # On the evaluation date: the stored fixing, or the forecast when asked.
    estr.add_fixing(TODAY, 0.041)
    assert estr.fixing(TODAY, False) == 0.041
    assert estr.fixing(TODAY, True) == pytest.approx((math.exp(RATE / 365) - 1) * 360, rel=1e-12)


# --- Argument refusals ------------------------------------------------------------------


@pytest.mark.parametrize(
    "days, error, message",
    [
        (-1, OverflowError, "can't convert negative int to unsigned"),
        (2**32, OverflowError, "Python int too large to convert to C unsigned int"),
        (2.0, TypeError, "'float' object cannot be interpreted as an integer"),
    ],
)
def test_settlement_days_refused_by_conversion(days, error, message):
    with pytest.raises(error) as caught:
        ibor(zelmar.Settings(), days=days)
    assert str(caught.value) == message
    assert notes(caught.value) == ["while processing 'settlement_days'"]


def test_settlement_days_never_wrap_into_a_negative_lag():
    settings = zelmar.Settings()
    # Beyond the signed range the library counts days in: refused, not wrapped.
    with pytest.raises(zelmar.ZelmarError) as caught:
        ibor(settings, days=2**31)
    assert str(caught.value) == "settlement_days (2147483648) is beyond the largest day count (2147483647)"
    # The largest count is taken, and leaves the date range when rolled.
    huge = ibor(settings, days=2**31 - 1)
    with pytest.raises(zelmar.ZelmarError, match=r"outside allowed range \[367-109574\]"):
        huge.value_date(Date(15, 1, 2024))


@pytest.mark.parametrize(
    "call, parameter, expected",
    [
        (lambda s: Euribor(6, None, s), "tenor", "Period"),
        (lambda s: Euribor(Period(6, "Months"), 0.03, s), "curve", "YieldTermStructure"),
        (lambda s: Sofr(None, None), "settings", "Settings"),
        (lambda s: ibor(s).add_fixing(TODAY, "0.03"), "value", None),
        (lambda s: ibor(s).fixing(TODAY, 1), "forecast_todays_fixing", "bool"),
        (lambda s: Estr(None, s).add_fixing(20240115, 0.01), "date", "Date"),
    ],
)
def test_argument_refusals_name_the_parameter(call, parameter, expected):
    with pytest.raises(TypeError) as caught:
        call(zelmar.Settings())
    if expected:
        assert str(caught.value).endswith(f"is not an instance of '{expected}'")
    assert notes(caught.value) == [f"while processing '{parameter}'"]
