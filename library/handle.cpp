/*
 * Out-of-line parts of the handle machinery: the failure raised when an empty handle is
 * dereferenced, and the link base, whose observer forwards target notifications into the link's
 * own observable.
 */
#include "handle.hpp"

#include "errors.hpp"

namespace kestrone {

namespace detail {

void throw_empty_handle() { KS_FAIL("empty Handle cannot be dereferenced"); }

}  // namespace detail

HandleLinkBase::HandleLinkBase()
    : observable_(std::make_shared<Observable>()), link_observer_(CallbackObserver::forwarding(observable_)) {}

void HandleLinkBase::notify_observers() const {
    std::shared_ptr<Observable> observable = observable_;
    observable->notify();
}

}  // namespace kestrone
