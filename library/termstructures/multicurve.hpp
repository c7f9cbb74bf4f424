#pragma once
// A group of globally bootstrapped curves that can only be fitted together
// (the helpers of one price off another, as basis swaps between two
// indexes do): a query on any member runs one least-squares fit of every
// member's nodes against every member's residuals (`MultiCurveBootstrap`).
//
// Ownership: the group holds its joint fit and its members strongly; each
// member holds the joint fit strongly (as its parent), which holds the
// members only weakly; the group's observer and the members' internal
// handles hold them weakly too. Whoever keeps the group keeps every member,
// and a member handle that carries the group as its owner keeps all of it.
//
// Notification: the group's observer is registered with every member's
// dependencies, and any change of one of them makes every member stale (a
// member whose observer is busy is skipped: it is being updated already).

#include <concepts>
#include <memory>
#include <optional>
#include <vector>

#include "handle.hpp"
#include "patterns/observable.hpp"
#include "termstructures/globalbootstrap.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

class MultiCurve : public std::enable_shared_from_this<MultiCurve> {
    struct Private {};

  public:
    // An empty group whose joint fit has tolerance `accuracy` (unset:
    // 1e-10) and the default end criteria.
    static std::shared_ptr<MultiCurve> make(std::optional<double> accuracy = std::nullopt);
    MultiCurve(Private, std::optional<double> accuracy);

    // Adds `member`, to be reached inside the group through `internal` (for
    // instance by indexes that forecast off it): makes it a contributor of
    // the joint fit, links `internal` weakly to it, registers the group's
    // observer with the member's dependencies and keeps the member. Returns
    // a new handle strongly linked to the member. Throws "internal handle
    // must be empty; was the curve added already?", changing nothing, when
    // `internal` is linked.
    template <class Member>
        requires std::derived_from<Member, YieldTermStructure> && std::derived_from<Member, MultiCurveContributor>
    Handle<YieldTermStructure> add_curve(Handle<YieldTermStructure> internal, const std::shared_ptr<Member>& member) {
        return add_curve(std::move(internal), std::shared_ptr<YieldTermStructure>(member),
                         std::shared_ptr<const MultiCurveContributor>(member));
    }

    // Makes every member stale (the group observer's update).
    void update();

    const std::shared_ptr<MultiCurveBootstrap>& bootstrap() const noexcept { return bootstrap_; }
    const std::vector<std::shared_ptr<YieldTermStructure>>& members() const noexcept { return members_; }
    const std::shared_ptr<Observer>& observer() const noexcept { return observer_; }

  private:
    // `member` and `contributor` are one object.
    Handle<YieldTermStructure> add_curve(Handle<YieldTermStructure> internal,
                                         std::shared_ptr<YieldTermStructure> member,
                                         std::shared_ptr<const MultiCurveContributor> contributor);
    Handle<YieldTermStructure> link_member(Handle<YieldTermStructure> internal,
                                           std::shared_ptr<YieldTermStructure> member);

    std::shared_ptr<MultiCurveBootstrap> bootstrap_;
    std::shared_ptr<Observer> observer_;
    std::vector<std::shared_ptr<YieldTermStructure>> members_;
};

}  // namespace kestrone
