#pragma once
// An observer that counts its notifications.

#include "patterns/observable.hpp"

namespace kestrone::testing {

struct CountingObserver final : Observer {
    int updates = 0;
    void update() override { ++updates; }
    bool defers_when_busy() const override { return false; }
};

}  // namespace kestrone::testing
