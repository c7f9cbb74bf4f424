"""Mersenne Twister uniforms and polar Box-Muller Gaussians of
zelmar.randomnumbers, one at a time and as NumPy arrays, and the batch
refusals that every generator shares."""

import math
import random

import numpy as np
import pytest

import zelmar
from support import notes, run_in_thread
from zelmar.randomnumbers import (
    GaussianRandomGenerator,
    GaussianRandomSequenceGenerator,
    HaltonRsg,
    SobolRsg,
    UniformRandomGenerator,
    UniformRandomSequenceGenerator,
)

# The reference MT19937 with init_genrand(5489): its first three outputs.
MT5489 = [3499211612, 581869302, 3890346734]


def python_mt_from_seeds(words):
    """The standard library's generator seeded by init_by_array over words:
    an integer seed is split into its 32-bit words, least significant first."""
    return random.Random(sum(w << (32 * i) for i, w in enumerate(words)))


def assert_fresh_array(array, shape, dtype=np.float64):
    assert isinstance(array, np.ndarray)
    assert array.dtype == dtype
    assert array.shape == shape
    assert array.flags.c_contiguous and array.flags.writeable


class TestUniform:
    def test_reference_outputs(self):
        rng = UniformRandomGenerator(5489)
        assert [rng.next_u32() for _ in range(3)] == MT5489
        # (3499211612 + 0.5) / 2^32
        assert UniformRandomGenerator(5489).next_real() == (3499211612 + 0.5) * 2.0**-32
        assert UniformRandomGenerator(5489).next_real() == pytest.approx(0.81472369201947, abs=1e-14)

    def test_batch_equals_single_draws_and_the_integer_outputs(self):
        ints = UniformRandomGenerator(77)
        words = [ints.next_u32() for _ in range(1000)]
        singles = UniformRandomGenerator(77)
        batch = UniformRandomGenerator(77).next_reals(1000)
        assert_fresh_array(batch, (1000,))
        assert batch.tolist() == [singles.next_real() for _ in range(1000)]
        assert batch.tolist() == [(w + 0.5) * 2.0**-32 for w in words]
        assert batch.min() > 0.0 and batch.max() < 1.0

    def test_batch_leaves_the_generator_where_single_draws_would(self):
        a, b = UniformRandomGenerator(9), UniformRandomGenerator(9)
        a.next_reals(700)
        for _ in range(700):
            b.next_u32()
        assert a.next_u32() == b.next_u32()
        empty = a.next_reals(0)
        assert_fresh_array(empty, (0,))
        assert a.next_u32() == b.next_u32()

    @pytest.mark.parametrize(
        "words, first",
        [
            ([0x123, 0x234, 0x345, 0x456], [1067595299, 955945823, 477289528]),
            ([5], [2675342405]),
            ([0], [3626764237]),
        ],
    )
    def test_from_seeds_is_init_by_array(self, words, first):
        rng = UniformRandomGenerator.from_seeds(words)
        drawn = [rng.next_u32() for _ in range(len(first))]
        assert drawn == first
        oracle = python_mt_from_seeds(words)
        assert drawn == [oracle.getrandbits(32) for _ in first]

    def test_from_seeds_takes_any_sequence_and_differs_from_the_single_seed(self):
        assert UniformRandomGenerator.from_seeds((5,)).next_u32() == 2675342405
        assert UniformRandomGenerator(5).next_u32() == 953453411

    def test_from_seeds_refusals(self):
        with pytest.raises(zelmar.ZelmarError) as error:
            UniformRandomGenerator.from_seeds([])
        assert str(error.value) == "empty seed array"
        for seeds in ("ab", [2**32], [1, -1], [1.0], 5):
            with pytest.raises((TypeError, OverflowError)) as error:
                UniformRandomGenerator.from_seeds(seeds)
            assert "while processing 'seeds'" in notes(error.value)

    def test_seed_zero_takes_fresh_seeds(self):
        a, b = UniformRandomGenerator(0), UniformRandomGenerator()
        assert [a.next_u32() for _ in range(4)] != [b.next_u32() for _ in range(4)]

    @pytest.mark.parametrize(
        "seed, kind", [(-1, OverflowError), (2**32, OverflowError), (1.0, TypeError), ("1", TypeError)]
    )
    def test_seed_conversion(self, seed, kind):
        with pytest.raises(kind) as error:
            UniformRandomGenerator(seed)
        assert "while processing 'seed'" in notes(error.value)

    def test_index_objects_are_integers(self):
        assert UniformRandomGenerator(np.uint32(5489)).next_u32() == MT5489[0]
        assert UniformRandomGenerator(5489).next_reals(np.int64(3)).shape == (3,)


# Seed 42 through the polar method, with the fourth pair of uniforms rejected
# (s >= 1): eight uniforms give these six deviates.
GAUSSIAN_42 = [
    -0.5169641644548718,
    1.2219212173764127,
    0.7213326126708388,
    0.8696358161771653,
    1.6182168832131514,
    1.5885563656499377,
]


def polar_pairs(uniforms):
    """The polar Box-Muller transform written out: each accepted pair gives
    x f and y f with f = sqrt(-2 ln s / s)."""
    out = []
    for u1, u2 in zip(uniforms[::2], uniforms[1::2]):
        x, y = (u1 + u1) + (-1.0), (u2 + u2) + (-1.0)
        s = x * x + y * y
        if s >= 1.0 or s == 0.0:
            continue
        f = math.sqrt((math.log(s) * -2.0) / s)
        out += [x * f, y * f]
    return out


class TestGaussian:
    def test_reference_stream(self):
        rng = GaussianRandomGenerator.with_seed(42)
        assert [rng.next_gaussian() for _ in range(6)] == GAUSSIAN_42
        uniforms = UniformRandomGenerator(42).next_reals(8).tolist()
        assert polar_pairs(uniforms) == GAUSSIAN_42

    def test_with_seed_equals_the_copy_of_a_uniform_generator(self):
        rng = UniformRandomGenerator(42)
        gaussian = GaussianRandomGenerator(rng)
        rng.next_reals(5)  # later draws on rng change nothing in the copy
        assert gaussian.next_gaussians(6).tolist() == GAUSSIAN_42
        # and the construction did not advance rng
        fresh = UniformRandomGenerator(42)
        fresh.next_reals(5)
        assert rng.next_u32() == fresh.next_u32()

    def test_batch_reads_and_leaves_the_cache(self):
        stream = GaussianRandomGenerator.with_seed(42).next_gaussians(6).tolist()
        assert stream == GAUSSIAN_42
        rng = GaussianRandomGenerator.with_seed(42)
        assert rng.next_gaussian() == GAUSSIAN_42[0]
        assert rng.next_gaussians(0).shape == (0,)
        assert rng.next_gaussians(1).tolist() == [GAUSSIAN_42[1]]  # the cached partner
        assert rng.next_gaussians(3).tolist() == GAUSSIAN_42[2:5]  # odd count: cache now full
        assert rng.next_gaussian() == GAUSSIAN_42[5]
        other = GaussianRandomGenerator.with_seed(42)
        assert other.next_gaussians(2).tolist() == GAUSSIAN_42[:2]  # even count: cache stays empty
        assert other.next_gaussians(4).tolist() == GAUSSIAN_42[2:]

    def test_batch_array(self):
        values = GaussianRandomGenerator.with_seed(7).next_gaussians(10001)
        assert_fresh_array(values, (10001,))
        singles = GaussianRandomGenerator.with_seed(7)
        assert values.tolist() == [singles.next_gaussian() for _ in range(10001)]
        # About 12,700 uniforms make 10,001 deviates; 16,000 leave ample room.
        assert values.tolist() == polar_pairs(UniformRandomGenerator(7).next_reals(16000).tolist())[:10001]
        assert abs(values.mean()) < 0.05 and abs(values.std() - 1.0) < 0.05

    def test_refusals(self):
        with pytest.raises(TypeError) as error:
            GaussianRandomGenerator(GaussianRandomGenerator.with_seed(1))
        assert "while processing 'rng'" in notes(error.value)
        with pytest.raises(OverflowError) as error:
            GaussianRandomGenerator.with_seed(2**32)
        assert "while processing 'seed'" in notes(error.value)


def batch_cases():
    """(make the generator, the batch call) for every batch of the module."""
    return [
        (lambda: UniformRandomGenerator(3), "next_reals", 1),
        (lambda: GaussianRandomGenerator.with_seed(3), "next_gaussians", 1),
        (lambda: UniformRandomSequenceGenerator.with_seed(2, 3), "next_sequences", 2),
        (lambda: GaussianRandomSequenceGenerator.with_seed(2, 3), "next_sequences", 2),
        (lambda: SobolRsg(2), "next_sequences", 2),
        (lambda: HaltonRsg(2), "next_sequences", 2),
    ]


def next_draw(generator, method):
    return getattr(generator, method)(3).tolist()


class TestBatchRefusals:
    @pytest.mark.parametrize("make, method, dimension", batch_cases())
    def test_oversized_batches_are_refused_before_drawing(self, make, method, dimension):
        generator, twin = make(), make()
        if dimension > 1:
            with pytest.raises(zelmar.ZelmarError) as error:
                getattr(generator, method)(2**63)
            assert str(error.value) == "9223372036854775808 sequences of dimension 2 overflow the draw buffer"
        # 2^62 values of 8 bytes overflow the byte count; 2^59 values exceed PTRDIFF_MAX.
        for count in (2**62 // dimension, 2**60 // dimension):
            with pytest.raises(zelmar.ZelmarError) as error:
                getattr(generator, method)(count)
            assert str(error.value) == f"cannot allocate a buffer of {count * dimension} draws"
        assert next_draw(generator, method) == next_draw(twin, method)

    @pytest.mark.parametrize("make, method, dimension", batch_cases())
    @pytest.mark.parametrize(
        "count, kind", [(-1, OverflowError), (2**64, OverflowError), (2.0, TypeError), (None, TypeError)]
    )
    def test_count_conversion(self, make, method, dimension, count, kind):
        with pytest.raises(kind) as error:
            getattr(make(), method)(count)
        assert "while processing 'count'" in notes(error.value)

    def test_returned_arrays_are_the_callers(self):
        rng = UniformRandomSequenceGenerator.with_seed(2, 11)
        rows = rng.next_sequences(2)
        rows[:] = 5.0
        last = rng.last_sequence()
        last[:] = 7.0
        assert rng.last_sequence().tolist() == UniformRandomGenerator(11).next_reals(4)[2:].tolist()


@pytest.mark.parametrize(
    "make, type_path",
    [
        (lambda: UniformRandomGenerator(1), "zelmar::uniformrng::PyUniformRandomGenerator"),
        (lambda: GaussianRandomGenerator.with_seed(1), "zelmar::uniformrng::PyGaussianRandomGenerator"),
    ],
)
def test_generators_are_bound_to_their_thread(make, type_path):
    generator = make()
    method = "next_real" if hasattr(generator, "next_real") else "next_gaussian"
    outcome = run_in_thread(lambda: getattr(generator, method)())
    assert type(outcome.get("error")) is zelmar.ZelmarStop
    assert str(outcome["error"]) == f"{type_path} is unsendable, but sent to another thread"


def test_numpy_is_imported_only_to_make_an_array(run_python):
    # The stub generator imports the module where NumPy is not installed.
    output = run_python(
        """
        import sys
        import zelmar
        from zelmar.randomnumbers import UniformRandomGenerator
        rng = UniformRandomGenerator(1)
        rng.next_real()
        print("numpy" in sys.modules)
        rng.next_reals(2)
        print("numpy" in sys.modules)
        """
    )
    assert output.split() == ["False", "True"]


def test_a_replaced_numpy_empty_that_gives_too_little_room_is_refused(run_python):
    # The arrays come from numpy.empty as found on first use: a replacement
    # that answers a smaller array (or one of another item size) must not be
    # written past its end, and the refused batch draws nothing.
    output = run_python(
        """
        import numpy as np
        from zelmar.randomnumbers import GaussianRandomGenerator, SobolRsg, UniformRandomSequenceGenerator
        real_empty = np.empty
        np.empty = lambda shape, dtype=float: real_empty(1, dtype)
        cases = [
            (GaussianRandomGenerator.with_seed(1), "next_gaussians", 10**5),
            (UniformRandomSequenceGenerator.with_seed(3, 1), "next_sequences", 10**4),
            (SobolRsg(3), "next_sequences", 10**4),
            (SobolRsg(3), "next_int32_sequence", None),
        ]
        for generator, method, count in cases:
            try:
                getattr(generator, method)(*([] if count is None else [count]))
                print("drawn")
            except TypeError as error:
                print(error)
        np.empty = lambda shape, dtype=float: real_empty(shape, np.float32)
        try:
            GaussianRandomGenerator.with_seed(1).next_gaussians(4)
        except TypeError as error:
            print(error)
        np.empty = real_empty
        rng, twin = GaussianRandomGenerator.with_seed(1), GaussianRandomGenerator.with_seed(1)
        np.empty = lambda shape, dtype=float: real_empty(1, dtype)
        try:
            rng.next_gaussians(3)
        except TypeError:
            pass
        print(rng.next_gaussian() == twin.next_gaussian())
        """
    )
    assert output.splitlines() == [
        "numpy.empty gave no array of 100000 values of 8 bytes",
        "numpy.empty gave no array of 30000 values of 8 bytes",
        "numpy.empty gave no array of 30000 values of 8 bytes",
        "numpy.empty gave no array of 3 values of 4 bytes",
        "numpy.empty gave no array of 4 values of 8 bytes",
        "True",
    ]


class TestBorrows:
    """A count whose __index__ calls back into the generator being drawn from:
    the draw holds it exclusively, so both kinds of nested call are refused."""

    @staticmethod
    def count_calling(callback):
        class Count:
            def __index__(self):
                callback()
                return 1

        return Count()

    @pytest.mark.parametrize(
        "make, batch, nested, text",
        [
            (lambda: UniformRandomGenerator(1), "next_reals", "next_real", "Already borrowed"),
            (lambda: GaussianRandomGenerator.with_seed(1), "next_gaussians", "next_gaussian", "Already borrowed"),
            (lambda: UniformRandomSequenceGenerator.with_seed(2, 1), "next_sequences", "dimension",
             "Already mutably borrowed"),
            (lambda: SobolRsg(2), "next_sequences", "last_sequence", "Already mutably borrowed"),
            (lambda: SobolRsg(2), "skip_to", "next_sequence", "Already borrowed"),
            (lambda: HaltonRsg(2), "next_sequences", "dimension", "Already mutably borrowed"),
        ],
    )
    def test_draws_hold_the_generator_exclusively(self, make, batch, nested, text):
        generator = make()
        with pytest.raises(RuntimeError, match=text):
            getattr(generator, batch)(self.count_calling(getattr(generator, nested)))
        getattr(generator, nested)()  # released on failure

    def test_a_generator_being_copied_is_held_shared(self):
        rng = UniformRandomGenerator(1)
        usg = UniformRandomSequenceGenerator.with_seed(2, 1)

        class Dimension:
            def __index__(self):
                return 2

        # the copy reads rng while another call only reads it too
        assert UniformRandomSequenceGenerator(Dimension(), rng).dimension() == 2
        assert GaussianRandomSequenceGenerator(usg).dimension() == 2


def test_signatures():
    import inspect

    from zelmar.randomnumbers import PoissonRandomGenerator, PoissonRandomSequenceGenerator

    cases = {
        SobolRsg: "(dimension, seed=0, direction_integers=DirectionIntegers.JoeKuoD6, use_gray_code=True)",
        PoissonRandomGenerator: "(seed=0, lambda_=1.0)",
        PoissonRandomSequenceGenerator: "(dimension, seed=0, lambda_=1.0)",
        UniformRandomGenerator: "(seed=0)",
        UniformRandomSequenceGenerator.with_seed: "(dimension, seed=0)",
        GaussianRandomGenerator.with_seed: "(seed=0)",
    }
    for target, text in cases.items():
        assert str(inspect.signature(target)) == text, target
    assert SobolRsg.__text_signature__ == "(dimension, seed=0, direction_integers=..., use_gray_code=True)"
    assert PoissonRandomGenerator.__text_signature__ == "(seed=0, lambda_=1.0)"
