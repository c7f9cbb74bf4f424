#pragma once
// The uniform source of the low-discrepancy Monte Carlo policy: Sobol points
// in Gray-code order with the Joe-Kuo D6 direction numbers, copied into a
// weighted sequence. The policy itself is `rsg_type`, Gaussian sequences
// mapped from these points, built by `make_sequence_generator`.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/distributions/normaldistribution.hpp"
#include "math/randomnumbers/inversecumulativersg.hpp"
#include "math/randomnumbers/sobolrsg.hpp"
#include "methods/montecarlo/sample.hpp"

namespace kestrone {

class LowDiscrepancy {
  public:
    using sample_type = Sample<std::vector<double>>;
    using rsg_type = InverseCumulativeRsg<LowDiscrepancy, InverseCumulativeNormal>;

    // Dimensions 1 ... 21200, else a KestroneError. Joe-Kuo D6 covers every
    // dimension, so the seed has no effect: it is kept for the shape the
    // pseudo-random policy shares.
    LowDiscrepancy(std::size_t dimension, std::uint32_t seed);
    // Around `sobol` in whatever state it is: the next draw is the one it
    // would have made next.
    static LowDiscrepancy from_sobol(SobolRsg sobol);

    // The policy's generator: standard Gaussian sequences from Sobol points.
    static rsg_type make_sequence_generator(std::size_t dimension, std::uint32_t seed);

    // The next Sobol point, weight 1; the view stays valid until the next
    // draw. No allocation.
    const sample_type& next_sequence();
    // The next `count` points into consecutive rows of `out` (count x
    // dimension values), each as next_sequence gives it, weight 1; the last
    // is kept as last_sequence. Stops as next_sequence, before drawing
    // anything, when the period cannot give them all.
    void next_sequences(double* out, std::uint64_t count);
    // The points that can still be drawn.
    std::uint64_t draws_left() const noexcept { return sobol_.draws_left(); }
    // Zeros with weight 1 before the first draw.
    const sample_type& last_sequence() const noexcept { return sequence_; }
    std::size_t dimension() const noexcept { return sobol_.dimension(); }
    const SobolRsg& sobol() const noexcept { return sobol_; }

  private:
    explicit LowDiscrepancy(SobolRsg&& sobol);

    SobolRsg sobol_;
    sample_type sequence_;
};

extern template class InverseCumulativeRsg<LowDiscrepancy, InverseCumulativeNormal>;

}  // namespace kestrone
