/*
 * Implements the value forms behind format(). Doubles are rewritten from their shortest scientific
 * digits into plain decimal, integers go through to_chars, and text is appended raw or, when
 * quoted, with escapes. format() walks the pattern with copy_to_placeholder and finishes with
 * copy_rest. Once no placeholder is left, npos is passed along and further arguments are dropped.
 * Placeholders with no argument stay in the output as literal {}.
 */
#include "format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestrone {

void format_value(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "inf" : "-inf";
        return;
    }
    // The shortest round-trip digits come from the scientific form; fixed
    // notation straight from `to_chars` would spell out the exact binary value
    // of a large double (1e23 as 99999999999999991611392), so the digits are
    // placed by hand: 1e23 is written 100000000000000000000000.
    char buffer[32];
    // Scientific form without a precision gives the shortest round-trip digits, e.g. 1234.5 as
    // 1.2345e+03.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const char* p = buffer;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // A shortest round-trip double has at most 17 significant digits, so 20 slots suffice.
    char digits[20];
    std::size_t count = 0;
    // Collects the digits without the point, e.g. 1.2345e+03 gives 12345, count 5.
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    ++p;  // 'e'
    const bool negative_exponent = *p == '-';
    ++p;  // the exponent's sign, always written
    int exponent = 0;
    // Parses the unsigned exponent digits up to the end of the conversion; 03 gives 3.
    std::from_chars(p, result.ptr, exponent);
    if (negative_exponent) exponent = -exponent;

    // `exponent` is the power of ten of the first digit.
    const std::string_view all(digits, count);
    // E.g. 1.5e-03: -(-3)-1 gives two zeros after the point, then 15, so 0.0015.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += all;
    } else if (static_cast<std::size_t>(exponent) + 1 >= count) {
        out += all;
        out.append(static_cast<std::size_t>(exponent) + 1 - count, '0');
    } else {
        // E.g. digits 12345 with exponent 3 split after four digits: 1234.5.
        const std::size_t integer_digits = static_cast<std::size_t>(exponent) + 1;
        out += all.substr(0, integer_digits);
        out += '.';
        out += all.substr(integer_digits);
    }
}

void format_value(std::string& out, std::complex<double> value) {
    format_value(out, value.real());
    // The sign is written here and only the magnitude is formatted, so 1-2i does not come out as
    // 1+-2i.
    out += value.imag() < 0 ? '-' : '+';  // a negative zero shows as +0
    format_value(out, std::fabs(value.imag()));
    out += 'i';
}

void format_value(std::string& out, std::string_view text) { out.append(text); }

void format_value(std::string& out, bool value) { out += value ? "true" : "false"; }

void format_value_signed(std::string& out, long long value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void format_value_unsigned(std::string& out, unsigned long long value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string to_text(double value) {
    std::string out;
    format_value(out, value);
    return out;
}

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Works byte by byte, so multi-byte UTF-8 outside the C1 range passes through unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F, the C1 controls, are two bytes in UTF-8: C2 80 to
        // C2 9F. Echoed raw, one of them (U+009B) starts a terminal sequence.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                char buffer[12];
                std::snprintf(buffer, sizeof buffer, "\\u{%x}", next);
                out += buffer;
                // Skips the continuation byte already written as part of the escape.
                ++i;
                continue;
            }
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buffer[12];
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

std::string quoted(std::string_view text) {
    std::string out;
    append_quoted(out, text);
    return out;
}

void append_utf8(std::string& out, std::uint32_t c) {
    // The byte count follows the code point range: 1 up to 0x7F, 2 up to 0x7FF, 3 up to 0xFFFF, 4
    // beyond. E.g. U+00E9 gives C3 A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace detail {

std::size_t copy_to_placeholder(std::string& out, std::string_view fmt, std::size_t pos) {
    // npos means an earlier call found no placeholder left; it stays npos so later arguments add
    // nothing.
    if (pos == std::string_view::npos) return pos;
    std::size_t at = fmt.find("{}", pos);
    if (at == std::string_view::npos) {
        // The rest of the pattern is copied now, so the later copy_rest sees npos and adds
        // nothing.
        out.append(fmt.substr(pos));
        return at;
    }
    out.append(fmt.substr(pos, at - pos));
    // Skips the two characters of the placeholder.
    return at + 2;
}

void copy_rest(std::string& out, std::string_view fmt, std::size_t pos) {
    if (pos != std::string_view::npos) out.append(fmt.substr(pos));
}

}  // namespace detail
}  // namespace kestrone
