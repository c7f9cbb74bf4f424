"""Inputs with no inflation meaning are refused where they enter, with the
value in the ZelmarError: a zero-coupon swap's nominal and fixed rate, a
price index's level, an infinite time on an inflation curve. A refused call
builds nothing and stores nothing, and the market it touched prices as
before; the rows without a message are the inputs that stay valid."""

import math

import pytest

import zelmar
from inflation_market import (
    ACT365,
    LAG,
    MF,
    NODE_DATES,
    RPI,
    TARGET,
    TODAY,
    discount,
    forecast_rpi,
    nominal_curve,
    quoted_yoy_index,
    rpi_with_fixings,
    settings_on,
    yoy_curve,
    zero_curve,
)
from support import assert_located
from zelmar.indexes import CpiInterpolationType
from zelmar.instruments import SwapType, ZeroCouponInflationSwap
from zelmar.pricingengines import DiscountingSwapEngine
from zelmar.time import Date, Period

NAN, INF = float("nan"), float("inf")
NOMINAL = 1e6
START, MATURITY, PAYMENT = TODAY, Date(16, 3, 2030), Date(18, 3, 2030)
# Actual/365 from 15 January 2025 to the raw maturity: 1886 days.
T = (MATURITY - START) / 365
# Both curves end on their second node, 1 October 2034.
PAST_MAX = f"time (inf) is past max curve time ({(NODE_DATES[1] - TODAY) / 365!r})"


class Market:
    def __init__(self):
        self.settings = settings_on()
        self.rpi = rpi_with_fixings(self.settings)
        self.zero = zero_curve()
        self.rpi.link_to(self.zero)
        self.yoy = yoy_curve()
        self.yoy_index = quoted_yoy_index(self.settings)

    def swap(self, nominal=NOMINAL, rate=0.025, lag=LAG):
        return ZeroCouponInflationSwap(SwapType.Payer, nominal, START, MATURITY, TARGET, MF, ACT365, rate, self.rpi,
                                       lag, CpiInterpolationType.Flat, None, None, self.settings)


def level_refused(value, date):
    return f'non-positive fixing {value} for index "UK RPI" on {date}: a price level must be positive'


def stores_and_reads(index, date, value):
    index.add_fixing(date, value)
    assert index.fixing(date) == value


def prices_near_minus_one(market):
    """K = -99 %: the fixed flow is N (0.01^T - 1), paid on 18 March 2030."""
    swap = market.swap(rate=-0.99)
    swap.set_engine(DiscountingSwapEngine(nominal_curve(), market.settings))
    assert swap.fixed_leg_npv() == pytest.approx(NOMINAL * (0.01 ** T - 1) * discount(PAYMENT), rel=1e-12)


def extrapolates_finite_time(market):
    """Past the last node the line through the nodes goes on: 0.02 at the
    base time -106/365, 0.03 3652 days later."""
    assert market.zero.zero_rate(20.0, True) == pytest.approx(0.02 + 0.01 * (20 + 106 / 365) / (3652 / 365),
                                                              rel=1e-12)


CASES = [
    # (case, call, message or None)
    ("swap NaN nominal", lambda m: m.swap(nominal=NAN), "non-finite nominal (NaN)"),
    ("swap infinite nominal", lambda m: m.swap(nominal=INF), "non-finite nominal (inf)"),
    ("swap NaN rate", lambda m: m.swap(rate=NAN), "fixed rate is NaN"),
    ("swap rate -100 %", lambda m: m.swap(rate=-1.0), "non-positive compounding base (0) for fixed rate -1"),
    ("swap rate -300 %", lambda m: m.swap(rate=-3.0), "non-positive compounding base (-2) for fixed rate -3"),
    ("swap lag checked first", lambda m: m.swap(rate=NAN, lag=Period(0, "Months")),
     "index tries to observe inflation fixings that do not yet exist: availability lag 1M versus obs lag = 0M"),
    ("swap rate -99 %", prices_near_minus_one, None),
    ("level 0", lambda m: m.rpi.add_fixing(Date(1, 9, 2024), 0.0), level_refused(0, "2024-09-01")),
    ("level -302", lambda m: m.rpi.add_fixing(Date(17, 9, 2024), -302.0), level_refused(-302, "2024-09-17")),
    ("level 0 over a stored level", lambda m: m.rpi.add_fixing(Date(1, 10, 2024), 0.0),
     level_refused(0, "2024-10-01")),
    ("level NaN", lambda m: m.rpi.add_fixing(Date(17, 9, 2024), NAN),
     'non-finite fixing NaN for index "UK RPI" on 2024-09-01'),
    ("tiny positive level", lambda m: stores_and_reads(m.rpi, Date(1, 9, 2024), 1e-300), None),
    ("negative year-on-year rate", lambda m: stores_and_reads(m.yoy_index, Date(1, 9, 2024), -0.01), None),
    ("zero_rate(inf, True)", lambda m: m.zero.zero_rate(INF, True), PAST_MAX),
    ("yoy_rate(inf, True)", lambda m: m.yoy.yoy_rate(INF, True), PAST_MAX),
    ("yoy_rate(-inf, True)", lambda m: m.yoy.yoy_rate(-INF, True), "time (-inf) is before base date"),
    ("zero_rate(20, True)", extrapolates_finite_time, None),
]


@pytest.mark.parametrize("case, call, message", CASES, ids=[c[0] for c in CASES])
def test_refusals_name_the_value_and_leave_nothing_behind(case, call, message):
    market = Market()
    if message is None:
        call(market)
    else:
        with pytest.raises(zelmar.ZelmarError) as caught:
            call(market)
        assert_located(caught.value, message)
        # Nothing of a refused call is stored.
        assert market.rpi.last_fixing_date() == Date(1, 12, 2024)
        assert market.rpi.fixing(Date(1, 10, 2024)) == RPI[Date(1, 10, 2024)]
        assert market.rpi.needs_forecast(Date(1, 9, 2024)) is False
        with pytest.raises(zelmar.ZelmarError):
            market.rpi.fixing(Date(1, 9, 2024))

    # The market still prices as before: the swap observes October 2024
    # (300) and December 2029 forecast off the zero curve, both legs paid on
    # 18 March 2030.
    swap = market.swap()
    swap.set_engine(DiscountingSwapEngine(nominal_curve(), market.settings))
    fixed = NOMINAL * ((1 + 0.025) ** T - 1)
    indexed = NOMINAL * (forecast_rpi(Date(1, 12, 2029)) / 300 - 1)
    assert swap.npv() == pytest.approx((fixed - indexed) * discount(PAYMENT), rel=1e-10)
