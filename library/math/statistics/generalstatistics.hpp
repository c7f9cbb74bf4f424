#pragma once
// Weighted samples kept one by one, with their weighted mean and the standard
// error of that mean: the sample store of every Monte Carlo simulation.
//
// The weighted sums of the mean run along as the samples are added, in
// insertion order (so the mean is that of a pass over the store, to the last
// bit); the error estimate is one pass more. Neither allocates; `add`
// allocates only when the store outgrows what `reserve` set aside.

#include <cstddef>
#include <utility>
#include <vector>

#include "math/statistics/statistics.hpp"

namespace kestrone {

class GeneralStatistics {
  public:
    // Refuses a NaN value and a weight that is negative or NaN (the shared
    // sample check); a weight of 0 counts as a sample.
    void add(double value, double weight = 1.0) {
        check_sample(value, weight);
        samples_.emplace_back(value, weight);
        weighted_sum_ += weight * value;
        weight_sum_ += weight;
    }

    // Room for `count` samples in all, so that adding up to that many
    // allocates nothing; the standard library's errors (length_error,
    // bad_alloc) pass through.
    void reserve(std::size_t count) { samples_.reserve(count); }
    // The largest count `reserve` can be asked for.
    std::size_t max_size() const noexcept { return samples_.max_size(); }

    std::size_t samples() const noexcept { return samples_.size(); }

    // sum w x / sum w; "empty sample set" without samples. NaN when every
    // weight is 0.
    double mean() const;
    // The standard error of the weighted mean with the n / (n - 1)
    // small-sample correction: sqrt(s / W * n / (n - 1) / n) with s the
    // weighted sum of squared deviations and W the weight sum. "sample number
    // <= 1: insufficient" below two samples.
    double error_estimate() const;

    // Drops every sample, keeping the storage.
    void reset() noexcept {
        samples_.clear();
        weighted_sum_ = 0.0;
        weight_sum_ = 0.0;
    }

  private:
    // sum w x / sum w over the store.
    double weighted_mean() const noexcept { return weighted_sum_ / weight_sum_; }

    // (value, weight) in insertion order.
    std::vector<std::pair<double, double>> samples_;
    // sum w x and sum w, each added up in insertion order from 0.
    double weighted_sum_ = 0.0;
    double weight_sum_ = 0.0;
};

}  // namespace kestrone
