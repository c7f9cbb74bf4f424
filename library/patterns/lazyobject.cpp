#include "patterns/lazyobject.hpp"

#include <exception>

namespace kestrone {

LazyState::LazyState(bool always_forward_)
    : observable(std::make_shared<Observable>()), always_forward(always_forward_) {}

LazyObject::LazyObject(bool always_forward, bool defers_when_busy)
    : state_(always_forward), defers_when_busy_(defers_when_busy) {}

// A copy has its own dependants and has calculated nothing yet.
LazyObject::LazyObject(const LazyObject& other)
    : Observer(other), state_(other.state_.always_forward), defers_when_busy_(other.defers_when_busy_) {}

void LazyObject::update() {
    LazyState& s = state_;
    if (s.updating || !(s.calculated || s.failed || s.always_forward)) return;
    s.updating = true;
    s.calculated = false;
    s.failed = false;
    struct Done {
        LazyState& s;
        ~Done() { s.updating = false; }
    } done{s};
    if (!s.frozen) {
        // Held by copy: a dependant may drop the last other reference.
        std::shared_ptr<Observable> observable = s.observable;
        observable->notify();
    }
}

void LazyObject::calculate() const {
    LazyState& s = state_;
    // A query from inside the calculation reads the results being built: a
    // second, nested calculation of the same object would tear them apart.
    if (s.calculated || calculating_) return;
    if (results_without_calculation()) {
        s.calculated = true;
        s.failed = false;
        return;
    }
    if (s.calculated || s.frozen) return;
    s.calculated = true;
    struct Calculating {
        bool& flag;
        explicit Calculating(bool& f) : flag(f) { flag = true; }
        ~Calculating() { flag = false; }
    } calculating{calculating_};
    try {
        perform_calculations();
    } catch (...) {
        s.calculated = false;
        s.failed = true;
        throw;
    }
    // A notification that arrived during the calculation has already marked
    // the results stale (and told the dependants); they stay stale, so the
    // next query calculates again.
    s.failed = false;
}

void LazyObject::recalculate() {
    LazyState& s = state_;
    const bool was_frozen = s.frozen;
    s.calculated = false;
    s.frozen = false;
    s.failed = false;
    std::exception_ptr error;
    try {
        calculate();
    } catch (...) {
        error = std::current_exception();
    }
    s.frozen = was_frozen;
    std::shared_ptr<Observable> observable = s.observable;
    observable->notify();
    if (error) std::rethrow_exception(error);
}

}  // namespace kestrone
