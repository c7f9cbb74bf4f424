#pragma once
// The embedded interpreter of the call-road tests: zelmar is importable as a
// built-in module, and the tests run with the interpreter lock held.

#include <nanobind/eval.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <optional>
#include <string>
#include <vector>

#include "core.hpp"

namespace zelmar::testing {

// Runs Python statements in a fresh namespace that has imported zelmar's
// sub-modules as `time`, `quotes` and `termstructures`, and returns it.
nb::dict run(const char* code);

// What Python would see of a failure: its type, message and notes.
struct Raised {
    nb::object type;
    std::string message;
    std::vector<std::string> notes;
};

// Runs `body` as the call road runs a method body, with its own argument
// holder, and returns the exception the caller would see, if any.
template <class Body>
std::optional<Raised> raised_by(Body&& body);

Raised fetch_raised();

template <class Body>
std::optional<Raised> raised_by(Body&& body) {
    try {
        Call call;
        body(call);
        return std::nullopt;
    } catch (nb::python_error& error) {
        error.restore();
    } catch (...) {
        set_error_from_current_exception();
    }
    return fetch_raised();
}

}  // namespace zelmar::testing
