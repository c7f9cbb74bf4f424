#pragma once
// Paths of a one-factor process from Gaussian sequences: one sequence per
// path, its numbers the standard-normal draws of the steps in time order
// (the direct construction; a Brownian bridge is refused), and the antithetic
// partner of the last path from the same sequence negated.
//
// GSG: a Gaussian sequence generator (`next_sequence`, `last_sequence`,
// `dimension`, handing out a Sample<std::vector<double>>), held by value.
// Process: the process class; with a final class (BlackScholesProcess) the
// steps are direct calls over terms taken once (pathsteps.hpp), with the
// interface every step is a virtual `evolve`.
//
// The generator owns one path and hands it out by reference, valid until the
// next draw: after construction, drawing allocates nothing (over the
// Black-Scholes process; `evolve` of another process may). A failed step ends
// the draw with its error; the sequence generator has advanced all the same.
//
// An owner that never looks at the sequence generator (the simulation loop)
// may let it draw ahead: the Gaussian sequences of a block of paths are then
// drawn at once, stage by stage (all uniforms, then all their inverses), which
// keeps the processor's pipelines full where one path at a time leaves them
// waiting on each number's chain of operations. The paths are the same, bit
// for bit; only `generator()` shows the state after the block's last
// sequence instead of the current path's.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "math/timegrid.hpp"
#include "methods/montecarlo/path.hpp"
#include "methods/montecarlo/pathsteps.hpp"
#include "methods/montecarlo/sample.hpp"

namespace kestrone {

namespace detail {
// "brownian bridge path generation is not supported; only the direct-copy
// variant is available", then "sequence generator dimensionality ({}) !=
// timeSteps ({})".
void check_path_generator(bool brownian_bridge, std::size_t dimension, std::size_t times);
// "no path drawn yet: the antithetic partner negates the last sequence".
[[noreturn]] void fail_antithetic_first();

// The sequence of a draw: the next one for a regular draw (which sets
// `drawn`), the last one for an antithetic draw, refused before any regular
// draw.
template <class GSG>
const auto& draw_sequence(GSG& generator, bool antithetic, bool& drawn) {
    if (!antithetic) {
        const auto& sequence = generator.next_sequence();
        drawn = true;
        return sequence;
    }
    if (!drawn) fail_antithetic_first();
    return generator.last_sequence();
}
}  // namespace detail

template <class GSG, class Process>
class PathGenerator {
  public:
    using sample_type = Sample<Path>;

    // The grid needs one time more than the generator has dimensions.
    PathGenerator(std::shared_ptr<Process> process, TimeGrid time_grid, GSG generator, bool brownian_bridge)
        : generator_(checked(std::move(generator), time_grid, brownian_bridge)),
          process_(std::move(process)),
          steps_(*process_, time_grid),
          next_{Path(std::move(time_grid)), 1.0} {}

    // A regular draw takes the next sequence; an antithetic one negates the
    // last, and fails before any regular draw.
    const sample_type& next(bool antithetic) {
        const double* w;
        if (ahead_.empty()) {
            const auto& sequence = detail::draw_sequence(generator_, antithetic, drawn_);
            w = sequence.value.data();
            next_.weight = sequence.weight;
        } else {
            w = next_ahead(antithetic);
        }
        Path& path = next_.value;
        const std::span<double> x = path.values();
        x[0] = steps_.start(*process_);
        if (antithetic)
            steps_.template fill<true>(*process_, path.time_grid(), w, x);
        else
            steps_.template fill<false>(*process_, path.time_grid(), w, x);
        return next_;
    }

    // From now on, draw the sequences of up to `values` / dimension paths
    // (at least one) at once; allocates that block here. Without batch draws
    // in the sequence generator, nothing changes.
    void draw_ahead(std::size_t values = 1024) {
        if constexpr (batches) {
            const std::size_t dimension = generator_.dimension();
            const std::size_t rows = std::max<std::size_t>(1, values / dimension);
            ahead_.assign(rows * dimension, 0.0);
            ahead_rows_ = rows;
            ahead_filled_ = rows;
            ahead_next_ = rows;
            // The antithetic partner of a path drawn before stays the
            // generator's last sequence until the first block replaces it.
            current_row_ = rows - 1;
            if (drawn_) {
                const auto& last = generator_.last_sequence().value;
                std::copy(last.begin(), last.end(), ahead_.begin() + static_cast<std::ptrdiff_t>(current_row_ * dimension));
            }
        }
    }

    std::size_t dimension() const noexcept { return generator_.dimension(); }
    const TimeGrid& time_grid() const noexcept { return next_.value.time_grid(); }
    const GSG& generator() const noexcept { return generator_; }
    const std::shared_ptr<Process>& process() const noexcept { return process_; }

  private:
    static GSG&& checked(GSG&& generator, const TimeGrid& grid, bool brownian_bridge) {
        detail::check_path_generator(brownian_bridge, generator.dimension(), grid.size());
        return std::move(generator);
    }

    static constexpr bool batches = requires(GSG& generator, double* out, std::uint64_t count) {
        generator.next_sequences(out, count);
    };

    // The sequence of the next path from the block drawn ahead (a regular
    // draw), or the current one again (an antithetic draw); weight 1, as
    // every batch draw.
    const double* next_ahead(bool antithetic) {
        const std::size_t dimension = generator_.dimension();
        if (antithetic) {
            if (!drawn_) detail::fail_antithetic_first();
        } else {
            if (ahead_next_ == ahead_filled_) {
                // Never past the end of a generator's period: the last
                // sequences come one block short, and a draw past the end
                // stops as a single draw would.
                std::uint64_t rows = ahead_rows_;
                if constexpr (requires { generator_.draws_left(); })
                    rows = std::clamp<std::uint64_t>(generator_.draws_left(), 1, rows);
                if constexpr (batches) generator_.next_sequences(ahead_.data(), rows);
                ahead_filled_ = static_cast<std::size_t>(rows);
                ahead_next_ = 0;
            }
            current_row_ = ahead_next_++;
            drawn_ = true;
        }
        next_.weight = 1.0;
        return ahead_.data() + current_row_ * dimension;
    }

    GSG generator_;
    // The block drawn ahead (empty unless draw_ahead was called), its rows,
    // the rows of its last draw, the next row to hand out, and the current
    // path's row.
    std::vector<double> ahead_;
    std::size_t ahead_rows_ = 0;
    std::size_t ahead_filled_ = 0;
    std::size_t ahead_next_ = 0;
    std::size_t current_row_ = 0;
    std::shared_ptr<Process> process_;
    OneFactorSteps<Process> steps_;
    sample_type next_;
    bool drawn_ = false;
};

}  // namespace kestrone
