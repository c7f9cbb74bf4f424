#include "patterns/lazyobject.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "errors.hpp"
#include "testing/counting_observer.hpp"

namespace {

using kestrone::LazyObject;
using kestrone::Observable;

class Counter : public LazyObject {
  public:
    Counter(bool always_forward, bool defers = false) : LazyObject(always_forward, defers) {}

    int value() const {
        calculate();
        return result_;
    }
    using LazyObject::recalculate;

    mutable int calculations = 0;
    std::function<void(int)> body;  // given the number of the calculation

  private:
    void perform_calculations() const override {
        ++calculations;
        result_ = 10 * calculations;
        if (body) body(calculations);
    }
    mutable int result_ = 0;
};

using Dependant = kestrone::testing::CountingObserver;

struct Wiring {
    explicit Wiring(bool always_forward, bool defers = false)
        : owner(std::make_shared<Counter>(always_forward, defers)), dependant(std::make_shared<Dependant>()) {
        source.register_observer(owner);
        owner->observable().register_observer(dependant);
    }
    Observable source;
    std::shared_ptr<Counter> owner;
    std::shared_ptr<Dependant> dependant;
};

TEST(LazyObject, ForwardsOncePerCalculationUnlessAlwaysForwarding) {
    struct Case {
        bool always_forward;
        bool calculate_first;
        int forwarded;  // after two notifications in a row
    } cases[] = {
        {true, true, 2},
        {false, true, 1},
        {true, false, 2},
        {false, false, 0},
    };
    for (const auto& c : cases) {
        Wiring w(c.always_forward);
        if (c.calculate_first) {
            EXPECT_EQ(w.owner->value(), 10);
        }
        w.source.notify();
        w.source.notify();
        EXPECT_EQ(w.dependant->updates, c.forwarded) << c.always_forward << c.calculate_first;
        EXPECT_FALSE(w.owner->is_calculated());
        // The next query calculates again, once.
        EXPECT_EQ(w.owner->value(), c.calculate_first ? 20 : 10);
        EXPECT_EQ(w.owner->value(), c.calculate_first ? 20 : 10);
    }
}

TEST(LazyObject, FailedCalculationIsRetriedOnTheNextQuery) {
    Wiring w(false);
    w.owner->body = [](int n) {
        if (n == 1) KS_FAIL("no data for {}", 1);
    };
    try {
        w.owner->value();
        FAIL() << "the first calculation fails";
    } catch (const kestrone::KestroneError& e) {
        EXPECT_EQ(e.message(), "no data for 1");
    }
    EXPECT_TRUE(w.owner->has_failed());
    EXPECT_FALSE(w.owner->is_calculated());

    // A failed state still forwards a notification (not always-forward here).
    w.source.notify();
    EXPECT_EQ(w.dependant->updates, 1);
    EXPECT_FALSE(w.owner->has_failed());

    EXPECT_EQ(w.owner->value(), 20);
    EXPECT_EQ(w.owner->calculations, 2);
    EXPECT_FALSE(w.owner->has_failed());
    EXPECT_TRUE(w.owner->is_calculated());
}

TEST(LazyObject, FailedCalculationIsRetriedWithoutANotification) {
    Counter owner(false);
    owner.body = [](int n) {
        if (n == 1) throw kestrone::Stop("inner stop");
    };
    EXPECT_THROW(owner.value(), kestrone::Stop);
    EXPECT_EQ(owner.value(), 20);
    EXPECT_FALSE(owner.is_busy());
}

TEST(LazyObject, DependantQueryingInsideItsUpdateRecalculatesOnce) {
    Wiring w(true);
    EXPECT_EQ(w.owner->value(), 10);
    int seen = 0;
    w.dependant->action = [&] { seen = w.owner->value(); };
    w.source.notify();
    EXPECT_EQ(seen, 20);
    EXPECT_EQ(w.owner->calculations, 2);
    EXPECT_EQ(w.owner->value(), 20);
    EXPECT_EQ(w.owner->calculations, 2);
}

TEST(LazyObject, QueryFromInsideTheCalculationReadsTheResultsBeingBuilt) {
    Counter owner(true);
    int inner = -1;
    owner.body = [&](int) { inner = owner.value(); };
    EXPECT_EQ(owner.value(), 10);
    EXPECT_EQ(inner, 10);
    EXPECT_EQ(owner.calculations, 1);
}

TEST(LazyObject, NotificationComingBackWhileForwardingIsIgnored) {
    Wiring w(true);
    // The dependant updates the owner directly, as a cycle would.
    w.dependant->action = [&] { w.owner->update(); };
    w.source.notify();
    EXPECT_EQ(w.dependant->updates, 1);
    EXPECT_FALSE(w.owner->lazy_state().updating);
}

TEST(LazyObject, FrozenNeitherForwardsNorCalculates) {
    Wiring w(true);
    EXPECT_EQ(w.owner->value(), 10);
    w.owner->set_frozen(true);
    w.source.notify();
    EXPECT_EQ(w.dependant->updates, 0);
    EXPECT_EQ(w.owner->value(), 10);  // the results as they are
    EXPECT_EQ(w.owner->calculations, 1);
}

TEST(LazyObject, RecalculateNotifiesWhateverTheOutcomeAndKeepsFrozen) {
    Wiring w(true);
    w.owner->set_frozen(true);
    w.owner->recalculate();
    EXPECT_EQ(w.owner->calculations, 1);
    EXPECT_EQ(w.dependant->updates, 1);
    EXPECT_TRUE(w.owner->is_frozen());
    EXPECT_TRUE(w.owner->is_calculated());

    w.owner->body = [](int) { KS_FAIL("engine failed"); };
    EXPECT_THROW(w.owner->recalculate(), kestrone::KestroneError);
    EXPECT_EQ(w.dependant->updates, 2);
    EXPECT_TRUE(w.owner->is_frozen());
    EXPECT_TRUE(w.owner->has_failed());
    EXPECT_FALSE(w.owner->is_calculated());
}

// While it calculates the owner is busy: a notification reaching it then is
// missed by a non-deferring owner, and queued for later by a deferring one.
TEST(LazyObject, NotificationDuringCalculationMarksTheResultsStale) {
    // Whether the owner defers when busy plays no part: it is not busy while
    // it calculates, so the change is applied and forwarded at once, and the
    // results of the calculation under way are not taken as current.
    for (const bool defers : {false, true}) {
        Wiring w(true, defers);
        w.owner->body = [&](int n) {
            if (n == 1) w.source.notify();
        };
        EXPECT_EQ(w.owner->value(), 10);
        EXPECT_FALSE(w.owner->is_calculated());
        EXPECT_EQ(w.dependant->updates, 1);
        EXPECT_EQ(kestrone::notification_status().deferred, 0u);
        EXPECT_EQ(w.owner->value(), 20);  // recalculated
        EXPECT_TRUE(w.owner->is_calculated());
    }
}

TEST(LazyObject, DependantQueryingDuringTheCalculationStartsNoNestedOne) {
    // A dependant told of a change during the calculation queries the owner at
    // once; that query must not start a second, nested calculation.
    Wiring w(true);
    int seen = -1;
    w.dependant->action = [&] { seen = w.owner->value(); };
    w.owner->body = [&](int n) {
        if (n == 1) w.source.notify();
    };
    EXPECT_EQ(w.owner->value(), 10);
    EXPECT_EQ(w.owner->calculations, 1);
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(w.owner->value(), 20);
}

}  // namespace
