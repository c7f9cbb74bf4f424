"""Poisson counts by inversion of Mersenne Twister uniforms, as floats and
lists."""

import math

import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from zelmar.randomnumbers import PoissonRandomGenerator, PoissonRandomSequenceGenerator, UniformRandomGenerator

COUNTS_42 = [3.0, 5.0, 7.0, 2.0, 5.0, 5.0, 4.0, 4.0, 2.0, 3.0]


def poisson_quantile(u, rate):
    """Sequential search: the smallest k whose cumulative probability, summed
    by p_(k+1) = p_k rate / (k + 1) from e^-rate, reaches u."""
    k, p = 0, math.exp(-rate)
    cumulative = p
    while cumulative < u:
        p = p * rate / (k + 1)
        k += 1
        cumulative += p
    return float(k)


class TestPoissonGenerator:
    def test_counts(self):
        rng = PoissonRandomGenerator(42, 3.5)
        twin = rng.copy()
        counts = [rng.next_real() for _ in range(10)]
        assert counts == COUNTS_42
        assert all(type(c) is float for c in counts)
        uniforms = UniformRandomGenerator(42).next_reals(10).tolist()
        assert [poisson_quantile(u, 3.5) for u in uniforms] == COUNTS_42
        assert [twin.next_real() for _ in range(10)] == COUNTS_42

    def test_copy_is_independent(self):
        rng = PoissonRandomGenerator(seed=42, lambda_=3.5)
        rng.next_real()
        twin = rng.copy()
        assert [rng.next_real() for _ in range(3)] == COUNTS_42[1:4]
        assert [twin.next_real() for _ in range(5)] == COUNTS_42[1:6]
        assert type(twin) is PoissonRandomGenerator

    def test_seeds(self):
        assert [PoissonRandomGenerator(7).next_real() for _ in range(3)] == [PoissonRandomGenerator(7).next_real()] * 3
        a, b = PoissonRandomGenerator(), PoissonRandomGenerator(0)
        assert [a.next_real() for _ in range(30)] != [b.next_real() for _ in range(30)]

    def test_rate_one_gives_zero_up_to_e_minus_one(self):
        rng = PoissonRandomGenerator(5, 1.0)
        uniforms = UniformRandomGenerator(5).next_reals(200).tolist()
        for u in uniforms:
            assert (rng.next_real() == 0.0) == (u <= math.exp(-1.0))

    @pytest.mark.parametrize(
        "rate, shown", [(0.0, "0"), (-1.0, "-1"), (math.inf, "inf"), (math.nan, "NaN"), (-0.0, "-0")]
    )
    def test_rates_refused(self, rate, shown):
        for build in (lambda: PoissonRandomGenerator(1, rate), lambda: PoissonRandomSequenceGenerator(2, 1, rate)):
            with pytest.raises(zelmar.ZelmarError) as error:
                build()
            assert_located(error.value, f"Poisson lambda must be a finite positive number, got {shown}")

    def test_rate_too_large(self):
        for build in (lambda: PoissonRandomGenerator(1, 709), lambda: PoissonRandomSequenceGenerator(2, 1, 709)):
            with pytest.raises(zelmar.ZelmarError) as error:
                build()
            assert_located(error.value,
                           "Poisson lambda too large for the mass recurrence (e^-lambda underflows), got 709")

    def test_rates_accepted(self):
        assert PoissonRandomGenerator(1, 708).next_real() > 600
        assert PoissonRandomGenerator(1, 3).next_real() == PoissonRandomGenerator(1, 3.0).next_real()
        tiny = PoissonRandomGenerator(1, 5e-324)
        assert [tiny.next_real() for _ in range(5)] == [0.0] * 5

    @pytest.mark.parametrize(
        "call, parameter, kind",
        [
            (lambda: PoissonRandomGenerator(-1), "seed", OverflowError),
            (lambda: PoissonRandomGenerator(1.0), "seed", TypeError),
            (lambda: PoissonRandomGenerator(1, "2"), "lambda_", TypeError),
            (lambda: PoissonRandomSequenceGenerator(2.0), "dimension", TypeError),
            (lambda: PoissonRandomSequenceGenerator(2, 2**32), "seed", OverflowError),
            (lambda: PoissonRandomSequenceGenerator(0, 1, None), "lambda_", TypeError),
        ],
    )
    def test_conversions(self, call, parameter, kind):
        with pytest.raises(kind) as error:
            call()
        assert f"while processing '{parameter}'" in notes(error.value)


class TestPoissonSequences:
    def test_counts(self):
        rng = PoissonRandomSequenceGenerator(3, 42, 3.5)
        assert rng.dimension() == 3
        assert rng.last_sequence() == [0.0, 0.0, 0.0]
        twin = rng.copy()
        assert rng.next_sequence() == [3.0, 5.0, 7.0]
        assert rng.next_sequence() == [2.0, 5.0, 5.0]
        assert rng.last_sequence() == [2.0, 5.0, 5.0]
        assert twin.last_sequence() == [0.0, 0.0, 0.0]
        assert twin.next_sequence() == [3.0, 5.0, 7.0]
        copied = rng.copy()
        assert copied.last_sequence() == [2.0, 5.0, 5.0]
        assert copied.next_sequence() == COUNTS_42[6:9] == rng.next_sequence()

    @pytest.mark.parametrize("dimension", [0, 16777217, 2**64 - 1])
    def test_dimension_bound(self, dimension):
        with pytest.raises(zelmar.ZelmarError) as error:
            PoissonRandomSequenceGenerator(dimension, 1, 1.0)
        assert str(error.value) == "dimension outside [1, 16777216]"

    def test_dimension_bound_comes_before_the_rate(self):
        with pytest.raises(zelmar.ZelmarError) as error:
            PoissonRandomSequenceGenerator(0, 1, -1.0)
        assert str(error.value) == "dimension outside [1, 16777216]"

    def test_largest_dimension(self):
        assert PoissonRandomSequenceGenerator(16777216, 1).dimension() == 16777216

    def test_bound_to_the_creating_thread(self):
        rng = PoissonRandomSequenceGenerator(2, 1)
        outcome = run_in_thread(rng.next_sequence)
        assert type(outcome.get("error")) is zelmar.ZelmarStop
        assert str(outcome["error"]) == (
            "zelmar::poissonrng::PyPoissonRandomSequenceGenerator is unsendable, but sent to another thread")
