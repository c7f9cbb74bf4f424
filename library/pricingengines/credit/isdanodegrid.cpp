#include "pricingengines/credit/isdanodegrid.hpp"

#include <algorithm>

#include "errors.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/credit/interpolatedhazardratecurve.hpp"
#include "termstructures/credit/piecewisedefaultcurve.hpp"
#include "termstructures/yields/discountcurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/forwardcurve.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"

namespace kestrone {

namespace {

// The fitted curves hand out their nodes without a copy, so that pricing on
// them allocates nothing.
template <class Curve>
decltype(auto) node_dates(const Curve& curve) {
    if constexpr (requires { curve.node_dates(); }) {
        return curve.node_dates();
    } else {
        return curve.dates();
    }
}

// Appends the node dates of `any` when it is a `Curve`.
template <class Curve, class Base>
bool appends_nodes_of(std::vector<Date>& grid, const Base* any) {
    const auto* curve = dynamic_cast<const Curve*>(any);
    if (curve == nullptr) return false;
    const auto& dates = node_dates(*curve);
    grid.insert(grid.end(), dates.begin(), dates.end());
    return true;
}

// The node dates of a discount curve of the model's shape; false for any
// other curve, or one that does not let itself be recognised.
bool append_yield_dates(std::vector<Date>& grid, const YieldTermStructure& curve) {
    const YieldTermStructure* any = curve.as_any();
    if (any == nullptr) return false;
    return dynamic_cast<const FlatForward*>(any) != nullptr || appends_nodes_of<DiscountCurve>(grid, any) ||
           appends_nodes_of<ForwardCurve>(grid, any) || appends_nodes_of<PiecewiseLogLinearDiscount>(grid, any) ||
           appends_nodes_of<PiecewiseGlobalLogLinearDiscount>(grid, any) ||
           appends_nodes_of<PiecewiseFlatForward>(grid, any);
}

// The node dates of a credit curve of the model's shape; false for any other
// curve, or one that does not let itself be recognised.
bool append_credit_dates(std::vector<Date>& grid, const DefaultProbabilityTermStructure& curve) {
    const DefaultProbabilityTermStructure* any = curve.as_any();
    if (any == nullptr) return false;
    return dynamic_cast<const FlatHazardRate*>(any) != nullptr ||
           appends_nodes_of<InterpolatedHazardRateCurve>(grid, any) ||
           appends_nodes_of<PiecewiseDefaultCurve>(grid, any);
}

}  // namespace

IsdaNodeGrid IsdaNodeGrid::make(const Handle<YieldTermStructure>& discount,
                                const Handle<DefaultProbabilityTermStructure>& probability, Date maturity) {
    const std::shared_ptr<YieldTermStructure> yield_curve = discount.current_link();
    const std::shared_ptr<DefaultProbabilityTermStructure> credit_curve = probability.current_link();
    IsdaNodeGrid grid;
    grid.rebuild(*yield_curve, *credit_curve, maturity);
    return grid;
}

void IsdaNodeGrid::rebuild(const YieldTermStructure& discount, const DefaultProbabilityTermStructure& probability,
                           Date maturity) {
    static_cast<void>(discount.discount(0.0));
    static_cast<void>(probability.default_probability(0.0));
    dates_.clear();
    KS_REQUIRE(append_yield_dates(dates_, discount), "Yield curve must be flat forward interpolated");
    KS_REQUIRE(append_credit_dates(dates_, probability), "Credit curve must be flat forward interpolated");
    std::sort(dates_.begin(), dates_.end());
    dates_.erase(std::unique(dates_.begin(), dates_.end()), dates_.end());
    if (dates_.empty()) dates_.push_back(maturity);
}

}  // namespace kestrone
