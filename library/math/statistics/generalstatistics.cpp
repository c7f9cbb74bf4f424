/*
 * Computes the weighted mean and its standard error from the stored samples; both first refuse a
 * sample count that is too small.
 */
#include "math/statistics/generalstatistics.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

double GeneralStatistics::mean() const {
    KS_REQUIRE(!samples_.empty(), "empty sample set");
    return weighted_mean();
}

double GeneralStatistics::error_estimate() const {
    const std::size_t count = samples_.size();
    KS_REQUIRE(count >= 2, "sample number <= 1: insufficient");
    const double m = weighted_mean();
    double s = 0.0;
    for (const auto& [x, w] : samples_) {
        const double d = x - m;
        s += w * (d * d);
    }
    const double n = static_cast<double>(count);
    // In effect sqrt(s / (W (n - 1))): values 1 and 3, each of weight 1, give m = 2, s = 2, W = 2
    // and so an error of 1.
    return std::sqrt((((s / weight_sum_) * n) / (n - 1.0)) / n);
}

}  // namespace kestrone
