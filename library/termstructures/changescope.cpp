/*
 * Hands out change-scope stamps from one counter.
 */
#include "termstructures/changescope.hpp"

#include <atomic>

namespace kestrone {

std::uint64_t ChangeScope::next_stamp() noexcept {
    static std::atomic<std::uint64_t> counter{0};
    // Adding 1 to the previous count makes the first stamp 1, so 0 is never handed out.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace kestrone
