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

void append(std::vector<Date>& grid, const std::vector<Date>& dates) {
    grid.insert(grid.end(), dates.begin(), dates.end());
}

// The node dates of a discount curve of the model's shape; false for any
// other curve.
bool append_yield_dates(std::vector<Date>& grid, const YieldTermStructure& curve) {
    const YieldTermStructure* any = curve.as_any();
    if (any == nullptr) return false;
    if (dynamic_cast<const FlatForward*>(any) != nullptr) return true;
    if (const auto* c = dynamic_cast<const DiscountCurve*>(any)) {
        append(grid, c->dates());
        return true;
    }
    if (const auto* c = dynamic_cast<const ForwardCurve*>(any)) {
        append(grid, c->dates());
        return true;
    }
    if (const auto* c = dynamic_cast<const PiecewiseLogLinearDiscount*>(any)) {
        append(grid, c->dates());
        return true;
    }
    if (const auto* c = dynamic_cast<const PiecewiseGlobalLogLinearDiscount*>(any)) {
        append(grid, c->dates());
        return true;
    }
    if (const auto* c = dynamic_cast<const PiecewiseFlatForward*>(any)) {
        append(grid, c->dates());
        return true;
    }
    return false;
}

// The node dates of a credit curve of the model's shape; false for any other
// curve.
bool append_credit_dates(std::vector<Date>& grid, const DefaultProbabilityTermStructure& curve) {
    const DefaultProbabilityTermStructure* any = curve.as_any();
    if (any == nullptr) return false;
    if (dynamic_cast<const FlatHazardRate*>(any) != nullptr) return true;
    if (const auto* c = dynamic_cast<const InterpolatedHazardRateCurve*>(any)) {
        append(grid, c->dates());
        return true;
    }
    if (const auto* c = dynamic_cast<const PiecewiseDefaultCurve*>(any)) {
        append(grid, c->node_dates());
        return true;
    }
    return false;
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
