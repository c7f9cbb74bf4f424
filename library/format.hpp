#pragma once
// The message formatter: `format("rate ({}) for {}", 0.035, date)`.
//
// Every `{}` takes the next argument in the library's value forms: a double
// in its shortest round-trip decimal form without exponent and without a
// trailing ".0" (2 -> "2", 1e-7 -> "0.0000001"), NaN, inf and -inf; integers
// in decimal; text as it is. Library types join in by declaring
// `void format_value(std::string&, const T&)` in their own namespace, found by
// argument-dependent lookup.

#include <complex>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrone {

void format_value(std::string& out, double value);
void format_value(std::string& out, std::complex<double> value);
void format_value(std::string& out, std::string_view text);
void format_value(std::string& out, bool value);
void format_value_signed(std::string& out, long long value);
void format_value_unsigned(std::string& out, unsigned long long value);

inline void format_value(std::string& out, float value) { format_value(out, static_cast<double>(value)); }
inline void format_value(std::string& out, const char* text) { format_value(out, std::string_view(text)); }
inline void format_value(std::string& out, const std::string& text) { format_value(out, std::string_view(text)); }
inline void format_value(std::string& out, char c) { out += c; }

template <std::signed_integral T>
    requires(!std::same_as<T, char>)
void format_value(std::string& out, T value) {
    format_value_signed(out, value);
}

template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
void format_value(std::string& out, T value) {
    format_value_unsigned(out, value);
}

// A double as the messages write it; the same as `format("{}", value)`.
std::string to_text(double value);

// Text in double quotes with backslash escapes for quotes, backslashes and
// control characters, as messages echo text that a user supplied.
void append_quoted(std::string& out, std::string_view text);
std::string quoted(std::string_view text);

// Appends one Unicode scalar value (at most U+10FFFF, not a surrogate) in
// UTF-8.
void append_utf8(std::string& out, std::uint32_t code_point);

namespace detail {

// Copies `fmt` from `pos` up to the next "{}" and returns the position after
// it (or npos when there is none left).
std::size_t copy_to_placeholder(std::string& out, std::string_view fmt, std::size_t pos);
void copy_rest(std::string& out, std::string_view fmt, std::size_t pos);

template <class T>
void format_one(std::string& out, std::string_view fmt, std::size_t& pos, const T& value) {
    pos = copy_to_placeholder(out, fmt, pos);
    if (pos != std::string_view::npos) format_value(out, value);
}

}  // namespace detail

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    std::string out;
    out.reserve(fmt.size() + 16 * sizeof...(Args));
    std::size_t pos = 0;
    (detail::format_one(out, fmt, pos, args), ...);
    detail::copy_rest(out, fmt, pos);
    return out;
}

}  // namespace kestrone
