"""The quoted year-on-year cap/floor price surface from Python: the order in
which its arguments and grids are refused, the library's validation table,
the strike union, and a put-call parity grid whose at-the-money rate is known
in closed form."""

import math
from statistics import NormalDist

import pytest

import zelmar
from inflation_market import ACT365, LAG, MF, MONTHLY, TARGET, TODAY, quoted_yoy_index, settings_on
from support import assert_located, notes, run_in_thread
from zelmar.indexes import CpiInterpolationType
from zelmar.termstructures import FlatForward, InterpolatedYoYInflationCurve, YoYCapFloorTermPriceSurface
from zelmar.time import Date, Period

S = 0.025  # the at-the-money rate the parity grid is built around
SIGMA = 0.01  # its normal standard deviation a year
STRIKES = [0.01, 0.02, 0.03]
YEARS = [1, 2, 3, 4, 5]
MATURITIES = [Period(n, "Years") for n in YEARS]
PHI = NormalDist()


def bachelier(strike, years, call):
    """10^4 n times the normal call (or put) on S with standard deviation
    SIGMA sqrt(n): (S - K) Phi(d) + s phi(d), d = (S - K) / s, and the put by
    parity."""
    s = SIGMA * math.sqrt(years)
    d = (S - strike) / s
    price = (S - strike) * PHI.cdf(d) + s * PHI.pdf(d)
    return 1e4 * years * (price if call else price - (S - strike))


CAPS = [[bachelier(k, n, True) for n in YEARS] for k in STRIKES]
FLOORS = [[bachelier(k, n, False) for n in YEARS] for k in STRIKES]


def library_number(x):
    """A number as the library's messages show it: shortest round trip, no
    trailing ".0"."""
    text = repr(x)
    return text[:-2] if text.endswith(".0") else text


def market(settings):
    index = quoted_yoy_index(settings)
    index.link_to(InterpolatedYoYInflationCurve(TODAY, [Date(1, 10, 2024), Date(1, 10, 2040)], [S, S], MONTHLY,
                                                ACT365))
    return index, FlatForward(TODAY, 0.03, ACT365)


def surface(settings=None, c_strikes=STRIKES, f_strikes=STRIKES, maturities=MATURITIES, c_price=CAPS,
            f_price=FLOORS, fixing_days=0):
    settings = settings or settings_on()
    index, nominal = market(settings)
    return YoYCapFloorTermPriceSurface(fixing_days, LAG, index, CpiInterpolationType.Flat, nominal, ACT365, TARGET,
                                       MF, c_strikes, f_strikes, maturities, c_price, f_price, settings)


def test_grid_shape_is_refused_in_plain_words_after_every_argument_converts():
    # A str is no sequence of numbers; every argument converts before either
    # grid's shape is looked at.
    for arguments, parameter in [(dict(c_price=[], f_price="prices"), "f_price"),
                                 (dict(c_price=[], c_strikes="0.01"), "c_strikes"),
                                 (dict(c_price=[], maturities=["1Y"]), "cf_maturities")]:
        with pytest.raises(TypeError) as caught:
            surface(**arguments)
        assert notes(caught.value) == [f"while processing '{parameter}'"]
    cases = [
        (dict(c_price=[], f_price=[[1.0, 2.0], [1.0, 2.0, 3.0]]),
         "cap/floor term volatility grid must have at least one row"),
        (dict(c_price=[[]]), "cap/floor term volatility grid rows must have at least one column"),
        (dict(f_price=[[1.0, 2.0], [1.0, 2.0, 3.0]]),
         "cap/floor term volatility grid rows must all have the same length"),
    ]
    for arguments, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            surface(**arguments)
        assert str(caught.value) == message


def test_library_validation_in_order():
    two_years = MATURITIES[:2]

    def grid(rows, columns=2):
        return [[row] * columns for row in rows]

    cases = [
        (dict(maturities=MATURITIES[:1], c_price=grid([3.0, 2.0, 1.0], 1), f_price=grid([1.0, 2.0, 3.0], 1)),
         "not enough maturities"),
        (dict(maturities=[Period(2, "Years"), Period(1, "Years")], c_price=grid([3.0, 2.0, 1.0]),
              f_price=grid([1.0, 2.0, 3.0])), "non-increasing maturities"),
        (dict(maturities=two_years, c_strikes=[0.015, 0.02], f_strikes=[0.01, 0.02], c_price=grid([2.0, 1.0]),
              f_price=grid([1.0, 2.0])), "overall not enough strikes"),
        (dict(maturities=two_years, c_price=grid([3.0, 2.0, 1.0]), f_price=[[1.0, 1.0], [2.0, 0.5], [3.0, 3.0]]),
         "non-increasing floor prices"),
        (dict(maturities=two_years, c_price=[[3.0, 3.0], [2.0, 3.5], [1.0, 1.0]], f_price=grid([1.0, 2.0, 3.0])),
         "non-decreasing cap prices"),
    ]
    for arguments, message in cases:
        with pytest.raises(zelmar.ZelmarError) as caught:
            surface(**arguments)
        assert_located(caught.value, message)


def test_fixing_days_never_wrap():
    with pytest.raises(OverflowError):
        surface(fixing_days=-1)
    with pytest.raises(zelmar.ZelmarError) as caught:
        surface(fixing_days=2**31)
    assert str(caught.value) == "fixing_days (2147483648) is beyond the largest day count (2147483647)"


def test_strike_union_and_maturities_need_no_evaluation_date():
    undated = zelmar.Settings()
    two_years = MATURITIES[:2]
    grid = [[2.0, 2.0], [1.0, 1.0]]
    prices = surface(undated, c_strikes=[0.02, 0.03], f_strikes=[0.01, 0.02], maturities=two_years, c_price=grid,
                     f_price=grid[::-1])
    # The cap strike equal to the last floor strike is dropped.
    assert prices.strikes() == [0.01, 0.02, 0.03]
    assert prices.maturities() == two_years
    with pytest.raises(zelmar.ZelmarError) as caught:
        prices.cap_price(Date(15, 1, 2026), 0.02)
    assert_located(caught.value, "no evaluation date set: a moving term structure needs one")


def test_parity_grid_crosses_at_the_forward():
    # Cap minus floor is 10^4 n (S - K) at every maturity, linear in the
    # strike; the natural splines reproduce linear data, so the prices cross
    # at S whatever the maturity, and the at-the-money curve is flat at S.
    prices = surface()
    for n in YEARS:
        date = Date(15, 1, 2025 + n)
        for row, k in enumerate(STRIKES):
            assert prices.cap_price(date, k) == pytest.approx(CAPS[row][n - 1], rel=1e-12)
            assert prices.floor_price(date, k) == pytest.approx(FLOORS[row][n - 1], rel=1e-12)
    for date in [Date(15, 1, 2026), Date(1, 8, 2027), Date(15, 1, 2030), Date(15, 6, 2026)]:
        assert prices.atm_yoy_swap_rate(date) == pytest.approx(S, abs=1e-6)
        assert prices.atm_yoy_swap_rate(date, True) == prices.atm_yoy_swap_rate(date)
        assert prices.atm_yoy_swap_rate(date, extrapolate=False) == prices.atm_yoy_swap_rate(date)
    beyond = Date(15, 1, 2031)
    assert prices.atm_yoy_swap_rate(beyond) == pytest.approx(S, abs=1e-6)
    with pytest.raises(zelmar.ZelmarError) as caught:
        prices.atm_yoy_swap_rate(beyond, extrapolate=False)
    first, last, t = 365 / 365, (Date(15, 1, 2030) - TODAY) / 365, (beyond - TODAY) / 365
    assert_located(caught.value, f"atm yoy swap rate time ({library_number(t)}) outside the curve range "
                                 f"[{library_number(first)}, {library_number(last)}]: extrapolation not allowed")


def test_price_surface_is_bound_to_its_thread():
    prices = surface()
    outcome = run_in_thread(prices.strikes)
    assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
    assert str(outcome["error"]) == "zelmar::inflation::PyYoYCapFloorTermPriceSurface is unsendable, but sent to " \
                                    "another thread"
