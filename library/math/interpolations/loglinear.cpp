#include "math/interpolations/loglinear.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "errors.hpp"

namespace kestrone {

namespace {

// Runs before any other check, the length check included; a NaN is "not
// greater than 0" too.
void check_positive(std::span<const double> y) {
    for (std::size_t i = 0; i < y.size(); ++i)
        KS_REQUIRE(y[i] > 0.0, "log-linear interpolation requires positive y values, got y[{}] = {}",
                   i, y[i]);
}

std::vector<double> positive_logs(std::vector<double> y) {
    check_positive(y);
    for (double& v : y) v = std::log(v);
    return y;
}

}  // namespace

LogLinearInterpolation::LogLinearInterpolation(std::vector<double> x, std::vector<double> y)
    : y_(y), linear_(std::move(x), positive_logs(std::move(y))) {
    linear_.set_allow_extrapolation(true);
}

void LogLinearInterpolation::assign(std::span<const double> x, std::span<const double> y) {
    check_positive(y);
    // For a positive y, ln y is finite exactly when y is, and an infinite y
    // prints as its logarithm does.
    LinearInterpolation::check_nodes(x, y);
    const auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    const bool same_x =
        y_.size() == y.size() && std::equal(x.begin(), x.end(), linear_.x_.begin(), linear_.x_.end(), same);
    if (!same_x) {
        linear_.x_.assign(x.begin(), x.end());
        linear_.y_.resize(y.size());
        y_.assign(y.begin(), y.end());
        for (std::size_t i = 0; i < y.size(); ++i) linear_.y_[i] = std::log(y[i]);
    } else {
        for (std::size_t i = 0; i < y.size(); ++i) {
            if (same(y[i], y_[i])) continue;
            y_[i] = y[i];
            linear_.y_[i] = std::log(y[i]);
        }
    }
    linear_.tabulate();
}

void LogLinearInterpolation::reject(double v) const {
    detail::reject_point(linear_.x(), v, std::source_location::current());
}

}  // namespace kestrone
