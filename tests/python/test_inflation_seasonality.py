"""Seasonal corrections from Python: the library's construction refusals in
their order, the raw factor a date reads, and the Kerkhof cumulative factor.
How a curve applies them is tested with the curves."""

import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from zelmar.termstructures import KerkhofSeasonality, MultiplicativePriceSeasonality
from zelmar.time import Date, Frequency

BASE = Date(15, 1, 2024)
# Twelve distinct factors, so that every read names its position.
TWELVE = [1.0 + i / 1000 for i in range(12)]


@pytest.mark.parametrize(
    "frequency, factors, message",
    [
        # The frequency is tested first, the factors' count after it.
        (Frequency.Annual, [], "bad frequency specified: Annual, only semi-annual through daily permitted."),
        (Frequency.Annual, [1.0], "bad frequency specified: Annual, only semi-annual through daily permitted."),
        (Frequency.Monthly, TWELVE + [1.0], "For frequency Monthly require multiple of 12 factors 13 were given."),
        (Frequency.Quarterly, [1.0, 1.0], "For frequency Quarterly require multiple of 4 factors 2 were given."),
        (Frequency.Semiannual, [1.0] * 3, "For frequency Semiannual require multiple of 2 factors 3 were given."),
        (Frequency.Monthly, [], "no seasonality factors given"),
    ],
)
def test_multiplicative_refusals(frequency, factors, message):
    with pytest.raises(zelmar.ZelmarError) as caught:
        MultiplicativePriceSeasonality(BASE, frequency, factors)
    assert_located(caught.value, message)


@pytest.mark.parametrize("count", [11, 13, 0])
def test_kerkhof_needs_twelve_factors(count):
    with pytest.raises(zelmar.ZelmarError) as caught:
        KerkhofSeasonality(BASE, [1.0] * count)
    assert_located(caught.value, f"12 monthly seasonal factors needed for Kerkhof Seasonality: got {count}")


def test_argument_types_are_named():
    for call, name in [(lambda: MultiplicativePriceSeasonality(BASE, 12, TWELVE), "frequency"),
                       (lambda: MultiplicativePriceSeasonality(BASE, Frequency.Monthly, "abc"), "seasonality_factors"),
                       (lambda: KerkhofSeasonality(None, TWELVE), "base_date")]:
        with pytest.raises(TypeError) as caught:
            call()
        assert any(name in note for note in notes(caught.value)), notes(caught.value)


@pytest.mark.parametrize(
    "date, position",
    [
        (BASE, 0),
        (Date(20, 3, 2024), 2),
        (Date(20, 12, 2023), 11),  # one month before the base wraps to the last factor
        (Date(1, 3, 2025), 2),
        (Date(31, 3, 2025), 2),
        (Date(14, 1, 2022), 0),  # two whole years before
    ],
)
def test_monthly_factor_covering_a_date(date, position):
    seasonality = MultiplicativePriceSeasonality(BASE, Frequency.Monthly, TWELVE)
    assert seasonality.seasonality_factor(date) == TWELVE[position]


def test_eight_quarterly_factors_repeat_every_two_years():
    factors = [1.0 + i / 100 for i in range(8)]
    seasonality = MultiplicativePriceSeasonality(BASE, Frequency.Quarterly, factors)
    cases = [(Date(20, 5, 2024), 1), (Date(20, 5, 2025), 5), (Date(10, 2, 2026), 0), (Date(20, 11, 2023), 7)]
    assert [seasonality.seasonality_factor(d) for d, _ in cases] == [factors[k] for _, k in cases]
    assert seasonality.frequency() == Frequency.Quarterly


def test_accessors_return_what_was_given():
    seasonality = MultiplicativePriceSeasonality(BASE, Frequency.Monthly, TWELVE * 2)
    factors = seasonality.seasonality_factors()
    assert factors == TWELVE * 2 and seasonality.seasonality_base_date() == BASE
    factors[0] = 5.0
    assert seasonality.seasonality_factors()[0] == TWELVE[0]


def test_kerkhof_cumulative_factor():
    factors = [1.0 + i / 1000 for i in range(12)]
    kerkhof = KerkhofSeasonality(BASE, factors)
    assert isinstance(kerkhof, MultiplicativePriceSeasonality)
    assert (kerkhof.frequency(), kerkhof.seasonality_factors(), kerkhof.seasonality_base_date()) == (
        Frequency.Monthly, factors, BASE)
    march = factors[1] * factors[2]
    cases = [(Date(3, 1, 2024), 1.0), (Date(31, 1, 2031), 1.0), (Date(20, 3, 2024), march),
             (Date(1, 3, 2019), march), (Date(5, 12, 2024), 1.0)]
    expected = [1.0, 1.0, march, march]
    product = 1.0
    for factor in factors[1:12]:
        product *= factor
    expected.append(product)
    assert [kerkhof.seasonality_factor(d) for d, _ in cases] == pytest.approx(expected, rel=1e-15)
    # The first factor never enters.
    changed = KerkhofSeasonality(BASE, [9.0] + factors[1:])
    assert [changed.seasonality_factor(d) for d, _ in cases] == pytest.approx(expected, rel=1e-15)
    # From a later base month, an earlier month reads the inverse product.
    april = KerkhofSeasonality(Date(10, 4, 2024), factors)
    assert april.seasonality_factor(Date(10, 2, 2024)) == pytest.approx(1 / (factors[2] * factors[3]), rel=1e-15)


def test_seasonality_is_bound_to_its_thread():
    for seasonality, path in [
        (MultiplicativePriceSeasonality(BASE, Frequency.Monthly, TWELVE),
         "zelmar::inflation::PyMultiplicativePriceSeasonality"),
        (KerkhofSeasonality(BASE, TWELVE), "zelmar::inflation::PyMultiplicativePriceSeasonality"),
    ]:
        outcome = run_in_thread(seasonality.frequency)
        assert type(outcome.get("error")) is zelmar.ZelmarStop, outcome
        assert str(outcome["error"]) == f"{path} is unsendable, but sent to another thread"
    kerkhof = KerkhofSeasonality(BASE, TWELVE)
    outcome = run_in_thread(lambda: kerkhof.seasonality_factor(BASE))
    assert str(outcome["error"]) == "zelmar::inflation::PyKerkhofSeasonality is unsendable, but sent to another thread"
