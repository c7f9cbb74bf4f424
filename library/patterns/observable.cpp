#include "patterns/observable.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "errors.hpp"

namespace kestrone {

// The busy marks of an observer are set only here, around the calls that the
// notification machinery makes.
struct ObserverAccess {
    static void update_now(Observer& observer) {
        struct Release {
            Observer& observer;
            ~Release() { observer.updating_ = false; }
        } release{observer};
        observer.updating_ = true;
        observer.update();
    }

    // An observer that registers from inside its own update cannot be asked
    // anything safely; it is taken to defer.
    static bool ask_defers(const Observer& observer) {
        if (observer.updating_) return true;
        Observer::BusyScope scope(observer);
        return observer.defers_when_busy();
    }
};

namespace {

struct Deferred {
    std::weak_ptr<Observer> observer;
    const Observer* address;
};

struct ThreadState {
    std::size_t depth = 0;
    std::vector<Deferred> deferred;
    bool draining = false;
};

ThreadState& thread_state() noexcept {
    thread_local ThreadState state;
    return state;
}

// Appends unless the list already holds this very (live) observer.
void push_unique(std::vector<Deferred>& list, const std::shared_ptr<Observer>& observer) {
    const Observer* address = observer.get();
    for (const auto& d : list)
        if (d.address == address && !d.observer.expired()) return;
    list.push_back(Deferred{observer, address});
}

void drain(ThreadState& state) {
    state.draining = true;
    std::vector<Deferred> still_busy;
    std::vector<Deferred> batch;
    for (std::size_t round = 0;; ++round) {
        batch.clear();
        std::swap(batch, state.deferred);
        if (batch.empty()) {
            state.deferred = std::move(still_busy);
            state.draining = false;
            return;
        }
        if (round == max_drain_rounds) {
            // Whatever is queued belongs to the loop; keeping it would only
            // restart the loop at the next notification on this thread.
            state.deferred.clear();
            KS_STOP(
                "deferred notifications did not settle after {} drain rounds: an observer that defers "
                "when busy keeps notifying an observable it observes",
                max_drain_rounds);
        }
        for (const auto& d : batch) {
            std::shared_ptr<Observer> observer = d.observer.lock();
            if (!observer) continue;
            if (observer->is_busy()) {
                push_unique(still_busy, observer);
            } else {
                ObserverAccess::update_now(*observer);
            }
        }
    }
}

// The observers of one notification, taken before any of them runs. Room for
// four lives inline, so notifying a short list allocates nothing.
class Snapshot {
  public:
    struct Item {
        std::shared_ptr<Observer> observer;
        bool defers_when_busy = false;
    };

    explicit Snapshot(std::size_t capacity) {
        if (capacity > inline_.size()) heap_.reserve(capacity);
    }
    void push(std::shared_ptr<Observer> observer, bool defers) {
        if (heap_.capacity() == 0) {
            inline_[size_] = Item{std::move(observer), defers};
        } else {
            heap_.push_back(Item{std::move(observer), defers});
        }
        ++size_;
    }
    Item* begin() noexcept { return heap_.capacity() == 0 ? inline_.data() : heap_.data(); }
    Item* end() noexcept { return begin() + size_; }
    void release() noexcept {
        for (auto& item : *this) item.observer.reset();
        heap_.clear();
        size_ = 0;
    }

  private:
    std::array<Item, 4> inline_;
    std::vector<Item> heap_;
    std::size_t size_ = 0;
};

// Puts the thread's depth and draining flag back as they were before a
// notification, also when an update throws.
struct RestoreState {
    ThreadState& state;
    std::size_t depth;
    bool draining;
    ~RestoreState() {
        state.depth = depth;
        state.draining = draining;
    }
};

}  // namespace

namespace {

// Lists shorter than this are scanned; an index would cost more than it saves.
constexpr std::size_t indexed_length = 32;

std::size_t address_hash(const Observer* address) noexcept {
    // Fibonacci hashing of the address without its alignment bits.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(address) >> 4) * 0x9E3779B97F4A7C15ull);
}

}  // namespace

bool Observable::holds(const Observer* address) const {
    const auto live_here = [&](const Entry& e) { return e.address == address && !e.observer.expired(); };
    if (index_stale_) return std::any_of(entries_.begin(), entries_.end(), live_here);
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = address_hash(address) & mask; index_[slot] != 0; slot = (slot + 1) & mask)
        if (live_here(entries_[index_[slot] - 1])) return true;
    return false;
}

void Observable::rebuild_index() {
    std::size_t size = 2 * indexed_length;
    while (size < 2 * (entries_.size() + 1)) size *= 2;
    index_stale_ = true;
    index_.assign(size, 0);
    for (std::size_t position = 0; position < entries_.size(); ++position) place_in_index(position);
    index_stale_ = false;
}

void Observable::place_in_index(std::size_t position) noexcept {
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = address_hash(entries_[position].address) & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(position + 1);
}

void Observable::index_entry(std::size_t position) {
    if (index_stale_ || 2 * (position + 1) > index_.size()) {
        rebuild_index();
    } else {
        place_in_index(position);
    }
}

void Observable::remove_gone() {
    const std::size_t before = entries_.size();
    std::erase_if(entries_, [](const Entry& e) { return e.observer.expired(); });
    if (entries_.size() != before) index_stale_ = true;
    sweep_at_ = std::max<std::size_t>(16, 2 * entries_.size());
}

bool Observable::register_observer(const std::shared_ptr<Observer>& observer) {
    KS_STOP_UNLESS(!in_use_, "the observer list of an observable was used while already in use");
    KS_STOP_UNLESS(observer != nullptr, "a null observer cannot be registered");
    // A short list also before it would grow its storage: one that only
    // turns its observers over keeps the storage it has.
    if (entries_.size() >= sweep_at_ || (entries_.size() < indexed_length && entries_.size() == entries_.capacity()))
        remove_gone();
    if (holds(observer.get())) return false;
    in_use_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{in_use_};
    const bool defers = ObserverAccess::ask_defers(*observer);
    entries_.push_back(Entry{observer, observer.get(), defers});
    if (entries_.size() >= indexed_length) {
        index_entry(entries_.size() - 1);
    } else {
        index_stale_ = true;
    }
    return true;
}

bool Observable::unregister_observer(const Observer& observer) {
    KS_STOP_UNLESS(!in_use_, "the observer list of an observable was used while already in use");
    bool found = false;
    const std::size_t before = entries_.size();
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.observer.expired()) return true;
        if (e.address == &observer) {
            found = true;
            return true;
        }
        return false;
    });
    if (entries_.size() != before) index_stale_ = true;
    sweep_at_ = std::max<std::size_t>(16, 2 * entries_.size());
    return found;
}

std::size_t Observable::observer_count() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.observer.expired(); }));
}

void Observable::notify() {
    KS_STOP_UNLESS(!in_use_, "the observer list of an observable was used while already in use");
    Snapshot snapshot(entries_.size());
    // A short list drops its gone entries here; an indexed one leaves them
    // to the sweeps of registration, which keep its index valid in between.
    const bool compact = entries_.size() < indexed_length;
    std::size_t kept = 0;
    for (auto& e : entries_) {
        std::shared_ptr<Observer> observer = e.observer.lock();
        if (!observer) continue;
        const bool defers = e.defers_when_busy;
        if (compact) {
            if (kept != static_cast<std::size_t>(&e - entries_.data())) entries_[kept] = std::move(e);
            ++kept;
        }
        snapshot.push(std::move(observer), defers);
    }
    if (compact) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());

    ThreadState& state = thread_state();
    RestoreState restore{state, state.depth, state.draining};
    ++state.depth;
    for (auto& item : snapshot) {
        Observer& observer = *item.observer;
        if (!observer.is_busy()) {
            ObserverAccess::update_now(observer);
        } else if (item.defers_when_busy) {
            push_unique(state.deferred, item.observer);
        }
    }
    snapshot.release();
    --state.depth;
    if (state.depth == 0 && !state.draining) drain(state);
}

NotificationStatus notification_status() noexcept {
    const ThreadState& state = thread_state();
    return NotificationStatus{state.depth, state.deferred.size(), state.draining};
}

CallbackObserver::CallbackObserver(Callback callback, std::shared_ptr<Observer> target)
    : callback_(std::move(callback)), target_(std::move(target)) {
    KS_STOP_UNLESS(std::get<0>(target_) != nullptr, "a callback observer needs a target");
}

CallbackObserver::CallbackObserver(Callback callback, std::shared_ptr<Observable> target)
    : callback_(std::move(callback)), target_(std::move(target)) {
    KS_STOP_UNLESS(std::get<1>(target_) != nullptr, "a callback observer needs a target");
}

std::shared_ptr<CallbackObserver> CallbackObserver::forwarding(std::shared_ptr<Observable> target) {
    return std::make_shared<CallbackObserver>(Callback{}, std::move(target));
}

void CallbackObserver::update() {
    if (callback_) callback_();
    if (target_.index() == 0) {
        const std::shared_ptr<Observer>& target = std::get<0>(target_);
        if (target->is_busy()) {
            push_unique(thread_state().deferred, target);
        } else {
            ObserverAccess::update_now(*target);
        }
    } else {
        // Held by copy: the notification may release this observer's owner.
        std::shared_ptr<Observable> target = std::get<1>(target_);
        target->notify();
    }
}

}  // namespace kestrone
