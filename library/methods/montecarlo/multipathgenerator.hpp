#pragma once
// Multi-paths of a multi-factor process from Gaussian sequences: one sequence
// of (times - 1) x factors numbers per multi-path, read step by step and,
// within a step, factor by factor (the direct construction; a Brownian bridge
// is refused), and the antithetic partner of the last multi-path from the
// same sequence negated.
//
// GSG and Process as for PathGenerator: with HestonProcess the steps are
// direct calls over terms taken once and a draw allocates nothing; through
// the StochasticProcess interface every step builds its arrays.
//
// The generator owns one multi-path, made at the first draw, and hands it out
// by reference, valid until the next draw. A failed step ends the draw with
// its error; the sequence generator has advanced all the same.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "math/timegrid.hpp"
#include "methods/montecarlo/multipath.hpp"
#include "methods/montecarlo/pathgenerator.hpp"
#include "methods/montecarlo/pathsteps.hpp"
#include "methods/montecarlo/sample.hpp"

namespace kestrone {

namespace detail {
// "brownian bridge multi-path generation is not supported; only the
// direct-copy variant is available", "no times given", then "dimension ({})
// is not equal to ({} * {}) the number of factors times the number of time
// steps".
void check_multipath_generator(bool brownian_bridge, std::size_t dimension, std::size_t factors,
                               std::size_t times);
}  // namespace detail

template <class GSG, class Process>
class MultiPathGenerator {
  public:
    using sample_type = Sample<MultiPath>;

    MultiPathGenerator(std::shared_ptr<Process> process, TimeGrid time_grid, GSG generator, bool brownian_bridge)
        : generator_(checked(std::move(generator), *process, time_grid, brownian_bridge)),
          process_(std::move(process)),
          time_grid_(std::move(time_grid)),
          steps_(*process_, time_grid_) {}
    // The views of the multi-path's rows belong to this object.
    MultiPathGenerator(const MultiPathGenerator&) = delete;
    MultiPathGenerator& operator=(const MultiPathGenerator&) = delete;
    MultiPathGenerator(MultiPathGenerator&&) noexcept = default;
    MultiPathGenerator& operator=(MultiPathGenerator&&) noexcept = default;

    // A regular draw takes the next sequence; an antithetic one negates the
    // last, and fails before any regular draw.
    const sample_type& next(bool antithetic) {
        const auto& sequence = detail::draw_sequence(generator_, antithetic, drawn_);
        const double* w = sequence.value.data();
        if (!next_) prepare(process_->size());
        next_->weight = sequence.weight;
        steps_.start(*process_, rows_);
        if (antithetic)
            steps_.template fill<true>(*process_, time_grid_, w, rows_);
        else
            steps_.template fill<false>(*process_, time_grid_, w, rows_);
        return *next_;
    }

    std::size_t dimension() const noexcept { return generator_.dimension(); }
    const TimeGrid& time_grid() const noexcept { return time_grid_; }
    const GSG& generator() const noexcept { return generator_; }
    const std::shared_ptr<Process>& process() const noexcept { return process_; }

  private:
    static GSG&& checked(GSG&& generator, const Process& process, const TimeGrid& grid, bool brownian_bridge) {
        detail::check_multipath_generator(brownian_bridge, generator.dimension(), process.factors(), grid.size());
        return std::move(generator);
    }

    void prepare(std::size_t assets) {
        next_.emplace(sample_type{MultiPath(assets, time_grid_), 1.0});
        rows_.clear();
        for (std::size_t j = 0; j < assets; ++j) rows_.push_back(next_->value[j].values());
    }

    GSG generator_;
    std::shared_ptr<Process> process_;
    TimeGrid time_grid_;
    MultiFactorSteps<Process> steps_;
    std::optional<sample_type> next_;
    // Views of the members' values.
    std::vector<std::span<double>> rows_;
    bool drawn_ = false;
};

}  // namespace kestrone
