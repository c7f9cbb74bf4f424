#pragma once
// The number of heap allocations the program has made so far, for benchmarks
// and tests whose hot path must not allocate: they read it around the code
// they check. The counting replacements of the global allocation functions
// live in allocation_counter.cpp, the only ones in the program.

#include <cstddef>

namespace kestrone::bench {

std::size_t allocation_count() noexcept;

// False when the replacements are not in effect (a zero count would then
// prove nothing): makes one allocation and looks for it.
bool allocation_counting_works();

}  // namespace kestrone::bench
