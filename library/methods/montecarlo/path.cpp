/*
 * Constructs a path over its grid, zero-filled when no values are given, and guards element access
 * with a stop naming the index and the length.
 */
#include "methods/montecarlo/path.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

Path::Path(TimeGrid time_grid, std::vector<double> values)
    : time_grid_(std::move(time_grid)), values_(std::move(values)) {
    // Empty values mean none were given, so they are never checked against the grid.
    if (values_.empty()) {
        values_.assign(time_grid_.size(), 0.0);
    } else {
        KS_REQUIRE(values_.size() == time_grid_.size(), "different number of times and asset values");
    }
}

double Path::operator[](std::size_t i) const {
    KS_STOP_UNLESS(i < values_.size(), "path index {} out of range [0, {})", i, values_.size());
    return values_[i];
}

double& Path::operator[](std::size_t i) {
    KS_STOP_UNLESS(i < values_.size(), "path index {} out of range [0, {})", i, values_.size());
    return values_[i];
}

}  // namespace kestrone
