"""The year-on-year optionlet volatility surface stripped from quoted cap and
floor prices, from Python: a round trip through prices made at a known
constant volatility, the surface's dates and strike range, and its
refusals."""

import re

import pytest

import zelmar
from inflation_market import LAG, MF, MONTHLY, TARGET, TODAY, quoted_yoy_index, settings_on
from support import assert_located, notes, run_in_thread
from test_yoy_price_surface import market as price_surface_market
from test_yoy_price_surface import surface as parity_surface
from zelmar.indexes import CpiInterpolationType
from zelmar.instruments import CapFloorType, MakeYoYInflationCapFloor
from zelmar.pricingengines import YoYInflationCapFloorEngine
from zelmar.termstructures import (ConstantYoYOptionletVolatility, FlatForward, InterpolatedYoYInflationCurve,
                                   KInterpolatedYoYOptionletVolatilitySurface, YoYCapFloorTermPriceSurface)
from zelmar.time import Date, DayCounter, Period

SIGMA = 0.01
STRIKES = [0.01, 0.02, 0.03]
YEARS = [1, 2, 3, 4, 5]
FLAT = CpiInterpolationType.Flat
# Every day count is 30/360 (bond basis): the builder's payment day count, so
# that the instruments the stripper prices with the surface's day count are
# the ones that were quoted.
THIRTY360 = DayCounter.thirty360_bond_basis()
ACT365 = DayCounter.actual365_fixed()


class Quoted:
    """Caps and floors of 10,000 at 1 %, 2 % and 3 % for 1 to 5 years, priced
    under the unit-displaced model on a constant 1 % volatility, and the
    price surface on them."""

    def __init__(self, settings):
        self.settings = settings
        self.index = quoted_yoy_index(settings)
        self.index.link_to(InterpolatedYoYInflationCurve(TODAY, [Date(1, 10, 2024), Date(1, 10, 2040)],
                                                         [0.025, 0.025], MONTHLY, ACT365))
        self.nominal = FlatForward(TODAY, 0.03, ACT365)
        volatility = ConstantYoYOptionletVolatility(SIGMA, 0, TARGET, MF, THIRTY360, LAG, MONTHLY, False, -1.0, 100.0,
                                                    settings)
        self.engine = YoYInflationCapFloorEngine.unit_displaced(self.index, volatility, self.nominal)
        caps = [[self.price(CapFloorType.Cap, k, n) for n in YEARS] for k in STRIKES]
        floors = [[self.price(CapFloorType.Floor, k, n) for n in YEARS] for k in STRIKES]
        self.prices = YoYCapFloorTermPriceSurface(0, LAG, self.index, FLAT, self.nominal, THIRTY360, TARGET, MF,
                                                  STRIKES, STRIKES, [Period(n, "Years") for n in YEARS], caps,
                                                  floors, settings)

    def price(self, kind, strike, years):
        return MakeYoYInflationCapFloor(kind, self.index, years, TARGET, LAG, FLAT, self.settings, nominal=1e4,
                                        strike=strike, engine=self.engine).build().npv()

    def strip(self, settlement_days=0, settings=None, slope=0.0):
        return KInterpolatedYoYOptionletVolatilitySurface(settlement_days, TARGET, MF, THIRTY360, LAG, self.prices,
                                                          self.index, self.nominal, slope, settings or self.settings)


@pytest.fixture(scope="module")
def quoted():
    return Quoted(settings_on())


@pytest.fixture(scope="module")
def stripped(quoted):
    return quoted.strip()


def month_starts(first, last):
    """The first of every month from first to last, both given as (month, year)."""
    month, year = first
    while (year, month) <= (last[1], last[0]):
        yield Date(1, month, year)
        month, year = (1, year + 1) if month == 12 else (month + 1, year)


def test_round_trip_recovers_the_quoting_volatility(stripped):
    dates = list(month_starts((5, 2025), (1, 2030))) + [Date(17, 8, 2027), Date(15, 1, 2030)]
    for date in dates:
        for strike in STRIKES + [0.015, 0.0275]:
            assert stripped.volatility(date, strike) == pytest.approx(SIGMA, abs=1e-4), (date, strike)


def test_dates_and_strike_range(quoted, stripped):
    assert (stripped.min_strike(), stripped.max_strike()) == (quoted.prices.strikes()[0], quoted.prices.strikes()[-1])
    assert (stripped.min_strike(), stripped.max_strike()) == (0.01, 0.03)
    # Reference date 15 January 2025 less 3 months, at the start of October.
    assert stripped.base_date() == Date(1, 10, 2024)
    # The reference date plus the last maturity, not rolled.
    assert stripped.max_date() == Date(15, 1, 2030)
    strikes, volatilities = stripped.d_slice(Date(15, 7, 2027))
    assert strikes == STRIKES
    assert volatilities == pytest.approx([SIGMA] * 3, abs=1e-4)


def test_early_dates_meet_the_lag_twice(stripped):
    # A query observes its date less the surface's lag, and the stripped
    # curves take the price surface's lag off once more: up to the end of
    # April 2025 that lands before the base date.
    before_base = re.compile(r"^[\w/.]+\.cpp:\d+: date \(\d{4}-\d\d-\d\d\) is before base date \(2024-10-01\)$")
    for date in [Date(1, 1, 2025), Date(15, 1, 2025), Date(3, 3, 2025), Date(30, 4, 2025)]:
        with pytest.raises(zelmar.ZelmarError) as caught:
            stripped.volatility(date, 0.02)
        assert before_base.match(str(caught.value)), (date, str(caught.value))


def test_strike_outside_the_union_is_refused(stripped):
    outside = re.compile(r"^[\w/.]+\.cpp:\d+: strike \(0\.035\) is outside the curve domain \[0\.01,0\.03\] at "
                         r"date = \d{4}-\d\d-\d\d$")
    with pytest.raises(zelmar.ZelmarError) as caught:
        stripped.volatility(Date(15, 7, 2027), 0.035)
    assert outside.match(str(caught.value)), str(caught.value)


def test_refusals_at_construction(quoted):
    with pytest.raises(OverflowError):
        quoted.strip(settlement_days=-1)
    with pytest.raises(TypeError) as caught:
        KInterpolatedYoYOptionletVolatilitySurface(0, TARGET, MF, THIRTY360, LAG, quoted.nominal, quoted.index,
                                                   quoted.nominal, 0.0, quoted.settings)
    assert notes(caught.value) == ["while processing 'cap_floor_prices'"]
    # Stripping reads the price surface, which needs the evaluation date.
    undated = zelmar.Settings()
    index, nominal = price_surface_market(undated)
    with pytest.raises(zelmar.ZelmarError) as caught:
        KInterpolatedYoYOptionletVolatilitySurface(0, TARGET, MF, THIRTY360, LAG, parity_surface(undated), index,
                                                   nominal, 0.0, undated)
    assert_located(caught.value, "no evaluation date set: a moving term structure needs one")


def test_no_engine_takes_the_stripped_surface(quoted, stripped):
    for make in (YoYInflationCapFloorEngine.black, YoYInflationCapFloorEngine.unit_displaced,
                 YoYInflationCapFloorEngine.bachelier):
        with pytest.raises(TypeError) as caught:
            make(quoted.index, stripped, quoted.nominal)
        assert notes(caught.value) == ["while processing 'volatility'"]


def test_stripped_surface_is_bound_to_its_thread(stripped):
    outcome = run_in_thread(stripped.min_strike)
    assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
    assert str(outcome["error"]) == ("zelmar::inflation::PyKInterpolatedYoYOptionletVolatilitySurface is "
                                     "unsendable, but sent to another thread")
