#pragma once
// Objects that calculate their results only when asked and keep them until
// something they depend on changes: instruments, bootstrapped curves,
// strippers, fitted surfaces.
//
// A `LazyObject` is the observer that its owner registers with every
// observable it depends on. A notification marks the results stale before the
// dependants hear of it (so a dependant that queries from inside its own
// update recalculates instead of reading stale results) and is passed on once;
// a query calculates first when needed and remembers a failure, so that the
// next query tries again. A notification that arrives while the object
// calculates is applied at once like any other: the results being built are
// marked stale and the dependants hear of it, so nothing reads them as
// current once the calculation ends.

#include <memory>

#include "patterns/observable.hpp"

namespace kestrone {

struct LazyState {
    explicit LazyState(bool always_forward);

    // Dependants of the owner register here.
    std::shared_ptr<Observable> observable;
    // The results are current.
    bool calculated = false;
    // Neither forwards notifications nor recalculates while set; the library
    // itself never sets it.
    bool frozen = false;
    // The last calculation failed.
    bool failed = false;
    // Forward every notification, even when no results are held.
    bool always_forward;
    // A notification is being applied (guards against re-entry).
    bool updating = false;
};

class LazyObject : public Observer {
  public:
    // The notification rule: forget the results and pass the notification on
    // once, unless nothing was calculated (nor failed) and the object does not
    // always forward.
    void update() override;
    bool defers_when_busy() const override { return defers_when_busy_; }

    // The owner's own observable, with which its dependants register.
    Observable& observable() const noexcept { return *state_.observable; }
    const std::shared_ptr<Observable>& shared_observable() const noexcept { return state_.observable; }

    const LazyState& lazy_state() const noexcept { return state_; }
    bool is_calculated() const noexcept { return state_.calculated; }
    bool is_frozen() const noexcept { return state_.frozen; }
    bool has_failed() const noexcept { return state_.failed; }
    void set_frozen(bool frozen) noexcept { state_.frozen = frozen; }

  protected:
    // Instruments and bootstrapped curves always forward. Bootstrapped and
    // fitted term structures defer when busy; instruments do not.
    LazyObject(bool always_forward, bool defers_when_busy);
    LazyObject(const LazyObject& other);
    LazyObject& operator=(const LazyObject&) = delete;
    ~LazyObject() override = default;

    // The query rule, to be called before answering from the results: runs
    // `perform_calculations` unless the results are current (or frozen).
    // Inside the calculation the object already counts as calculated, so a
    // query that comes back to it reads the results being built. An exception
    // leaves it not calculated and failed, and passes up unchanged.
    // Stale results are first offered to `results_without_calculation`; the
    // frozen flag is consulted only when that declines.
    void calculate() const;

    // Calculates whatever the state, keeping `frozen` as it was, and notifies
    // the dependants whether or not the calculation succeeded.
    void recalculate();

    virtual void perform_calculations() const = 0;

    // Asked by a query that finds the results stale, before anything else:
    // true when the object has put its results in place without calculating
    // (an expired instrument takes its fixed values); it then counts as
    // calculated and not failed. An exception passes up with no flag changed.
    virtual bool results_without_calculation() const { return false; }

    // Marks the results stale without telling anyone, whatever the frozen and
    // updating flags say (an engine put on quietly from inside a calculation).
    void forget_results_quietly() const noexcept {
        state_.calculated = false;
        state_.failed = false;
    }
    // Marks the results current without calculating or telling anyone: the
    // member of a joint fit whose results another member's calculation is
    // filling in.
    void mark_calculated_quietly() const noexcept {
        state_.calculated = true;
        state_.failed = false;
    }

  private:
    mutable LazyState state_;
    mutable bool calculating_ = false;
    bool defers_when_busy_;
};

}  // namespace kestrone
