"""Uniform and Gaussian sequences of Mersenne Twister draws as NumPy arrays."""

import numpy as np
import pytest
from statistics import NormalDist

import zelmar
from support import assert_located, notes
from zelmar.randomnumbers import (
    GaussianRandomSequenceGenerator,
    UniformRandomGenerator,
    UniformRandomSequenceGenerator,
)

# Acklam's rational approximation of the normal quantile holds a relative
# error below 1.15e-9.
ACKLAM = 1.2e-9


def uniform_ways(dimension, seed):
    return [
        UniformRandomSequenceGenerator.with_seed(dimension, seed),
        UniformRandomSequenceGenerator(dimension, UniformRandomGenerator(seed)),
    ]


class TestUniformSequences:
    def test_rows_are_consecutive_draws(self):
        flat = UniformRandomGenerator(5489).next_reals(12).reshape(4, 3)
        for generator in uniform_ways(3, 5489):
            rows = generator.next_sequences(4)
            assert rows.dtype == np.float64 and rows.shape == (4, 3) and rows.flags.c_contiguous
            assert rows.flags.writeable
            assert rows.tolist() == flat.tolist()
        twin = UniformRandomSequenceGenerator.with_seed(3, 5489)
        assert [twin.next_sequence().tolist() for _ in range(4)] == flat.tolist()

    def test_copy_of_rng_is_independent(self):
        rng = UniformRandomGenerator(21)
        usg = UniformRandomSequenceGenerator(2, rng)
        rng.next_reals(3)
        assert usg.next_sequence().tolist() == UniformRandomGenerator(21).next_reals(2).tolist()

    def test_last_sequence(self):
        for generator in uniform_ways(4, 8):
            assert generator.last_sequence().tolist() == [0.0] * 4
            assert generator.dimension() == 4
            rows = generator.next_sequences(3)
            assert generator.last_sequence().tolist() == rows[-1].tolist()
            empty = generator.next_sequences(0)
            assert empty.shape == (0, 4) and empty.dtype == np.float64
            assert generator.last_sequence().tolist() == rows[-1].tolist()
            assert generator.next_sequence().tolist() == UniformRandomGenerator(8).next_reals(16)[12:].tolist()

    def test_dimension_one(self):
        generator = UniformRandomSequenceGenerator.with_seed(1, 3)
        assert generator.next_sequence().shape == (1,)
        assert generator.next_sequences(5).shape == (5, 1)


class TestGaussianSequences:
    def test_inverse_normal_of_the_uniforms(self):
        generator = GaussianRandomSequenceGenerator.with_seed(3, 42)
        first = generator.next_sequence().tolist()
        assert first[:3] == [-0.31985239197154675, 0.8293364834726858, 1.6518193787298954]
        uniforms = UniformRandomGenerator(42).next_reals(9).tolist()
        rest = generator.next_sequences(2).ravel().tolist()
        for u, z in zip(uniforms, first + rest):
            assert z == pytest.approx(NormalDist().inv_cdf(u), rel=ACKLAM)

    def test_every_way_of_construction_agrees(self):
        expected = GaussianRandomSequenceGenerator.with_seed(5, 17).next_sequences(6).tolist()
        usg = UniformRandomSequenceGenerator.with_seed(5, 17)
        assert GaussianRandomSequenceGenerator(usg).next_sequences(6).tolist() == expected
        singles = GaussianRandomSequenceGenerator.with_seed(5, 17)
        assert [singles.next_sequence().tolist() for _ in range(6)] == expected

    def test_copies_usg_as_it_stands(self):
        usg = UniformRandomSequenceGenerator.with_seed(2, 99)
        usg.next_sequence()
        gaussian = GaussianRandomSequenceGenerator(usg)
        assert gaussian.last_sequence().tolist() == [0.0, 0.0]
        expected = [NormalDist().inv_cdf(u) for u in usg.next_sequence().tolist()]  # usg's own next draw
        assert gaussian.next_sequence().tolist() == pytest.approx(expected, rel=ACKLAM)
        usg.next_sequences(3)
        assert gaussian.next_sequence().tolist() == GaussianRandomSequenceGenerator.with_seed(2, 99).next_sequences(
            3
        )[2].tolist()

    def test_last_sequence_and_empty_batch(self):
        generator = GaussianRandomSequenceGenerator.with_seed(3, 5)
        assert generator.last_sequence().tolist() == [0.0] * 3
        assert generator.next_sequences(0).shape == (0, 3)
        rows = generator.next_sequences(2)
        assert generator.last_sequence().tolist() == rows[1].tolist()
        assert generator.dimension() == 3


class TestConstruction:
    @pytest.mark.parametrize(
        "build",
        [
            lambda: UniformRandomSequenceGenerator(0, UniformRandomGenerator(1)),
            lambda: UniformRandomSequenceGenerator.with_seed(0, 1),
            lambda: UniformRandomSequenceGenerator.with_seed(0),
            lambda: GaussianRandomSequenceGenerator.with_seed(0, 1),
        ],
    )
    def test_dimension_zero(self, build):
        with pytest.raises(zelmar.ZelmarError) as error:
            build()
        assert_located(error.value, "dimensionality must be greater than 0")

    @pytest.mark.parametrize(
        "build, dimension",
        [
            (lambda: UniformRandomSequenceGenerator.with_seed(2**61, 1), 2**61),
            (lambda: GaussianRandomSequenceGenerator.with_seed(2**61, 1), 2**61),
            # Within the byte range, but 8 EiB: the allocation itself fails.
            (lambda: UniformRandomSequenceGenerator(2**60, UniformRandomGenerator(1)), 2**60),
        ],
    )
    def test_dimension_too_large_to_allocate(self, build, dimension):
        with pytest.raises(zelmar.ZelmarError) as error:
            build()
        assert_located(error.value, f"cannot allocate a sequence of dimension {dimension}")

    @pytest.mark.parametrize(
        "call, parameter",
        [
            (lambda: UniformRandomSequenceGenerator(2.0, UniformRandomGenerator(1)), "dimension"),
            (lambda: UniformRandomSequenceGenerator(2, 1), "rng"),
            (lambda: UniformRandomSequenceGenerator.with_seed(-1), "dimension"),
            (lambda: UniformRandomSequenceGenerator.with_seed(2, 2**32), "seed"),
            (lambda: GaussianRandomSequenceGenerator(UniformRandomGenerator(1)), "usg"),
            (lambda: GaussianRandomSequenceGenerator.with_seed(2, 1.5), "seed"),
        ],
    )
    def test_conversion_errors_name_the_argument(self, call, parameter):
        with pytest.raises((TypeError, OverflowError)) as error:
            call()
        assert f"while processing '{parameter}'" in notes(error.value)

    def test_conversions_run_before_the_range_check(self):
        with pytest.raises(TypeError) as error:
            UniformRandomSequenceGenerator(0, None)
        assert "while processing 'rng'" in notes(error.value)
