#include "termstructures/multicurve.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// The group's observer; it holds the group weakly and defers when busy, as
// the members' own observers do.
class MultiCurveObserver final : public Observer {
  public:
    void update() override {
        if (const std::shared_ptr<MultiCurve> group = group_.lock()) group->update();
    }
    bool defers_when_busy() const override { return true; }

    std::weak_ptr<MultiCurve> group_;
};

}  // namespace

std::shared_ptr<MultiCurve> MultiCurve::make(std::optional<double> accuracy) {
    auto group = std::make_shared<MultiCurve>(Private{}, accuracy);
    static_cast<MultiCurveObserver&>(*group->observer_).group_ = group;
    return group;
}

MultiCurve::MultiCurve(Private, std::optional<double> accuracy)
    : bootstrap_(std::make_shared<MultiCurveBootstrap>(accuracy)), observer_(std::make_shared<MultiCurveObserver>()) {}

Handle<YieldTermStructure> MultiCurve::add_curve(Handle<YieldTermStructure> internal,
                                                 std::shared_ptr<YieldTermStructure> member,
                                                 std::shared_ptr<const MultiCurveContributor> contributor) {
    KS_REQUIRE(member != nullptr && contributor != nullptr, "multi-curve member must be given");
    KS_REQUIRE(internal.is_empty(), "internal handle must be empty; was the curve added already?");
    MultiCurveBootstrap::register_contributor(bootstrap_, contributor);
    return link_member(std::move(internal), std::move(member));
}

Handle<YieldTermStructure> MultiCurve::link_member(Handle<YieldTermStructure> internal,
                                                   std::shared_ptr<YieldTermStructure> member) {
    internal.link_to_weak(member);
    member->register_with_dependencies(observer_);
    members_.push_back(member);
    return Handle<YieldTermStructure>(std::move(member));
}

void MultiCurve::update() {
    // A member may be dropped by a notification further down.
    const std::vector<std::shared_ptr<YieldTermStructure>> members = members_;
    for (const std::shared_ptr<YieldTermStructure>& member : members) {
        std::shared_ptr<Observer> observer = member->observer();
        // Through the notification machinery, which marks it busy while it
        // runs; a busy one is in the middle of its own update already.
        if (!observer->is_busy()) CallbackObserver(CallbackObserver::Callback{}, std::move(observer)).update();
    }
}

}  // namespace kestrone
