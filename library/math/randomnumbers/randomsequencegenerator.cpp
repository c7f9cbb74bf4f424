/*
 * Builds the uniform sequence generator of a fixed dimension. The seed constructor wraps a
 * Mersenne Twister made from the seed and delegates to the private constructor, which checks the
 * dimension and sizes the kept buffer. next_sequences fills a caller's block in one call and
 * copies its final row into the kept sequence.
 */
#include "math/randomnumbers/randomsequencegenerator.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "errors.hpp"

namespace kestrone {

// A dimension above PTRDIFF_MAX / sizeof(double) is rejected before any allocation is tried;
// bad_alloc and length_error from the vector itself are reported with the same message.
std::vector<double> sequence_buffer(std::size_t dimension) {
    KS_REQUIRE(dimension <= static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double),
               "cannot allocate a sequence of dimension {}", dimension);
    try {
        return std::vector<double>(dimension, 0.0);
    } catch (const std::bad_alloc&) {
        KS_FAIL("cannot allocate a sequence of dimension {}", dimension);
    } catch (const std::length_error&) {
        KS_FAIL("cannot allocate a sequence of dimension {}", dimension);
    }
}

void RandomSequenceGenerator::next_sequences(double* out, std::uint64_t count) noexcept {
    if (count == 0) return;
    // count x dimension fits in memory: the caller holds that many values.
    const std::size_t values = static_cast<std::size_t>(count) * dimension_;
    rng_.next_reals({out, values});
    // The last row starts at values - dimension_ and becomes the kept sequence; the early return
    // for count 0 keeps this start from pointing before out.
    std::copy(out + values - dimension_, out + values, sequence_.value.begin());
    sequence_.weight = 1.0;
}

RandomSequenceGenerator::RandomSequenceGenerator(std::size_t dimension, std::uint32_t seed)
    : RandomSequenceGenerator(dimension, MersenneTwisterUniformRng(seed)) {}

RandomSequenceGenerator RandomSequenceGenerator::from_rng(std::size_t dimension,
                                                          const MersenneTwisterUniformRng& rng) {
    return RandomSequenceGenerator(dimension, rng);
}

RandomSequenceGenerator::RandomSequenceGenerator(std::size_t dimension, const MersenneTwisterUniformRng& rng)
    : sequence_{{}, 1.0}, dimension_(dimension), rng_(rng) {
    KS_REQUIRE(dimension > 0, "dimensionality must be greater than 0");
    sequence_.value = sequence_buffer(dimension);
}

}  // namespace kestrone
