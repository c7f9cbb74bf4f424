/*
 * Wraps a Sobol generator as a weighted uniform sequence source. Construction checks the dimension
 * before building Joe-Kuo D6 points. Each draw copies the Sobol point into the held sequence with
 * weight 1, and the Gaussian policy generator is instantiated here.
 */
#include "math/randomnumbers/lowdiscrepancy.hpp"

#include <algorithm>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

SobolRsg checked_sobol(std::size_t dimension) {
    // The check runs before SobolRsg is built, so an out-of-range dimension raises the error from
    // here.
    KS_REQUIRE(dimension > 0 && dimension <= SobolRsg::max_dimension, "unsupported Sobol dimension {}", dimension);
    return SobolRsg(dimension, 0, DirectionIntegers::JoeKuoD6, true);
}

}  // namespace

template class InverseCumulativeRsg<LowDiscrepancy, InverseCumulativeNormal>;

LowDiscrepancy::LowDiscrepancy(std::size_t dimension, std::uint32_t /*seed*/)
    : LowDiscrepancy(checked_sobol(dimension)) {}

LowDiscrepancy::LowDiscrepancy(SobolRsg&& sobol)
    : sobol_(std::move(sobol)), sequence_{sequence_buffer(sobol_.dimension()), 1.0} {}

LowDiscrepancy LowDiscrepancy::from_sobol(SobolRsg sobol) { return LowDiscrepancy(std::move(sobol)); }

LowDiscrepancy::rsg_type LowDiscrepancy::make_sequence_generator(std::size_t dimension, std::uint32_t seed) {
    return rsg_type(dimension, seed);
}

const LowDiscrepancy::sample_type& LowDiscrepancy::next_sequence() {
    const auto point = sobol_.next_sequence();
    std::copy(point.begin(), point.end(), sequence_.value.begin());
    sequence_.weight = 1.0;
    return sequence_;
}

void LowDiscrepancy::next_sequences(double* out, std::uint64_t count) {
    // A count of 0 leaves the held sequence untouched.
    if (count == 0) return;
    sobol_.next_sequences(out, count);
    // The last row is re-read from the generator so that last_sequence matches it.
    const auto point = sobol_.last_sequence();
    std::copy(point.begin(), point.end(), sequence_.value.begin());
    sequence_.weight = 1.0;
}

}  // namespace kestrone
