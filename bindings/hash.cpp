/*
 * Computes SipHash-1-3 over a byte buffer. Every call starts from a fresh state. The message is
 * read as little-endian 64-bit words, each mixed in with one round. The last word carries the
 * leftover bytes plus the length in its top byte, and three final rounds fold the four lanes into
 * one value. name_hash hashes a name with a 0xFF byte appended and maps the result to a Python
 * hash.
 */
#include "hash.hpp"

#include <bit>
#include <string>

namespace zelmar {

namespace {

struct SipState {
    std::uint64_t v0 = 0x736f6d6570736575ULL;
    std::uint64_t v1 = 0x646f72616e646f6dULL;
    std::uint64_t v2 = 0x6c7967656e657261ULL;
    std::uint64_t v3 = 0x7465646279746573ULL;

    void round() noexcept {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void absorb(std::uint64_t m) noexcept {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

std::uint64_t load_le(const unsigned char* p, std::size_t n) noexcept {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return value;
}

}  // namespace

std::uint64_t siphash13(const unsigned char* data, std::size_t size) noexcept {
    SipState s;
    const std::size_t full = size / 8 * 8;
    for (std::size_t i = 0; i < full; i += 8) s.absorb(load_le(data + i, 8));
    // Consider a 3-byte message: full is 0, so this word holds the three bytes in its low bytes
    // and 3 in bits 56 to 63. A 16-byte message absorbs two full words here, then a word holding
    // only the length, 16.
    s.absorb(load_le(data + full, size - full) | (static_cast<std::uint64_t>(size) << 56));
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::int64_t name_hash(std::string_view name) {
    std::string bytes(name);
    bytes += static_cast<char>(0xFF);
    return python_hash(siphash13(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

}  // namespace zelmar
