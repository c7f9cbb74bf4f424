#pragma once
// Per-period lists of the leg builders (notionals, rates, gearings, spreads,
// fixing days): period i takes entry i, and a period past the end of a list
// takes its last entry.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "errors.hpp"

namespace kestrone {

// The builders check that a list is not empty before asking.
template <class T>
const T& per_period_entry(const std::vector<T>& list, std::size_t period) {
    KS_STOP_UNLESS(!list.empty(), "non-empty by precondition");
    return list[std::min(period, list.size() - 1)];
}

}  // namespace kestrone
