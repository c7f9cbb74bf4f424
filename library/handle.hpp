#pragma once
// Shared, relinkable, observable references to term structures, quotes,
// indexes and volatility structures.
//
// Every copy of a `Handle` shares one link: relinking through any copy changes
// what all copies see and notifies everyone who observes the handle. The link
// observes its current (strongly held) target and passes the target's
// notifications on, so an observer of a handle hears both about relinking and
// about changes of whatever the handle points to.
//
// A target type offers `Observable& observable()` (callable on the pointer the
// handle holds), which is where the link registers.

#include <memory>

#include "patterns/observable.hpp"

namespace kestrone {

namespace detail {

// "empty Handle cannot be dereferenced", from the handle module.
[[noreturn]] void throw_empty_handle();

}  // namespace detail

// What a link is besides its target: the handle's own observable and the
// observer that forwards the target's notifications to it.
class HandleLinkBase {
  public:
    HandleLinkBase();
    HandleLinkBase(const HandleLinkBase&) = delete;
    HandleLinkBase& operator=(const HandleLinkBase&) = delete;

    const std::shared_ptr<Observable>& observable() const noexcept { return observable_; }
    const std::shared_ptr<Observer>& link_observer() const noexcept { return link_observer_; }

  protected:
    // Held by copy while notifying: an observer may drop the last handle.
    void notify_observers() const;

  private:
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<Observer> link_observer_;
};

template <class T>
class HandleLink final : public HandleLinkBase {
  public:
    // `registered` false keeps the target without following its notifications.
    explicit HandleLink(std::shared_ptr<T> target, bool registered = true) : strong_(std::move(target)) {
        if (strong_ && registered) strong_->observable().register_observer(link_observer());
    }

    // The target, or null when there is none (or a weak one has gone).
    std::shared_ptr<T> current() const noexcept { return strong_ ? strong_ : weak_.lock(); }
    bool is_empty() const noexcept { return !strong_ && weak_.expired(); }

    // Notifies even when the target does not change; the old registration is
    // removed before the new one is made, so relinking to the same target
    // leaves one registration.
    void link_to(std::shared_ptr<T> target) {
        if (strong_) strong_->observable().unregister_observer(*link_observer());
        if (target) target->observable().register_observer(link_observer());
        strong_ = std::move(target);
        weak_.reset();
        notify_observers();
    }

    // A weak target is not kept alive and its notifications are not followed.
    void link_to_weak(std::weak_ptr<T> target) {
        if (strong_) {
            strong_->observable().unregister_observer(*link_observer());
            strong_.reset();
        }
        weak_ = std::move(target);
        notify_observers();
    }

  private:
    std::shared_ptr<T> strong_;
    std::weak_ptr<T> weak_;
};

template <class T>
class Handle {
  public:
    // An empty handle.
    Handle() : link_(std::make_shared<HandleLink<T>>(nullptr)) {}
    explicit Handle(std::shared_ptr<T> target) : link_(std::make_shared<HandleLink<T>>(std::move(target))) {}

    static Handle empty() { return Handle(); }
    // Holds the target without passing on its notifications.
    static Handle new_unregistered(std::shared_ptr<T> target) {
        return Handle(FromLink{}, std::make_shared<HandleLink<T>>(std::move(target), false));
    }

    // The current target; throws "empty Handle cannot be dereferenced".
    std::shared_ptr<T> current_link() const {
        std::shared_ptr<T> target = link_->current();
        if (!target) [[unlikely]]
            detail::throw_empty_handle();
        return target;
    }
    bool is_empty() const noexcept { return link_->is_empty(); }

    // For `handle->member()`; checked like `current_link`.
    T* operator->() const { return current_link().get(); }
    T& operator*() const { return *current_link(); }

    void link_to(std::shared_ptr<T> target) { link_->link_to(std::move(target)); }
    void link_to_weak(std::weak_ptr<T> target) { link_->link_to_weak(std::move(target)); }

    // The handle's own observable: relinking and the target's notifications.
    Observable& observable() const noexcept { return *link_->observable(); }
    bool register_observer(const std::shared_ptr<Observer>& observer) const {
        return link_->observable()->register_observer(observer);
    }
    bool unregister_observer(const Observer& observer) const {
        return link_->observable()->unregister_observer(observer);
    }

    // Copies share one link.
    bool shares_link_with(const Handle& other) const noexcept { return link_ == other.link_; }

    // Keeps an object of any type alive as long as this copy of the handle
    // exists; replaces any previous one.
    void set_keep_alive(std::shared_ptr<const void> object) noexcept { keep_alive_ = std::move(object); }
    const std::shared_ptr<const void>& keep_alive() const noexcept { return keep_alive_; }

  private:
    struct FromLink {};
    Handle(FromLink, std::shared_ptr<HandleLink<T>> link) : link_(std::move(link)) {}

    std::shared_ptr<HandleLink<T>> link_;
    std::shared_ptr<const void> keep_alive_;
};

}  // namespace kestrone
