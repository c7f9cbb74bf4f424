#include "math/randomnumbers/sobolrsg.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "errors.hpp"

namespace kestrone {

namespace {

constexpr std::uint32_t last_point = 0xFFFFFFFEu;  // 2^32 - 2

// The draws' inner loops, in blocks of a fixed width so that an -O2 build
// vectorises them whatever the dimension; the point, the rows and the sample
// never overlap.
constexpr std::size_t block = 8;

void xor_row(std::uint32_t* __restrict point, const std::uint32_t* __restrict row, std::size_t n) noexcept {
    std::size_t k = 0;
    for (; k + block <= n; k += block)
        for (std::size_t j = 0; j < block; ++j) point[k + j] ^= row[k + j];
    for (; k < n; ++k) point[k] ^= row[k];
}

// u 2^-32, through (u - 2^31) as a signed word, the conversion the vector
// units have; every step is exact, so the result is the same to the last bit.
inline double scaled(std::uint32_t u) noexcept {
    const auto centred = static_cast<std::int32_t>(u ^ 0x80000000u);
    return (static_cast<double>(centred) + 2147483648.0) * 0x1p-32;
}

void to_unit_interval(const std::uint32_t* __restrict point, double* __restrict sample, std::size_t n) noexcept {
    std::size_t k = 0;
    for (; k + block <= n; k += block)
        for (std::size_t j = 0; j < block; ++j) sample[k + j] = scaled(point[k + j]);
    for (; k < n; ++k) sample[k] = scaled(point[k]);
}

// One Gray-code step and its float point in one pass.
void xor_row_to_unit_interval(std::uint32_t* __restrict point, const std::uint32_t* __restrict row,
                              double* __restrict sample, std::size_t n) noexcept {
    std::size_t k = 0;
    for (; k + block <= n; k += block)
        for (std::size_t j = 0; j < block; ++j) sample[k + j] = scaled(point[k + j] ^= row[k + j]);
    for (; k < n; ++k) sample[k] = scaled(point[k] ^= row[k]);
}

}  // namespace

bool SobolRsg::is_available(DirectionIntegers direction_integers) noexcept {
    return sobol::is_available(direction_integers);
}

SobolRsg::SobolRsg(std::size_t dimension, std::uint64_t seed, DirectionIntegers direction_integers,
                   bool use_gray_code)
    : dimension_(dimension), use_gray_code_(use_gray_code) {
    KS_STOP_UNLESS(dimension > 0, "dimensionality must be greater than 0");
    KS_STOP_UNLESS(dimension <= max_dimension,
                   "dimensionality {} exceeds the number of available primitive polynomials modulo two ({})",
                   dimension, max_dimension);
    KS_REQUIRE(is_available(direction_integers),
               "Sobol direction integers {} are not available in this build; use JoeKuoD6, JoeKuoD5, "
               "JoeKuoD7, SobolLevitan, SobolLevitanLemieux or Unit",
               direction_integers);

    const auto& table = sobol::initial_value_table(direction_integers);
    const bool unit = direction_integers == DirectionIntegers::Unit;
    const auto polynomials = sobol::polynomial_walk(dimension, table.ordering);

    // Random initial values for the dimensions past the table, drawn in one
    // stream in increasing dimension.
    std::vector<std::uint32_t> random_values;
    if (!unit && dimension > table.table_size) {
        std::vector<std::uint32_t> degrees;
        for (std::size_t k = table.table_size; k < dimension; ++k) degrees.push_back(polynomials[k].degree);
        random_values = sobol::random_initial_values(degrees, seed);
    }
    std::size_t next_random = 0;

    directions_.assign(bits * dimension, 0u);
    for (std::size_t j = 0; j < bits; ++j) directions_[j * dimension] = 1u << (bits - 1 - j);

    std::array<std::uint32_t, bits> v{};
    for (std::size_t k = 1; k < dimension; ++k) {
        const std::uint32_t g = polynomials[k].degree;
        const std::uint32_t p = polynomials[k].encoding;
        const std::uint32_t* tabulated = nullptr;
        if (!unit && k < table.table_size) {
            KS_STOP_UNLESS(table.offsets[k] - table.offsets[k - 1] == g,
                           "Sobol table row {} does not match its polynomial's degree {}", k, g);
            tabulated = table.values.data() + table.offsets[k - 1];
        }
        for (std::uint32_t l = 1; l <= g; ++l) {
            const std::uint32_t m = unit ? 1u : tabulated != nullptr ? tabulated[l - 1] : random_values[next_random++];
            v[l - 1] = m << (bits - l);
        }
        // Bratley and Fox (1988): v_l = v_(l-g) XOR v_(l-g) >> g XOR the
        // v_(l-j) whose coefficient a_j is 1.
        for (std::uint32_t l = g; l < bits; ++l) {
            const std::uint32_t w = v[l - g];
            std::uint32_t x = w ^ (w >> g);
            for (std::uint32_t j = 1; j < g; ++j)
                if ((p >> (g - 1 - j)) & 1u) x ^= v[l - j];
            v[l] = x;
        }
        for (std::size_t j = 0; j < bits; ++j) directions_[j * dimension + k] = v[j];
    }

    integer_.assign(dimension, use_gray_code ? 1u << (bits - 1) : 0u);
    sample_.assign(dimension, 0.0);
}

std::span<const std::uint32_t> SobolRsg::next_int32_sequence() {
    if (!use_gray_code_) {
        skip_to(counter_);
        if (first_draw_)
            first_draw_ = false;
        else
            ++counter_;
        return integer_;
    }
    if (first_draw_) {
        first_draw_ = false;
        return integer_;
    }
    // The point after 2^32 - 2 would need a 33rd row.
    if (counter_ >= last_point) KS_STOP("period exceeded");
    ++counter_;
    xor_row(integer_.data(), directions_.data() + std::countr_one(counter_) * dimension_, dimension_);
    return integer_;
}

std::span<const double> SobolRsg::next_sequence() {
    to_unit_interval(next_int32_sequence().data(), sample_.data(), dimension_);
    return sample_;
}

void SobolRsg::next_sequences(double* out, std::uint64_t count) {
    if (count == 0) return;
    if (draws_left() < count) {
        if (use_gray_code_) KS_STOP("period exceeded");
        KS_STOP("skip exceeds the Sobol sequence period");
    }
    const std::size_t n = dimension_;
    double* row = out;
    std::uint64_t i = 0;
    if (use_gray_code_) {
        if (first_draw_) {
            first_draw_ = false;
            to_unit_interval(integer_.data(), row, n);
            row += n;
            ++i;
        }
        std::uint32_t* point = integer_.data();
        const std::uint32_t* directions = directions_.data();
        if (n == 1) {
            // One word: the point stays in a register.
            std::uint32_t word = point[0];
            for (; i < count; ++i) {
                ++counter_;
                word ^= directions[std::countr_one(counter_)];
                *row++ = scaled(word);
            }
            point[0] = word;
        } else {
            for (; i < count; ++i, row += n) {
                ++counter_;
                xor_row_to_unit_interval(point, directions + std::countr_one(counter_) * n, row, n);
            }
        }
    } else {
        for (; i < count; ++i, row += n) to_unit_interval(next_int32_sequence().data(), row, n);
    }
    std::copy(row - n, row, sample_.begin());
}

std::span<const std::uint32_t> SobolRsg::skip_to(std::uint32_t n) {
    if (n > last_point) KS_STOP("skip exceeds the Sobol sequence period");
    const std::uint32_t big_n = n + 1;
    const std::uint32_t bits_set = use_gray_code_ ? big_n ^ (big_n >> 1) : big_n;
    std::fill(integer_.begin(), integer_.end(), 0u);
    // bit_width(N) = floor(log2 N) + 1 rows cover every bit of N and of its
    // Gray code.
    const int rows = std::bit_width(big_n);
    for (int j = 0; j < rows; ++j) {
        if (((bits_set >> j) & 1u) == 0) continue;
        xor_row(integer_.data(), directions_.data() + static_cast<std::size_t>(j) * dimension_, dimension_);
    }
    counter_ = n;
    return integer_;
}

std::uint64_t SobolRsg::draws_left() const noexcept {
    // Gray code: each draw after the first advances the counter, up to
    // 2^32 - 2. Natural order: each draw recomputes the point at the counter,
    // which may reach 2^32 - 2, and the first draw does not advance it.
    const std::uint64_t first = first_draw_ ? 1 : 0;
    const std::uint64_t limit = use_gray_code_ ? last_point : std::uint64_t{last_point} + 1;
    return first + (limit > counter_ ? limit - counter_ : 0);
}

}  // namespace kestrone
