#include "pricingengines/fixedadditionalresults.hpp"

#include <algorithm>
#include <any>
#include <memory>
#include <numeric>
#include <utility>

#include "errors.hpp"

namespace kestrone {

FixedAdditionalResults::FixedAdditionalResults(std::span<const std::string_view> names)
    : position_(names.size()), spare_nodes_(names.size()) {
    std::iota(position_.begin(), position_.end(), std::size_t{0});
    std::sort(position_.begin(), position_.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    keys_.reserve(names.size());
    for (const std::size_t i : position_) keys_.emplace_back(names[i]);
    KS_STOP_UNLESS(std::adjacent_find(keys_.begin(), keys_.end()) == keys_.end(),
                   "the names of fixed additional results must be distinct");
}

void FixedAdditionalResults::keep_nodes(AdditionalResults& results) {
    if (results.size() != keys_.size()) return;
    for (auto& node : spare_nodes_) {
        node = results.extract(results.begin());
        // The value may be shared with an instrument's results: let it go.
        node.mapped().reset();
    }
}

void FixedAdditionalResults::write(AdditionalResults& results, std::span<const double> values) {
    KS_STOP_UNLESS(values.size() == keys_.size() && results.empty(),
                   "fixed additional results are written whole into an empty map");
    const std::size_t n = keys_.size();
    // One allocation for every value: each result shares the block, which
    // lives as long as any of them is held.
    const std::shared_ptr<std::any[]> block = std::make_shared<std::any[]>(n);
    // In key order, each at the end: no search.
    for (std::size_t j = 0; j < n; ++j) {
        std::any& slot = block[j];
        slot = values[position_[j]];
        std::shared_ptr<const std::any> value(block, &slot);
        AdditionalResults::node_type& node = spare_nodes_[j];
        if (node.empty()) {
            results.emplace_hint(results.end(), keys_[j], std::move(value));
        } else {
            node.mapped() = std::move(value);
            results.insert(results.end(), std::move(node));
        }
    }
}

}  // namespace kestrone
