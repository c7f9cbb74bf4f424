#include "math/statistics/generalstatistics.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace {

// sum w x / sum w, both sums in insertion order.
double weighted_mean(const std::vector<std::pair<double, double>>& samples) {
    double sum = 0.0;
    double weights = 0.0;
    for (const auto& [x, w] : samples) {
        sum += w * x;
        weights += w;
    }
    return sum / weights;
}

}  // namespace

double GeneralStatistics::mean() const {
    KS_REQUIRE(!samples_.empty(), "empty sample set");
    return weighted_mean(samples_);
}

double GeneralStatistics::error_estimate() const {
    const std::size_t count = samples_.size();
    KS_REQUIRE(count >= 2, "sample number <= 1: insufficient");
    const double m = weighted_mean(samples_);
    double s = 0.0;
    double weights = 0.0;
    for (const auto& [x, w] : samples_) {
        const double d = x - m;
        s += w * (d * d);
        weights += w;
    }
    const double n = static_cast<double>(count);
    return std::sqrt((((s / weights) * n) / (n - 1.0)) / n);
}

}  // namespace kestrone
