#pragma once
// Time grids for lattices and Monte Carlo paths.
//
// A grid is an ascending list of times starting at 0 that contains a set of
// mandatory times (exercise, fixing or payment times) and fills the gaps
// between them with evenly spaced nodes. Two times closer than the tolerant
// comparison allows count as the same node. Immutable once built.

#include <cstddef>
#include <span>
#include <vector>

namespace kestrone {

class TimeGrid {
  public:
    // Grids are bounded so that a tiny gap between mandatory times (or an
    // absurd step count) fails cleanly instead of exhausting memory.
    static constexpr std::size_t max_steps = 10'000'000;

    // A regular grid on [0, end] with `steps` equal steps.
    TimeGrid(double end, std::size_t steps);

    // A grid through the given times (any order) with about `steps` steps in
    // all; with `steps` = 0 the smallest gap between mandatory times sets the
    // step.
    static TimeGrid with_mandatory_times(std::span<const double> times, std::size_t steps);

    // Exactly the given times (sorted, near-duplicates removed) plus 0.
    static TimeGrid from_times(std::span<const double> times);

    // The index of the node at time t; throws when no node is close enough.
    std::size_t closest_index(double t) const;
    // The index of the node nearest to t (the earlier of two equally near;
    // the first for NaN), however far it is.
    std::size_t nearest_index(double t) const noexcept;

    const std::vector<double>& times() const noexcept { return times_; }
    const std::vector<double>& dt() const noexcept { return dt_; }
    const std::vector<double>& mandatory() const noexcept { return mandatory_; }

    std::size_t size() const noexcept { return times_.size(); }
    double operator[](std::size_t i) const noexcept { return times_[i]; }
    double back() const noexcept { return times_.back(); }

  private:
    TimeGrid() = default;
    void fill_differences();

    std::vector<double> times_;
    std::vector<double> dt_;
    std::vector<double> mandatory_;
};

}  // namespace kestrone
