/*
 * Builds a time grid's nodes and step sizes in three ways: by regular spacing, by mandatory times
 * with even substeps between them, or from the given times alone. It also finds the node nearest a
 * time. Both factories sort their input and thin it with without_near_duplicates; fill_differences
 * then derives the step sizes from the nodes.
 */
#include "math/timegrid.hpp"

#include <algorithm>
#include <cmath>

#include "errors.hpp"
#include "math/comparison.hpp"

namespace kestrone {

namespace {

// Keeps the first of every run of near-duplicates in a sorted list.
std::vector<double> without_near_duplicates(const std::vector<double>& sorted) {
    std::vector<double> result;
    result.reserve(sorted.size());
    for (double t : sorted)
        if (result.empty() || !approx_equal_either(result.back(), t)) result.push_back(t);
    return result;
}

}  // namespace

TimeGrid::TimeGrid(double end, std::size_t steps) {
    // A NaN end fails this check too.
    KS_REQUIRE(end > 0.0, "negative times not allowed");
    // An infinite end would make every node but the first NaN.
    KS_REQUIRE(std::isfinite(end), "non-finite time not allowed: {}", end);
    KS_REQUIRE(steps != 0, "at least one step required");
    KS_REQUIRE(steps <= max_steps, "time grid would need {} steps, more than {}", steps, max_steps);
    const double dt = end / static_cast<double>(steps);
    times_.resize(steps + 1);
    // Nodes are i * dt: end 1 with 4 steps gives 0, 0.25, 0.5, 0.75, 1.
    for (std::size_t i = 0; i <= steps; ++i) times_[i] = static_cast<double>(i) * dt;
    dt_.assign(steps, dt);
    mandatory_.assign(1, end);
}

TimeGrid TimeGrid::with_mandatory_times(std::span<const double> times, std::size_t steps) {
    KS_REQUIRE(!times.empty(), "empty time sequence");
    std::vector<double> sorted(times.begin(), times.end());
    // A lone NaN needs no ordering; it fails the sign check below instead.
    if (sorted.size() > 1) {
        for (double t : sorted)
            KS_STOP_UNLESS(!std::isnan(t), "time-grid mandatory times must be totally ordered");
    }
    std::stable_sort(sorted.begin(), sorted.end());
    KS_REQUIRE(sorted.front() >= 0.0, "negative times not allowed");
    // An infinite time would turn the step and every node after it into NaN.
    KS_REQUIRE(std::isfinite(sorted.back()), "non-finite time not allowed: {}", sorted.back());

    TimeGrid grid;
    grid.mandatory_ = without_near_duplicates(sorted);
    const std::vector<double>& m = grid.mandatory_;

    double dt_max;
    if (steps > 0) {
        // Mandatory times 0.5 and 1 with 4 steps give a step of 0.25.
        dt_max = m.back() / static_cast<double>(steps);
    } else {
        // The smallest gap, the leading gap from 0 left out when it is 0.
        bool found = false;
        dt_max = 0.0;
        for (std::size_t i = 0; i < m.size(); ++i) {
            const double gap = i == 0 ? m[0] : m[i] - m[i - 1];
            // A leading 0 would give a zero step. For 0, 0.3, 1 the step is 0.3.
            if (i == 0 && gap == 0.0) continue;
            if (!found || gap < dt_max) dt_max = gap;
            found = true;
        }
        // Only a list holding just 0 ends here, since duplicates are already gone.
        KS_REQUIRE(found, "not enough distinct points in time grid");
    }

    // Count the steps first so that an oversized grid fails before it is
    // allocated.
    std::vector<double> counts(m.size(), 0.0);
    double total = 0.0;
    double begin = 0.0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const double t = m[i];
        if (t != 0.0) {
            // Every gap gets at least one step, even one far below the step. For 0, 0.3, 1 the
            // gaps get 1 and round(2.33) = 2 steps.
            counts[i] = std::max(1.0, std::round((t - begin) / dt_max));
            total += counts[i];
        }
        begin = t;
    }
    // Counts are kept as doubles, so the sum cannot wrap before this test.
    KS_REQUIRE(total <= static_cast<double>(max_steps), "time grid would need {} steps, more than {}",
               total, max_steps);

    grid.times_.reserve(static_cast<std::size_t>(total) + 1);
    grid.times_.push_back(0.0);
    begin = 0.0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const double t = m[i];
        if (t != 0.0) {
            const auto n = static_cast<std::size_t>(counts[i]);
            const double h = (t - begin) / counts[i];
            for (std::size_t k = 1; k <= n; ++k)
                grid.times_.push_back(static_cast<double>(k) * h + begin);
        }
        begin = t;
    }
    grid.fill_differences();
    return grid;
}

TimeGrid TimeGrid::from_times(std::span<const double> times) {
    KS_REQUIRE(!times.empty(), "empty time sequence");
    // Both signed zeros pass; negative, infinite and NaN times do not.
    for (double t : times) KS_REQUIRE(t == 0.0 || (t > 0.0 && std::isfinite(t)), "invalid grid time");
    std::vector<double> sorted(times.begin(), times.end());
    // Total order: negative zero before positive zero.
    std::stable_sort(sorted.begin(), sorted.end(), [](double a, double b) {
        // The two zeros compare equal under <. Without this tiebreak, the input order would decide
        // which one near-duplicate removal keeps.
        return a < b || (a == b && std::signbit(a) && !std::signbit(b));
    });
    TimeGrid grid;
    grid.mandatory_ = without_near_duplicates(sorted);
    // A list of zeros alone gives no step.
    KS_REQUIRE(grid.mandatory_.back() > 0.0, "positive grid end required");
    grid.times_.reserve(grid.mandatory_.size() + 1);
    if (grid.mandatory_.front() > 0.0) grid.times_.push_back(0.0);
    grid.times_.insert(grid.times_.end(), grid.mandatory_.begin(), grid.mandatory_.end());
    grid.fill_differences();
    return grid;
}

std::size_t TimeGrid::nearest_index(double t) const noexcept {
    const auto it = std::lower_bound(times_.begin(), times_.end(), t);
    const auto i = static_cast<std::size_t>(it - times_.begin());
    if (i == 0) return 0;
    if (i == times_.size()) return times_.size() - 1;
    // Of the first node not below t and its predecessor, the closer wins, and the earlier on a
    // tie. Nodes 0, 1, 2 with t = 1.5 give 1.
    return t - times_[i - 1] > times_[i] - t ? i : i - 1;
}

std::size_t TimeGrid::closest_index(double t) const {
    const std::size_t candidate = nearest_index(t);
    KS_REQUIRE(approx_equal_either(t, times_[candidate]),
               "using inadequate time grid: no node is close enough to the required time t = {} "
               "(closest node is t1 = {})",
               t, times_[candidate]);
    return candidate;
}

void TimeGrid::fill_differences() {
    // Needs at least one node; both factories push one before calling this.
    dt_.resize(times_.size() - 1);
    for (std::size_t i = 0; i + 1 < times_.size(); ++i) dt_[i] = times_[i + 1] - times_[i];
}

}  // namespace kestrone
