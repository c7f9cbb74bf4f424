"""Sobol points, their direction-integer sets, Gaussian sequences mapped from
them, and Halton points, as NumPy arrays."""

import pathlib
import re

import numpy as np
import pytest

import zelmar
from support import assert_located, notes, run_in_thread
from zelmar.randomnumbers import DirectionIntegers, GaussianLowDiscrepancySequenceGenerator, HaltonRsg, SobolRsg

MEMBERS = ["Unit", "Jaeckel", "SobolLevitan", "SobolLevitanLemieux", "JoeKuoD5", "JoeKuoD6", "JoeKuoD7", "Kuo",
           "Kuo2", "Kuo3"]
AVAILABLE = ["Unit", "SobolLevitan", "SobolLevitanLemieux", "JoeKuoD5", "JoeKuoD6", "JoeKuoD7"]
UNAVAILABLE = [name for name in MEMBERS if name not in AVAILABLE]
LAST = 2**32 - 2  # the last point of the 32-bit period


class TestSobolPoints:
    def test_default_rows_in_both_orders(self):
        # Dimension 1 takes the all-ones direction numbers in every set and
        # dimension 2 the polynomial x + 1 with m_1 = 1.
        gray = SobolRsg(2).next_sequences(5).tolist()
        assert gray == [[0.5, 0.5], [0.75, 0.25], [0.25, 0.75], [0.375, 0.375], [0.875, 0.875]]
        natural = SobolRsg(2, use_gray_code=False).next_sequences(5).tolist()
        assert natural == [[0.5, 0.5], [0.5, 0.5], [0.25, 0.75], [0.75, 0.25], [0.125, 0.625]]

    def test_joe_kuo_d6_dimension_5(self):
        rows = SobolRsg(5, direction_integers=DirectionIntegers.JoeKuoD6).next_sequences(4).tolist()
        assert rows == [[0.5] * 5, [0.75, 0.25, 0.25, 0.25, 0.75], [0.25, 0.75, 0.75, 0.75, 0.25],
                        [0.375, 0.375, 0.625, 0.875, 0.375]]
        assert SobolRsg(5).next_sequences(4).tolist() == rows  # the default set

    def test_unit_dimension_3_integers(self):
        sobol = SobolRsg(3, direction_integers=DirectionIntegers.Unit)
        points = [sobol.next_int32_sequence().tolist() for _ in range(4)]
        assert points == [[2**31] * 3, [3 * 2**30, 2**30, 3 * 2**30], [2**30, 3 * 2**30, 2**30],
                          [1610612736, 1610612736, 2684354560]]

    def test_integer_and_float_points(self):
        first = SobolRsg(7).next_int32_sequence()
        assert first.dtype == np.uint32 and first.shape == (7,) and first.flags.writeable
        assert first.tolist() == [2147483648] * 7
        ints, floats = SobolRsg(40), SobolRsg(40)
        for _ in range(50):
            assert (floats.next_sequence() == ints.next_int32_sequence() * 2.0**-32).all()

    def test_batch_equals_single_draws(self):
        batch = SobolRsg(13).next_sequences(300)
        assert batch.shape == (300, 13) and batch.dtype == np.float64 and batch.flags.c_contiguous
        singles = SobolRsg(13)
        assert batch.tolist() == [singles.next_sequence().tolist() for _ in range(300)]
        assert singles.last_sequence().tolist() == batch[-1].tolist()

    def test_last_sequence_ignores_integer_draws_and_skips(self):
        sobol = SobolRsg(2)
        assert sobol.last_sequence().tolist() == [0.0, 0.0]
        sobol.next_int32_sequence()
        assert sobol.last_sequence().tolist() == [0.0, 0.0]
        drawn = sobol.next_sequence().tolist()
        sobol.skip_to(9)
        sobol.next_int32_sequence()
        assert sobol.last_sequence().tolist() == drawn
        assert sobol.next_sequences(0).shape == (0, 2)
        assert sobol.last_sequence().tolist() == drawn

    def test_skip_to(self):
        sobol = SobolRsg(2)
        point = sobol.skip_to(5)
        assert point.dtype == np.uint32 and point.tolist() == [2684354560, 536870912]
        assert sobol.next_int32_sequence().tolist() == [2684354560, 536870912]  # a new generator returns point n
        assert sobol.next_int32_sequence().tolist() == [536870912, 2684354560]
        drawn = SobolRsg(2)
        drawn.next_sequence()
        drawn.skip_to(5)
        assert drawn.next_int32_sequence().tolist() == [536870912, 2684354560]  # point n + 1 after a draw
        natural = SobolRsg(2, use_gray_code=False)
        assert natural.skip_to(5).tolist() == [1610612736, 1610612736]
        assert natural.next_int32_sequence().tolist() == [1610612736, 1610612736]
        assert natural.next_int32_sequence().tolist() == [1610612736, 1610612736]

    def test_seed(self):
        one = SobolRsg(40, seed=1).next_sequences(20)
        assert (SobolRsg(40, seed=4294967297).next_sequences(20) == one).all()
        assert (SobolRsg(40, 0).next_sequences(20) == SobolRsg(40, 0).next_sequences(20)).all()
        with pytest.raises(OverflowError) as error:
            SobolRsg(40, 2**64)
        assert "while processing 'seed'" in notes(error.value)


class TestSobolRefusals:
    @pytest.mark.parametrize("dimension", [0, 21201, 2**64 - 1])
    def test_dimension_range(self, dimension):
        with pytest.raises(zelmar.ZelmarError) as error:
            SobolRsg(dimension)
        assert str(error.value) == f"dimension {dimension} outside [1, 21200]"

    @pytest.mark.parametrize("name", AVAILABLE)
    def test_largest_dimension(self, name):
        sobol = SobolRsg(21200, direction_integers=getattr(DirectionIntegers, name))
        assert sobol.next_sequences(2).shape == (2, 21200)

    @pytest.mark.parametrize("name", UNAVAILABLE)
    def test_sets_this_build_lacks(self, name):
        with pytest.raises(zelmar.ZelmarError) as error:
            SobolRsg(3, direction_integers=getattr(DirectionIntegers, name))
        assert_located(error.value,
                       f"Sobol direction integers {name} are not available in this build; use JoeKuoD6, "
                       "JoeKuoD5, JoeKuoD7, SobolLevitan, SobolLevitanLemieux or Unit")
        # the dimension is checked first
        with pytest.raises(zelmar.ZelmarError) as error:
            SobolRsg(0, direction_integers=getattr(DirectionIntegers, name))
        assert str(error.value) == "dimension 0 outside [1, 21200]"

    @pytest.mark.parametrize(
        "call, parameter, kind",
        [
            (lambda: SobolRsg(2, direction_integers=8), "direction_integers", TypeError),
            (lambda: SobolRsg(2.0), "dimension", TypeError),
            (lambda: SobolRsg(2, use_gray_code=1), "use_gray_code", TypeError),
            (lambda: SobolRsg(2).skip_to(2**32), "n", OverflowError),
            (lambda: SobolRsg(2).skip_to(1.0), "n", TypeError),
            (lambda: SobolRsg(2).next_sequences(-1), "count", OverflowError),
        ],
    )
    def test_conversions(self, call, parameter, kind):
        with pytest.raises(kind) as error:
            call()
        assert f"while processing '{parameter}'" in notes(error.value)

    def test_conversions_come_before_the_range_check(self):
        with pytest.raises(TypeError) as error:
            SobolRsg(0, direction_integers=5)
        assert "while processing 'direction_integers'" in notes(error.value)

    def test_skip_beyond_the_period(self):
        sobol = SobolRsg(2)
        with pytest.raises(zelmar.ZelmarError) as error:
            sobol.skip_to(2**32 - 1)
        assert str(error.value) == "skip exceeds the Sobol sequence period"
        assert sobol.next_sequence().tolist() == [0.5, 0.5]  # unchanged

    def test_end_of_the_period_in_gray_code_order(self):
        sobol = SobolRsg(2)
        assert sobol.skip_to(LAST).tolist() == [1, 4294967295]
        with pytest.raises(zelmar.ZelmarError) as error:
            sobol.next_sequences(2)
        assert str(error.value) == "period exceeded"
        assert sobol.next_int32_sequence().tolist() == [1, 4294967295]
        for draw in (sobol.next_sequence, sobol.next_int32_sequence, lambda: sobol.next_sequences(1)):
            with pytest.raises(zelmar.ZelmarError) as error:
                draw()
            assert str(error.value) == "period exceeded"
        assert sobol.next_sequences(0).shape == (0, 2)
        assert sobol.skip_to(LAST).tolist() == [1, 4294967295]  # the state is still usable

    def test_end_of_the_period_in_natural_order(self):
        sobol = SobolRsg(2, use_gray_code=False)
        assert sobol.skip_to(LAST).tolist() == [4294967295, 1]
        with pytest.raises(zelmar.ZelmarError) as error:
            sobol.next_sequences(3)
        assert str(error.value) == "skip exceeds the Sobol sequence period"
        assert sobol.next_sequences(2).tolist() == [[(2**32 - 1) * 2.0**-32, 2.0**-32]] * 2
        with pytest.raises(zelmar.ZelmarError) as error:
            sobol.next_sequence()
        assert str(error.value) == "skip exceeds the Sobol sequence period"


def scipy_sobol_rows(dimension, m):
    """Rows 1 ... m - 1 of scipy's unscrambled Sobol points as 32-bit integers
    (scipy starts at the origin, which is point -1 of ours)."""
    qmc = pytest.importorskip("scipy.stats.qmc")
    points = qmc.Sobol(dimension, scramble=False, bits=32).random(m)
    return (points * 2.0**32).astype(np.uint64)


class TestAgainstScipy:
    @pytest.mark.parametrize("dimension", [1, 40, 1111, 21200])
    def test_gray_code_points_and_skips(self, dimension):
        m = 64 if dimension < 21200 else 8
        expected = scipy_sobol_rows(dimension, m)
        sobol = SobolRsg(dimension)
        for n in range(m - 1):
            assert (sobol.next_int32_sequence() == expected[n + 1]).all(), n
        qmc = pytest.importorskip("scipy.stats.qmc")
        for n in (5, 37, 1000):
            engine = qmc.Sobol(dimension, scramble=False, bits=32)
            engine.fast_forward(n + 1)
            point = (engine.random(1)[0] * 2.0**32).astype(np.uint64)
            assert (SobolRsg(dimension).skip_to(n) == point).all(), n

    @pytest.mark.parametrize("dimension", [1, 8, 100])
    def test_batches_in_pieces_are_scipys_points(self, dimension):
        # Batches of several lengths from a fresh generator, across its first
        # draw and ten Gray-code rows, give SciPy's rows 1 ... 1023 exactly
        # (SciPy warns unless it draws a power of two).
        expected = scipy_sobol_rows(dimension, 1024)[1:] * 2.0**-32
        sobol = SobolRsg(dimension)
        pieces = [sobol.next_sequences(n) for n in (1, 0, 2, 509, 511)]
        assert (np.concatenate(pieces) == expected).all()
        assert (sobol.last_sequence() == expected[-1]).all()


TABLES = pathlib.Path(__file__).resolve().parents[2] / "library" / "math" / "randomnumbers" / "sobol"


def read_table(name):
    """The committed table: {dimension k: (degree, polynomial encoding, [m_1 ... m_s])}
    for Sobol dimensions k = d - 1 >= 1."""
    rows = {}
    for line in (TABLES / name).read_text().splitlines():
        match = re.fullmatch(r"KS_\w+_ROW\(([\d,]+)\)", line)
        if match:
            d, s, a, *m = map(int, match.group(1).split(","))
            rows[d - 1] = (s, a, m)
    return rows


class MersenneTwister:
    """MT19937 (Matsumoto and Nishimura 1998) with its single-seed
    initialisation, written out from the paper."""

    def __init__(self, seed):
        self.state = [seed & 0xFFFFFFFF]
        for i in range(1, 624):
            previous = self.state[-1]
            self.state.append((1812433253 * (previous ^ (previous >> 30)) + i) & 0xFFFFFFFF)
        self.index = 624

    def next_word(self):
        if self.index == 624:
            mt = self.state
            for i in range(624):
                y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7FFFFFFF)
                mt[i] = mt[(i + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            self.index = 0
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        return y ^ (y >> 18)

    def next_real(self):
        return (self.next_word() + 0.5) * 2.0**-32


def random_m(degree, twister):
    """Initial numbers of a dimension past a table: each m_l the first odd
    trunc(u 2^l) of the uniforms u that the twister, shared by every such
    dimension in turn, draws next."""
    m = []
    for l in range(1, degree + 1):
        while True:
            value = int(min(twister.next_real() * 2.0**l, 4294967295.0))
            if value % 2:
                m.append(value)
                break
    return m


def direction_numbers(degree, encoding, m):
    """The 32 direction integers v_j = m_(j+1) 2^(31-j) of a dimension, by
    Sobol's recurrence on the m values themselves:
    m_l = 2 a_1 m_(l-1) ^ 4 a_2 m_(l-2) ^ ... ^ 2^(s-1) a_(s-1) m_(l-s+1) ^ 2^s m_(l-s) ^ m_(l-s)."""
    m = list(m)
    a = [(encoding >> (degree - 1 - j)) & 1 for j in range(1, degree)]  # a_1 ... a_(s-1)
    for l in range(degree + 1, 33):
        value = (m[l - degree - 1] << degree) ^ m[l - degree - 1]
        for j in range(1, degree):
            if a[j - 1]:
                value ^= m[l - j - 1] << j
        m.append(value)
    return [m[j] << (31 - j) for j in range(32)]


def point(directions, n, gray):
    """Coordinate of point n (n >= 0): the XOR of the direction integers over
    the bits of N = n + 1, or of its Gray code N ^ (N >> 1)."""
    bits = (n + 1) ^ ((n + 1) >> 1) if gray else n + 1
    value = 0
    for j in range(32):
        if bits >> j & 1:
            value ^= directions[j]
    return value


# Each set with its table, its size T (dimensions 1 ... T - 1 tabulated), and
# the polynomial of dimension T, the first one past the table: the fourth of
# Sobol and Levitan's degree-8 list (14, 56, 21, 22, ...) for their set, and
# otherwise the D6 table's row of that dimension: the D5 and D7 tables share
# its polynomial column, and Lemieux's set, past the 51 dimensions of Sobol
# and Levitan's order, walks the standard lists from where D6 stands.
PUBLISHED = [
    ("SobolLevitan", "sobol-levitan.39.inc", 40, (8, 22)),
    ("SobolLevitanLemieux", "sobol-levitan-lemieux.359.inc", 360, None),
    ("JoeKuoD5", "new-joe-kuo-5.1999.inc", 2000, None),
    ("JoeKuoD7", "new-joe-kuo-7.1899.inc", 1900, None),
]
# Dimensions 40 ... 51 keep Sobol and Levitan's degree-8 order; 52 continues
# the standard list at index 15 (122), 53 takes the first of degree 9 (8).
ALTERNATIVE_TAIL = [(8, a) for a in (22, 38, 47, 49, 50, 52, 67, 70, 84, 97, 103, 115)] + [(8, 122), (9, 8)]


class TestPublishedDirectionIntegers:
    @pytest.mark.parametrize("name, table, size, next_polynomial", PUBLISHED)
    def test_table_integrity(self, name, table, size, next_polynomial):
        rows = read_table(table)
        assert sorted(rows) == list(range(1, size))
        values = [m for _, _, ms in rows.values() for m in ms]
        assert len(values) == {"SobolLevitan": 233, "SobolLevitanLemieux": 3581, "JoeKuoD5": 25802,
                               "JoeKuoD7": 24302}[name]
        for k, (s, _, m) in rows.items():
            assert len(m) == s and all(v % 2 == 1 and v < 2**l for l, v in enumerate(m, start=1)), k
        if name == "SobolLevitanLemieux":
            # It extends Sobol and Levitan's table, keeps their order up to
            # dimension 51, and from 52 on takes the standard lists' (the D6
            # table's) polynomials.
            levitan = read_table("sobol-levitan.39.inc")
            assert [rows[k] for k in range(1, 40)] == [levitan[k] for k in range(1, 40)]
            assert [rows[k][:2] for k in range(40, 54)] == ALTERNATIVE_TAIL
            d6 = read_table("new-joe-kuo-6.21201.inc")
            assert all(rows[k][:2] == d6[k][:2] for k in range(52, size))

    @pytest.mark.parametrize("gray", [True, False])
    @pytest.mark.parametrize("seed", [0, 2**32 + 7])
    @pytest.mark.parametrize("name, table, size, next_polynomial", PUBLISHED)
    def test_points_by_the_recurrence(self, name, table, size, next_polynomial, seed, gray):
        rows = read_table(table)
        if next_polynomial is None:
            degree, encoding, _ = read_table("new-joe-kuo-6.21201.inc")[size]
        else:
            degree, encoding = next_polynomial
        rows[size] = (degree, encoding, random_m(degree, MersenneTwister(seed & 0xFFFFFFFF)))
        # Indices 0 ... 2, 38 ... 41, 50 ... 52 (the end of Sobol and
        # Levitan's order), the last two tabulated ones and the first random
        # one, T.
        checked = sorted(k for k in {0, 1, 2, 38, 39, 40, 41, 50, 51, 52, size - 2, size - 1, size} if k <= size)
        directions = {k: direction_numbers(*rows[k]) if k else [1 << (31 - j) for j in range(32)] for k in checked}

        sobol = SobolRsg(size + 1, seed, getattr(DirectionIntegers, name), gray)
        drawn = sobol.next_sequences(70)[:, checked]
        indices = list(range(70)) if gray else [0] + list(range(69))  # natural order gives point 0 twice
        expected = [[point(directions[k], n, gray) * 2.0**-32 for k in checked] for n in indices]
        assert drawn.tolist() == expected
        for n in (1000, 123456789, 2**32 - 2):
            skipped = SobolRsg(size + 1, seed, getattr(DirectionIntegers, name), gray).skip_to(n)
            assert skipped[checked].tolist() == [point(directions[k], n, gray) for k in checked], n


    @pytest.mark.parametrize("name, table, size, past", [("SobolLevitan", "sobol-levitan.39.inc", 40,
                                                             ALTERNATIVE_TAIL),
                                                            ("SobolLevitanLemieux", "sobol-levitan-lemieux.359.inc",
                                                             360, None),
                                                            ("JoeKuoD5", "new-joe-kuo-5.1999.inc", 2000, None),
                                                            ("JoeKuoD7", "new-joe-kuo-7.1899.inc", 1900, None)])
    def test_every_dimension_past_the_table_draws_from_one_stream(self, name, table, size, past):
        # The random initial numbers of dimensions T, T + 1, ... come from one
        # Mersenne Twister in increasing dimension, m_1 ... m_s each.
        if past is None:
            d6 = read_table("new-joe-kuo-6.21201.inc")
            past = [d6[k][:2] for k in range(size, size + 6)]
        rows = read_table(table)
        twister = MersenneTwister(77)
        for k, (degree, encoding) in enumerate(past, start=size):
            rows[k] = (degree, encoding, random_m(degree, twister))
        dimension = size + len(past)
        checked = list(range(size - 1, dimension))
        directions = {k: direction_numbers(*rows[k]) for k in checked}
        for gray in (True, False):
            sobol = SobolRsg(dimension, 77, getattr(DirectionIntegers, name), gray)
            for n in (0, 1, 2, 5, 1000, 2**32 - 2):
                assert sobol.skip_to(n)[checked].tolist() == [point(directions[k], n, gray) for k in checked], n


class TestDirectionIntegers:
    def test_members(self):
        for value, name in enumerate(MEMBERS):
            member = getattr(DirectionIntegers, name)
            assert repr(member) == f"DirectionIntegers.{name}"
            assert int(member) == value and member == value and member != value + 1
            assert member is getattr(DirectionIntegers, name)
        assert DirectionIntegers.Kuo2 == 8 and int(DirectionIntegers.Kuo2) == 8
        assert DirectionIntegers.Kuo2 != DirectionIntegers.Kuo3

    def test_no_hash_order_or_constructor(self):
        with pytest.raises(TypeError):
            hash(DirectionIntegers.Unit)
        with pytest.raises(TypeError):
            DirectionIntegers.Unit < DirectionIntegers.Kuo
        with pytest.raises(TypeError):
            DirectionIntegers(5)

    def test_members_work_on_any_thread(self):
        outcome = run_in_thread(lambda: (repr(DirectionIntegers.JoeKuoD6), int(DirectionIntegers.JoeKuoD6)))
        assert outcome["value"] == ("DirectionIntegers.JoeKuoD6", 5)


QUARTILE = 0.6744897502234225  # Acklam's value at 0.75; the true quartile is 0.6744897501960817


class TestGaussianLowDiscrepancy:
    def test_first_rows(self):
        generator = GaussianLowDiscrepancySequenceGenerator(SobolRsg(2))
        assert generator.last_sequence().tolist() == [0.0, 0.0]
        assert generator.next_sequence().tolist() == [0.0, 0.0]
        second = generator.next_sequence().tolist()
        assert second == [QUARTILE, -QUARTILE]
        assert QUARTILE == pytest.approx(0.6744897501960817, rel=1.2e-9)
        assert generator.dimension() == 2

    def test_natural_order_starts_with_two_zero_rows(self):
        generator = GaussianLowDiscrepancySequenceGenerator(SobolRsg(3, use_gray_code=False))
        assert generator.next_sequences(2).tolist() == [[0.0] * 3] * 2

    def test_continues_from_the_copied_state(self):
        sobol = SobolRsg(2)
        sobol.next_sequence()
        generator = GaussianLowDiscrepancySequenceGenerator(sobol)
        assert generator.next_sequence().tolist() == [QUARTILE, -QUARTILE]  # sobol's next point, (0.75, 0.25)
        sobol.next_sequences(5)  # neither object moves the other
        expected = GaussianLowDiscrepancySequenceGenerator(SobolRsg(2)).next_sequences(4)
        assert generator.next_sequence().tolist() == expected[2].tolist()
        assert sobol.next_sequence().tolist() == SobolRsg(2).next_sequences(7)[6].tolist()

    def test_batch_equals_single_draws(self):
        batch = GaussianLowDiscrepancySequenceGenerator(SobolRsg(9)).next_sequences(100)
        assert batch.shape == (100, 9) and batch.dtype == np.float64
        singles = GaussianLowDiscrepancySequenceGenerator(SobolRsg(9))
        assert batch.tolist() == [singles.next_sequence().tolist() for _ in range(100)]
        assert singles.last_sequence().tolist() == batch[-1].tolist()
        assert singles.next_sequences(0).shape == (0, 9)

    def test_end_of_the_period(self):
        sobol = SobolRsg(2)
        sobol.skip_to(LAST)
        generator = GaussianLowDiscrepancySequenceGenerator(sobol)
        with pytest.raises(zelmar.ZelmarError) as error:
            generator.next_sequences(2)
        assert str(error.value) == "period exceeded"
        generator.next_sequence()
        with pytest.raises(zelmar.ZelmarError) as error:
            generator.next_sequence()
        assert str(error.value) == "period exceeded"

    def test_rsg_must_be_a_sobol_generator(self):
        with pytest.raises(TypeError) as error:
            GaussianLowDiscrepancySequenceGenerator(HaltonRsg(2))
        assert "while processing 'rsg'" in notes(error.value)


class TestHalton:
    def test_dimension_3(self):
        rows = HaltonRsg(3).next_sequences(4).tolist()
        assert rows == [[0.5, 1 / 3, 0.2], [0.25, 2 / 3, 0.4], [0.75, 1 / 9, 0.6000000000000001],
                        [0.125, 4 / 9, 0.8]]

    def test_dimension_1_single_draws(self):
        halton = HaltonRsg(1)
        assert halton.last_sequence().tolist() == [0.0]
        assert [halton.next_sequence().tolist() for _ in range(5)] == [[0.5], [0.25], [0.75], [0.125], [0.625]]
        assert halton.last_sequence().tolist() == [0.625]
        assert halton.dimension() == 1

    def test_empty_batch_advances_nothing(self):
        halton = HaltonRsg(2)
        assert halton.next_sequences(0).shape == (0, 2)
        assert halton.next_sequence().tolist() == [0.5, 1 / 3]

    def test_refusals(self):
        with pytest.raises(zelmar.ZelmarError) as error:
            HaltonRsg(0)
        assert_located(error.value, "dimensionality must be greater than 0")
        with pytest.raises(zelmar.ZelmarError) as error:
            HaltonRsg(100001)
        assert_located(error.value, "dimensionality must not exceed 100000: 100001 given")
        with pytest.raises(TypeError) as error:
            HaltonRsg(1.0)
        assert "while processing 'dimension'" in notes(error.value)


@pytest.mark.parametrize(
    "make, type_path",
    [
        (lambda: SobolRsg(2), "zelmar::sobolrsg::PySobolRsg"),
        (lambda: GaussianLowDiscrepancySequenceGenerator(SobolRsg(2)),
         "zelmar::sobolrsg::PyGaussianLowDiscrepancySequenceGenerator"),
        (lambda: HaltonRsg(2), "zelmar::haltonrsg::PyHaltonRsg"),
    ],
)
def test_generators_are_bound_to_their_thread(make, type_path):
    generator = make()
    outcome = run_in_thread(generator.next_sequence)
    assert type(outcome.get("error")) is zelmar.ZelmarStop
    assert str(outcome["error"]) == f"{type_path} is unsendable, but sent to another thread"
