#pragma once
// The trajectory of one simulated quantity at the nodes of a time grid: the
// value at the grid's first time, then the value after every step.
//
// A plain value that owns its grid and its values; copying copies both. A
// path generator owns one path and refills its values in place at every draw.
// The checked accessors stop on an index outside the path, which only a
// programming error can pass; `values()` is the unchecked view the generators
// and pricers use.

#include <cstddef>
#include <span>
#include <vector>

#include "math/timegrid.hpp"

namespace kestrone {

class Path {
  public:
    // Empty `values` give one 0.0 per grid time; otherwise there must be
    // exactly one value per grid time ("different number of times and asset
    // values").
    explicit Path(TimeGrid time_grid, std::vector<double> values = {});

    std::size_t length() const noexcept { return values_.size(); }
    const TimeGrid& time_grid() const noexcept { return time_grid_; }

    double operator[](std::size_t i) const;
    double& operator[](std::size_t i);
    double front() const noexcept { return values_.front(); }
    double back() const noexcept { return values_.back(); }

    std::span<const double> values() const noexcept { return values_; }
    std::span<double> values() noexcept { return values_; }

  private:
    TimeGrid time_grid_;
    std::vector<double> values_;
};

}  // namespace kestrone
