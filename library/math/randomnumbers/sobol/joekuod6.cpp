/*
 * Expands the vendored D6 include three times with different row macros to build the degree,
 * encoding and value columns, then derives the offsets from the degrees. Static asserts tie all
 * four columns to the header's row and value counts at compile time.
 */
#include "math/randomnumbers/sobol/joekuod6.hpp"

#include <array>

// The arrays are expanded from the vendored table itself, so they cannot
// drift from it: each row is KS_JOE_KUO_ROW(d, s, a, m_1, ..., m_s).

namespace kestrone::sobol::joe_kuo_d6 {

namespace {

constexpr std::uint8_t degree_column[] = {
#define KS_JOE_KUO_ROW(d, s, a, ...) s,
#include "math/randomnumbers/sobol/new-joe-kuo-6.21201.inc"
#undef KS_JOE_KUO_ROW
};

constexpr std::uint32_t encoding_column[] = {
#define KS_JOE_KUO_ROW(d, s, a, ...) a,
#include "math/randomnumbers/sobol/new-joe-kuo-6.21201.inc"
#undef KS_JOE_KUO_ROW
};

constexpr std::uint32_t value_column[] = {
#define KS_JOE_KUO_ROW(d, s, a, ...) __VA_ARGS__,
#include "math/randomnumbers/sobol/new-joe-kuo-6.21201.inc"
#undef KS_JOE_KUO_ROW
};

// A row count or value total that differs from the header's stops the build.
static_assert(std::size(degree_column) == rows && std::size(encoding_column) == rows);
static_assert(std::size(value_column) == value_count);

// offsets[k + 1] = offsets[k] + degree of row k; if the first two rows have degrees 1 and 2, the
// offsets begin 0, 1, 3.
constexpr std::array<std::uint32_t, rows + 1> offset_column = [] {
    std::array<std::uint32_t, rows + 1> offsets{};
    for (std::size_t k = 0; k < rows; ++k) offsets[k + 1] = offsets[k] + degree_column[k];
    return offsets;
}();

static_assert(offset_column[rows] == value_count, "the degrees do not match the m values");

}  // namespace

std::span<const std::uint8_t> degrees() noexcept { return degree_column; }
std::span<const std::uint32_t> encodings() noexcept { return encoding_column; }
std::span<const std::uint32_t> values() noexcept { return value_column; }
std::span<const std::uint32_t> offsets() noexcept { return offset_column; }

}  // namespace kestrone::sobol::joe_kuo_d6
