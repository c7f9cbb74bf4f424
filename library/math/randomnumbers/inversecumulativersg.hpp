#pragma once
// A sequence generator that maps every entry of a uniform generator's
// sequences through an inverse cumulative distribution: normal for the Monte
// Carlo policies, Poisson for the Poisson sequences.
//
// USG: a uniform sequence generator with next_sequence() returning a
// Sample<std::vector<double>> and dimension(). IC: the inverse, with
// value(x) and `static constexpr bool may_fail`. A mapping that cannot fail is
// written in place into the generator's own sequence; one that can is written
// into a second buffer, made at construction, which replaces the current
// sequence only when every entry has mapped, so that a failure leaves the
// current sequence as it was. No draw allocates.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/randomnumbers/randomsequencegenerator.hpp"
#include "methods/montecarlo/sample.hpp"

namespace kestrone {

template <class USG, class IC>
class InverseCumulativeRsg {
  public:
    using sample_type = Sample<std::vector<double>>;

    // Builds the uniform generator from (dimension, seed), passing its errors
    // on, then the inverse from `inverse_args` (after the uniform generator,
    // so a seed is drawn before a bad parameter is refused), then the buffers.
    template <class... InverseArgs>
    InverseCumulativeRsg(std::size_t dimension, std::uint32_t seed, InverseArgs&&... inverse_args)
        : uniform_(dimension, seed), inverse_(std::forward<InverseArgs>(inverse_args)...) {
        allocate();
    }

    // Around a copy of `uniform`, which continues from its current state.
    explicit InverseCumulativeRsg(const USG& uniform, IC inverse = IC()) : uniform_(uniform), inverse_(inverse) {
        allocate();
    }

    // The uniform generator's next sequence mapped entry by entry. With a
    // mapping that can fail, a failure passes on, the uniforms stay consumed
    // and the current sequence is left unchanged.
    const sample_type& next_sequence() {
        const auto& uniform = uniform_.next_sequence();
        const double* u = uniform.value.data();
        const std::size_t n = sequence_.value.size();
        if constexpr (IC::may_fail) {
            double* out = scratch_.data();
            for (std::size_t i = 0; i < n; ++i) out[i] = inverse_.value(u[i]);
            sequence_.value.swap(scratch_);
        } else {
            double* out = sequence_.value.data();
            for (std::size_t i = 0; i < n; ++i) out[i] = inverse_.value(u[i]);
        }
        sequence_.weight = uniform.weight;
        return sequence_;
    }

    // The next `count` sequences into consecutive rows of `out` (count x
    // dimension values), each as next_sequence gives it: the uniforms of all
    // first, then their mapping, in one pass each. The last is kept as
    // last_sequence. For mappings that cannot fail, over uniform generators
    // with batches of weight 1.
    void next_sequences(double* out, std::uint64_t count)
        requires(!IC::may_fail && requires(USG& usg, double* p, std::uint64_t n) { usg.next_sequences(p, n); });

    // The sequences that can still be drawn, for uniform generators whose
    // period can end.
    std::uint64_t draws_left() const noexcept
        requires requires(const USG& usg) { usg.draws_left(); }
    {
        return uniform_.draws_left();
    }

    // Zeros with weight 1 before the first successful draw.
    const sample_type& last_sequence() const noexcept { return sequence_; }
    std::size_t dimension() const noexcept { return sequence_.value.size(); }
    const USG& uniform_generator() const noexcept { return uniform_; }
    const IC& inverse_cumulative() const noexcept { return inverse_; }

  private:
    struct NoScratch {};

    void allocate() {
        sequence_ = sample_type{sequence_buffer(uniform_.dimension()), 1.0};
        if constexpr (IC::may_fail) scratch_ = sequence_buffer(uniform_.dimension());
    }

    USG uniform_;
    IC inverse_;
    sample_type sequence_{{}, 1.0};
    [[no_unique_address]] std::conditional_t<IC::may_fail, std::vector<double>, NoScratch> scratch_;
};

template <class USG, class IC>
void InverseCumulativeRsg<USG, IC>::next_sequences(double* out, std::uint64_t count)
    requires(!IC::may_fail && requires(USG& usg, double* p, std::uint64_t n) { usg.next_sequences(p, n); })
{
    if (count == 0) return;
    uniform_.next_sequences(out, count);
    // count x dimension fits in memory: the caller holds that many values.
    const std::size_t n = static_cast<std::size_t>(count) * sequence_.value.size();
    if constexpr (requires { inverse_.values(out, n); })
        inverse_.values(out, n);
    else
        for (std::size_t i = 0; i < n; ++i) out[i] = inverse_.value(out[i]);
    std::copy(out + n - sequence_.value.size(), out + n, sequence_.value.begin());
    sequence_.weight = 1.0;
}

}  // namespace kestrone
