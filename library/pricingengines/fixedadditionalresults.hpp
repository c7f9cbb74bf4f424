#pragma once
// The additional results of an engine that writes the same names, all
// doubles, at every calculation.
//
// A calculation that builds its map from scratch pays for every node, every
// key longer than the short-string buffer and every value. This writer keeps
// the nodes (keys included) from one calculation to the next and puts all the
// values in one shared block, so that a calculation allocates once for its
// additional results. The values stay immutable: each calculation makes a
// new block, and an instrument that copied the previous results keeps the
// old one alive.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pricingengine.hpp"

namespace kestrone {

class FixedAdditionalResults {
  public:
    // The names in the order the engine gives its values; distinct.
    explicit FixedAdditionalResults(std::span<const std::string_view> names);

    std::size_t size() const noexcept { return keys_.size(); }

    // Takes the nodes out of `results` for the next `write` when it holds
    // exactly these results (as only `write` fills it), leaving it empty;
    // otherwise leaves it as it is. Call it before the result block's reset.
    void keep_nodes(AdditionalResults& results);
    // Inserts values[i] under the i-th name into `results`, which must be
    // empty; `values` holds one value per name.
    void write(AdditionalResults& results, std::span<const double> values);

  private:
    // In the map's order, with the position of each in the writing order.
    std::vector<std::string> keys_;
    std::vector<std::size_t> position_;
    // In key order; empty where no node is kept.
    std::vector<AdditionalResults::node_type> spare_nodes_;
};

}  // namespace kestrone
