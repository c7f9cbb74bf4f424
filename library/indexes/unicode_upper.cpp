/*
 * Upper-cases UTF-8 text code point by code point. Pure-ASCII input takes a fast path that maps
 * only a to z. Otherwise ASCII bytes are mapped the same way, and each valid multi-byte sequence
 * is decoded and looked up first in the expansion table, then in the run table. Any byte that does
 * not start a valid sequence is copied unchanged, so malformed input passes through rather than
 * failing.
 */
#include "indexes/unicode_upper.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "format.hpp"

namespace kestrone {

namespace {

// Every `step`-th code point from `first` to `last` upper-cases to itself
// plus `delta`.
struct UpperRun {
    std::uint32_t first;
    std::uint32_t last;
    std::int32_t delta;
    std::uint8_t step;
};

// A code point whose upper case is `count` code points, the first `count` entries of `upper`; it
// is found by lower_bound, so the table must be sorted by code point.
struct UpperExpansion {
    std::uint32_t code_point;
    std::uint8_t count;
    std::array<std::uint32_t, 3> upper;
};

#include "indexes/unicode_upper_table.inc"

// One decoded code point and the bytes it took; `length` 0 marks a byte that
// does not start a valid sequence (overlong forms, surrogates and values past
// U+10FFFF included).
struct Decoded {
    std::uint32_t code_point;
    std::size_t length;
};

Decoded decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length;
    std::uint32_t cp;
    std::uint32_t min;
    // Continuation bytes, 0xC0, 0xC1 and leads above 0xF4 fall to the else branch, since they can
    // only start invalid, overlong or out-of-range forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1Fu, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0Fu, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07u, min = 0x10000;
    } else {
        return {0, 0};
    }
    if (at + length > text.size()) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(at + i);
        if ((next & 0xC0u) != 0x80u) return {0, 0};
        cp = (cp << 6) | (next & 0x3Fu);
    }
    // Example: E0 80 80 decodes to 0, below the three-byte minimum 0x800, so it is rejected as
    // overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, length};
}

void append_upper(std::string& out, std::uint32_t cp) {
    const auto expansion =
        std::lower_bound(upper_expansions.begin(), upper_expansions.end(), cp,
                         [](const UpperExpansion& e, std::uint32_t c) { return e.code_point < c; });
    if (expansion != upper_expansions.end() && expansion->code_point == cp) {
        for (std::size_t i = 0; i < expansion->count; ++i) append_utf8(out, expansion->upper[i]);
        return;
    }
    // The last run starting at or before cp.
    const auto after = std::upper_bound(upper_runs.begin(), upper_runs.end(), cp,
                                        [](std::uint32_t c, const UpperRun& r) { return c < r.first; });
    if (after != upper_runs.begin()) {
        const UpperRun& run = *(after - 1);
        // cp is at least run.first here, so the unsigned subtraction cannot wrap; with first 0x100
        // and step 2, 0x102 matches but 0x101 does not and is copied unchanged.
        if (cp <= run.last && (cp - run.first) % run.step == 0) {
            append_utf8(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(cp) + run.delta));
            return;
        }
    }
    append_utf8(out, cp);
}

}  // namespace

std::string unicode_upper(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
        return out;
    }
    std::string out;
    // Reserves half again the input size, since expansions and longer upper forms can make the
    // output grow.
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[at]);
        if (lead < 0x80) {
            out += (lead >= 'a' && lead <= 'z') ? static_cast<char>(lead - ('a' - 'A')) : text[at];
            ++at;
            continue;
        }
        const Decoded d = decode(text, at);
        if (d.length == 0) {
            out += text[at];
            ++at;
            continue;
        }
        append_upper(out, d.code_point);
        at += d.length;
    }
    return out;
}

}  // namespace kestrone
