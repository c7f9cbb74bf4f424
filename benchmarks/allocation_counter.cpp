#include "allocation_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

namespace kestrone::bench {

std::size_t allocation_count() noexcept { return allocations.load(std::memory_order_relaxed); }

bool allocation_counting_works() {
    const std::size_t probe = allocation_count();
    // Through a volatile pointer, so that the allocation is not elided.
    int* volatile witness = new int(1);
    delete witness;
    return allocation_count() != probe;
}

}  // namespace kestrone::bench

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Out of line, so that the compiler does not pair an inlined `free` with the
// `new` expressions of the callers.
[[gnu::noinline]] static void release(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
