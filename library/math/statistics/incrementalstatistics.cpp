/*
 * Folds one sample into the running count, range, weighted moments and negative-value tallies, and
 * reads back the mean.
 */
#include "math/statistics/incrementalstatistics.hpp"

#include <algorithm>

#include "errors.hpp"
#include "math/statistics/statistics.hpp"

namespace kestrone {

void IncrementalStatistics::add(double x, double w) {
    check_sample(x, w);
    // The first accepted sample sets both ends of the range, whatever its weight.
    if (count_ == 0) {
        min_ = x;
        max_ = x;
    } else {
        min_ = std::min(min_, x);
        max_ = std::max(max_, x);
    }
    ++count_;
    // A zero weight counts and widens the range but moves nothing else. With old weight 0, the
    // first sample sets the mean to x and adds 0 to M2, M3 and M4.
    if (w > 0.0) {
        const double old_weight = weight_sum_;
        const double new_weight = old_weight + w;
        const double delta = x - mean_;
        const double h = w * delta / new_weight;
        const double delta2 = delta * delta;
        // M3 and M4 from the moments before this sample.
        m4_ += delta2 * delta2 * w * old_weight * (w * w + old_weight * old_weight - w * old_weight) /
                   (new_weight * new_weight * new_weight) +
               6.0 * h * h * m2_ - 4.0 * h * m3_;
        m3_ += delta2 * delta * w * old_weight * (old_weight - w) / (new_weight * new_weight) - 3.0 * h * m2_;
        mean_ += h;
        m2_ += w * delta * (delta - h);
        weight_sum_ = new_weight;
    }
    // Negative values are tallied even when their weight is 0.
    if (x < 0.0) {
        ++negative_count_;
        negative_weight_sum_ += w;
        negative_square_sum_ += w * x * x;
    }
}

double IncrementalStatistics::mean() const {
    KS_REQUIRE(weight_sum_ > 0.0, "sample weight is 0: insufficient");
    return mean_;
}

}  // namespace kestrone
