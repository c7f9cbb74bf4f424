#pragma once
// An observer that counts the notifications reaching it and may act on each
// (query the object it observes, drop a reference), for tests of notification
// paths. It never defers: a notification that finds it busy passes it by.

#include <functional>

#include "patterns/observable.hpp"

namespace kestrone::testing {

class CountingObserver final : public Observer {
  public:
    void update() override {
        ++updates;
        if (action) action();
    }
    bool defers_when_busy() const override { return false; }

    int updates = 0;
    std::function<void()> action;
};

}  // namespace kestrone::testing
