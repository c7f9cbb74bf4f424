#pragma once
// Least-squares Monte Carlo for early exercise: Longstaff and Schwartz
// (2001), "Valuing American options by simulation: a simple least-squares
// approach", Rev. Financial Studies 14.
//
// One pricer serves two runs. In the calibration phase `value` only keeps the
// paths it is shown (and prices them at 0); `calibrate` then walks back over
// the interior grid times and at each regresses the discounted cash flows of
// the paths in the money there on the basis functions of their state, keeping
// one coefficient vector per time. In the pricing phase `value` exercises a
// path at the first time at which the exercise value exceeds the regressed
// continuation value (at expiry whenever it pays) and records whether it was
// exercised at all; the mean of that indicator is the exercise probability.
// The pricing paths should be independent of the calibration paths, which
// makes the estimate biased low rather than high.
//
// The calibration paths are kept as one block of paths x grid times values;
// the pricing phase reads the coefficients in place and allocates nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "handle.hpp"
#include "math/statistics/incrementalstatistics.hpp"
#include "math/timegrid.hpp"
#include "methods/montecarlo/path.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

// What is exercised along a path, and in which variable the regression runs.
// A path is given as its values at the grid times.
class EarlyExercisePathPricer {
  public:
    using BasisFunction = std::function<double(double)>;

    virtual ~EarlyExercisePathPricer() = default;
    // The exercise value at time index t, 0 where exercise pays nothing.
    virtual double value(std::span<const double> path, std::size_t t) const = 0;
    // The regression variable at time index t.
    virtual double state(std::span<const double> path, std::size_t t) const = 0;
    virtual std::vector<BasisFunction> basis_system() const = 0;
};

class LongstaffSchwartzPathPricer {
  public:
    // Fails with "at least two exercise times required" for a grid of one
    // time; then reads the discount ratios D(t_i+1) / D(t_i) of the curve
    // (not extrapolated), whose errors pass through.
    LongstaffSchwartzPathPricer(const TimeGrid& grid, std::shared_ptr<const EarlyExercisePathPricer> pricer,
                                const Handle<YieldTermStructure>& risk_free_rate);

    // Room for the paths of `samples` calibration samples of
    // `paths_per_sample` paths each (2 with antithetic partners), so that
    // recording them allocates nothing; "not enough memory for {} Monte Carlo
    // samples", showing `samples`, when their values cannot be had.
    void reserve_calibration(std::uint64_t samples, std::uint64_t paths_per_sample);

    // Calibration phase: keeps the path's values and returns 0. Pricing
    // phase: the discounted value of the path under the calibrated rule,
    // recording its exercise indicator. Never fails; a path must have one
    // value per grid time.
    double value(const Path& path);

    // Regresses over the kept paths, releases them and switches to pricing.
    // An exercise time with fewer paths in the money than basis functions
    // gets zero coefficients. The regression's errors pass through.
    void calibrate();

    bool calibration_phase() const noexcept { return calibration_phase_; }
    std::size_t calibration_paths() const noexcept { return calibration_values_.size() / size_; }
    // Array i - 1 for time index i = 1 ... n - 2; empty before `calibrate`.
    const std::vector<std::vector<double>>& coefficients() const noexcept { return coefficients_; }
    // The 0/1 exercise indicators of the priced paths.
    const IncrementalStatistics& exercise_indicators() const noexcept { return exercised_; }

  private:
    double continuation(const std::vector<double>& coefficients, double state) const;

    std::vector<EarlyExercisePathPricer::BasisFunction> basis_;
    std::vector<double> discount_ratios_;
    std::shared_ptr<const EarlyExercisePathPricer> pricer_;
    std::size_t size_;
    std::vector<std::vector<double>> coefficients_;
    // Path after path, `size_` values each.
    std::vector<double> calibration_values_;
    IncrementalStatistics exercised_;
    bool calibration_phase_ = true;
};

}  // namespace kestrone
