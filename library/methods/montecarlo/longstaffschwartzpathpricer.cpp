/*
 * Prices early exercise on Monte Carlo paths in two phases. While calibrating, value stores each
 * path's values and returns 0. calibrate then works back from the last exercise time, regressing
 * the discounted future cash flow of in-the-money paths on basis functions of their state.
 * Afterwards value walks each path backwards and exercises where the exercise value is positive
 * and beats the fitted continuation, recording whether the path was exercised. calibrate must run
 * after the calibration paths and before pricing.
 */
#include "methods/montecarlo/longstaffschwartzpathpricer.hpp"

#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "errors.hpp"
#include "math/generallinearleastsquares.hpp"
#include "methods/montecarlo/mcsimulation.hpp"

namespace kestrone {

LongstaffSchwartzPathPricer::LongstaffSchwartzPathPricer(const TimeGrid& grid,
                                                         std::shared_ptr<const EarlyExercisePathPricer> pricer,
                                                         const Handle<YieldTermStructure>& risk_free_rate)
    : pricer_(std::move(pricer)), size_(grid.size()) {
    KS_REQUIRE(size_ >= 2, "at least two exercise times required");
    KS_STOP_UNLESS(pricer_ != nullptr, "the Longstaff-Schwartz pricer needs an exercise pricer");
    const std::shared_ptr<YieldTermStructure> curve = risk_free_rate.current_link();
    discount_ratios_.reserve(size_ - 1);
    for (std::size_t i = 0; i + 1 < size_; ++i)
        discount_ratios_.push_back(curve->discount(grid[i + 1], false) / curve->discount(grid[i], false));
    basis_ = pricer_->basis_system();
    // One coefficient set for each time from 1 to size_ - 2: time 0 is never exercised and the
    // last time needs no continuation.
    coefficients_.resize(size_ - 2);
}

void LongstaffSchwartzPathPricer::reserve_calibration(std::uint64_t samples, std::uint64_t paths_per_sample) {
    // The value count, checked step by step against the largest block.
    const std::uint64_t limit = calibration_values_.max_size();
    // Dividing the limit, rather than multiplying the request, keeps this test from overflowing;
    // zero paths per sample reserve nothing.
    if (paths_per_sample != 0 && samples > limit / paths_per_sample / size_) detail::fail_sample_memory(samples);
    try {
        calibration_values_.reserve(static_cast<std::size_t>(samples * paths_per_sample * size_));
    } catch (const std::bad_alloc&) {
        detail::fail_sample_memory(samples);
    } catch (const std::length_error&) {
        detail::fail_sample_memory(samples);
    }
}

double LongstaffSchwartzPathPricer::continuation(const std::vector<double>& coefficients, double state) const {
    double sum = 0.0;
    for (std::size_t k = 0; k < basis_.size(); ++k) sum += coefficients[k] * basis_[k](state);
    return sum;
}

double LongstaffSchwartzPathPricer::value(const Path& path) {
    const std::span<const double> x = path.values();
    KS_STOP_UNLESS(x.size() == size_, "a path of {} values given to a Longstaff-Schwartz pricer of {} times",
                   x.size(), size_);
    if (calibration_phase_) {
        calibration_values_.insert(calibration_values_.end(), x.begin(), x.end());
        return 0.0;
    }
    double price = pricer_->value(x, size_ - 1);
    bool exercised = price > 0.0;
    for (std::size_t i = size_ - 2; i >= 1; --i) {
        // Moves the path's cash flow from time i + 1 back to time i.
        price *= discount_ratios_[i];
        const double exercise = pricer_->value(x, i);
        if (exercise > 0.0 && exercise > continuation(coefficients_[i - 1], pricer_->state(x, i))) {
            price = exercise;
            exercised = true;
        }
    }
    exercised_.add(exercised ? 1.0 : 0.0, 1.0);
    // After time 1, one last ratio brings the price to time 0.
    return price * discount_ratios_[0];
}

void LongstaffSchwartzPathPricer::calibrate() {
    const std::vector<double> values = std::move(calibration_values_);
    // Gives the moved-from member a known empty state.
    calibration_values_ = {};
    const std::size_t n = values.size() / size_;
    const auto path = [&](std::size_t j) { return std::span<const double>(values.data() + j * size_, size_); };

    std::vector<double> prices(n);
    // Cash flows start as the exercise values at the last time.
    for (std::size_t j = 0; j < n; ++j) prices[j] = pricer_->value(path(j), size_ - 1);

    // The paths in the money at the current time, with their state and
    // exercise value.
    std::vector<std::size_t> recorded;
    std::vector<double> states;
    std::vector<double> exercises;
    std::vector<double> responses;
    // Room for every path, so that the allocations do not depend on n.
    recorded.reserve(n);
    states.reserve(n);
    exercises.reserve(n);
    responses.reserve(n);
    const std::size_t m = basis_.size();
    for (std::size_t i = size_ - 2; i >= 1; --i) {
        recorded.clear();
        states.clear();
        exercises.clear();
        responses.clear();
        for (std::size_t j = 0; j < n; ++j) {
            const double exercise = pricer_->value(path(j), i);
            if (exercise > 0.0) {
                recorded.push_back(j);
                states.push_back(pricer_->state(path(j), i));
                exercises.push_back(exercise);
                // The response is the path's current cash flow, discounted one step.
                responses.push_back(discount_ratios_[i] * prices[j]);
            }
        }
        std::vector<double> coefficients(m, 0.0);
        // With fewer in-the-money paths than basis functions the coefficients stay 0, so every
        // positive exercise value wins.
        if (recorded.size() >= m) coefficients = GeneralLinearLeastSquares(states, responses, basis_).coefficients();
        // Out-of-the-money paths also carry their cash flow back one step.
        for (double& price : prices) price *= discount_ratios_[i];
        for (std::size_t r = 0; r < recorded.size(); ++r)
            if (exercises[r] > continuation(coefficients, states[r])) prices[recorded[r]] = exercises[r];
        coefficients_[i - 1] = std::move(coefficients);
    }
    calibration_phase_ = false;
}

}  // namespace kestrone
