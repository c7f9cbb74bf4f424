#pragma once
// SipHash-1-3 with both keys zero: the hash of the value classes, over the
// bytes of their value. Python's own hash of bytes is the same function when
// PYTHONHASHSEED is 0, which is how the tests check it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelmar {

std::uint64_t siphash13(const unsigned char* data, std::size_t size) noexcept;

// A 64-bit hash as Python wants it: signed, and never -1.
inline std::int64_t python_hash(std::uint64_t hash) noexcept {
    const auto value = static_cast<std::int64_t>(hash);
    return value == -1 ? -2 : value;
}

// Hash of a convention or market name: its UTF-8 bytes and one 0xFF byte.
std::int64_t name_hash(std::string_view name);

}  // namespace zelmar
