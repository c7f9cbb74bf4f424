#pragma once
// The number of heap allocations the test binary has made so far, for tests
// whose hot paths must not allocate: they read it around the code they
// check. The counting replacements of the global allocation functions live
// in allocation_counter.cpp, the only ones in the binary.

#include <cstddef>

namespace kestrone::testing {

std::size_t allocation_count() noexcept;

}  // namespace kestrone::testing
