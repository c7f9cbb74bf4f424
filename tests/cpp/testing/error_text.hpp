#pragma once
// The message of the KestroneError that a call throws, or a marker when it
// throws nothing (or something else), so that tests compare exact texts.

#include <string>

#include "errors.hpp"

namespace kestrone::testing {

template <class F>
std::string error_text(F&& f) {
    try {
        f();
    } catch (const KestroneError& e) {
        return e.message();
    } catch (const Stop& e) {
        return "<stop: " + e.message() + ">";
    }
    return "<no error>";
}

}  // namespace kestrone::testing
