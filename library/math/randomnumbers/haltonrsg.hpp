#pragma once
// The Halton low-discrepancy sequence (Halton 1960, "On the efficiency of
// certain quasi-random sequences of points in evaluating multi-dimensional
// integrals", Numerische Mathematik 2): draw m, counted from 1, is in
// dimension i the radical inverse of m in the i-th prime base.
//
// No random start and no shift: the sequence is fixed by the dimension. The
// generator is a plain value; a copy continues independently.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrone {

class HaltonRsg {
  public:
    // Finding the bases by trial division and holding the point grow with the
    // dimension; beyond this the construction is refused rather than left to
    // run out of time or memory. Halton points lose their uniformity long
    // before it anyway.
    static constexpr std::size_t max_dimension = 100'000;

    // The first `dimension` primes as bases and the draw counter at 0.
    // Throws when the dimension is 0 or above `max_dimension`.
    explicit HaltonRsg(std::size_t dimension);

    // Advances the counter and returns the new point, every coordinate in
    // (0, 1). The view is valid until the next draw; no allocation.
    std::span<const double> next_sequence();
    // The current point: zeros before the first draw.
    std::span<const double> last_sequence() const noexcept { return sample_; }

    std::size_t dimension() const noexcept { return bases_.size(); }
    const std::vector<std::uint64_t>& bases() const noexcept { return bases_; }
    // The number of draws made so far.
    std::uint64_t counter() const noexcept { return counter_; }

    // The radical inverse of m in base b, digit by digit, least significant
    // first, each weight the previous one divided by b: the order of the
    // floating-point operations fixes the result to the last bit.
    static double radical_inverse(std::uint64_t m, std::uint64_t base) noexcept {
        double weight = 1.0;
        double sum = 0.0;
        for (;;) {
            weight = weight / static_cast<double>(base);
            const double digit_term = static_cast<double>(m % base) * weight;
            sum = sum + digit_term;
            if (m < base) return sum;
            m /= base;
        }
    }

  private:
    std::vector<std::uint64_t> bases_;
    std::vector<double> sample_;
    std::uint64_t counter_ = 0;
};

}  // namespace kestrone
