"""The market the inflation tests share: an evaluation date of Wednesday 15
January 2025, UK RPI levels for October to December 2024, zero and
year-on-year curves through two nodes, a flat nominal curve, and the closed
forms that the tests check the library against."""

import math

import zelmar
from zelmar.indexes import YoYInflationIndex, ZeroInflationIndex
from zelmar.termstructures import FlatForward, InterpolatedYoYInflationCurve, InterpolatedZeroInflationCurve
from zelmar.time import BusinessDayConvention, Calendar, Date, DayCounter, Frequency, Period

TODAY = Date(15, 1, 2025)
ACT365 = DayCounter.actual365_fixed()
TARGET = Calendar.target()
MF = BusinessDayConvention.ModifiedFollowing
LAG = Period(3, "Months")
MONTH = Period(1, "Months")
MONTHLY = Frequency.Monthly

# RPI levels published for October, November and December 2024.
RPI = {Date(1, 10, 2024): 300.0, Date(1, 11, 2024): 301.2, Date(1, 12, 2024): 302.0}

# The two nodes of the interpolated curves: the base date and ten years on.
NODE_DATES = [Date(1, 10, 2024), Date(1, 10, 2034)]
ZERO_RATES = [0.02, 0.03]
YOY_RATES = [0.02, 0.025]
NOMINAL_RATE = 0.03


def settings_on(date=TODAY):
    settings = zelmar.Settings()
    settings.set_evaluation_date(date)
    return settings


def rpi_with_fixings(settings):
    rpi = ZeroInflationIndex.uk_rpi(settings)
    for date, level in RPI.items():
        rpi.add_fixing(date, level)
    return rpi


def zero_curve(reference=TODAY):
    return InterpolatedZeroInflationCurve(reference, NODE_DATES, ZERO_RATES, MONTHLY, ACT365)


def yoy_curve(reference=TODAY):
    return InterpolatedYoYInflationCurve(reference, NODE_DATES, YOY_RATES, MONTHLY, ACT365)


def nominal_curve():
    return FlatForward(TODAY, NOMINAL_RATE, ACT365)


def quoted_yoy_index(settings):
    """A quoted year-on-year index without history, in pounds."""
    return YoYInflationIndex("YOY", "UK", "UK", False, MONTHLY, MONTH, "British pound sterling", "GBP", 826, "£",
                             "p", 100, settings)


def node_rate(date, rates):
    """The linear node curve at a period start: rates move by (rate 1 - rate 0)
    over the 3652 days between the nodes, continued past the last node."""
    return rates[0] + (rates[1] - rates[0]) * (date - NODE_DATES[0]) / (NODE_DATES[1] - NODE_DATES[0])


def discount(date, rate=NOMINAL_RATE):
    """The flat nominal curve: exp(-r days / 365) from TODAY."""
    return math.exp(-rate * (date - TODAY) / 365)


def forecast_rpi(period_start):
    """An RPI level forecast off the zero curve: the October 2024 level (the
    curve's base fixing) compounded at the node rate over the Actual/365
    years from the base date to the period's start."""
    t = (period_start - NODE_DATES[0]) / 365
    return RPI[NODE_DATES[0]] * (1 + node_rate(period_start, ZERO_RATES)) ** t
