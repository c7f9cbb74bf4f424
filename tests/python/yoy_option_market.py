"""The market the year-on-year coupon and cap/floor tests share: an
evaluation date of Wednesday 15 January 2025, a quoted monthly year-on-year
index (availability one month) on a flat 2.5 % year-on-year curve, a flat 3 %
nominal curve, an annual unadjusted schedule of five periods to 15 January
2030, and the closed forms of the optionlet models.

The optionlets observe 1 October 2025 to 2029 (the period end less a
three-month lag, at the start of its month). The volatility's base date is 1
October 2024, so the variance times are 1, 2, 3, 1461/365 and 1826/365 years
(Actual/365 (Fixed)). Every coupon accrues 1.0 under 30/360 (bond basis)."""

import math
from statistics import NormalDist

import zelmar
from inflation_market import quoted_yoy_index
from zelmar.indexes import CpiInterpolationType
from zelmar.termstructures import ConstantYoYOptionletVolatility, FlatForward, InterpolatedYoYInflationCurve
from zelmar.time import (
    BusinessDayConvention,
    Calendar,
    Date,
    DateGeneration,
    DayCounter,
    Frequency,
    Period,
    Schedule,
)

TODAY = Date(15, 1, 2025)
ACT365 = DayCounter.actual365_fixed()
THIRTY360 = DayCounter.thirty360_bond_basis()
TARGET = Calendar.target()
MF = BusinessDayConvention.ModifiedFollowing
LAG = Period(3, "Months")
FLAT = CpiInterpolationType.Flat
NOMINAL = 1e6
YOY_RATE = 0.025
NOMINAL_RATE = 0.03

ENDS = [Date(15, 1, 2026 + i) for i in range(5)]
# 15 January 2028 is a Saturday: the coupon pays on Monday the 17th.
PAYS = [Date(17, 1, 2028) if d == Date(15, 1, 2028) else d for d in ENDS]
OBSERVED = [Date(1, 10, 2025 + i) for i in range(5)]
BASE_DATE = Date(1, 10, 2024)
TIMES = [(d - BASE_DATE) / 365 for d in OBSERVED]
DISCOUNTS = [math.exp(-NOMINAL_RATE * (p - TODAY) / 365) for p in PAYS]
ANNUITY = sum(DISCOUNTS)  # each accrual is 1.0

N = NormalDist()


def black(forward, strike, stdev, call):
    """Black's formula, undiscounted, per unit accrual."""
    d1 = (math.log(forward / strike) + stdev * stdev / 2) / stdev
    d2 = d1 - stdev
    if call:
        return forward * N.cdf(d1) - strike * N.cdf(d2)
    return strike * N.cdf(-d2) - forward * N.cdf(-d1)


def unit_displaced(forward, strike, stdev, call):
    """Black's formula on 1 + forward and 1 + strike."""
    return black(1 + forward, 1 + strike, stdev, call)


def bachelier(forward, strike, stdev, call):
    """The normal model's formula, undiscounted."""
    d = (forward - strike) / stdev
    sign = 1 if call else -1
    return sign * (forward - strike) * N.cdf(sign * d) + stdev * N.pdf(d)


def option_value(formula, sigma, strike, call, notional=NOMINAL):
    """N × Σ D × τ × formula(forward 2.5 %, strike, σ √t)."""
    return notional * sum(d * formula(YOY_RATE, strike, sigma * math.sqrt(t), call)
                          for d, t in zip(DISCOUNTS, TIMES))


def settings_on(date=TODAY):
    settings = zelmar.Settings()
    settings.set_evaluation_date(date)
    return settings


def linked_index(settings):
    index = quoted_yoy_index(settings)
    index.link_to(InterpolatedYoYInflationCurve(TODAY, [BASE_DATE, Date(1, 10, 2040)], [YOY_RATE, YOY_RATE],
                                                Frequency.Monthly, ACT365))
    return index


def nominal_curve():
    return FlatForward(TODAY, NOMINAL_RATE, ACT365)


def annual_schedule(end=Date(15, 1, 2030)):
    return Schedule(TODAY, end, Frequency.Annual, TARGET, BusinessDayConvention.Unadjusted, DateGeneration.Backward)


def constant_volatility(settings, sigma=0.2):
    return ConstantYoYOptionletVolatility(sigma, 0, TARGET, MF, ACT365, LAG, Frequency.Monthly, False, -1.0, 100.0,
                                          settings)


class Market:
    def __init__(self, date=TODAY):
        self.settings = settings_on(date)
        self.index = linked_index(self.settings)
        self.nominal = nominal_curve()
