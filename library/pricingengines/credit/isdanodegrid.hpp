#pragma once
// The dates at which the ISDA standard model's curves may change slope: the
// nodes of a discount curve with piecewise-flat forward rates and of a
// credit curve with piecewise-flat hazard rates, merged, sorted and without
// repeats. Between two consecutive dates both curves are exponentials, so
// the legs integrate in closed form over each interval.
//
// Only curves of that shape are taken, recognised by their concrete type:
// discount curves with log-linear discount factors (`DiscountCurve`, the
// piecewise ones fitted iteratively or globally), backward-flat forward
// curves (`ForwardCurve`, `PiecewiseFlatForward`) and `FlatForward` (no
// node); backward-flat hazard-rate curves (`InterpolatedHazardRateCurve`,
// `PiecewiseDefaultCurve`) and `FlatHazardRate` (no node). Every date of the
// curves is kept, also those before the protection start or past maturity;
// with no date at all the grid is the maturity alone.
//
// The grid reuses its storage: rebuilt for every valuation, it allocates
// nothing once grown, except that a piecewise yield curve hands out a copy
// of its node dates.

#include <vector>

#include "handle.hpp"
#include "termstructures/credit/defaulttermstructure.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/date.hpp"

namespace kestrone {

class IsdaNodeGrid {
  public:
    IsdaNodeGrid() = default;

    // Takes both curves (an empty handle throws), then rebuilds.
    static IsdaNodeGrid make(const Handle<YieldTermStructure>& discount,
                             const Handle<DefaultProbabilityTermStructure>& probability, Date maturity);

    // Asks each curve for its value at time 0 without extrapolation, so a
    // bootstrapped curve bootstraps now (its failure is thrown), then
    // collects the node dates. Throws "Yield curve must be flat forward
    // interpolated" and "Credit curve must be flat forward interpolated" for
    // curves of any other kind, or that do not let themselves be recognised.
    void rebuild(const YieldTermStructure& discount, const DefaultProbabilityTermStructure& probability,
                 Date maturity);

    // Ascending, distinct, never empty after a rebuild.
    const std::vector<Date>& dates() const noexcept { return dates_; }

  private:
    std::vector<Date> dates_;
};

}  // namespace kestrone
