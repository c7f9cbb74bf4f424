/*
 * Builds the backward-flat step function: nodes are checked, then stored, then tabulate fills the
 * running integral that primitive reads; assign checks before overwriting, so a refused rebuild
 * keeps the old nodes.
 */
#include "math/interpolations/flat.hpp"

#include "errors.hpp"

namespace kestrone {

void BackwardFlatInterpolation::check_nodes(std::span<const double> x, std::span<const double> y,
                                            std::size_t minimum) {
    detail::check_equal_length(x, y);
    // One node is enough here, since with a single node primitive_ is just {0}.
    KS_REQUIRE(x.size() >= minimum, "flat interpolation needs at least {} point(s), got {}", minimum,
               x.size());
    detail::check_finite_increasing(x, y);
}

BackwardFlatInterpolation::BackwardFlatInterpolation(std::vector<double> x, std::vector<double> y)
    : x_(std::move(x)), y_(std::move(y)) {
    check_nodes(x_, y_, 1);
    tabulate();
}

void BackwardFlatInterpolation::assign(std::span<const double> x, std::span<const double> y) {
    check_nodes(x, y, 1);
    x_.assign(x.begin(), x.end());
    y_.assign(y.begin(), y.end());
    tabulate();
}

void BackwardFlatInterpolation::tabulate() {
    primitive_.resize(x_.size());
    primitive_[0] = 0.0;
    for (std::size_t i = 1; i < x_.size(); ++i)
        primitive_[i] = primitive_[i - 1] + (x_[i] - x_[i - 1]) * y_[i];
}

void BackwardFlatInterpolation::reject(double v) const {
    detail::reject_point(x_, v, std::source_location::current());
}

}  // namespace kestrone
