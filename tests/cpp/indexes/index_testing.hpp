#pragma once
// Helpers shared by the index tests.

#include <string>

#include "errors.hpp"
#include "patterns/observable.hpp"

namespace kestrone::testing {

struct CountingObserver final : Observer {
    int updates = 0;
    void update() override { ++updates; }
    bool defers_when_busy() const override { return false; }
};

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
