/*
 * Turns each vendored table of flat row numbers into separate degree, encoding, value and offset
 * columns at compile time. The include files expand into one flat array each, and split walks that
 * array row by row into a Columns object. Static asserts demand that every split be well formed,
 * and view wraps the columns as the spans of the PublishedTable that each accessor returns.
 */
#include "math/randomnumbers/sobol/publishedtables.hpp"

#include <array>

// The columns are split at compile time from the vendored tables themselves,
// so they cannot drift from them: each row is KS_SOBOL_ROW(d, s, a, m_1, ...,
// m_s), and the raw rows are constant-evaluation input only, never stored.

namespace kestrone::sobol {

namespace {

template <std::size_t Rows, std::size_t Values>
struct Columns {
    std::array<std::uint8_t, Rows> degrees{};
    std::array<std::uint32_t, Rows> encodings{};
    std::array<std::uint32_t, Values> values{};
    std::array<std::uint32_t, Rows + 1> offsets{};
    // The rows are dimensions 2, 3, ... in turn, each with as many values as
    // its degree, and they fill the columns exactly.
    bool well_formed = false;
};

template <std::size_t Rows, std::size_t Values, std::size_t N>
constexpr Columns<Rows, Values> split(const std::uint32_t (&raw)[N]) {
    Columns<Rows, Values> columns;
    std::size_t i = 0;
    std::size_t v = 0;
    for (std::size_t k = 0; k < Rows; ++k) {
        // Each row needs its d, degree and encoding words, and its d must equal k + 2, e.g. 2 for
        // the first row; any failed check returns early with well_formed still false.
        if (i + 3 > N || raw[i] != k + 2) return columns;
        const std::uint32_t degree = raw[i + 1];
        // A degree outside 1 ... 18, or a row that would read past the raw array or write past
        // Values, also ends the split early.
        if (degree < 1 || degree > 18 || i + 3 + degree > N || v + degree > Values) return columns;
        columns.degrees[k] = static_cast<std::uint8_t>(degree);
        columns.encodings[k] = raw[i + 2];
        i += 3;
        for (std::uint32_t l = 0; l < degree; ++l) columns.values[v++] = raw[i++];
        // offsets[k + 1] is the running value count, e.g. degrees 1, 2, 3 give offsets 0, 1, 3, 6.
        columns.offsets[k + 1] = static_cast<std::uint32_t>(v);
    }
    // Leftover raw words, or a value total short of Values, also make the split ill formed.
    columns.well_formed = i == N && v == Values;
    return columns;
}

template <std::size_t Rows, std::size_t Values>
constexpr PublishedTable view(const Columns<Rows, Values>& columns) noexcept {
    return {columns.degrees, columns.encodings, columns.values, columns.offsets};
}

// The row macro leaves its arguments comma-separated, so each include file expands to the flat
// list that split reads.
#define KS_SOBOL_ROW(...) __VA_ARGS__,

constexpr std::uint32_t sobol_levitan_rows[] = {
#include "math/randomnumbers/sobol/sobol-levitan.39.inc"
};
constexpr std::uint32_t sobol_levitan_lemieux_rows[] = {
#include "math/randomnumbers/sobol/sobol-levitan-lemieux.359.inc"
};
constexpr std::uint32_t joe_kuo_d5_rows[] = {
#include "math/randomnumbers/sobol/new-joe-kuo-5.1999.inc"
};
constexpr std::uint32_t joe_kuo_d7_rows[] = {
#include "math/randomnumbers/sobol/new-joe-kuo-7.1899.inc"
};

#undef KS_SOBOL_ROW

constexpr auto sobol_levitan_columns =
    split<sobol_levitan::rows, sobol_levitan::value_count>(sobol_levitan_rows);
constexpr auto sobol_levitan_lemieux_columns =
    split<sobol_levitan_lemieux::rows, sobol_levitan_lemieux::value_count>(sobol_levitan_lemieux_rows);
constexpr auto joe_kuo_d5_columns = split<joe_kuo_d5::rows, joe_kuo_d5::value_count>(joe_kuo_d5_rows);
constexpr auto joe_kuo_d7_columns = split<joe_kuo_d7::rows, joe_kuo_d7::value_count>(joe_kuo_d7_rows);

static_assert(sobol_levitan_columns.well_formed, "sobol-levitan.39.inc does not match its sizes");
static_assert(sobol_levitan_lemieux_columns.well_formed, "sobol-levitan-lemieux.359.inc does not match its sizes");
static_assert(joe_kuo_d5_columns.well_formed, "new-joe-kuo-5.1999.inc does not match its sizes");
static_assert(joe_kuo_d7_columns.well_formed, "new-joe-kuo-7.1899.inc does not match its sizes");

// The views point into the constexpr columns above, which have static storage duration, so the
// spans stay valid for the whole process.
constexpr PublishedTable sobol_levitan_table = view(sobol_levitan_columns);
constexpr PublishedTable sobol_levitan_lemieux_table = view(sobol_levitan_lemieux_columns);
constexpr PublishedTable joe_kuo_d5_table = view(joe_kuo_d5_columns);
constexpr PublishedTable joe_kuo_d7_table = view(joe_kuo_d7_columns);

}  // namespace

const PublishedTable& sobol_levitan::table() noexcept { return sobol_levitan_table; }
const PublishedTable& sobol_levitan_lemieux::table() noexcept { return sobol_levitan_lemieux_table; }
const PublishedTable& joe_kuo_d5::table() noexcept { return joe_kuo_d5_table; }
const PublishedTable& joe_kuo_d7::table() noexcept { return joe_kuo_d7_table; }

}  // namespace kestrone::sobol
