/*
 * Builds the located error text once, at construction, so what() returns a stored buffer without
 * allocating. Also defines the out-of-line throw helpers that the header's macros reach through
 * fail_at and stop_with.
 */
#include "errors.hpp"

namespace kestrone {

KestroneError::KestroneError(std::string message, const char* file, std::uint32_t line)
    : message_(std::move(message)), file_(file), line_(line) {
    // The reserve is only a size hint; a longer file name just makes the string grow.
    located_.reserve(message_.size() + 32);
    located_ += file_;
    located_ += ':';
    located_ += std::to_string(line_);
    located_ += ": ";
    located_ += message_;
}

std::string KestroneError::diagnostic() const {
    std::string out = "KestroneError { message: ";
    // Message and file are escaped here through append_quoted, unlike located(), which keeps them
    // raw.
    append_quoted(out, message_);
    out += ", file: ";
    append_quoted(out, file_);
    out += ", line: ";
    out += std::to_string(line_);
    out += " }";
    return out;
}

namespace detail {

void throw_error(std::string message, const char* file, std::uint32_t line) {
    throw KestroneError(std::move(message), file, line);
}

void throw_stop(std::string message) { throw Stop(std::move(message)); }

}  // namespace detail
}  // namespace kestrone
