#pragma once
// Located errors and stops.
//
// A failed check on arguments, state or market data throws `KestroneError`
// carrying the message and the location of the check; the binding layer turns
// it into `ZelmarError` with the text "file:line: message". A condition that
// valid use cannot produce throws `Stop` instead, which Python sees as the
// module's stop exception (not an `Exception`).
//
// Both are built only through the macros at the bottom of this file, so the
// location is always that of the check itself.

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

#include "format.hpp"

namespace kestrone {

class KestroneError : public std::exception {
  public:
    KestroneError(std::string message, const char* file, std::uint32_t line);

    const std::string& message() const noexcept { return message_; }
    // A path inside the repository; the build maps the source root away.
    const char* file() const noexcept { return file_; }
    std::uint32_t line() const noexcept { return line_; }

    // "file:line: message", nothing escaped.
    const char* what() const noexcept override { return located_.c_str(); }
    const std::string& located() const noexcept { return located_; }
    // KestroneError { message: "...", file: "...", line: N }, for stop messages.
    std::string diagnostic() const;

  private:
    std::string message_;
    const char* file_;
    std::uint32_t line_;
    std::string located_;
};

class Stop : public std::exception {
  public:
    explicit Stop(std::string message) : message_(std::move(message)) {}
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

namespace detail {

[[noreturn]] void throw_error(std::string message, const char* file, std::uint32_t line);
[[noreturn]] void throw_stop(std::string message);

template <class... Args>
[[noreturn, gnu::cold, gnu::noinline]] void fail_at(const char* file, std::uint32_t line,
                                                    std::string_view fmt, const Args&... args) {
    throw_error(kestrone::format(fmt, args...), file, line);
}

template <class... Args>
[[noreturn, gnu::cold, gnu::noinline]] void stop_with(std::string_view fmt, const Args&... args) {
    throw_stop(kestrone::format(fmt, args...));
}

}  // namespace detail

// For helpers that check on behalf of their caller: the error carries the
// caller's location.
template <class... Args>
[[noreturn, gnu::cold]] void fail_at(std::source_location where, std::string_view fmt,
                                     const Args&... args) {
    detail::throw_error(kestrone::format(fmt, args...), where.file_name(), where.line());
}

}  // namespace kestrone

#define KS_FAIL(...) ::kestrone::detail::fail_at(__FILE__, __LINE__, __VA_ARGS__)

#define KS_REQUIRE(cond, ...)                                          \
    do {                                                               \
        if (!(cond)) [[unlikely]]                                      \
            ::kestrone::detail::fail_at(__FILE__, __LINE__, __VA_ARGS__); \
    } while (false)

#define KS_STOP(...) ::kestrone::detail::stop_with(__VA_ARGS__)

#define KS_STOP_UNLESS(cond, ...)                            \
    do {                                                     \
        if (!(cond)) [[unlikely]]                            \
            ::kestrone::detail::stop_with(__VA_ARGS__);      \
    } while (false)
