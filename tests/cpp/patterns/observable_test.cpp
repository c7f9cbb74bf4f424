#include "patterns/observable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "errors.hpp"

namespace {

using kestrone::CallbackObserver;
using kestrone::notification_status;
using kestrone::Observable;
using kestrone::Observer;

// Records its updates in a shared log and runs an optional action inside each.
class Probe : public Observer {
  public:
    Probe(std::string name, bool defers, std::vector<std::string>* log = nullptr)
        : name_(std::move(name)), defers_(defers), log_(log) {}

    void update() override {
        ++updates;
        if (log_) log_->push_back(name_ + "+");
        if (action) action(updates);
        if (log_) log_->push_back(name_ + "-");
    }
    bool defers_when_busy() const override {
        ++asked;
        return defers_;
    }

    int updates = 0;
    mutable int asked = 0;
    std::function<void(int)> action;

  private:
    std::string name_;
    bool defers_;
    std::vector<std::string>* log_;
};

void expect_idle() {
    const auto status = notification_status();
    EXPECT_EQ(status.depth, 0u);
    EXPECT_FALSE(status.draining);
}

TEST(Observable, RegisterAndUnregisterReportWhetherTheListChanged) {
    Observable observable;
    auto probe = std::make_shared<Probe>("a", true);
    EXPECT_TRUE(observable.register_observer(probe));
    EXPECT_FALSE(observable.register_observer(probe));
    EXPECT_EQ(observable.observer_count(), 1u);
    EXPECT_EQ(probe->asked, 1);  // asked once, at the first registration

    observable.notify();
    EXPECT_EQ(probe->updates, 1);

    EXPECT_TRUE(observable.unregister_observer(*probe));
    EXPECT_FALSE(observable.unregister_observer(*probe));
    observable.notify();
    EXPECT_EQ(probe->updates, 1);
}

TEST(Observable, BeingObservedKeepsNothingAlive) {
    Observable observable;
    auto probe = std::make_shared<Probe>("a", true);
    std::weak_ptr<Probe> watch = probe;
    observable.register_observer(probe);
    probe.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(observable.observer_count(), 0u);
    observable.notify();  // a gone observer is skipped and its entry dropped
    auto other = std::make_shared<Probe>("b", true);
    EXPECT_TRUE(observable.register_observer(other));
    EXPECT_EQ(observable.observer_count(), 1u);
}

// Lists of every length, short ones and ones of thousands (as an index
// with every coupon of a curve's helpers): each observer is registered once,
// updated in registration order, and a gone observer is never updated, also
// when a new observer takes its very address, which must then register.
TEST(Observable, RegistrationKeepsItsRulesOnListsOfEveryLength) {
    for (const std::size_t count : {std::size_t{3}, std::size_t{40}, std::size_t{3000}}) {
        SCOPED_TRACE(count);
        Observable observable;
        std::vector<std::string> log;
        std::vector<std::shared_ptr<Probe>> probes;
        for (std::size_t i = 0; i < count; ++i) {
            probes.push_back(std::make_shared<Probe>(std::to_string(i), true, &log));
            ASSERT_TRUE(observable.register_observer(probes.back()));
            ASSERT_FALSE(observable.register_observer(probes.front()));
        }
        for (const auto& probe : probes) EXPECT_FALSE(observable.register_observer(probe));

        // Storage that outlives its observers: the next one lives at the
        // address of the one before.
        alignas(Probe) unsigned char storage[sizeof(Probe)];
        const auto in_storage = [&](const std::string& name) {
            return std::shared_ptr<Probe>(new (storage) Probe(name, true, &log), [](Probe* p) { p->~Probe(); });
        };
        auto first_tenant = in_storage("first");
        ASSERT_TRUE(observable.register_observer(first_tenant));
        first_tenant.reset();
        probes.erase(probes.begin());  // the oldest goes as well
        auto second_tenant = in_storage("second");
        EXPECT_TRUE(observable.register_observer(second_tenant));
        EXPECT_FALSE(observable.register_observer(second_tenant));
        EXPECT_EQ(observable.observer_count(), count);

        observable.notify();
        std::vector<std::string> expected;
        for (std::size_t i = 1; i < count; ++i) {
            expected.push_back(std::to_string(i) + "+");
            expected.push_back(std::to_string(i) + "-");
        }
        expected.insert(expected.end(), {"second+", "second-"});
        EXPECT_EQ(log, expected);

        // Unregistered, it registers again, last in line.
        EXPECT_TRUE(observable.unregister_observer(*probes.front()));
        EXPECT_FALSE(observable.unregister_observer(*probes.front()));
        EXPECT_TRUE(observable.register_observer(probes.front()));
        log.clear();
        observable.notify();
        ASSERT_EQ(log.size(), 2 * count);
        EXPECT_EQ(log[log.size() - 2], "1+");
        second_tenant.reset();
    }
}

// A long run of registrations, unregistrations, deaths and notifications,
// in which new observers keep taking the storage of dead ones and the list
// grows past and shrinks below every length at which its bookkeeping
// changes, against a plain model: the list of live registered observers in
// registration order.
TEST(Observable, MixedTrafficMatchesAPlainListOfLiveObservers) {
    constexpr std::size_t slots = 150;
    struct alignas(Probe) Storage {
        unsigned char bytes[sizeof(Probe)];
    };
    std::vector<Storage> storage(slots);
    std::vector<std::shared_ptr<Probe>> tenants(slots);
    std::vector<int> generation(slots, 0);
    std::vector<std::string> log;
    const auto name_of = [&](std::size_t s) { return std::to_string(s) + "/" + std::to_string(generation[s]); };
    const auto move_in = [&](std::size_t s) {
        ++generation[s];
        tenants[s] = std::shared_ptr<Probe>(new (storage[s].bytes) Probe(name_of(s), s % 2 == 0, &log),
                                            [](Probe* p) { p->~Probe(); });
    };

    Observable observable;
    std::vector<std::string> model;  // live registered observers, in order
    const auto registered = [&](std::size_t s) { return std::find(model.begin(), model.end(), name_of(s)); };
    std::mt19937 random(20261213u);
    for (int step = 0; step < 20000; ++step) {
        // Phases that mostly register, then mostly let observers die.
        const bool growing = (step / 1500) % 2 == 0;
        const std::size_t s = random() % slots;
        const unsigned op = random() % 100;
        SCOPED_TRACE(step);
        if (!tenants[s]) {
            move_in(s);
        } else if (op < (growing ? 55u : 15u)) {
            const bool fresh = registered(s) == model.end();
            ASSERT_EQ(observable.register_observer(tenants[s]), fresh);
            if (fresh) model.push_back(name_of(s));
        } else if (op < (growing ? 65u : 35u)) {
            const auto at = registered(s);
            ASSERT_EQ(observable.unregister_observer(*tenants[s]), at != model.end());
            if (at != model.end()) model.erase(at);
        } else if (op < (growing ? 80u : 90u)) {
            const auto at = registered(s);
            if (at != model.end()) model.erase(at);
            tenants[s].reset();
        } else {
            log.clear();
            observable.notify();
            std::vector<std::string> expected;
            for (const auto& name : model) {
                expected.push_back(name + "+");
                expected.push_back(name + "-");
            }
            ASSERT_EQ(log, expected);
        }
        ASSERT_EQ(observable.observer_count(), model.size());
    }
    for (auto& tenant : tenants) tenant.reset();
}

// An observer whose first update notifies the observable it is registered
// with finds itself busy: a deferring one is updated again after its update
// returned, a non-deferring one misses that notification.
TEST(Observable, BusyObserverIsDeferredOrSkippedByItsOwnAnswer) {
    for (const bool defers : {true, false}) {
        std::vector<std::string> log;
        Observable observable;
        auto probe = std::make_shared<Probe>("a", defers, &log);
        probe->action = [&](int n) {
            if (n == 1) observable.notify();
        };
        observable.register_observer(probe);
        observable.notify();
        if (defers) {
            EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "a+", "a-"}));
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-"}));
        }
        expect_idle();
        EXPECT_EQ(notification_status().deferred, 0u);
    }
}

TEST(Observable, ObserverQueuedTwiceIsUpdatedOnce) {
    Observable observable;
    auto probe = std::make_shared<Probe>("a", true);
    probe->action = [&](int n) {
        if (n == 1) {
            observable.notify();
            observable.notify();
            EXPECT_EQ(notification_status().deferred, 1u);
        }
    };
    observable.register_observer(probe);
    observable.notify();
    EXPECT_EQ(probe->updates, 2);
}

TEST(Observable, SnapshotIsUnaffectedByChangesDuringNotification) {
    Observable observable;
    auto first = std::make_shared<Probe>("a", false);
    auto second = std::make_shared<Probe>("b", false);
    auto late = std::make_shared<Probe>("c", false);
    first->action = [&](int) {
        observable.unregister_observer(*second);
        observable.register_observer(late);
    };
    observable.register_observer(first);
    observable.register_observer(second);
    observable.notify();
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(late->updates, 0);
    observable.notify();
    EXPECT_EQ(first->updates, 2);
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(late->updates, 1);
}

TEST(Observable, RegisteringFromInsideItsOwnUpdateIsTakenAsDeferring) {
    Observable observable;
    Observable other;
    std::shared_ptr<Probe> probe = std::make_shared<Probe>("a", false);
    probe->action = [&](int n) {
        if (n == 1) {
            EXPECT_TRUE(other.register_observer(probe));
        }
    };
    observable.register_observer(probe);
    observable.notify();
    EXPECT_EQ(probe->asked, 1);  // not asked again while updating
    // It registered with `other` as deferring: a busy notification queues it.
    probe->action = [&](int n) {
        if (n == 2) other.notify();
    };
    observable.notify();
    EXPECT_EQ(probe->updates, 3);
}

TEST(Observable, EmptyNotificationDrainsWhatIsLeftFromBefore) {
    Observable observable;
    Observable silent;
    auto probe = std::make_shared<Probe>("a", true);
    observable.register_observer(probe);
    {
        Observer::BusyScope calculating(*probe);
        observable.notify();  // busy: queued, and still busy when drained
        EXPECT_EQ(probe->updates, 0);
        EXPECT_EQ(notification_status().deferred, 1u);
    }
    silent.notify();
    EXPECT_EQ(probe->updates, 1);
    EXPECT_EQ(notification_status().deferred, 0u);
}

// Inside a drained update a notification does not start a second drain: what
// it queues waits for the loop of the drain in progress.
TEST(Observable, NoNestedDrain) {
    Observable observable;
    Observable queue_c;
    Observable silent;
    auto c = std::make_shared<Probe>("c", true);
    queue_c.register_observer(c);
    auto a = std::make_shared<Probe>("a", true);
    int c_updates_seen = -1;
    a->action = [&](int n) {
        if (n == 1) observable.notify();  // queues a itself
        if (n == 2) {
            EXPECT_TRUE(notification_status().draining);
            {
                Observer::BusyScope calculating(*c);
                queue_c.notify();
            }
            silent.notify();
            c_updates_seen = c->updates;
        }
    };
    observable.register_observer(a);
    observable.notify();
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(c_updates_seen, 0);
    EXPECT_EQ(c->updates, 1);
    expect_idle();
}

TEST(Observable, CallbackObserverQueuesBusyTargetWhateverItAnswers) {
    std::vector<std::string> log;
    Observable source;
    auto target = std::make_shared<Probe>("t", false, &log);
    int callbacks = 0;
    auto link = CallbackObserver::make([&] { ++callbacks; }, std::shared_ptr<Observer>(target));
    EXPECT_TRUE(link->defers_when_busy());
    source.register_observer(link);
    target->action = [&](int n) {
        if (n == 1) source.notify();
    };
    source.notify();  // link updates target, whose update re-notifies source
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"t+", "t-", "t+", "t-"}));
}

TEST(Observable, ForwardingCallbackObserverNotifiesItsObservable) {
    Observable source;
    auto relay = std::make_shared<Observable>();
    auto probe = std::make_shared<Probe>("a", false);
    relay->register_observer(probe);
    auto link = CallbackObserver::forwarding(relay);
    source.register_observer(link);
    source.notify();
    source.notify();
    EXPECT_EQ(probe->updates, 2);
}

TEST(Observable, StopInsideUpdateRestoresThreadState) {
    Observable inner;
    auto thrower = std::make_shared<Probe>("x", false);
    thrower->action = [](int) { KS_STOP("broken"); };
    inner.register_observer(thrower);

    // At depth 0.
    EXPECT_THROW(inner.notify(), kestrone::Stop);
    expect_idle();

    // Nested: caught inside an outer update, the depth is that of the outer one.
    Observable outer;
    auto host = std::make_shared<Probe>("h", false);
    std::size_t depth_after_catch = 0;
    host->action = [&](int) {
        try {
            inner.notify();
        } catch (const kestrone::Stop&) {
            depth_after_catch = notification_status().depth;
        }
    };
    outer.register_observer(host);
    outer.notify();
    EXPECT_EQ(depth_after_catch, 1u);
    expect_idle();

    // Inside a drain: the draining flag is cleared, and the next outermost
    // notification drains again.
    Observable observable;
    auto deferred = std::make_shared<Probe>("d", true);
    deferred->action = [&](int n) {
        if (n == 1) observable.notify();
        if (n == 2) throw kestrone::Stop("drained update failed");
    };
    observable.register_observer(deferred);
    EXPECT_THROW(observable.notify(), kestrone::Stop);
    expect_idle();
    auto later = std::make_shared<Probe>("l", true);
    {
        Observer::BusyScope calculating(*later);
        Observable queue;
        queue.register_observer(later);
        queue.notify();
    }
    Observable().notify();
    EXPECT_EQ(later->updates, 1);
}

TEST(Observable, RunawayDrainStops) {
    Observable observable;
    auto loop = std::make_shared<Probe>("loop", true);
    loop->action = [&](int) { observable.notify(); };
    observable.register_observer(loop);
    try {
        observable.notify();
        FAIL() << "a runaway drain must stop";
    } catch (const kestrone::Stop& stop) {
        EXPECT_EQ(stop.message(),
                  "deferred notifications did not settle after 10000 drain rounds: an observer that defers "
                  "when busy keeps notifying an observable it observes");
    }
    EXPECT_EQ(loop->updates, 1 + static_cast<int>(kestrone::max_drain_rounds));
    expect_idle();
    EXPECT_EQ(notification_status().deferred, 0u);
    // The thread is usable again.
    loop->action = nullptr;
    observable.notify();
    EXPECT_EQ(loop->updates, 2 + static_cast<int>(kestrone::max_drain_rounds));
}

}  // namespace
