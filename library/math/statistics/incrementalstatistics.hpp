#pragma once
// Running weighted moments of a stream of samples, kept in constant space:
// the exercise indicators of the Longstaff-Schwartz pricer.
//
// The updates are the one-pass weighted formulas of Pébay (2008), "Formulas
// for robust, one-pass parallel computation of covariances and
// arbitrary-order statistical moments", Sandia report SAND2008-6212, for one
// sample merged into the running set. Only samples of positive weight move
// the mean and the moments; every accepted sample counts and sets the range.

#include <cstdint>

namespace kestrone {

class IncrementalStatistics {
  public:
    // Refuses a NaN value and a weight that is negative or NaN (the shared
    // sample check) without changing anything. Never allocates.
    void add(double value, double weight = 1.0);

    std::uint64_t samples() const noexcept { return count_; }
    double weight_sum() const noexcept { return weight_sum_; }
    // The running weighted mean; "sample weight is 0: insufficient" before
    // any sample of positive weight.
    double mean() const;

  private:
    std::uint64_t count_ = 0;
    double weight_sum_ = 0.0;
    double mean_ = 0.0;
    double m2_ = 0.0;
    double m3_ = 0.0;
    double m4_ = 0.0;
    double min_ = 0.0;
    double max_ = 0.0;
    std::uint64_t negative_count_ = 0;
    double negative_weight_sum_ = 0.0;
    double negative_square_sum_ = 0.0;
};

}  // namespace kestrone
