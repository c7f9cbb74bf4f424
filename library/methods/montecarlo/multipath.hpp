#pragma once
// The trajectories of every state variable of a multi-factor process over
// one time grid, one `Path` per variable ("asset") in the order of the
// process's state; for the Heston process the price, then the variance.
//
// A plain value. Every member owns its own copy of the grid, so all members
// have the same length and writing one leaves the others alone.

#include <cstddef>
#include <vector>

#include "math/timegrid.hpp"
#include "methods/montecarlo/path.hpp"

namespace kestrone {

class MultiPath {
  public:
    // `assets` paths of zeros; 0 assets fails with "number of asset must be
    // positive".
    MultiPath(std::size_t assets, const TimeGrid& time_grid);

    std::size_t asset_number() const noexcept { return paths_.size(); }
    // The length of every member.
    std::size_t path_size() const noexcept { return paths_.front().length(); }

    // Checked: an index outside [0, asset_number()) stops.
    const Path& operator[](std::size_t asset) const;
    Path& operator[](std::size_t asset);

  private:
    std::vector<Path> paths_;
};

}  // namespace kestrone
