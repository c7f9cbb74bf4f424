#pragma once
// Change notification between shared library objects.
//
// An `Observable` keeps weak links to its observers, so being observed keeps
// nothing alive, and updates them synchronously on the calling thread.
// Notifications re-enter: an observer's update may notify further observables,
// which may reach an observer that is still inside its own update (or in the
// middle of a calculation). Such a busy observer is never updated in place; if
// it asked to be deferred when it registered, it is queued on the thread's
// deferred list and updated once the outermost notification on the thread has
// ended, otherwise it misses that notification.
//
// Everything here is single-threaded per object; the deferred list, the
// notification depth and the draining flag are per thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace kestrone {

class Observable;

class Observer {
  public:
    Observer() = default;
    // A copy is a new observer: it is not busy because the original is.
    Observer(const Observer&) noexcept {}
    Observer& operator=(const Observer&) noexcept { return *this; }
    virtual ~Observer() = default;

    // Reacts to a notification. Called only while the observer is not busy,
    // and marked busy for its duration.
    virtual void update() = 0;
    // Whether a notification that finds this observer busy queues it for a
    // later update (true) or passes it by (false). Asked once, at registration.
    virtual bool defers_when_busy() const = 0;

    // Inside its own update, or inside a `BusyScope` (a calculation).
    bool is_busy() const noexcept { return updating_ || shared_uses_ != 0; }
    bool is_updating() const noexcept { return updating_; }

    // Marks the observer busy for the lifetime of the scope, as an object does
    // while it calculates: notifications that reach it meanwhile are deferred
    // or missed according to `defers_when_busy`. Scopes nest.
    class BusyScope {
      public:
        explicit BusyScope(const Observer& observer) noexcept : observer_(observer) {
            ++observer_.shared_uses_;
        }
        ~BusyScope() { --observer_.shared_uses_; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

      private:
        const Observer& observer_;
    };

  private:
    friend struct ObserverAccess;
    mutable std::uint32_t shared_uses_ = 0;
    bool updating_ = false;
};

class Observable {
  public:
    Observable() = default;
    // The observers belong to this very object; a copy would split them.
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // Adds the observer; false when it was already registered.
    bool register_observer(const std::shared_ptr<Observer>& observer);
    // Removes the observer; false when it was not registered.
    bool unregister_observer(const Observer& observer);
    bool unregister_observer(const std::shared_ptr<Observer>& observer) {
        return observer ? unregister_observer(*observer) : false;
    }
    // Updates every live observer, then, when this is the outermost
    // notification on the thread, drains the thread's deferred list.
    void notify();

    // Live observers (entries whose observer is gone are not counted).
    std::size_t observer_count() const noexcept;

  private:
    struct Entry {
        std::weak_ptr<Observer> observer;
        // Identity of the observer; compared only while `observer` is alive.
        const Observer* address;
        bool defers_when_busy;
    };
    void remove_gone();
    // Whether a live entry holds this address.
    bool holds(const Observer* address) const;
    // Records entry `position` in the index, rebuilding it when it is stale
    // or full.
    void index_entry(std::size_t position);
    void rebuild_index();
    // Into a table with room to spare.
    void place_in_index(std::size_t position) noexcept;

    std::vector<Entry> entries_;
    // Once the list is long, an open-addressing table of entry positions
    // by address (0: empty slot, else position + 1), so that registering
    // many observers (every coupon of a curve's helpers with one index) is
    // not quadratic. Entries that leave the list make it stale.
    std::vector<std::uint32_t> index_;
    bool index_stale_ = true;
    // Gone entries are swept when the list reaches this length, so that a
    // registration costs amortised constant time.
    std::size_t sweep_at_ = 16;
    bool in_use_ = false;
};

// The per-thread notification state, for tests and diagnostics.
struct NotificationStatus {
    std::size_t depth;
    std::size_t deferred;
    bool draining;
};
NotificationStatus notification_status() noexcept;

// A runaway drain (a deferring observer whose every update notifies an
// observable it observes) is stopped after this many rounds.
inline constexpr std::size_t max_drain_rounds = 10000;

// Runs a closure, then passes the notification on to one target: another
// observer (updated, or queued when busy whatever it would answer to
// `defers_when_busy`) or an observable (notified). Handles use the forwarding
// form as their link observer.
class CallbackObserver final : public Observer {
  public:
    using Callback = std::function<void()>;

    CallbackObserver(Callback callback, std::shared_ptr<Observer> target);
    CallbackObserver(Callback callback, std::shared_ptr<Observable> target);

    static std::shared_ptr<CallbackObserver> make(Callback callback, std::shared_ptr<Observer> target) {
        return std::make_shared<CallbackObserver>(std::move(callback), std::move(target));
    }
    static std::shared_ptr<CallbackObserver> make(Callback callback, std::shared_ptr<Observable> target) {
        return std::make_shared<CallbackObserver>(std::move(callback), std::move(target));
    }
    // Does nothing of its own and notifies `target`.
    static std::shared_ptr<CallbackObserver> forwarding(std::shared_ptr<Observable> target);

    void update() override;
    bool defers_when_busy() const override { return true; }

  private:
    Callback callback_;
    std::variant<std::shared_ptr<Observer>, std::shared_ptr<Observable>> target_;
};

}  // namespace kestrone
