#pragma once
// Helpers shared by the index tests.

#include <string>

#include "errors.hpp"
#include "patterns/observable.hpp"
#include "testing/counting_observer.hpp"

namespace kestrone::testing {

// The file of the KestroneError a call throws (a path inside the
// repository), or an empty text.
template <class F>
std::string error_file(F&& f) {
    try {
        f();
    } catch (const KestroneError& e) {
        return e.file();
    }
    return {};
}

}  // namespace kestrone::testing
