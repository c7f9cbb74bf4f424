"""Helpers whose price reads the curve past their maturity: one-month
overnight futures whose month ends on a non-business day (the last fixing is
forecast to the next business day) and an indexed FRA that starts on a
weekend (the fixing's value date and index maturity come later). Both
bootstraps must fit them, and the fitted futures must price as the daily
average written out here."""

import math

import pytest

import zelmar
from support import ACT365, TODAY
from zelmar.indexes import Estr, Euribor, Sofr
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import (
    DepositRateHelper,
    FraRateHelper,
    OISRateHelper,
    OvernightIndexFutureRateHelper,
    PiecewiseLogLinearDiscount,
    PiecewiseYieldCurve,
    Pillar,
    RateAveraging,
    SofrFutureRateHelper,
)
from zelmar.time import BusinessDayConvention, Calendar, Date, Frequency, Period

CALENDARS = {"SOFR": Calendar.united_states("SOFR"), "ESTR": Calendar.target()}
BOOTSTRAPS = ["iterative", "global"]
PILLARS = [Pillar.LastRelevantDate, Pillar.MaturityDate]


def settings_on(date=TODAY):
    settings = zelmar.Settings()
    settings.set_evaluation_date(date)
    return settings


def fitted(helpers, bootstrap):
    """A log-linear discount curve over the helpers, bootstrapped at once."""
    if bootstrap == "iterative":
        curve = PiecewiseLogLinearDiscount(TODAY, helpers, ACT365)
    else:
        curve = PiecewiseYieldCurve(TODAY, helpers, ACT365, "LogLinear", "global")
    curve.discount(0.0)
    return curve


def assert_fitted(helpers, tolerance=1e-9):
    worst = max(abs(helper.quote_error()) for helper in helpers)
    assert worst <= tolerance, worst


def known_discount(date):
    """A smooth curve: the instantaneous forward falls from 5.2% to 4% with a
    0.8-year decay, so P(t) = exp(-(0.04 t + 0.012 * 0.8 (1 - exp(-t/0.8))))."""
    t = (date - TODAY) / 365
    return math.exp(-(0.04 * t + 0.012 * 0.8 * (1 - math.exp(-t / 0.8))))


def next_business_day(calendar, date):
    date += 1
    while not calendar.is_business_day(date):
        date += 1
    return date


def last_business_day_on_or_before(calendar, date):
    while not calendar.is_business_day(date):
        date -= 1
    return date


def averaged_price(P, calendar, start, end):
    """The price of a simply averaged overnight future over [start, end) on
    the discount function P: each fixing date f carries the simple Actual/360
    forward from f to the next business day e, accrued over the calendar days
    from d (f, or start for the first fixing) to min(e, end); a start off the
    calendar takes the rate of the business day before it."""
    total, day = 0.0, start
    fixing = last_business_day_on_or_before(calendar, start)
    while True:
        following = next_business_day(calendar, fixing)
        rate = (P(fixing) / P(following) - 1) / ((following - fixing) / 360)
        # Dates have no order in Python; their differences are day counts.
        total += rate * min(following - day, end - day) / 360
        if following - end >= 0:
            return 100 * (1 - total / ((end - start) / 360))
        day = fixing = following


def month_period(month, year=2024):
    return Date(1, month, year), (Date(1, month + 1, year) if month < 12 else Date(1, 1, year + 1))


def two_year_ois(index, settings):
    """An annual OIS from spot; its quote is free, as it fits the last node
    whatever it is."""
    return OISRateHelper(2, Period(2, "Years"), SimpleQuote(0.041), index, 2, BusinessDayConvention.Following,
                         Frequency.Annual, Period(0, "Days"), settings)


class FutureStrip:
    """One-month futures priced on known_discount, optionally followed by a
    two-year OIS on the same index."""

    def __init__(self, name, months, with_ois, pillar=Pillar.LastRelevantDate):
        settings = settings_on()
        self.calendar = CALENDARS[name]
        index = Sofr(None, settings) if name == "SOFR" else Estr(None, settings)
        self.periods = [month_period(month) for month in months]
        self.prices = [averaged_price(known_discount, self.calendar, start, end) for start, end in self.periods]
        if name == "SOFR":
            self.futures = [SofrFutureRateHelper(SimpleQuote(price), month, 2024, Frequency.Monthly, settings,
                                                 pillar=pillar) for month, price in zip(months, self.prices)]
        else:
            self.futures = [OvernightIndexFutureRateHelper(SimpleQuote(price), start, end, index,
                                                           averaging_method=RateAveraging.Simple, pillar=pillar)
                            for (start, end), price in zip(self.periods, self.prices)]
        self.helpers = list(self.futures)
        if with_ois:
            self.helpers.append(two_year_ois(index, settings))


# --- The one-month SOFR strip whose May ends on Saturday 1 June 2024 ------------------------


@pytest.mark.parametrize("bootstrap", BOOTSTRAPS)
def test_may_sofr_strip_with_a_swap_behind_it_is_fitted(bootstrap):
    settings = settings_on()
    helpers = [SofrFutureRateHelper(SimpleQuote(price), month, 2024, Frequency.Monthly, settings)
               for month, price in [(2, 94.72), (3, 94.71), (4, 94.70), (5, 94.75)]]
    helpers.append(two_year_ois(Sofr(None, settings), settings))
    curve = fitted(helpers, bootstrap)
    assert_fitted(helpers)
    for helper in helpers[:-1]:
        start, end = helper.earliest_date(), helper.maturity_date()
        on_fit = averaged_price(curve.discount_date, CALENDARS["SOFR"], start, end)
        assert abs(on_fit - helper.quote_value()) <= 1e-9, start


# --- Strips priced on a known curve -----------------------------------------------------------

# The months that end off the fixing calendar, and where their last forecast
# ends: the next business day after the last fixing of the month.
#   SOFR May: Saturday 1 June, last fixing Friday 31 May, ends Monday 3 June.
#   SOFR August: Sunday 1 September and Labor Day, last fixing Friday 30
#   August, ends Tuesday 3 September.
#   SOFR November: Sunday 1 December, last fixing Friday 29 November, ends
#   Monday 2 December.
#   ESTR March: Easter Monday 1 April after Good Friday, last fixing Thursday
#   28 March, ends Tuesday 2 April.
#   ESTR April: 1 May (a TARGET holiday), last fixing Tuesday 30 April, ends
#   Thursday 2 May.
FORECAST_ENDS = {
    ("SOFR", 5): Date(3, 6, 2024), ("SOFR", 8): Date(3, 9, 2024), ("SOFR", 11): Date(2, 12, 2024),
    ("ESTR", 3): Date(2, 4, 2024), ("ESTR", 4): Date(2, 5, 2024),
}
STRIPS = [("SOFR", range(2, 12)), ("ESTR", range(2, 5))]


def pillar_of(name, month, pillar):
    maturity = month_period(month)[1]
    return maturity if pillar == Pillar.MaturityDate else FORECAST_ENDS.get((name, month), maturity)


@pytest.mark.parametrize("name, months", STRIPS, ids=[name for name, _ in STRIPS])
def test_strip_dates_end_where_the_last_forecast_ends(name, months):
    strip = FutureStrip(name, months, with_ois=False)
    for month, helper, (start, end) in zip(months, strip.futures, strip.periods):
        last = pillar_of(name, month, Pillar.LastRelevantDate)
        assert (helper.earliest_date(), helper.maturity_date()) == (start, end), month
        assert (helper.pillar_date(), helper.latest_relevant_date(), helper.latest_date()) == (last, last, last), month


@pytest.mark.parametrize("name, month", list(FORECAST_ENDS))
def test_forecast_ends_written_out_agree_with_the_calendars(name, month):
    calendar, maturity = CALENDARS[name], month_period(month)[1]
    assert not calendar.is_business_day(maturity)
    last_fixing = last_business_day_on_or_before(calendar, maturity - 1)
    assert next_business_day(calendar, last_fixing) == FORECAST_ENDS[name, month]


@pytest.mark.parametrize("bootstrap", BOOTSTRAPS)
@pytest.mark.parametrize("pillar", PILLARS, ids=["last_relevant", "maturity"])
@pytest.mark.parametrize("with_ois", [False, True], ids=["alone", "with_ois"])
@pytest.mark.parametrize("name, months", STRIPS, ids=[name for name, _ in STRIPS])
def test_strip_from_a_known_curve_is_fitted_and_prices_as_the_daily_average(name, months, with_ois, pillar,
                                                                              bootstrap):
    strip = FutureStrip(name, months, with_ois, pillar)
    curve = fitted(strip.helpers, bootstrap)
    assert_fitted(strip.helpers)
    if bootstrap == "iterative":
        nodes = [pillar_of(name, month, pillar) for month in months]
        assert curve.dates()[:len(nodes) + 1] == [TODAY] + nodes
    for helper, (start, end), price in zip(strip.futures, strip.periods, strip.prices):
        on_fit = averaged_price(curve.discount_date, strip.calendar, start, end)
        assert abs(on_fit - price) <= 1e-9, (start, on_fit - price)
        assert abs(helper.implied_quote() - on_fit) <= 1e-9, (start, helper.implied_quote() - on_fit)


# --- An indexed FRA that starts on Saturday 20 July 2024 --------------------------------------

# Euribor 3M on TARGET, Actual/360. The deposit runs from spot (Wednesday 17
# January) to 17 April: 91 days. The weekend FRA fixes on Thursday 18 July for
# value Monday 22 July, to 22 October: 92 days. The later one fixes on Friday
# 18 October for value Tuesday 22 October, to Wednesday 22 January 2025: 92
# days.
FRA_WINDOWS = [(0.039, Date(17, 1, 2024), Date(17, 4, 2024)), (0.037, Date(22, 7, 2024), Date(22, 10, 2024)),
               (0.035, Date(22, 10, 2024), Date(22, 1, 2025))]


def fra_helpers(with_later, pillar):
    euribor = Euribor(Period(3, "Months"), None, settings_on())
    helpers = [DepositRateHelper(SimpleQuote(0.039), euribor),
               FraRateHelper.from_dates(SimpleQuote(0.037), Date(20, 7, 2024), Date(20, 10, 2024), euribor, True,
                                        pillar)]
    if with_later:
        helpers.append(FraRateHelper.from_dates(SimpleQuote(0.035), Date(22, 10, 2024), Date(22, 1, 2025), euribor,
                                                True, pillar))
    return helpers


def test_weekend_fra_reaches_the_index_maturity_of_its_value_date():
    weekend = fra_helpers(False, Pillar.LastRelevantDate)[1]
    # 20 October is a Sunday: the index maturity of 20 July would be Monday
    # 21 October; that of the value date, Monday 22 July, is 22 October.
    assert (weekend.earliest_date(), weekend.maturity_date()) == (Date(20, 7, 2024), Date(20, 10, 2024))
    assert (weekend.latest_relevant_date(), weekend.pillar_date()) == (Date(22, 10, 2024), Date(22, 10, 2024))


@pytest.mark.parametrize("bootstrap", BOOTSTRAPS)
@pytest.mark.parametrize("pillar", PILLARS, ids=["last_relevant", "maturity"])
@pytest.mark.parametrize("with_later", [False, True], ids=["weekend_last", "weekend_middle"])
def test_weekend_fra_is_fitted_by_both_bootstraps(with_later, pillar, bootstrap):
    helpers = fra_helpers(with_later, pillar)
    curve = fitted(helpers, bootstrap)
    assert_fitted(helpers)
    P = curve.discount_date
    for rate, start, end in FRA_WINDOWS[:len(helpers)]:
        assert (P(start) / P(end) - 1) / ((end - start) / 360) == pytest.approx(rate, abs=1e-9), start


# --- Helpers whose periods end on business days are unchanged ---------------------------------

# Quarterly SOFR contracts compound between third Wednesdays through one
# discount ratio that stops at the maturity, even for March's, which ends on
# Juneteenth. The one-month contracts end on Friday 1 March (both calendars),
# Monday 1 April and Wednesday 1 May 2024 (SOFR).
def quarterly_sofr(settings):
    return [SofrFutureRateHelper(SimpleQuote(price), month, 2024, Frequency.Quarterly, settings)
            for month, price in [(3, 94.8), (6, 95.0), (9, 95.3)]]


def monthly_sofr(settings):
    return [SofrFutureRateHelper(SimpleQuote(price), month, 2024, Frequency.Monthly, settings)
            for month, price in [(2, 94.7), (3, 94.75), (4, 94.8)]]


def monthly_estr(settings):
    return [OvernightIndexFutureRateHelper(SimpleQuote(96.1), *month_period(2), Estr(None, settings),
                                           averaging_method=RateAveraging.Simple)]


@pytest.mark.parametrize("strip, maturities", [
    (quarterly_sofr, [Date(19, 6, 2024), Date(18, 9, 2024), Date(18, 12, 2024)]),
    (monthly_sofr, [Date(1, 3, 2024), Date(1, 4, 2024), Date(1, 5, 2024)]),
    (monthly_estr, [Date(1, 3, 2024)]),
], ids=["sofr_quarterly", "sofr_monthly", "estr_monthly"])
def test_periods_ending_on_business_days_keep_their_maturity_nodes(strip, maturities):
    helpers = strip(settings_on())
    for helper, maturity in zip(helpers, maturities):
        assert (helper.maturity_date(), helper.pillar_date(), helper.latest_relevant_date(),
                helper.latest_date()) == (maturity,) * 4
    curve = fitted(helpers, "iterative")
    assert curve.dates() == [TODAY] + maturities
    assert_fitted(helpers)


# --- A month that ends off the calendar expires on its maturity -------------------------------

# On its maturity every day of the month has fixed: the contract reads
# nothing of the curve any more and a curve from that day leaves it out as
# expired, as it does a month ending on a business day. SOFR's August ends
# on Sunday 1 September, the day before Labor Day; ESTR's April on 1 May, a
# TARGET holiday.
@pytest.mark.parametrize("bootstrap", BOOTSTRAPS)
@pytest.mark.parametrize("name, today, months", [("SOFR", Date(2, 9, 2024), [8, 9, 10]),
                                                 ("ESTR", Date(1, 5, 2024), [4, 5, 6])],
                         ids=["sofr_on_labor_day", "estr_on_may_day"])
def test_a_month_ending_off_the_calendar_expires_on_its_maturity(name, today, months, bootstrap):
    settings = settings_on(today)
    index = Sofr(None, settings) if name == "SOFR" else Estr(None, settings)
    day = month_period(months[0])[0]
    while day - today < 0:
        if CALENDARS[name].is_business_day(day):
            index.add_fixing(day, 0.04)
        day += 1
    futures = [OvernightIndexFutureRateHelper(SimpleQuote(96.0 - 0.05 * k), *month_period(month), index,
                                              averaging_method=RateAveraging.Simple)
               for k, month in enumerate(months)]
    maturity = month_period(months[0])[1]
    assert (futures[0].pillar_date(), futures[0].latest_relevant_date()) == (maturity, maturity)
    if bootstrap == "iterative":
        curve = PiecewiseLogLinearDiscount(today, futures, ACT365)
        assert curve.dates()[0] == today and len(curve.dates()) == len(months)
    else:
        curve = PiecewiseYieldCurve(today, futures, ACT365, "LogLinear", "global")
    curve.discount(0.0)
    assert_fitted(futures[1:])
