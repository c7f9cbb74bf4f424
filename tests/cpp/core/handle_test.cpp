/*
 * Checks Handle, a shared and relinkable link to a target whose Observable it can follow on behalf
 * of its own observers. Copies of a handle share one link, so relinking through any copy changes
 * what all of them see and notifies the observers registered through any of them. A strong link
 * registers with the target and keeps it alive. A weak link does neither, and an unregistered one
 * does not register. Target provides only what a handle uses, an observable() accessor, and
 * CountingObserver counts updates and may run an action inside each one.
 */
#include "handle.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "errors.hpp"
#include "testing/counting_observer.hpp"

namespace {

using kestrone::Handle;
using kestrone::Observable;

struct Target {
    explicit Target(int id_) : id(id_) {}
    Observable& observable() const { return observable_; }
    int id;
    // mutable lets the const accessor hand out a modifiable Observable for registration and
    // notification.
    mutable Observable observable_;
};

using Counter = kestrone::testing::CountingObserver;

// Passes when h is empty and both current_link and operator-> throw the library's empty-handle
// error.
void expect_empty_error(const Handle<Target>& h) {
    EXPECT_TRUE(h.is_empty());
    try {
        h.current_link();
        FAIL() << "an empty handle must not dereference";
    } catch (const kestrone::KestroneError& e) {
        EXPECT_EQ(e.message(), "empty Handle cannot be dereferenced");
        EXPECT_EQ(std::string(e.file()), "library/handle.cpp");
    }
    // The (void) discards the member read; the throw comes from operator-> before the read
    // happens.
    EXPECT_THROW((void)h->id, kestrone::KestroneError);
}

TEST(Handle, EmptyHandleCannotBeDereferenced) {
    // empty(), default construction and a null pointer all give an empty handle.
    expect_empty_error(Handle<Target>::empty());
    expect_empty_error(Handle<Target>());
    expect_empty_error(Handle<Target>(nullptr));
}

TEST(Handle, WeakTargetThatIsGoneBehavesAsEmpty) {
    auto target = std::make_shared<Target>(1);
    Handle<Target> h;
    auto counter = std::make_shared<Counter>();
    // The observer is registered before any link exists, so linking counts as its first update.
    h.register_observer(counter);
    h.link_to_weak(target);
    EXPECT_EQ(counter->updates, 1);
    EXPECT_EQ(h.current_link(), target);
    // The weak target's own notifications are not followed.
    target->observable().notify();
    EXPECT_EQ(counter->updates, 1);
    // A weak link does not register with the target.
    EXPECT_EQ(target->observable().observer_count(), 0u);
    target.reset();
    // Once the last strong owner lets go, the weak link reads as empty.
    expect_empty_error(h);
}

TEST(Handle, RelinkingNotifiesEvenToTheSameTargetAndLeavesOneRegistration) {
    auto target = std::make_shared<Target>(1);
    Handle<Target> h(target);
    auto counter = std::make_shared<Counter>();
    // register_observer reports whether the observer was newly added, so a second registration of
    // the same observer returns false.
    EXPECT_TRUE(h.register_observer(counter));
    EXPECT_FALSE(h.register_observer(counter));
    h.link_to(target);
    h.link_to(target);
    // Each link_to notifies, even to the current target, while the target still sees exactly one
    // registration from the handle.
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(target->observable().observer_count(), 1u);
    target->observable().notify();
    EXPECT_EQ(counter->updates, 3);
    // Relinking nothing to nothing notifies too.
    Handle<Target> nothing;
    auto other = std::make_shared<Counter>();
    nothing.register_observer(other);
    nothing.link_to(nullptr);
    EXPECT_EQ(other->updates, 1);
}

TEST(Handle, AfterRelinkingOnlyTheNewTargetIsFollowed) {
    auto old_target = std::make_shared<Target>(1);
    auto new_target = std::make_shared<Target>(2);
    Handle<Target> h(old_target);
    auto counter = std::make_shared<Counter>();
    h.register_observer(counter);
    old_target->observable().notify();
    EXPECT_EQ(counter->updates, 1);
    h.link_to(new_target);
    EXPECT_EQ(counter->updates, 2);
    old_target->observable().notify();
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(old_target->observable().observer_count(), 0u);
    new_target->observable().notify();
    EXPECT_EQ(counter->updates, 3);
    // operator-> now reaches the new target.
    EXPECT_EQ(h->id, 2);
    // A strongly held target is kept alive by the handle.
    std::weak_ptr<Target> watch = new_target;
    new_target.reset();
    // The handle still owns new_target after the local pointer is dropped.
    EXPECT_FALSE(watch.expired());
}

TEST(Handle, CopiesShareOneLink) {
    auto a = std::make_shared<Target>(1);
    auto b = std::make_shared<Target>(2);
    Handle<Target> first(a);
    Handle<Target> second = first;
    EXPECT_TRUE(second.shares_link_with(first));
    // A handle built separately on the same target is a different link.
    EXPECT_FALSE(Handle<Target>(a).shares_link_with(first));
    auto counter = std::make_shared<Counter>();
    first.register_observer(counter);
    // Relinking second changes first as well, and the observer registered through first is told of
    // it.
    second.link_to(b);
    EXPECT_EQ(first->id, 2);
    EXPECT_EQ(counter->updates, 1);
    // Keep-alive belongs to the copy.
    auto joint = std::make_shared<std::string>("joint state");
    second.set_keep_alive(joint);
    EXPECT_EQ(first.keep_alive(), nullptr);
    std::weak_ptr<std::string> watch = joint;
    joint.reset();
    // The handle keeps joint alive after the local owner lets go; replacing the handle releases
    // it.
    EXPECT_FALSE(watch.expired());
    second = Handle<Target>();
    EXPECT_TRUE(watch.expired());
}

TEST(Handle, UnregisteredHandleDoesNotFollowItsTarget) {
    auto target = std::make_shared<Target>(1);
    // Linking without registering means the target's notifications never reach the handle's
    // observers.
    auto h = Handle<Target>::new_unregistered(target);
    auto counter = std::make_shared<Counter>();
    h.register_observer(counter);
    EXPECT_EQ(h.current_link(), target);
    target->observable().notify();
    EXPECT_EQ(counter->updates, 0);
    EXPECT_EQ(target->observable().observer_count(), 0u);
}

TEST(Handle, LastCopyGoneLeavesNoLiveRegistrationWithTheTarget) {
    auto target = std::make_shared<Target>(1);
    {
        Handle<Target> h(target);
        EXPECT_EQ(target->observable().observer_count(), 1u);
    }
    // The registration leaves with the last copy of the handle, so the notify after it reaches no
    // observer.
    EXPECT_EQ(target->observable().observer_count(), 0u);
    target->observable().notify();
}

TEST(Handle, ObserverMayRelinkFromInsideItsUpdate) {
    auto a = std::make_shared<Target>(1);
    auto b = std::make_shared<Target>(2);
    Handle<Target> h(a);
    auto counter = std::make_shared<Counter>();
    // The action relinks on the first update, from inside the notification that a sent.
    counter->action = [&] {
        if (counter->updates == 1) h.link_to(b);
    };
    h.register_observer(counter);
    a->observable().notify();
    // The relink took effect, even though its own notification was not delivered.
    EXPECT_EQ(h->id, 2);
    EXPECT_EQ(counter->updates, 1);  // busy when the relink notified; not deferring
}

}  // namespace
