/*
 * Builds a multi-path as one zero-filled path per asset, each on its own copy of the grid, and
 * guards asset indexing with a stop naming the index and the count.
 */
#include "methods/montecarlo/multipath.hpp"

#include "errors.hpp"

namespace kestrone {

MultiPath::MultiPath(std::size_t assets, const TimeGrid& time_grid) {
    KS_REQUIRE(assets > 0, "number of asset must be positive");
    // Reserving first makes the member vector allocate once.
    paths_.reserve(assets);
    for (std::size_t j = 0; j < assets; ++j) paths_.emplace_back(time_grid);
}

const Path& MultiPath::operator[](std::size_t asset) const {
    KS_STOP_UNLESS(asset < paths_.size(), "asset index {} out of range [0, {})", asset, paths_.size());
    return paths_[asset];
}

Path& MultiPath::operator[](std::size_t asset) {
    KS_STOP_UNLESS(asset < paths_.size(), "asset index {} out of range [0, {})", asset, paths_.size());
    return paths_[asset];
}

}  // namespace kestrone
