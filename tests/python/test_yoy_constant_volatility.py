"""The constant year-on-year optionlet volatility: its stored terms, the base
date and variance time it measures from, the date and strike refusals, the
live quote of with_quote, and the evaluation date it follows."""

import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from yoy_option_market import ACT365, LAG, MF, TARGET, TODAY, constant_volatility, settings_on
from zelmar.quotes import SimpleQuote
from zelmar.termstructures import ConstantYoYOptionletVolatility, FlatForward
from zelmar.time import Date, Frequency, Period


def test_terms_base_date_and_variance():
    vol = constant_volatility(settings_on(), 0.2)
    assert (vol.observation_lag(), vol.frequency(), vol.index_is_interpolated()) == (LAG, Frequency.Monthly, False)
    # 15 January 2025 less three months is 15 October 2024, at the start of its month.
    assert vol.base_date() == Date(1, 10, 2024)
    # 15 January 2027 observes 1 October 2026: 730 days, two years, after the base date.
    assert vol.total_variance(Date(15, 1, 2027), 0.02, vol.observation_lag()) == pytest.approx(0.2 ** 2 * 2,
                                                                                                rel=1e-15)
    for strike in (-1.0, 0.0, 0.02, 100.0):
        assert vol.volatility(Date(15, 1, 2027), strike, LAG) == 0.2
    # Without a lag the date itself is observed, at the start of its month: 1 January 2027 is 822 days on.
    assert vol.total_variance(Date(15, 1, 2027), 0.02, Period(0, "Days")) == pytest.approx(0.04 * 822 / 365,
                                                                                            rel=1e-15)


def test_interpolated_index_is_observed_on_the_day():
    vol = ConstantYoYOptionletVolatility(0.1, 0, TARGET, MF, ACT365, LAG, Frequency.Monthly, True, -1.0, 100.0,
                                         settings_on())
    assert vol.base_date() == Date(15, 10, 2024)
    assert vol.total_variance(Date(15, 1, 2026), 0.0, LAG) == pytest.approx(0.01 * 365 / 365, rel=1e-15)


def test_refusals():
    vol = constant_volatility(settings_on())
    for date, strike, message in [
        (Date(15, 1, 2027), 101.0, "strike (101) is outside the curve domain [-1,100] at date = 2026-10-01"),
        (Date(15, 1, 2027), -1.5, "strike (-1.5) is outside the curve domain [-1,100] at date = 2026-10-01"),
        (Date(15, 12, 2024), 0.02, "date (2024-09-01) is before base date (2024-10-01)"),
    ]:
        for query in (vol.volatility, vol.total_variance):
            with pytest.raises(zelmar.ZelmarError) as caught:
                query(date, strike, LAG)
            assert_located(caught.value, message)
    # Nothing resolves a date at construction: an undated Settings fails at the first query.
    undated = constant_volatility(zelmar.Settings())
    for query in (undated.base_date, lambda: undated.volatility(Date(15, 1, 2027), 0.02, LAG)):
        with pytest.raises(zelmar.ZelmarError, match="no evaluation date set"):
            query()


def test_argument_conversions():
    settings = settings_on()
    args = [0.2, 0, TARGET, MF, ACT365, LAG, Frequency.Monthly, False, -1.0, 100.0, settings]
    for position, bad, error, name in [
        (0, SimpleQuote(0.2), TypeError, "volatility"),
        (1, -1, OverflowError, "settlement_days"),
        (1, 2 ** 32, OverflowError, "settlement_days"),
        (3, 0, TypeError, "business_day_convention"),
        (6, 12, TypeError, "frequency"),
        (7, None, TypeError, "index_is_interpolated"),
        (10, None, TypeError, "settings"),
    ]:
        with pytest.raises(error) as caught:
            ConstantYoYOptionletVolatility(*args[:position], bad, *args[position + 1:])
        assert any(name in note for note in notes(caught.value)), (name, notes(caught.value))
    with pytest.raises(TypeError) as caught:
        ConstantYoYOptionletVolatility.with_quote(*args)
    assert any("volatility" in note for note in notes(caught.value))
    # Every parameter is also a keyword.
    keywords = dict(volatility=0.3, settlement_days=0, calendar=TARGET, business_day_convention=MF,
                    day_counter=ACT365, observation_lag=LAG, frequency=Frequency.Quarterly,
                    index_is_interpolated=False, min_strike=-1.0, max_strike=100.0, settings=settings)
    vol = ConstantYoYOptionletVolatility(**keywords)
    assert (vol.frequency(), vol.volatility(Date(15, 1, 2027), 0.0, LAG)) == (Frequency.Quarterly, 0.3)


def test_with_quote_follows_its_quote_and_settlement_days_move_the_base():
    settings = settings_on()
    quote = SimpleQuote(0.2)
    vol = ConstantYoYOptionletVolatility.with_quote(quote, 2, TARGET, MF, ACT365, LAG, Frequency.Monthly, False,
                                                    -1.0, 100.0, settings)
    assert vol.volatility(Date(15, 1, 2027), 0.02, LAG) == 0.2
    quote.set_value(0.3)
    assert vol.volatility(Date(15, 1, 2027), 0.02, LAG) == 0.3
    # Two TARGET business days from Wednesday 15 January 2025: Friday the 17th; less three months stays in October.
    assert vol.base_date() == Date(1, 10, 2024)
    # The surface follows the evaluation date: 15 February 2025 moves the base a month on.
    settings.set_evaluation_date(Date(15, 2, 2025))
    assert vol.base_date() == Date(1, 11, 2024)


def test_bound_to_its_thread():
    vol = constant_volatility(settings_on())
    outcome = run_in_thread(vol.base_date)
    assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
    assert str(outcome["error"]) == ("zelmar::inflation::PyConstantYoYOptionletVolatility is unsendable, but sent to "
                                     "another thread")
    with pytest.raises(TypeError):
        FlatForward(TODAY, vol, ACT365)
